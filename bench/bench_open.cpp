// File > Open of a large user database through the program's main window,
// beside plain SQLite's opening of the same file, in the same run: the
// program started as a user starts it (offscreen), its file dialog answered,
// the project manager shown with the file's projects; plain SQLite opens the
// file, turns foreign keys on, attaches the system database, reads the
// version record and lists the projects.
//
// The file holds its plots in projects of 10,000 (the last one the rest),
// every number stored as typed, and another tool's value in the header's
// user_version. Each timed opening of it follows the openings of two small
// files, as a user goes from one database to another: the program then
// holds no connection to it, as in a fresh run. The first opening
// after another program wrote the file checks it in full; the openings
// after it find it as the program left it (its clean mark) and read only
// what the mark lists. A copy of the file that keeps 1,000 twin pairs (a
// number stored with a blank beside the same number stored clean) is
// opened the same way, after the program last wrote it. An opening of
// another file than the one chosen before names it in the settings file
// (which plain SQLite does not) once the project list shows, out of the
// opening's way: the figures of the openings stop where the list shows, and
// one more figure goes on until the settings file holds the name (with its
// two syncs). A figure is of the file opened again as the database chosen
// last, as at the start of a run. The last two are of a copy of the file
// another tool put in write-ahead-log mode, after another program wrote it
// and after the program itself last wrote it. Two more are of copies the
// program marked as it left them and that were then made read-only (as an
// archive keeps them), in either journal mode: plain SQLite opens them for
// reading only. Each figure is the median of
// the runs, with plain SQLite's opening timed in turn with the program's.
//
//   bench_open [plots] [repetitions]
//   bench_open 1000000 5
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "BenchTiming.h"
#include "app/Startup.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/Program.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using bench::die;
using bench::seconds;
using bench::Time;

namespace {

constexpr int kPlotsPerProject = 10000;

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) die(db, sql);
}

// The plots, written as another program writes them (the file's guards in
// force), every number as the program stores a typed one.
void fill(const QString& path, int plots)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        die(db, "open");
    exec(db, "BEGIN");
    sqlite3_stmt* project = nullptr;
    sqlite3_stmt* plot = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) VALUES (?1, 'Project ' || ?1, 0)",
                       -1, &project, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Elevation) VALUES (?1, ?2, 0, 850)", -1,
                       &plot, nullptr);
    for (int i = 0; i < plots; ++i) {
        const int projectId = i / kPlotsPerProject + 1;
        if (i % kPlotsPerProject == 0) {
            sqlite3_bind_int(project, 1, projectId);
            if (sqlite3_step(project) != SQLITE_DONE) die(db, "project");
            sqlite3_reset(project);
        }
        const QByteArray number = QByteArray("P") + QByteArray::number(i % kPlotsPerProject + 1);
        sqlite3_bind_int(plot, 1, projectId);
        sqlite3_bind_text(plot, 2, number.constData(), int(number.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(plot) != SQLITE_DONE) die(db, "plot");
        sqlite3_reset(plot);
    }
    sqlite3_finalize(project);
    sqlite3_finalize(plot);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// 1,000 twin pairs in the first project: beside "P1" to "P1000", "p1 " to
// "p1000 ", as an earlier build or an import left them.
void addTwins(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        die(db, "open");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) INSERT INTO tblPlotData "
             "(ProjectID, PlotNumber, Orlanti, Elevation) SELECT 1, 'p' || i || ' ', 0, 850 FROM n");
    sqlite3_close(db);
}

// What another program's write leaves: the file's count of changes moved on.
void writtenElsewhere(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        die(db, "open");
    exec(db, "UPDATE tblPlotData SET Elevation = Elevation + 1 WHERE PlotID = 1");
    sqlite3_close(db);
}

void openThroughTheMenu(MdiForm& w, const QString& path, bool readOnly = false)
{
    ui::TestScript script;
    script.answerFile(path);
    // A read-only file is said so once it is open.
    if (readOnly) script.answerMsgBox(ui::vbOK);
    w.mnuOpenDatabase()->trigger();
    if (script.failures() != 0 || gUserDatabasePath != path) die(nullptr, "File > Open");
}

Time plainOpening(const QString& path, const QByteArray& attach, int flags = SQLITE_OPEN_READWRITE)
{
    return seconds([&] {
        sqlite3* c = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c, flags, nullptr) != SQLITE_OK)
            die(c, "open");
        exec(c, "PRAGMA foreign_keys = ON");
        exec(c, attach.constData());
        exec(c, "SELECT Version FROM main.UsysVersion LIMIT 1");
        sqlite3_stmt* projects = nullptr;
        if (sqlite3_prepare_v2(c, "SELECT ProjectID, ProjectName, StemAnalysis FROM tblProjectManager ORDER BY rowid", -1,
                               &projects, nullptr) != SQLITE_OK)
            die(c, "project list");
        while (sqlite3_step(projects) == SQLITE_ROW) {
        }
        sqlite3_finalize(projects);
        sqlite3_close_v2(c);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int plots = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
    const int repetitions = std::max(5, argc > 2 ? std::atoi(argv[2]) : 5);

    QTemporaryDir dir;
    if (!dir.isValid()) die(nullptr, "temporary folder");
    const QString folder = bench::OwnInstallation(dir);

    const auto copyOfTemplate = [&](const QString& name) {
        const QString path = folder + name;
        if (!QFile::copy(folder + QStringLiteral("system/template.mdb"), path)) die(nullptr, "template");
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    };
    const QString large = copyOfTemplate(QStringLiteral("large.mdb"));
    const QString small = copyOfTemplate(QStringLiteral("small.mdb"));
    const QString other = copyOfTemplate(QStringLiteral("other.mdb"));
    fill(large, plots);
    fill(small, 10);
    fill(other, 10);
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(large).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            die(db, "open");
        exec(db, "PRAGMA user_version = 1258291207");  // 0x4B000007, another tool's
        sqlite3_close(db);
    }
    const QString twins = folder + QStringLiteral("twins.mdb");
    if (!QFile::copy(large, twins)) die(nullptr, "copy");
    addTwins(twins);
    // The same file put in write-ahead-log mode by another tool.
    const QString logged = folder + QStringLiteral("logged.mdb");
    if (!QFile::copy(large, logged)) die(nullptr, "copy");
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(logged).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            die(db, "open");
        exec(db, "PRAGMA journal_mode = WAL");
        sqlite3_close(db);
    }

    std::unique_ptr<MdiForm> w = bench::StartedProgram(folder);
    const QByteArray attach =
        QStringLiteral("ATTACH DATABASE '%1' AS sys").arg(folder + QStringLiteral("system/system.mdb")).toUtf8();

    // Opened once, so that each figure below is of a file the program knew.
    openThroughTheMenu(*w, large);
    openThroughTheMenu(*w, twins);
    openThroughTheMenu(*w, logged);
    // Two other files in between: the one let go last is kept open for a
    // while, and the figures are of openings that start anew.
    // The settings written after each opening, untimed where the figure
    // stops at the list.
    const auto elsewhere = [&] {
        registry::RegistryFlush();
        openThroughTheMenu(*w, small);
        openThroughTheMenu(*w, other);
        registry::RegistryFlush();
    };
    elsewhere();
    // Copies the program marked as it left them, then made read-only.
    const auto markedReadOnly = [&](const QString& from, const QString& name) {
        const QString path = folder + name;
        if (!QFile::copy(from, path)) die(nullptr, "copy");
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        openThroughTheMenu(*w, path);
        elsewhere();
        QFile(path).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        return path;
    };
    const QString readOnly = markedReadOnly(large, QStringLiteral("readonly.mdb"));
    const QString loggedReadOnly = markedReadOnly(logged, QStringLiteral("logged-readonly.mdb"));

    std::vector<Time> first, later, stored, twinned, chosen, plainFirst, plainLater, plainStored, plainTwinned,
        plainChosen;
    std::vector<Time> readOnlyMarked, plainReadOnly, loggedReadOnlyMarked, plainLoggedReadOnly;
    std::vector<Time> loggedFirst, loggedLater, plainLoggedFirst, plainLoggedLater;
    for (int r = 0; r < repetitions; ++r) {
        writtenElsewhere(large);
        plainFirst.push_back(plainOpening(large, attach));
        first.push_back(seconds([&] { openThroughTheMenu(*w, large); }));
        elsewhere();
        plainLater.push_back(plainOpening(large, attach));
        later.push_back(seconds([&] { openThroughTheMenu(*w, large); }));
        elsewhere();
        plainStored.push_back(plainOpening(large, attach));
        stored.push_back(seconds([&] {
            openThroughTheMenu(*w, large);
            registry::RegistryFlush();
        }));
        if (registry::RegistryRead(registry::kKaltoKey, QStringLiteral("Startup")) != large) die(nullptr, "Startup");
        elsewhere();
        plainTwinned.push_back(plainOpening(twins, attach));
        twinned.push_back(seconds([&] { openThroughTheMenu(*w, twins); }));
        elsewhere();
        // As a new run opens the database chosen last: the settings already
        // name it, and are not written.
        registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Startup"), large, registry::kRegSz);
        plainChosen.push_back(plainOpening(large, attach));
        chosen.push_back(seconds([&] { openThroughTheMenu(*w, large); }));
        elsewhere();
        plainReadOnly.push_back(plainOpening(readOnly, attach, SQLITE_OPEN_READONLY));
        readOnlyMarked.push_back(seconds([&] { openThroughTheMenu(*w, readOnly, true); }));
        elsewhere();
        plainLoggedReadOnly.push_back(plainOpening(loggedReadOnly, attach, SQLITE_OPEN_READONLY));
        loggedReadOnlyMarked.push_back(seconds([&] { openThroughTheMenu(*w, loggedReadOnly, true); }));
        elsewhere();
        // In write-ahead-log mode: another program's write (the program
        // holds no connection to the file, so it is taken into the file as
        // the other program closes it), then the program's own.
        writtenElsewhere(logged);
        plainLoggedFirst.push_back(plainOpening(logged, attach));
        loggedFirst.push_back(seconds([&] { openThroughTheMenu(*w, logged); }));
        elsewhere();
        plainLoggedLater.push_back(plainOpening(logged, attach));
        loggedLater.push_back(seconds([&] { openThroughTheMenu(*w, logged); }));
        elsewhere();
    }
    const QByteArray heading = QStringLiteral("File > Open, %1 plots in %2 projects")
                                   .arg(plots)
                                   .arg((plots + kPlotsPerProject - 1) / kPlotsPerProject)
                                   .toUtf8();
    bench::printMillisecondTables(heading.constData(),
                                  {{"after another program wrote the file", &first, &plainFirst},
                                   {"after the program itself last wrote it", &later, &plainLater},
                                   {"the same, until the settings file names it too", &stored, &plainStored},
                                   {"keeping 1,000 twin pairs, after the program last wrote it", &twinned, &plainTwinned},
                                   {"the database chosen last, after the program last wrote it", &chosen, &plainChosen},
                                   {"read-only, marked as the program left it", &readOnlyMarked, &plainReadOnly},
                                   {"read-only in write-ahead-log mode, marked as the program left it",
                                    &loggedReadOnlyMarked, &plainLoggedReadOnly},
                                   {"write-ahead-log mode, after another program wrote the file", &loggedFirst,
                                    &plainLoggedFirst},
                                   {"write-ahead-log mode, after the program itself last wrote it", &loggedLater,
                                    &plainLoggedLater}});
    w.reset();
    gUserDatabase.reset();
    return 0;
}
