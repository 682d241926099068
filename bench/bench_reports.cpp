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
// - one criteria list (the zones of the project's full plots).
// The plain figure runs the same SELECT with the same parameters through the
// SQLite C API, prepared, every row stepped and every value read as text.
//
//   bench_reports [plots] [repetitions] [units per report figure]
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DataGrid.h"
#include "reports/ReportFilter.h"
#include "reports/UnitReports.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace kalto;

namespace {

using bench::die;
using bench::median;
using bench::seconds;
using bench::Time;

constexpr int kPlotsPerUnit = 50;
constexpr int kZones = 40;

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

void row(const char* what, const Time& ours, const Time& plain, const char* unit, double scale)
{
    std::printf("| %s | %.3f %s | %.3f %s | %.2fx | %.3f %s | %.3f %s | %.2fx |\n", what, ours.elapsed * scale, unit,
                plain.elapsed * scale, unit, ours.elapsed / plain.elapsed, ours.cpu * scale, unit, plain.cpu * scale,
                unit, ours.cpu / plain.cpu);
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

    bench::LinkSystemDatabase();
    QTemporaryDir dir;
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
        exec(build, "COMMIT");
        sqlite3_close(build);
    }

    const db::DatabasePtr db = db::Database::open(path);
    sqlite3* plain = bench::OpenPlain(path);
    std::printf("\nReports of a project of %d plots, median of %d runs (reports: the mean over %d units):\n\n", plots,
                repetitions, reportUnits);
    std::printf("| measured | program elapsed | plain SQLite elapsed | ratio | program processor |"
                " plain SQLite processor | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|\n");

    // "R&un"'s unit list, every value read.
    const reports::BoundClause unitQuery = reports::UnitListQuery({}, {}, project, reports::DataType::Both, false);
    std::vector<Unit> units;
    {
        std::vector<Time> ours, theirs;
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
        row("unit list (R&un)", median(ours), median(theirs), "ms", 1e3);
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
        for (int r = 0; r < repetitions; ++r) {
            query.push_back(seconds([&] {
                for (const reports::BoundClause& q : reportQueries)
                    if (reports::RunEnvironmentReport(*db, q).rows.size() != reports::kEnvironmentFieldCount)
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
        row("environment report: query and rows", median(query), median(theirs), "ms", 1e3 * perReport);
        row("environment report: with the grid", median(whole), median(theirs), "ms", 1e3 * perReport);
    }

    // A criteria list: the zones of the full plots.
    {
        const reports::FilterColumn zone{QStringLiteral("Zone"), QStringLiteral("dbText"), false};
        const reports::BoundClause criteria =
            reports::CriteriaQuery(zone, false, {}, project, reports::DataType::LongForm);
        std::vector<Time> ours, theirs;
        for (int r = 0; r < repetitions; ++r) {
            ours.push_back(seconds([&] {
                QStringList values;
                for (const db::Row& value : db->query(criteria.text, criteria.params))
                    values << reports::ShownValue(value[0], false);
                if (values.size() != kZones)
                    die(nullptr, "the criteria list");
            }));
            theirs.push_back(seconds([&] { bench::RunPlain(plain, criteria.text, criteria.params); }));
        }
        row("criteria list (Zone, Long Form)", median(ours), median(theirs), "ms", 1e3);
    }
    sqlite3_close(plain);
    return 0;
}
