// Exporting a project into a new database through the program beside the
// same work in plain SQLite, in the same run: a project of 100,000 plots,
// each with 10 rows below it and a tenth of them with a vegetation chain,
// exported whole, and a chosen half of its plots (by their PlotIDs, as the
// filtered export lists them) exported.
//
// Two figures per case, each the median of several runs, in elapsed and in
// processor time (the steadier on a busy machine):
//   program  ExportProject: the refusal test, the template copied under a
//            temporary name, the links, the fifteen statements in one
//            transaction, the links dropped, the file renamed into place;
//   plain    what plain SQLite needs for the same file: the template copied
//            to the target, opened, the user database ATTACHed for reading
//            only, the chosen PlotIDs into a table of the connection, the
//            same INSERT ... SELECT statements (as copyStatement writes them)
//            in one transaction, foreign keys on.
//
// The peak resident memory of the program's runs is given beside them.
//
//   bench_export [plots] [repetitions]
#include "exchange/projects/ProjectExport.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"
#include "BenchDatabase.h"
#include "BenchMemory.h"
#include "BenchProjects.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using namespace kalto::db;

namespace {

constexpr qint64 kProject = 1;

// The statements of an export as plain SQLite runs them, on the new file
// with the user database linked.
QByteArray plainStatements(exchange::ExportedPlots plots, const QString& userPath, const QString& scratchTarget)
{
    QFile::remove(scratchTarget);
    QFile::copy(QStringLiteral(KALTO5_SYSTEM_DIR "/template.mdb"), scratchTarget);
    const DatabasePtr scratch = Database::open(scratchTarget);
    AttachTables(*scratch, userPath, LinkAccess::ReadOnly);
    QByteArray sql;
    if (plots) {
        sql += QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (PlotID INTEGER PRIMARY KEY);\n"
                              "INSERT INTO %1 (PlotID) SELECT PlotID FROM linked.tblPlotData WHERE PlotID % 2 = 0;\n")
                   .arg(exchange::kExportedPlotsTable)
                   .toUtf8();
    }
    for (const exchange::ExportStep& step : exchange::ProjectExportSteps(plots.has_value())) {
        QString statement = copyStatement(*scratch, step.copy);
        statement.replace(QStringLiteral("= ?"), QStringLiteral("= %1").arg(kProject));
        sql += statement.toUtf8() + ";\n";
    }
    scratch->close();
    QFile::remove(scratchTarget);
    return sql;
}

bench::Time runPlain(const QString& userPath, const QString& target, const QByteArray& statements)
{
    return bench::seconds([&] {
        QFile::remove(target);
        if (!QFile::copy(QStringLiteral(KALTO5_SYSTEM_DIR "/template.mdb"), target)) bench::die(nullptr, "copy the template");
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(target).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI,
                            nullptr) != SQLITE_OK)
            bench::die(db, "open");
        const QByteArray all = "PRAGMA foreign_keys = ON;\nATTACH DATABASE 'file:" +
                               QFile::encodeName(userPath).toPercentEncoding("/") + "?mode=ro' AS linked;\nBEGIN;\n" +
                               statements + "COMMIT;\n";
        char* error = nullptr;
        if (sqlite3_exec(db, all.constData(), nullptr, nullptr, &error) != SQLITE_OK) bench::die(db, error);
        sqlite3_close(db);
    });
}

qint64 plotsIn(const QString& path)
{
    const DatabasePtr db = Database::open(path);
    const qint64 n = db->scalar("SELECT count(*) FROM tblPlotData").toLongLong();
    db->close();
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A clean run shows no box; any box would be a fault here.
    ui::setFailureHandler([](const QString& message) { bench::die(nullptr, qPrintable(message)); });
    const int plots = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    bench::LinkSystemDatabase(dir);
    // The installation the program finds its template in.
    QDir().mkpath(dir.filePath("install/system"));
    QFile::copy(QStringLiteral(KALTO5_SYSTEM_DIR "/template.mdb"), dir.filePath("install/system/template.mdb"));
    gInstallFolder = dir.filePath("install") + QLatin1Char('/');

    const QString user = bench::NewUserDatabase(dir, "user.mdb");
    gUserDatabase = Database::open(user);
    gUserDatabasePath = user;
    bench::FillProjects(*gUserDatabase, 1, plots);
    // Every other plot chosen, as "&Export" hands over the listed ones.
    std::vector<qint64> chosen;
    for (const Row& row : gUserDatabase->query("SELECT PlotID FROM tblPlotData WHERE PlotID % 2 = 0 ORDER BY PlotID"))
        chosen.push_back(row[0].toLongLong());
    std::printf("Project of %d plots, %lld rows below them; %lld plots chosen.\n", plots,
                gUserDatabase->scalar("SELECT (SELECT count(*) FROM tblMensuration) + (SELECT count(*) FROM tblCWDList) + "
                                      "(SELECT count(*) FROM tblCWDPile) + (SELECT count(*) FROM tblTreeAttributesWildlife) + "
                                      "(SELECT count(*) FROM tblMineralHorizons) + (SELECT count(*) FROM tblOrganicHorizons) + "
                                      "(SELECT count(*) FROM tblWildlifeHabitatList) + (SELECT count(*) FROM tblVegLayer) + "
                                      "(SELECT count(*) FROM tblVegSpecies) + (SELECT count(*) FROM tblVegExtraInfo)")
                    .toLongLong(),
                qint64(chosen.size()));

    struct Case {
        const char* name;
        exchange::ExportedPlots plots;
        qint64 expected;
    };
    const Case cases[] = {
        {"whole project", std::nullopt, plots},
        {"chosen half", chosen, plots / 2},
    };
    std::printf("\n| export of %d plots | program | plain SQLite | ratio |\n|---|---|---|---|\n", plots);
    std::vector<bench::Memory> memory(std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const QByteArray statements = plainStatements(c.plots, user, dir.filePath("scratch.mdb"));
        std::vector<bench::Time> program;
        std::vector<bench::Time> plain;
        for (int r = 0; r < repetitions; ++r) {
            const QString target = dir.filePath("program.mdb");
            QFile::remove(target);
            std::optional<QString> failure;
            program.push_back(bench::watchMemory(memory[k], [&] {
                return bench::seconds([&] { failure = exchange::ExportProject(kProject, c.plots, target); });
            }));
            if (failure || plotsIn(target) != c.expected) bench::die(nullptr, "the export did not write every plot");
            // The plain run closes its own connection: the program's lets go of
            // the page cache it warmed, as a fresh run would find it.
            gUserDatabase->close();
            const QString plainTarget = dir.filePath("plain.mdb");
            plain.push_back(runPlain(user, plainTarget, statements));
            if (plotsIn(plainTarget) != c.expected) bench::die(nullptr, "the plain run did not write every plot");
            gUserDatabase = Database::open(user);
            std::fprintf(stderr, "%s run %d: program %.3f s (processor %.3f s), plain %.3f s (processor %.3f s)\n",
                         c.name, r + 1, program.back().elapsed, program.back().cpu, plain.back().elapsed,
                         plain.back().cpu);
        }
        const bench::Time p = bench::median(program);
        const bench::Time q = bench::median(plain);
        std::printf("| %s, elapsed | %.3f s | %.3f s | %.2fx |\n", c.name, p.elapsed, q.elapsed, p.elapsed / q.elapsed);
        std::printf("| %s, processor | %.3f s | %.3f s | %.2fx |\n", c.name, p.cpu, q.cpu, p.cpu / q.cpu);
        std::fflush(stdout);
    }
    bench::printMemoryHeading(qPrintable(QStringLiteral("%1 plots").arg(plots)));
    for (std::size_t k = 0; k < std::size(cases); ++k) bench::printMemory(cases[k].name, memory[k]);
    gUserDatabase->close();
    gUserDatabase.reset();
    return 0;
}
