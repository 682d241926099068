// The release-2.2 import beside plain SQLite, on the same files in the same
// run: a 2.2 source of N plots (20 projects) with every table filled, about
// 13 rows a plot. The dates are left empty: the plain side takes every
// value as it stands, and a date text needs the program's conversion.
//
// Two comparisons, each the median of several runs, in elapsed and in
// processor time (the steadier on a busy machine):
//   staged and loaded  program: the working copy, the links, the staging
//                      (one transaction) and the load (one transaction, every
//                      value converted and counted); plain: a file copy,
//                      ATTACH, and the statements the program ran, as it ran
//                      them (recorded from its connection), with the load's
//                      counting function an identity and the number rule
//                      registered, in the same two transactions; but where
//                      the program settles each row's plot by the key rule
//                      (its work tables of names and the joins through
//                      them), plain joins the rows straight to the new
//                      projects and plots by the names as stored (NOCASE),
//                      through their indexes: the same result for a file
//                      whose names are all clean and without twins;
//   one press of Next  program: "&Next" from the introduction over the staged
//                      plots, stopping at the basal area step (one plot at
//                      fault) with its row in the grid; plain: the twelve
//                      SELECTs of the steps passed, each run to its end, on a
//                      connection with the same function registered.
//
// The peak resident memory of the program's runs is given beside them.
//
//   bench_release22 [plots] [repetitions]
#include "exchange/projects/Release22Load.h"
#include "exchange/projects/Release22Numbers.h"
#include "exchange/projects/Release22Places.h"
#include "exchange/projects/Release22Staging.h"
#include "exchange/projects/UpgradeWizard.h"
#include "exchange/projects/WorkingCopy.h"
#include "platform/ui/Ui.h"
#include "projects/Linking.h"
#include "shell/Globals.h"
#include "BenchDatabase.h"
#include "BenchMemory.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using namespace kalto::db;

namespace {

constexpr int kProjects = 20;

QString numbers(int n)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n);
}

// The source, in the 2.2 layout as the tests make it.
void build(const QString& path, int plots)
{
    const DatabasePtr db = Database::open(path, true);
    const auto table = [&](const char* name, const char* columns) {
        db->execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(name), QLatin1String(columns)));
    };
    table("ProjectManager", "ProjectName VARCHAR(50)");
    QStringList env;
    for (const char* c :
         {"ProjectName", "Plotnumber", "Biogeoclimatic", "subzone", "SiteType", "Location", "Region", "NtsMapSheet",
          "Longitude", "Latitude", "Elevation", "SlopeGradient", "Aspect", "SlopePosition", "Exposure", "SurfaceShape",
          "MoistureRegime", "MoistureRegimeSub", "MoistureRegimeRange", "MoistureRegimeFlag", "NutrientRegime",
          "NutrientRegimeRange", "Terrain", "BedrockGeology", "CorsFragLith", "SoilGroup", "SoilSubGroup",
          "FamilyParticleSize", "RootingDepth", "RootRestrictingType", "RootRestrictingDepth", "SeepageDepth",
          "SoilDrainage", "MineralSoilPH", "HumusForm", "HumusThickness", "HumusPH", "SuccessionalStatus",
          "GroundCoverDeadwood", "GroundCoverBedrock", "GroundCoverRocks", "GroundCoverMineral", "GroundCoverHumus",
          "GroundCoverWater", "StrataCoverTree", "StrataCoverShrub", "StrataCoverHerb", "StrataCoverMoss", "Age", "SPH",
          "BaHa", "DBH", "VolHa", "MAI", "Date", "Surveyor", "EcoSystemAssoc", "Ecosection", "AirPhotoNum", "PhotoNum",
          "Notes", "PhotoFrameNum", "SiteSeries", "SiteSeries2", "SiteSeries3", "SiteSeriesRange", "SiteSeriesFlag",
          "SiteSeriesPrcnt", "SiteSeries2Prcnt", "SiteSeries3Prcnt", "SiteDisturbance1", "SiteDisturbance2",
          "StructuralStage", "UTMZone", "UTMEasting", "UTMNorthing", "SiteNumber", "MapUnit", "XCoord", "YCoord",
          "SiteHistory", "SoilNotes", "Transect", "HumusPHCode", "Flag", "QelUnitFlag", "Meso", "Page3Notes",
          "RangeRemarks", "WildLifeLargeCapability", "WildLifeRemarks", "System", "SubSystem", "Element", "Feature",
          "UnitPercent", "Position", "Microtopo", "FloodDuration", "SaturationDuration", "depthOrganic",
          "TextureVonPost", "WaterTable", "ApproxHa", "DataType", "Realm", "Group", "Class", "Conductivity",
          "SurfacePattern", "WaterSource", "Agency", "PlotQuality", "Complete", "VegNote", "TransDistrub"})
        env << Database::quoteName(QLatin1String(c));
    db->execute(QStringLiteral("CREATE TABLE EntryDat_Env (%1)").arg(env.join(", ")));
    table("EntryDat_Mineral", "ProjectName, Plotnumber, Horizon, Depth, Colour, ASP, Texture, PercentCoarseFragsG, "
                              "PercentCoarseFragsC, PercentCoarseFragsS, PercentcoarseFragsTot, RootsAB, RootsSize, "
                              "StructureClass, StructureKind, Comments, Surveyor, Misc");
    table("EntryDat_Humus", "ProjectName, Plotnumber, Horizon, Depth, Structure, Consist, \"Char\", MycelAB, FecalAB, "
                            "RootsAB, RootsSize, Comment, Surveyor, Fabric");
    table("EntryDat_CWD2", "ProjectName, PlotNumber, TransectNum, Species, Diameter, DecayClass, Angle, Length, "
                           "DiaSquared, SecAngle, ProductToRemove");
    table("EntryDat_Mensuration", "ProjectName, Plotnumber, TreeNUM, Species, DBH, Distance, Bearing, \"Top\", Bot, SD, "
                                  "HD, Height, HtToDBH, TotalHtCalc, BHage, SiteIndex, Conk, BlConk, Scar, ForC, FCrack, "
                                  "Mistle, RBran, DorBTop, PestCode, PestSever, SiteSeries, Surveyor");
    table("EntryDat_WildlifeTree", "ProjectName, Plotnumber, TreeNum, BAF, Species, LiveDead, StandFall, DBH, MorE1, "
                                   "RemBArk, TreeLength, MorE2, CrCIDCIS, HtToLiveCrn, Appear, Crown, Bark, Wood, "
                                   "Lichen, WildLifeUse, Surveyor");
    table("EntryDat_ABCover", "ProjectName, PlotNumber, Species, A_Cover, B_Cover");
    table("EntryDat_Veg", "ProjectName, PlotNumber, Species, Cover, Layer");
    table("EntryDat_CWD", "ProjectName, PlotNumber, CrewPerson1, MeasDate, Comments, T1Azimuth, T2Azimuth, "
                          "T1LineLengthObserved1, T1LineLengthObserved2, T2LineLengthObserved1, T2LineLengthObserved2, "
                          "TotalLineLengthObserved");
    table("EntryDat_WildlifeData", "ProjectName, Plotnumber, HA_Distance, HA_type, Surveyor, Comments");
    table("EntryDat_WildlifeData2", "ProjectName, Plotnumber, WildCode, HabitatUse, SightCount, SightSex, "
                                    "SifghtActivity, Comments");
    Transaction tx(*db);
    db->execute(numbers(kProjects) + "INSERT INTO ProjectManager SELECT 'Project ' || i FROM n");
    const QString plot = QStringLiteral("'Project ' || ((i - 1) % %1 + 1), 'P' || i").arg(kProjects);
    const auto rows = [&](const QString& insert) { db->execute(numbers(plots) + insert); };
    rows(QStringLiteral("INSERT INTO EntryDat_Env (ProjectName, Plotnumber, Biogeoclimatic, subzone, SiteType, "
                        "Longitude, Latitude, Elevation, SlopeGradient, Aspect, BaHa, \"Date\", Surveyor, Notes, "
                        "SiteSeries, UTMZone, UTMEasting, UTMNorthing) SELECT %1, 'IDF', 'dk', 'typical', "
                        "'123 45.30', '49 12.05', i % 2000, i % 90, i % 360, i % 40, NULL, 'A. Surveyor', 'Notes of plot ' || i, '01', 10, 600000 + i, "
                        "5500000 + i FROM n")
             .arg(plot));
    for (int k = 1; k <= 2; ++k)
        rows(QStringLiteral("INSERT INTO EntryDat_Mineral (ProjectName, Plotnumber, Horizon, Depth, Colour, Texture, "
                            "PercentCoarseFragsG) SELECT %1, 'Bm', '%2-%3', 'brown', 'SiL', 20 FROM n")
                 .arg(plot)
                 .arg(10 * k)
                 .arg(10 * k + 10));
    rows(QStringLiteral("INSERT INTO EntryDat_Humus (ProjectName, Plotnumber, Horizon, Depth, Structure) "
                        "SELECT %1, 'LF', '0-3', 'gr' FROM n").arg(plot));
    for (int k = 1; k <= 2; ++k) {
        rows(QStringLiteral("INSERT INTO EntryDat_CWD2 (ProjectName, PlotNumber, TransectNum, Species, Diameter, "
                            "DecayClass, Angle, Length, DiaSquared, SecAngle) SELECT %1, 1, 'CW', 12.5, '2', 10, 3, "
                            "156.25, 5 FROM n").arg(plot));
        rows(QStringLiteral("INSERT INTO EntryDat_Mensuration (ProjectName, Plotnumber, TreeNUM, Species, DBH, Height, "
                            "\"Top\", Bot, BHage, Conk, BlConk, Scar, ForC, FCrack, Mistle, RBran, DorBTop) "
                            "SELECT %1, %2, 'FD', 20.5, 15, 12, -3, 80, '0', '0', '1', '0', '0', '0', '0', '0' FROM n")
                 .arg(plot)
                 .arg(k));
    }
    rows(QStringLiteral("INSERT INTO EntryDat_WildlifeTree (ProjectName, Plotnumber, TreeNum, Species, DBH, Appear, "
                        "Bark, CrCIDCIS, Lichen, Wood) SELECT %1, 1, 'PL', 30, '2', '3', '1', '1', '2' FROM n").arg(plot));
    rows(QStringLiteral("INSERT INTO EntryDat_ABCover SELECT %1, 'PSEUMEN', 30, 5 FROM n").arg(plot));
    rows(QStringLiteral("INSERT INTO EntryDat_Veg SELECT %1, 'TSUGHET', 10, 'A' FROM n").arg(plot));
    rows(QStringLiteral("INSERT INTO EntryDat_CWD (ProjectName, PlotNumber, CrewPerson1, MeasDate, T1Azimuth) "
                        "SELECT %1, 'Lee', NULL, 90 FROM n").arg(plot));
    rows(QStringLiteral("INSERT INTO EntryDat_WildlifeData (ProjectName, Plotnumber, HA_type, Surveyor) "
                        "SELECT %1, 'W', 'Kim' FROM n").arg(plot));
    rows(QStringLiteral("INSERT INTO EntryDat_WildlifeData2 (ProjectName, Plotnumber, WildCode, HabitatUse, SightCount) "
                        "SELECT %1, 'M-ALAL', 'F', 2 FROM n").arg(plot));
    tx.commit();
    db->close();
}

// The statements that change the user database, as the connection ran them.
int recordWrite(unsigned, void* context, void* statement, void* unexpanded)
{
    // A trigger's start is reported under its statement too (the text is
    // then a comment naming the trigger): recording it would run the whole
    // statement again once per row that fired the trigger.
    if (unexpanded && std::strncmp(static_cast<const char*>(unexpanded), "--", 2) == 0) return 0;
    auto* recorded = static_cast<QByteArrayList*>(context);
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    if (!sql) return 0;
    const QByteArray text = QByteArray(sql).trimmed();
    sqlite3_free(sql);
    const QByteArray head = text.left(7).toUpper();
    if (head.startsWith("INSERT") || head.startsWith("UPDATE") || head.startsWith("DELETE") ||
        head.startsWith("DROP") || head.startsWith("CREATE"))
        recorded->append(text);
    return 0;
}

// The counting functions' value is their second argument (after the slot;
// the longer form adds the plot and project it names).
void identity(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_value(ctx, argv[1]); }

// The staging and the load as the program runs them; the statements
// recorded when asked.
void runProgram(const QString& source, int plots, QByteArrayList* staging, QByteArrayList* load)
{
    exchange::WorkingCopy copy(source);
    DetachTables(*gUserDatabase);
    AttachTables(*gUserDatabase, copy.path());
    if (staging) sqlite3_trace_v2(gUserDatabase->handle(), SQLITE_TRACE_STMT, recordWrite, staging);
    {
        Transaction tx(*gUserDatabase);
        exchange::StageRelease22(*gUserDatabase);
        tx.commit();
    }
    if (load) sqlite3_trace_v2(gUserDatabase->handle(), SQLITE_TRACE_STMT, recordWrite, load);
    if (!exchange::LoadRelease22(*gUserDatabase, [](const QString&) {}))
        bench::die(nullptr, "the load was not kept");
    sqlite3_trace_v2(gUserDatabase->handle(), 0, nullptr, nullptr);
    DetachTables(*gUserDatabase);
    if (gUserDatabase->scalar("SELECT count(*) FROM tblPlotData").toInt() != plots)
        bench::die(nullptr, "the load did not make every plot");
}

// The load's statements with each row joined straight to its project and
// plot by the names as stored, and the work tables of the key rule left out.
QByteArrayList plainLoad(const QByteArrayList& recorded)
{
    const QByteArray projectJoin = exchange::Release22Places::projectJoin().toUtf8();
    const QByteArray plotJoin = exchange::Release22Places::plotJoin().toUtf8();
    QByteArrayList plain;
    for (QByteArray statement : recorded) {
        statement.replace(projectJoin, "INNER JOIN tblProjectManager AS n ON n.ProjectName = s.ProjectName AND n.TMP = 1");
        statement.replace(plotJoin, "INNER JOIN tblProjectManager AS pm ON pm.ProjectName = s.ProjectName AND pm.TMP = 1 "
                                    "INNER JOIN tblPlotData AS m ON m.ProjectID = pm.ProjectID AND m.PlotNumber = "
                                    "s.Plotnumber");
        if (!statement.contains("Release22")) plain << statement;
    }
    return plain;
}

// The rows of each table of a loaded user database, with the parents they
// hang off, and the plots that took both headers.
QString loadedRows(const QString& path)
{
    const DatabasePtr db = Database::open(path);
    QStringList counts;
    for (const auto& [table, parent] : {std::pair{"tblPlotData", "ProjectID"}, {"tblCWDList", "PlotID"},
                                        {"tblMensuration", "PlotID"}, {"tblMineralHorizons", "PlotID"},
                                        {"tblOrganicHorizons", "PlotID"}, {"tblTreeAttributesWildlife", "PlotID"},
                                        {"tblVegLayer", "PlotID"}, {"tblVegSpecies", "VegLayerID"},
                                        {"tblWildlifeHabitatList", "PlotID"}, {"tblWildlifeHabitatUse", "PlotID"}})
        counts << db->scalar(QStringLiteral("SELECT count(*) || '/' || count(DISTINCT %1) FROM %2")
                                 .arg(QLatin1String(parent), QLatin1String(table)))
                      .toString();
    counts << db->scalar("SELECT count(*) FROM tblPlotData WHERE CWDSurveyor IS NOT NULL AND "
                         "WildlifeHabitatSurveyor IS NOT NULL").toString();
    db->close();
    return counts.join(QLatin1Char(' '));
}

void execAll(sqlite3* db, const QByteArrayList& statements)
{
    char* error = nullptr;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, &error) != SQLITE_OK) bench::die(db, error);
    for (const QByteArray& s : statements)
        if (sqlite3_exec(db, s.constData(), nullptr, nullptr, &error) != SQLITE_OK) bench::die(db, error);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, &error) != SQLITE_OK) bench::die(db, error);
}


}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::setFailureHandler([](const QString& message) { bench::die(nullptr, qPrintable(message)); });
    const int plots = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    bench::LinkSystemDatabase(dir);
    const QString source = dir.filePath("source22.mdb");
    build(source, plots);

    // The statements, recorded once from a run of the program.
    QByteArrayList staging, load;
    QString expectedRows;
    {
        const QString user = bench::NewUserDatabase(dir, "record.mdb");
        gUserDatabase = Database::open(user);
        gUserDatabasePath = user;
        runProgram(source, plots, &staging, &load);
        gUserDatabase->close();
        expectedRows = loadedRows(user);
        gUserDatabase.reset();
    }
    load = plainLoad(load);

    std::vector<bench::Time> program, plain, press, select;
    bench::Memory loadMemory, pressMemory;
    for (int r = 0; r < repetitions; ++r) {
        const QString user = bench::NewUserDatabase(dir, "user.mdb");
        gUserDatabase = Database::open(user);
        gUserDatabasePath = user;
        program.push_back(bench::watchMemory(
            loadMemory, [&] { return bench::seconds([&] { runProgram(source, plots, nullptr, nullptr); }); }));

        // One press of Next over the staged plots, beside the steps' SELECTs;
        // one basal area corrected wrongly stops it.
        gUserDatabase->execute("UPDATE TmpEnv SET BaHa = '1x' WHERE rowid = 7");
        AttachTables(*gUserDatabase, source);
        {
            exchange::frmUpgrade wizard(gUserDatabase);
            press.push_back(
                bench::watchMemory(pressMemory, [&] { return bench::seconds([&] { wizard.cmdNext_Click(); }); }));
            if (wizard.currentStep() != 12) bench::die(nullptr, "the press did not stop at the basal area step");
            wizard.hide();
        }
        {
            const DatabasePtr other = Database::open(user);
            exchange::InstallRelease22Numbers(*other);
            QStringList selects;
            selects << "SELECT ProjectName, PlotNumber, TransectNum, Species, DecayClass, IsNumeric(DecayClass), rowid "
                       "FROM TmpCWD2 WHERE nullif(trim(DecayClass), '') IS NOT NULL AND IsNumeric(DecayClass) = 0";
            for (const char* f : {"BlConk", "Conk", "DorBTop", "FCrack", "ForC", "Mistle", "RBran", "Scar"})
                selects << QStringLiteral("SELECT ProjectName, Plotnumber, TreeNUM, Species, %1, IsNumeric(%1), rowid "
                                          "FROM TmpMensuration WHERE nullif(trim(%1), '') IS NOT NULL AND "
                                          "IsNumeric(%1) = 0").arg(QLatin1String(f));
            for (const char* t : {"TmpMineral", "TmpHumus"})
                selects << QStringLiteral("SELECT ProjectName, Plotnumber, Depth, UpperDepth, LowerDepth, "
                                          "IsNumeric(LowerDepth), IsNumeric(UpperDepth), rowid FROM %1 WHERE Depth <> '' "
                                          "AND (IsNumeric(LowerDepth) = 0 OR IsNumeric(UpperDepth) = 0)").arg(QLatin1String(t));
            selects << "SELECT ProjectName, PlotNumber, BaHa, IsNumeric(BaHa), rowid FROM TmpEnv "
                       "WHERE nullif(trim(BaHa), '') IS NOT NULL AND IsNumeric(BaHa) = 0";
            select.push_back(bench::seconds([&] {
                for (const QString& s : selects) {
                    sqlite3_stmt* stmt = nullptr;
                    if (sqlite3_prepare_v2(other->handle(), s.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
                        bench::die(other->handle(), "prepare");
                    while (sqlite3_step(stmt) == SQLITE_ROW) {
                    }
                    sqlite3_finalize(stmt);
                }
            }));
            other->close();
        }
        DetachTables(*gUserDatabase);
        gUserDatabase->close();
        gUserDatabase.reset();

        // Plain: the same file work and statements.
        const QString plainUser = bench::NewUserDatabase(dir, "plain.mdb");
        const QString copyPath = dir.filePath("copy22.mdb");
        plain.push_back(bench::seconds([&] {
            QFile::remove(copyPath);
            if (!QFile::copy(source, copyPath)) bench::die(nullptr, "copy the source");
            const DatabasePtr conn = Database::open(plainUser);
            exchange::InstallRelease22Numbers(*conn);
            sqlite3* db = conn->handle();
            for (const auto& [name, arguments] : {std::pair{"kalto_import_value", 2}, std::pair{"kalto_import_value", 4},
                                                  std::pair{"kalto_import_value", 5}, std::pair{"kalto_import_row", 2}})
                sqlite3_create_function_v2(db, name, arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, identity,
                                           nullptr, nullptr, nullptr);
            char* error = nullptr;
            const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(copyPath) + "' AS linked";
            if (sqlite3_exec(db, attach.constData(), nullptr, nullptr, &error) != SQLITE_OK) bench::die(db, error);
            for (const char* t : {"ProjectManager", "EntryDat_Env", "EntryDat_Mineral", "EntryDat_Humus", "EntryDat_CWD2",
                                  "EntryDat_Mensuration", "EntryDat_WildlifeTree", "EntryDat_ABCover", "EntryDat_Veg",
                                  "EntryDat_CWD", "EntryDat_WildlifeData", "EntryDat_WildlifeData2"}) {
                const QByteArray view = QByteArray("CREATE TEMP VIEW Attach") + t + " AS SELECT * FROM linked." + t;
                if (sqlite3_exec(db, view.constData(), nullptr, nullptr, &error) != SQLITE_OK) bench::die(db, error);
            }
            execAll(db, staging);
            execAll(db, load);
            conn->close();
        }));
        if (loadedRows(plainUser) != expectedRows) bench::die(nullptr, "plain did not load what the program loaded");
        std::printf("run %d: staged and loaded: program %.3f s (processor %.3f s), plain %.3f s (processor %.3f s); "
                    "Next: program %.3f s (processor %.3f s), plain %.3f s (processor %.3f s)\n",
                    r + 1, program.back().elapsed, program.back().cpu, plain.back().elapsed, plain.back().cpu,
                    press.back().elapsed, press.back().cpu, select.back().elapsed, select.back().cpu);
        std::fflush(stdout);
    }
    const auto line = [](const char* what, const std::vector<bench::Time>& a, const std::vector<bench::Time>& b) {
        const bench::Time p = bench::median(a);
        const bench::Time q = bench::median(b);
        std::printf("| %s, elapsed | %.3f s | %.3f s | %.2fx |\n", what, p.elapsed, q.elapsed, p.elapsed / q.elapsed);
        std::printf("| %s, processor | %.3f s | %.3f s | %.2fx |\n", what, p.cpu, q.cpu, p.cpu / q.cpu);
    };
    std::printf("\nMedian of %d runs, %d plots:\n| work | program | plain SQLite | ratio |\n|---|---|---|---|\n",
                repetitions, plots);
    line("staged and loaded", program, plain);
    line("one press of Next", press, select);
    bench::printMemoryHeading(qPrintable(QStringLiteral("%1 plots").arg(plots)));
    bench::printMemory("staged and loaded", loadMemory);
    bench::printMemory("one press of Next", pressMemory);
    return 0;
}
