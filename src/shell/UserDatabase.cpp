#include "shell/UserDatabase.h"

#include "platform/db/IsolatedJetFile.h"
#include "platform/db/JournalBeside.h"
#include "platform/db/EngineBounds.h"
#include "platform/files/UserFiles.h"
#include "platform/files/WholeFile.h"
#include "platform/db/SchemaCheck.h"
#include "platform/db/UnfinishedChange.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "shell/CleanMark.h"
#include "shell/FileWriteFailure.h"
#include "shell/InstallationFiles.h"
#include "shell/NewDatabaseFile.h"
#include "shell/PlotKeys.h"
#include "shell/Program.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <fcntl.h>
#include <unistd.h>
#include <optional>
#include <vector>

namespace kalto {

using db::ColumnDef;
using db::Database;
using db::DbError;

namespace {

// A number as the version record stores it (single precision); nullopt for
// Null or anything that is no number.
std::optional<float> asSingle(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok) return std::nullopt;
    return float(d);
}

bool hasMainTable(Database& database, const QString& table)
{
    return database.tableNames().contains(table, Qt::CaseInsensitive);
}

struct LayoutColumn {
    const char* table;
    const char* column;
    const char* declaredType;
};

// The columns the current layout added to the 5.001 layout, the terrain
// columns first and in their order.
const LayoutColumn kTerrainColumns[] = {
    {"tblPlotData", "TerrainSMaterialQualifier", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSMaterialSubtype", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainUMaterialQualifier", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainUMaterialSubtype", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo1Qualifier", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo1Subtype", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo1Subclass1", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo1Subclass2", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo1Subclass3", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo2Qualifier", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo2Subtype", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo2Subclass1", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo2Subclass2", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo2Subclass3", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo3Qualifier", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo3Subtype", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo3Subclass1", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo3Subclass2", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainSGeo3Subclass3", "VARCHAR(2) COLLATE NOCASE"},
    {"tblPlotData", "TerrainPartialCoverFlag", "YESNO DEFAULT 0"},
    {"tblPlotData", "TerrainProcess", "VARCHAR(40) COLLATE NOCASE"},
};

const LayoutColumn kOtherLayoutColumns[] = {
    {"tblProjectManager", "TerrainSubTypeList", "LONGTEXT COLLATE NOCASE"},
    {"tblProjectManager", "TerrainSubTypeListNonGeo", "LONGTEXT COLLATE NOCASE"},
    {"tblMineralHorizons", "pHMineral", "SINGLE"},
    {"tblPlotData", "WhaCWDNotes", "LONGTEXT COLLATE NOCASE"},
    {"tblPlotData", "ImportFlag", "YESNO DEFAULT 0"},
};

// Tables the current layout has that earlier files may lack; they are made
// as the installation's template makes them, with their indexes.
const char* const kLayoutTables[] = {"tblGrowthClassSI", "TmpEnvTable", "TmpVegTable", "UsysCleanMark", "UsysKeptKeys"};

QStringList missingTables(Database& database)
{
    QStringList missing;
    for (const char* table : kLayoutTables)
        if (!hasMainTable(database, QLatin1String(table)))
            missing << QLatin1String(table);
    return missing;
}

// Makes the tables inside the caller's transaction from the template's own
// definitions, so the two cannot drift apart.
void addTables(Database& database, const QStringList& tables)
{
    if (tables.isEmpty())
        return;
    const db::DatabasePtr source = Database::open(InstallationFile(QStringLiteral("template.mdb")));
    for (const QString& table : tables) {
        const auto statements = source->query(
            QStringLiteral("SELECT sql FROM main.sqlite_master WHERE tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL "
                           "AND type IN ('table', 'index', 'trigger') ORDER BY type <> 'table', rowid"),
            {table});
        if (statements.empty())
            throw DbError(db::errGeneric, QStringLiteral("The template has no table '%1'.").arg(table));
        for (const db::Row& row : statements)
            database.execute(row[0].toString());
        database.installTypeGuards(table);
    }
}

const QString kPartialCover = QStringLiteral("TerrainPartialCoverFlag");
const QString kMisspeltPartialCover = QStringLiteral("TerrainParticalCoverFlag");

template <typename Range>
std::vector<LayoutColumn> missingColumns(Database& database, const Range& columns)
{
    std::vector<LayoutColumn> missing;
    for (const LayoutColumn& c : columns) {
        const QString table = QString::fromLatin1(c.table);
        // A missing table counts as missing columns: adding them then fails.
        if (!hasMainTable(database, table) || !database.field(table, QString::fromLatin1(c.column)))
            missing.push_back(c);
    }
    return missing;
}

// Adds the columns inside the caller's transaction; the type guards of each
// table are made again once, after its last column.
void addColumns(Database& database, const std::vector<LayoutColumn>& columns)
{
    QStringList touched;
    for (const LayoutColumn& c : columns) {
        const QString table = QString::fromLatin1(c.table);
        if (!hasMainTable(database, table))
            throw DbError(db::errGeneric, QStringLiteral("The table '%1' does not exist.").arg(table));
        database.execute(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2 %3")
                             .arg(Database::quoteName(table), Database::quoteName(QString::fromLatin1(c.column)),
                                  QString::fromLatin1(c.declaredType)));
        if (!touched.contains(table)) touched << table;
    }
    for (const QString& table : touched) database.installTypeGuards(table);
}

}  // namespace

int GetDatabaseKind(const QString& path) { return ClassifyDatabase(path).kind; }

namespace {

// The kind that a file's table names and the first row of its version
// record give (the row's ShortName, Version and Beta; none when the record
// has no row).
int kindOf(const QStringList& tables, const std::function<std::optional<db::Row>()>& firstVersionRow)
{
    for (const QString& table : tables)
        if (table.startsWith(QLatin1String("Entry"), Qt::CaseSensitive)) return kRelease22;
    const std::optional<db::Row> row = firstVersionRow();
    if (!row) return kNotAKaltoDatabase;
    const QVariant shortNameValue = row->value(QStringLiteral("ShortName"));
    const QString shortName = shortNameValue.isNull() ? QString() : shortNameValue.toString();
    const std::optional<float> version = asSingle(row->value(QStringLiteral("Version")));
    const std::optional<float> beta = asSingle(row->value(QStringLiteral("Beta")));

    // ShortName compares exactly: "Kalto" and "KALTO" are different releases.
    if (shortName == u"Kalto" && version && *version >= kCurrentLayoutVersion) return kCurrentRelease;
    if (shortName == u"Kalto" && version && *version >= kOlderLayoutVersion) return kOlder5x;
    if (shortName == u"KALTO" && version) {
        if (*version == 3.0f && beta && *beta == 10.0f) return kRelease30;
        if (*version == 4.0f && beta && *beta == 1.0f) return kRelease42;
        // A release-1 record is told apart without being rewritten:
        // classifying a file never changes it.
        if (*version == 1.0f) return kCurrentRelease;
    }
    return kNotAKaltoDatabase;
}

// `through`, where given, keeps the connection the file was read through.
int classify(const QString& path, bool readingOnly, std::optional<QString>& said, db::DatabasePtr* through = nullptr)
{
    if (const auto refusal = files::NotOrdinaryFile(path)) throw DbError(db::errCannotRead, *refusal);
    if (path.right(3).toUpper() != u"MDB") return kNotAKaltoDatabase;
    // The older releases' engine wrote its own files; they are read, never opened.
    if (db::IsJetFile(path)) {
        db::IsolatedJetFile file(path);
        return kindOf(file.tableNames(), [&] { return file.firstRow(QStringLiteral("UsysVersion")); });
    }
    // Before any statement touches its tables: a file from elsewhere may hold
    // triggers and views that would run. Read on the connection the
    // opening goes on with, which reads the catalogue once for both.
    const bool isDatabase = Database::probe(path) == db::FileKind::Database;
    // A file only read is read in a copy where a journal or log beside it
    // would have to be played or kept aside: nothing is written into it or
    // beside it (db::CopyForReading).
    std::optional<files::TemporaryFolder> folder;
    QString read = path;
    if (readingOnly && isDatabase && !Database::isOpenInProcess(path) &&
        (QFileInfo::exists(path + QStringLiteral("-journal")) || QFileInfo::exists(path + QStringLiteral("-wal")))) {
        folder.emplace();
        if (!folder->isValid())
            throw DbError(db::errGeneric, QStringLiteral("No temporary folder could be made: %1").arg(folder->errorString()));
        const QString copy = folder->filePath(QStringLiteral("read.mdb"));
        said = db::CopyForReading(path, copy, path);
        if (said) read = copy;
    }
    const db::DatabasePtr database = readingOnly ? Database::openReadOnly(read) : Database::open(path);
    if (isDatabase) db::CheckSchemaOn(database->handle(), path);
    const int kind = kindOf(database->tableNames(), [&]() -> std::optional<db::Row> {
        const auto rows = database->query(
            QStringLiteral("SELECT ShortName, Version, Beta FROM main.UsysVersion ORDER BY rowid LIMIT 1"));
        if (rows.empty()) return std::nullopt;
        return rows.front();
    });
    // Not kept open for a later opening: the copy goes with its folder.
    if (read != path) database->close();
    else if (through) *through = database;
    return kind;
}

// ReadTellingWhatWasSetAside for a reading that gives a value.
template <typename Read>
auto readTellingWhatWasSetAside(const Read& read) -> decltype(read())
{
    std::optional<decltype(read())> result;
    ReadTellingWhatWasSetAside([&] { result = read(); });
    return std::move(*result);
}

}  // namespace

void ReadTellingWhatWasSetAside(const std::function<void()>& read)
{
    // A journal and a log at most.
    for (int setAside = 0;; ++setAside) {
        try {
            read();
            return;
        } catch (const DbError& e) {
            if (e.number() != db::errJournalNotPlayed || setAside == 2) throw;
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
            ui::Tell(e.description(), ui::vbExclamation);
            QGuiApplication::restoreOverrideCursor();
        }
    }
}

namespace {

DatabaseClassification classifyTelling(const QString& path, bool readingOnly)
{
    try {
        DatabaseClassification classified;
        std::optional<QString> said;
        // An import's source is read on connections of the import's own.
        db::DatabasePtr* through = readingOnly ? nullptr : &classified.readThrough;
        classified.kind = readTellingWhatWasSetAside([&] { return classify(path, readingOnly, said, through); });
        if (classified.kind == kNotAKaltoDatabase) classified.readThrough.reset();
        // What was read in the file's place, or with it, once.
        if (said) ui::Tell(*said, ui::vbExclamation);
        if (readingOnly && !Database::isOpenInProcess(path))
            if (const std::optional<QString> log = LogReadWith(path, LogReading::LeftAsTheyAre))
                ui::Tell(*log, ui::vbExclamation);
        return classified;
    } catch (const DbError& e) {
        if (KeepsTheFileUnread(e)) return {kNotAKaltoDatabase, e, {}};
        return {kNotAKaltoDatabase, std::nullopt, {}};
    }
}

}  // namespace

DatabaseClassification ClassifyDatabase(const QString& path) { return classifyTelling(path, false); }

DatabaseClassification ClassifySource(const QString& path) { return classifyTelling(path, true); }

bool KeepsTheFileUnread(const DbError& e)
{
    // A file whose reading met the engine's bounds is told so, not taken for a file of another kind;
    // one whose reading the user cancelled is not looked at further.
    if (e.number() == db::errResourceExceeded || e.number() == db::errCancelled) return true;
    return e.isLocked() || e.number() == db::errCannotRead || e.number() == db::errDamaged ||
           e.number() == db::errForeignSchema || e.number() == db::errUnfinishedChange ||
           e.number() == db::errJournalNotPlayed;
}

QString UnreadableDatabaseMessage(const QString& path, const DbError& error)
{
    // The user stopped it: that is all there is to say.
    if (error.number() == db::errCancelled) return error.description();
    // The engine's bounds, met while the file was read, are named as such.
    if (error.number() == db::errResourceExceeded) return db::EngineBoundError(error.engineCode(), path).description();
    if (error.isLocked())
        return QStringLiteral("The database %1 is in use by another program. Please try again later.").arg(path);
    // What is no file at all is said so, whatever the reader met: the file
    // or a journal beside it.
    if (const auto refusal = files::NotOrdinaryDatabaseFile(path)) return *refusal;
    // These say what happened to the file in the user's words, naming it.
    if (error.number() == db::errUnfinishedChange || error.number() == db::errForeignSchema ||
        error.number() == db::errJournalNotPlayed ||
        (error.number() == db::errCannotRead && error.description().startsWith(QStringLiteral("The database %1 ").arg(path))))
        return error.description();
    if (error.number() == db::errCannotRead)
        return QStringLiteral("The database %1 cannot be read: you do not have permission to read it.").arg(path);
    const QString damaged = QStringLiteral("The database %1 is damaged: ").arg(path);
    // A reader that found the damage has already said where, in these words;
    // the engine's own words mean nothing to the user.
    if (error.description().startsWith(damaged)) return error.description();
    return db::DamagedDatabaseMessage(path);
}

std::optional<QString> LogReadWith(const QString& path, LogReading reading)
{
    if (db::LookAtLog(path) != db::LogState::Pages || db::LogInUseElsewhere(path)) return std::nullopt;
    // Nothing in a log shows which file it was written with: one that fits
    // this file may still be another database's.
    const QString found = QStringLiteral("The write-ahead log %1-wal beside the database %1 holds changes that are not "
                                         "yet written into it, and nothing shows that they were made to it: the log "
                                         "may be another database's.")
                              .arg(path);
    if (reading == LogReading::TakenIn)
        return found + QStringLiteral(" Kalto reads %1 with them and writes them into it.").arg(path);
    return found + QStringLiteral(" Kalto reads %1 with them, and leaves %1 and the log as they are.").arg(path);
}

std::optional<float> ReadLayoutVersion(Database& database)
{
    try {
        const auto rows = database.query(QStringLiteral("SELECT Version FROM main.UsysVersion ORDER BY rowid LIMIT 1"));
        if (rows.empty()) return std::nullopt;
        return asSingle(rows.front()[0]);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

const QStringList& SystemLinkNames()
{
    static const QStringList names = {
        QStringLiteral("USysAllSpecs"),          QStringLiteral("USysAllSpecsOLD"),
        QStringLiteral("USysMapUnitList"),       QStringLiteral("USysTableOfListsEnv"),
        QStringLiteral("USysTableOfListsSoil"),  QStringLiteral("USysTableOfListsVegAtt"),
        QStringLiteral("USysTableOfListsMen"),   QStringLiteral("USysTableOfListsWild"),
        QStringLiteral("USysWildlifeCode")};
    return names;
}

bool RelinkSystemTables(const QString& path)
{
    try {
        const db::DatabasePtr database = readTellingWhatWasSetAside([&] { return Database::open(path); });
        database->relinkSystemTables();
        if (!database->systemTablesLinked())
            throw DbError(db::errFileNotFound,
                          QStringLiteral("Could not find file '%1'.").arg(Database::systemDatabasePath()));
        QStringList tables;
        for (const db::Row& row : database->query(QStringLiteral("SELECT name FROM sys.sqlite_master WHERE type = 'table'")))
            tables << row[0].toString();
        for (const QString& name : SystemLinkNames())
            if (!tables.contains(name, Qt::CaseInsensitive))
                throw DbError(db::errGeneric, QStringLiteral("The system table '%1' was not found in '%2'.")
                                                  .arg(name, Database::systemDatabasePath()));
        return true;
    } catch (const DbError& e) {
        // The normal pointer over the box, whatever the caller shows.
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        if (e.number() == db::errCancelled) {
            // The user stopped what the opening undid first: nothing of it was kept.
            ui::MsgBox(e.description());
            QGuiApplication::restoreOverrideCursor();
            return false;
        }
        if (e.isLocked()) {
            // Another program's lock passes; the installation is sound.
            ui::ShowDbError(e, QStringLiteral("The database '%1' could not be opened.").arg(path));
            QGuiApplication::restoreOverrideCursor();
            return false;
        }
        ui::MsgBox(QStringLiteral("%1 (Error #%2)\n\n%3").arg(e.description()).arg(e.number()).arg(kAskForHelpLine),
                   ui::vbOKOnly, QStringLiteral("Error"));
        QGuiApplication::restoreOverrideCursor();
        EndProgram(1);
        return false;
    }
}

bool AddMissingTerrainFields(Database& database)
{
    try {
        const auto missing = missingColumns(database, kTerrainColumns);
        if (missing.empty()) return true;
        db::Transaction tx(database);
        addColumns(database, missing);
        tx.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

namespace {

// Columns whose type earlier builds declared otherwise, with the type they
// have now. A column that is already of its type's kind (a text column at
// least as wide) is left alone.
const LayoutColumn kChangedColumns[] = {
    // "NP" (no seepage) is an answer as good as a depth.
    {"tblPlotData", "SeepageDepth", "VARCHAR(10)"},
    // Space classes are the codes "s", "m" and "l".
    {"tblCWDPile", "PileInterSpace", "VARCHAR(10)"},
    {"tblCWDList", "DecayClass", "VARCHAR(10)"},
    {"tblCWDList", "Angle", "SMALLINT"},
    {"tblCWDList", "PieceNumber", "BYTE"},
    {"tblCWDList", "HeightOfEnd", "DOUBLE"},
    {"tblTreeAttributesWildlife", "TreeNum", "SINGLE"},
    {"tblTreeAttributesWildlife", "TopPercent", "SMALLINT"},
    {"tblTreeAttributesWildlife", "BottomPercent", "SMALLINT"},
    {"tblTreeAttributesWildlife", "BottomPosition", "SINGLE"},
    {"tblTreeAttributesWildlife", "LichenLoading", "VARCHAR(10)"},
    {"tblMensuration", "SummaryDataFlag", "YESNO"},
    {"tblOrganicHorizons", "vonPost", "BYTE"},
    // Attribute values run to grams per square metre ("150", "2.5").
    {"tblVegExtraInfo", "ValueCode", "VARCHAR(10)"},
    {"tblWildlifeHabitatList", "PlotTypeFood", "SMALLINT"},
    {"tblWildlifeHabitatList", "PlotTypeSecurity", "SMALLINT"},
    {"tblWildlifeHabitatList", "PlotTypeThermal", "SMALLINT"},
    {"tblWildlifeHabitatList", "ContextConfidence1", "SMALLINT"},
    {"tblWildlifeHabitatList", "ContextDistance1", "SINGLE"},
    {"tblWildlifeHabitatList", "ContextImpact1", "SMALLINT"},
    {"tblWildlifeHabitatList", "ContextConfidence2", "SMALLINT"},
    {"tblWildlifeHabitatList", "ContextDistance2", "SINGLE"},
    {"tblWildlifeHabitatList", "ContextImpact2", "SMALLINT"},
    {"tblWildlifeHabitatList", "ContextFood", "SMALLINT"},
    {"tblWildlifeHabitatList", "ContextSecurity", "SMALLINT"},
    {"tblWildlifeHabitatList", "ContextThermal", "SMALLINT"},
    {"tblWildlifeHabitatList", "ContextSuitability", "SMALLINT"},
};

}  // namespace

void ChangeColumnType(Database& database, const QString& table, const QString& column, const QString& declaredType)
{
    const std::optional<db::FieldInfo> field = database.field(table, column);
    if (!field) throw DbError(db::errUnknownField, QStringLiteral("The table %1 has no column %2.").arg(table, column));
    const QString spelled = field->table;
    const QString name = field->name;
    const QString kept = name + QStringLiteral("__earlier");
    const QString q = Database::quoteName(kept);
    const int type = db::parseDeclaredType(declaredType).type;
    const QString converted =
        db::isTextType(type)
            ? QStringLiteral("CASE typeof(%1) WHEN 'real' THEN printf('%.15g', %1) WHEN 'integer' THEN CAST(%1 AS TEXT) "
                             "ELSE %1 END").arg(q)
        : type == db::dbBoolean
            ? QStringLiteral("CASE WHEN typeof(%1) IN ('integer', 'real') THEN (CASE WHEN %1 <> 0 THEN -1 ELSE 0 END) "
                             "WHEN typeof(%1) = 'text' THEN NULLIF(trim(%1), '') ELSE %1 END").arg(q)
            : QStringLiteral("CASE typeof(%1) WHEN 'text' THEN NULLIF(trim(%1), '') ELSE %1 END").arg(q);
    QString withCase = declaredType;
    if (db::isTextType(type) && !declaredType.contains(QStringLiteral("COLLATE"), Qt::CaseInsensitive))
        withCase += QStringLiteral(" COLLATE NOCASE");

    db::Transaction tx(database);
    // Saved queries that name the column would follow it under its passing
    // name and keep it from being dropped: they are made again afterwards.
    const auto views = database.query(
        QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'view' AND instr(lower(sql), lower(?)) > 0"),
        {name});
    for (const db::Row& view : views)
        database.execute(QStringLiteral("DROP VIEW main.%1").arg(Database::quoteName(view[0].toString())));
    database.execute(QStringLiteral("ALTER TABLE main.%1 RENAME COLUMN %2 TO %3")
                         .arg(Database::quoteName(spelled), Database::quoteName(name), q));
    database.addColumn(spelled, db::ColumnDef(name, withCase));
    try {
        // The new column's guard refuses what its type cannot hold.
        database.execute(QStringLiteral("UPDATE main.%1 SET %2 = %3 WHERE %4 IS NOT NULL")
                             .arg(Database::quoteName(spelled), Database::quoteName(name), converted, q));
    } catch (const DbError&) {
        throw DbError(db::errTypeConversion,
                      QStringLiteral("A value of the column %1 of the table %2 does not fit its new type.").arg(name, spelled));
    }
    database.dropColumn(spelled, kept);
    for (const db::Row& view : views)
        database.execute(view[1].toString());
    tx.commit();
}

namespace {

bool needsNewType(const db::FieldInfo& field, const db::DeclaredType& wanted)
{
    if (db::isTextType(field.type) && db::isTextType(wanted.type))
        return field.type == db::dbText && field.size < wanted.size;
    return field.type != wanted.type;
}

// Gives every changed column its current type, all in one transaction.
// Nothing changes when one of them holds a value its new type cannot hold;
// the message then names the table and column.
std::optional<QString> convertChangedColumns(Database& database)
{
    std::vector<const LayoutColumn*> due;
    for (const LayoutColumn& c : kChangedColumns) {
        const QString table = QLatin1String(c.table);
        if (!hasMainTable(database, table)) continue;
        const std::optional<db::FieldInfo> field = database.field(table, QLatin1String(c.column));
        if (field && needsNewType(*field, db::parseDeclaredType(QLatin1String(c.declaredType)))) due.push_back(&c);
    }
    if (due.empty()) return std::nullopt;
    const LayoutColumn* current = nullptr;
    try {
        db::Transaction tx(database);
        for (const LayoutColumn* c : due) {
            current = c;
            ChangeColumnType(database, QLatin1String(c->table), QLatin1String(c->column), QLatin1String(c->declaredType));
        }
        // The field catalogue names the kinds the columns have now.
        if (hasMainTable(database, QStringLiteral("tmpObjectDefinition"))) {
            for (const LayoutColumn* c : due) {
                const int type = db::parseDeclaredType(QLatin1String(c->declaredType)).type;
                const QString kind = db::isTextType(type)        ? QStringLiteral("Text")
                                     : type == db::dbBoolean ? QStringLiteral("Yes/No")
                                                             : QStringLiteral("Number");
                database.execute(QStringLiteral("UPDATE tmpObjectDefinition SET \"Type\" = ? WHERE \"Table\" = ? "
                                                "AND Field = ? AND \"Type\" IN ('Text', 'Number', 'Yes/No')"),
                                 {kind, QLatin1String(c->table), QLatin1String(c->column)});
            }
        }
        tx.commit();
        return std::nullopt;
    } catch (const DbError&) {
        const QString column = current ? QString::fromLatin1(current->column) : QString();
        const QString table = current ? QString::fromLatin1(current->table) : QString();
        return QStringLiteral("The column %1 of the table %2 holds a value that its new kind cannot hold, so the "
                              "database was not brought up to date; it is opened as it was.")
            .arg(column, table);
    }
}

// Whether a table still carries the guard triggers of earlier builds (one
// whose rows would not pass the current guards keeps them).
bool hasEarlierGuards(Database& database)
{
    return database
               .scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type = 'trigger' AND (name GLOB "
                                      "'*__guard_ins' OR name GLOB '*__guard_upd')"))
               .toInt() > 0;
}

// Catalogues copied by earlier builds list the four date columns as text,
// which would have the XML export write dates, and file the habitat plot
// columns under the wildlife tree group. They get the rows the template has
// now; a catalogue that has them is not written.
void correctFieldCatalogue(Database& database)
{
    const QString table = QStringLiteral("tmpObjectDefinition");
    if (!hasMainTable(database, table))
        return;
    const QString dates = QStringLiteral("\"Table\" = 'tblPlotData' AND Field IN ('Date', 'TreeAttributesDate', "
                                         "'CWDDate', 'WHADate') AND \"Type\" <> 'Date/Time'");
    const QString habitat = QStringLiteral(
        "\"Table\" = 'tblPlotData' AND Form = 'Wildlife' AND Field IN ('NonHabitatDistance1', 'NonHabitatDistance2', "
        "'NonHabitatType1', 'NonHabitatType2', 'WildlifeHabitatSurveyor', 'WHAComments', 'WHADate', 'WhaCWDNotes')");
    const int wrong = database.scalar(QStringLiteral("SELECT count(*) FROM main.tmpObjectDefinition WHERE (%1) OR (%2)")
                                          .arg(dates, habitat))
                          .toInt();
    if (wrong == 0)
        return;
    db::Transaction tx(database);
    database.execute(QStringLiteral("UPDATE main.tmpObjectDefinition SET \"Type\" = 'Date/Time' WHERE %1").arg(dates));
    database.execute(QStringLiteral("UPDATE main.tmpObjectDefinition SET Form = 'Wildlfe' WHERE %1").arg(habitat));
    tx.commit();
}

}  // namespace

namespace {

// Adds an index the template has to a file of an earlier build. A file
// without the table or one of its columns, or one that cannot take it, keeps
// working as before, only slower.
// False when it could not be added.
bool addMissingIndex(Database& database, const QString& table, const QString& index, const QStringList& columns,
                     const QString& where = {}) noexcept
{
    try {
        if (!hasMainTable(database, table)) return true;
        QStringList quoted;
        for (const QString& column : columns) {
            if (!database.field(table, column)) return true;
            quoted << Database::quoteName(column);
        }
        database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS main.%1 ON %2(%3)%4")
                             .arg(Database::quoteName(index), Database::quoteName(table),
                                  quoted.join(QStringLiteral(", ")), where));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

}  // namespace

bool AddCopyIndexes(Database& database) noexcept
{
    bool all = true;
    for (const char* table : {"tblProjectManager", "tblPlotData", "tblVegLayer", "tblVegSpecies"}) {
        const QString name = QLatin1String(table);
        all &= addMissingIndex(database, name, QStringLiteral("idx_%1_TMP").arg(name), {QStringLiteral("TMP")},
                               QStringLiteral(" WHERE TMP IS NOT NULL"));
    }
    return all;
}

bool AddKeyIndexes(Database& database) noexcept
{
    bool all = true;
    // Earlier builds indexed the numbers without the plot's kind: that index
    // is made again with it, once.
    try {
        if (!database.isReadOnly() && database.field(QStringLiteral("tblPlotData"), QStringLiteral("Orlanti")) &&
            database.scalar(QStringLiteral("SELECT count(*) FROM pragma_index_info('idx_tblPlotData_Project_PlotNumber', "
                                           "'main')"))
                    .toInt() == 2) {
            db::Transaction tx(database);
            database.execute(QStringLiteral("DROP INDEX main.idx_tblPlotData_Project_PlotNumber"));
            database.execute(QStringLiteral("CREATE INDEX main.idx_tblPlotData_Project_PlotNumber ON "
                                            "tblPlotData(ProjectID, PlotNumber, Orlanti)"));
            tx.commit();
        }
    } catch (const DbError&) {
        // Kept as it was: found as before, the plot list only slower.
        all = false;
    }
    all &= addMissingIndex(database, QStringLiteral("tblPlotData"), QStringLiteral("idx_tblPlotData_Project_PlotNumber"),
                           {QStringLiteral("ProjectID"), QStringLiteral("PlotNumber"), QStringLiteral("Orlanti")});
    all &= addMissingIndex(database, QStringLiteral("tblProjectManager"), QStringLiteral("idx_tblProjectManager_ProjectName"),
                           {QStringLiteral("ProjectName")});
    // The numbers of each kind's plots in the forms' order, so that a list
    // of one kind reads that kind alone (as the template makes them).
    all &= addMissingIndex(database, QStringLiteral("tblPlotData"), QStringLiteral("idx_tblPlotData_FullPlotNumbers"),
                           {QStringLiteral("ProjectID"), QStringLiteral("Orlanti"), QStringLiteral("PlotID"),
                            QStringLiteral("PlotNumber")},
                           QStringLiteral(" WHERE Orlanti = 0"));
    all &= addMissingIndex(database, QStringLiteral("tblPlotData"), QStringLiteral("idx_tblPlotData_GroundPlotNumbers"),
                           {QStringLiteral("ProjectID"), QStringLiteral("PlotID"), QStringLiteral("PlotNumber"),
                            QStringLiteral("Orlanti")},
                           QStringLiteral(" WHERE Orlanti <> 0"));
    return all;
}

bool TrimKeysOnOpening(Database& database) noexcept
{
    try {
        if (!hasMainTable(database, QStringLiteral("tblPlotData")) ||
            !hasMainTable(database, QStringLiteral("tblProjectManager")))
            return false;
        db::Transaction tx(database);
        bool trimmed = false;
        if (!database.isReadOnly()) {
            try {
                // Learns the keys left stored otherwise (twins) on its way.
                TrimStoredKeys(database);
                trimmed = true;
            } catch (const DbError&) {
                // Held by another program: stored clean before a step over
                // many rows writes, found meanwhile as they are stored.
            }
        }
        if (!trimmed)
            ReadKeysStoredOtherwise(database);
        NoteOtherWritesSeen(database);
        tx.commit();
        return StoredKeysClean(database);
    } catch (const DbError&) {
        NoteStoredKeys(database, false);
        return false;
    }
}

bool AddGridOrderIndexes(Database& database) noexcept
{
    // Each index holds the rows a grid of the Table Entry Tool reads, in the
    // grid's order, so that their keys come from the index alone.
    static const struct {
        const char* table;
        const char* index;
        QStringList columns;
        const char* where = "";
    } kIndexes[] = {
        {"tblPlotData", "idx_tblPlotData_FullPlots", {"ProjectID", "Orlanti"}, " WHERE Orlanti = 0"},
        {"tblMensuration", "idx_tblMensuration_GridOrder", {"PlotID", "TreeNUM"}},
        {"tblTreeAttributesWildlife", "idx_tblTreeAttributesWildlife_GridOrder", {"PlotID", "TreeNum"}},
        {"tblCWDList", "idx_tblCWDList_GridOrder", {"PlotID", "TransectNum", "TreeSpp"}},
        {"tblCWDPile", "idx_tblCWDPile_GridOrder", {"PlotID", "PileNumber"}},
        {"tblWildlifeHabitatList", "idx_tblWildlifeHabitatList_GridOrder", {"PlotID", "WildlifeSpecies"}},
        {"tblWildlifeHabitatUse", "idx_tblWildlifeHabitatUse_GridOrder", {"PlotID", "UseSpecies"}},
        {"tblWildlifeManagement", "idx_tblWildlifeManagement_GridOrder", {"PlotID", "ManagementSpecies"}},
    };
    bool all = true;
    for (const auto& i : kIndexes)
        all &= addMissingIndex(database, QLatin1String(i.table), QLatin1String(i.index), i.columns, QLatin1String(i.where));
    return all;
}

bool BringToCurrentLayout(Database& database, QString* refusal)
{
    // Whole only once every step below did all it had to.
    NoteOpeningWhole(database, false);
    // A file that cannot be written is read with the types it has, and its
    // keys as they are stored.
    if (database.isReadOnly()) {
        TrimKeysOnOpening(database);
        return false;
    }
    try {
        // Tables guarded the way earlier builds did it are slow to write;
        // they get the current guards, their rows unchanged.
        database.upgradeTypeGuards();
        const bool guarded = !hasEarlierGuards(database);
        const std::optional<QString> refused = convertChangedColumns(database);
        if (refused && refusal)
            *refusal = *refused;
        correctFieldCatalogue(database);
        bool indexed = AddCopyIndexes(database);
        indexed = AddGridOrderIndexes(database) && indexed;
        indexed = AddKeyIndexes(database) && indexed;
        // Keys stored otherwise by earlier builds, stored as typed now so
        // that every lookup finds them through the indexes.
        TrimKeysOnOpening(database);
        const bool whole = guarded && !refused && indexed;
        const std::optional<float> version = ReadLayoutVersion(database);
        const bool olderLayout = version && *version == kOlderLayoutVersion;
        std::vector<LayoutColumn> missing = missingColumns(database, kTerrainColumns);
        for (const LayoutColumn& c : missingColumns(database, kOtherLayoutColumns)) missing.push_back(c);
        const QStringList tables = missingTables(database);
        if (missing.empty() && tables.isEmpty() && !olderLayout) {
            NoteOpeningWhole(database, whole);
            return true;
        }

        const bool addingPartialCover = std::any_of(missing.begin(), missing.end(), [](const LayoutColumn& c) {
            return kPartialCover == QLatin1String(c.column);
        });

        db::Transaction tx(database);
        addColumns(database, missing);
        addTables(database, tables);
        // The flag lived in a misspelt column before; a new flag column (or
        // the upgrade itself) takes its values over.
        if ((olderLayout || addingPartialCover) && database.field(QStringLiteral("tblPlotData"), kMisspeltPartialCover))
            database.execute(QStringLiteral("UPDATE tblPlotData SET TerrainPartialCoverFlag = TerrainParticalCoverFlag"));
        if (hasMainTable(database, QStringLiteral("tmpObjectDefinition"))) {
            database.execute(QStringLiteral("DELETE FROM tmpObjectDefinition WHERE Field = ?"), {kMisspeltPartialCover});
            const int present =
                database.scalar(QStringLiteral("SELECT count(*) FROM tmpObjectDefinition WHERE Field = ?"), {kPartialCover})
                    .toInt();
            if (present == 0)
                database.execute(QStringLiteral("INSERT INTO tmpObjectDefinition (Form, \"Table\", Field, \"Type\") "
                                                "VALUES (?, ?, ?, ?)"),
                                 {QStringLiteral("Soil"), QStringLiteral("tblPlotData"), kPartialCover,
                                  QStringLiteral("Yes/No")});
        }
        // The version is raised last, so a file whose upgrade failed keeps
        // saying 5.001 and is upgraded again on its next opening.
        if (olderLayout)
            database.execute(QStringLiteral("UPDATE UsysVersion SET Version = ? "
                                            "WHERE rowid = (SELECT min(rowid) FROM UsysVersion)"),
                             {double(kCurrentLayoutVersion)});
        tx.commit();
        NoteOpeningWhole(database, whole);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

namespace {

// The tables of plots and projects every window reads and writes. The
// switch table may be missing (the forms are then always validated), and
// the field catalogue and the work tables are made by whoever needs them.
const char* const kDataTables[] = {
    "tblProjectManager",     "tblPlotData",           "tblMensuration",         "tblTreeAttributesWildlife",
    "tblCWDList",            "tblCWDPile",            "tblOrganicHorizons",     "tblMineralHorizons",
    "tblWildlifeHabitatList", "tblWildlifeHabitatUse", "tblWildlifeManagement", "tblVegLayer",
    "tblVegSpecies",         "tblVegExtraInfo"};

// Whether opening adds the column to a file that lacks it.
bool addedOnOpening(const QString& table, const QString& column)
{
    const auto same = [&](const LayoutColumn& c) {
        return table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0 &&
               column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0;
    };
    return std::any_of(std::begin(kTerrainColumns), std::end(kTerrainColumns), same) ||
           std::any_of(std::begin(kOtherLayoutColumns), std::end(kOtherLayoutColumns), same);
}

// The columns every window reads, by table, as the installation's template
// names them (so that the two cannot drift apart): read once for the
// template as it stands, again when it is another file or changed.
std::vector<std::pair<QString, QStringList>> templateColumns()
{
    static std::mutex mutex;
    static QString readFrom;
    static QDateTime readAt;
    static qint64 readSize = -1;
    static std::vector<std::pair<QString, QStringList>> columns;
    const QString path = InstallationFile(QStringLiteral("template.mdb"));
    const QFileInfo file(path);
    const std::lock_guard lock(mutex);
    if (path == readFrom && file.lastModified() == readAt && file.size() == readSize) return columns;
    const db::DatabasePtr layout = Database::open(path);
    std::vector<std::pair<QString, QStringList>> read;
    for (const char* name : kDataTables) {
        const QString table = QLatin1String(name);
        QStringList names;
        for (const db::FieldInfo& f : layout->fields(table))
            if (!addedOnOpening(table, f.name)) names << f.name;
        read.emplace_back(table, names);
    }
    columns = read;
    readFrom = path;
    readAt = file.lastModified();
    readSize = file.size();
    return columns;
}

// "A, B, C and 4 more": a file may lack hundreds.
QString someOf(const QStringList& names)
{
    constexpr int kNamed = 5;
    QStringList named = names.mid(0, kNamed);
    if (names.size() > kNamed) named << QStringLiteral("%1 more").arg(names.size() - kNamed);
    if (named.size() == 1) return named.front();
    return named.mid(0, named.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + named.last();
}

// "A, B and C".
QString listed(const QStringList& parts)
{
    return parts.size() == 1 ? parts.front()
                             : parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
}

// "the column X of the table T" for each table of `wanted` the file holds
// that lacks some of its columns.
QStringList columnsLacking(Database& database, const std::vector<std::pair<QString, QStringList>>& wanted)
{
    QStringList lacking;
    for (const auto& [table, columns] : wanted) {
        if (!hasMainTable(database, table)) continue;
        QStringList missing;
        for (const QString& column : columns)
            if (!database.field(table, column)) missing << column;
        if (!missing.isEmpty())
            lacking << QStringLiteral("the column%1 %2 of the table %3")
                           .arg(missing.size() == 1 ? QString() : QStringLiteral("s"), someOf(missing), table);
    }
    return lacking;
}

}  // namespace

std::optional<QString> LayoutRefusal(Database& database, const QString& shownPath)
{
    std::vector<std::pair<QString, QStringList>> wanted;
    try {
        wanted = templateColumns();
    } catch (const DbError&) {
        // A broken installation is reported where it is used.
        return std::nullopt;
    }
    QStringList tables;
    QStringList lacking;
    try {
        for (const auto& [table, columns] : wanted)
            if (!hasMainTable(database, table)) tables << table;
        lacking = columnsLacking(database, wanted);
    } catch (const DbError& e) {
        return QStringLiteral("The database %1 cannot be opened: its tables cannot be read (%2).").arg(shownPath, e.plainText());
    }
    if (!tables.isEmpty())
        lacking.prepend(QStringLiteral("the table%1 %2").arg(tables.size() == 1 ? QString() : QStringLiteral("s"),
                                                              someOf(tables)));
    if (lacking.isEmpty()) return std::nullopt;
    return QStringLiteral("The database %1 cannot be opened: it lacks %2, which Kalto 5 needs. Nothing in it was changed.")
        .arg(shownPath, listed(lacking));
}

std::optional<QString> LayoutColumnsLacking(Database& database)
{
    const QStringList lacking = columnsLacking(database, templateColumns());
    if (lacking.isEmpty()) return std::nullopt;
    return listed(lacking);
}

bool CopyFieldCatalogue(Database& database, const QString& templatePath)
{
    const QString table = QStringLiteral("tmpObjectDefinition");
    try {
        if (hasMainTable(database, table)) return true;
        const db::DatabasePtr source = Database::open(templatePath);
        const QString createSql =
            source->scalar(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                           {table})
                .toString();
        if (createSql.isEmpty()) return false;
        const auto rows = source->query(QStringLiteral("SELECT * FROM main.tmpObjectDefinition ORDER BY rowid"));

        db::Transaction tx(database);
        database.execute(createSql);
        database.installTypeGuards(table);
        if (!rows.empty()) {
            QStringList columns, marks;
            for (const QString& name : rows.front().names()) {
                columns << Database::quoteName(name);
                marks << QStringLiteral("?");
            }
            const QString insert = QStringLiteral("INSERT INTO main.tmpObjectDefinition (%1) VALUES (%2)")
                                       .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            for (const db::Row& row : rows) database.execute(insert, row.values());
        }
        tx.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

namespace {

// Puts a complete copy written at `temporary` in the place of `target`:
// writable by its owner, on the disk, renamed over it in one step.
bool placeCopy(const QString& temporary, const QString& target, QString* error)
{
    // Looked at again as late as can be: another program may have opened
    // the target while the copy was written.
    if (HeldTargetRefusal(target)) {
        if (error) *error = QStringLiteral("it is in use by another program");
        QFile::remove(temporary);
        return false;
    }
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                         QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (!files::PlaceFile(temporary, target, error)) return false;
    RemoveEngineFilesOfReplaced(target);
    return true;
}

// Why `target` is not to be replaced, told before anything is copied.
bool replaceable(const QString& target, QString* error)
{
    const std::optional<QString> refusal = files::ReplacementRefusal(target);
    if (refusal && error) *error = *refusal;
    return !refusal;
}

}  // namespace

bool CopyFileReplacing(const QString& source, const QString& target, QString* error)
{
    if (!replaceable(target, error)) return false;
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("the file %1 it is copied from could not be read (%2)")
                         .arg(PathShown(source), from.errorString().toLower());
        return false;
    }
    return CopyOpenFileReplacing(from.handle(), target, error);
}

bool CopyOpenFileReplacing(int sourceFd, const QString& target, QString* error,
                           const std::function<bool()>& cancelled, const std::function<bool()>& stopBeforePlacing)
{
    if (!replaceable(target, error)) return false;
    const QString temporary = NewFileBeside(target);
    const QString atWork = QStringLiteral("another copy of Kalto is writing it now");
    // What a run stopped while it wrote left goes; what is not the
    // program's own, or a run at work holds, stays and is named.
    if (const std::optional<QString> lying = files::WhatLiesInTheWayOf(temporary, false)) {
        if (error) *error = InTheWayReason(*lying, atWork);
        return false;
    }
    // Held until it has taken its place: no clearing takes it meanwhile.
    files::FileDescriptor out = files::MakeHeldFile(temporary);
    int systemError = !out.valid() ? errno : files::CopyFileData(sourceFd, out.fd(), cancelled);
    if (systemError == 0 && stopBeforePlacing && stopBeforePlacing()) systemError = ECANCELED;
    if (systemError != 0) {
        if (error)
            *error = systemError == ECANCELED ? QString()
                     : systemError == EEXIST
                         ? InTheWayReason(temporary, atWork)
                         : FileWriteFailure(systemError, QFileInfo(target).absolutePath());
        // A copy of a large file cut short: its disk is freed meanwhile.
        if (out.valid() && ::unlink(QFile::encodeName(temporary).constData()) == 0)
            files::CloseRemovedFileLater(std::move(out));
        return false;
    }
    return placeCopy(temporary, target, error);
}

}  // namespace kalto
