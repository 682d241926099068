#pragma once
// What each number field of the plot tables means, and so which values it
// can hold at all: a length cannot be negative, a percentage cannot pass
// 100, an aspect is a bearing below 360 or the "level" code 999. Every
// number field of every form is listed by its exact name (names are
// shared between tables only where the meaning is the same, such as DBH
// or DepthUpper), so that a field is never left without a range because a
// name did not match a pattern.

#include <QString>
#include <QStringList>
#include <optional>

namespace kalto {

struct FieldRange {
    double low = 0;
    double high = 0;                    // infinity: no upper bound
    bool highIncluded = true;
    std::optional<double> alsoAllowed;  // a code outside the range that the field takes (aspect 999)
};

enum class NumberFieldKind {
    Ranged,   // a measure with the range above
    Reading,  // a signed reading (clinometer percent up or down, a map coordinate): any number
    Code,     // a code chosen from a list; the list is its check
    Internal  // a key, link or flag the program sets; the user never types it
};

struct NumberField {
    NumberFieldKind kind = NumberFieldKind::Reading;
    FieldRange range;
};

// The meaning of a number field of the plot tables, by its name (letter
// case ignored); none for a field outside them.
std::optional<NumberField> NumberFieldMeaning(const QString& fieldName);

// Whether the value lies in the range.
bool InRange(const FieldRange& range, double value);

// The range as the refusal messages name it: "numbers from 0 to 100",
// "numbers of 0 or more", "numbers from 0 to 359 (or 999)".
QString RangeText(const FieldRange& range);

// Every field listed, for the tests that walk them all.
QStringList ListedNumberFields();

}  // namespace kalto
