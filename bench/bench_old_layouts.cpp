// The 4.2 layout both ways beside the same work in plain SQLite, on copies
// of the same files, in the same run:
//   export  a user database of 100,000 plots (10 rows below each, a tenth
//           with a vegetation chain) written into a new file of the 4.2
//           layout: ExportTo42 (new file under a temporary name, links, the
//           notes fold, one transaction, rename) beside a file copy of
//           Template4.mdb opened with the user database ATTACHed for
//           reading only, and the same INSERT ... SELECT statements with the
//           same fold, in one transaction;
//   import  that 4.2 file (a row in each one-per-plot table, about 10 child
//           rows per plot) imported into an empty user database: ImportFile
//           with the 4.2 values beside a file copy, ATTACH and the same
//           statements (without the runner's counting and fitting) with the
//           same soil-notes rule, in one transaction.
// Each figure the median of several runs, elapsed and processor time; the
// peak resident memory of the program's runs beside them.
//
//   bench_old_layouts [plots] [repetitions]
#include "exchange/projects/OlderLayouts.h"
#include "exchange/projects/OlderReleaseImports.h"
#include "exchange/projects/Release42Export.h"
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
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using namespace kalto::db;
using namespace kalto::exchange;

namespace {

constexpr int kProjects = 20;
const QString kTemplate4 = QStringLiteral(KALTO5_SYSTEM_DIR "/Template4.mdb");

QString q(const QString& name) { return Database::quoteName(name); }

void exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) bench::die(db, error);
}

QString insert(const QString& target, QStringList into, QStringList select, const std::vector<MappedColumn>& columns,
               const QString& from)
{
    for (const MappedColumn& c : columns) {
        into << q(c.target);
        select << c.value;
    }
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4;\n")
        .arg(target, into.join(QStringLiteral(", ")), select.join(QStringLiteral(", ")), from);
}

// A rule computed row by row in plain SQLite: read the columns, write the
// result where it differs.
void rowByRow(sqlite3* db, const QString& select, const QString& write, const QStringList& names,
              const std::function<QVariant(const QVariantMap&)>& rule, bool onlyChanged)
{
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* put = nullptr;
    if (sqlite3_prepare_v2(db, select.toUtf8().constData(), -1, &read, nullptr) != SQLITE_OK) bench::die(db, "read");
    if (sqlite3_prepare_v2(db, write.toUtf8().constData(), -1, &put, nullptr) != SQLITE_OK) bench::die(db, "write");
    while (sqlite3_step(read) == SQLITE_ROW) {
        QVariantMap row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names[i], sqlite3_column_type(read, i + 1) == SQLITE_NULL
                                     ? QVariant()
                                     : QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, i + 1)))));
        const QVariant result = rule(row);
        if (onlyChanged ? result == row.value(names.front()) : result.isNull()) continue;
        const QByteArray text = result.toString().toUtf8();
        sqlite3_bind_text(put, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(put, 2, sqlite3_column_int64(read, 0));
        if (sqlite3_step(put) != SQLITE_DONE) bench::die(db, "write");
        sqlite3_reset(put);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(put);
}

QString columnList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& n : names) quoted << q(n);
    return quoted.join(QStringLiteral(", "));
}

bench::Time plainExport(const QString& user, const QString& target)
{
    return bench::seconds([&] {
        QFile::remove(target);
        if (!QFile::copy(kTemplate4, target)) bench::die(nullptr, "copy the template");
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // The statements run on the new file, the user database linked for reading only.
        sqlite3* db = bench::OpenPlain(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI);
        exec(db, "PRAGMA foreign_keys = ON; ATTACH DATABASE 'file:" +
                     QString::fromLatin1(QFile::encodeName(user).toPercentEncoding("/")) + "?mode=ro' AS linked; BEGIN;"
                 "CREATE TEMP TABLE TmpSoilNotes (PlotID INTEGER PRIMARY KEY, SoilNotes TEXT);"
                 "INSERT INTO main.tblProjectManager (TMP, ProjectName, Agency) SELECT ProjectID, ProjectName, Agency "
                 "FROM linked.tblProjectManager ORDER BY ProjectID;");
        rowByRow(db, "SELECT PlotID, " + columnList(kFoldedNotesColumns) + " FROM linked.tblPlotData",
                 "INSERT INTO temp.TmpSoilNotes (SoilNotes, PlotID) VALUES (?1, ?2)", kFoldedNotesColumns, FoldedSoilNotes,
                 false);
        const QString plots = "main.tblEnv AS p CROSS JOIN linked.tblPlotData AS s ON s.PlotID = p.TMP";
        const auto child = [](const QString& parent, const QString& table, const QString& key) {
            return QStringLiteral("main.%1 AS p CROSS JOIN linked.%2 AS s ON s.%3 = p.TMP").arg(parent, table, key);
        };
        QString sql = insert("main.tblEnv", {"ProjectID", "TMP"}, {"p.ProjectID", "s.PlotID"}, Export42Columns("tblEnv", "s"),
                             "main.tblProjectManager AS p CROSS JOIN linked.tblPlotData AS s ON s.ProjectID = p.TMP ORDER BY s.PlotID");
        sql += insert("main.tblSoil", {"PlotID", "SoilNotes"}, {"p.PlotID", "n.SoilNotes"}, Export42Columns("tblSoil", "s"),
                      plots + " LEFT JOIN temp.TmpSoilNotes AS n ON n.PlotID = s.PlotID");
        sql += insert("main.tblVegMain", {"PlotID"}, {"p.PlotID"}, Export42Columns("tblVegMain", "s"), plots);
        sql += insert("main.tblVegLayer", {"PlotID", "TMP"}, {"p.PlotID", "s.VegLayerID"}, Export42Columns("tblVegLayer", "s"),
                      child("tblEnv", "tblVegLayer", "PlotID"));
        sql += insert("main.tblVegSpecies", {"VegLayerID", "TMP"}, {"p.VegLayerID", "s.VegSpeciesID"},
                      Export42Columns("tblVegSpecies", "s"), child("tblVegLayer", "tblVegSpecies", "VegLayerID"));
        sql += insert("main.tblVegExtraInfo", {"VegSpeciesID"}, {"p.VegSpeciesID"}, Export42Columns("tblVegExtraInfo", "s"),
                      child("tblVegSpecies", "tblVegExtraInfo", "VegSpeciesID"));
        for (const QString t : {"tblMensuration", "tblOrganicHorizons", "tblMineralHorizons", "tblCWD", "tblCWDPile", "tblCWDList",
                                 "tblTreeAttributesWildlife", "tblWildlifeHabitat", "tblWildlifeHabitatList",
                                 "tblWildlifeHabitatUse", "tblWildlifeManagement"})
            sql += insert("main." + t, {"PlotID"}, {"p.PlotID"}, Export42Columns(t, "s"),
                          kOlderPlotHeaderTables.contains(t) ? plots : child("tblEnv", t, "PlotID"));
        exec(db, sql + "COMMIT; DROP TABLE temp.TmpSoilNotes; DETACH DATABASE linked;");
        sqlite3_close(db);
    });
}

bench::Time plainImport(const QString& user, const QString& source, const QString& copy)
{
    return bench::seconds([&] {
        QFile::remove(copy);
        if (!QFile::copy(source, copy)) bench::die(nullptr, "copy the source");
        sqlite3* db = bench::OpenPlain(user, SQLITE_OPEN_READWRITE);
        QString sql = "PRAGMA foreign_keys = ON; ATTACH DATABASE '" + copy + "' AS linked; BEGIN;"
                      "UPDATE tblProjectManager SET TMP = NULL WHERE TMP IS NOT NULL;"
                      "UPDATE tblPlotData SET TMP = NULL WHERE TMP IS NOT NULL;"
                      "UPDATE tblVegLayer SET TMP = NULL WHERE TMP IS NOT NULL;"
                      "UPDATE tblVegSpecies SET TMP = NULL WHERE TMP IS NOT NULL;"
                      "INSERT INTO tblProjectManager (TMP, ProjectName, Agency) SELECT ProjectID, ProjectName, Agency "
                      "FROM linked.tblProjectManager;";
        for (const char* form : {"Site", "Soil", "Mensuration", "ORLANTI", "Vegetation", "CWD", "Wildlife",
                                 "TreeAttributesForWildlife"})
            sql += QStringLiteral("INSERT INTO tblValidation (ProjectID, Form, Status) SELECT ProjectID, '%1', 0 "
                                  "FROM tblProjectManager WHERE TMP IS NOT NULL;")
                       .arg(QLatin1String(form));
        std::vector<MappedColumn> columns;
        for (const auto& [t, a] : {std::pair{"tblEnv", "e"}, std::pair{"tblSoil", "so"}, std::pair{"tblVegMain", "v"}})
            for (const MappedColumn& c : ImportColumns(OlderRelease::Release42, t, a)) columns.push_back(c);
        const QString plots = "tblProjectManager AS p CROSS JOIN linked.tblEnv AS e ON e.ProjectID = p.TMP "
                              "LEFT JOIN linked.tblSoil AS so ON so.PlotID = e.PlotID LEFT JOIN linked.tblVegMain AS v "
                              "ON v.PlotID = e.PlotID WHERE p.TMP IS NOT NULL AND ";
        sql += insert("tblPlotData", {"ProjectID", "TMP"}, {"p.ProjectID", "e.PlotID"}, columns, plots + "e.Orlanti <> 0 ORDER BY e.PlotID");
        sql += insert("tblPlotData", {"ProjectID", "TMP"}, {"p.ProjectID", "e.PlotID"}, columns,
                      plots + "(e.Orlanti IS NULL OR e.Orlanti = 0) ORDER BY e.PlotID");
        sql += "UPDATE tblPlotData SET TerrainUMaterialQualifier = TerrainUMaterialStatus1, TerrainSMaterialQualifier = "
               "TerrainSMaterialStatus1, TerrainSGeo1Qualifier = TerrainSGeoStatus1, TerrainSGeo2Qualifier = "
               "TerrainSGeoStatus2, TerrainSGeo3Qualifier = TerrainSGeoStatus3 WHERE TMP IS NOT NULL;";
        exec(db, sql);
        QStringList read{"SoilNotes"};
        read << kSoilNotesTerrainColumns;
        rowByRow(db, "SELECT PlotID, " + columnList(read) + " FROM tblPlotData WHERE TMP IS NOT NULL",
                 "UPDATE tblPlotData SET SoilNotes = ?1 WHERE PlotID = ?2", read, SoilNotesWithTerrain, true);
        sql.clear();
        for (const QString& t : kOlderPlotChildTables) {
            QString parent = "tblPlotData", key = "PlotID", carried;
            if (t == "tblVegLayer") carried = "VegLayerID";
            if (t == "tblVegSpecies") parent = "tblVegLayer", key = "VegLayerID", carried = "VegSpeciesID";
            if (t == "tblVegExtraInfo") parent = "tblVegSpecies", key = "VegSpeciesID";
            QStringList into{key}, select{"p." + key};
            if (!carried.isEmpty()) into << "TMP", select << "s." + carried;
            sql += insert(t, into, select, ImportColumns(OlderRelease::Release42, t, "s"),
                          QStringLiteral("%1 AS p CROSS JOIN linked.%2 AS s ON s.%3 = p.TMP WHERE p.TMP IS NOT NULL").arg(parent, t, key));
        }
        for (const QString& t : kOlderPlotHeaderTables) {
            QStringList set;
            for (const MappedColumn& c : ImportColumns(OlderRelease::Release42, t, "s")) set << q(c.target) + " = " + c.value;
            sql += QStringLiteral("UPDATE tblPlotData SET %1 FROM linked.%2 AS s WHERE s.PlotID = tblPlotData.TMP AND "
                                  "tblPlotData.TMP IS NOT NULL;")
                       .arg(set.join(", "), t);
        }
        sql += "UPDATE tblCWDList SET TreeSpp = 'X' WHERE TreeSpp = 'U' AND PlotID IN (SELECT PlotID FROM tblPlotData "
               "WHERE TMP IS NOT NULL); COMMIT; DETACH DATABASE linked;";
        exec(db, sql);
        sqlite3_close(db);
    });
}

void report(const char* what, int plots, int repetitions, const std::vector<bench::Time>& program,
            const std::vector<bench::Time>& plain)
{
    const bench::Time p = bench::median(program);
    const bench::Time q = bench::median(plain);
    std::printf("\nMedian of %d runs:\n| %s of %d plots | program | plain SQLite | ratio |\n|---|---|---|---|\n",
                repetitions, what, plots);
    std::printf("| elapsed | %.3f s | %.3f s | %.2fx |\n", p.elapsed, q.elapsed, p.elapsed / q.elapsed);
    std::printf("| processor | %.3f s | %.3f s | %.2fx |\n", p.cpu, q.cpu, p.cpu / q.cpu);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::setFailureHandler([](const QString& message) { bench::die(nullptr, qPrintable(message)); });
    const int plots = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    bench::LinkSystemDatabase(dir);
    // The installation the program finds its template in.
    QDir().mkpath(dir.filePath("install/system"));
    QFile::copy(kTemplate4, dir.filePath("install/system/Template4.mdb"));
    gInstallFolder = dir.filePath("install") + QLatin1Char('/');
    const QString user = bench::NewUserDatabase(dir, "user.mdb");
    {
        const DatabasePtr db = Database::open(user);
        bench::FillProjects(*db, kProjects, plots);
        db->close();
    }

    std::vector<bench::Time> program, plain;
    bench::Memory exportMemory, importMemory;
    const QString exported = dir.filePath("exported.mdb");
    for (int r = 0; r < repetitions; ++r) {
        QFile::remove(exported);
        gUserDatabase = Database::open(user);
        gUserDatabasePath = user;
        std::optional<QString> failure;
        program.push_back(
            bench::watchMemory(exportMemory, [&] { return bench::seconds([&] { failure = ExportTo42(exported); }); }));
        if (failure) bench::die(nullptr, qPrintable(*failure));
        gUserDatabase->close();
        gUserDatabase.reset();
        plain.push_back(plainExport(user, dir.filePath("plain42.mdb")));
        std::printf("export run %d: program %.3f s, plain %.3f s\n", r + 1, program.back().elapsed, plain.back().elapsed);
        std::fflush(stdout);
    }
    report("export to 4.2", plots, repetitions, program, plain);

    program.clear();
    plain.clear();
    for (int r = 0; r < repetitions; ++r) {
        {
            const QString target = bench::NewUserDatabase(dir, "import.mdb");
            gUserDatabase = Database::open(target);
            gUserDatabasePath = target;
            bool ran = false;
            program.push_back(bench::watchMemory(
                importMemory, [&] { return bench::seconds([&] { ran = ImportFile(Release42Import(), exported); }); }));
            if (!ran || gUserDatabase->scalar("SELECT count(*) FROM tblPlotData").toInt() != plots)
                bench::die(nullptr, "the import did not copy every plot");
            gUserDatabase->close();
            gUserDatabase.reset();
        }
        plain.push_back(plainImport(bench::NewUserDatabase(dir, "plain.mdb"), exported, dir.filePath("copy.mdb")));
        std::printf("import run %d: program %.3f s, plain %.3f s\n", r + 1, program.back().elapsed, plain.back().elapsed);
        std::fflush(stdout);
    }
    report("4.2 import", plots, repetitions, program, plain);
    bench::printMemoryHeading(qPrintable(QStringLiteral("%1 plots").arg(plots)));
    bench::printMemory("export to 4.2", exportMemory);
    bench::printMemory("4.2 import", importMemory);
    return 0;
}
