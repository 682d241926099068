// The engine layer beside plain SQLite on the same file, in the same run:
// 100,000 plots in 100 projects inserted, walked and written through the
// engine (Database, Recordset and the program's own open path) and through
// the SQLite C API with statements prepared once and no type guards (the
// plain connection runs with triggers and CHECK constraints switched off).
// Prints one line per operation with both figures and their ratio.
//
// Each figure is the median of several runs (at least five, the inserts
// included); both elapsed time and the thread's processor time are printed,
// the latter being the steadier on a busy machine (writes wait for the disk,
// which only elapsed time shows).
//
// A read is set beside the least plain SQLite needs to give the same values:
// the keys and the five columns read, in the same order, through a statement
// that names only those; both sides take the same from each value and their
// sums are compared before the runs. The program's recordset reads the keys
// first and then only the columns asked for; opened again over a statement
// it walked before (as each timed run is), it reads the keys and the fields
// walked in one pass. The form's statement over every column of both tables,
// which plain SQLite would run to do what the form does without a
// recordset, is a second line. A third sets it beside plain SQLite reading
// the keys in one pass and the five columns in a second, the least a
// recordset that knows its rows (count, positions, bookmarks) on opening
// needs before the caller has said which fields it reads.
//
//   bench_engine_vs_sqlite [plots-per-project] [repetitions]
#include "platform/db/Recordset.h"
#include "projects/ProjectPlots.h"
#include "shell/UserDatabase.h"
#include "BenchDatabase.h"
#include "BenchTiming.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using namespace kalto::db;

using namespace kalto::bench;

namespace {

// A plain connection as an application without our guards would hold it.
sqlite3* openPlain(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) die(db, "open");
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    if (sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        die(db, "pragma");
    return db;
}

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) die(db, sql);
}

struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), -1, &s, nullptr) != SQLITE_OK) die(db, utf8.constData());
    }
    ~Stmt() { sqlite3_finalize(s); }
    int column(const char* name) const
    {
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            if (qstricmp(sqlite3_column_name(s, i), name) == 0) return i;
        return -1;
    }
};

const QString kInsertProject = QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES (?, 0)");
const QString kInsertPlot = QStringLiteral(
    "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Elevation, SiteNotes) VALUES (?, ?, 0, ?, ?)");
// Every full plot of the database, with its project's columns, as the forms read them.
const QString kAllPlots = QStringLiteral(
    "SELECT tblProjectManager.*, tblPlotData.* FROM tblProjectManager "
    "INNER JOIN tblPlotData ON tblProjectManager.ProjectID = tblPlotData.ProjectID "
    "WHERE (tblPlotData.Orlanti <> 0) = ? ORDER BY tblPlotData.PlotID");
// The program's plot recordset of one project (projects/ProjectPlots.cpp).
const QString kProjectPlots = QStringLiteral(
    "SELECT tblProjectManager.*, tblPlotData.* FROM tblProjectManager "
    "INNER JOIN tblPlotData ON tblProjectManager.ProjectID = tblPlotData.ProjectID "
    "WHERE tblProjectManager.ProjectID = ? AND (tblPlotData.Orlanti <> 0) = ? ORDER BY tblPlotData.PlotID");
const char* const kReadFields[] = {"PlotID", "PlotNumber", "Elevation", "SiteNotes", "ProjectName"};
// The same rows with only the values read, in the same order: the least a
// plain application needs for them.
const QString kAllPlotsRead = QStringLiteral(
    "SELECT tblPlotData.PlotID, tblPlotData.PlotNumber, tblPlotData.Elevation, tblPlotData.SiteNotes, "
    "tblProjectManager.ProjectName FROM tblProjectManager "
    "INNER JOIN tblPlotData ON tblProjectManager.ProjectID = tblPlotData.ProjectID "
    "WHERE (tblPlotData.Orlanti <> 0) = ? ORDER BY tblPlotData.PlotID");
const QString kProjectPlotsRead = QStringLiteral(
    "SELECT tblPlotData.PlotID, tblPlotData.PlotNumber, tblPlotData.Elevation, tblPlotData.SiteNotes, "
    "tblProjectManager.ProjectName FROM tblProjectManager "
    "INNER JOIN tblPlotData ON tblProjectManager.ProjectID = tblPlotData.ProjectID "
    "WHERE tblProjectManager.ProjectID = ? AND (tblPlotData.Orlanti <> 0) = ? ORDER BY tblPlotData.PlotID");
// The keys alone, as a recordset reads them on opening to know its rows.
const QString kProjectPlotKeys = QStringLiteral(
    "SELECT tblPlotData.PlotID FROM tblProjectManager "
    "INNER JOIN tblPlotData ON tblProjectManager.ProjectID = tblPlotData.ProjectID "
    "WHERE tblProjectManager.ProjectID = ? AND (tblPlotData.Orlanti <> 0) = ? ORDER BY tblPlotData.PlotID");
const QString kAllPlotKeys = QStringLiteral(
    "SELECT tblPlotData.PlotID FROM tblProjectManager "
    "INNER JOIN tblPlotData ON tblProjectManager.ProjectID = tblPlotData.ProjectID "
    "WHERE (tblPlotData.Orlanti <> 0) = ? ORDER BY tblPlotData.PlotID");
// What opening a project's plots gives: their count and the first row.
const QString kProjectPlotCount = QStringLiteral(
    "SELECT count(*) FROM tblPlotData WHERE ProjectID = ? AND (Orlanti <> 0) = ?");

struct Line {
    const char* operation;
    Time engine;
    Time plain;
    const char* unit;  // "s", "ms" or "rows/s" (then the times are of `rows` rows)
    int rows = 0;
};

// Runs each timed operation `runs` times, in turns, so that the machine's
// ups and downs fall on all of them alike. Each runs once more untimed just
// before it is timed: a side would otherwise find the processor's caches
// holding another's data, or its own connection's pages just read by one of
// its siblings (the plain lines share one connection), which favours
// whichever runs after a sibling.
void takeTurns(int runs, const std::vector<std::pair<std::vector<Time>*, std::function<void()>>>& operations)
{
    for (int r = 0; r < runs; ++r)
        for (const auto& [times, operation] : operations) {
            operation();
            times->push_back(seconds(operation));
        }
}

void print(const std::vector<Line>& lines)
{
    for (const bool cpu : {false, true}) {
        std::printf("\n%s\n| operation | engine | plain SQLite | ratio |\n|---|---|---|---|\n",
                    cpu ? "Processor time of every thread:" : "Elapsed time:");
        for (const Line& l : lines) {
            const double e = cpu ? l.engine.cpu : l.engine.elapsed;
            const double p = cpu ? l.plain.cpu : l.plain.elapsed;
            const bool rate = QByteArray(l.unit) == "rows/s";
            const double scale = QByteArray(l.unit) == "ms" ? 1000.0 : 1.0;
            std::printf("| %s | %.*f %s | %.*f %s | %.2fx |\n", l.operation, rate ? 0 : 3, rate ? l.rows / e : e * scale,
                        l.unit, rate ? 0 : 3, rate ? l.rows / p : p * scale, l.unit, e / p);
        }
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int plotsPerProject = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int repetitions = std::max(argc > 2 ? std::atoi(argv[2]) : 21, 5);
    // Each insert run fills the file with 100,000 plots; five are enough for a median.
    const int insertRuns = 5;
    const int projects = 100;
    const int plots = projects * plotsPerProject;

    const QString templatePath = QStringLiteral(KALTO5_SYSTEM_DIR "/template.mdb");
    QTemporaryDir dir;
    bench::LinkSystemDatabase(dir);
    const QString path = bench::NewUserDatabase(dir, QStringLiteral("big.mdb"));
    std::vector<Line> lines;

    // Bulk insert: plain first, on the fresh file; its rows are then removed
    // and the file vacuumed, so that the next run starts from the same state.
    // A second plain run keeps the file's type guards, to tell what the
    // guards cost from what the engine adds.
    sqlite3* plain = openPlain(path);
    const auto insertPlain = [&](sqlite3* c) {
        return seconds([&] {
            Stmt project(c, kInsertProject), plot(c, kInsertPlot);
            exec(c, "BEGIN");
            for (int p = 1; p <= projects; ++p) {
                const QByteArray name = QStringLiteral("Project %1").arg(p).toUtf8();
                sqlite3_bind_text(project.s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(project.s) != SQLITE_DONE) die(c, "insert project");
                sqlite3_reset(project.s);
                const qint64 id = sqlite3_last_insert_rowid(c);
                for (int i = 1; i <= plotsPerProject; ++i) {
                    const QByteArray number = QStringLiteral("%1-%2").arg(p).arg(i).toUtf8();
                    const QByteArray notes = QStringLiteral("Notes of plot %1").arg(i).toUtf8();
                    sqlite3_bind_int64(plot.s, 1, id);
                    sqlite3_bind_text(plot.s, 2, number.constData(), int(number.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_int(plot.s, 3, i % 3000);
                    sqlite3_bind_text(plot.s, 4, notes.constData(), int(notes.size()), SQLITE_TRANSIENT);
                    if (sqlite3_step(plot.s) != SQLITE_DONE) die(c, "insert plot");
                    sqlite3_reset(plot.s);
                }
            }
            exec(c, "COMMIT");
        });
    };
    const auto empty = [&] {
        exec(plain, "DELETE FROM tblPlotData; DELETE FROM tblProjectManager; DELETE FROM sqlite_sequence; VACUUM");
    };
    const auto insertGuarded = [&] {
        sqlite3* guarded = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &guarded, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) die(guarded, "open");
        exec(guarded, "PRAGMA foreign_keys = ON");
        const Time t = insertPlain(guarded);
        sqlite3_close_v2(guarded);
        return t;
    };

    DatabasePtr db = Database::open(path);
    qint64 project = 0;
    const auto insertEngine = [&] {
        return seconds([&] {
            Transaction tx(*db);
            for (int p = 1; p <= projects; ++p) {
                db->execute(kInsertProject, {QStringLiteral("Project %1").arg(p)});
                const qint64 id = db->lastInsertId();
                if (p == 50) project = id;
                for (int i = 1; i <= plotsPerProject; ++i)
                    db->execute(kInsertPlot, {id, QStringLiteral("%1-%2").arg(p).arg(i), i % 3000,
                                              QStringLiteral("Notes of plot %1").arg(i)});
            }
            tx.commit();
        });
    };
    // The three take turns on the emptied file; the engine's last rows stay
    // for the reads.
    std::vector<Time> plainInserts, guardedInserts, engineInserts;
    for (int r = 0; r < insertRuns; ++r) {
        plainInserts.push_back(insertPlain(plain));
        empty();
        guardedInserts.push_back(insertGuarded());
        empty();
        engineInserts.push_back(insertEngine());
        if (r + 1 < insertRuns) empty();
    }
    const Time plainInsert = median(plainInserts);
    const Time guardedInsert = median(guardedInserts);
    const Time engineInsert = median(engineInserts);
    lines.push_back({"insert 100,000 plots in one transaction, bound values", engineInsert, plainInsert, "rows/s", plots});
    lines.push_back({"the same, plain SQLite keeping the file's type guards", engineInsert, guardedInsert, "rows/s", plots});
    print(lines);

    // Walks: open the recordset (or run the statement) and read five fields of every row.
    // The field names are held as strings once, as a form holds them in its
    // controls' tags.
    const QStringList readFields{kReadFields[0], kReadFields[1], kReadFields[2], kReadFields[3], kReadFields[4]};
    // Both sides take the same from each value (a number's sign, a text's
    // length; the texts are ASCII, so characters and bytes agree), and their
    // sums are compared before the runs are timed.
    const auto text = [](const QVariant& v) { return v.isNull() ? 0 : v.toString().size() + 1; };
    auto walkEngine = [&](const std::function<RecordsetPtr()>& open) {
        qint64 sum = 0;
        RecordsetPtr rs = open();
        for (; !rs->eof(); rs->moveNext()) {
            sum += rs->value(readFields[0]).toLongLong() > 0;
            sum += text(rs->value(readFields[1]));
            sum += rs->value(readFields[2]).toLongLong() > 0;
            sum += text(rs->value(readFields[3]));
            sum += text(rs->value(readFields[4]));
        }
        return sum;
    };
    auto walkPlain = [&](Stmt& stmt, const QVariantList& params) {
        int columns[5];
        for (int i = 0; i < 5; ++i) columns[i] = stmt.column(kReadFields[i]);
        for (int i = 0; i < params.size(); ++i) sqlite3_bind_int64(stmt.s, i + 1, params[i].toLongLong());
        qint64 sum = 0;
        while (sqlite3_step(stmt.s) == SQLITE_ROW) {
            sum += sqlite3_column_int64(stmt.s, columns[0]) > 0;
            sum += sqlite3_column_bytes(stmt.s, columns[1]) + (sqlite3_column_text(stmt.s, columns[1]) != nullptr);
            sum += sqlite3_column_int64(stmt.s, columns[2]) > 0;
            sum += sqlite3_column_bytes(stmt.s, columns[3]) + (sqlite3_column_text(stmt.s, columns[3]) != nullptr);
            sum += sqlite3_column_bytes(stmt.s, columns[4]) + (sqlite3_column_text(stmt.s, columns[4]) != nullptr);
        }
        sqlite3_reset(stmt.s);
        return sum;
    };
    // What a recordset that knows its rows on opening needs at least: the
    // keys in one pass, then the fields read in a second.
    auto keysThenWalkPlain = [&](Stmt& keys, Stmt& stmt, const QVariantList& params) {
        for (int i = 0; i < params.size(); ++i) sqlite3_bind_int64(keys.s, i + 1, params[i].toLongLong());
        std::vector<qint64> held;
        while (sqlite3_step(keys.s) == SQLITE_ROW) held.push_back(sqlite3_column_int64(keys.s, 0));
        sqlite3_reset(keys.s);
        return qint64(held.size()) + walkPlain(stmt, params);
    };
    {
        Stmt oneProjectRead(plain, kProjectPlotsRead), oneProject(plain, kProjectPlots), oneProjectKeys(plain, kProjectPlotKeys);
        if (walkEngine([&] { return OpenFullPlots(db, project); }) != walkPlain(oneProjectRead, {project, 0}))
            die(plain, "the walks of one project read different values");
        std::vector<Time> e, p, pf, pk;
        takeTurns(repetitions, {
            {&e, [&] { walkEngine([&] { return OpenFullPlots(db, project); }); }},
            {&p, [&] { walkPlain(oneProjectRead, {project, 0}); }},
            {&pf, [&] { walkPlain(oneProject, {project, 0}); }},
            {&pk, [&] { keysThenWalkPlain(oneProjectKeys, oneProjectRead, {project, 0}); }},
        });
        lines.push_back({"open and walk one project (1,000 plots), reading 5 fields per row", median(e), median(p), "ms"});
        lines.push_back({"  the same, plain SQLite running the form's statement (every column)", median(e), median(pf), "ms"});
        lines.push_back({"  the same, plain SQLite reading the keys first, then the 5 fields (two passes)", median(e), median(pk), "ms"});
        Stmt count(plain, kProjectPlotCount);
        std::vector<Time> eo, po;
        for (int r = 0; r < repetitions; ++r) {
            eo.push_back(seconds([&] {
                RecordsetPtr rs = OpenFullPlots(db, project);
                for (const QString& f : readFields) rs->value(f);
            }));
            po.push_back(seconds([&] {
                for (Stmt* s : {&count, &oneProjectRead}) {
                    for (int i = 0; i < 2; ++i) sqlite3_bind_int64(s->s, i + 1, i == 0 ? project : 0);
                    if (sqlite3_step(s->s) != SQLITE_ROW) die(plain, "first row");
                    for (int c = 0; c < sqlite3_column_count(s->s); ++c) sqlite3_column_text(s->s, c);
                    sqlite3_reset(s->s);
                }
            }));
        }
        lines.push_back({"open one project's plots: their count and the first row's 5 fields", median(eo), median(po), "ms"});
    }
    {
        Stmt allRead(plain, kAllPlotsRead), all(plain, kAllPlots), allKeys(plain, kAllPlotKeys);
        const auto openAll = [&] {
            return Recordset::open(db, kAllPlots, {0}, {QStringLiteral("tblPlotData"), QStringLiteral("PlotID")});
        };
        if (walkEngine(openAll) != walkPlain(allRead, {0})) die(plain, "the walks of all plots read different values");
        std::vector<Time> e, p, pf, pk;
        takeTurns(std::max(5, repetitions / 4), {
            {&e, [&] { walkEngine(openAll); }},
            {&p, [&] { walkPlain(allRead, {0}); }},
            {&pf, [&] { walkPlain(all, {0}); }},
            {&pk, [&] { keysThenWalkPlain(allKeys, allRead, {0}); }},
        });
        lines.push_back({"open and walk all 100,000 plots, 5 fields per row", median(e), median(p), "s"});
        lines.push_back({"  the same, plain SQLite running the form's statement (every column)", median(e), median(pf), "s"});
        lines.push_back({"  the same, plain SQLite reading the keys first, then the 5 fields (two passes)", median(e), median(pk), "s"});
    }
    print(lines);

    // Opening: the program's path (classify, open, read the version, link
    // the system tables, bring the layout up to date, field catalogue)
    // against opening, attaching and reading the version record.
    db->close();
    db.reset();
    {
        const QByteArray attach = QStringLiteral("ATTACH DATABASE '%1' AS sys").arg(Database::systemDatabasePath()).toUtf8();
        std::vector<Time> e, p;
        for (int r = 0; r < repetitions; ++r) {
            e.push_back(seconds([&] {
                if (GetDatabaseKind(path) != kCurrentRelease) die(nullptr, "kind");
                DatabasePtr d = Database::open(path);
                ReadLayoutVersion(*d);
                d->relinkSystemTables();
                BringToCurrentLayout(*d);
                CopyFieldCatalogue(*d, templatePath);
                d->close();
            }));
            p.push_back(seconds([&] {
                sqlite3* c = nullptr;
                if (sqlite3_open_v2(path.toUtf8().constData(), &c, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) die(c, "open");
                exec(c, "PRAGMA foreign_keys = ON");
                exec(c, attach.constData());
                exec(c, "SELECT Version FROM main.UsysVersion LIMIT 1");
                sqlite3_close_v2(c);
            }));
        }
        lines.push_back({"open a user database along the program's open path", median(e), median(p), "ms"});
    }

    // One field written and committed, on the current plot of the project's recordset.
    db = Database::open(path);
    {
        RecordsetPtr rs = OpenFullPlots(db, project);
        rs->setAbsolutePosition(plotsPerProject / 2);
        const qint64 key = rs->bookmark();
        Stmt update(plain, QStringLiteral("UPDATE tblPlotData SET Elevation = ? WHERE PlotID = ?"));
        std::vector<Time> e, p;
        for (int r = 0; r < repetitions * 5; ++r) {
            // Each write changes the stored value.
            e.push_back(seconds([&] { rs->writeField(QStringLiteral("Elevation"), (2 * r) % 3000); }));
            p.push_back(seconds([&] {
                sqlite3_bind_int(update.s, 1, (2 * r + 1) % 3000);
                sqlite3_bind_int64(update.s, 2, key);
                if (sqlite3_step(update.s) != SQLITE_DONE) die(plain, "update");
                sqlite3_reset(update.s);
            }));
        }
        lines.push_back({"write one field (one commit)", median(e), median(p), "ms"});
    }
    db->close();
    sqlite3_close_v2(plain);
    print(lines);
    return 0;
}
