/*
 * Copies the tables of a chosen 2.2 file into the Tmp staging tables and hands them to the upgrade
 * wizard. ImportRelease22 leads: it classifies the file, links a working copy of it, turns away
 * project names that cannot be taken, and runs StageRelease22 in a transaction that is committed
 * only when Release22KeysThatDoNotFit finds nothing. The stage functions rely on that order, as
 * the links, the number functions and the prepared tables have to be there first. The wizard then
 * runs on the committed rows, and the links go after it closes.
 */
#include "exchange/projects/Release22Staging.h"

#include "exchange/projects/ImportRunner.h"
#include "exchange/projects/Release22Load.h"
#include "exchange/projects/Release22Numbers.h"
#include "exchange/projects/UpgradeWizard.h"
#include "exchange/projects/WorkingCopy.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "projects/Linking.h"
#include "projects/ProjectManager.h"
#include "shell/Globals.h"
#include "shell/UserDatabase.h"
#include "shell/FileFolders.h"
#include "platform/text/CharactersShown.h"

#include <QLabel>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace kalto::exchange {

using db::Database;
using db::DbError;

// Each of these must exist in the database. PrepareRelease22Staging and StageRelease22 both go
// through this list, so a table staged below but missing here would keep its typed columns and the
// rows of the last import.
const QStringList kRelease22StagingTables = {
    QStringLiteral("TmpMineral"), QStringLiteral("TmpHumus"),        QStringLiteral("TmpMensuration"),
    QStringLiteral("TmpCWD2"),    QStringLiteral("TmpWildLifeTree"), QStringLiteral("TmpVeg"),
    QStringLiteral("TmpEnv"),
};

namespace {

// Columns that keep their case-blind comparison in the staging tables.
const QStringList kCaseBlindColumns = {QStringLiteral("ProjectName"), QStringLiteral("Plotnumber"),
                                       QStringLiteral("Layer"), QStringLiteral("Species")};
// The one staging column of another user: the form copy's plot key.
const QString kVegPlotKey = QStringLiteral("PlotID");

// Empty parts are skipped, so the blank that ends each piece of the lists below adds no nameless
// column.
QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// The one list names both the columns read and the columns filled, so a name added here has to
// exist on both sides. Group is among them, an SQL keyword that works as a column name only when
// quoted.
const QStringList kEnvColumns = words(
    "ProjectName Plotnumber Biogeoclimatic subzone SiteType Location Region NtsMapSheet Longitude Latitude "
    "Elevation SlopeGradient Aspect SlopePosition Exposure SurfaceShape MoistureRegime MoistureRegimeSub "
    "MoistureRegimeRange MoistureRegimeFlag NutrientRegime NutrientRegimeRange Terrain BedrockGeology CorsFragLith "
    "SoilGroup SoilSubGroup FamilyParticleSize RootingDepth RootRestrictingType RootRestrictingDepth SeepageDepth "
    "SoilDrainage MineralSoilPH HumusForm HumusThickness HumusPH SuccessionalStatus GroundCoverDeadwood "
    "GroundCoverBedrock GroundCoverRocks GroundCoverMineral GroundCoverHumus GroundCoverWater StrataCoverTree "
    "StrataCoverShrub StrataCoverHerb StrataCoverMoss Age SPH BaHa DBH VolHa MAI Date Surveyor EcoSystemAssoc "
    "Ecosection AirPhotoNum PhotoNum Notes PhotoFrameNum SiteSeries SiteSeries2 SiteSeries3 SiteSeriesRange "
    "SiteSeriesFlag SiteSeriesPrcnt SiteSeries2Prcnt SiteSeries3Prcnt SiteDisturbance1 SiteDisturbance2 "
    "StructuralStage UTMZone UTMEasting UTMNorthing SiteNumber MapUnit XCoord YCoord SiteHistory SoilNotes Transect "
    "HumusPHCode Flag QelUnitFlag Meso Page3Notes RangeRemarks WildLifeLargeCapability WildLifeRemarks System "
    "SubSystem Element Feature UnitPercent Position Microtopo FloodDuration SaturationDuration depthOrganic "
    "TextureVonPost WaterTable ApproxHa DataType Realm Group Class Conductivity SurfacePattern WaterSource Agency "
    "PlotQuality Complete VegNote TransDistrub");
// UpperDepth and LowerDepth are left out here and in kHumusColumns, since requireColumns would
// then demand them of the file; stageHorizons makes them from Depth.
const QStringList kMineralColumns = words(
    "ProjectName Plotnumber Horizon Depth Colour ASP Texture PercentCoarseFragsG PercentCoarseFragsC "
    "PercentCoarseFragsS PercentcoarseFragsTot RootsAB RootsSize StructureClass StructureKind Comments Surveyor Misc");
const QStringList kHumusColumns = words(
    "ProjectName Plotnumber Horizon Depth Structure Consist Char MycelAB FecalAB RootsAB RootsSize Comment Surveyor "
    "Fabric");
const QStringList kCwdColumns = words(
    "ProjectName PlotNumber TransectNum Species Diameter DecayClass Angle Length DiaSquared SecAngle ProductToRemove");
const QStringList kMensurationColumns = words(
    "ProjectName Plotnumber TreeNUM Species DBH Distance Bearing Top Bot SD HD Height HtToDBH TotalHtCalc BHage "
    "SiteIndex Conk BlConk Scar ForC FCrack Mistle RBran DorBTop PestCode PestSever SiteSeries Surveyor");
// StageRelease22 replaces the third name by its position, so a column put in before TreeNum would
// have the wrong one replaced.
const QStringList kWildlifeTreeColumns = words(
    "ProjectName Plotnumber TreeNum BAF Species LiveDead StandFall DBH MorE1 RemBArk TreeLength MorE2 CrCIDCIS "
    "HtToLiveCrn Appear Crown Bark Wood Lichen WildLifeUse Surveyor");

QString q(const QString& name) { return Database::quoteName(name); }

// The columns of a linked table, as the file spells them.
std::vector<db::FieldInfo> linkedColumns(Database& db, const QString& table)
{
    // An unknown table gives no rows here instead of an error, so requireColumns reports it by its
    // first missing column.
    std::vector<db::FieldInfo> columns;
    for (const db::Row& r : db.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"),
                                     {table, QLatin1String(kLinkedSchema)})) {
        db::FieldInfo f;
        f.name = r[0].toString();
        f.declaredType = r[1].toString();
        f.type = db::parseDeclaredType(f.declaredType).type;
        columns.push_back(f);
    }
    return columns;
}

// The file's table must hold every column read from it.
std::vector<db::FieldInfo> requireColumns(Database& db, const QString& table, const QStringList& columns)
{
    // Names are compared without regard to case, as SQLite does it: TreeNum in a list is satisfied
    // by TREENUM in the file.
    const std::vector<db::FieldInfo> held = linkedColumns(db, table);
    for (const QString& column : columns)
        if (std::none_of(held.begin(), held.end(),
                         [&](const db::FieldInfo& f) { return f.name.compare(column, Qt::CaseInsensitive) == 0; }))
            throw DbError(db::errUnknownField,
                          QStringLiteral("The table %1 of the file has no column %2.").arg(table, column));
    return held;
}

// The prefix is also how Release22Places tells a view of the file from a staging table.
QString link(const QString& table) { return QLatin1String(kAttachPrefix) + table; }

QString quotedList(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns) quoted << q(c);
    return quoted.join(QStringLiteral(", "));
}

// One staging table filled from its file table, column for column.
void stageSameNames(Database& db, const QString& staging, const QString& table, const QStringList& columns,
                    const QStringList& targets = {})
{
    // The targets pair with the columns by position, so both lists need the same length and order;
    // left empty, the source names serve for both sides.
    requireColumns(db, table, columns);
    db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                   .arg(q(staging), quotedList(targets.isEmpty() ? columns : targets), quotedList(columns),
                        q(link(table))));
}

// The depth split at the first hyphen: before it and after it; a depth
// without one goes whole into both.
QString upperDepth()
{
    // A depth of 10-25 gives 10 here and 25 in lowerDepth. Only the first hyphen splits, so
    // 10-20-30 gives 10 and 20-30, and -5 gives an empty upper depth and a lower one of 5. A Null
    // depth fails the test and stays Null in both.
    return QStringLiteral("CASE WHEN instr(Depth, '-') > 0 THEN substr(Depth, 1, instr(Depth, '-') - 1) ELSE Depth END");
}
QString lowerDepth()
{
    return QStringLiteral("CASE WHEN instr(Depth, '-') > 0 THEN substr(Depth, instr(Depth, '-') + 1) ELSE Depth END");
}

// The values start as the plain column names, and only the one for Date may be replaced, at its
// own index, which keeps them in step with kEnvColumns. The replacement turns 1998-07-04 into
// 07/04/1998 and leaves a text of another shape alone.
void stageEnv(Database& db)
{
    const QString table = QStringLiteral("EntryDat_Env");
    // Has to come first: it proves that the file holds Date, so the search below finds it and its
    // result can be used without a test. It also keeps SQLite from taking the double-quoted name
    // in the date expression for a plain text, as it can where no such column exists.
    const std::vector<db::FieldInfo> held = requireColumns(db, table, kEnvColumns);
    QStringList values;
    for (const QString& c : kEnvColumns) values << q(c);
    // A date the file holds as a date is staged as the wizard shows dates.
    const auto date = std::find_if(held.begin(), held.end(), [](const db::FieldInfo& f) {
        return f.name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0;
    });
    if (date->type == db::dbDate)
        values[kEnvColumns.indexOf(QStringLiteral("Date"))] = QStringLiteral(
            "CASE WHEN \"Date\" GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' "
            "THEN substr(\"Date\", 6, 2) || '/' || substr(\"Date\", 9, 2) || '/' || substr(\"Date\", 1, 4) "
            "ELSE \"Date\" END");
    db.execute(QStringLiteral("INSERT INTO TmpEnv (%1) SELECT %2 FROM %3")
                   .arg(quotedList(kEnvColumns), values.join(QStringLiteral(", ")), q(link(table))));
}

void stageHorizons(Database& db, const QString& staging, const QString& table, const QStringList& columns)
{
    requireColumns(db, table, columns);
    // The same list serves the target and the source, with the two depths last on both sides.
    // Depth itself is staged whole as well.
    db.execute(QStringLiteral("INSERT INTO %1 (%2, UpperDepth, LowerDepth) SELECT %2, %3, %4 FROM %5")
                   .arg(q(staging), quotedList(columns), upperDepth(), lowerDepth(), q(link(table))));
}

// Turns a row of covers into a row for each layer that has one: A_Cover 12 with B_Cover 0.5 gives
// two rows, A_Cover 12 with B_Cover 0 gives only the A row. The rows of EntryDat_Veg, which bring
// their own Layer, are added after these.
void stageVegetation(Database& db)
{
    const QString covers = QStringLiteral("EntryDat_ABCover");
    requireColumns(db, covers, words("ProjectName PlotNumber Species A_Cover B_Cover"));
    for (const char* layer : {"A", "B"}) {
        const QString cover = QStringLiteral("%1_Cover").arg(QLatin1String(layer));
        // The comparison alone would not do: kalto_number hands back text it cannot read, and
        // SQLite ranks text above every number, so a cover of x would count as more than 0. The
        // cover is staged as the file holds it; the conversion serves the test only.
        db.execute(QStringLiteral("INSERT INTO TmpVeg (ProjectName, Plotnumber, Species, Cover, Layer) "
                                  "SELECT ProjectName, PlotNumber, Species, %1, '%2' FROM %3 "
                                  "WHERE IsNumeric(%1) AND kalto_number(%1) > 0")
                       .arg(cover, QLatin1String(layer), q(link(covers))));
    }
    stageSameNames(db, QStringLiteral("TmpVeg"), QStringLiteral("EntryDat_Veg"),
                   words("ProjectName PlotNumber Species Cover Layer"),
                   words("ProjectName Plotnumber Species Cover Layer"));
}

// Whether a staging table still has columns of a declared type.
bool typedStaging(Database& db, const QString& table)
{
    // A column without a type reports an empty one. The PlotID of TmpVeg keeps its type when the
    // table is rebuilt, so counting it here would have the table dropped and made again at every
    // import.
    for (const db::Row& r : db.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?, 'main')"), {table}))
        if (!r[1].toString().isEmpty() &&
            !(table.compare(QLatin1String("TmpVeg"), Qt::CaseInsensitive) == 0 && r[0].toString() == kVegPlotKey))
            return true;
    return false;
}

// Unfinished links and the working copy go however the import ends.
struct Release22Run {
    // Only a reference, so the database must outlive the run; ImportRelease22 holds its own
    // pointer to it, declared earlier.
    Database& db;
    // Turns null when the label is destroyed along with its window, which the destructor tests
    // before hiding it.
    QPointer<QLabel> wait;
    ~Release22Run()
    {
        DetachTables(db);
        if (wait) wait->hide();
    }
};

}  // namespace

// Rebuilds a staging table that still has typed columns as one without types. SQLite converts what
// goes into a typed column, so the text 07 would become 7 in an integer one, while an untyped
// column keeps what it is given. A table already rebuilt is passed over, so calling this again
// changes nothing.
void PrepareRelease22Staging(Database& db)
{
    for (const QString& table : kRelease22StagingTables) {
        if (!db.tableExists(table))
            throw DbError(db::errUnknownField, QStringLiteral("The database has no table %1.").arg(table));
        if (!typedStaging(db, table)) continue;
        QStringList columns;
        // Ordered by cid so that the new table has its columns in the old order.
        for (const db::Row& r :
             db.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?, 'main') ORDER BY cid"), {table})) {
            const QString name = r[0].toString();
            QString column = q(name);
            // The new definition holds only what is written here: a column compares byte for byte
            // unless NOCASE is stated, and the names, layers and species have to match whatever
            // their case.
            if (table.compare(QLatin1String("TmpVeg"), Qt::CaseInsensitive) == 0 && name == kVegPlotKey)
                column += QLatin1Char(' ') + r[1].toString();
            else if (kCaseBlindColumns.contains(name, Qt::CaseInsensitive))
                column += QStringLiteral(" COLLATE NOCASE");
            columns << column;
        }
        // The rows go with the table, which StageRelease22 would empty anyway. DDL is part of an
        // SQLite transaction, so a rollback by the caller brings the old table back.
        db.execute(QStringLiteral("DROP TABLE %1").arg(q(table)));
        db.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(q(table), columns.join(QStringLiteral(", "))));
        db.installTypeGuards(table);
    }
}

// Needs the views of the file attached. It opens no transaction of its own, so a failure halfway
// leaves some tables filled unless the caller rolls back.
void StageRelease22(Database& db)
{
    // The SQL in stageVegetation calls IsNumeric and kalto_number, and would not compile without
    // them.
    InstallRelease22Numbers(db);
    PrepareRelease22Staging(db);
    ClearTMPfields(db);
    // Tables that needed no rebuilding may still hold rows of an earlier import.
    for (const QString& table : kRelease22StagingTables) db.execute(QStringLiteral("DELETE FROM %1").arg(q(table)));
    stageEnv(db);
    stageHorizons(db, QStringLiteral("TmpMineral"), QStringLiteral("EntryDat_Mineral"), kMineralColumns);
    stageHorizons(db, QStringLiteral("TmpHumus"), QStringLiteral("EntryDat_Humus"), kHumusColumns);
    stageSameNames(db, QStringLiteral("TmpCWD2"), QStringLiteral("EntryDat_CWD2"), kCwdColumns);
    stageSameNames(db, QStringLiteral("TmpMensuration"), QStringLiteral("EntryDat_Mensuration"), kMensurationColumns);
    QStringList treeTargets = kWildlifeTreeColumns;
    // Index 2 is TreeNum in kWildlifeTreeColumns; only the target is renamed, and the file is
    // still read by the list's own spelling.
    treeTargets[2] = QStringLiteral("TreeNUM");
    stageSameNames(db, QStringLiteral("TmpWildLifeTree"), QStringLiteral("EntryDat_WildlifeTree"), kWildlifeTreeColumns,
                   treeTargets);
    stageVegetation(db);
}

void ImportRelease22(frmProjectManager& manager)
{
    if (!gUserDatabase) return;
    // Kept for the whole run: the message boxes and the wizard let other events in, and the steps
    // below must stay on one database even if the global changes meanwhile.
    const db::DatabasePtr database = gUserDatabase;
    // The manager may be closed while the wizard is open; this pointer then turns null, where the
    // reference would be left dangling.
    const QPointer<frmProjectManager> managerAlive(&manager);
    ui::MsgBox(QStringLiteral("The incoming data will be considered non valid until a validation report is run."));
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Choose a Kalto 2.2 database to Import.");
    options.filter = QStringLiteral("Access database (*.mdb)|*.mdb");
    options.defaultExtension = QStringLiteral("mdb");
    options.fileName = QStringLiteral("*.mdb");
    options.fileMustExist = true;
    const std::optional<QString> chosen = ChooseFileToOpen(options, file_kind::kImport);
    // A cancelled choice ends here, before anything is shown, linked or written.
    if (!chosen || chosen->isEmpty()) return;
    const QString file = *chosen;

    // From here on every way out passes through this object, which detaches the links and hides
    // the label.
    Release22Run run{*database, manager.findChild<QLabel*>(QStringLiteral("lblPleaseWait"))};
    if (run.wait) {
        run.wait->show();
        // The show call leaves the drawing to the event loop, which the work below holds up;
        // repaint draws the label at once.
        run.wait->repaint();
    }
    // What is there but is no file is refused by the kind test, by name.
    if (!QFileInfo::exists(file)) {
        // Hidden by hand because run does so only on return, after the box has been answered.
        if (run.wait) run.wait->hide();
        ui::MsgBox(FileGoneMessage(file));
        return;
    }
    const DatabaseClassification classified = ClassifySource(file);
    // Tested before the kind, so a file that cannot be read gets its own message and not the one
    // about the version.
    if (classified.unreadable) {
        ui::MsgBox(UnreadableDatabaseMessage(file, *classified.unreadable));
        return;
    }
    if (classified.kind != kRelease22) {
        ui::MsgBox(QStringLiteral("This does not appear to be the most recent version of Kalto 2.2. Unable to import.  "
                                  "Nothing was imported from the file %1.")
                       .arg(PathShown(file)));
        return;
    }

    // Declared outside the try because the links point into this copy until the wizard has closed.
    // Being declared after run, it is destroyed before run detaches, so each return past this try
    // block calls DetachTables itself while the copy still exists.
    std::unique_ptr<WorkingCopy> copy;
    try {
        // Lives inside the try, so it is gone before a catch shows its message.
        const ui::BusyCursor busy;
        copy = std::make_unique<WorkingCopy>(file);
        // Clears links that an earlier import may have left before the new ones are made.
        DetachTables(*database);
        AttachTables(*database, copy->path());
    } catch (const DbError& e) {
        if (KeepsTheFileUnread(e))
            ui::MsgBox(UnreadableDatabaseMessage(file, e));
        else
            ui::ShowDbError(e, QStringLiteral("The file %1 could not be read.").arg(file));
        return;
    }

    // Declared outside the try so that the refusal is shown only after the transaction has ended.
    QStringList unfit;
    try {
        // Both name checks read the linked ProjectManager table before anything is staged, so
        // their returns have no staged rows to undo.
        const NoNameProjects noName = NoNameProjectNames(*database, link(QStringLiteral("ProjectManager")));
        if (!noName.empty()) {
            DetachTables(*database);
            if (run.wait) run.wait->hide();
            ShowNoNameProjects(file, noName);
            return;
        }
        const QStringList clashes = ClashingProjectNames(*database, link(QStringLiteral("ProjectManager")));
        if (!clashes.isEmpty()) {
            DetachTables(*database);
            if (run.wait) run.wait->hide();
            ShowProjectClash(file, clashes);
            return;
        }
        const ui::BusyCursor busy;
        // Covers the rebuilding of the tables as well as their filling. Leaving the block without
        // the commit, through an exception or through keys that do not fit, gives up both.
        db::Transaction tx(*database);
        StageRelease22(*database);
        // Names and codes cannot be corrected in the wizard: a file holding
        // one that does not fit is refused now, not after every step, and
        // the staging tables stay as they were.
        unfit = Release22KeysThatDoNotFit(*database);
        if (unfit.isEmpty()) tx.commit();
    } catch (const DbError& e) {
        DetachTables(*database);
        if (run.wait) run.wait->hide();
        ui::ShowDbError(e, QStringLiteral("The file %1 could not be staged for import. Nothing was changed.").arg(file));
        return;
    }
    if (!unfit.isEmpty()) {
        DetachTables(*database);
        if (run.wait) run.wait->hide();
        ShowRelease22KeysRefused(file, unfit);
        return;
    }

    // Carries the outcome out of the block below, whose end destroys the wizard before the links
    // it may read are detached.
    bool loaded = false;
    {
        frmUpgrade wizard(database);
        wizard.setSource(file, copy->valuesEmptied());
        wizard.exec();
        loaded = wizard.loaded();
    }
    DetachTables(*database);
    if (run.wait) run.wait->hide();
    // Only what was written is listed again: a list read again from a
    // database another program holds would close the manager.
    if (loaded && managerAlive) managerAlive->LoadListBox();
}

}  // namespace kalto::exchange
