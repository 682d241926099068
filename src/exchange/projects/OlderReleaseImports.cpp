#include "exchange/projects/OlderReleaseImports.h"

#include "exchange/projects/OlderLayouts.h"
#include "platform/ui/Ui.h"
#include "shell/InstallationFiles.h"
#include "shell/UserDatabase.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace kalto::exchange {

using db::Database;

namespace {

QString q(const QString& name) { return Database::quoteName(name); }

// The columns of a linked table of the working copy, as it spells them;
// empty when it has no such table.
QStringList linkedColumns(Database& db, const QString& table)
{
    QStringList columns;
    for (const db::Row& r : db.query(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"),
                                     {table, QLatin1String(kLinkedSchema)}))
        columns << r[0].toString();
    return columns;
}

QString linked(const QString& table) { return QLatin1String(kLinkedSchema) + QLatin1Char('.') + q(table); }

// Rows of an older table inserted into a current one: the keys the copy
// sets, then the mapped columns, each value as its column takes it; rows
// the user database refuses are left out, and all of it counted.
int copyMapped(ImportRun& run, const QString& target, const QString& sourceTable, QStringList into, QStringList select,
               const std::vector<MappedColumn>& columns, const QString& from)
{
    select[0] = run.tally().counted(target, select[0]);
    for (QString& c : into) c = q(c);
    for (const MappedColumn& c : columns) {
        into << q(c.target);
        select << run.fitted(target, c.target, c.value);
    }
    const qint64 before = run.tally().selected(target);
    const int written = run.db().execute(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) SELECT %3 FROM %4")
                                             .arg(q(target), into.join(QStringLiteral(", ")),
                                                  select.join(QStringLiteral(", ")), from));
    run.tally().noteCopied(target, run.tally().selected(target) - before, written);
    for (const auto& [table, values] : run.workingCopy().valuesEmptied())
        if (table.compare(sourceTable, Qt::CaseInsensitive) == 0) run.tally().noteEmptied(target, values);
    return written;
}

// An older table's columns as a copy reads them, and those of them the
// chosen file's table lacks: a file of the release's most recent version
// was not completed, so such a column reads as empty; one of an earlier
// version was, and reads empty all the same. Either way the values it
// leaves empty are named.
struct ReadColumns {
    std::vector<MappedColumn> columns;
    std::vector<std::pair<QString, QString>> lacked;  // the current column, the file's
};

ReadColumns readColumns(ImportRun& run, OlderRelease release, const QString& table, const QString& alias)
{
    const QStringList held = linkedColumns(run.db(), table);
    ReadColumns read{ImportColumns(release, table, alias), {}};
    for (const QString& c : OlderColumns(release, table)) {
        // SeralCode is read into SiteSeries.
        const QString target = table == u"tblEnv" && c == u"SeralCode" ? QStringLiteral("SiteSeries") : CurrentColumn(table, c);
        if (!run.fileHeld(table, c)) read.lacked.push_back({target, c});
        if (held.contains(c, Qt::CaseInsensitive)) continue;
        for (MappedColumn& m : read.columns)
            if (m.target == target && c != u"SeralCode") m.value = QStringLiteral("NULL");
    }
    return read;
}

// The values of `target` left empty for want of the file's columns: one a
// row that came in.
void noteLacked(ImportRun& run, const QString& target, const QString& table, const ReadColumns& read, qint64 rows)
{
    for (const auto& [column, fileColumn] : read.lacked) run.tally().noteColumnLacked(target, column, table, fileColumn, rows);
}

struct Parent {
    QString table;  // the receiving parent, "p"
    QString key;    // its key, named alike in the child
    QString carried;  // the child's own key, kept in TMP when it is a parent itself
};

Parent parentOf(const QString& table)
{
    if (table == u"tblVegLayer") return {QStringLiteral("tblPlotData"), QStringLiteral("PlotID"), QStringLiteral("VegLayerID")};
    if (table == u"tblVegSpecies")
        return {QStringLiteral("tblVegLayer"), QStringLiteral("VegLayerID"), QStringLiteral("VegSpeciesID")};
    if (table == u"tblVegExtraInfo") return {QStringLiteral("tblVegSpecies"), QStringLiteral("VegSpeciesID"), {}};
    return {QStringLiteral("tblPlotData"), QStringLiteral("PlotID"), {}};
}

void copyChild(ImportRun& run, OlderRelease release, const QString& table)
{
    const QStringList held = linkedColumns(run.db(), table);
    const Parent parent = parentOf(table);
    if (!held.contains(parent.key, Qt::CaseInsensitive) ||
        (!parent.carried.isEmpty() && !held.contains(parent.carried, Qt::CaseInsensitive))) {
        run.tally().noteMissing(table);
        return;
    }
    QStringList into{parent.key};
    QStringList select{QStringLiteral("p.") + q(parent.key)};
    if (!parent.carried.isEmpty()) {
        into << QStringLiteral("TMP");
        select << QStringLiteral("s.") + q(parent.carried);
    }
    // The new parents through their TMP index, then their rows in the file.
    const ReadColumns read = readColumns(run, release, table, QStringLiteral("s"));
    const int written = copyMapped(run, table, table, into, select, read.columns,
                                   QStringLiteral("%1 AS p CROSS JOIN %2 AS s ON s.%3 = p.TMP WHERE p.TMP IS NOT NULL")
                                       .arg(q(parent.table), linked(table), q(parent.key)));
    noteLacked(run, table, table, read, written);
}

// A one-per-plot table written into the imported plots.
void updateFromHeader(ImportRun& run, OlderRelease release, const QString& table)
{
    const QStringList held = linkedColumns(run.db(), table);
    if (!held.contains(QStringLiteral("PlotID"), Qt::CaseInsensitive)) {
        run.tally().noteMissing(QStringLiteral("tblPlotData"));
        return;
    }
    QStringList set;
    const ReadColumns read = readColumns(run, release, table, QStringLiteral("s"));
    for (const MappedColumn& c : read.columns)
        set << q(c.target) + QStringLiteral(" = ") + run.fitted(QStringLiteral("tblPlotData"), c.target, c.value);
    const int updated = run.db().execute(QStringLiteral("UPDATE tblPlotData SET %1 FROM %2 AS s WHERE s.PlotID = "
                                                        "tblPlotData.TMP AND tblPlotData.TMP IS NOT NULL")
                                             .arg(set.join(QStringLiteral(", ")), linked(table)));
    noteLacked(run, QStringLiteral("tblPlotData"), table, read, updated);
}

const QStringList kPlotTables = {QStringLiteral("tblEnv"), QStringLiteral("tblSoil"), QStringLiteral("tblVegMain")};

// The plots of the new projects, merged from the three plot tables of the
// file. Every column is read: a file that lacks one is refused, naming it
// (a file completed from its release's template holds them all).
void copyPlots(ImportRun& run, OlderRelease release, const QString& condition)
{
    std::vector<MappedColumn> columns;
    for (const QString& table : kPlotTables) {
        const QStringList held = linkedColumns(run.db(), table);
        QStringList read = OlderColumns(release, table);
        read << QStringLiteral("PlotID");
        for (const QString& c : read)
            if (!held.contains(c, Qt::CaseInsensitive))
                throw db::DbError(db::errUnknownField, QStringLiteral("the missing column %1 of the table %2 of the file %3")
                                                           .arg(c, table, QDir::toNativeSeparators(run.chosenFile())));
        const QString alias = table == u"tblEnv" ? QStringLiteral("e") : table == u"tblSoil" ? QStringLiteral("so") : QStringLiteral("v");
        for (MappedColumn& c : ImportColumns(release, table, alias)) columns.push_back(c);
    }
    for (MappedColumn& c : columns)
        if (c.target == u"Orlanti") c.value = QStringLiteral("coalesce(e.Orlanti, 0)");
    copyMapped(run, QStringLiteral("tblPlotData"), QStringLiteral("tblEnv"), {QStringLiteral("ProjectID"), QStringLiteral("TMP")},
               {QStringLiteral("p.ProjectID"), QStringLiteral("e.PlotID")}, columns,
               QStringLiteral("tblProjectManager AS p CROSS JOIN %1 AS e ON e.ProjectID = p.TMP "
                              "LEFT JOIN %2 AS so ON so.PlotID = e.PlotID LEFT JOIN %3 AS v ON v.PlotID = e.PlotID "
                              "WHERE p.TMP IS NOT NULL%4 ORDER BY e.PlotID")
                   .arg(linked(QStringLiteral("tblEnv")), linked(QStringLiteral("tblSoil")),
                        linked(QStringLiteral("tblVegMain")), condition));
}

// The columns of the plot tables that a completed file lacked, once every
// plot is in: each left empty in the plots that have a row in its table.
void notePlotColumnsLacked(ImportRun& run, OlderRelease release)
{
    for (const QString& table : kPlotTables) {
        const ReadColumns read = readColumns(run, release, table, QStringLiteral("s"));
        if (read.lacked.empty()) continue;
        const qint64 plots =
            run.db()
                .scalar(QStringLiteral("SELECT count(*) FROM tblPlotData AS p WHERE p.TMP IS NOT NULL AND p.TMP IN "
                                       "(SELECT s.PlotID FROM %1 AS s)")
                            .arg(linked(table)))
                .toLongLong();
        noteLacked(run, QStringLiteral("tblPlotData"), table, read, plots);
    }
}

// 4.2: the qualifiers of the current terrain builder from the old statuses
// (the third process's from the status the crosswise copy put beside it),
// then the soil notes.
void finishTerrain(ImportRun& run)
{
    const QString plots = QStringLiteral("tblPlotData");
    QStringList set;
    for (const auto& [qualifier, status] :
         {std::pair{"TerrainUMaterialQualifier", "TerrainUMaterialStatus1"},
          std::pair{"TerrainSMaterialQualifier", "TerrainSMaterialStatus1"}, std::pair{"TerrainSGeo1Qualifier", "TerrainSGeoStatus1"},
          std::pair{"TerrainSGeo2Qualifier", "TerrainSGeoStatus2"}, std::pair{"TerrainSGeo3Qualifier", "TerrainSGeoStatus3"}})
        set << q(QLatin1String(qualifier)) + QStringLiteral(" = ") + run.fitted(plots, QLatin1String(qualifier), q(QLatin1String(status)));
    run.db().execute(QStringLiteral("UPDATE tblPlotData SET %1 WHERE TMP IS NOT NULL").arg(set.join(QStringLiteral(", "))));

    QStringList read{QStringLiteral("PlotID"), QStringLiteral("SoilNotes")};
    read << kSoilNotesTerrainColumns;
    QStringList quoted;
    for (const QString& c : read) quoted << q(c);
    // The plots are read one at a time and the changed notes kept in a TEMP
    // table (the plots must not change under the read), then written in one
    // statement; a failure rolls the TEMP table back with the import.
    run.db().execute(QStringLiteral("DROP TABLE IF EXISTS temp.TmpTerrainSoilNotes"));
    run.db().execute(QStringLiteral("CREATE TEMP TABLE TmpTerrainSoilNotes (PlotID INTEGER PRIMARY KEY, SoilNotes)"));
    run.db().forEachRow(QStringLiteral("SELECT %1 FROM tblPlotData WHERE TMP IS NOT NULL").arg(quoted.join(QStringLiteral(", "))),
               {}, [&](const db::Row& row) {
                   QVariantMap plot;
                   for (int i = 1; i < read.size(); ++i) plot.insert(read[i], row[i]);
                   const QVariant notes = SoilNotesWithTerrain(plot);
                   if (notes != plot.value(QStringLiteral("SoilNotes")))
                       run.db().execute(QStringLiteral("INSERT INTO temp.TmpTerrainSoilNotes (PlotID, SoilNotes) VALUES (?, ?)"),
                                        {row[0], notes});
               });
    run.db().execute(QStringLiteral("UPDATE tblPlotData SET SoilNotes = n.SoilNotes FROM temp.TmpTerrainSoilNotes AS n "
                                    "WHERE tblPlotData.PlotID = n.PlotID"));
    run.db().execute(QStringLiteral("DROP TABLE temp.TmpTerrainSoilNotes"));
}

// The steps after the project rows, alike for both releases.
std::vector<ImportStep> steps(OlderRelease release)
{
    const bool r42 = release == OlderRelease::Release42;
    const auto child = [release](const char* table) {
        return [release, table](ImportRun& run) { copyChild(run, release, QLatin1String(table)); };
    };
    const auto header = [release](const char* table) {
        return [release, table](ImportRun& run) { updateFromHeader(run, release, QLatin1String(table)); };
    };
    const auto plots = [release, r42](ImportRun& run) {
        if (!r42) {
            copyPlots(run, release, {});
            notePlotColumnsLacked(run, release);
            return;
        }
        // Ground inspection plots first: they take the lower keys. A Null
        // flag counts as a full plot.
        copyPlots(run, release, QStringLiteral(" AND e.Orlanti IS NOT NULL AND e.Orlanti <> 0"));
        copyPlots(run, release, QStringLiteral(" AND (e.Orlanti IS NULL OR e.Orlanti = 0)"));
        notePlotColumnsLacked(run, release);
        finishTerrain(run);
    };
    const auto pieces = [release, r42](ImportRun& run) {
        copyChild(run, release, QStringLiteral("tblCWDList"));
        // U marks the wildlife and ground-inspection pieces now: the old
        // transect pieces of species U become X; pieces already here stay.
        if (r42)
            run.db().execute(QStringLiteral("UPDATE tblCWDList SET TreeSpp = 'X' WHERE TreeSpp = 'U' AND PlotID IN "
                                            "(SELECT PlotID FROM tblPlotData WHERE TMP IS NOT NULL)"));
    };
    return {
        {QStringLiteral("Appending tblPlotData"), 3, 1, std::nullopt, plots},
        {QStringLiteral("Appending tblMensuration"), 5, 1, std::nullopt, child("tblMensuration")},
        {QStringLiteral("Updating Mensuration to tblPlotData"), 6, 1},
        {QStringLiteral("Appending tblMineralHorizon"), 7, 1, std::nullopt, child("tblMineralHorizons")},
        {QStringLiteral("Appending tblOrganicHorizon"), 8, 1, std::nullopt, child("tblOrganicHorizons")},
        {QStringLiteral("Appending tblVegLayer"), 9, 1, std::nullopt, child("tblVegLayer")},
        {QStringLiteral("Appending tblVegSpecies"), 10, 1, std::nullopt, child("tblVegSpecies")},
        {QStringLiteral("Appending tblVegExtraInfo"), 11, 1, std::nullopt, child("tblVegExtraInfo")},
        {QStringLiteral("Appending tblCWD"), 12, 0, std::nullopt, header("tblCWD")},
        {QStringLiteral("Appending tblCWDList"), 13, 0, std::nullopt, pieces},
        {QStringLiteral("Appending tblCWDPile"), 14, 0, std::nullopt, child("tblCWDPile")},
        {QStringLiteral("Appending tblWildlifeHabitat"), 15, 0, std::nullopt, header("tblWildlifeHabitat")},
        {QStringLiteral("Appending tblWildlifeHabitatList"), 16, 0, std::nullopt, child("tblWildlifeHabitatList")},
        {QStringLiteral("Appending tblWildlifeHabitatUse"), 17, 0, std::nullopt, child("tblWildlifeHabitatUse")},
        {QStringLiteral("Appending tblWildlifeManagement"), 18, 0, std::nullopt, child("tblWildlifeManagement")},
        {QStringLiteral("Appending tblTreeAttributesWildlife"), 19, 0, std::nullopt, child("tblTreeAttributesWildlife")},
    };
}

// Columns the statements read that earlier versions of a release lacked,
// added to the working copy where its table lacks them.
void addMissingColumns(Database& db, const QString& table, const std::vector<std::pair<QString, QString>>& columns)
{
    if (!db.tableExists(table)) return;
    const std::vector<db::FieldInfo> held = db.fields(table);
    for (const auto& [name, type] : columns)
        if (std::none_of(held.begin(), held.end(),
                         [&](const db::FieldInfo& f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; }))
            db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(q(table), q(name), type));
}

const QString kText = QStringLiteral("VARCHAR(255) COLLATE NOCASE");

void prepare(ImportRun& run, int ownKind, const QString& templateName,
             const std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>>& added)
{
    // The copy is changed only where it lacks what the import reads.
    bool lacks = run.kind() != ownKind;
    {
        const db::DatabasePtr read = run.workingCopy().openToRead();
        try {
            run.recordFileLayout(*read);
            for (const auto& [table, columns] : added)
                if (read->tableExists(table))
                    for (const auto& column : columns) lacks = lacks || !read->field(table, column.first);
        } catch (const db::DbError&) {
            read->close();
            throw;
        }
        read->close();
    }
    if (!lacks) return;
    const db::DatabasePtr copy = run.workingCopy().openToChange();
    try {
        if (run.kind() != ownKind) CompleteFromTemplate(*copy, InstallationFile(templateName));
        db::Transaction tx(*copy);
        for (const auto& [table, columns] : added) addMissingColumns(*copy, table, columns);
        tx.commit();
    } catch (const db::DbError&) {
        copy->close();
        throw;
    }
    copy->close();
}

void showFailure(const db::DbError& e)
{
    QString reason = e.plainText().trimmed();
    if (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
    ui::MsgBox(QStringLiteral("Error: ") + reason +
                   QStringLiteral(" has occurred.  No records have been added to the Database.  Please check the "
                                  "database that is to be Imported."),
               ui::vbOKOnly, QStringLiteral("Error"));
}

ImportDefinition common(OlderRelease release, const QString& version)
{
    ImportDefinition d;
    d.dialogTitle = QStringLiteral("Choose a Kalto %1 database to Import.").arg(version);
    d.otherKind = [version](const QString&, int) {
        return ui::MsgBox(QStringLiteral("This does not appear to be the most recent version of Kalto %1. Are you sure "
                                         "you want to continue")
                              .arg(version),
                          ui::vbYesNo) == ui::vbYes;
    };
    d.noProjectsMessage =
        QStringLiteral("The file %1 holds no projects: it does not appear to be a Kalto %2 database.").arg(QStringLiteral("%1"), version);
    d.projectColumns = {QStringLiteral("ProjectName"), QStringLiteral("Agency")};
    d.steps = steps(release);
    d.showFailure = showFailure;
    return d;
}

ImportDefinition makeRelease30()
{
    ImportDefinition d = common(OlderRelease::Release30, QStringLiteral("3.0"));
    d.notice = QStringLiteral("The incoming data will be considered non valid until a validation report is run.");
    d.acceptedKinds = {kRelease30};
    d.prepare = [](ImportRun& run) {
        prepare(run, kRelease30, QStringLiteral("Template3.mdb"),
                {{QStringLiteral("tblSoil"), {{QStringLiteral("PartialCoverFlag"), QStringLiteral("LONG")}}},
                 {QStringLiteral("tblMineralHorizons"), {{QStringLiteral("StructureGrade"), kText}}}});
        // The hourglass shows before the progress window does.
        QCoreApplication::processEvents();
    };
    return d;
}

ImportDefinition makeRelease42()
{
    ImportDefinition d = common(OlderRelease::Release42, QStringLiteral("4.2"));
    d.notice = QStringLiteral("The incoming data will be considered non valid until a validation report is run. \n"
                              "Some Terrain data may end up in the Soil notes.");
    d.acceptedKinds = {kRelease42};
    d.prepare = [](ImportRun& run) {
        prepare(run, kRelease42, QStringLiteral("Template4.mdb"),
                {{QStringLiteral("tblSoil"),
                  {{QStringLiteral("TerrainSGeoStatus3"), kText},
                   {QStringLiteral("TerrainUGeoStatus3"), kText},
                   {QStringLiteral("TerrainSMaterialStatus3"), kText},
                   {QStringLiteral("TerrainUMaterialStatus3"), kText},
                   {QStringLiteral("PartialCoverFlag"), QStringLiteral("LONG")}}}});
    };
    return d;
}

}  // namespace

const ImportDefinition& Release30Import()
{
    static const ImportDefinition definition = makeRelease30();
    return definition;
}

const ImportDefinition& Release42Import()
{
    static const ImportDefinition definition = makeRelease42();
    return definition;
}

void ImportRelease30(frmProjectManager& manager) { RunImport(Release30Import(), manager); }
void ImportRelease42(frmProjectManager& manager) { RunImport(Release42Import(), manager); }

}  // namespace kalto::exchange
