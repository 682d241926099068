#include "shell/PlotKeys.h"

#include "platform/db/DbError.h"

#include <QVarLengthArray>
#include <sqlite3.h>

#include <algorithm>

namespace kalto {

namespace {

// A key as the rule reads it, one unit per character; a byte of a stored
// key that is no UTF-8 is kept as it is, as kByte + the byte, and a lone
// half of a UTF-16 pair as itself.
constexpr char32_t kByte = 0x110000;
using Units = QVarLengthArray<char32_t, 32>;

bool isBlank(char32_t c) { return c < kByte && QChar::isSpace(c); }
bool isFormat(char32_t c) { return c >= 0x80 && c < kByte && QChar::category(c) == QChar::Other_Format; }
bool isHalfPair(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void fromText(const QString& text, Units& out)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.append(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else {
            out.append(c);
        }
    }
}

QString toText(const Units& units)
{
    QString out;
    out.reserve(units.size());
    for (const char32_t c : units) {
        if (c >= 0x10000 && c < kByte) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
    }
    return out;
}

void fromUtf8(const unsigned char* s, int n, Units& out)
{
    for (int i = 0; i < n;) {
        const unsigned char b = s[i];
        int length = 0;
        char32_t c = 0, least = 0;
        if (b < 0x80) {
            out.append(b);
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0) {
            length = 2, c = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, c = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, c = b & 0x07, least = 0x10000;
        }
        bool whole = length > 0 && i + length <= n;
        for (int k = 1; whole && k < length; ++k) {
            whole = (s[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        if (whole && c >= least && c <= 0x10FFFF && !isHalfPair(c)) {
            out.append(c);
            i += length;
        } else {
            out.append(kByte + b);
            ++i;
        }
    }
}

void toUtf8(const Units& units, QByteArray& out)
{
    out.clear();
    for (const char32_t c : units) {
        if (c >= kByte) {
            out += char(c - kByte);
        } else if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

// The typed-key rule, the one implementation the program and the database
// share: format characters go wherever they are, blanks at the ends, and
// the characters are composed where every unit is one.
void clean(Units& units)
{
    units.erase(std::remove_if(units.begin(), units.end(), isFormat), units.end());
    qsizetype first = 0, end = units.size();
    while (first < end && isBlank(units[first]))
        ++first;
    while (end > first && isBlank(units[end - 1]))
        --end;
    if (first > 0 || end < units.size()) {
        Units kept;
        kept.append(units.constData() + first, end - first);
        units = kept;
    }
    const bool wide = std::any_of(units.begin(), units.end(), [](char32_t c) { return c >= 0x80; });
    const bool characters =
        std::none_of(units.begin(), units.end(), [](char32_t c) { return c >= kByte || isHalfPair(c); });
    if (wide && characters) {
        const QString text = toText(units);
        const QString composed = text.normalized(QString::NormalizationForm_C);
        if (composed != text) {
            units.clear();
            fromText(composed, units);
        }
    }
}

// Letter case, for every letter; a character beyond ASCII keeps its own
// where its fold is of ASCII (the long s, say), so that a key of ASCII has
// no twin beyond it.
void fold(Units& units)
{
    for (char32_t& c : units) {
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        } else if (c < kByte) {
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded >= 0x80)
                c = folded;
        }
    }
}

bool isAsciiBlank(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

bool allAscii(const unsigned char* s, int n)
{
    for (int i = 0; i < n; ++i)
        if (s[i] >= 0x80)
            return false;
    return true;
}

// A key of ASCII alone, without its blanks at the ends: [first, end).
void asciiTrim(const unsigned char* s, int n, int& first, int& end)
{
    first = 0;
    end = n;
    while (first < end && isAsciiBlank(s[first]))
        ++first;
    while (end > first && isAsciiBlank(s[end - 1]))
        --end;
}

void resultBytes(sqlite3_context* context, const QByteArray& bytes)
{
    sqlite3_result_text(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// The stored key, clean; `ascii` tells whether it is of ASCII alone. A key
// of ASCII is not copied: `out` then reads the value's own text, for the
// length of the function call.
void cleanUtf8(sqlite3_value* value, QByteArray& out, bool& ascii)
{
    const auto* text = sqlite3_value_text(value);
    const int bytes = sqlite3_value_bytes(value);
    if (allAscii(text, bytes)) {
        int first, end;
        asciiTrim(text, bytes, first, end);
        out = QByteArray::fromRawData(reinterpret_cast<const char*>(text) + first, end - first);
        ascii = true;
        return;
    }
    Units units;
    fromUtf8(text, bytes, units);
    clean(units);
    toUtf8(units, out);
    ascii = allAscii(reinterpret_cast<const unsigned char*>(out.constData()), int(out.size()));
}

// kalto_key(x): the stored key as TypedKey gives it.
void keyFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    sqlite3_value* value = values[0];
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_value(context, value);
        return;
    }
    QByteArray key;
    bool ascii = true;
    cleanUtf8(value, key, ascii);
    // A key stored clean is given back as it is, without a copy.
    if (key.constData() == reinterpret_cast<const char*>(sqlite3_value_text(value)) && key.size() == sqlite3_value_bytes(value))
        sqlite3_result_value(context, value);
    else
        resultBytes(context, key);
}

// The stored key as FoldedKey gives it.
void foldedUtf8(sqlite3_value* value, QByteArray& out)
{
    const auto* text = sqlite3_value_text(value);
    const int bytes = sqlite3_value_bytes(value);
    if (allAscii(text, bytes)) {
        int first, end;
        asciiTrim(text, bytes, first, end);
        out.resize(end - first);
        for (int i = first; i < end; ++i)
            out[i - first] = char(text[i] >= 'A' && text[i] <= 'Z' ? text[i] + ('a' - 'A') : text[i]);
        return;
    }
    Units units;
    fromUtf8(text, bytes, units);
    clean(units);
    fold(units);
    toUtf8(units, out);
}

// kalto_fold(x): the key as two keys compare.
void foldFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    sqlite3_value* value = values[0];
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL || type == SQLITE_BLOB) {
        sqlite3_result_value(context, value);
        return;
    }
    QByteArray out;
    foldedUtf8(value, out);
    resultBytes(context, out);
}

// kalto_same(a, b): whether two stored keys are one.
void sameFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* a = sqlite3_value_text(values[0]);
    const int aBytes = sqlite3_value_bytes(values[0]);
    const auto* b = sqlite3_value_text(values[1]);
    const int bBytes = sqlite3_value_bytes(values[1]);
    if (allAscii(a, aBytes) && allAscii(b, bBytes)) {
        int aFirst, aEnd, bFirst, bEnd;
        asciiTrim(a, aBytes, aFirst, aEnd);
        asciiTrim(b, bBytes, bFirst, bEnd);
        sqlite3_result_int(context, aEnd - aFirst == bEnd - bFirst &&
                                        sqlite3_strnicmp(reinterpret_cast<const char*>(a) + aFirst,
                                                         reinterpret_cast<const char*>(b) + bFirst, aEnd - aFirst) == 0);
        return;
    }
    QByteArray aFolded, bFolded;
    foldedUtf8(values[0], aFolded);
    foldedUtf8(values[1], bFolded);
    sqlite3_result_int(context, aFolded == bFolded);
}

// The bounds, under NOCASE, of the stored keys that can be the key's twins:
// the key itself when it is of ASCII alone; otherwise every key that starts
// with its letters of ASCII, up to its first other character, followed by
// any character beyond ASCII (U+0080 to U+10FFFF, which no key holds).
const QByteArray kLeastWide = QByteArrayLiteral("\xC2\x80");
const QByteArray kMostWide = QByteArrayLiteral("\xF4\x8F\xBF\xBF");

QByteArray asciiStart(const QByteArray& key)
{
    const auto wide = std::find_if(key.begin(), key.end(), [](char c) { return (unsigned char)c >= 0x80; });
    return key.left(wide - key.begin());
}

void boundFunction(sqlite3_context* context, sqlite3_value** values, const QByteArray& wideEnd)
{
    sqlite3_value* value = values[0];
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    QByteArray key;
    bool ascii = true;
    cleanUtf8(value, key, ascii);
    resultBytes(context, ascii ? key : asciiStart(key) + wideEnd);
}

void lowFunction(sqlite3_context* context, int, sqlite3_value** values) { boundFunction(context, values, kLeastWide); }
void highFunction(sqlite3_context* context, int, sqlite3_value** values) { boundFunction(context, values, kMostWide); }

const QString kFunctionsNote = QStringLiteral("keys.functions");
const QString kCleanNote = QStringLiteral("keys.clean");

// Makes the key functions known to the connection, once: making a function
// known again would throw away every statement the connection keeps
// prepared.
void knowKeyFunctions(db::Database& db)
{
    if (db.note(kFunctionsNote).toBool())
        return;
    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    const struct {
        const char* name;
        int arguments;
        Function function;
    } functions[] = {
        {"kalto_key", 1, keyFunction},       {"kalto_fold", 1, foldFunction},     {"kalto_same", 2, sameFunction},
        {"kalto_key_low", 1, lowFunction}, {"kalto_key_high", 1, highFunction},
    };
    for (const auto& f : functions) {
        const int rc = sqlite3_create_function_v2(db.handle(), f.name, f.arguments,
                                                  SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                                  f.function, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw db::DbError(rc, QString::fromUtf8(sqlite3_errmsg(db.handle())), rc);
    }
    db.setNote(kFunctionsNote, true);
}

QString call(db::Database& db, const char* function, const QString& expression)
{
    knowKeyFunctions(db);
    return QStringLiteral("%1(%2)").arg(QLatin1String(function), expression);
}

bool isAscii(const QString& key)
{
    return std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

QString GroundInspectionSql(const QString& alias) { return QStringLiteral("(coalesce(%1.Orlanti, 0) <> 0)").arg(alias); }

QString PlotNumberRuleWords()
{
    return QStringLiteral("blanks around a number, characters that cannot be seen in it and its letter case do not tell "
                          "numbers apart");
}

QString TypedKey(const QString& typed)
{
    Units units;
    fromText(typed, units);
    clean(units);
    return toText(units);
}

QString FoldedKey(const QString& key)
{
    Units units;
    fromText(key, units);
    clean(units);
    fold(units);
    return toText(units);
}

bool SameKey(const QString& a, const QString& b) { return FoldedKey(a) == FoldedKey(b); }

QString RowKeySql(db::Database& db, const QString& expression) { return call(db, "kalto_key", expression); }

QString FoldedKeySql(db::Database& db, const QString& expression) { return call(db, "kalto_fold", expression); }

KeyCondition SameKeyCondition(db::Database& db, const QString& column, const QString& key)
{
    const QString typed = TypedKey(key);
    if (!StoredKeysClean(db))
        return {QStringLiteral("%1 = 1").arg(call(db, "kalto_same", column + QStringLiteral(", ?"))), {typed}};
    if (isAscii(typed))
        return {QStringLiteral("%1 = ? COLLATE NOCASE").arg(column), {typed}};
    const QString start = typed.left(std::find_if(typed.begin(), typed.end(), [](QChar c) { return c.unicode() >= 0x80; }) -
                                     typed.begin());
    return {QStringLiteral("(%1 >= ? COLLATE NOCASE AND %1 <= ? COLLATE NOCASE AND %2 = 1)")
                .arg(column, call(db, "kalto_same", column + QStringLiteral(", ?"))),
            {start + QChar(0x80), start + QString::fromUtf8(kMostWide), typed}};
}

QString SameKeyJoinSql(db::Database& db, const QString& column, const QString& key)
{
    return QStringLiteral("(%1 >= %2 COLLATE NOCASE AND %1 <= %3 COLLATE NOCASE AND %4 = 1)")
        .arg(column, call(db, "kalto_key_low", key), call(db, "kalto_key_high", key),
             call(db, "kalto_same", column + QStringLiteral(", ") + key));
}

QString PlotsOfKeysSql(db::Database& db, const QString& table, const QString& column, bool groundInspection)
{
    const QString kind = groundInspection ? QStringLiteral("%1") : QStringLiteral("NOT %1");
    const QString t = db::Database::quoteName(table);
    const QString c = db::Database::quoteName(column);
    // The numbers stored otherwise are read from the index on project and
    // number alone; their kind only for those few.
    return QStringLiteral("SELECT t.%1 AS Number, p.PlotID AS PlotID FROM (SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT "
                          "NULL) AS t INNER JOIN tblPlotData AS p ON p.ProjectID = ?1 AND %3 WHERE %4 "
                          "UNION SELECT t.%1, k.PlotID FROM (SELECT o.PlotID AS PlotID, o.PlotNumber AS PlotNumber FROM "
                          "tblPlotData AS o WHERE o.ProjectID = ?1 AND o.PlotNumber <> %5) AS k INNER JOIN tblPlotData "
                          "AS q ON q.PlotID = k.PlotID AND %6 INNER JOIN %2 AS t ON %7")
        .arg(c, t, SameKeyJoinSql(db, QStringLiteral("p.PlotNumber"), QStringLiteral("t.") + c),
             kind.arg(GroundInspectionSql(QStringLiteral("p"))), RowKeySql(db, QStringLiteral("o.PlotNumber")),
             kind.arg(GroundInspectionSql(QStringLiteral("q"))),
             SameKeyJoinSql(db, QStringLiteral("t.") + c, QStringLiteral("k.PlotNumber")));
}

bool StoredKeysClean(db::Database& db)
{
    const QVariant clean = db.note(kCleanNote);
    return !clean.isValid() || clean.toBool();
}

void NoteStoredKeys(db::Database& db, bool clean) { db.setNote(kCleanNote, clean); }

void CleanStoredKeysFirst(db::Database& db)
{
    if (StoredKeysClean(db))
        return;
    TrimStoredKeys(db);
    NoteStoredKeys(db, true);
}

namespace {

// The plots stored otherwise than typed now, of the project ?1 when `scoped`.
QString untrimmedPlots(db::Database& db, bool scoped)
{
    return QStringLiteral("SELECT PlotID FROM tblPlotData WHERE %1PlotNumber <> %2")
        .arg(scoped ? QStringLiteral("ProjectID = ?1 AND ") : QString(), RowKeySql(db, QStringLiteral("PlotNumber")));
}

// Plot `o` has a twin of its kind in its project whose number is stored clean.
QString hasCleanTwinPlot(db::Database& db)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM tblPlotData AS t WHERE t.ProjectID = o.ProjectID AND %1 AND "
                          "t.PlotNumber = %2 AND %3 = %4)")
        .arg(SameKeyJoinSql(db, QStringLiteral("t.PlotNumber"), QStringLiteral("o.PlotNumber")),
             RowKeySql(db, QStringLiteral("t.PlotNumber")), GroundInspectionSql(QStringLiteral("t")),
             GroundInspectionSql(QStringLiteral("o")));
}

QString hasCleanTwinProject(db::Database& db)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM tblProjectManager AS t WHERE %1 AND t.ProjectName = %2)")
        .arg(SameKeyJoinSql(db, QStringLiteral("t.ProjectName"), QStringLiteral("o.ProjectName")),
             RowKeySql(db, QStringLiteral("t.ProjectName")));
}

}  // namespace

int TrimStoredPlotNumbers(db::Database& db, std::optional<qint64> project)
{
    // The numbers stored otherwise, read from the index on project and
    // number alone: a file whose numbers are all clean is not written.
    const QVariantList params = project ? QVariantList{*project} : QVariantList{};
    const QString untrimmed = untrimmedPlots(db, project.has_value());
    if (db.scalar(QStringLiteral("SELECT EXISTS (%1)").arg(untrimmed), params).toInt() == 0)
        return 0;
    // One group per project, kind and key; a group that has a number stored
    // clean is found by it and stays as it is.
    return db.execute(QStringLiteral("UPDATE tblPlotData SET PlotNumber = %1 WHERE PlotID IN (SELECT min(o.PlotID) "
                                     "FROM tblPlotData AS o WHERE o.PlotID IN (%2) AND NOT %3 GROUP BY o.ProjectID, %4, %5)")
                          .arg(RowKeySql(db, QStringLiteral("PlotNumber")), untrimmed, hasCleanTwinPlot(db),
                               GroundInspectionSql(QStringLiteral("o")), FoldedKeySql(db, QStringLiteral("o.PlotNumber"))),
                      params);
}

int TrimStoredProjectNames(db::Database& db)
{
    const QString untrimmed = QStringLiteral("o.ProjectName <> %1").arg(RowKeySql(db, QStringLiteral("o.ProjectName")));
    if (db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblProjectManager AS o WHERE %1)").arg(untrimmed)).toInt() == 0)
        return 0;
    return db.execute(QStringLiteral("UPDATE tblProjectManager SET ProjectName = %1 WHERE rowid IN (SELECT min(o.rowid) "
                                     "FROM tblProjectManager AS o WHERE %2 AND NOT %3 GROUP BY %4)")
                          .arg(RowKeySql(db, QStringLiteral("ProjectName")), untrimmed, hasCleanTwinProject(db),
                               FoldedKeySql(db, QStringLiteral("o.ProjectName"))));
}

int TrimStoredKeys(db::Database& db)
{
    db::Transaction tx(db);
    const int trimmed = TrimStoredProjectNames(db) + TrimStoredPlotNumbers(db);
    tx.commit();
    return trimmed;
}

bool StoredKeysNeedTrimming(db::Database& db)
{
    return db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblProjectManager AS o WHERE o.ProjectName <> %1 AND NOT %2) "
                                    "OR EXISTS (SELECT 1 FROM tblPlotData AS o WHERE o.PlotID IN (%3) AND NOT %4)")
                         .arg(RowKeySql(db, QStringLiteral("o.ProjectName")), hasCleanTwinProject(db),
                              untrimmedPlots(db, false), hasCleanTwinPlot(db)))
               .toInt() != 0;
}

}  // namespace kalto
