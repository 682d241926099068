// Baseline of the engine layer on a database of 100,000 plots in 100 projects:
// opening one project's plots, moving, finding a plot number and writing one
// field of the current plot.
#include "platform/db/Recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kalto::db;

namespace {

const QString kPlotsSql = QStringLiteral(
    "SELECT tblPlotData.*, tblProjectManager.ProjectName FROM tblProjectManager INNER JOIN tblPlotData"
    " ON tblProjectManager.ProjectID = tblPlotData.ProjectID"
    " WHERE tblPlotData.ProjectID = ? AND tblPlotData.Orlanti = 0 ORDER BY tblPlotData.PlotID");

struct Fixture {
    QTemporaryDir dir;
    DatabasePtr db;
    qint64 project = 0;

    Fixture()
    {
        const QString sys = QStringLiteral(KALTO5_SYSTEM_DIR);
        Database::setSystemDatabasePath(sys + QStringLiteral("/system.mdb"));
        const QString path = dir.filePath(QStringLiteral("big.mdb"));
        QFile::copy(sys + QStringLiteral("/template.mdb"), path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        db = Database::open(path);
        Transaction tx(*db);
        for (int p = 1; p <= 100; ++p) {
            db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES (?, 0)"),
                        {QStringLiteral("Project %1").arg(p)});
            const qint64 id = db->lastInsertId();
            if (p == 50) project = id;
            for (int i = 1; i <= 1000; ++i) {
                db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Elevation, SiteNotes)"
                                           " VALUES (?, ?, 0, ?, ?)"),
                            {id, QStringLiteral("%1-%2").arg(p).arg(i), i, QStringLiteral("Notes of plot %1").arg(i)});
            }
        }
        tx.commit();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

RecordsetPtr openPlots()
{
    return Recordset::open(fixture().db, kPlotsSql, {fixture().project}, {QStringLiteral("tblPlotData"), QStringLiteral("PlotID")});
}

void BM_OpenProjectPlots(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        auto rs = openPlots();
        benchmark::DoNotOptimize(rs->recordCount());
    }
}
BENCHMARK(BM_OpenProjectPlots)->Unit(benchmark::kMillisecond);

void BM_MoveNextPreviousAndRead(benchmark::State& state)
{
    auto rs = openPlots();
    bool forward = true;
    for (auto _ : state) {
        if (forward) rs->moveNext(); else rs->movePrevious();
        if (rs->eof()) { rs->moveLast(); forward = false; }
        if (rs->bof()) { rs->moveFirst(); forward = true; }
        benchmark::DoNotOptimize(rs->value(QStringLiteral("PlotNumber")));
    }
}
BENCHMARK(BM_MoveNextPreviousAndRead)->Unit(benchmark::kMicrosecond);

void BM_FindFirstByPlotNumber(benchmark::State& state)
{
    auto rs = openPlots();
    for (auto _ : state) {
        benchmark::DoNotOptimize(rs->findFirst(QStringLiteral("PlotNumber = ?"), {QStringLiteral("50-777")}));
    }
}
BENCHMARK(BM_FindFirstByPlotNumber)->Unit(benchmark::kMillisecond);

void BM_WriteOneField(benchmark::State& state)
{
    auto rs = openPlots();
    rs->setAbsolutePosition(500);
    int n = 0;
    for (auto _ : state) rs->writeField(QStringLiteral("Elevation"), ++n % 3000);
}
BENCHMARK(BM_WriteOneField)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
