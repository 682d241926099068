/*
 * Decides whether typed text may enter a database field, and writes the text of form controls to
 * the current row. Form controls and grid cells run the same four number tests in the same order:
 * a plain number, whole digits, the range of the field's meaning, then what the field's type can
 * store. The first test to fail shows its message and ends the chain. Saving runs none of these
 * tests; it relies on the recordset to refuse a value and then sorts the error into a bad value or
 * a failed write.
 */
#include "shell/FieldChecks.h"

#include "shell/FieldRanges.h"

#include "platform/db/FieldTypes.h"
#include "platform/ui/Errors.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/Ui.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kalto {

namespace {

// Compared with the whole rule text, so a field whose rule holds anything more than this counts as
// not required.
const QString kNotNullRule = QStringLiteral("Is Not Null");

// Depends on the numeric order of the type constants: every type from dbByte through dbDouble gets
// the number rules.
bool usesNumberRule(int type) { return type >= db::dbByte && type <= db::dbDouble; }

// A point or the user's own decimal separator.
bool isNumeric(const QString& text) { return ui::readTypedNumber(text).has_value(); }

void refuse(const QString& message) { ui::MsgBox(message, ui::vbOKOnly | ui::vbCritical, kInvalidDataEntryTitle); }

QString limitPrefix(const QString& fieldName) { return QStringLiteral("Please limit your entry for ") + fieldName; }

void refuseLength(const QString& fieldName, int size)
{
    refuse(limitPrefix(fieldName) + QStringLiteral(" to ") + QString::number(size) +
           (size == 1 ? QStringLiteral(" character.") : QStringLiteral(" characters.")));
}

void refuseNotNumeric(const QString& fieldName) { refuse(limitPrefix(fieldName) + QStringLiteral(" to numeric characters.")); }

bool holdsWholeNumbers(int type) { return type == db::dbByte || type == db::dbInteger || type == db::dbLong; }

// A field of whole numbers takes digits only: a fraction or an exponent
// would be stored as another number than the box shows ("12.5" as 12).
bool refuseIfNotWhole(const db::FieldInfo& field, const QString& fieldName, const QString& text)
{
    // Judges the spelling, not the value: " +12 " passes, while "12.0" is refused although it
    // equals a whole number.
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!holdsWholeNumbers(field.type) || whole.match(text).hasMatch())
        return false;
    refuse(limitPrefix(fieldName) + QStringLiteral(" to whole numbers."));
    return true;
}

// A text that is no typed number. One the platform would still read as a
// number ("1e2") is refused in a field of whole numbers as any other
// fraction is; the message is all that this reading decides.
bool refuseIfNotNumber(const db::FieldInfo& field, const QString& fieldName, const QString& text)
{
    if (isNumeric(text))
        return false;
    bool platformNumber = false;
    const double value = text.trimmed().toDouble(&platformNumber);
    // refuseIfNotWhole shows its own message when it returns true, so just one of the two messages
    // appears. "1e2" reads as 100: a dbLong field asks for whole numbers, a dbDouble field for
    // numeric characters. The finite test sends "inf" and "nan" to the numeric message.
    if (!(platformNumber && std::isfinite(value) && refuseIfNotWhole(field, fieldName, text)))
        refuseNotNumeric(fieldName);
    return true;
}

QString rangeText(int type)
{
    switch (type) {
    case db::dbByte: return QStringLiteral("0 to 255");
    case db::dbInteger: return QStringLiteral("-32768 to 32767");
    case db::dbLong: return QStringLiteral("-2147483648 to 2147483647");
    default: return QStringLiteral("-3.402823E+38 to 3.402823E+38");
    }
}

// A numeric text that the field still cannot hold (300 for a byte) would be
// lost silently on saving; the user is told instead.
bool refuseIfOutOfRange(const db::FieldInfo& field, const QString& fieldName, const QString& text)
{
    try {
        // Called only for the error it may throw; the result is dropped. The text is converted
        // just as SaveControlValue converts it, so the check judges what would be written.
        db::coerceForField(field.name, field.declared(), ui::storableNumberText(text));
        return false;
    } catch (const db::DbError&) {
        refuse(limitPrefix(fieldName) + QStringLiteral(" to numbers from ") + rangeText(field.type) + QLatin1Char('.'));
        return true;
    }
}

// Runs before refuseIfOutOfRange so that the narrower limits are the ones named: 40000 in the
// 16-bit AgeBH is answered with 0 to 32767, not with -32768 to 32767. A field without a range
// passes here and is left to the type test.
bool refuseIfImpossible(const db::FieldInfo& field, const QString& fieldName, const QString& text)
{
    const std::optional<double> value = ui::readTypedNumber(text);
    const std::optional<FieldRange> range = AllowedRange(field, fieldName);
    if (!value || !range || InRange(*range, *value))
        return false;
    refuse(limitPrefix(fieldName) + QStringLiteral(" to ") + RangeText(*range) + QLatin1Char('.'));
    return true;
}

using ui::controlText;
using ui::setControlText;

// The stored value as a box shows it; dates month first.
QString displayText(const QVariant& value, int type)
{
    if (value.isNull() || !value.isValid()) return QString();
    if (type == db::dbDate) {
        const QString iso = value.toString();
        const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
        // A time of midnight is taken as a date without a time, so 2024-05-01T00:00:00 shows as
        // 05/01/2024.
        if (dt.isValid())
            return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("MM/dd/yyyy"))
                                             : dt.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
        const QDate d = QDate::fromString(iso, Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : iso;
    }
    return value.toString();
}

// Keeps two cases apart: a name the recordset lacks throws, while an empty result means a column
// that is there but has no field rules, which callers let pass.
std::optional<db::FieldInfo> fieldOf(const db::Recordset& recordset, const QString& fieldName)
{
    if (!recordset.hasField(fieldName))
        throw db::DbError(db::errUnknownField, QStringLiteral("Item not found in this collection. (%1)").arg(fieldName));
    return recordset.fieldInfo(fieldName);
}

// The grid's counterpart of CheckControlEntry. It hands back the value for the cell instead of
// changing a widget, so the caller has to store that value, which may differ from the typed text.
CellCheck checkCell(const db::FieldInfo& field, const QString& fieldName, const QString& cellText)
{
    if (field.type == db::dbText) {
        if (cellText.size() > field.size) {
            refuseLength(fieldName, field.size);
            return {true, cellText};
        }
        return {false, cellText};
    }
    if (!usesNumberRule(field.type)) return {false, cellText};
    if (!cellText.trimmed().isEmpty()) {
        if (refuseIfNotNumber(field, fieldName, cellText) || refuseIfNotWhole(field, fieldName, cellText) ||
            refuseIfImpossible(field, fieldName, cellText) || refuseIfOutOfRange(field, fieldName, cellText))
            return {true, cellText};
        return {false, ui::storableNumberText(cellText)};
    }
    // Blanks alone count as empty. A required field takes its default, or "0" without one; the
    // default itself is not checked.
    if (field.validationRule == kNotNullRule)
        return {false, field.defaultValue.isEmpty() ? QStringLiteral("0") : field.defaultValue};
    return {false, QVariant()};
}

}  // namespace

std::optional<FieldRange> AllowedRange(const db::FieldInfo& field, const QString& fieldName)
{
    const std::optional<NumberField> meaning = NumberFieldMeaning(fieldName);
    if (!meaning || meaning->kind != NumberFieldKind::Ranged)
        return std::nullopt;
    FieldRange range = meaning->range;
    // A field of whole numbers narrows the range to what it can hold, so
    // that one message names everything that is allowed.
    double low = 0, high = 0;
    switch (field.type) {
    case db::dbByte: low = 0; high = 255; break;
    case db::dbInteger: low = -32768; high = 32767; break;
    case db::dbLong: low = -2147483648.0; high = 2147483647.0; break;
    default: return range;
    }
    range.low = std::max(range.low, low);
    // An unlimited range in a dbInteger field ends at 32767, and that bound is included because
    // the type can hold it. A tighter range such as minutes below 60 keeps its own excluded bound.
    // A code in alsoAllowed is not narrowed; refuseIfOutOfRange still tests it against the type.
    if (range.high > high) {
        range.high = high;
        range.highIncluded = true;
    }
    return range;
}

// Knows no field type, so the range is not narrowed: 40000 for AgeBH passes here but fails in
// CheckControlEntry. NaN is refused for a ranged field, since it fails every comparison.
bool RefuseImpossibleValue(const QString& fieldName, double value)
{
    const std::optional<NumberField> meaning = NumberFieldMeaning(fieldName);
    if (!meaning || meaning->kind != NumberFieldKind::Ranged || InRange(meaning->range, value))
        return false;
    refuse(limitPrefix(fieldName) + QStringLiteral(" to ") + RangeText(meaning->range) + QLatin1Char('.'));
    return true;
}

bool CheckControlEntry(db::Recordset& recordset, QWidget* control) { return CheckControlEntry(recordset, control, ui::tag(control)); }

bool CheckControlEntry(db::Recordset& recordset, QWidget* control, const QString& fieldName)
{
    if (fieldName.isEmpty() || !control) return false;
    const auto field = fieldOf(recordset, fieldName);
    if (!field) return false;  // an expression column has no rules
    const QString text = controlText(control);
    if (usesNumberRule(field->type)) {
        // The box is rewritten even when it holds only blanks, because SaveControlValue stores
        // Null just for a text that is truly empty.
        if (text.trimmed().isEmpty()) {
            if (field->validationRule == kNotNullRule)
                setControlText(control, field->defaultValue.isEmpty() ? QStringLiteral("0") : field->defaultValue);
            else
                setControlText(control, QString());
            return false;
        }
        return refuseIfNotNumber(*field, fieldName, text) || refuseIfNotWhole(*field, fieldName, text) ||
               refuseIfImpossible(*field, fieldName, text) || refuseIfOutOfRange(*field, fieldName, text);
    }
    if (field->type == db::dbText && text.size() > field->size) {
        refuseLength(fieldName, field->size);
        return true;
    }
    return false;
}

std::optional<db::DbError> SaveControlValue(db::Recordset& recordset, QWidget* control)
{
    return SaveControlValue(recordset, control, ui::tag(control));
}

bool IsValueRefusal(const db::DbError& error)
{
    switch (error.number()) {
    case db::errTypeConversion:
    case db::errFieldTooSmall:
    case db::errNumericOverflow:
    case db::errNullNotAllowed:
        return true;
    default:
        return false;
    }
}

void ReportRefusedSave(const QString& fieldName, const db::DbError& error)
{
    ui::ShowDbError(error, QStringLiteral("Your entry for %1 was not saved.").arg(fieldName));
}

std::optional<db::DbError> SaveControlValue(db::Recordset& recordset, QWidget* control, const QString& fieldName)
{
    if (fieldName.isEmpty() || !control) return std::nullopt;
    std::optional<db::FieldInfo> field;
    // A failed lookup does not stop the save: the text is then passed on as typed, without the
    // number conversion.
    try {
        field = recordset.fieldInfo(fieldName);
    } catch (const db::DbError&) {
    }
    const QString text = controlText(control);
    // A cleared number stores Null: an empty text is no number. A number
    // typed with the user's decimal separator is stored as a number.
    QVariant value = text;
    if (field && usesNumberRule(field->type))
        value = text.isEmpty() ? QVariant() : QVariant(ui::storableNumberText(text));

    try {
        recordset.edit();
        recordset.setValue(fieldName, value);
        recordset.update();
        return std::nullopt;
    } catch (const db::DbError& e) {
        // Ends the edit begun above before the stored value is read back. An error from the cancel
        // is swallowed so that the first error is the one judged.
        try {
            if (recordset.editing()) recordset.cancelUpdate();
        } catch (const db::DbError&) {
        }
        // The typed text stays for the user to try again.
        if (!IsValueRefusal(e)) return e;
    }
    // The field kept its old value; the box shows it again rather than a
    // value that was never stored.
    try {
        setControlText(control, displayText(recordset.value(fieldName), field ? field->type : db::dbText));
    } catch (const db::DbError&) {
    }
    // An empty result means either that the value was stored or that the field refused it and the
    // box was refilled; callers cannot tell these apart from the result.
    return std::nullopt;
}

CellCheck CheckGridCellEntry(const db::Recordset& dataSource, const QString& boundFieldName, const QString& cellText)
{
    if (boundFieldName.isEmpty()) return {false, cellText};
    const auto field = fieldOf(dataSource, boundFieldName);
    if (!field) return {false, cellText};
    return checkCell(*field, boundFieldName, cellText);
}

CellCheck CheckGridCellEntry(const db::FieldInfo& field, const QString& cellText)
{
    if (field.name.isEmpty()) return {false, cellText};
    return checkCell(field, field.name, cellText);
}

}  // namespace kalto
