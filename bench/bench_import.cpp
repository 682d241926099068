// Importing the projects of a release 5 database through the import runner
// beside the same work in plain SQLite, on copies of the same files, in the
// same run: a source of 100,000 plots, each with 10 rows below it and a
// tenth of them with a vegetation chain (2 layers, 3 species each, an
// attribute per species), imported into an empty user database.
//
// Two figures, each the median of several runs on fresh copies, in elapsed
// and in processor time (the steadier on a busy machine):
//   program  ImportFile with the release 5 values: the kind test, the
//            working copy, the links, the clash test, one transaction with
//            TMP cleared, the project and validation rows, the fourteen
//            steps, the terrain rebuild, the links dropped;
//   plain    what plain SQLite needs for the same rows: a file copy of the
//            source, ATTACH, and the same INSERT ... SELECT statements (as
//            copyStatement writes them, without the runner's counting) with
//            the validation rows and the terrain update, in one transaction,
//            foreign keys on, the user database's own guards in force.
//
// The peak resident memory of the program's runs is given beside them.
//
//   bench_import [plots] [repetitions]
#include "exchange/projects/Release5Import.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"
#include "BenchDatabase.h"
#include "BenchMemory.h"
#include "BenchProjects.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using namespace kalto::db;

namespace {

constexpr int kProjects = 20;

// The statements plain SQLite runs, on a user database with the source
// linked as the runner links it.
QByteArray plainStatements(const QString& userPath, const QString& source)
{
    const DatabasePtr db = Database::open(userPath);
    AttachTables(*db, source);
    const exchange::ImportDefinition& definition = exchange::Release5Import();
    QByteArray sql = "UPDATE tblProjectManager SET TMP = NULL WHERE TMP IS NOT NULL;\n"
                     "UPDATE tblPlotData SET TMP = NULL WHERE TMP IS NOT NULL;\n"
                     "UPDATE tblVegLayer SET TMP = NULL WHERE TMP IS NOT NULL;\n"
                     "UPDATE tblVegSpecies SET TMP = NULL WHERE TMP IS NOT NULL;\n";
    sql += copyStatement(*db, {QStringLiteral("tblProjectManager"), definition.projectSource, QStringLiteral("TMP"),
                               QStringLiteral("s.ProjectID"), {}, {}, false})
               .toUtf8() +
           ";\n";
    for (const char* form : {"Site", "Soil", "Mensuration", "ORLANTI", "Vegetation", "CWD", "Wildlife",
                             "TreeAttributesForWildlife"})
        sql += QByteArray("INSERT INTO tblValidation (ProjectID, Form, Status) SELECT ProjectID, '") + form +
               "', 0 FROM tblProjectManager WHERE TMP IS NOT NULL;\n";
    for (const exchange::ImportStep& step : definition.steps)
        if (step.copy) sql += copyStatement(*db, *step.copy).toUtf8() + ";\n";
    const auto joined = [](const char* const* parts, int n) {
        QByteArray text;
        for (int i = 0; i < n; ++i) text += QByteArray(i ? " || " : "") + "coalesce(" + parts[i] + ", '')";
        return text;
    };
    const char* surficial[] = {"TerrainSTexture1",        "TerrainSTexture2",    "TerrainSTexture3",
                               "TerrainSMaterial1",       "TerrainSMaterialQualifier", "TerrainSMaterialSubtype",
                               "TerrainSExpression1",     "TerrainSExpression2", "TerrainSExpression3"};
    const char* underlying[] = {"TerrainUTexture1",        "TerrainUTexture2",    "TerrainUTexture3",
                                "TerrainUMaterial1",       "TerrainUMaterialQualifier", "TerrainUMaterialSubtype",
                                "TerrainUExpression1",     "TerrainUExpression2", "TerrainUExpression3"};
    std::vector<QByteArray> processNames;
    for (int n = 1; n <= 3; ++n)
        for (const char* part : {"", "Qualifier", "Subtype", "Subclass1", "Subclass2", "Subclass3"})
            processNames.push_back("TerrainSGeo" + QByteArray::number(n) + part);
    std::vector<const char*> process;
    for (const QByteArray& name : processNames) process.push_back(name.constData());
    sql += "UPDATE tblPlotData SET TerrainSurficial = CASE WHEN TerrainPartialCoverFlag = 0 THEN '' ELSE '/' END || " +
           joined(surficial, 9) + ", TerrainUnderlying = " + joined(underlying, 9) +
           ", TerrainProcess = " + joined(process.data(), int(process.size())) + " WHERE TMP IS NOT NULL;\n";
    DetachTables(*db);
    db->close();
    return sql;
}

bench::Time runPlain(const QString& userPath, const QString& source, const QString& copyPath, const QByteArray& statements)
{
    return bench::seconds([&] {
               QFile::remove(copyPath);
               if (!QFile::copy(source, copyPath)) bench::die(nullptr, "copy the source");
               sqlite3* db = nullptr;
               if (sqlite3_open_v2(QFile::encodeName(userPath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
                   SQLITE_OK)
                   bench::die(db, "open");
               const QByteArray all = "PRAGMA foreign_keys = ON;\nATTACH DATABASE '" + QFile::encodeName(copyPath) +
                                      "' AS linked;\nBEGIN;\n" + statements + "COMMIT;\nDETACH DATABASE linked;\n";
               char* error = nullptr;
               if (sqlite3_exec(db, all.constData(), nullptr, nullptr, &error) != SQLITE_OK)
                   bench::die(db, error);
               sqlite3_close(db);
           });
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
    // The installation whose template names the columns a source must hold.
    QDir().mkpath(dir.filePath("install/system"));
    QFile::copy(QStringLiteral(KALTO5_SYSTEM_DIR "/template.mdb"), dir.filePath("install/system/template.mdb"));
    gInstallFolder = dir.filePath("install") + QLatin1Char('/');
    const QString source = bench::NewUserDatabase(dir, "source.mdb");
    {
        const DatabasePtr db = Database::open(source);
        bench::FillProjects(*db, kProjects, plots);
        std::printf("Source: %d projects, %d plots, %lld rows below them.\n", kProjects, plots,
                    db->scalar("SELECT (SELECT count(*) FROM tblMensuration) + (SELECT count(*) FROM tblCWDList) + "
                               "(SELECT count(*) FROM tblCWDPile) + (SELECT count(*) FROM tblTreeAttributesWildlife) + "
                               "(SELECT count(*) FROM tblMineralHorizons) + (SELECT count(*) FROM tblOrganicHorizons) + "
                               "(SELECT count(*) FROM tblWildlifeHabitatList) + (SELECT count(*) FROM tblVegLayer) + "
                               "(SELECT count(*) FROM tblVegSpecies) + (SELECT count(*) FROM tblVegExtraInfo)")
                        .toLongLong());
        db->close();
    }
    const QByteArray statements = plainStatements(bench::NewUserDatabase(dir, "statements.mdb"), source);

    std::vector<bench::Time> program;
    std::vector<bench::Time> plain;
    bench::Memory memory;
    for (int r = 0; r < repetitions; ++r) {
        {
            const QString user = bench::NewUserDatabase(dir, "user.mdb");
            gUserDatabase = Database::open(user);
            gUserDatabasePath = user;
            bool ran = false;
            program.push_back(bench::watchMemory(memory, [&] {
                return bench::seconds([&] { ran = exchange::ImportFile(exchange::Release5Import(), source); });
            }));
            if (!ran || gUserDatabase->scalar("SELECT count(*) FROM tblPlotData").toInt() != plots)
                bench::die(nullptr, "the import did not copy every plot");
            gUserDatabase->close();
            gUserDatabase.reset();
        }
        plain.push_back(runPlain(bench::NewUserDatabase(dir, "plain.mdb"), source, dir.filePath("copy.mdb"), statements));
        std::printf("run %d: program %.3f s (processor %.3f s), plain %.3f s (processor %.3f s)\n", r + 1,
                    program.back().elapsed, program.back().cpu, plain.back().elapsed, plain.back().cpu);
        std::fflush(stdout);
    }
    const bench::Time p = bench::median(program);
    const bench::Time q = bench::median(plain);
    std::printf("\nMedian of %d runs:\n| import of %d plots | program | plain SQLite | ratio |\n|---|---|---|---|\n",
                repetitions, plots);
    std::printf("| elapsed | %.3f s | %.3f s | %.2fx |\n", p.elapsed, q.elapsed, p.elapsed / q.elapsed);
    std::printf("| processor | %.3f s | %.3f s | %.2fx |\n", p.cpu, q.cpu, p.cpu / q.cpu);
    bench::printMemoryHeading(qPrintable(QStringLiteral("%1 plots").arg(plots)));
    bench::printMemory("release 5 import", memory);
    return 0;
}
