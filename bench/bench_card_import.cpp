// The card imports beside the least plain SQLite needs for the same result,
// on the same file in the same run:
//   env   a four-card environment file of N records (82-byte lines, about
//         32 MB for 100,000) loaded into a project where half of its plot
//         numbers are earlier card-import plots; plain: the same fields cut
//         and staged through one prepared INSERT in one transaction, the
//         staged numbers joined with the plots by NOCASE alone, then the
//         same set statements;
//   veg   a vegetation file of N plots, two lines of six species each,
//         loaded into a project holding half of those plots; plain: the
//         same rows staged through one prepared INSERT, joined by NOCASE,
//         then the same set statements.
// Each figure is the median of the repetitions, in elapsed and processor
// time; each run starts from a fresh copy of the same database. The peak
// resident memory of the program's runs is given beside them.
//
//   bench_card_import [records] [repetitions]
#include "exchange/siteindex/EnvCardImport.h"
#include "exchange/siteindex/FixedColumns.h"
#include "exchange/siteindex/VegCardImport.h"
#include "BenchDatabase.h"
#include "BenchMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

using namespace kalto;
using namespace kalto::db;
using kalto::bench::die;

namespace {

// Overwrites the line from column `first`, counted from 1 as on the cards, so column 8 is index 7.
// The text replaces as many characters as it has, which keeps the later columns in place. The line
// is taken by value, so a card template can be used again for the next record.
QByteArray put(QByteArray line, int first, const QByteArray& text)
{
    line.replace(first - 1, text.size(), text);
    return line;
}

// Right-aligned in the seven plot columns: 'E' and 42 give four blanks and "E42". Numbers up to
// 999999 fit; a longer one would run into column 8.
QByteArray plotNumber(char prefix, int i)
{
    return (prefix + QByteArray::number(i)).rightJustified(7, ' ');
}

// Builds the four cards once as 80-column templates and changes only the plot number, columns 1 to
// 7, for each record. With the line ends a record takes 4 * 82 = 328 bytes. The numbers run from
// E0 without repeats, so no record replaces another when the file is loaded.
void writeEnvFile(const QString& path, int records)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        die(nullptr, "write the environment file");
    const QByteArray card1 = put(put(put(put(put(put(QByteArray(80, ' '), 8, "IDF mw1"), 16, "LAKE"), 32, "1234512"), 39,
                                         "523015"),
                                     45, " 850 10180"),
                                 61, "  4 C");
    QByteArray card2(80, ' ');
    // The pieces lie end to end from column 8, so a text of another length would overwrite its
    // neighbour or leave a gap. The last one holds ten values of three characters and fills
    // columns 50 to 79.
    for (const auto& [column, text] : std::initializer_list<std::pair<int, const char*>>{
             {8, "BRDYBR  "}, {16, "SiL   "}, {22, " 60"}, {25, "R"}, {26, " 40"}, {29, " 30"}, {32, "MW"},
             {34, "5.5"}, {37, "MOR "}, {41, "  4"}, {44, "5.0"}, {47, "CL "}, {50, " 10  5  2  3 70  0 40 20 30 50"}})
        card2 = put(card2, column, text);
    const QByteArray card3 = put(put(put(QByteArray(80, ' '), 8, "120"), 23, "B17"), 35, "C21");
    const QByteArray card4 = put(QByteArray(80, ' '), 8, "   A9 B   800 351 24 520  6");
    QByteArray chunk;
    for (int i = 0; i < records; ++i) {
        const QByteArray plot = plotNumber('E', i);
        chunk += put(card1, 1, plot) + "\r\n" + put(card2, 1, plot) + "\r\n" + put(card3, 1, plot) + "\r\n" +
                 put(card4, 1, plot) + "\r\n";
        // Written out in pieces of about 1 MB, so the whole file is never held in memory; the rest
        // follows after the loop.
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
}

// Writes lines of 7 plot columns, 1 layer column and six groups of 12, which is 80 columns. A
// group is the species in 8, the cover in 2 and one column each for the "a" and "b". Within a
// layer the six species differ, so no plot, layer and species occur twice.
void writeVegFile(const QString& path, int plots)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        die(nullptr, "write the vegetation file");
    const char* trees[] = {"Ba", "RUBUS", "SALIX", "VACCINI", "LYCOPOD", "SELAGIN"};
    const char* herbs[] = {"CALARUB", "LINNBOR", "RUBUS", "VACCINI", "SALIX", "LYCOPOD"};
    QByteArray chunk;
    for (int i = 0; i < plots; ++i) {
        // Left-aligned here, unlike on the environment cards; the reader has to trim blanks on
        // either side.
        const QByteArray plot = plotNumber('V', i).trimmed().leftJustified(7, ' ');
        for (const auto& [layer, species] : {std::pair{'1', trees}, std::pair{'6', herbs}}) {
            QByteArray line = plot + layer;
            // The cover runs from 5 to 64 and so fits its two columns: plot 58 with g = 3 gives 5
            // + 61 % 60 = 6, written with a leading blank.
            for (int g = 0; g < 6; ++g)
                line += QByteArray(species[g]).leftJustified(8, ' ') + QByteArray::number(5 + (i + g) % 60).rightJustified(2, ' ') +
                        "ab";
            chunk += line + "\r\n";
        }
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
}

// The base database: one project, half of the file's plot numbers in it.
QString buildBase(const QTemporaryDir& dir, int records, char prefix, bool cardPlots)
{
    const QString path = bench::NewUserDatabase(dir, QStringLiteral("base-%1.mdb").arg(QLatin1Char(prefix)));
    const DatabasePtr db = Database::open(path);
    Transaction tx(*db);
    db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Cards', 0)");
    // Stores the even numbers only: 10 records give 0, 2, 4, 6 and 8, so half of the file meets a
    // stored plot and half is new. ImportFlag decides what happens to the stored ones: envPlain
    // drops staged records whose plot has 0 or null there, so the environment base needs -1.
    db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 2 FROM n WHERE i + 2 < %1) "
                               "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, ImportFlag) "
                               "SELECT (SELECT min(ProjectID) FROM tblProjectManager), '%2' || i, 0, %3 FROM n")
                    .arg(records)
                    .arg(QLatin1Char(prefix))
                    .arg(cardPlots ? -1 : 0));
    // Starts at Status 1, so that the reset to 0 at the end of envPlain has a row to change.
    db->execute("INSERT INTO tblValidation (ProjectID, Form, Status) SELECT ProjectID, 'Site', 1 FROM tblProjectManager");
    tx.commit();
    // Closed before any copy is made, since freshCopy takes the database file alone.
    db->close();
    return path;
}

// Gives a run its own file, because an import changes the database and a second run on it would
// find all plots present. An older file of that name goes first, as QFile::copy does not
// overwrite.
QString freshCopy(const QTemporaryDir& dir, const QString& base, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(base, path))
        die(nullptr, "copy the base database");
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Prepares, runs and finalises one statement that returns no rows; a row coming back counts as a
// failure. Preparing it only when its turn comes lets it name a table an earlier statement
// created. The project ID is bound only where the SQL has a parameter, and ?1 used several times
// is still one parameter.
void execPlain(sqlite3* plain, const QString& sql, qint64 projectId = 0)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(plain, utf8.constData(), int(utf8.size()), &s, nullptr) != SQLITE_OK)
        bench::die(plain, utf8.constData());
    if (sqlite3_bind_parameter_count(s) > 0)
        sqlite3_bind_int64(s, 1, projectId);
    if (sqlite3_step(s) != SQLITE_DONE)
        bench::die(plain, utf8.constData());
    sqlite3_finalize(s);
}

// An empty field becomes NULL, which is what the later "IS NULL" deletes look for. SQLite takes
// its own copy of the text, because callers pass buffers that are gone before the statement is
// stepped.
void bindField(sqlite3_stmt* s, int index, QByteArrayView text)
{
    if (text.isEmpty())
        sqlite3_bind_null(s, index);
    else
        sqlite3_bind_text(s, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// --- env ---------------------------------------------------------------------------

void envProgram(const QString& dbPath, const QString& card, const QString& log)
{
    // Opening and closing the database belong to the timed work, here as on the plain side.
    const DatabasePtr db = Database::open(dbPath);
    exchange::RejectLog reject(log, card, {});
    exchange::CardProgress none;
    const auto outcome = exchange::RunEnvironmentImport(*db, card, exchange::EnvLayout::FourCard, 1, reject, none);
    // The generated file is well formed, so a rejected record would mean that the two sides no
    // longer did the same work.
    if (outcome.wrongFormat || outcome.rejected != 0)
        die(nullptr, "the environment import");
    db->close();
}

void envPlain(const QString& dbPath, const QString& card)
{
    sqlite3* plain = bench::OpenPlain(dbPath, SQLITE_OPEN_READWRITE);
    // Rows left in the staging table would be loaded along with the file's. This runs before BEGIN
    // and so commits on its own.
    execPlain(plain, QStringLiteral("DELETE FROM TmpEnvTable"));
    execPlain(plain, QStringLiteral("BEGIN"));
    const std::vector<exchange::EnvField>& fields = exchange::EnvFields(exchange::EnvLayout::FourCard);
    QStringList columns, marks;
    std::vector<int> slot;
    // Several fields may feed one column, which may stand only once in the INSERT. `slot` holds
    // each field's parameter number, counted from 1: fields for columns A, B, A give the slots 1,
    // 2, 1, and the last field bound to a slot decides its value.
    for (const exchange::EnvField& f : fields) {
        if (!columns.contains(QLatin1String(f.column))) {
            columns << QLatin1String(f.column);
            marks << QStringLiteral("?");
        }
        slot.push_back(int(columns.indexOf(QLatin1String(f.column))) + 1);
    }
    const QByteArray insertSql = QStringLiteral("INSERT INTO TmpEnvTable (%1, Flag) VALUES (%2, 0)")
                                     .arg(columns.join(u','), marks.join(u','))
                                     .toUtf8();
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(plain, insertSql.constData(), -1, &insert, nullptr) != SQLITE_OK)
        bench::die(plain, "prepare");
    QFile file(card);
    if (!file.open(QIODevice::ReadOnly))
        die(nullptr, "read the card file");
    exchange::LineReader reader(file);
    QByteArray lines[4];
    // Four lines make a record by their position alone. An incomplete group at the end of the file
    // is not staged.
    while (reader.next(lines[0]) && reader.next(lines[1]) && reader.next(lines[2]) && reader.next(lines[3])) {
        // A statement that has been stepped must be reset before it takes new values. The reset
        // keeps the old bindings, but the loop binds every slot again, so nothing carries over
        // from the record before.
        sqlite3_reset(insert);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const exchange::EnvField& f = fields[i];
            const QByteArrayView line(lines[f.card - 1]);
            QByteArray text;
            // Each piece is trimmed before joining, so "AB " and " C" become "ABC"; a field with
            // only blank pieces ends up empty and is stored as NULL.
            for (const exchange::EnvField::Piece& p : f.pieces)
                text += exchange::TrimBlanks(exchange::Columns(line, p.first, p.last)).toByteArray();
            bindField(insert, slot[i], text);
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            bench::die(plain, "stage");
    }
    sqlite3_finalize(insert);
    execPlain(plain, QStringLiteral("DELETE FROM TmpEnvTable WHERE Plotnumber IS NULL"));
    // Of several rows with the same number the last one read stays: with rowids 3 and 9, row 3
    // goes.
    execPlain(plain, QStringLiteral("DELETE FROM TmpEnvTable WHERE rowid IN (SELECT t.rowid FROM TmpEnvTable AS t "
                                    "WHERE EXISTS (SELECT 1 FROM TmpEnvTable AS u WHERE u.Plotnumber = t.Plotnumber "
                                    "AND u.rowid > t.rowid))"));
    // Plots of the project that are not marked as imported are left alone: their staged rows go
    // before the update and insert can use them.
    execPlain(plain,
              QStringLiteral("DELETE FROM TmpEnvTable WHERE rowid IN (SELECT t.rowid FROM TmpEnvTable AS t WHERE EXISTS "
                             "(SELECT 1 FROM tblPlotData AS p WHERE p.ProjectID = ?1 AND p.PlotNumber = t.Plotnumber "
                             "AND ifnull(p.ImportFlag, 0) = 0))"),
              1);
    execPlain(plain, exchange::CardPlotsCreateStatement());
    execPlain(plain, exchange::CardPlotsByNumberStatement(QStringLiteral("TmpEnvTable")), 1);
    execPlain(plain, exchange::EnvUpdateStatement(), 1);
    execPlain(plain, exchange::EnvMarkStatement(), 1);
    execPlain(plain, exchange::EnvInsertStatement(), 1);
    // The join is taken again after the insert, so that the growth class statements below do not
    // work from the one made before it.
    execPlain(plain, exchange::CardPlotsByNumberStatement(QStringLiteral("TmpEnvTable")), 1);
    for (const exchange::EnvField& f : fields)
        if (QLatin1String(f.column).startsWith(QLatin1String("GCand")))
            execPlain(plain, exchange::EnvGrowthClassStatement(QLatin1String(f.column)), 1);
    execPlain(plain, QStringLiteral("UPDATE tblValidation SET Status = 0 WHERE ProjectID = ?1"), 1);
    // Ends the transaction begun before staging, so the cost of writing it to disk falls within
    // the timed work.
    execPlain(plain, QStringLiteral("COMMIT"));
    sqlite3_close(plain);
}

// --- veg ---------------------------------------------------------------------------

void vegProgram(const QString& dbPath, const QString& card, const QString& log)
{
    const DatabasePtr db = Database::open(dbPath);
    exchange::RejectLog reject(log, card, {});
    exchange::CardProgress none;
    exchange::RunVegetationImport(*db, card, 1, reject, nullptr, none);
    // The file repeats no species within a layer and the base gets no vegetation, so a written
    // reject log means the run did other work than the plain side.
    if (reject.written())
        die(nullptr, "the vegetation import rejected rows");
    db->close();
}

void vegPlain(const QString& dbPath, const QString& card)
{
    sqlite3* plain = bench::OpenPlain(dbPath, SQLITE_OPEN_READWRITE);
    execPlain(plain, QStringLiteral("DELETE FROM TmpVegTable"));
    execPlain(plain, QStringLiteral("BEGIN"));
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(plain,
                           "INSERT INTO TmpVegTable (Plotnumber, Layer, Species, Cover, Dist, Vig, Flag) "
                           "VALUES (?, ?, ?, ?, ?, ?, 0)",
                           -1, &insert, nullptr) != SQLITE_OK)
        bench::die(plain, "prepare");
    QFile file(card);
    if (!file.open(QIODevice::ReadOnly))
        die(nullptr, "read the card file");
    exchange::LineReader reader(file);
    QByteArray line;
    while (reader.next(line)) {
        const QByteArrayView view(line);
        // `plot` and `layer` are views into `line` and hold only until the next line is read.
        const QByteArrayView plot = exchange::TrimBlanks(exchange::Columns(view, 1, 7));
        const QByteArrayView layer = exchange::Columns(view, 8, 8);
        // Groups start at columns 9, 21, 33, 45, 57 and 69. In an 80-column line the last one ends
        // at column 80, and 81 stops the loop; a shorter line gives fewer groups.
        for (int s = 9; s <= line.size(); s += 12) {
            sqlite3_reset(insert);
            bindField(insert, 1, plot);
            bindField(insert, 2, layer);
            bindField(insert, 3, exchange::TrimBlanks(exchange::Columns(view, s, s + 7)));
            sqlite3_bind_double(insert, 4, exchange::SingleOrZero(exchange::Columns(view, s + 8, s + 9)));
            bindField(insert, 5, exchange::Columns(view, s + 10, s + 10));
            bindField(insert, 6, exchange::Columns(view, s + 11, s + 11));
            if (sqlite3_step(insert) != SQLITE_DONE)
                bench::die(plain, "stage");
        }
    }
    sqlite3_finalize(insert);
    // True when the project already has the staged row's species in that plot and layer. The
    // marker at the end takes a further condition: the first delete below adds an equal cover, the
    // second leaves it empty.
    const QString existing = QStringLiteral(
        "EXISTS (SELECT 1 FROM tblPlotData AS p INNER JOIN tblVegLayer AS l ON l.PlotID = p.PlotID "
        "INNER JOIN tblVegSpecies AS s ON s.VegLayerID = l.VegLayerID WHERE p.ProjectID = ?1 "
        "AND p.PlotNumber = t.Plotnumber AND l.Layer = t.Layer AND s.Species = t.Species%1)");
    execPlain(plain, QStringLiteral("DELETE FROM TmpVegTable WHERE Plotnumber IS NULL OR Layer IS NULL OR "
                                    "Species IS NULL OR Cover IS NULL"));
    // Removes exact repeats: rows that a later staged row or the database matches in cover too.
    execPlain(plain,
              QStringLiteral("DELETE FROM TmpVegTable WHERE RowKey IN (SELECT t.RowKey FROM TmpVegTable AS t WHERE "
                             "EXISTS (SELECT 1 FROM TmpVegTable AS u WHERE u.Plotnumber = t.Plotnumber AND "
                             "u.Layer = t.Layer AND u.Species = t.Species AND u.Cover = t.Cover AND u.RowKey > t.RowKey) "
                             "OR %1)")
                  .arg(existing.arg(QStringLiteral(" AND s.Cover = t.Cover"))),
              1);
    // Now the cover no longer counts. Of two rows with covers 10 and 20 and RowKeys 4 and 7, the
    // delete before kept both and this one removes row 4; a species already stored wins over any
    // staged row.
    execPlain(plain,
              QStringLiteral("DELETE FROM TmpVegTable WHERE RowKey IN (SELECT t.RowKey FROM TmpVegTable AS t WHERE "
                             "EXISTS (SELECT 1 FROM TmpVegTable AS u WHERE u.Plotnumber = t.Plotnumber AND "
                             "u.Layer = t.Layer AND u.Species = t.Species AND u.RowKey > t.RowKey) OR %1)")
                  .arg(existing.arg(QString())),
              1);
    execPlain(plain, exchange::CardPlotsCreateStatement());
    execPlain(plain, exchange::CardPlotsByNumberStatement(QStringLiteral("TmpVegTable")), 1);
    // Run in the order given and inside the same transaction, each for project 1.
    for (const QString& step : exchange::VegLoadStatements())
        execPlain(plain, step, 1);
    execPlain(plain, QStringLiteral("COMMIT"));
    sqlite3_close(plain);
}

// A ratio above 1 means the program was slower: 3 s beside 2 s prints 1.50x. Elapsed and processor
// medians are picked separately and may come from different runs. The flush shows the line at once
// even when output goes to a file.
void report(const char* what, const std::vector<bench::Time>& program, const std::vector<bench::Time>& plain)
{
    const bench::Time p = bench::median(program);
    const bench::Time q = bench::median(plain);
    std::printf("%-4s program %7.3f s (cpu %7.3f)   plain SQLite %7.3f s (cpu %7.3f)   ratio %.2fx (cpu %.2fx)\n",
                what, p.elapsed, p.cpu, q.elapsed, q.cpu, p.elapsed / q.elapsed, p.cpu / q.cpu);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    // At least five runs, also when the argument is smaller or not a number, so the median always
    // has values to choose from.
    const int repetitions = std::max(5, argc > 2 ? std::atoi(argv[2]) : 5);
    QTemporaryDir dir;
    // Must come before any database is opened: OpenPlain attaches the path set here.
    bench::LinkSystemDatabase(dir);
    if (!dir.isValid())
        die(nullptr, "temporary folder");

    const QString envFile = dir.filePath(QStringLiteral("plots.env"));
    writeEnvFile(envFile, records);
    const QString vegFile = dir.filePath(QStringLiteral("plots.veg"));
    writeVegFile(vegFile, records);
    std::printf("%d records: environment file %lld bytes, vegetation file %lld bytes, %d repetitions\n", records,
                QFile(envFile).size(), QFile(vegFile).size(), repetitions);

    const QString envBase = buildBase(dir, records, 'E', true);
    const QString vegBase = buildBase(dir, records, 'V', false);
    const QString log = dir.filePath(QStringLiteral("TabIn.err"));
    std::vector<bench::Time> program, plain;
    bench::Memory envMemory, vegMemory;
    // The two sides take turns, so a slow spell of the machine tends to affect both. Making and
    // removing the copies is left out of the timing.
    for (int r = 0; r < repetitions; ++r) {
        const QString a = freshCopy(dir, envBase, QStringLiteral("env-program-%1.mdb").arg(r));
        // The memory watch lies outside the timer, so trimming the heap, resetting the peak and
        // reading /proc are not counted as import time.
        program.push_back(
            bench::watchMemory(envMemory, [&] { return bench::seconds([&] { envProgram(a, envFile, log); }); }));
        const QString b = freshCopy(dir, envBase, QStringLiteral("env-plain-%1.mdb").arg(r));
        plain.push_back(bench::seconds([&] { envPlain(b, envFile); }));
        QFile::remove(a);
        QFile::remove(b);
    }
    report("env", program, plain);
    // The same vectors serve both imports; without this the vegetation medians would include the
    // environment runs.
    program.clear();
    plain.clear();
    for (int r = 0; r < repetitions; ++r) {
        const QString a = freshCopy(dir, vegBase, QStringLiteral("veg-program-%1.mdb").arg(r));
        program.push_back(
            bench::watchMemory(vegMemory, [&] { return bench::seconds([&] { vegProgram(a, vegFile, log); }); }));
        const QString b = freshCopy(dir, vegBase, QStringLiteral("veg-plain-%1.mdb").arg(r));
        plain.push_back(bench::seconds([&] { vegPlain(b, vegFile); }));
        QFile::remove(a);
        QFile::remove(b);
    }
    report("veg", program, plain);
    bench::printMemoryHeading(qPrintable(QStringLiteral("%1 records").arg(records)));
    bench::printMemory("environment cards", envMemory);
    bench::printMemory("vegetation cards", vegMemory);
    return 0;
}
