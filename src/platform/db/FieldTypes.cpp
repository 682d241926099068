#include "platform/db/FieldTypes.h"

#include "platform/db/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace kalto::db {

DeclaredType parseDeclaredType(const QString& declared)
{
    // The leading word, and the size in "WORD (n)"; read by hand, as every
    // column of every table opened passes here.
    const QString t = declared.trimmed().toUpper();
    qsizetype end = 0;
    while (end < t.size() && (t[end].isLetterOrNumber() || t[end] == u'_')) ++end;
    const QString word = t.left(end);
    int size = -1;
    qsizetype i = end;
    const auto skipSpaces = [&] { while (i < t.size() && t[i].isSpace()) ++i; };
    skipSpaces();
    if (end > 0 && i < t.size() && t[i] == u'(') {
        ++i;
        skipSpaces();
        const qsizetype digits = i;
        while (i < t.size() && t[i].isDigit()) ++i;
        const qsizetype digitsEnd = i;
        skipSpaces();
        if (digitsEnd > digits && i < t.size() && t[i] == u')') size = t.mid(digits, digitsEnd - digits).toInt();
    }
    if (word == u"YESNO" || word == u"BIT" || word == u"BOOLEAN") return {dbBoolean, 1};
    if (word == u"BYTE" || word == u"TINYINT") return {dbByte, 1};
    if (word == u"SMALLINT" || word == u"SHORT") return {dbInteger, 2};
    if (word == u"LONG" || word == u"INTEGER" || word == u"INT" || word == u"COUNTER") return {dbLong, 4};
    if (word == u"CURRENCY" || word == u"MONEY") return {dbCurrency, 8};
    if (word == u"SINGLE" || word == u"FLOAT4") return {dbSingle, 4};
    if (word == u"DOUBLE" || word == u"FLOAT" || word == u"REAL") return {dbDouble, 8};
    if (word == u"DATETIME" || word == u"DATE") return {dbDate, 8};
    if (word == u"VARCHAR" || word == u"CHAR" || (word == u"TEXT" && size >= 0)) return {dbText, size > 0 ? size : 255};
    if (word == u"LONGTEXT" || word == u"MEMO" || word == u"TEXT" || word == u"CLOB") return {dbMemo, 0};
    if (word == u"BLOB" || word == u"LONGBINARY") return {dbLongBinary, 0};
    // SQLite's affinity rules for anything else.
    if (t.contains(u"INT")) return {dbLong, 4};
    if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT")) return {dbMemo, 0};
    if (t.isEmpty() || t.contains(u"BLOB")) return {dbLongBinary, 0};
    if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB")) return {dbDouble, 8};
    return {dbDouble, 8};
}

bool isNumericType(int type)
{
    switch (type) {
    case dbBoolean: case dbByte: case dbInteger: case dbLong:
    case dbCurrency: case dbSingle: case dbDouble:
        return true;
    default:
        return false;
    }
}

bool isTextType(int type) { return type == dbText || type == dbMemo; }

std::optional<QString> toIsoDate(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate) {
        const QDate d = value.toDate();
        if (d.isValid()) return d.toString(Qt::ISODate);
        return std::nullopt;
    }
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid()) return std::nullopt;
        if (dt.time() == QTime(0, 0)) return dt.date().toString(Qt::ISODate);
        return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    const QString s = value.toString().trimmed();
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2}))?)?$)"));
    static const QRegularExpression us(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    QDate date;
    QTime time(0, 0);
    bool hasTime = false;
    if (auto m = iso.match(s); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!m.captured(4).isEmpty()) {
            hasTime = true;
            time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        }
    } else if (auto u = us.match(s); u.hasMatch()) {
        int year = u.captured(3).toInt();
        if (u.captured(3).size() == 2) year += year < 30 ? 2000 : 1900;  // the old engine's two-digit window
        date = QDate(year, u.captured(1).toInt(), u.captured(2).toInt());
        if (!u.captured(4).isEmpty()) {
            hasTime = true;
            time = QTime(u.captured(4).toInt(), u.captured(5).toInt(), u.captured(6).toInt());
        }
    } else {
        return std::nullopt;
    }
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    if (!hasTime || time == QTime(0, 0)) return date.toString(Qt::ISODate);
    return date.toString(Qt::ISODate) + QLatin1Char('T') + time.toString(QStringLiteral("HH:mm:ss"));
}

namespace {

[[noreturn]] void refuse(int number, const QString& message, const QString& field)
{
    throw DbError(number, QStringLiteral("%1 (field '%2')").arg(message, field));
}

const QString kConversion = QStringLiteral("Data type conversion error.");
const QString kOverflow = QStringLiteral("Numeric field overflow.");
const QString kTooSmall = QStringLiteral("The field is too small to accept the amount of data you attempted to add.");

std::optional<double> asNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? -1.0 : 0.0;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::UChar:
        return v.toDouble();
    default: break;
    }
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

}  // namespace

QVariant coerceForField(const QString& fieldName, const DeclaredType& type, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return QVariant();
    // An emptied box clears a number or a date: blank text stores Null there.
    if (!isTextType(type.type) && value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return QVariant();
    switch (type.type) {
    case dbText:
    case dbMemo: {
        QString s = value.typeId() == QMetaType::Bool ? (value.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                                                      : value.toString();
        if (type.type == dbText && s.size() > type.size) refuse(errFieldTooSmall, kTooSmall, fieldName);
        return s;
    }
    case dbDate: {
        auto iso = toIsoDate(value);
        if (!iso) refuse(errTypeConversion, kConversion, fieldName);
        return *iso;
    }
    case dbLongBinary:
        return value;
    case dbBoolean: {
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed().toLower();
            if (s == u"true" || s == u"yes" || s == u"on") return -1;
            if (s == u"false" || s == u"no" || s == u"off") return 0;
        }
        auto n = asNumber(value);
        if (!n) refuse(errTypeConversion, kConversion, fieldName);
        return *n != 0.0 ? -1 : 0;
    }
    default: break;
    }
    auto n = asNumber(value);
    if (!n) refuse(errTypeConversion, kConversion, fieldName);
    double d = *n;
    auto whole = [&](double lo, double hi) -> QVariant {
        const double r = std::nearbyint(d);  // banker's rounding, as the old engine assigned
        if (r < lo || r > hi) refuse(errNumericOverflow, kOverflow, fieldName);
        return static_cast<qlonglong>(r);
    };
    switch (type.type) {
    case dbByte: return whole(0, 255);
    case dbInteger: return whole(-32768, 32767);
    case dbLong: return whole(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case dbSingle:
        if (std::fabs(d) > std::numeric_limits<float>::max()) refuse(errNumericOverflow, kOverflow, fieldName);
        break;
    case dbCurrency:
        d = std::nearbyint(d * 10000.0) / 10000.0;
        break;
    default: break;
    }
    if (d == std::floor(d) && std::fabs(d) < 9.0e15) return static_cast<qlonglong>(d);
    return d;
}

}  // namespace kalto::db
