// Compacting a large user database through the program beside plain SQLite
// on copies of the same file, in the same run:
//   program      CompactDatabaseFile: the check of the file beside the copy
//                and the check of the copy, the backup, the rename;
//   plain        VACUUM INTO a new file and one PRAGMA integrity_check of
//                the copy, through the SQLite C API.
// Each figure is the median of several runs on a fresh copy of the file.
//
//   bench_compact [plots] [repetitions]
#include "shell/Compaction.h"
#include "shell/UserDatabase.h"
#include "BenchDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using namespace kalto::db;
using namespace kalto::bench;

namespace {

void exec(sqlite3* db, const QString& sql)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) die(db, "statement");
}

// Plots with their trees, debris pieces and vegetation, set-based; a tenth
// of the plots deleted again, so that there is something to compact away.
void fill(const QString& path, int plots)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        die(db, "open");
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    exec(db, QStringLiteral("PRAGMA foreign_keys = ON; BEGIN;"));
    exec(db, n.arg(20) + QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) SELECT 'Project ' || i, 0 FROM n"));
    exec(db, n.arg(plots) +
                 QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Zone, SubZone, SiteSeries, "
                                "Elevation, SiteNotes) SELECT 1 + i % 20, 'P' || i, 0, 'IDF', 'dk', '01', i % 2000, "
                                "printf('Notes of plot %d %.150c', i, 'x') FROM n"));
    exec(db, n.arg(10) + QStringLiteral("INSERT INTO tblMensuration (PlotID, TreeNUM, DBH, TreeSpp, Height) "
                                        "SELECT PlotID, i, 20.5 + i, 'FD', 15 + i FROM tblPlotData, n"));
    exec(db, n.arg(5) + QStringLiteral("INSERT INTO tblCWDList (PlotID, TreeSpp, Diameter, DecayClass, PieceNumber) "
                                       "SELECT PlotID, 'CW', 12.5 + i, 2, i FROM tblPlotData, n"));
    exec(db, n.arg(2) + QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) SELECT PlotID, char(64 + i) FROM tblPlotData, n"));
    exec(db, n.arg(2) + QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) "
                                       "SELECT VegLayerID, CASE i WHEN 1 THEN 'PLI' ELSE 'FDI' END, 10 + i FROM tblVegLayer, n"));
    exec(db, QStringLiteral("DELETE FROM tblPlotData WHERE PlotID % 10 = 0; COMMIT;"));
    sqlite3_close_v2(db);
}

double plainCompaction(const QString& path, const QString& copy)
{
    QFile::remove(copy);
    return seconds([&] {
               sqlite3* db = nullptr;
               if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
                   die(db, "open");
               exec(db, QStringLiteral("VACUUM INTO '%1'").arg(copy));
               sqlite3_close_v2(db);
               if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
                   die(db, "open copy");
               if (RunPlain(db, QStringLiteral("PRAGMA integrity_check")) != 1) die(db, "integrity_check");
               sqlite3_close_v2(db);
           })
        .elapsed;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int plots = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = std::max(argc > 2 ? std::atoi(argv[2]) : 5, 1);
    // Large files belong under the temporary folder, and go with it.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_compact-XXXXXX"));
    const QString base = NewUserDatabase(dir, QStringLiteral("base.mdb"));
    fill(base, plots);
    std::printf("A database of %d plots with their rows, %.0f MB.\n", plots, QFileInfo(base).size() / 1e6);

    const QString file = dir.filePath(QStringLiteral("large.mdb"));
    const QString backup = dir.filePath(QStringLiteral("comp_bkp.mdb"));
    const QString copy = dir.filePath(QStringLiteral("plain-copy.mdb"));
    std::vector<double> program, plain;
    for (int r = 0; r < repetitions; ++r) {
        QFile::remove(file);
        QFile::copy(base, file);
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        program.push_back(seconds([&] {
                              const CompactOutcome outcome = CompactDatabaseFile(file, backup);
                              if (!outcome.ok) die(nullptr, qPrintable(outcome.error));
                          }).elapsed);
        plain.push_back(plainCompaction(base, copy));
        QFile::remove(copy);
        QFile::remove(backup);
    }
    QFile::remove(file);
    QFile::remove(base);
    const auto medianOf = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("\nMedian of %d runs, elapsed time:\n| operation | program | plain SQLite | ratio |\n|---|---|---|---|\n",
                repetitions);
    std::printf("| compact (program: two checks, copy, backup; plain: VACUUM INTO + one integrity_check) | %.2f s | %.2f s | "
                "%.2fx |\n",
                medianOf(program), medianOf(plain), medianOf(program) / medianOf(plain));
    return 0;
}
