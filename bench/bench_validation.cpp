// Validating the site data of a project of 10,000 plots (the "Site" switch's
// run) beside the same SELECT statements run on the same file through the
// SQLite C API, as the sqlite3 shell runs them: each statement prepared,
// its rows stepped and every column read as text. The database also holds a
// second project of 10,000 plots and 500 ground-inspection plots, so the
// project and plot-kind conditions have rows to pass over; about one plot in
// a hundred carries a code that is not in its list.
//
// Prints the median of several runs, elapsed and processor time, and their
// ratio.
//
//   bench_validation [plots] [repetitions]
#include "validation/SiteValidator.h"
#include "validation/ValidationRun.h"
#include "BenchTiming.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

using namespace kalto;

using namespace kalto::bench;

namespace {

// The codes of one list column of the system database.
QStringList codes(db::Database& db, const QString& table, const QString& column)
{
    QStringList list;
    for (const db::Row& r : db.query(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL AND %1 <> ''")
                                         .arg(column, table)))
        list << r[0].toString();
    return list;
}

struct Coded {
    const char* column;
    const char* listColumn;
};
const Coded kCoded[] = {
    {"TransDistrib", "TransDistribCode"},         {"Ecosection", "EcosectionCode"},
    {"MoistureRegime", "MoistureCode"},           {"MoistureRegimeSub", "MoistureCode"},
    {"NutrientRegime", "NutrientCode"},           {"SuccessionalStatus", "SuccessionalCode"},
    {"StructuralStage", "StructuralStageCode"},   {"RealmClass", "RealmCode"},
    {"SiteDisturbance1", "SiteDisturbanceCode"},  {"SiteDisturbance2", "SiteDisturbanceCode"},
    {"SiteDisturbance3", "SiteDisturbanceCode"},  {"MesoSlopePosition", "MesoCode"},
    {"SurfaceTopography", "SurfaceShapeCode"},    {"SurfaceSize", "SurfaceSizeCode"},
    {"SurfaceType", "SurfaceTypeCode"},           {"Exposure", "ExposureCode"},
    {"SiteModifier1", "SiteModifiersCode"},       {"SiteModifier2", "SiteModifiersCode"},
};

// Plots with listed codes and classification units, one in a hundred with
// an unlisted code or a wrong symbol.
void addPlots(db::Database& db, qint64 project, int count, bool groundInspection, const QString& prefix)
{
    QRandomGenerator random(42 + quint32(project));
    std::vector<QStringList> lists;
    QStringList columns{"ProjectID", "PlotNumber", "Orlanti", "Region", "Zone", "SubZone", "SiteSeries",
                        "SiteSeriesSymbol"};
    for (const Coded& c : kCoded) {
        lists.push_back(codes(db, QStringLiteral("USysTableOfListsEnv"), QString::fromLatin1(c.listColumn)));
        columns << QString::fromLatin1(c.column);
    }
    const std::vector<db::Row> units =
        db.query(QStringLiteral("SELECT Region, Zone, SubZone, SiteSeries, SiteSeriesSymbol FROM USysMapUnitList"));
    const QString insert = QStringLiteral("INSERT INTO tblPlotData (%1) VALUES (%2)")
                               .arg(columns.join(QStringLiteral(", ")),
                                    QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    db::Transaction tx(db);
    for (int i = 0; i < count; ++i) {
        const db::Row& unit = units[random.bounded(int(units.size()))];
        const bool odd = i % 100 == 7;
        QVariantList values{project, prefix + QString::number(i), groundInspection ? -1 : 0,
                            unit[0], unit[1], unit[2], unit[3], odd ? QVariant("ZZ") : unit[4]};
        for (size_t c = 0; c < lists.size(); ++c) {
            if (odd && c == size_t(i / 100) % lists.size())
                values << QStringLiteral("q9");
            else if (random.bounded(4) == 0)
                values << QVariant();  // not every field is filled
            else
                values << lists[c][random.bounded(int(lists[c].size()))];
        }
        db.execute(insert, values);
    }
    tx.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int plots = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 11;

    const QString sys = QStringLiteral(KALTO5_SYSTEM_DIR);
    db::Database::setSystemDatabasePath(sys + QStringLiteral("/system.mdb"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("validate.mdb"));
    QFile::copy(sys + QStringLiteral("/template.mdb"), path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    db::DatabasePtr db = db::Database::open(path);
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Validated', 0)"));
    const qint64 project = db->lastInsertId();
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Other', 0)"));
    const qint64 other = db->lastInsertId();
    addPlots(*db, project, plots, false, QStringLiteral("P"));
    addPlots(*db, project, plots / 20, true, QStringLiteral("G"));
    addPlots(*db, other, plots, false, QStringLiteral("O"));

    // The same statements on a plain connection to the same file.
    sqlite3* plain = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        die(plain, "open");
    const QByteArray attach = QStringLiteral("ATTACH DATABASE '%1' AS sys").arg(sys + QStringLiteral("/system.mdb")).toUtf8();
    if (sqlite3_exec(plain, attach.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        die(plain, "attach");
    const QStringList statements = validation::SiteValidationStatements(false);

    qsizetype lines = 0;
    qint64 plainRows = 0;
    std::vector<Time> engine, shell;
    for (int r = 0; r < repetitions; ++r) {
        engine.push_back(seconds([&] {
            validation::ValidationRun run(*db, project, false);
            validation::ValidateSiteForm(run);
            lines = run.lines().size();
        }));
        shell.push_back(seconds([&] {
            plainRows = 0;
            qint64 bytes = 0;
            for (const QString& sql : statements) {
                const QByteArray utf8 = sql.toUtf8();
                sqlite3_stmt* s = nullptr;
                if (sqlite3_prepare_v2(plain, utf8.constData(), -1, &s, nullptr) != SQLITE_OK)
                    die(plain, utf8.constData());
                sqlite3_bind_int64(s, 1, project);
                sqlite3_bind_int(s, 2, 0);
                while (sqlite3_step(s) == SQLITE_ROW) {
                    ++plainRows;
                    for (int c = 0; c < sqlite3_column_count(s); ++c)
                        bytes += sqlite3_column_bytes(s, c) + (sqlite3_column_text(s, c) != nullptr);
                }
                sqlite3_finalize(s);
            }
            if (bytes < 0)
                die(plain, "bytes");
        }));
    }
    sqlite3_close(plain);

    const Time e = median(engine);
    const Time p = median(shell);
    std::printf("Validating \"Site\" for a project of %d plots (%d statements, %lld rows returned, %lld result lines), "
                "median of %d runs:\n\n",
                plots, int(statements.size()), plainRows, qint64(lines), repetitions);
    std::printf("| | validator | plain SQLite | ratio |\n|---|---|---|---|\n");
    std::printf("| elapsed | %.1f ms | %.1f ms | %.2fx |\n", e.elapsed * 1000, p.elapsed * 1000, e.elapsed / p.elapsed);
    std::printf("| processor | %.1f ms | %.1f ms | %.2fx |\n", e.cpu * 1000, p.cpu * 1000, e.cpu / p.cpu);
    return 0;
}
