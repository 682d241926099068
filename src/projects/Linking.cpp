#include "projects/Linking.h"

#include "platform/db/SchemaCheck.h"

#include <QFile>
#include <QFileInfo>

namespace kalto {

using db::Database;
using db::DbError;

namespace {

const QString kLinked = QLatin1String(kLinkedSchema);
const QString kAttach = QLatin1String(kAttachPrefix);

// The data tables of a release-2.2 file, linked whatever else it holds.
const QStringList kRelease22Tables = {
    QStringLiteral("EntryDat_ABCover"),      QStringLiteral("EntryDat_CWD"),
    QStringLiteral("EntryDat_CWD2"),         QStringLiteral("EntryDat_Env"),
    QStringLiteral("EntryDat_Humus"),        QStringLiteral("EntryDat_Mensuration"),
    QStringLiteral("EntryDat_Mineral"),      QStringLiteral("EntryDat_Veg"),
    QStringLiteral("EntryDat_WildlifeData"), QStringLiteral("EntryDat_WildlifeData2"),
    QStringLiteral("EntryDat_WildlifeTree"), QStringLiteral("ProjectManager"),
};

// Tables of a later layout that hold no project data of their own.
const QStringList kNeverLinked = {
    QStringLiteral("tblSiteUnit"),
    QStringLiteral("tblSortingInstructions"),
    QStringLiteral("tblSortingInstructionsName"),
    QStringLiteral("tblPlots"),
};

// Tables the imports of the 3.0 and 4.2 layouts leave in the open database.
const QStringList kOldLayoutTables = {
    QStringLiteral("tblCWD"),
    QStringLiteral("tblEnv"),
    QStringLiteral("tblVegMain"),
    QStringLiteral("tblWildlifeHabitat"),
};

const QStringList kTmpTables = {
    QStringLiteral("tblProjectManager"),
    QStringLiteral("tblPlotData"),
    QStringLiteral("tblVegLayer"),
    QStringLiteral("tblVegSpecies"),
};

const QString kTmp = QStringLiteral("TMP");

bool isLinkedInLaterLayout(const QString& name)
{
    const bool prefixed = name.startsWith(QLatin1String("tbl"), Qt::CaseSensitive) ||
                          name.startsWith(QLatin1String("Entry"), Qt::CaseInsensitive);
    return prefixed && !kNeverLinked.contains(name, Qt::CaseSensitive) &&
           !name.startsWith(QLatin1String("tblGroup"), Qt::CaseSensitive);
}

bool isAttached(Database& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name = ?"), {kLinked}).toInt() > 0;
}

// The tables of the linked file, in the order they were made.
QStringList linkedFileTables(Database& db)
{
    QStringList names;
    for (const db::Row& row : db.query(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' "
                                                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")
                                           .arg(kLinked)))
        names << row[0].toString();
    return names;
}

// Drops the views of the last linking and detaches its file; what cannot be
// undone is left (the next linking then fails and says so).
void removeLinks(Database& db) noexcept
{
    try {
        for (const QString& name : LinkedTables(db)) {
            try {
                db.execute(QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(Database::quoteName(name)));
            } catch (const DbError&) {
            }
        }
    } catch (const DbError&) {
    }
    try {
        if (isAttached(db))
            db.execute(QStringLiteral("DETACH DATABASE %1").arg(kLinked));
    } catch (const DbError&) {
    }
}

// The name the engine opens the other file by: for reading only, the
// engine's URI form, which no write can reach through.
QString attachedName(const QString& otherFile, LinkAccess access)
{
    const QString absolute = QFileInfo(otherFile).absoluteFilePath();
    if (access == LinkAccess::ReadWrite) return absolute;
    return QStringLiteral("file:") + QString::fromLatin1(QFile::encodeName(absolute).toPercentEncoding("/")) +
           QStringLiteral("?mode=ro");
}

void link(Database& db, const QString& otherFile, LinkAccess access)
{
    db.execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(kLinked), {attachedName(otherFile, access)});
    const QStringList tables = linkedFileTables(db);
    const bool release22 = std::any_of(tables.begin(), tables.end(), [](const QString& name) {
        return name.startsWith(QLatin1String("Entry"), Qt::CaseSensitive);
    });
    QStringList chosen;
    if (release22) {
        for (const QString& name : kRelease22Tables) {
            if (!tables.contains(name, Qt::CaseInsensitive))
                throw DbError(db::errUnknownField, QStringLiteral("The file holds no table %1.").arg(name));
            chosen << name;
        }
    } else {
        for (const QString& name : tables)
            if (isLinkedInLaterLayout(name))
                chosen << name;
    }
    for (const QString& name : chosen)
        db.execute(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2.%3")
                       .arg(Database::quoteName(kAttach + name), kLinked, Database::quoteName(name)));
}

void checkOtherFile(const Database& db, const QString& otherFile)
{
    const QFileInfo other(otherFile);
    if (other.exists() && other.canonicalFilePath() == QFileInfo(db.path()).canonicalFilePath())
        throw DbError(db::errGeneric, QStringLiteral("The file '%1' is the database already open.").arg(otherFile));
    switch (Database::probe(otherFile)) {
    case db::FileKind::Missing:
        throw DbError(db::errFileNotFound, QStringLiteral("Could not find file '%1'.").arg(otherFile));
    case db::FileKind::Unreadable:
        throw DbError(db::errCannotRead, QStringLiteral("The file '%1' cannot be read: permission denied.").arg(otherFile));
    case db::FileKind::NotADatabase:
        throw DbError(db::errNotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(otherFile));
    case db::FileKind::Database:
        break;
    }
    db::RefuseNotOrdinaryFiles(otherFile);
}

void ignoreFailure(const std::function<void()>& step) noexcept
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

// A name that stands for a table of the linked file: the table itself.
bool isLinkName(Database& db, const QString& name)
{
    return name.startsWith(kAttach, Qt::CaseInsensitive) && isAttached(db) &&
           db.scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")
                         .arg(kLinked),
                     {name.mid(kAttach.size())})
                   .toInt() > 0;
}

struct Column {
    QString name;
    bool key = false;
};

std::vector<Column> columnsOf(Database& db, const QString& table)
{
    std::vector<Column> columns;
    if (isLinkName(db, table)) {
        for (const db::Row& row : db.query(QStringLiteral("SELECT name, pk FROM pragma_table_info(?, ?) ORDER BY cid"),
                                           {table.mid(kAttach.size()), kLinked}))
            columns.push_back({row[0].toString(), row[1].toInt() != 0});
        return columns;
    }
    for (const db::FieldInfo& f : db.fields(table))
        columns.push_back({f.name, f.primaryKey});
    return columns;
}

QString keyOf(const std::vector<Column>& columns)
{
    for (const Column& c : columns)
        if (c.key)
            return c.name;
    return {};
}

const Column* find(const std::vector<Column>& columns, const QString& name)
{
    for (const Column& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

}  // namespace

QStringList LinkedTables(Database& db)
{
    QStringList names;
    for (const db::Row& row : db.query(QStringLiteral(
             "SELECT name FROM temp.sqlite_master WHERE type = 'view' AND name LIKE 'Attach%' ORDER BY rowid")))
        names << row[0].toString();
    return names;
}

QString tableInStatement(Database& db, const QString& name)
{
    if (isLinkName(db, name))
        return kLinked + QLatin1Char('.') + Database::quoteName(name.mid(kAttach.size()));
    return Database::quoteName(name);
}

void AttachTables(Database& db, const QString& otherFile, LinkAccess access)
{
    removeLinks(db);
    checkOtherFile(db, otherFile);
    // Once more from the start after a failure, never more: a step that
    // fails twice will not succeed by trying again.
    for (int attempt = 1;; ++attempt) {
        try {
            removeLinks(db);
            link(db, otherFile, access);
            return;
        } catch (const DbError&) {
            removeLinks(db);
            if (attempt == 2)
                throw;
        }
    }
}

void DetachTables(Database& db) noexcept
{
    removeLinks(db);
    ignoreFailure([&] {
        // "Attach" in any case, tables and views alike; LIKE ignores case.
        for (const db::Row& row : db.query(QStringLiteral(
                 "SELECT type, name FROM main.sqlite_master WHERE type IN ('table', 'view') AND name LIKE 'Attach%'")))
            ignoreFailure([&] {
                db.execute(QStringLiteral("DROP %1 main.%2")
                               .arg(row[0].toString() == u"view" ? QStringLiteral("VIEW") : QStringLiteral("TABLE"),
                                    Database::quoteName(row[1].toString())));
            });
    });
    ignoreFailure([&] {
        QStringList drop;
        for (const QString& name : db.tableNames())
            if (name.compare(QLatin1String("TmpSplit1"), Qt::CaseInsensitive) == 0 ||
                kOldLayoutTables.contains(name, Qt::CaseSensitive))
                drop << name;
        for (const QString& name : drop)
            ignoreFailure([&] { db.execute(QStringLiteral("DROP TABLE main.%1").arg(Database::quoteName(name))); });
    });
    ignoreFailure([&] {
        const QString column = QStringLiteral("TmpSoilNotes");
        if (!db.tableExists(QStringLiteral("tblPlotData")) || !db.field(QStringLiteral("tblPlotData"), column))
            return;
        try {
            db.dropColumn(QStringLiteral("tblPlotData"), column);
        } catch (const DbError&) {
            db.execute(QStringLiteral("UPDATE tblPlotData SET TmpSoilNotes = ''"));
        }
    });
}

void ClearTMPfields(Database& db)
{
    for (const QString& table : kTmpTables) {
        if (!db.tableExists(table) || !db.field(table, kTmp))
            continue;
        // Only the rows that hold one: the same end, without rewriting every row.
        db.execute(QStringLiteral("UPDATE %1 SET TMP = NULL WHERE TMP IS NOT NULL").arg(Database::quoteName(table)));
    }
}

RowCopy childCopy(const KeyTreeLevel& level, const QString& targetPrefix, const QString& sourcePrefix)
{
    const QString table = QLatin1String(level.table);
    RowCopy copy;
    copy.target = targetPrefix + table;
    copy.source = sourcePrefix + table;
    copy.foreignKey = QLatin1String(level.key);
    copy.newParentKey = QStringLiteral("p.") + Database::quoteName(copy.foreignKey);
    copy.parent = targetPrefix + QLatin1String(level.parent);
    copy.carriesKey = level.carriesKey;
    return copy;
}

QString copyStatement(Database& db, const RowCopy& copy)
{
    const std::vector<Column> target = columnsOf(db, copy.target);
    const std::vector<Column> source = columnsOf(db, copy.source);
    QString ownKey = keyOf(target);
    if (ownKey.isEmpty())
        ownKey = keyOf(source);
    if (copy.carriesKey && ownKey.isEmpty())
        throw DbError(db::errGeneric, QStringLiteral("The table %1 has no key to carry.").arg(copy.source));

    QStringList into{Database::quoteName(copy.foreignKey)};
    QStringList select{copy.newParentKey};
    if (copy.carriesKey) {
        into << kTmp;
        select << QStringLiteral("s.") + Database::quoteName(ownKey);
    }
    for (const Column& column : target) {
        if (column.name.compare(ownKey, Qt::CaseInsensitive) == 0 ||
            column.name.compare(copy.foreignKey, Qt::CaseInsensitive) == 0 ||
            column.name.compare(kTmp, Qt::CaseInsensitive) == 0)
            continue;
        if (!copy.onlyColumns.isEmpty() && !copy.onlyColumns.contains(column.name, Qt::CaseInsensitive))
            continue;
        if (const Column* read = find(source, column.name)) {
            into << Database::quoteName(column.name);
            const QString value = QStringLiteral("s.") + Database::quoteName(read->name);
            select << (copy.readValue ? copy.readValue(column.name, value) : value);
        }
    }
    QString from = tableInStatement(db, copy.source) + QStringLiteral(" AS s");
    // The new parents first, through their TMP index, and their rows by the
    // foreign key: CROSS JOIN fixes that order, which the planner, knowing
    // nothing of how few rows hold a TMP, might turn round into reading the
    // whole source table.
    if (!copy.parent.isEmpty())
        from = QStringLiteral("%1 AS p CROSS JOIN %2 ON p.TMP = s.%3")
                   .arg(tableInStatement(db, copy.parent), from, Database::quoteName(copy.foreignKey));
    if (!copy.where.isEmpty())
        from += QLatin1Char(' ') + copy.where;
    return QStringLiteral("INSERT %1INTO %2 (%3) SELECT %4 FROM %5")
        .arg(copy.leaveOutRefusedRows ? QStringLiteral("OR IGNORE ") : QString(), tableInStatement(db, copy.target),
             into.join(QStringLiteral(", ")), select.join(QStringLiteral(", ")), from);
}

CopyStep copyStep(Database& db, const RowCopy& copy, const QString& caption)
{
    try {
        return {copy.target, copyStatement(db, copy), caption};
    } catch (const DbError& e) {
        throw CopyRefused(copy.target, e);
    }
}

int runCopyStep(Database& db, const CopyStep& step, const QVariantList& params)
{
    try {
        return db.execute(step.sql, params);
    } catch (const DbError& e) {
        throw CopyRefused(step.table, e);
    }
}

int copyRows(Database& db, const RowCopy& copy) { return runCopyStep(db, copyStep(db, copy)); }

}  // namespace kalto
