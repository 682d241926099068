// The site-index exchange beside the least plain SQLite needs for the same
// result, on the same file in the same run: a database of 100,000 plots with
// five trees each in two projects.
//
// Four figures, each the median of several runs, in elapsed and processor
// time (the steadier on a busy machine):
//   fill    "Export &All Projects": the work table filled and converted, the
//           grid bound and its first screen of rows read; plain: the same
//           statements, the keys and the first screen read;
//   write   the tree file written from the work table; plain: the same
//           bytes formatted from a plain SELECT and written;
//   step 1  the 500,000-line result file staged (and its shown rows kept);
//           plain: the lines cut with plain C, their shown rows kept through
//           one prepared INSERT and staged from there in one statement, in
//           one transaction;
//   step 2  the site indices written into the trees; plain: the same
//           statements.
//
// The peak resident memory of each program step is given beside them.
//
//   bench_siteindex [plots] [repetitions]
#include "exchange/siteindex/ResultFile.h"
#include "exchange/siteindex/TreeFile.h"
#include "platform/ui/DataGrid.h"
#include "BenchDatabase.h"
#include "BenchMemory.h"
#include "BenchTiming.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

using namespace kalto;
using namespace kalto::db;

namespace {

// Shared by fillProgram's cell reads and the LIMIT in fillPlain, so that both sides read the same
// number of rows; changing it keeps the two comparable.
constexpr int kScreenRows = 40;

// Fills the new database in three statements under one transaction. Plots come from a recursive
// counter, and their trees from joining every plot to the numbers 1 to 5. The counter yields its
// first row before its limit is tested, so a plots value of 0 or less still makes one plot.
void build(Database& db, int plots)
{
    Transaction tx(db);
    db.execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0), ('South', 0)");
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(plots);
    // Adding i % 2 to the lowest ProjectID relies on the two projects just inserted being the only
    // ones and having consecutive keys. Even i goes to the first and odd i to the second: i = 3
    // gives plot P3 in the second project with zone CWH. A third of the plots get CWH so that both
    // species suffixes in the fill step are used.
    db.execute(numbers + "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Zone) "
                         "SELECT (SELECT MIN(ProjectID) FROM tblProjectManager) + i % 2, 'P' || i, 0, "
                         "CASE WHEN i % 3 = 0 THEN 'CWH' ELSE 'IDF' END FROM n");
    // The join has no condition, so each plot meets every k. PlotID 1 with k = 3 gives species Fd,
    // age 20 + 10 = 30 and height 5 + 4 / 10.0 = 5.4. Ages run from 20 to 119, on both sides of
    // the limit of 50 that step 1 tests, and heights from 5.0 to 34.9. Dividing by 10.0 rather
    // than 10 keeps the decimal.
    db.execute("WITH RECURSIVE t(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM t WHERE k < 5) "
               "INSERT INTO tblMensuration (PlotID, TreeSpp, AgeBH, TotalHtCalc) "
               "SELECT PlotID, CASE (PlotID + k) % 4 WHEN 0 THEN 'Fd' WHEN 1 THEN 'Sx' WHEN 2 THEN 'Pl' ELSE 'At' END, "
               "20 + (PlotID * 7 + k) % 100, 5 + ((PlotID + k) % 300) / 10.0 FROM tblPlotData, t");
    tx.commit();
}

// Ends the process at the first failing statement, so that no figure is printed for plain work
// that was only partly done.
void execPlain(sqlite3* plain, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(plain, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
        std::exit(1);
    }
}

// --- fill ---------------------------------------------------------------------------

void fillProgram(const DatabasePtr& db)
{
    exchange::FillTreeList(*db, std::nullopt);
    // The grid is a local, so creating it, binding it and destroying it all fall within the time
    // measured for fill.
    ui::DataGrid grid;
    ui::RecordSource source;
    source.database = db;
    source.sql = exchange::TreeListGridSql();
    source.baseTable = QStringLiteral("tmpBramtorExport");
    source.keyColumn = exchange::kTreeListKey;
    grid.setRecordSource(source);
    // The second bound covers a small database whose grid has fewer rows than a screen. The text
    // itself is not needed; asking for it makes the grid produce the values a user would see.
    for (int r = 0; r < kScreenRows && r < grid.rows(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            (void)grid.cellText(r, c);
}

void fillPlain(sqlite3* plain)
{
    // Emptying, filling and converting share one transaction, so the other connection sees either
    // the old rows or the finished ones. The two reads come after the commit.
    execPlain(plain, "BEGIN");
    execPlain(plain, "DELETE FROM tmpBramtorExport");
    // The ORDER BY matters beyond this statement: rows get ascending rowids in that order, and the
    // later reads here and in writePlain sort by rowid alone. COALESCE counts a null flag as 0, so
    // the trees from build, which sets neither flag, are kept.
    execPlain(plain,
              "INSERT INTO tmpBramtorExport (ProjectID, ProjectName, Zone, PlotNumber, MensurationID, TreeSpp, AgeBH, "
              "TotalHtCalc) SELECT tblPlotData.ProjectID, tblProjectManager.ProjectName, tblPlotData.Zone, "
              "tblPlotData.PlotNumber, tblMensuration.MensurationID, tblMensuration.TreeSpp, tblMensuration.AgeBH, "
              "tblMensuration.TotalHtCalc FROM tblProjectManager INNER JOIN tblPlotData ON tblProjectManager.ProjectID = "
              "tblPlotData.ProjectID INNER JOIN tblMensuration ON tblPlotData.PlotID = tblMensuration.PlotID "
              "WHERE COALESCE(tblMensuration.SummaryDataFlag, 0) = 0 AND COALESCE(tblProjectManager.StemAnalysis, 0) = 0 "
              "AND tblMensuration.TreeSpp IS NOT NULL AND tblMensuration.TreeSpp <> '' ORDER BY "
              "tblProjectManager.ProjectName, tblPlotData.PlotNumber, tblMensuration.MensurationID, tblMensuration.TreeSpp");
    // Only species found in the conversion list change: a listed Fd becomes Fdc in zone CWH and
    // Fdi in IDF. COLLATE BINARY makes the zone test case-sensitive whatever the column's own
    // collation. A null zone matches nothing and falls to the ELSE, giving i.
    execPlain(plain, "UPDATE tmpBramtorExport SET TreeSpp = substr(TreeSpp, 1, 2) || CASE WHEN Zone COLLATE BINARY IN "
                     "('MH', 'CWH', 'CDF') THEN 'c' ELSE 'i' END WHERE TreeSpp IN (SELECT ConvertSpp4Bramtor FROM "
                     "USysTableOfListsMen WHERE ConvertSpp4Bramtor IS NOT NULL)");
    // Has to follow the suffix statement. A listed Sx has already become Sxc or Sxi there and is
    // left alone here; run first, this would turn it into Sw before the list was consulted.
    execPlain(plain, "UPDATE tmpBramtorExport SET TreeSpp = 'Sw' WHERE TreeSpp = 'Sx' OR TreeSpp = 'Sxw'");
    execPlain(plain, "COMMIT");
    // Reads every key, then one screen of full rows, as the counterpart of binding the grid and
    // reading its first cells.
    bench::RunPlain(plain, "SELECT rowid FROM tmpBramtorExport ORDER BY rowid");
    bench::RunPlain(plain, QStringLiteral("SELECT * FROM tmpBramtorExport ORDER BY rowid LIMIT %1").arg(kScreenRows));
}

// --- write --------------------------------------------------------------------------

void writeProgram(const DatabasePtr& db, const QString& path)
{
    QString error;
    if (!exchange::WriteTreeFile(*db, path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
}

void writePlain(sqlite3* plain, const QString& path)
{
    // Binary mode keeps the explicit CR LF written below as it is on every platform.
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(plain,
                       "SELECT ProjectName, PlotNumber, MensurationID, TreeSpp, AgeBH, TotalHtCalc FROM "
                       "tmpBramtorExport ORDER BY rowid",
                       -1, &s, nullptr);
    // A usual record takes 20 + 15 + 10 + 4 + 6 + 8 characters and the line end, 65 bytes. Numbers
    // wider than their columns would lengthen it, but even the longest 64-bit key and int still
    // fit.
    char line[128];
    while (sqlite3_step(s) == SQLITE_ROW) {
        char height[16] = "";
        // A null height leaves the string empty and prints as eight blanks, not as zero. A height
        // of 5.4 becomes 05.40, then is padded on the left to eight characters.
        if (sqlite3_column_type(s, 5) != SQLITE_NULL)
            std::snprintf(height, sizeof height, "%05.2f", sqlite3_column_double(s, 5));
        // The precisions cut texts that are too long as well as padding short ones, so the fields
        // start at columns 0, 20, 35, 45, 49 and 55, where step1Plain cuts them. The text pointers
        // hold only until the next step of the statement, so the line is formatted before that.
        const int n = std::snprintf(line, sizeof line, "%20.20s%15.15s%10lld%4.4s%6d%8s\r\n",
                                    reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                    reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                                    sqlite3_column_int64(s, 2), reinterpret_cast<const char*>(sqlite3_column_text(s, 3)),
                                    sqlite3_column_int(s, 4), height);
        std::fwrite(line, 1, size_t(n), out);
    }
    sqlite3_finalize(s);
    std::fclose(out);
}

// --- step 1 -------------------------------------------------------------------------

// The result file: each line of the tree file with two site indices.
void makeResultFile(const QString& treeFile, const QString& resultFile)
{
    QFile in(treeFile);
    QFile out(resultFile);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        bench::die(nullptr, "result file");
    // A line at a time, so that the bench's own memory stays small.
    while (!in.atEnd()) {
        const QByteArray line = in.readLine();
        // The line still carries its CR LF, which is chopped off before the indices are added and
        // then written again. 63 characters plus two fields of eight make 79, with the indices at
        // columns 63 and 71. A line holding only its line end is dropped.
        if (line.size() > 2)
            out.write(line.chopped(2) + "    18.5    21.0\r\n");
    }
}

void step1Program(const DatabasePtr& db, const QString& resultFile)
{
    const exchange::ResultTables tables{QStringLiteral("BenchIncoming"), QStringLiteral("BenchMessages")};
    const exchange::ReadOutcome outcome = exchange::ReadResultFile(*db, resultFile, tables);
    if (!outcome.read)
        bench::die(nullptr, "step 1");
}

// The lines cut with plain C, every tree line kept for the window in a
// table of the connection's own (its texts trimmed), then staged from there
// in one statement, as the program does.
void step1Plain(sqlite3* plain, const QString& resultFile)
{
    // A TEMP table belongs to this connection and outlives the call, so only the first run creates
    // it and later runs just empty it.
    execPlain(plain, "CREATE TEMP TABLE IF NOT EXISTS PlainIncoming (RowKey INTEGER PRIMARY KEY, Project TEXT, "
                     "PlotNumber TEXT, MensurationID INTEGER, Species TEXT, BHAge INTEGER, TotalHeight TEXT, "
                     "SiteIndex1 TEXT, SiteIndex2 TEXT, Chosen REAL)");
    execPlain(plain, "BEGIN");
    // TmpBramtor is shared with the program's connection; without this, rows staged before would
    // stay beside the new ones and step 2 would meet trees twice.
    execPlain(plain, "DELETE FROM TmpBramtor");
    execPlain(plain, "DELETE FROM temp.PlainIncoming");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(plain, "INSERT INTO temp.PlainIncoming (Project, PlotNumber, MensurationID, Species, BHAge, "
                              "TotalHeight, SiteIndex1, SiteIndex2, Chosen) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &s, nullptr);
    FILE* in = std::fopen(QFile::encodeName(resultFile).constData(), "rb");
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        // 79 is the end of the last field, 71 + 8, so every cut below stays inside the text that
        // was read. The length is tested first, which also makes looking at the second character
        // valid.
        if (std::strlen(line) < 79 || line[1] == '*')
            continue;
        // The widest field has 20 characters, which leaves room for the terminating zero. Each
        // field has a slot of its own because the bound texts must all exist together when the row
        // is inserted.
        char fields[8][24];
        // Each field trimmed of its blanks; bound as text.
        const auto cut = [&](int slot, int from, int width) {
            const char* p = line + from;
            const char* e = p + width;
            while (p < e && *p == ' ')
                ++p;
            while (e > p && e[-1] == ' ')
                --e;
            // In an all-blank field the two pointers meet, so nothing is copied and the slot
            // becomes an empty string.
            std::memcpy(fields[slot], p, size_t(e - p));
            fields[slot][e - p] = 0;
            return fields[slot];
        };
        // Cut before the other fields so that a line without a positive first index is skipped
        // early; a blank field reads as 0 and is skipped too.
        const double si1 = std::atof(cut(6, 63, 8));
        if (si1 <= 0)
            continue;
        const double si2 = std::atof(cut(7, 71, 8));
        const int age = std::atoi(cut(4, 49, 6));
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying. That holds because the
        // slots stay unchanged until the step below, and every parameter is bound again before the
        // next one.
        sqlite3_bind_text(s, 1, cut(0, 0, 20), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, cut(1, 20, 15), -1, SQLITE_STATIC);
        sqlite3_bind_int64(s, 3, std::atol(cut(2, 35, 10)));
        sqlite3_bind_text(s, 4, cut(3, 45, 4), -1, SQLITE_STATIC);
        sqlite3_bind_int(s, 5, age);
        sqlite3_bind_text(s, 6, cut(5, 55, 8), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 7, fields[6], -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 8, fields[7], -1, SQLITE_STATIC);
        // The second index is taken up to age 50 if it is positive, otherwise the first. With 18.5
        // and 21.0, age 30 gives 21.0 and age 51 gives 18.5. The cast through float rounds the
        // value to single precision before it is stored.
        sqlite3_bind_double(s, 9, double(float(age <= 50 && si2 > 0 ? si2 : si1)));
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    std::fclose(in);
    sqlite3_finalize(s);
    // RowKey was assigned in reading order, so sorting by it stages the trees in the order of the
    // file.
    execPlain(plain, "INSERT INTO TmpBramtor (PlotNumber, TreeSiteIndex, MensurationID) SELECT PlotNumber, Chosen, "
                     "MensurationID FROM temp.PlainIncoming ORDER BY RowKey");
    execPlain(plain, "COMMIT");
}

// --- step 2 -------------------------------------------------------------------------

void step2Program(const DatabasePtr& db)
{
    exchange::UpdateTreeSiteIndices(*db);
}

void step2Plain(sqlite3* plain)
{
    execPlain(plain, "BEGIN");
    // A tree is updated only if both its key and its plot's number match the staged row, so a
    // known key under another plot number changes nothing. Repeated runs write the same values
    // again, which keeps the work alike.
    execPlain(plain, "UPDATE tblMensuration SET TreeSiteIndex = TmpBramtor.TreeSiteIndex FROM TmpBramtor, tblPlotData "
                     "WHERE tblMensuration.MensurationID = TmpBramtor.MensurationID AND tblPlotData.PlotID = "
                     "tblMensuration.PlotID AND tblPlotData.PlotNumber = TmpBramtor.PlotNumber");
    // Counts the staged rows that the update could not match, using the same two conditions,
    // before the transaction ends.
    bench::RunPlain(plain, "SELECT COUNT(*) FROM TmpBramtor WHERE NOT EXISTS (SELECT 1 FROM tblMensuration INNER JOIN "
                           "tblPlotData ON tblPlotData.PlotID = tblMensuration.PlotID WHERE tblMensuration.MensurationID "
                           "= TmpBramtor.MensurationID AND tblPlotData.PlotNumber = TmpBramtor.PlotNumber)");
    execPlain(plain, "COMMIT");
}

// The ratios are program over plain, so a value above 1 means that the program took longer.
void report(const char* what, const bench::Time& program, const bench::Time& plain)
{
    std::printf("%-8s program %8.3f s (cpu %8.3f)   plain %8.3f s (cpu %8.3f)   ratio %5.2f (cpu %5.2f)\n", what,
                program.elapsed, program.cpu, plain.elapsed, plain.cpu, program.elapsed / plain.elapsed,
                program.cpu / plain.cpu);
}

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is constructed, as Qt chooses its platform plugin there;
    // no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int plots = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    bench::LinkSystemDatabase(dir);
    const QString path = bench::NewUserDatabase(dir, QStringLiteral("bench.mdb"));
    const DatabasePtr db = Database::open(path);
    build(*db, plots);
    exchange::CreateTmpBramtorTable(*db);
    sqlite3* plain = bench::OpenPlain(path, SQLITE_OPEN_READWRITE);
    // Both connections write to the same file. A plain statement that finds it locked waits up to
    // five seconds instead of failing at once, which execPlain would turn into an exit.
    sqlite3_busy_timeout(plain, 5000);
    std::printf("%d plots, %lld trees, medians of %d\n", plots,
                db->scalar("SELECT COUNT(*) FROM tblMensuration").toLongLong(), repetitions);

    const QString treeFile = dir.filePath("trees.in");
    const QString plainTreeFile = dir.filePath("plain.in");
    const QString resultFile = dir.filePath("trees.out");
    // Index 0 is fill, 1 write, 2 step 1 and 3 step 2, in both arrays, in memory and in names
    // below.
    std::vector<bench::Time> program[4], plainTimes[4];
    bench::Memory memory[4];
    // The order is fixed, as each step uses what the one before left: the work table, the tree
    // file, then the staged rows. The plain side runs second in each pair and refills the shared
    // tables, so both sides of the write step read the rows of fillPlain, and both sides of step 2
    // start after step1Plain has staged its own.
    for (int i = 0; i < repetitions; ++i) {
        // The timer sits inside the memory watch, so starting and ending the watch is not counted
        // in the time.
        program[0].push_back(bench::watchMemory(memory[0], [&] { return bench::seconds([&] { fillProgram(db); }); }));
        plainTimes[0].push_back(bench::seconds([&] { fillPlain(plain); }));
        program[1].push_back(
            bench::watchMemory(memory[1], [&] { return bench::seconds([&] { writeProgram(db, treeFile); }); }));
        plainTimes[1].push_back(bench::seconds([&] { writePlain(plain, plainTreeFile); }));
        // Made once and outside any timing. The trees and their keys do not change between runs,
        // so the first run's file serves all later ones.
        if (i == 0)
            makeResultFile(treeFile, resultFile);
        program[2].push_back(
            bench::watchMemory(memory[2], [&] { return bench::seconds([&] { step1Program(db, resultFile); }); }));
        plainTimes[2].push_back(bench::seconds([&] { step1Plain(plain, resultFile); }));
        program[3].push_back(bench::watchMemory(memory[3], [&] { return bench::seconds([&] { step2Program(db); }); }));
        plainTimes[3].push_back(bench::seconds([&] { step2Plain(plain); }));
    }
    const char* names[] = {"fill", "write", "step 1", "step 2"};
    for (int k = 0; k < 4; ++k)
        report(names[k], bench::median(program[k]), bench::median(plainTimes[k]));
    bench::printMemoryHeading(qPrintable(QStringLiteral("%1 plots").arg(plots)));
    for (int k = 0; k < 4; ++k)
        bench::printMemory(names[k], memory[k]);
    sqlite3_close(plain);
    return 0;
}
