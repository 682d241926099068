#pragma once
// Numbers as users type them, the one reading of every number box and cell:
// plain decimal numbers, with a point or with the decimal separator of the
// user's locale ("1,5" where a comma is the decimal separator). The point
// always counts as the decimal separator, so "1.500" is one and a half
// everywhere. Group separators are not taken: "1,500" is no number where the
// comma groups thousands. Nor are exponents ("1e2" would be stored as 100
// while the box shows what was typed), hexadecimal digits, "inf" or "nan".
// Blanks around the number are allowed.

#include <QString>
#include <optional>

namespace kalto::ui {

// The number typed, when the text is one.
std::optional<double> readTypedNumber(const QString& text);

// The typed number as the database takes it, with a point ("1,5" -> "1.5");
// a text already written with a point, or no number at all, is returned as
// it stands.
QString storableNumberText(const QString& text);

}  // namespace kalto::ui
