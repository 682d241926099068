#include "shell/FieldChecks.h"

#include "platform/db/FieldTypes.h"
#include "platform/ui/Errors.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/Ui.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

namespace kalto {

namespace {

const QString kNotNullRule = QStringLiteral("Is Not Null");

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
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!holdsWholeNumbers(field.type) || whole.match(text).hasMatch())
        return false;
    refuse(limitPrefix(fieldName) + QStringLiteral(" to whole numbers."));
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
        db::coerceForField(field.name, field.declared(), ui::storableNumberText(text));
        return false;
    } catch (const db::DbError&) {
        refuse(limitPrefix(fieldName) + QStringLiteral(" to numbers from ") + rangeText(field.type) + QLatin1Char('.'));
        return true;
    }
}

// The bounds a value has by its very meaning, whatever else the forms
// allow: no length, diameter, height, depth, age, distance or cover below
// 0; no percentage over 100; an azimuth or aspect is a bearing of 0 to 360
// (an aspect of 999 says "level"); minutes and seconds stay below 60.
// Slope and clinometer readings (percent up or down) are not percentages of
// a whole and keep their own rules.
struct Bounds {
    double low;
    double high;
    bool highIncluded = true;
    std::optional<double> alsoAllowed;  // a code outside the range that the field takes
};

std::optional<Bounds> boundsOf(const QString& fieldName)
{
    const QString f = fieldName.toLower();
    const auto has = [&f](const char* part) { return f.contains(QLatin1String(part)); };
    const bool age = f.startsWith(QLatin1String("age")) || f.endsWith(QLatin1String("age"));
    const bool lengthLike = has("length") || has("diam") || has("height") || has("depth") || has("distance") || age;
    if (has("minute") || has("second"))
        return Bounds{0, 60, false, std::nullopt};
    if (has("azimuth"))
        return Bounds{0, 360, true, std::nullopt};
    if (has("aspect"))
        return Bounds{0, 360, true, 999};
    if ((has("slope") && !lengthLike) || has("toppercent") || has("bottompercent"))
        return std::nullopt;
    if (has("percent") || has("prcnt") || has("pct") || has("cover") || has("closure") || has("bark"))
        return Bounds{0, 100, true, std::nullopt};
    if (lengthLike)
        return Bounds{0, std::numeric_limits<double>::infinity(), true, std::nullopt};
    return std::nullopt;
}

QString boundsText(const Bounds& b)
{
    if (std::isinf(b.high))
        return QStringLiteral("numbers of 0 or more");
    if (!b.highIncluded)
        return QStringLiteral("numbers from %1 to less than %2").arg(b.low).arg(b.high);
    if (b.alsoAllowed)
        return QStringLiteral("numbers from %1 to %2 (or %3)").arg(b.low).arg(b.high).arg(*b.alsoAllowed);
    return QStringLiteral("numbers from %1 to %2").arg(b.low).arg(b.high);
}

bool refuseIfImpossible(const QString& fieldName, const QString& text)
{
    const std::optional<double> value = ui::readTypedNumber(text);
    return value && RefuseImpossibleValue(fieldName, *value);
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
        if (dt.isValid())
            return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("MM/dd/yyyy"))
                                             : dt.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
        const QDate d = QDate::fromString(iso, Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : iso;
    }
    return value.toString();
}

std::optional<db::FieldInfo> fieldOf(const db::Recordset& recordset, const QString& fieldName)
{
    if (!recordset.hasField(fieldName))
        throw db::DbError(db::errUnknownField, QStringLiteral("Item not found in this collection. (%1)").arg(fieldName));
    return recordset.fieldInfo(fieldName);
}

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
    if (isNumeric(cellText)) {
        if (refuseIfNotWhole(field, fieldName, cellText) || refuseIfOutOfRange(field, fieldName, cellText) ||
            refuseIfImpossible(fieldName, cellText))
            return {true, cellText};
        return {false, ui::storableNumberText(cellText)};
    }
    if (!cellText.trimmed().isEmpty()) {
        refuseNotNumeric(fieldName);
        return {true, cellText};
    }
    if (field.validationRule == kNotNullRule)
        return {false, field.defaultValue.isEmpty() ? QStringLiteral("0") : field.defaultValue};
    return {false, QVariant()};
}

}  // namespace

bool RefuseImpossibleValue(const QString& fieldName, double value)
{
    const std::optional<Bounds> b = boundsOf(fieldName);
    if (!b || (b->alsoAllowed && value == *b->alsoAllowed))
        return false;
    if (value >= b->low && (b->highIncluded ? value <= b->high : value < b->high))
        return false;
    refuse(limitPrefix(fieldName) + QStringLiteral(" to ") + boundsText(*b) + QLatin1Char('.'));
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
        if (text.trimmed().isEmpty()) {
            if (field->validationRule == kNotNullRule)
                setControlText(control, field->defaultValue.isEmpty() ? QStringLiteral("0") : field->defaultValue);
            else
                setControlText(control, QString());
            return false;
        }
        if (!isNumeric(text)) {
            refuseNotNumeric(fieldName);
            return true;
        }
        return refuseIfNotWhole(*field, fieldName, text) || refuseIfOutOfRange(*field, fieldName, text) ||
               refuseIfImpossible(fieldName, text);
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
