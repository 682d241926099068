// The engine layer on a database of 100,000 plots in 100 projects, on the
// recordset the program opens for a project (OpenFullPlots), each case beside
// the least plain SQLite needs for the same result on the same file in the
// same run: opening one project's plots, moving and reading, finding a plot
// number, writing one field of the current plot. Each case runs five times
// and reports the median.
//
//   bench_engine [plots per project, 1000] [benchmark flags]
#include "platform/db/Recordset.h"
#include "projects/ProjectPlots.h"
#include "BenchDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace kalto;
using namespace kalto::db;

namespace {

// What the recordset holds after opening: the keys in order, the count, the
// first row read; and the statement that gives a row's values by key.
const char* const kPlainKeys =
    "SELECT tblPlotData.PlotID FROM tblProjectManager INNER JOIN tblPlotData"
    " ON tblProjectManager.ProjectID = tblPlotData.ProjectID"
    " WHERE tblProjectManager.ProjectID = ?1 AND (tblPlotData.Orlanti <> 0) = 0 ORDER BY tblPlotData.PlotID";
const char* const kPlainRow =
    "SELECT tblProjectManager.*, tblPlotData.* FROM tblProjectManager INNER JOIN tblPlotData"
    " ON tblProjectManager.ProjectID = tblPlotData.ProjectID WHERE tblPlotData.PlotID = ?1";
const char* const kPlainFind =
    "SELECT tblPlotData.PlotID FROM tblPlotData WHERE ProjectID = ?1 AND (Orlanti <> 0) = 0 AND PlotNumber = ?2"
    " ORDER BY PlotID LIMIT 1";
const char* const kPlainWrite = "UPDATE tblPlotData SET Elevation = ?1 WHERE PlotID = ?2";

int gPlotsPerProject = 1000;

// The plot found by number, and the position written to: late in the project.
QByteArray foundPlotNumber() { return "50-" + QByteArray::number(std::min(777, gPlotsPerProject)); }
int writtenPosition() { return std::min(500, gPlotsPerProject - 1); }

struct Fixture {
    QTemporaryDir dir;
    DatabasePtr db;
    qint64 project = 0;

    Fixture()
    {
        bench::LinkSystemDatabase(dir);
        const QString path = bench::NewUserDatabase(dir, QStringLiteral("big.mdb"));
        db = Database::open(path);
        Transaction tx(*db);
        for (int p = 1; p <= 100; ++p) {
            db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES (?, 0)"),
                        {QStringLiteral("Project %1").arg(p)});
            const qint64 id = db->lastInsertId();
            if (p == 50) project = id;
            for (int i = 1; i <= gPlotsPerProject; ++i) {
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

RecordsetPtr openPlots() { return OpenFullPlots(fixture().db, fixture().project); }

// A statement on the fixture's file through its own plain connection.
struct Plain {
    sqlite3* db = nullptr;
    sqlite3_stmt* keys = nullptr;
    sqlite3_stmt* row = nullptr;
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* write = nullptr;
    Plain()
    {
        sqlite3_open_v2(fixture().db->path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        const std::pair<const char*, sqlite3_stmt**> statements[] = {
            {kPlainKeys, &keys}, {kPlainRow, &row}, {kPlainFind, &find}, {kPlainWrite, &write}};
        for (const auto& [sql, stmt] : statements)
            if (sqlite3_prepare_v2(db, sql, -1, stmt, nullptr) != SQLITE_OK) std::abort();
    }
    ~Plain()
    {
        for (sqlite3_stmt* s : {keys, row, find, write}) sqlite3_finalize(s);
        sqlite3_close_v2(db);
    }
    // Reads a row's columns, as a recordset's first look at a row does.
    void readRow(qint64 key)
    {
        sqlite3_bind_int64(row, 1, key);
        if (sqlite3_step(row) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(row); ++c) benchmark::DoNotOptimize(sqlite3_column_text(row, c));
        sqlite3_reset(row);
    }
};

Plain& plain()
{
    static Plain p;
    return p;
}

void BM_OpenProjectPlots(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        auto rs = openPlots();
        benchmark::DoNotOptimize(rs->recordCount());
        benchmark::DoNotOptimize(rs->value(QStringLiteral("PlotNumber")));
    }
}
BENCHMARK(BM_OpenProjectPlots)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Plain_OpenProjectPlots(benchmark::State& state)
{
    Plain& p = plain();
    for (auto _ : state) {
        std::vector<qint64> keys;
        sqlite3_bind_int64(p.keys, 1, fixture().project);
        while (sqlite3_step(p.keys) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(p.keys, 0));
        sqlite3_reset(p.keys);
        if (!keys.empty()) p.readRow(keys.front());
        benchmark::DoNotOptimize(keys.size());
    }
}
BENCHMARK(BM_Plain_OpenProjectPlots)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
BENCHMARK(BM_MoveNextPreviousAndRead)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Moving one row and reading it: the row's values by its key.
void BM_Plain_MoveNextPreviousAndRead(benchmark::State& state)
{
    Plain& p = plain();
    std::vector<qint64> keys;
    sqlite3_bind_int64(p.keys, 1, fixture().project);
    while (sqlite3_step(p.keys) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(p.keys, 0));
    sqlite3_reset(p.keys);
    std::size_t at = 0;
    bool forward = true;
    for (auto _ : state) {
        if (forward && at + 1 >= keys.size()) forward = false;
        if (!forward && at == 0) forward = true;
        at = forward ? at + 1 : at - 1;
        p.readRow(keys[at]);
    }
}
BENCHMARK(BM_Plain_MoveNextPreviousAndRead)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FindFirstByPlotNumber(benchmark::State& state)
{
    auto rs = openPlots();
    for (auto _ : state) {
        benchmark::DoNotOptimize(rs->findFirst(QStringLiteral("PlotNumber = ?"), {QString::fromLatin1(foundPlotNumber())}));
    }
}
BENCHMARK(BM_FindFirstByPlotNumber)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Plain_FindFirstByPlotNumber(benchmark::State& state)
{
    Plain& p = plain();
    for (auto _ : state) {
        sqlite3_bind_int64(p.find, 1, fixture().project);
        const QByteArray number = foundPlotNumber();
        sqlite3_bind_text(p.find, 2, number.constData(), int(number.size()), SQLITE_TRANSIENT);
        qint64 key = 0;
        if (sqlite3_step(p.find) == SQLITE_ROW) key = sqlite3_column_int64(p.find, 0);
        sqlite3_reset(p.find);
        p.readRow(key);
    }
}
BENCHMARK(BM_Plain_FindFirstByPlotNumber)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WriteOneField(benchmark::State& state)
{
    auto rs = openPlots();
    rs->setAbsolutePosition(writtenPosition());
    int n = 0;
    for (auto _ : state) rs->writeField(QStringLiteral("Elevation"), ++n % 3000);
}
BENCHMARK(BM_WriteOneField)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Plain_WriteOneField(benchmark::State& state)
{
    auto rs = openPlots();
    rs->setAbsolutePosition(writtenPosition());
    const qint64 key = rs->bookmark();
    rs.reset();
    Plain& p = plain();
    int n = 0;
    for (auto _ : state) {
        sqlite3_bind_int(p.write, 1, ++n % 3000 + 1);
        sqlite3_bind_int64(p.write, 2, key);
        sqlite3_step(p.write);
        sqlite3_reset(p.write);
    }
}
BENCHMARK(BM_Plain_WriteOneField)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // What the benchmark library leaves: the size.
    if (argc > 1)
        gPlotsPerProject = std::max(1, std::atoi(argv[1]));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
