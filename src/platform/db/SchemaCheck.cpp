#include "platform/db/SchemaCheck.h"

#include "platform/db/Database.h"
#include "platform/db/EngineBounds.h"
#include "platform/db/JournalOutOfSight.h"
#include "platform/db/SchemaDefinitions.h"
#include "platform/db/TypeGuards.h"
#include "platform/db/UnfinishedChange.h"
#include "platform/files/UserFiles.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace kalto::db {

namespace {

// The schema's rows; past this many it is no database of ours (the
// template has a few hundred), and reading on would only hold memory.
constexpr int kSchemaRowLimit = 20000;
// The text of one definition, and of all together: the widest table of the
// program is defined in some 60 KB, the whole template in a few hundred.
constexpr int kDefinitionTextLimit = 1 << 20;
constexpr qint64 kSchemaTextLimit = qint64(16) << 20;

struct SchemaRow {
    QString type;
    QString name;
    QString table;
    QString sql;
};

QString text(sqlite3_stmt* stmt, int column)
{
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return chars ? QString::fromUtf8(chars, sqlite3_column_bytes(stmt, column)) : QString();
}

[[noreturn]] void failed(int rc, const QString& shownPath)
{
    const int primary = rc & 0xff;
    if (IsEngineBound(rc)) throw EngineBoundError(rc, shownPath);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DbError(errLocked, QStringLiteral("The database '%1' is in use by another program.").arg(shownPath), rc);
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_AUTH)
        throw DbError(errCannotRead, QStringLiteral("The file '%1' cannot be opened.").arg(shownPath), rc);
    throw DbError(errDamaged, DamagedDatabaseMessage(shownPath), rc ? rc : SQLITE_CORRUPT);
}

// Runs a statement and hands each row to `each`.
template <typename Each>
void select(sqlite3* db, const char* sql, const QString& bound, const QString& shownPath, Each each)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) failed(sqlite3_extended_errcode(db), shownPath);
    const QByteArray utf8 = bound.toUtf8();
    if (!bound.isNull()) sqlite3_bind_text(raw, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        if (!each(raw)) return;
    if (rc != SQLITE_DONE) failed(sqlite3_extended_errcode(db), shownPath);
}

// Text compared without regard to the runs of white space between words.
QString normalised(const QString& sql) { return sql.simplified(); }

// The views this program leaves in a file: the merge's two saved queries.
bool isOwnView(const SchemaRow& row)
{
    static const QRegularExpression merge(QStringLiteral(
        R"(^CREATE VIEW "Project([12])qry" AS SELECT PlotNumber FROM tblPlotData WHERE ProjectID=-?[0-9]+$)"));
    const QRegularExpressionMatch m = merge.match(normalised(row.sql));
    return m.hasMatch() && row.name == QStringLiteral("Project%1qry").arg(m.captured(1));
}

// The triggers this program and its earlier builds make on a table: the
// type guards, as generated from the table's columns now.
bool isOwnTrigger(sqlite3* db, const SchemaRow& row, const QHash<QString, SchemaRow>& tables, const QString& shownPath)
{
    const auto table = tables.constFind(row.table.toLower());
    if (table == tables.constEnd()) return false;
    std::vector<FieldInfo> fields;
    select(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1) ORDER BY cid", table->name,
           shownPath, [&](sqlite3_stmt* s) {
               fields.push_back(fieldFromTableInfo(table->name, text(s, 0), text(s, 1), sqlite3_column_int(s, 2) != 0,
                                                   columnValue(s, 3), sqlite3_column_int(s, 4) != 0));
               return true;
           });
    const QString stored = normalised(row.sql);
    for (const auto& made : {guards::yesNoTriggers(table->name, fields), guards::earlierBuildTriggers(table->name, fields)})
        for (const auto& [name, sql] : made)
            if (name == row.name && normalised(sql) == stored) return true;
    return false;
}

// The definitions, each read whole or the file refused: one too long to be
// the program's is not read on.
std::vector<SchemaRow> readSchema(sqlite3* db, const QString& shownPath)
{
    // No value of the schema is read past what a definition may hold.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kDefinitionTextLimit);
    const auto tooLarge = [&] {
        return DbError(errForeignSchema, QStringLiteral("The database %1 holds far more definitions than a Kalto database; "
                                                        "it was not opened.").arg(shownPath));
    };
    std::vector<SchemaRow> rows;
    qint64 held = 0;
    bool tooMuch = false;
    try {
        select(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_master", QString(), shownPath,
               [&](sqlite3_stmt* s) {
                   held += sqlite3_column_bytes(s, 3) + sqlite3_column_bytes(s, 1);
                   if (int(rows.size()) >= kSchemaRowLimit || held > kSchemaTextLimit) {
                       tooMuch = true;
                       return false;
                   }
                   rows.push_back({text(s, 0), text(s, 1), text(s, 2), text(s, 3)});
                   return true;
               });
    } catch (const DbError& e) {
        if ((e.engineCode() & 0xff) == SQLITE_TOOBIG) throw tooLarge();
        throw;
    }
    if (tooMuch) throw tooLarge();
    return rows;
}

// The columns of a table as the engine read its definition.
std::vector<EngineColumn> engineColumns(sqlite3* db, const QString& table, const QString& shownPath)
{
    std::vector<EngineColumn> columns;
    select(db, "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1) ORDER BY cid", table,
           shownPath, [&](sqlite3_stmt* s) {
               EngineColumn c;
               c.field = fieldFromTableInfo(table, text(s, 0), text(s, 1), sqlite3_column_int(s, 2) != 0,
                                            columnValue(s, 3), sqlite3_column_int(s, 4) != 0);
               c.defaultText = text(s, 3);
               c.hidden = sqlite3_column_int(s, 5);
               columns.push_back(std::move(c));
               return true;
           });
    return columns;
}

// Whether the engine found an expression among an index's columns.
bool hasExpression(sqlite3* db, const QString& index, const QString& shownPath)
{
    bool expression = false;
    select(db, "SELECT 1 FROM pragma_index_xinfo(?1) WHERE cid = -2", index, shownPath, [&](sqlite3_stmt*) {
        expression = true;
        return false;
    });
    return expression;
}

// The definitions known to be the program's own, each with what its
// reading depends on: its kind, names and text, and for an index or a
// trigger its table's text (the table's kind is a table's, found by name). Found by kind and names, then compared text for
// text. Within a fixed budget: past it, nothing more is learned and the
// rest is read as before.
constexpr qint64 kKnownDefinitionsBudget = qint64(8) << 20;  // characters

struct KnownDefinition {
    QString sql;
    bool onTable = false;  // an index or a trigger on a table of the file
    QString tableSql;
};

struct KnownDefinitions {
    std::mutex mutex;
    QHash<QString, QList<KnownDefinition>> byName;
    qint64 held = 0;
};

KnownDefinitions& knownDefinitions()
{
    static KnownDefinitions known;
    return known;
}

QString nameKey(const SchemaRow& row)
{
    return row.type + QChar(0) + row.name + QChar(0) + row.table;
}

// The table an index or a trigger is on, as its definition reads it;
// nullptr for the others, and for one on no table of the file.
const SchemaRow* tableOf(const SchemaRow& row, const QHash<QString, SchemaRow>& tables)
{
    if (row.type != u"index" && row.type != u"trigger") return nullptr;
    const auto table = tables.constFind(row.table.toLower());
    return table == tables.constEnd() ? nullptr : &*table;
}

bool sameDefinition(const KnownDefinition& known, const SchemaRow& row, const SchemaRow* table)
{
    return known.sql == row.sql && known.onTable == (table != nullptr) && (!table || known.tableSql == table->sql);
}

bool isKnown(const SchemaRow& row, const QHash<QString, SchemaRow>& tables)
{
    KnownDefinitions& known = knownDefinitions();
    const std::lock_guard lock(known.mutex);
    const auto found = known.byName.constFind(nameKey(row));
    if (found == known.byName.constEnd()) return false;
    const SchemaRow* table = tableOf(row, tables);
    return std::any_of(found->begin(), found->end(), [&](const KnownDefinition& d) { return sameDefinition(d, row, table); });
}

void learn(const std::vector<const SchemaRow*>& rows, const QHash<QString, SchemaRow>& tables)
{
    KnownDefinitions& known = knownDefinitions();
    const std::lock_guard lock(known.mutex);
    for (const SchemaRow* row : rows) {
        const SchemaRow* table = tableOf(*row, tables);
        QList<KnownDefinition>& same = known.byName[nameKey(*row)];
        if (std::any_of(same.begin(), same.end(), [&](const KnownDefinition& d) { return sameDefinition(d, *row, table); }))
            continue;
        // A table's text is shared, not copied, by the definitions on it.
        const qint64 size = row->sql.size() + row->name.size() + row->table.size();
        if (known.held + size > kKnownDefinitionsBudget) return;
        same.append({row->sql, table != nullptr, table ? table->sql : QString()});
        known.held += size;
    }
}

QHash<QString, SchemaRow> tablesOf(const std::vector<SchemaRow>& rows)
{
    QHash<QString, SchemaRow> tables;
    for (const SchemaRow& row : rows)
        if (row.type == u"table") tables.insert(row.name.toLower(), row);
    return tables;
}

QString listed(const QStringList& items)
{
    if (items.size() <= 1) return items.value(0);
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

}  // namespace

void HardenConnection(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    BoundEngine(db);
}

void InertConnectionCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void RefuseNotOrdinaryFiles(const QString& path)
{
    if (const auto refusal = files::NotOrdinaryDatabaseFile(path)) throw DbError(errCannotRead, *refusal);
}

namespace {

int openInert(const QByteArray& name, int flags, InertConnection& db)
{
    KeepJournalsOutOfSightOfEveryConnection();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) return rc;
    sqlite3_extended_result_codes(raw, 1);
    HardenConnection(raw);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    return SQLITE_OK;
}

}  // namespace

int OpenInert(const QString& path, int flags, InertConnection& db)
{
    RefuseNotOrdinaryFiles(path);
    return openInert(QFile::encodeName(path), flags, db);
}

int OpenInertAsItStands(const QString& path, InertConnection& db)
{
    RefuseNotOrdinaryFiles(path);
    // The engine reads a file it is told cannot change as it stands. The
    // name as OpenInert gives it, in the form the engine takes for one.
    const QByteArray uri = "file:" + QFile::encodeName(path).toPercentEncoding("/") + "?immutable=1";
    return openInert(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, db);
}

QString DamagedDatabaseMessage(const QString& shownPath)
{
    return QStringLiteral("The database %1 is damaged: the file cannot be read as a database.").arg(shownPath);
}

void CheckSchemaMadeHere(const QString& path, const QString& shownPath)
{
    const QString shown = shownPath.isEmpty() ? path : shownPath;
    // A connection that only reads cannot undo what a stopped program left
    // half done, and cannot read the file until that is undone.
    UndoUnfinishedChange(path, shown);
    // This connection only reads the catalogue: nothing of the file's runs.
    InertConnection db;
    const int rc = OpenInert(path, SQLITE_OPEN_READONLY, db);
    if (rc != SQLITE_OK) failed(rc, shown);
    CheckSchemaOn(db.get(), shown);
}

void KnowDefinitionsOf(const QString& path)
{
    try {
        InertConnection db;
        if (OpenInert(path, SQLITE_OPEN_READONLY, db) != SQLITE_OK) return;
        const std::vector<SchemaRow> rows = readSchema(db.get(), path);
        const QHash<QString, SchemaRow> tables = tablesOf(rows);
        std::vector<const SchemaRow*> all;
        all.reserve(rows.size());
        for (const SchemaRow& row : rows) all.push_back(&row);
        learn(all, tables);
    } catch (const DbError&) {
        // Nothing known: every definition is read.
    }
}

void CheckSchemaOn(sqlite3* raw, const QString& shown)
{
    // The reading bounds what a value may hold; the connection's own bound
    // is back afterwards.
    struct LengthKept {
        sqlite3* db;
        int length;
        ~LengthKept() { sqlite3_limit(db, SQLITE_LIMIT_LENGTH, length); }
    } const kept{raw, sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, -1)};
    const std::vector<SchemaRow> rows = readSchema(raw, shown);
    const QHash<QString, SchemaRow> tables = tablesOf(rows);

    QStringList foreign;
    // The definitions read here and found to be the program's, learned once
    // the reading is done.
    std::vector<const SchemaRow*> passed;
    for (const SchemaRow& row : rows) {
        if (isKnown(row, tables)) continue;
        const qsizetype before = foreign.size();
        if (row.type == u"view") {
            // A saved query of the user's own runs only when read, and the
            // program reads no view it did not make; one under a name of
            // the program's would be read, or dropped, in its place.
            if ((IsProgramObjectName(row.name) && !isOwnView(row)) || !IsViewDefinitionOf(row.name, row.sql))
                foreign << QStringLiteral("a view %1").arg(row.name);
        } else if (row.type == u"table") {
            if (normalised(row.sql).startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive))
                foreign << QStringLiteral("a virtual table %1").arg(row.name);
            else if (row.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                foreign << (IsEngineTable(row.name, row.sql) ? QStringList() : QStringList{QStringLiteral("a table %1").arg(row.name)});
            else
                foreign << ForeignInTableDefinition(row.name, row.sql, engineColumns(raw, row.name, shown));
        } else if (row.type == u"index") {
            // An index the engine makes for a key or a unique rule has no text.
            if (!row.sql.isNull()) foreign << ForeignInIndexDefinition(row.name, row.sql, hasExpression(raw, row.name, shown));
        } else if (row.type == u"trigger") {
            if (!isOwnTrigger(raw, row, tables, shown)) foreign << QStringLiteral("a trigger %1").arg(row.name);
        } else {
            // The engine makes what the text says, whatever the row's kind.
            foreign << QStringLiteral("a definition %1").arg(row.name);
        }
        if (foreign.size() == before) passed.push_back(&row);
    }
    learn(passed, tables);
    if (foreign.isEmpty()) return;
    // Named a few at a time: a file may hold thousands.
    constexpr int kNamed = 5;
    QStringList named = foreign.mid(0, kNamed);
    if (foreign.size() > kNamed) named << QStringLiteral("%1 more").arg(foreign.size() - kNamed);
    throw DbError(errForeignSchema, QStringLiteral("The database %1 holds %2 that Kalto 5 did not make; it was not opened.")
                                        .arg(shown, listed(named)));
}

}  // namespace kalto::db
