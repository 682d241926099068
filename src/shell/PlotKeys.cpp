#include "shell/PlotKeys.h"

#include "platform/db/DbError.h"

#include <QSet>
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

// Characters that draw as an empty space without being spaces to Unicode:
// the braille pattern without dots and the null notehead. A blank of the
// rule, as every space separator is.
bool drawsAsBlank(char32_t c) { return c == 0x2800 || c == 0x1D159; }

bool isBlank(char32_t c) { return c < kByte && (QChar::isSpace(c) || drawsAsBlank(c)); }

// A character that shows nothing: default-ignorable, any other format
// character (as earlier builds dropped them all), or a control character.
bool isIgnorable(char32_t c) { return c < kByte && ShowsNothing(c); }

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
// share: characters that show nothing go wherever they are, blanks at the
// ends, a blank between characters is a plain space, and the characters
// are composed where every unit is one.
void clean(Units& units, bool compose = true)
{
    units.erase(std::remove_if(units.begin(), units.end(), isIgnorable), units.end());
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
    for (char32_t& c : units)
        if (c != ' ' && isBlank(c))
            c = ' ';
    const bool wide = std::any_of(units.begin(), units.end(), [](char32_t c) { return c >= 0x80; });
    const bool characters =
        std::none_of(units.begin(), units.end(), [](char32_t c) { return c >= kByte || isHalfPair(c); });
    if (compose && wide && characters) {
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

// A character of ASCII that the short ways below take as it is: a blank or
// a character that shows (no control character, which goes).
bool isPlainAscii(unsigned char b) { return (b >= 0x20 && b < 0x7F) || isAsciiBlank(b); }

bool allAscii(const unsigned char* s, int n)
{
    for (int i = 0; i < n; ++i)
        if (s[i] >= 0x80)
            return false;
    return true;
}

// A key of ASCII without a control character: the rule reads it byte by byte.
bool plainAscii(const unsigned char* s, int n)
{
    for (int i = 0; i < n; ++i)
        if (!isPlainAscii(s[i]))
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

// A character of a key of ASCII alone as the key holds it: a blank
// between characters is a plain space.
unsigned char asciiKeyChar(unsigned char b) { return isAsciiBlank(b) ? ' ' : b; }
unsigned char asciiFoldedChar(unsigned char b)
{
    return b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : asciiKeyChar(b);
}

// The stored key, clean; `ascii` tells whether it is of ASCII alone. A key
// of ASCII that needs no other blank is not copied: `out` then reads the
// value's own text, for the length of the function call. Without
// `compose`, the characters stay as spelled (SpelledKey).
void cleanUtf8(sqlite3_value* value, QByteArray& out, bool& ascii, bool compose = true)
{
    const auto* text = sqlite3_value_text(value);
    const int bytes = sqlite3_value_bytes(value);
    if (plainAscii(text, bytes)) {
        int first, end;
        asciiTrim(text, bytes, first, end);
        ascii = true;
        const auto otherBlank = std::find_if(text + first, text + end, [](unsigned char b) { return b != ' ' && isAsciiBlank(b); });
        if (otherBlank == text + end) {
            out = QByteArray::fromRawData(reinterpret_cast<const char*>(text) + first, end - first);
            return;
        }
        out.resize(end - first);
        for (int i = first; i < end; ++i)
            out[i - first] = char(asciiKeyChar(text[i]));
        return;
    }
    Units units;
    fromUtf8(text, bytes, units);
    clean(units, compose);
    toUtf8(units, out);
    ascii = allAscii(reinterpret_cast<const unsigned char*>(out.constData()), int(out.size()));
}

void keyOf(sqlite3_context* context, sqlite3_value* value, bool compose)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_value(context, value);
        return;
    }
    QByteArray key;
    bool ascii = true;
    cleanUtf8(value, key, ascii, compose);
    // A key stored clean is given back as it is, without a copy.
    if (key.constData() == reinterpret_cast<const char*>(sqlite3_value_text(value)) && key.size() == sqlite3_value_bytes(value))
        sqlite3_result_value(context, value);
    else
        resultBytes(context, key);
}

// kalto_key(x): the stored key as TypedKey gives it.
void keyFunction(sqlite3_context* context, int, sqlite3_value** values) { keyOf(context, values[0], true); }

// kalto_spelled(x): the stored key as SpelledKey gives it.
void spelledFunction(sqlite3_context* context, int, sqlite3_value** values) { keyOf(context, values[0], false); }

// The stored key as FoldedKey gives it.
void foldedUtf8(sqlite3_value* value, QByteArray& out)
{
    const auto* text = sqlite3_value_text(value);
    const int bytes = sqlite3_value_bytes(value);
    if (plainAscii(text, bytes)) {
        int first, end;
        asciiTrim(text, bytes, first, end);
        out.resize(end - first);
        for (int i = first; i < end; ++i)
            out[i - first] = char(asciiFoldedChar(text[i]));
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
    if (plainAscii(a, aBytes) && plainAscii(b, bBytes)) {
        int aFirst, aEnd, bFirst, bEnd;
        asciiTrim(a, aBytes, aFirst, aEnd);
        asciiTrim(b, bBytes, bFirst, bEnd);
        bool same = aEnd - aFirst == bEnd - bFirst;
        for (int i = 0; same && i < aEnd - aFirst; ++i)
            same = asciiFoldedChar(a[aFirst + i]) == asciiFoldedChar(b[bFirst + i]);
        sqlite3_result_int(context, same);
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
// The opening could not store the keys clean (another program held the
// file then).
const QString kUntrimmedNote = QStringLiteral("keys.untrimmed");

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
        {"kalto_key_low", 1, lowFunction}, {"kalto_key_high", 1, highFunction}, {"kalto_spelled", 1, spelledFunction},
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

// --- The keys a connection knows stored otherwise -----------------------------------

// The two key columns, each in its table; a plot's number is scoped by its
// project.
struct KeyColumn {
    const char* table;
    const char* column;
    const char* scope;
};
constexpr KeyColumn kPlotNumbers{"tblPlotData", "PlotNumber", "ProjectID"};
constexpr KeyColumn kProjectNames{"tblProjectManager", "ProjectName", nullptr};

// The key column a column of a statement names ("p.PlotNumber",
// "ProjectName"); nullptr for any other (a staging table's column holds
// keys stored clean).
const KeyColumn* keyColumnOf(const QString& column)
{
    QString name = column.mid(column.lastIndexOf(u'.') + 1).trimmed();
    if (name.size() >= 2 && (name.startsWith(u'"') || name.startsWith(u'[')))
        name = name.mid(1, name.size() - 2);
    for (const KeyColumn* k : {&kPlotNumbers, &kProjectNames})
        if (name.compare(QLatin1String(k->column), Qt::CaseInsensitive) == 0)
            return k;
    return nullptr;
}

// At most this many keys stored otherwise are kept with a connection (a
// file that cannot be written may hold its every key so): beyond it, a
// lookup compares each stored key of its scope.
constexpr int kMostKeptKeys = 10000;

// The stored texts of the keys stored otherwise, by their folded key.
struct KeptKeys {
    bool tooMany = false;
    QVariantHash byFold;
    bool none() const { return !tooMany && byFold.isEmpty(); }
};

QString keptNote(const KeyColumn& k) { return QStringLiteral("keys.kept.") + QLatin1String(k.column); }
QString tooManyNote(const KeyColumn& k) { return keptNote(k) + QStringLiteral(".many"); }
// The rows that hold them, for the clean mark to list.
QString keptRowsNote(const KeyColumn& k) { return keptNote(k) + QStringLiteral(".rows"); }

// Keys of a column stored otherwise than TypedKey gives them: their
// distinct texts and the rows that hold them, or too many to keep.
struct StoredOtherwise {
    QStringList texts;
    QList<qint64> rows;
    bool tooMany = false;
};

// The keys of the column stored otherwise (of one project, where one is
// given), read from the index on the column.
StoredOtherwise readStoredOtherwise(db::Database& db, const KeyColumn& k, std::optional<qint64> scope)
{
    const QString column = QLatin1String(k.column);
    QString sql = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %1 <> %3")
                      .arg(column, QLatin1String(k.table), RowKeySql(db, column));
    QVariantList params;
    if (scope && k.scope) {
        sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(k.scope));
        params << *scope;
    }
    StoredOtherwise found;
    QSet<QString> seen;
    db.forEachRow(sql + QStringLiteral(" LIMIT %1").arg(kMostKeptKeys + 1), params, [&](const db::Row& row) {
        found.rows << row[0].toLongLong();
        const QString text = row[1].toString();
        if (!seen.contains(text)) {
            seen.insert(text);
            found.texts << text;
        }
    });
    if (found.rows.size() > kMostKeptKeys)
        found = {{}, {}, true};
    return found;
}

// Keeps `stored` with the connection: in place of what it knew, or beside it.
KeptKeys keptKeys(db::Database& db, const KeyColumn& k);

void keepStoredOtherwise(db::Database& db, const KeyColumn& k, const StoredOtherwise& stored, bool replace)
{
    // Beside what the connection knows: read first where it knows nothing.
    if (!replace)
        keptKeys(db, k);
    QVariantHash byFold = replace ? QVariantHash() : db.note(keptNote(k)).toHash();
    QList<qint64> rows = replace ? QList<qint64>() : db.note(keptRowsNote(k)).value<QList<qint64>>();
    bool many = stored.tooMany || (!replace && db.note(tooManyNote(k)).toBool());
    int count = 0;
    for (const QVariant& texts : std::as_const(byFold))
        count += int(texts.toStringList().size());
    for (const QString& text : stored.texts) {
        const QString folded = FoldedKey(text);
        QStringList texts = byFold.value(folded).toStringList();
        if (texts.contains(text))
            continue;
        texts << text;
        byFold.insert(folded, texts);
        ++count;
    }
    if (!stored.rows.isEmpty()) {
        QSet<qint64> known(rows.begin(), rows.end());
        for (const qint64 row : stored.rows)
            if (!known.contains(row)) {
                known.insert(row);
                rows << row;
            }
    }
    if (count > kMostKeptKeys || rows.size() > kMostKeptKeys)
        many = true;
    // What a transaction rolled back wrote is read again.
    db.setTransactionNote(keptNote(k), many ? QVariantHash() : byFold);
    db.setTransactionNote(keptRowsNote(k), QVariant::fromValue(many ? QList<qint64>() : rows));
    db.setTransactionNote(tooManyNote(k), many);
}

// What the connection knows of the column's keys stored otherwise, read
// now when nothing told it yet.
KeptKeys keptKeys(db::Database& db, const KeyColumn& k)
{
    const QVariant kept = db.note(keptNote(k));
    if (!kept.isValid())
        keepStoredOtherwise(db, k, readStoredOtherwise(db, k, std::nullopt), true);
    return {db.note(tooManyNote(k)).toBool(), db.note(keptNote(k)).toHash()};
}

void forgetStoredOtherwise(db::Database& db)
{
    for (const KeyColumn* k : {&kPlotNumbers, &kProjectNames}) {
        db.setNote(keptNote(*k), QVariant());
        db.setNote(keptRowsNote(*k), QVariant());
        db.setNote(tooManyNote(*k), QVariant());
    }
}

void rereadStoredOtherwise(db::Database& db, const KeyColumn& k, std::optional<qint64> scope)
{
    keepStoredOtherwise(db, k, readStoredOtherwise(db, k, scope), !scope.has_value());
}

// The first letters of ASCII of a key, up to its first other character.
QString asciiStartOf(const QString& key)
{
    return key.left(std::find_if(key.begin(), key.end(), [](QChar c) { return c.unicode() >= 0x80; }) - key.begin());
}

// `column` holds a key stored otherwise than TypedKey gives it.
QString storedOtherwise(db::Database& db, const QString& column)
{
    return QStringLiteral("%1 <> %2").arg(column, RowKeySql(db, column));
}

}  // namespace

QString GroundInspectionSql(const QString& alias) { return QStringLiteral("(coalesce(%1.Orlanti, 0) <> 0)").arg(alias); }

QString PlotNumberRuleWords()
{
    return QStringLiteral("blanks around a number, characters that cannot be seen in it, the kind of blank between its "
                          "characters and its letter case do not tell numbers apart");
}

QString NoNameWords() { return QStringLiteral("(no name)"); }

QString ProjectNameShown(const QString& name) { return TypedKey(name).isEmpty() ? NoNameWords() : name; }

bool IsNoNameWords(const QString& name)
{
    // As the eye reads it: each character in its compatibility form (a
    // full-width parenthesis or letter is the plain one), a run of blanks
    // one blank, letter case aside.
    const QString key = TypedKey(name);
    if (key.isEmpty())
        return false;
    QString seen = TypedKey(key.normalized(QString::NormalizationForm_KC));
    for (qsizetype i = seen.indexOf(QLatin1String("  ")); i >= 0; i = seen.indexOf(QLatin1String("  "), i))
        seen.remove(i, 1);
    return FoldedKey(seen) == FoldedKey(NoNameWords());
}

bool ShowsAsNoName(const QString& name) { return TypedKey(name).isEmpty() || IsNoNameWords(name); }

QString ShownNameKey(const QString& name) { return FoldedKey(ShowsAsNoName(name) ? NoNameWords() : name); }

QString ComposedLongerWords(const QString& typed, int most)
{
    const QString key = TypedKey(typed);
    if (key.size() <= most)
        return {};
    // What was typed fits, but composing its characters, as they are
    // stored, makes them more (a letter that is a letter and its mark once
    // composed).
    Units units;
    fromText(typed, units);
    clean(units, false);
    if (toText(units).size() > most)
        return {};
    return QStringLiteral(" Once its characters are composed, as it is stored, this one is %1 characters long.")
        .arg(key.size());
}

QString KeyTooLongWords(const QString& typed, int most, const QString& kind)
{
    if (TypedKey(typed).size() <= most)
        return {};
    return QStringLiteral("%1 can be at most %2 characters.").arg(kind).arg(most) + ComposedLongerWords(typed, most);
}

namespace {

// A key of ASCII alone, the rule applied without leaving ASCII: blanks at
// the ends go, one between characters is a space, letters folded where
// `fold`. False where the key holds a character beyond ASCII or a control
// character.
bool asciiKey(const QString& key, bool fold, QString& out)
{
    const QChar* text = key.constData();
    qsizetype first = 0, end = key.size();
    for (qsizetype i = 0; i < end; ++i)
        if (text[i].unicode() >= 0x80 || !isPlainAscii((unsigned char)text[i].unicode()))
            return false;
    while (first < end && isAsciiBlank((unsigned char)text[first].unicode()))
        ++first;
    while (end > first && isAsciiBlank((unsigned char)text[end - 1].unicode()))
        --end;
    out.resize(end - first);
    QChar* to = out.data();
    for (qsizetype i = first; i < end; ++i) {
        const auto b = (unsigned char)text[i].unicode();
        to[i - first] = QChar(fold ? asciiFoldedChar(b) : asciiKeyChar(b));
    }
    return true;
}

}  // namespace

namespace {

QString keyOf(const QString& typed, bool compose)
{
    QString ascii;
    if (asciiKey(typed, false, ascii))
        return ascii;
    Units units;
    fromText(typed, units);
    clean(units, compose);
    return toText(units);
}

}  // namespace

QString TypedKey(const QString& typed) { return keyOf(typed, true); }

QString SpelledKey(const QString& typed) { return keyOf(typed, false); }

QString FoldedKey(const QString& key)
{
    QString ascii;
    if (asciiKey(key, true, ascii))
        return ascii;
    Units units;
    fromText(key, units);
    clean(units);
    fold(units);
    return toText(units);
}

bool SameKey(const QString& a, const QString& b) { return FoldedKey(a) == FoldedKey(b); }

QString RowKeySql(db::Database& db, const QString& expression) { return call(db, "kalto_key", expression); }

QString FoldedKeySql(db::Database& db, const QString& expression) { return call(db, "kalto_fold", expression); }

QString SpelledKeySql(db::Database& db, const QString& expression) { return call(db, "kalto_spelled", expression); }

KeyCondition SameKeyCondition(db::Database& db, const QString& column, const QString& key)
{
    const QString typed = TypedKey(key);
    const KeyColumn* k = keyColumnOf(column);
    const KeptKeys kept = k ? keptKeys(db, *k) : KeptKeys();
    if (kept.tooMany)
        return {QStringLiteral("%1 = 1").arg(call(db, "kalto_same", column + QStringLiteral(", ?"))), {typed}};
    const QStringList twins = kept.byFold.value(FoldedKey(typed)).toStringList();
    // The keys stored otherwise whose key this is, by their stored texts.
    QString otherwise;
    QVariantList otherwiseParams;
    for (const QString& twin : twins) {
        otherwise += QStringLiteral(", ?");
        otherwiseParams << twin;
    }
    if (isAscii(typed)) {
        if (twins.isEmpty())
            return {QStringLiteral("%1 = ? COLLATE NOCASE").arg(column), {typed}};
        return {QStringLiteral("%1 COLLATE NOCASE IN (?%2)").arg(column, otherwise), QVariantList{typed} + otherwiseParams};
    }
    const QString start = asciiStartOf(typed);
    KeyCondition same{QStringLiteral("(%1 >= ? COLLATE NOCASE AND %1 <= ? COLLATE NOCASE AND %2 = 1)")
                          .arg(column, call(db, "kalto_same", column + QStringLiteral(", ?"))),
                      {start + QChar(0x80), start + QString::fromUtf8(kMostWide), typed}};
    if (!twins.isEmpty()) {
        same.sql = QStringLiteral("(%1 OR %2 COLLATE NOCASE IN (%3))").arg(same.sql, column, otherwise.mid(2));
        same.params += otherwiseParams;
    }
    return same;
}

QString CleanKeyJoinSql(db::Database& db, const QString& column, const QString& key)
{
    return QStringLiteral("(%1 >= %2 COLLATE NOCASE AND %1 <= %3 COLLATE NOCASE AND %4 = 1)")
        .arg(column, call(db, "kalto_key_low", key), call(db, "kalto_key_high", key),
             call(db, "kalto_same", column + QStringLiteral(", ") + key));
}

QString SameKeyJoinSql(db::Database& db, const QString& column, const QString& key)
{
    const KeyColumn* k = keyColumnOf(column);
    if (!k || keptKeys(db, *k).none())
        return CleanKeyJoinSql(db, column, key);
    return QStringLiteral("(%1 OR (%2 AND %3 = 1))")
        .arg(CleanKeyJoinSql(db, column, key), storedOtherwise(db, column),
             call(db, "kalto_same", column + QStringLiteral(", ") + key));
}

QString PlotPairsOfOneNumberSql(db::Database& db, const QString& projectA, const QString& projectB)
{
    // Each plot of B finds A's plots stored clean through the index (B's
    // plots first, whatever the engine would choose).
    const QString clean = QStringLiteral("SELECT a.PlotID AS A, b.PlotID AS B, a.PlotNumber AS Number FROM tblPlotData AS b "
                                         "CROSS JOIN tblPlotData AS a ON a.ProjectID = %1 AND %2%3 WHERE b.ProjectID = %4");
    const QString join = CleanKeyJoinSql(db, QStringLiteral("a.PlotNumber"), QStringLiteral("b.PlotNumber"));
    if (keptKeys(db, kPlotNumbers).none())
        return clean.arg(projectA, join, QString(), projectB);
    // Where the file keeps numbers stored otherwise, the few of either
    // project, read once from the index, find the other's stored clean
    // through it, and each other.
    const QString otherwiseOf = QStringLiteral("(SELECT PlotID, PlotNumber FROM tblPlotData WHERE ProjectID = %1 AND %2)");
    const QString storedClean = QStringLiteral(" AND %1 = %2");
    return clean.arg(projectA, join,
                     storedClean.arg(QStringLiteral("a.PlotNumber"), RowKeySql(db, QStringLiteral("a.PlotNumber"))),
                     projectB) +
           QStringLiteral(" UNION ALL SELECT a.PlotID, b.PlotID, a.PlotNumber FROM %1 AS a CROSS JOIN tblPlotData AS b ON "
                          "b.ProjectID = %2 AND %3%4")
               .arg(otherwiseOf.arg(projectA, storedOtherwise(db, QStringLiteral("PlotNumber"))), projectB,
                    CleanKeyJoinSql(db, QStringLiteral("b.PlotNumber"), QStringLiteral("a.PlotNumber")),
                    storedClean.arg(QStringLiteral("b.PlotNumber"), RowKeySql(db, QStringLiteral("b.PlotNumber")))) +
           QStringLiteral(" UNION ALL SELECT a.PlotID, b.PlotID, a.PlotNumber FROM %1 AS a CROSS JOIN %2 AS b ON %3 = 1")
               .arg(otherwiseOf.arg(projectA, storedOtherwise(db, QStringLiteral("PlotNumber"))),
                    otherwiseOf.arg(projectB, storedOtherwise(db, QStringLiteral("PlotNumber"))),
                    call(db, "kalto_same", QStringLiteral("a.PlotNumber, b.PlotNumber")));
}

QString PlotsOfKeysSql(db::Database& db, const QString& table, const QString& column, bool groundInspection)
{
    const QString kind = groundInspection ? QStringLiteral("%1") : QStringLiteral("NOT %1");
    const QString t = db::Database::quoteName(table);
    const QString c = db::Database::quoteName(column);
    const QString clean = QStringLiteral("SELECT t.%1 AS Number, p.PlotID AS PlotID FROM (SELECT DISTINCT %1 FROM %2 WHERE "
                                         "%1 IS NOT NULL) AS t INNER JOIN tblPlotData AS p ON p.ProjectID = ?1 AND %3 WHERE %4")
                              .arg(c, t, CleanKeyJoinSql(db, QStringLiteral("p.PlotNumber"), QStringLiteral("t.") + c),
                                   kind.arg(GroundInspectionSql(QStringLiteral("p"))));
    // The numbers stored otherwise are read from the index on project and
    // number alone; their kind only for those few.
    return clean + QStringLiteral(" UNION SELECT t.%1, k.PlotID FROM (SELECT o.PlotID AS PlotID, o.PlotNumber AS PlotNumber "
                                  "FROM tblPlotData AS o WHERE o.ProjectID = ?1 AND %2) AS k INNER JOIN tblPlotData AS q ON "
                                  "q.PlotID = k.PlotID AND %3 INNER JOIN %4 AS t ON %5")
                       .arg(c, storedOtherwise(db, QStringLiteral("o.PlotNumber")),
                            kind.arg(GroundInspectionSql(QStringLiteral("q"))), t,
                            CleanKeyJoinSql(db, QStringLiteral("t.") + c, QStringLiteral("k.PlotNumber")));
}

bool StoredKeysClean(db::Database& db)
{
    return keptKeys(db, kPlotNumbers).none() && keptKeys(db, kProjectNames).none();
}

void NoteStoredKeys(db::Database& db, bool clean)
{
    if (!clean) {
        forgetStoredOtherwise(db);
        return;
    }
    for (const KeyColumn* k : {&kPlotNumbers, &kProjectNames})
        keepStoredOtherwise(db, *k, {}, true);
    db.setNote(kUntrimmedNote, false);
}

void ReadKeysStoredOtherwise(db::Database& db)
{
    for (const KeyColumn* k : {&kPlotNumbers, &kProjectNames})
        rereadStoredOtherwise(db, *k, std::nullopt);
    // What an opening could not store clean is stored so before a step
    // over many rows writes (CleanStoredKeysFirst).
    db.setNote(kUntrimmedNote, !StoredKeysClean(db));
}

void KeepListedKeys(db::Database& db, const std::vector<KeyKeptAsStored>& plotNumbers,
                    const std::vector<KeyKeptAsStored>& projectNames)
{
    for (const auto& [k, listed] : {std::pair{&kPlotNumbers, &plotNumbers}, std::pair{&kProjectNames, &projectNames}}) {
        StoredOtherwise kept;
        QSet<QString> seen;
        for (const KeyKeptAsStored& key : *listed) {
            kept.rows << key.row;
            if (!seen.contains(key.stored)) {
                seen.insert(key.stored);
                kept.texts << key.stored;
            }
        }
        kept.tooMany = kept.rows.size() > kMostKeptKeys;
        if (kept.tooMany)
            kept = {{}, {}, true};
        keepStoredOtherwise(db, *k, kept, true);
    }
    db.setNote(kUntrimmedNote, false);
}

std::optional<RowsOfKeysStoredOtherwise> KeptRowsStoredOtherwise(db::Database& db)
{
    // Keys an opening could not store clean are no twins to keep.
    if (db.note(kUntrimmedNote).toBool())
        return std::nullopt;
    RowsOfKeysStoredOtherwise rows;
    for (const KeyColumn* k : {&kPlotNumbers, &kProjectNames}) {
        const QVariant kept = db.note(keptRowsNote(*k));
        if (!kept.isValid() || db.note(tooManyNote(*k)).toBool())
            return std::nullopt;
        (k == &kPlotNumbers ? rows.plots : rows.projects) = kept.value<QList<qint64>>();
    }
    return rows;
}

void CleanStoredKeysFirst(db::Database& db)
{
    // A file that cannot be written keeps its keys as stored: the
    // connection knows those stored otherwise.
    if (!db.note(kUntrimmedNote).toBool() || db.isReadOnly())
        return;
    TrimStoredKeys(db);
    db.setNote(kUntrimmedNote, false);
}

namespace {

// The plots stored otherwise than typed now, of the project ?1 when `scoped`.
QString untrimmedPlots(db::Database& db, bool scoped)
{
    return QStringLiteral("SELECT PlotID FROM tblPlotData WHERE %1%2")
        .arg(scoped ? QStringLiteral("ProjectID = ?1 AND ") : QString(), storedOtherwise(db, QStringLiteral("PlotNumber")));
}

// Plot `o` has a twin of its kind in its project whose number is stored clean.
QString hasCleanTwinPlot(db::Database& db)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM tblPlotData AS t WHERE t.ProjectID = o.ProjectID AND %1 AND "
                          "t.PlotNumber = %2 AND %3 = %4)")
        .arg(CleanKeyJoinSql(db, QStringLiteral("t.PlotNumber"), QStringLiteral("o.PlotNumber")),
             RowKeySql(db, QStringLiteral("t.PlotNumber")), GroundInspectionSql(QStringLiteral("t")),
             GroundInspectionSql(QStringLiteral("o")));
}

QString hasCleanTwinProject(db::Database& db)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM tblProjectManager AS t WHERE %1 AND t.ProjectName = %2)")
        .arg(CleanKeyJoinSql(db, QStringLiteral("t.ProjectName"), QStringLiteral("o.ProjectName")),
             RowKeySql(db, QStringLiteral("t.ProjectName")));
}

}  // namespace

int TrimStoredPlotNumbers(db::Database& db, std::optional<qint64> project)
{
    // The numbers stored otherwise, read from the index on project and
    // number alone: a file whose numbers are all clean is not written.
    const StoredOtherwise otherwise = readStoredOtherwise(db, kPlotNumbers, project);
    if (otherwise.rows.isEmpty() && !otherwise.tooMany) {
        if (!project)
            keepStoredOtherwise(db, kPlotNumbers, {}, true);
        return 0;
    }
    const QVariantList params = project ? QVariantList{*project} : QVariantList{};
    const QString untrimmed = untrimmedPlots(db, project.has_value());
    // One group per project, kind and key; a group that has a number stored
    // clean is found by it and stays as it is. Numbers that clean to nothing
    // are one such group: one of them stored empty, the others kept apart
    // as stored, each plot with its own rows (a Null number stays Null).
    const int trimmed =
        db.execute(QStringLiteral("UPDATE tblPlotData SET PlotNumber = %1 WHERE PlotID IN (SELECT min(o.PlotID) FROM "
                                  "tblPlotData AS o WHERE o.PlotID IN (%2) AND NOT %3 GROUP BY o.ProjectID, %4, %5)")
                       .arg(RowKeySql(db, QStringLiteral("PlotNumber")), untrimmed, hasCleanTwinPlot(db),
                            GroundInspectionSql(QStringLiteral("o")), FoldedKeySql(db, QStringLiteral("o.PlotNumber"))),
                   params);
    rereadStoredOtherwise(db, kPlotNumbers, project);
    return trimmed;
}

int TrimStoredProjectNames(db::Database& db)
{
    const StoredOtherwise otherwise = readStoredOtherwise(db, kProjectNames, std::nullopt);
    if (otherwise.rows.isEmpty() && !otherwise.tooMany) {
        keepStoredOtherwise(db, kProjectNames, {}, true);
        return 0;
    }
    const QString untrimmed = storedOtherwise(db, QStringLiteral("o.ProjectName"));
    const int trimmed = db.execute(
        QStringLiteral("UPDATE tblProjectManager SET ProjectName = %1 WHERE rowid IN (SELECT min(o.rowid) FROM "
                       "tblProjectManager AS o WHERE %2 AND NOT %3 GROUP BY %4) OR rowid IN (SELECT o.rowid FROM "
                       "tblProjectManager AS o WHERE %2 AND %5 = '')")
            .arg(RowKeySql(db, QStringLiteral("ProjectName")), untrimmed, hasCleanTwinProject(db),
                 FoldedKeySql(db, QStringLiteral("o.ProjectName")), RowKeySql(db, QStringLiteral("o.ProjectName"))));
    rereadStoredOtherwise(db, kProjectNames, std::nullopt);
    return trimmed;
}

int TrimStoredKeys(db::Database& db)
{
    db::Transaction tx(db);
    const int trimmed = TrimStoredProjectNames(db) + TrimStoredPlotNumbers(db);
    tx.commit();
    return trimmed;
}

}  // namespace kalto
