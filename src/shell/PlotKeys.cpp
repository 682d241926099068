#include "shell/PlotKeys.h"

#include "platform/db/DbError.h"

#include <sqlite3.h>

namespace kalto {

namespace {

// The characters QString::trimmed() takes for blanks, then the format
// characters a paste brings along unseen, so that the database trims a
// stored key exactly as a typed one is trimmed.
const QString kDropped = QStringLiteral(
    "char(9, 10, 11, 12, 13, 32, 133, 160, 5760, 8192, 8193, 8194, 8195, 8196, 8197, 8198, 8199, 8200, 8201, 8202, "
    "8232, 8233, 8239, 8287, 12288, 8203, 8204, 8205, 8288, 65279)");

bool dropped(QChar c)
{
    switch (c.unicode()) {
    case 0x200B:  // zero-width space
    case 0x200C:  // zero-width non-joiner
    case 0x200D:  // zero-width joiner
    case 0x2060:  // word joiner
    case 0xFEFF:  // byte-order mark, the old zero-width no-break space
        return true;
    default:
        return c.isSpace();
    }
}

const char kRowKeyFunction[] = "kalto_key";

// The byte length of the UTF-8 character of the basic plane that `text`
// starts with, and that character; 0 for anything else (the characters
// TypedKey drops are all of the basic plane).
int firstCharacter(const unsigned char* text, int bytes, char16_t& c)
{
    const auto follows = [&](int i) { return i < bytes && (text[i] & 0xC0) == 0x80; };
    if (bytes <= 0)
        return 0;
    if (text[0] < 0x80) {
        c = text[0];
        return 1;
    }
    if ((text[0] & 0xE0) == 0xC0 && follows(1)) {
        c = char16_t(((text[0] & 0x1F) << 6) | (text[1] & 0x3F));
        return 2;
    }
    if ((text[0] & 0xF0) == 0xE0 && follows(1) && follows(2)) {
        c = char16_t(((text[0] & 0x0F) << 12) | ((text[1] & 0x3F) << 6) | (text[2] & 0x3F));
        return 3;
    }
    return 0;
}

// The SQL function of RowKeySql: the stored text without what TypedKey
// drops at its ends, byte for byte as stored otherwise.
void rowKey(sqlite3_context* context, int, sqlite3_value** values)
{
    sqlite3_value* value = values[0];
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_value(context, value);
        return;
    }
    const auto* text = sqlite3_value_text(value);
    const int bytes = sqlite3_value_bytes(value);
    int first = 0;
    int end = bytes;
    char16_t c = 0;
    for (int n; first < end && (n = firstCharacter(text + first, end - first, c)) > 0 && dropped(QChar(c));)
        first += n;
    while (end > first) {
        int start = end - 1;
        while (start > first && end - start < 3 && (text[start] & 0xC0) == 0x80)
            --start;
        if (firstCharacter(text + start, end - start, c) != end - start || !dropped(QChar(c)))
            break;
        end = start;
    }
    if (first == 0 && end == bytes)
        sqlite3_result_value(context, value);
    else
        sqlite3_result_text(context, reinterpret_cast<const char*>(text + first), end - first, SQLITE_TRANSIENT);
}

// A plot's kind: a ground-inspection plot has Orlanti set; one whose kind
// is not set is a full plot.
QString kindSql(const QString& alias) { return QStringLiteral("(coalesce(%1.Orlanti, 0) <> 0)").arg(alias); }

}  // namespace

QString TypedKey(const QString& typed)
{
    qsizetype first = 0;
    qsizetype end = typed.size();
    while (first < end && dropped(typed[first]))
        ++first;
    while (end > first && dropped(typed[end - 1]))
        --end;
    return typed.mid(first, end - first);
}

bool SameKey(const QString& a, const QString& b)
{
    // Letter case as the database's NOCASE folds it: A to Z only.
    const auto folded = [](const QString& key) {
        QString out = TypedKey(key);
        for (QChar& c : out)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        return out;
    };
    return folded(a) == folded(b);
}

QString KeySql(const QString& expression) { return QStringLiteral("trim(%1, %2)").arg(expression, kDropped); }

QString RowKeySql(db::Database& db, const QString& expression)
{
    // Made known once: making it known again would throw away every
    // statement the connection keeps prepared.
    sqlite3_stmt* probe = nullptr;
    const QByteArray sql = QByteArrayLiteral("SELECT ") + kRowKeyFunction + "(NULL)";
    const bool known = sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (!known) {
        const int rc = sqlite3_create_function_v2(db.handle(), kRowKeyFunction, 1,
                                                  SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, rowKey,
                                                  nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw db::DbError(rc, QString::fromUtf8(sqlite3_errmsg(db.handle())), rc);
    }
    return QStringLiteral("%1(%2)").arg(QLatin1String(kRowKeyFunction), expression);
}

QString SameKeySql(const QString& column, const QString& key)
{
    return QStringLiteral("%1 = %2 COLLATE NOCASE").arg(column, KeySql(key));
}

int TrimStoredPlotNumbers(db::Database& db, std::optional<qint64> project)
{
    // The numbers stored untrimmed, read from the index on project and
    // number alone: a file whose numbers are all trimmed is not written.
    const QString scope = project ? QStringLiteral("ProjectID = ?1 AND ") : QString();
    const QVariantList params = project ? QVariantList{*project} : QVariantList{};
    const QString untrimmed = QStringLiteral("SELECT PlotID FROM tblPlotData WHERE %1PlotNumber <> %2")
                                  .arg(scope, RowKeySql(db, QStringLiteral("PlotNumber")));
    if (db.scalar(QStringLiteral("SELECT EXISTS (%1)").arg(untrimmed), params).toInt() == 0)
        return 0;
    // One group per project, kind and key; a group that has a number stored
    // trimmed is found by it and stays as it is.
    const QString key = RowKeySql(db, QStringLiteral("o.PlotNumber"));
    return db.execute(
        QStringLiteral("UPDATE tblPlotData SET PlotNumber = %1 WHERE PlotID IN (SELECT min(o.PlotID) FROM tblPlotData AS o "
                       "WHERE o.PlotID IN (%2) AND NOT EXISTS (SELECT 1 FROM tblPlotData AS t "
                       "WHERE t.ProjectID = o.ProjectID AND t.PlotNumber = %3 AND %4 = %5) "
                       "GROUP BY o.ProjectID, %5, %3 COLLATE NOCASE)")
            .arg(RowKeySql(db, QStringLiteral("PlotNumber")), untrimmed, key, kindSql(QStringLiteral("t")),
                 kindSql(QStringLiteral("o"))),
        params);
}

int TrimStoredProjectNames(db::Database& db)
{
    const QString untrimmed = QStringLiteral("%1.ProjectName <> %2");
    const QString key = RowKeySql(db, QStringLiteral("o.ProjectName"));
    if (db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblProjectManager AS o WHERE %1)")
                      .arg(untrimmed.arg(QStringLiteral("o"), key)))
            .toInt() == 0)
        return 0;
    return db.execute(
        QStringLiteral("UPDATE tblProjectManager SET ProjectName = %1 WHERE rowid IN (SELECT min(o.rowid) "
                       "FROM tblProjectManager AS o WHERE %2 AND NOT EXISTS (SELECT 1 FROM tblProjectManager AS t "
                       "WHERE t.ProjectName = %3) GROUP BY %3 COLLATE NOCASE)")
            .arg(RowKeySql(db, QStringLiteral("ProjectName")), untrimmed.arg(QStringLiteral("o"), key), key));
}

int TrimStoredKeys(db::Database& db)
{
    db::Transaction tx(db);
    const int trimmed = TrimStoredProjectNames(db) + TrimStoredPlotNumbers(db);
    tx.commit();
    return trimmed;
}

}  // namespace kalto
