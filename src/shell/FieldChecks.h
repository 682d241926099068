#pragma once
// The shared checks of a typed value against the database field that
// receives it, and the per-field save of a data form.
//
// A control is any widget that carries its text in the property "text" (a
// multi-line plain text box in "plainText") and names its field in its tag
// (ui::tag). The rules follow from the field's type, size, "Is Not Null"
// rule and default as the database defines them. A rejection shows one
// critical message under "Invalid Data Entry" and returns true; the caller
// then keeps the user in the control (or cancels the cell update).

#include "platform/db/Recordset.h"
#include "shell/FieldRanges.h"

#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>

namespace kalto {

inline const QString kInvalidDataEntryTitle = QStringLiteral("Invalid Data Entry");

// Checks the control's text against the field named by its tag in the
// recordset. May change the control's text: an emptied number box becomes
// the field's default (or "0") when the field is required, else empty.
// A number the field cannot hold (300 for a byte), anything but a whole
// number in a field of whole numbers ("12.5", "1e2"), a number not in plain
// decimal form, and a value outside the field's range are refused here too.
// Throws db::DbError when the recordset has no such field.
bool CheckControlEntry(db::Recordset& recordset, QWidget* control);
bool CheckControlEntry(db::Recordset& recordset, QWidget* control, const QString& fieldName);

// Writes the control's text into the field of the recordset's current row;
// an empty text stores Null in a number field. When the field refuses the
// value itself (a non-date in a date field, a number it cannot hold), the
// control is refilled from the stored value so that it never shows what was
// not saved. When the database refuses the write for any other reason
// (read-only, in use by another program, disk full ...), nothing is stored,
// the control keeps what was typed and the refusal is returned for the
// caller to report (ReportRefusedSave).
std::optional<db::DbError> SaveControlValue(db::Recordset& recordset, QWidget* control);
std::optional<db::DbError> SaveControlValue(db::Recordset& recordset, QWidget* control,
                                          const QString& fieldName);

// Whether a refusal is the field's own verdict on the value (its type, size
// or range), which the field checks stand for, rather than the database's.
bool IsValueRefusal(const db::DbError& error);

// Tells the user that the value of fieldName was not saved, and why.
void ReportRefusedSave(const QString& fieldName, const db::DbError& error);

// A value outside the range the field's meaning gives it (a negative
// length, diameter, height, depth, age or count; a percentage over 100; an
// aspect outside 0 to 359 and not 999; see FieldRanges.h): refused with a
// message naming the field and its range. The checks above apply it to
// every number field, after refusing any text that is not a plain decimal
// number ("1e2").
bool RefuseImpossibleValue(const QString& fieldName, double value);

// The values a number field takes, as the checks above refuse the rest and
// name it: the range of the field's meaning narrowed to what its type holds
// (AgeBH, a 16-bit field: 0 to 32767). None for a field without a range.
std::optional<FieldRange> AllowedRange(const db::FieldInfo& field, const QString& fieldName);

// The outcome of a grid cell check.
struct CellCheck {
    bool rejected = false;  // a message was shown: cancel the update
    QVariant value;         // what the cell should hold: its text, the default, "0", or Null (invalid QVariant)
};

// Checks a grid cell's text against its column's field, named as the column
// binds it. An empty name checks nothing. Throws db::DbError when the
// recordset has no such field.
CellCheck CheckGridCellEntry(const db::Recordset& dataSource, const QString& boundFieldName, const QString& cellText);
// The same check against a field's metadata; messages name field.name.
CellCheck CheckGridCellEntry(const db::FieldInfo& field, const QString& cellText);

}  // namespace kalto
