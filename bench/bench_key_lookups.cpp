// A typed plot number or project name looked up as every window looks it
// up (the plots of a project that the key names, the projects a name
// names), beside plain SQLite's search of the same index for the key as
// stored, in the same run, a thousand lookups a run. The file holds its
// plots in projects of 10,000 and a thousand projects more without plots;
// its keys are looked up twice: as the program finds them clean (marked so,
// or read clean at its opening), and after an older file's twins were kept
// as they were stored (numbers with a blank after them or a zero-width
// space in them beside the same number stored clean, in every project), so
// that the connection knows keys stored otherwise.
//
//   bench_key_lookups [plots] [repetitions]
//   bench_key_lookups 1000000 5
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "platform/db/Database.h"
#include "projects/PlotChoices.h"
#include "projects/ProjectChoices.h"
#include "shell/PlotKeys.h"
#include "shell/UserDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using bench::die;
using bench::Exec;
using bench::seconds;
using bench::Time;

namespace {

constexpr int kPlotsPerProject = 10000;
constexpr int kLookups = 1000;

// Every plot stored clean, "P<n>" in project 1 + n / 10000.
void fill(const QString& path, int plots)
{
    sqlite3* db = bench::OpenPlain(path, SQLITE_OPEN_READWRITE);
    Exec(db, QStringLiteral("BEGIN"));
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    Exec(db, n.arg((plots - 1) / kPlotsPerProject + 1000) +
                 QStringLiteral("INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) SELECT i + 1, "
                                "'Project ' || (i + 1), 0 FROM n"));
    Exec(db, n.arg(plots - 1) +
                 QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) SELECT 1 + i / %1, 'P' || i, 0 FROM n")
                     .arg(kPlotsPerProject));
    Exec(db, QStringLiteral("COMMIT"));
    sqlite3_close_v2(db);
}

// In every project, ten numbers of it stored again as an older build
// stored them, beside the one stored clean: twins kept as they are.
void keepTwins(const QString& path, int plots)
{
    sqlite3* db = bench::OpenPlain(path, SQLITE_OPEN_READWRITE);
    Exec(db, QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) SELECT ProjectID, PlotNumber || "
                            "CASE WHEN PlotID % 2 = 0 THEN ' ' ELSE char(8203) END, 0 FROM tblPlotData WHERE PlotID <= %1 "
                            "AND (PlotID - 1) % %2 < 10")
                 .arg(plots)
                 .arg(kPlotsPerProject));
    Exec(db, QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('project 7 ', 0)"));
    sqlite3_close_v2(db);
}

struct Lookups {
    std::vector<Time> plots, plainPlots, twins, plainTwins, wide, projects, plainProjects;
};

void run(db::Database& db, sqlite3* plain, int plots, Lookups& out, qint64& sink)
{
    const int projects = (plots - 1) / kPlotsPerProject + 1;
    bench::PlainStatement number(plain, QStringLiteral("SELECT PlotID FROM tblPlotData WHERE ProjectID = ?1 AND PlotNumber = ?2 COLLATE "
                                            "NOCASE ORDER BY PlotID"));
    bench::PlainStatement name(plain, QStringLiteral("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = ?1 COLLATE NOCASE"));
    const auto plainLookups = [&](bench::PlainStatement& s, const std::function<void(int)>& bind) {
        for (int i = 0; i < kLookups; ++i) {
            bind(i);
            while (sqlite3_step(s.s) == SQLITE_ROW)
                sink += sqlite3_column_int64(s.s, 0);
            sqlite3_reset(s.s);
        }
    };
    // Spread over the file: each lookup a project and a number of its own.
    const auto project = [&](int i) { return qint64(1 + (i * 7919) % projects); };
    const auto plotOf = [&](int i) { return (project(i) - 1) * kPlotsPerProject + (i * 104729) % kPlotsPerProject; };
    out.plots.push_back(seconds([&] {
        for (int i = 0; i < kLookups; ++i)
            sink += qint64(PlotsNumbered(db, project(i), QStringLiteral("p%1").arg(plotOf(i))).size());
    }));
    out.plainPlots.push_back(seconds([&] {
        plainLookups(number, [&](int i) {
            const QByteArray key = "p" + QByteArray::number(plotOf(i));
            sqlite3_bind_int64(number.s, 1, project(i));
            sqlite3_bind_text(number.s, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        });
    }));
    // A number whose twins were kept: the first ten of each project.
    out.twins.push_back(seconds([&] {
        for (int i = 0; i < kLookups; ++i)
            sink += qint64(PlotsNumbered(db, project(i), QStringLiteral("p%1").arg((project(i) - 1) * kPlotsPerProject + i % 10)).size());
    }));
    out.plainTwins.push_back(seconds([&] {
        plainLookups(number, [&](int i) {
            const QByteArray key = "p" + QByteArray::number((project(i) - 1) * kPlotsPerProject + i % 10);
            sqlite3_bind_int64(number.s, 1, project(i));
            sqlite3_bind_text(number.s, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        });
    }));
    // A number with a letter beyond ASCII: the few keys of its first ASCII
    // letters are compared.
    out.wide.push_back(seconds([&] {
        for (int i = 0; i < kLookups; ++i)
            sink += qint64(PlotsNumbered(db, project(i), QStringLiteral("P%1\u00C4").arg(plotOf(i))).size());
    }));
    out.projects.push_back(seconds([&] {
        for (int i = 0; i < kLookups; ++i)
            sink += qint64(ProjectsNamed(db, QStringLiteral("PROJECT %1").arg(project(i))).size());
    }));
    out.plainProjects.push_back(seconds([&] {
        plainLookups(name, [&](int i) {
            const QByteArray key = "PROJECT " + QByteArray::number(project(i));
            sqlite3_bind_text(name.s, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        });
    }));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int plots = argc > 1 ? std::max(kPlotsPerProject, std::atoi(argv[1])) : 1000000;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid())
        die(nullptr, "a temporary folder");
    bench::LinkSystemDatabase(dir);
    const QString path = bench::NewUserDatabase(dir, QStringLiteral("lookups.mdb"));
    std::printf("Building %d plots ...\n", plots);
    std::fflush(stdout);
    fill(path, plots);

    qint64 sink = 0;
    for (const bool twins : {false, true}) {
        if (twins)
            keepTwins(path, plots);
        Lookups lookups;
        {
            const db::DatabasePtr db = db::Database::open(path);
            // As the opening leaves it: the keys read, twins kept.
            TrimKeysOnOpening(*db);
            if (StoredKeysClean(*db) == twins)
                die(nullptr, "the file's keys as expected");
            sqlite3* plain = bench::OpenPlain(path);
            for (int r = 0; r < repetitions; ++r)
                run(*db, plain, plots, lookups, sink);
            sqlite3_close_v2(plain);
        }
        bench::printMillisecondTables(
            qPrintable(QStringLiteral("%1 plots, %2 lookups%3").arg(plots).arg(kLookups).arg(twins ? ", twins kept" : "")),
            {
                {"a plot number of ASCII", &lookups.plots, &lookups.plainPlots},
                {"a plot number whose twins were kept", &lookups.twins, &lookups.plainTwins},
                {"a plot number with a letter beyond ASCII", &lookups.wide, &lookups.plainPlots},
                {"a project name", &lookups.projects, &lookups.plainProjects},
            });
    }
    std::printf("\n(%lld)\n", sink % 7);
    return 0;
}
