// Merging and splitting projects through the program beside the same
// work on plain SQLite, on copies of one file, in the same run: two projects
// of 5,000 plots merged (and the merge window's test of their duplicate plot
// numbers), one project of 10,000 plots split in two, each plot with about
// 20 rows below it.
//
// Three figures per operation, each the median of several runs on a fresh
// copy of the file:
//   program      MergeProjects / DuplicatePlotNumbers / SplitProject on the
//                engine layer;
//   plain        the same SQL text (the TMP clearing before and after, the
//                project rows and every INSERT ... SELECT) through the SQLite
//                C API in one transaction, foreign keys on, the file's own
//                guards in force; B's plots whose numbers A holds are found
//                by a plain comparison of the stored numbers through the
//                index on project and number, where the program compares
//                them as the crew reads them.
//                The test: the two saved queries made again and their join
//                on the stored numbers;
//   shell        that text run by the sqlite3 shell on the file, when the
//                shell is installed (its start-up included).
//
// The merge and its test also run on projects a quarter of the size, and
// the last lines give their times at the full size over those: four times
// the plots should cost about four times as much, not sixteen.
//
// With a count of other plots, the same operations run a second time on a
// file that also holds that many other plots in projects of the same size,
// and the last column gives each operation's time in the large file over
// its time in the small one: a copy should cost what it copies, not what
// the file holds.
//
// The peak resident memory of the program's runs is given for each.
//
//   bench_merge_split [plots-per-project] [repetitions] [other-plots]
//   bench_merge_split 50000 5          100,000 plots merged, 100,000 split
//   bench_merge_split 8000 5           and 2,000 against 8,000 a project
//   bench_merge_split 5000 5 90000     the two projects among 90,000 other plots
#include "projects/Merge.h"
#include "projects/Split.h"
#include "shell/PlotKeys.h"
#include "BenchDatabase.h"
#include "BenchMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using namespace kalto::db;

namespace {

double elapsed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) * 1e-9;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// Projects: A and B of `plots` plots each (a tenth of B's numbers are A's
// too), S of twice that many; the split's work tables list S's first half
// left and the rest right. Each plot has 20 rows below it.
struct Base {
    qint64 a = 0, b = 0, s = 0;
    int rowsPerPlot = 0;
};

Base build(Database& db, int plots)
{
    Base base;
    Transaction tx(db);
    const auto project = [&](const QString& name) {
        db.execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES (?, 0)", {name});
        return db.lastInsertId();
    };
    const auto addPlots = [&](qint64 projectId, int count, int firstNumber) {
        for (int i = 0; i < count; ++i) {
            db.execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Zone, SubZone, SiteSeries, Elevation, "
                       "SiteNotes) VALUES (?, ?, ?, 'IDF', 'dk', ?, ?, ?)",
                       {projectId, QStringLiteral("P%1").arg(firstNumber + i), i % 4 == 0 ? -1 : 0,
                        QStringLiteral("%1").arg(i % 9 + 1, 2, 10, QLatin1Char('0')), i % 2000,
                        QStringLiteral("Notes of plot %1").arg(i)});
            const qint64 plot = db.lastInsertId();
            int rows = 0;
            for (int t = 1; t <= 3; ++t, ++rows)
                db.execute("INSERT INTO tblMensuration (PlotID, TreeNUM, DBH, TreeSpp, Height) VALUES (?, ?, ?, 'FD', ?)",
                           {plot, t, 20.5 + t, 15.0 + t});
            for (int t = 1; t <= 2; ++t, ++rows)
                db.execute("INSERT INTO tblTreeAttributesWildlife (PlotID, TreeNum, TreeSpp, DBH) VALUES (?, ?, 'PL', ?)",
                           {plot, t, 30.0 + t});
            for (int t = 1; t <= 3; ++t, ++rows)
                db.execute("INSERT INTO tblCWDList (PlotID, TreeSpp, Diameter, DecayClass, PieceNumber) VALUES (?, 'CW', ?, 2, ?)",
                           {plot, 12.5 + t, t});
            db.execute("INSERT INTO tblCWDPile (PlotID, PileNumber, PileSizeLength) VALUES (?, 1, 4.5)", {plot});
            for (int t = 1; t <= 2; ++t)
                db.execute("INSERT INTO tblMineralHorizons (PlotID, Horizon, DepthUpper, DepthLower) VALUES (?, 'Bm', ?, ?)",
                           {plot, 10 * t, 10 * t + 10});
            db.execute("INSERT INTO tblOrganicHorizons (PlotID, Horizon, DepthUpper) VALUES (?, 'LF', 3)", {plot});
            db.execute("INSERT INTO tblWildlifeHabitatList (PlotID, WildlifeSpecies, Season) VALUES (?, 'M-ALAL', 'W')", {plot});
            db.execute("INSERT INTO tblWildlifeHabitatUse (PlotID, UseSpecies) VALUES (?, 'M-ALAL')", {plot});
            db.execute("INSERT INTO tblWildlifeManagement (PlotID, ManagementSpecies) VALUES (?, 'M-ALAL')", {plot});
            rows += 1 + 2 + 1 + 3;
            db.execute("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, 'A')", {plot});
            const qint64 layer = db.lastInsertId();
            ++rows;
            for (int sp = 0; sp < 2; ++sp) {
                db.execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)",
                           {layer, sp ? QStringLiteral("FDI") : QStringLiteral("PLI"), 10 + sp});
                db.execute("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (?, 'V', '1')",
                           {db.lastInsertId()});
                rows += 2;
            }
            base.rowsPerPlot = rows;
        }
    };
    base.a = project(QStringLiteral("A"));
    addPlots(base.a, plots, 1);
    base.b = project(QStringLiteral("B"));
    addPlots(base.b, plots, plots - plots / 10 + 1);
    base.s = project(QStringLiteral("S"));
    addPlots(base.s, 2 * plots, 1);
    for (const char* form : {"Site", "Soil", "Vegetation", "Mensuration"})
        for (const qint64 p : {base.a, base.b, base.s})
            db.execute("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, ?, 1)", {p, QString::fromLatin1(form)});
    const std::vector<ColumnDef> work = {{"PlotID", "LONG"},        {"PlotNumber", "VARCHAR(15)"}, {"QELUnit", "VARCHAR(30)"},
                                         {"Zone", "VARCHAR(4)"},    {"SubZone", "VARCHAR(8)"},    {"SiteSeries", "VARCHAR(5)"},
                                         {"StructuralStage", "VARCHAR(6)"}};
    db.createTable("TmpSplit1", work);
    db.createTable("TmpSplit2", work);
    const QString fill = "INSERT INTO %1 (PlotID, PlotNumber, Zone, SubZone, SiteSeries) SELECT PlotID, PlotNumber, Zone, "
                         "SubZone, SiteSeries FROM tblPlotData WHERE ProjectID = ? AND PlotID %2 ?";
    const qint64 middle = db.scalar("SELECT min(PlotID) + ? FROM tblPlotData WHERE ProjectID = ?", {plots, base.s}).toLongLong();
    db.execute(fill.arg("TmpSplit1", "<"), {base.s, middle});
    db.execute(fill.arg("TmpSplit2", ">="), {base.s, middle});
    tx.commit();
    return base;
}

// Adds projects of `plots` plots each, about `others` plots in all, each a
// copy of A as the merge makes it (A merged with itself), so the file grows
// as an archive does: whole projects with all their rows.
void addOtherProjects(Database& db, int plots, int others)
{
    const qint64 a = db.scalar("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = 'A'").toLongLong();
    int n = 1;
    for (int made = 0; made < others; made += plots, ++n)
        MergeProjects(db, a, a, QStringLiteral("Other %1").arg(n));
}

// The SQL text a merge or a split runs, for plain SQLite and the shell.
QByteArray clearTmp()
{
    QByteArray sql;
    for (const char* table : {"tblProjectManager", "tblPlotData", "tblVegLayer", "tblVegSpecies"})
        sql += QByteArray("UPDATE ") + table + " SET TMP = NULL WHERE TMP IS NOT NULL;\n";
    return sql;
}

QByteArray steps(const std::vector<CopyStep>& list)
{
    QByteArray sql;
    for (const CopyStep& s : list)
        sql += s.sql.toUtf8() + ";\n";
    return sql;
}

// The merge's statements with B's numbers compared as stored: the least an
// indexed comparison of the keys costs.
QByteArray plainKeyComparison(Database& db, QByteArray sql, qint64 a, qint64 b)
{
    const QString pairs = PlotPairsOfOneNumberSql(db, QString::number(a), QString::number(b));
    return sql.replace(QStringLiteral("s.PlotID NOT IN (SELECT B FROM (%1))").arg(pairs).toUtf8(),
                       QStringLiteral("NOT EXISTS (SELECT 1 FROM tblPlotData AS a WHERE a.ProjectID = %1 AND a.PlotNumber "
                                      "= s.PlotNumber)")
                           .arg(a)
                           .toUtf8());
}

// The merge window's test: both saved queries made again, then their join.
QByteArray testSql(qint64 a, qint64 b)
{
    return QStringLiteral("DROP VIEW IF EXISTS Project1qry;\nDROP VIEW IF EXISTS Project2qry;\n"
                          "CREATE VIEW Project1qry AS SELECT PlotNumber FROM tblPlotData WHERE ProjectID=%1;\n"
                          "CREATE VIEW Project2qry AS SELECT PlotNumber FROM tblPlotData WHERE ProjectID=%2;\n"
                          "SELECT Project1qry.PlotNumber FROM Project1qry INNER JOIN Project2qry "
                          "ON Project1qry.PlotNumber = Project2qry.PlotNumber;\n")
        .arg(a)
        .arg(b)
        .toUtf8();
}

QByteArray newProject(qint64 id, const char* name)
{
    return QStringLiteral("INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType, StemAnalysis) "
                          "VALUES (%1, '%2', 0, 0);\n")
        .arg(id)
        .arg(QLatin1String(name))
        .toUtf8();
}

double runPlain(const QString& path, const QByteArray& script)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        die("cannot open " + path);
    const QByteArray all = "PRAGMA foreign_keys = ON;\nBEGIN;\n" + script + "COMMIT;\n";
    char* error = nullptr;
    const double t = elapsed([&] {
        if (sqlite3_exec(db, all.constData(), nullptr, nullptr, &error) != SQLITE_OK)
            die(QStringLiteral("plain SQLite: %1").arg(QString::fromUtf8(error)));
    });
    sqlite3_close(db);
    return t;
}

double runShell(const QString& shell, const QString& path, const QByteArray& script)
{
    QProcess process;
    const QByteArray all = "PRAGMA foreign_keys = ON;\nBEGIN;\n" + script + "COMMIT;\n";
    const double t = elapsed([&] {
        process.start(shell, {QStringLiteral("-bail"), path});
        process.write(all);
        process.closeWriteChannel();
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            die("sqlite3 shell: " + QString::fromUtf8(process.readAllStandardError()));
    });
    return t;
}

struct Figures {
    std::vector<double> program, plain, shell;
    bench::Memory memory;
};

void print(const QString& operation, const Figures& f, const Figures* small = nullptr)
{
    const double program = medianOf(f.program);
    const double plain = medianOf(f.plain);
    std::printf("| %s | %.3f s | %.3f s | %.2fx |", qPrintable(operation), program, plain, program / plain);
    if (!f.shell.empty()) {
        const double shell = medianOf(f.shell);
        std::printf(" %.3f s | %.2fx |", shell, program / shell);
    }
    if (small)
        std::printf(" %.2fx |", program / medianOf(small->program));
    std::printf("\n");
    std::fflush(stdout);
}

struct Run {
    Figures merge, test, split;
};

constexpr int kTestRuns = 5;

// Each operation `repetitions` times on fresh copies of `basePath`.
Run measure(const QString& basePath, const Base& base, const QTemporaryDir& dir, const QString& shell, int repetitions)
{
    const auto fresh = [&](const QString& name) {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        QFile::copy(basePath, path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    };
    Run run;
    for (int r = 0; r < repetitions; ++r) {
        QByteArray mergeSql, splitSql;
        {
            DatabasePtr db = Database::open(fresh("merge.mdb"));
            // The test takes a few hundredths of a second, in which a commit
            // to a busy disk, or another program on the processors, weighs
            // much: it has several runs a repetition, the program's and
            // plain SQLite's in turn, so that a busy spell weighs on both.
            const QString testPlain = fresh("test-plain.mdb");
            QStringList duplicates;
            for (int t = 0; t < kTestRuns; ++t) {
                run.test.program.push_back(bench::watchMemory(run.test.memory, [&] {
                    return elapsed([&] { duplicates = DuplicatePlotNumbers(*db, base.a, base.b); });
                }));
                run.test.plain.push_back(runPlain(testPlain, testSql(base.a, base.b)));
            }
            if (r == 0)
                std::printf("The test lists %lld duplicate plot numbers.\n", qint64(duplicates.size()));
            qint64 made = 0;
            run.merge.program.push_back(bench::watchMemory(
                run.merge.memory, [&] { return elapsed([&] { made = MergeProjects(*db, base.a, base.b, "AB"); }); }));
            if (r == 0)
                std::printf("The merged project has %d plots.\n",
                            db->scalar("SELECT count(*) FROM tblPlotData WHERE ProjectID = ?", {made}).toInt());
            mergeSql = clearTmp() + newProject(made, "AB") +
                       plainKeyComparison(*db, steps(MergeSteps(*db, base.a, base.b, made)), base.a, base.b) + clearTmp();
            db->close();
        }
        {
            DatabasePtr db = Database::open(fresh("split.mdb"));
            std::pair<qint64, qint64> made;
            run.split.program.push_back(bench::watchMemory(
                run.split.memory, [&] { return elapsed([&] { made = SplitProject(*db, base.s, "S1", "S2"); }); }));
            splitSql = clearTmp() + newProject(made.first, "S1") + steps(SplitSteps(*db, base.s, "TmpSplit1", made.first)) +
                       clearTmp() + newProject(made.second, "S2") +
                       steps(SplitSteps(*db, base.s, "TmpSplit2", made.second)) + clearTmp();
            db->close();
        }
        run.merge.plain.push_back(runPlain(fresh("merge-plain.mdb"), mergeSql));
        run.split.plain.push_back(runPlain(fresh("split-plain.mdb"), splitSql));
        if (!shell.isEmpty()) {
            run.test.shell.push_back(runShell(shell, fresh("merge-shell.mdb"), testSql(base.a, base.b)));
            run.merge.shell.push_back(runShell(shell, fresh("merge-shell.mdb"), mergeSql));
            run.split.shell.push_back(runShell(shell, fresh("split-shell.mdb"), splitSql));
        }
    }
    for (const char* name : {"merge.mdb", "split.mdb", "merge-plain.mdb", "split-plain.mdb", "merge-shell.mdb", "split-shell.mdb",
                             "test-plain.mdb"})
        QFile::remove(dir.filePath(QLatin1String(name)));
    return run;
}

qint64 plotsIn(const QString& path)
{
    DatabasePtr db = Database::open(path);
    const qint64 n = db->scalar("SELECT count(*) FROM tblPlotData").toLongLong();
    db->close();
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int plots = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int repetitions = std::max(argc > 2 ? std::atoi(argv[2]) : 5, 1);
    const int others = argc > 3 ? std::atoi(argv[3]) : 0;
    // Large files belong under the temporary folder, and go with it.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_merge_split-XXXXXX"));
    bench::LinkSystemDatabase(dir);
    const QString basePath = bench::NewUserDatabase(dir, "base.mdb");
    Base base;
    {
        DatabasePtr db = Database::open(basePath);
        base = build(*db, plots);
        db->close();
    }
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    std::printf("Projects A and B of %d plots each (%d numbers shared), S of %d plots; %d rows below each plot.\n",
                plots, plots / 10, 2 * plots, base.rowsPerPlot);

    // The same at a quarter of the size, for the growth of the cost.
    const int quarterPlots = std::max(plots / 4, 1);
    Run quarter;
    {
        const QString quarterPath = bench::NewUserDatabase(dir, "quarter.mdb");
        Base quarterBase;
        {
            DatabasePtr db = Database::open(quarterPath);
            quarterBase = build(*db, quarterPlots);
            db->close();
        }
        quarter = measure(quarterPath, quarterBase, dir, shell, repetitions);
        QFile::remove(quarterPath);
    }

    const Run small = measure(basePath, base, dir, shell, repetitions);
    std::optional<Run> large;
    qint64 smallPlots = plotsIn(basePath), largePlots = 0;
    if (others > 0) {
        const QString largePath = dir.filePath("large.mdb");
        QFile::copy(basePath, largePath);
        QFile(largePath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            DatabasePtr db = Database::open(largePath);
            addOtherProjects(*db, plots, others);
            db->close();
        }
        largePlots = plotsIn(largePath);
        std::printf("The large file holds %lld plots, %.0f MB.\n", largePlots, QFileInfo(largePath).size() / 1e6);
        QFile::remove(basePath);
        large = measure(largePath, base, dir, shell, repetitions);
        QFile::remove(largePath);
    }

    std::printf("\nMedian of %d runs (the test: of %d), elapsed time:\n", repetitions, repetitions * kTestRuns);
    std::printf("| operation | program | plain SQLite | ratio |%s%s\n|---|---|---|---|%s%s\n",
                shell.isEmpty() ? "" : " sqlite3 shell | ratio |", large ? " large / small file |" : "",
                shell.isEmpty() ? "" : "---|---|", large ? "---|" : "");
    const QString in = QStringLiteral(" (file of %1 plots)");
    print("merge A + B" + in.arg(smallPlots), small.merge);
    print("test A, B" + in.arg(smallPlots), small.test);
    print("split S" + in.arg(smallPlots), small.split);
    if (large) {
        print("merge A + B" + in.arg(largePlots), large->merge, &small.merge);
        print("test A, B" + in.arg(largePlots), large->test, &small.test);
        print("split S" + in.arg(largePlots), large->split, &small.split);
    }

    std::printf("\nThe program's median elapsed time at %d and at %d plots a project:\n", quarterPlots, plots);
    std::printf("| operation | %d plots | %d plots | ratio |\n|---|---|---|---|\n", quarterPlots, plots);
    const auto growth = [](const char* operation, const Figures& from, const Figures& to) {
        const double a = medianOf(from.program);
        const double b = medianOf(to.program);
        std::printf("| %s | %.3f s | %.3f s | %.2fx |\n", operation, a, b, b / a);
    };
    growth("merge A + B", quarter.merge, small.merge);
    growth("test A, B", quarter.test, small.test);
    growth("split S", quarter.split, small.split);
    std::fflush(stdout);
    bench::printMemoryHeading(qPrintable(QStringLiteral("%1 plots merged, %2 split").arg(2 * plots).arg(2 * plots)));
    bench::printMemory(qPrintable("merge A + B" + in.arg(smallPlots)), small.merge.memory);
    bench::printMemory(qPrintable("test A, B" + in.arg(smallPlots)), small.test.memory);
    bench::printMemory(qPrintable("split S" + in.arg(smallPlots)), small.split.memory);
    if (large) {
        bench::printMemory(qPrintable("merge A + B" + in.arg(largePlots)), large->merge.memory);
        bench::printMemory(qPrintable("split S" + in.arg(largePlots)), large->split.memory);
    }
    return 0;
}
