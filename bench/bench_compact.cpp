// Compacting a large user database through the program beside plain SQLite
// on copies of the same file, in the same run:
//   program      CompactDatabaseFile: the compacted copy, its whole check,
//                the backup, the rename;
//   plain        VACUUM of the file, as the sqlite3 shell runs it.
// Each figure is the median of several runs, each on a fresh copy of the
// file (the copying is not timed). Elapsed time is the figure that counts;
// the process's processor time, all threads together, is shown beside it,
// as the steadier one on a busy machine.
//
//   bench_compact [plots] [repetitions]
//
// 600000 plots make a file of about 1 GB (put TMPDIR on a disk with room
// for four such files). Measured so, medians of 5, on a machine shared with
// other work: elapsed 13.74 s against 14.07 s (0.98x), processor 17.41 s
// against 11.58 s (1.50x).
#include "shell/Compaction.h"
#include "BenchDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using namespace kalto::bench;

namespace {

// A fresh copy of the file, for one run.
void copyFresh(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) die(nullptr, "copy the database");
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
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
    FillFieldSeasons(base, plots);
    std::printf("A database of %d plots with their rows, %.0f MB.\n", plots, double(QFileInfo(base).size()) / 1e6);

    const QString file = dir.filePath(QStringLiteral("large.mdb"));
    const QString backup = dir.filePath(QStringLiteral("comp_bkp.mdb"));
    const QString plainFile = dir.filePath(QStringLiteral("plain.mdb"));
    std::vector<Time> program, plain;
    for (int r = 0; r < repetitions; ++r) {
        copyFresh(base, file);
        program.push_back(timedAllThreads([&] {
            const CompactOutcome outcome = CompactDatabaseFile(file, backup);
            if (!outcome.ok) die(nullptr, qPrintable(outcome.error));
        }));
        QFile::remove(file);
        QFile::remove(backup);
        copyFresh(base, plainFile);
        plain.push_back(timedAllThreads([&] {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(QFile::encodeName(plainFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                die(db, "open");
            Exec(db, QStringLiteral("VACUUM"));
            sqlite3_close_v2(db);
        }));
        QFile::remove(plainFile);
    }
    QFile::remove(base);
    const Time p = median(program), q = median(plain);
    std::printf("\nMedian of %d runs:\n| compact | program | plain SQLite (VACUUM) | ratio |\n|---|---|---|---|\n",
                repetitions);
    std::printf("| elapsed | %.2f s | %.2f s | %.2fx |\n", p.elapsed, q.elapsed, p.elapsed / q.elapsed);
    std::printf("| processor, all threads | %.2f s | %.2f s | %.2fx |\n", p.cpu, q.cpu, p.cpu / q.cpu);
    return 0;
}
