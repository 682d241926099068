// File > Open of a large user database through the program's main window,
// beside plain SQLite's opening of the same file, in the same run: the
// program started as a user starts it (offscreen), its file dialog answered,
// the project manager shown with the file's projects; plain SQLite opens the
// file, turns foreign keys on, attaches the system database and reads the
// version record.
//
// The file holds its plots in projects of 10,000 (the last one the rest),
// every number stored as typed. Each timed opening of it follows the
// opening of a small file, as a user goes from one database to another. The
// first opening after another program wrote the file reads every stored key
// once; the openings after it find the file marked clean since and read
// none: both are given, each the median of the runs, with plain SQLite's
// opening timed in turn with the program's.
//
//   bench_open [plots] [repetitions]
//   bench_open 1000000 5
#include "BenchDatabase.h"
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

// What another program's write leaves: the file's count of changes moved on.
void writtenElsewhere(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        die(db, "open");
    exec(db, "UPDATE tblPlotData SET Elevation = Elevation + 1 WHERE PlotID = 1");
    sqlite3_close(db);
}

void openThroughTheMenu(MdiForm& w, const QString& path)
{
    ui::TestScript script;
    script.answerFile(path);
    w.mnuOpenDatabase()->trigger();
    if (script.failures() != 0 || gUserDatabasePath != path) die(nullptr, "File > Open");
}

Time plainOpening(const QString& path, const QByteArray& attach)
{
    return seconds([&] {
        sqlite3* c = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            die(c, "open");
        exec(c, "PRAGMA foreign_keys = ON");
        exec(c, attach.constData());
        exec(c, "SELECT Version FROM main.UsysVersion LIMIT 1");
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

    // An installation of our own: the build's files are only ever read.
    QTemporaryDir dir;
    if (!dir.isValid()) die(nullptr, "temporary folder");
    const QString folder = dir.path() + QLatin1Char('/');
    QDir().mkpath(folder + QStringLiteral("system"));
    const QDir source(QStringLiteral(KALTO5_SYSTEM_DIR));
    for (const QString& name : source.entryList(QDir::Files))
        if (!QFile::copy(source.filePath(name), folder + QStringLiteral("system/") + name)) die(nullptr, "installation");
    qputenv("KALTO5_REGISTRY", (folder + QStringLiteral("registry.ini")).toUtf8());
    registry::RegistryCreateKey(registry::kKaltoKey);
    registry::RegistryCreateKey(registry::kValidationKey);
    registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Location"), folder, registry::kRegSz);

    const auto copyOfTemplate = [&](const QString& name) {
        const QString path = folder + name;
        if (!QFile::copy(folder + QStringLiteral("system/template.mdb"), path)) die(nullptr, "template");
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    };
    const QString large = copyOfTemplate(QStringLiteral("large.mdb"));
    const QString small = copyOfTemplate(QStringLiteral("small.mdb"));
    fill(large, plots);
    fill(small, 10);

    StartupOptions options;
    options.lockPath = folder + QStringLiteral("kalto5.lock");
    std::unique_ptr<MdiForm> w;
    {
        ui::TestScript quiet;
        w = StartProgram(options);
    }
    if (!w) die(nullptr, "start-up");
    const QByteArray attach =
        QStringLiteral("ATTACH DATABASE '%1' AS sys").arg(folder + QStringLiteral("system/system.mdb")).toUtf8();

    // Opened once, so that each figure below is of a file the program knew.
    openThroughTheMenu(*w, large);
    openThroughTheMenu(*w, small);

    std::vector<Time> first, later, plainFirst, plainLater;
    for (int r = 0; r < repetitions; ++r) {
        writtenElsewhere(large);
        plainFirst.push_back(plainOpening(large, attach));
        first.push_back(seconds([&] { openThroughTheMenu(*w, large); }));
        openThroughTheMenu(*w, small);
        plainLater.push_back(plainOpening(large, attach));
        later.push_back(seconds([&] { openThroughTheMenu(*w, large); }));
        openThroughTheMenu(*w, small);
    }
    const QByteArray heading = QStringLiteral("File > Open, %1 plots in %2 projects")
                                   .arg(plots)
                                   .arg((plots + kPlotsPerProject - 1) / kPlotsPerProject)
                                   .toUtf8();
    bench::printMillisecondTables(heading.constData(),
                                  {{"after another program wrote the file", &first, &plainFirst},
                                   {"after the program itself last wrote it", &later, &plainLater}});
    w.reset();
    gUserDatabase.reset();
    return 0;
}
