// The reporting window's queries and reports beside plain SQLite on the same
// file in the same run. The database holds 100,000 plots in one project,
// 2,000 classification units of 50 plots each, every plot with its site
// fields filled.
//
// Measured, each the median of several runs, in elapsed and processor time:
// - "R&un"'s unit query, read whole as the window's unit list;
// - one environment unit report, averaged over many units: the query alone
//   (the report's rows built in memory) and the whole report (its grid
//   filled too);
// - one criteria list (the zones of the project's full plots);
// - "Plot-Type ratings" over two ratings per plot, its saved queries made
//   anew each run;
// - "Plots per QEL Zone": the rewrite of every plot's unit and the count;
// - "Group PlotNumber Species Avg Cover" over 10,000 plots with 20 species
//   each (240 of them, one unit, with 10 more in a second layer);
// - the vegetation report of that unit of 240 plots with 30 species each.
// For the reports the grid filling is measured on its own beside them.
// The plain figure runs the same SELECT with the same parameters through the
// SQLite C API, prepared, every row stepped and every value read as text.
//
//   bench_reports [plots, at least 240] [repetitions] [units per report figure]
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DataGrid.h"
#include "reports/ReportFilter.h"
#include "reports/ReportTable.h"
#include "reports/SummaryReports.h"
#include "reports/UnitReports.h"
#include "reports/VegetationReport.h"
#include "reports/WhaReports.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <set>
#include <vector>

using namespace kalto;

namespace {

using bench::die;
using bench::median;
using bench::seconds;
using bench::Time;

constexpr int kPlotsPerUnit = 50;
constexpr int kZones = 40;
constexpr int kSpeciesPlots = 10000;
constexpr int kSpeciesPerPlot = 20;
constexpr int kUnitPlots = 240;
constexpr int kMoreSpeciesPerUnitPlot = 10;

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        die(db, sql);
}

// Every report field of a plot, filled.
const char* const kInsertPlot =
    "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Zone, SubZone, SiteSeries, StructuralStage, MapUnit, "
    "Elevation, SlopeGradient, Aspect, MesoSlopePosition, SurfaceTopography, SurfaceSize, SurfaceType, MoistureRegime, "
    "NutrientRegime, TerrainSurficial, TerrainUnderlying, BedrockGeology, BedrockGeology2, BedrockGeology3, "
    "CoarseFragLith, CoarseFragLith2, CoarseFragLith3, SoilClassGroup, SoilClassSubGroup, RootZoneParticleSize, "
    "SoilDrainage, HumusForm, RootingDepth, SeepageDepth, RootRestrictingType, RootRestrictingDepth, Exposure, "
    "SuccessionalStatus, SiteDisturbance1, SiteDisturbance2, SiteDisturbance3, SubstrateDecWood, SubstrateBedrock, "
    "SubstrateRocks, SubstrateMineralSoil, SubstrateOrganicMatter, SubstrateWater, StrataCoverHerb, StrataCoverMoss, "
    "StrataCoverShrub, StrataCoverTree, \"Date\", Location, NtsMapSheet, SiteSurveyor, Ecosection, LatitudeDegree, "
    "LatitudeMinute, LatitudeSecond, LongitudeDegree, LongitudeMinute, LongitudeSecond, UTMZone, UTMNorthing, "
    "UTMEasting, AirPhotoNum, XCoord, YCoord, PhotoRollNum, PhotoFrameNum) VALUES (?1, ?2, ?3, ?4, ?5, ?6, '5', "
    "'FD12', ?7, 35, 180, 'MD', 'SM', 'M', 'MN', '4', 'C', 'Mv', 'Rb', 'GR', 'BA', 'SH', 'GR', 'BA', 'SH', 'BR', "
    "'O.DYB', 'SL', 'W', 'MR', 55, '40', 'C', 70, 'W', 'MS', 'L.a', 'F', 'N', 10, 5, 15, 40, 25, 5, 60, 30, 45, 70, "
    "'2021-07-15', 'Near the creek', '092G', 'AB CD', 'EEE', 49, 15, 30.5, 123, 45, 12, 10, 5456789, 512345, "
    "'BC96052-143', 512345.5, 5456789.5, '12', '143')";

struct Unit {
    QVariant zone, subZone, siteSeries;
};

// The process's peak resident size before a line's first run and after its
// last one.
struct Peak {
    double before = 0;
    double after = 0;
};

void row(const char* what, const Time& ours, const Time& plain, const char* unit, double scale, const Peak& peak)
{
    std::printf("| %s | %.3f %s | %.3f %s | %.2fx | %.3f %s | %.3f %s | %.2fx | %.0f MB -> %.0f MB |\n", what,
                ours.elapsed * scale, unit, plain.elapsed * scale, unit, ours.elapsed / plain.elapsed, ours.cpu * scale,
                unit, plain.cpu * scale, unit, ours.cpu / plain.cpu, peak.before, peak.after);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int plots = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = std::max(5, argc > 2 ? std::atoi(argv[2]) : 7);
    const int reportUnits = std::max(1, argc > 3 ? std::atoi(argv[3]) : 100);

    QTemporaryDir dir;
    bench::LinkSystemDatabase(dir);
    const QString path = bench::NewUserDatabase(dir, QStringLiteral("reports.mdb"));

    // The database, written through a plain connection. Unit u holds plots
    // 50u to 50u + 49: zone "Z<u mod 40>", a subzone on two units of three
    // (none on the third), site series u div 40.
    qint64 project = 0;
    {
        sqlite3* build = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &build, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            die(build, "open");
        exec(build, "PRAGMA ignore_check_constraints = ON");
        const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(db::Database::systemDatabasePath()) + "' AS sys";
        exec(build, attach.constData());
        std::printf("Building %d plots in units of %d ...\n", plots, kPlotsPerUnit);
        std::fflush(stdout);
        exec(build, "BEGIN");
        exec(build, "INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Bench', 0)");
        project = sqlite3_last_insert_rowid(build);
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(build, kInsertPlot, -1, &insert, nullptr) != SQLITE_OK)
            die(build, kInsertPlot);
        for (int p = 0; p < plots; ++p) {
            const int unit = p / kPlotsPerUnit;
            const QByteArray number = "P" + QByteArray::number(p).rightJustified(6, '0');
            const QByteArray zone = "Z" + QByteArray::number(unit % kZones);
            const QByteArray series = QByteArray::number(unit / kZones).rightJustified(2, '0');
            sqlite3_bind_int64(insert, 1, project);
            sqlite3_bind_text(insert, 2, number.constData(), int(number.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, p % 10 == 9 ? -1 : 0);
            sqlite3_bind_text(insert, 4, zone.constData(), int(zone.size()), SQLITE_TRANSIENT);
            if (unit % 3 == 2)
                sqlite3_bind_null(insert, 5);
            else
                sqlite3_bind_text(insert, 5, unit % 3 ? "ab" : "mk", 2, SQLITE_STATIC);
            sqlite3_bind_text(insert, 6, series.constData(), int(series.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 7, 100 + p % 1500);
            if (sqlite3_step(insert) != SQLITE_DONE)
                die(build, "insert a plot");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // Two ratings per plot; species rows on the first plots, the first
        // 240 of them one unit of their own with a second layer.
        exec(build, "INSERT INTO tblWildlifeHabitatList (PlotID, WildlifeSpecies, HabitatUse, Season, PlotTypeFood) "
                    "SELECT PlotID, 'M-URAM', 'FD', 'W', 'H' FROM tblPlotData UNION ALL "
                    "SELECT PlotID, 'M-ALAM', 'LI', 'S', 'M' FROM tblPlotData");
        exec(build, "CREATE TEMP TABLE codes AS SELECT Code, row_number() OVER (ORDER BY ID) - 1 AS k "
                    "FROM sys.USysAllSpecs ORDER BY ID LIMIT 30");
        const QByteArray species = "CREATE TEMP TABLE speciesPlots AS SELECT PlotID, row_number() OVER (ORDER BY PlotID) - 1 "
                                   "AS n FROM tblPlotData ORDER BY PlotID LIMIT " + QByteArray::number(kSpeciesPlots);
        exec(build, species.constData());
        exec(build, "INSERT INTO tblVegLayer (PlotID, Layer) SELECT PlotID, '6' FROM speciesPlots");
        const QByteArray rows = "INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) SELECT l.VegLayerID, c.Code, "
                                "1 + (s.n + c.k) % 40 FROM speciesPlots s JOIN tblVegLayer l ON l.PlotID = s.PlotID "
                                "JOIN codes c ON c.k < " + QByteArray::number(kSpeciesPerPlot);
        exec(build, rows.constData());
        const QByteArray unit = "UPDATE tblPlotData SET Zone = 'ZV', SubZone = 'ab', SiteSeries = '99' WHERE PlotID IN "
                                "(SELECT PlotID FROM speciesPlots WHERE n < " + QByteArray::number(kUnitPlots) + ")";
        exec(build, unit.constData());
        const QByteArray second = "INSERT INTO tblVegLayer (PlotID, Layer) SELECT PlotID, '7' FROM speciesPlots WHERE n < " +
                                  QByteArray::number(kUnitPlots);
        exec(build, second.constData());
        const QByteArray more = "INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) SELECT l.VegLayerID, c.Code, "
                                "2 FROM tblVegLayer l JOIN codes c ON c.k >= " + QByteArray::number(kSpeciesPerPlot) +
                                " AND c.k < " + QByteArray::number(kSpeciesPerPlot + kMoreSpeciesPerUnitPlot) +
                                " WHERE l.Layer = '7'";
        exec(build, more.constData());
        exec(build, "COMMIT");
        sqlite3_close(build);
    }

    const db::DatabasePtr db = db::Database::open(path);
    sqlite3* plain = bench::OpenPlain(path);
    std::printf("\nReports of a project of %d plots, median of %d runs (reports: the mean over %d units):\n\n", plots,
                repetitions, reportUnits);
    std::printf("| measured | program elapsed | plain SQLite elapsed | ratio | program processor |"
                " plain SQLite processor | ratio | peak resident memory |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");

    // "R&un"'s unit list, every value read.
    const reports::BoundClause unitQuery = reports::UnitListQuery({}, {}, project, reports::DataType::Both, false);
    std::vector<Unit> units;
    {
        std::vector<Time> ours, theirs;
        Peak peak{bench::peakMb(), 0};
        for (int r = 0; r < repetitions; ++r) {
            ours.push_back(seconds([&] {
                const db::RecordsetPtr list = db::Recordset::snapshot(db, unitQuery.text, unitQuery.params);
                units.clear();
                qsizetype characters = 0;
                for (list->moveFirst(); !list->eof(); list->moveNext()) {
                    units.push_back({list->value(QStringLiteral("Zone")), list->value(QStringLiteral("SubZone")),
                                     list->value(QStringLiteral("SiteSeries"))});
                    characters += list->value(QStringLiteral("Total")).toString().size() +
                                  list->value(QStringLiteral("ProjectID")).toString().size();
                }
                if (characters == 0)
                    die(nullptr, "the unit list is empty");
            }));
            theirs.push_back(seconds([&] { bench::RunPlain(plain, unitQuery.text, unitQuery.params); }));
        }
        peak.after = bench::peakMb();
        row("unit list (R&un)", median(ours), median(theirs), "ms", 1e3, peak);
    }

    // Environment unit reports of units spread over the list.
    std::vector<reports::BoundClause> reportQueries;
    const size_t step = std::max<size_t>(1, units.size() / size_t(reportUnits));
    for (size_t u = 0; u < units.size() && int(reportQueries.size()) < reportUnits; u += step) {
        const reports::BoundClause unit = reports::UnitCondition(units[u].zone, units[u].subZone, units[u].siteSeries);
        reportQueries.push_back(reports::EnvironmentQuery({}, unit, project, reports::DataType::Both));
    }
    const double perReport = 1.0 / double(reportQueries.size());
    ui::DataGrid grid;
    grid.setAllowAddNew(false);
    grid.setAllowUpdate(false);
    grid.resize(1200, 700);
    grid.show();
    {
        std::vector<Time> query, whole, theirs;
        Peak peak{bench::peakMb(), 0};
        for (int r = 0; r < repetitions; ++r) {
            query.push_back(seconds([&] {
                for (const reports::BoundClause& q : reportQueries)
                    if (int(reports::RunEnvironmentReport(*db, q).rows.size()) != reports::kEnvironmentFieldCount)
                        die(nullptr, "a unit without its report");
            }));
            whole.push_back(seconds([&] {
                for (const reports::BoundClause& q : reportQueries)
                    reports::ShowEnvironmentReport(grid, reports::RunEnvironmentReport(*db, q));
            }));
            theirs.push_back(seconds([&] {
                for (const reports::BoundClause& q : reportQueries)
                    bench::RunPlain(plain, q.text, q.params);
            }));
        }
        if (grid.rows() != reports::kEnvironmentFieldCount || grid.columnCount() != kPlotsPerUnit + 2)
            die(nullptr, "the grid does not show the report");
        peak.after = bench::peakMb();
        row("environment report: query and rows", median(query), median(theirs), "ms", 1e3 * perReport, peak);
        row("environment report: with the grid", median(whole), median(theirs), "ms", 1e3 * perReport, peak);
    }

    // A criteria list: the zones of the full plots.
    {
        const reports::FilterColumn zone{QStringLiteral("Zone"), QStringLiteral("dbText"), false};
        const reports::BoundClause criteria =
            reports::CriteriaQuery(zone, false, {}, project, reports::DataType::LongForm);
        // The zones of the full plots (every tenth plot is a ground
        // inspection plot): the vegetation unit's and the units' after it.
        std::set<QByteArray> zones;
        for (int p = 0; p < plots; ++p)
            if (p % 10 != 9)
                zones.insert(p < kUnitPlots ? QByteArray("ZV") : "Z" + QByteArray::number(p / kPlotsPerUnit % kZones));
        std::vector<Time> ours, theirs;
        Peak peak{bench::peakMb(), 0};
        for (int r = 0; r < repetitions; ++r) {
            ours.push_back(seconds([&] {
                QStringList values;
                for (const db::Row& value : db->query(criteria.text, criteria.params))
                    values << reports::ShownValue(value[0], false);
                if (values.size() != qsizetype(zones.size()))
                    die(nullptr, "the criteria list");
            }));
            theirs.push_back(seconds([&] { bench::RunPlain(plain, criteria.text, criteria.params); }));
        }
        peak.after = bench::peakMb();
        row("criteria list (Zone, Long Form)", median(ours), median(theirs), "ms", 1e3, peak);
    }
    // "Plot-Type ratings": the saved queries made anew, then the report read.
    QStringList plotColumns;
    for (const db::FieldInfo& field : db->fields(QStringLiteral("tblPlotData")))
        plotColumns << field.name;
    const QString plotSite = reports::PlotSiteSql(project, QString(), reports::DataType::Both, plotColumns);
    const QString& ratings = reports::WhaReportSql(reports::WhaKind::Ratings);
    const auto timeReport = [&](const char* what, const std::function<reports::ReportTable()>& ours,
                                const std::function<void()>& theirs, qsizetype expectedRows, int twips, int minimum) {
        std::vector<Time> query, filling, whole, plainTimes;
        reports::ReportTable table;
        Peak peak{bench::peakMb(), 0};
        for (int r = 0; r < repetitions; ++r) {
            table = {};  // the previous run's rows gone, as when the window shows a new report
            query.push_back(seconds([&] { table = ours(); }));
            whole.push_back(query.back());
            if (qsizetype(table.rowCount()) != expectedRows)
                die(nullptr, what);
            filling.push_back(seconds([&] { reports::ShowReportTable(grid, table, twips, minimum); }));
            whole.back().elapsed += filling.back().elapsed;
            whole.back().cpu += filling.back().cpu;
            plainTimes.push_back(seconds(theirs));
        }
        peak.after = bench::peakMb();
        row((QByteArray(what) + ": query and rows").constData(), median(query), median(plainTimes), "ms", 1e3, peak);
        row((QByteArray(what) + ": grid filling").constData(), median(filling), median(plainTimes), "ms", 1e3, peak);
        row((QByteArray(what) + ": query and grid").constData(), median(whole), median(plainTimes), "ms", 1e3, peak);
    };
    // The plain side makes the same TEMP views on its own connection.
    const auto plainView = [&](const QString& name, const QString& sql) {
        exec(plain, ("DROP VIEW IF EXISTS temp." + name + "; CREATE TEMP VIEW " + name + " AS " + sql).toUtf8().constData());
    };
    timeReport(
        "Plot-Type ratings",
        [&] {
            reports::CreateWhaQueries(*db, reports::WhaKind::Ratings, plotSite);
            return reports::ReadReport(*db, ratings);
        },
        [&] {
            plainView(reports::kPlotSiteQueryName, plotSite);
            plainView(reports::kWoodyDebrisQueryName, reports::WoodyDebrisSql());
            bench::RunPlain(plain, ratings);
        },
        2 * qsizetype(plots), 100, 0);

    // "Plots per QEL Zone": every plot's unit rewritten, then counted.
    sqlite3* plainWriter = bench::OpenPlain(path, SQLITE_OPEN_READWRITE);
    const reports::BoundClause perQel = reports::PlotsPerQelQuery(project);
    timeReport(
        "Plots per QEL Zone",
        [&] {
            reports::RewriteQelUnits(*db);
            return reports::ReadReport(*db, perQel.text, perQel.params);
        },
        [&] {
            exec(plainWriter, "UPDATE tblPlotData SET QELUnit = ifnull(Zone, '') || ifnull(SubZone, '') || "
                              "CASE WHEN length(SiteSeries) > 0 THEN '/' || SiteSeries ELSE '' END");
            bench::RunPlain(plainWriter, perQel.text, perQel.params);
        },
        qsizetype(units.size()), 110, 1000);
    sqlite3_close(plainWriter);

    // "Group PlotNumber Species Avg Cover".
    const reports::BoundClause perPlot = reports::PlotNumberSpeciesQuery(project);
    timeReport(
        "Group PlotNumber Species Avg Cover", [&] { return reports::ReadReport(*db, perPlot.text, perPlot.params); },
        [&] { bench::RunPlain(plain, perPlot.text, perPlot.params); },
        qsizetype(std::min(plots, kSpeciesPlots)) * kSpeciesPerPlot +
            qsizetype(std::min(plots, kUnitPlots)) * kMoreSpeciesPerUnitPlot,
        110, 1000);

    // The vegetation report of the unit of 240 plots.
    {
        const QString unit = reports::InlineParams(reports::UnitCondition(QStringLiteral("ZV"), QStringLiteral("ab"),
                                                                          QStringLiteral("99")));
        const QString vegetation = reports::VegetationQuerySql(QString(), unit, project, reports::DataType::Both);
        std::vector<Time> query, filling, whole, theirs;
        reports::VegetationReport report;
        Peak peak{bench::peakMb(), 0};
        for (int r = 0; r < repetitions; ++r) {
            query.push_back(seconds([&] {
                reports::RecreateTempQuery(*db, reports::kVegetationQueryName, vegetation);
                report = reports::ReadVegetationReport(*db);
            }));
            if (report.plotNumbers.size() != kUnitPlots || int(report.rows.size()) != kSpeciesPerPlot + kMoreSpeciesPerUnitPlot)
                die(nullptr, "the vegetation report");
            filling.push_back(seconds([&] { reports::ShowVegetationReport(grid, std::move(report)); }));
            whole.push_back({query.back().elapsed + filling.back().elapsed, query.back().cpu + filling.back().cpu});
            theirs.push_back(seconds([&] { bench::RunPlain(plain, vegetation); }));
        }
        peak.after = bench::peakMb();
        row("vegetation report (240 plots): query and crosstab", median(query), median(theirs), "ms", 1e3, peak);
        row("vegetation report (240 plots): grid filling", median(filling), median(theirs), "ms", 1e3, peak);
        row("vegetation report (240 plots): query and grid", median(whole), median(theirs), "ms", 1e3, peak);
    }
    sqlite3_close(plain);
    return 0;
}
