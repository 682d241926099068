// Undoing the change a killed program left in a large user database, through
// the program beside plain SQLite, on copies of the same file and journal,
// in the same run:
//   program      UndoUnfinishedChange: the file copied beside it with what
//                the engine reads of the journal, the journal played into
//                the copy, the copy's whole check (the engine's
//                integrity_check), then the journal played into the file;
//   plain        the engine plays the journal at the first read of the file,
//                then PRAGMA integrity_check, as the sqlite3 shell runs them.
// The change touches a row of every fiftieth plot, so that its journal holds
// pages from all over the file. Each figure is the median of several runs,
// each on fresh copies of the file and its journal (the copying is not
// timed). Elapsed time is the figure that counts; the process's processor
// time, all threads together, is shown beside it.
//
//   bench_journal_check [plots] [repetitions]
//
// 600000 plots make a file of about 1 GB (put TMPDIR on a disk with room
// for four such files). Measured so, medians of 5, its journal 61 MB, on a
// machine shared with other work: elapsed 57.56 s against 56.44 s (1.02x),
// processor 55.41 s against 56.29 s (0.98x): the engine's whole check is
// nearly all of it, the copy of the file little. At 50000 plots (89 MB, a
// journal of 5 MB) and 200000 (360 MB, 20 MB), same run each, medians of 5:
// elapsed 3.97 s against 3.32 s (1.20x) and 15.42 s against 14.44 s (1.07x);
// four times the plots cost 3.9 times as much.
#include "platform/db/UnfinishedChange.h"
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
using namespace kalto::bench;

namespace {

const QString kJournal = QStringLiteral("-journal");

// The file and its journal as a program killed in the middle of a change
// leaves them: copied while the writer stands in its transaction.
void leaveInTheMiddleOfAChange(const QString& from, const QString& to)
{
    const QString writing = from + QStringLiteral(".writing");
    QFile::remove(writing);
    if (!QFile::copy(from, writing)) die(nullptr, "copy the database");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(writing).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        die(db, "open");
    // A cache of one page: the changed pages reach the file, as in a large change.
    Exec(db, QStringLiteral("PRAGMA cache_size = 1; BEGIN; "
                            "UPDATE tblPlotData SET Elevation = Elevation + 1 WHERE PlotID % 50 = 1;"));
    QFile::remove(to);
    QFile::remove(to + kJournal);
    if (!QFile::copy(writing, to) || !QFile::copy(writing + kJournal, to + kJournal)) die(nullptr, "copy the journal");
    QFile journal(to + kJournal);
    if (!journal.open(QIODevice::ReadOnly) || journal.read(1) == QByteArray(1, '\0')) die(nullptr, "a journal to play back");
    Exec(db, QStringLiteral("ROLLBACK"));
    sqlite3_close_v2(db);
    QFile::remove(writing);
}

// Fresh copies of the file and its journal, for one run.
void copyFresh(const QString& from, const QString& to)
{
    for (const QString& suffix : {QString(), kJournal}) {
        QFile::remove(to + suffix);
        if (!QFile::copy(from + suffix, to + suffix)) die(nullptr, "copy the file and its journal");
        QFile(to + suffix).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

QString answerOf(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) die(db, sql);
    QString answer;
    if (sqlite3_step(stmt) == SQLITE_ROW) answer = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return answer;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int plots = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = std::max(argc > 2 ? std::atoi(argv[2]) : 5, 1);
    // Large files belong under the temporary folder, and go with it.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_journal_check-XXXXXX"));
    const QString base = NewUserDatabase(dir, QStringLiteral("base.mdb"));
    FillFieldSeasons(base, plots);
    const QString left = dir.filePath(QStringLiteral("left.mdb"));
    leaveInTheMiddleOfAChange(base, left);
    QFile::remove(base);
    std::printf("A database of %d plots with their rows, %.0f MB, its journal %.0f MB.\n", plots,
                double(QFileInfo(left).size()) / 1e6, double(QFileInfo(left + kJournal).size()) / 1e6);

    const QString file = dir.filePath(QStringLiteral("program.mdb"));
    const QString plainFile = dir.filePath(QStringLiteral("plain.mdb"));
    std::vector<Time> program, plain;
    for (int r = 0; r < repetitions; ++r) {
        copyFresh(left, file);
        program.push_back(timedAllThreads([&] {
            try {
                db::UndoUnfinishedChange(file);
            } catch (const db::DbError& e) {
                die(nullptr, qPrintable(e.description()));
            }
        }));
        if (QFileInfo::exists(file + kJournal)) die(nullptr, "the program left the journal beside the file");
        QFile::remove(file);
        copyFresh(left, plainFile);
        plain.push_back(timedAllThreads([&] {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(QFile::encodeName(plainFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                die(db, "open");
            if (answerOf(db, "PRAGMA integrity_check") != QStringLiteral("ok")) die(db, "the file is not whole");
            sqlite3_close_v2(db);
        }));
        if (QFileInfo::exists(plainFile + kJournal)) die(nullptr, "the engine left the journal beside the file");
        QFile::remove(plainFile);
    }
    const Time p = median(program), q = median(plain);
    std::printf("\nMedian of %d runs:\n| undo a change | program | plain SQLite (integrity_check) | ratio |\n|---|---|---|---|\n",
                repetitions);
    std::printf("| elapsed | %.2f s | %.2f s | %.2fx |\n", p.elapsed, q.elapsed, p.elapsed / q.elapsed);
    std::printf("| processor, all threads | %.2f s | %.2f s | %.2fx |\n", p.cpu, q.cpu, p.cpu / q.cpu);
    return 0;
}
