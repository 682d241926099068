// The project workbook through the program beside the least plain SQLite
// needs for the same result, in the same run, on the same file: a project
// of 100,000 plots with every sheet filled (about 10 rows below each plot).
//
//   export   program  what "Export a Project to Excel" does once the file
//                     is chosen: the temporary beside the target made, the
//                     project looked over for what the question before
//                     writing names (AskBeforeWorkbookExport), the eleven
//                     SELECTs, each cell written by its column's kind in
//                     constant-memory mode, the file read back, synced and
//                     put in place (ExportProjectWorkbook);
//            plain    the same SELECTs stepped with the SQLite API, each
//                     value written with libxlsxwriter by its storage class,
//                     the file synced: the least a workbook on the disk needs.
//            of which the look-over alone is shown on its own line.
//   import   program  ReadInExcel into an empty database: the workbook read
//                     through the reader into TEMP staging tables, then the
//                     project built in one transaction;
//            plain    the same parts parsed with libzip and QXmlStreamReader
//                     and every row inserted straight into its table with
//                     prepared INSERTs, plots found through a hash.
// Each figure is the median of the runs, in elapsed and processor time, with
// the peak resident memory of each side (see BenchMemory.h). With a note
// length, every plot's site notes hold that many characters (each plot's
// own), as field crews' long notes do.
//
//   bench_workbook [plots] [repetitions] [export|import|both] [note length]
#include "exchange/projects/ProjectWorkbook.h"
#include "platform/files/WholeFile.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"
#include "BenchDatabase.h"
#include "BenchMemory.h"
#include "BenchProjects.h"
#include "BenchTiming.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <sqlite3.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace kalto;

namespace {

// Id of the project that both exports select. It relies on FillProjects giving the single project
// of a new database the id 1. The imports do not use it; they write to a project of their own.
constexpr qint64 kProject = 1;

// Writes the workbook with as little work as possible: for each sheet a heading row, then the rows
// of its SELECT in the order they are stepped. It opens and closes its own connection, so that
// cost is part of its time.
void plainExport(const QString& userPath, const QString& target)
{
    sqlite3* db = bench::OpenPlain(userPath);
    lxw_workbook_options options{};
    // In this mode libxlsxwriter keeps just the current row in memory and writes texts into the
    // cells instead of a shared table. Rows must therefore be written from top to bottom; a cell
    // of an earlier row can no longer be added.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(target).constData(), &options);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "mm/dd/yyyy");
    for (const exchange::WorkbookSheet& sheet : exchange::ProjectWorkbookSheets()) {
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
        // Headings take row 0, so the data begins at row 1.
        for (int c = 0; c < sheet.columns.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), sheet.columns[c].toUtf8().constData(), nullptr);
        const QByteArray sql = exchange::WorkbookSheetSelect(sheet).toUtf8();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK) bench::die(db, "prepare");
        sqlite3_bind_int64(s, 1, kProject);
        const int n = sqlite3_column_count(s);
        std::vector<bool> isDate(n);
        for (int c = 0; c < n; ++c) {
            // SQLite gives a declared type for a result column that comes straight from a table
            // column and null for an expression, hence the test for null before the comparison.
            const char* declared = sqlite3_column_decltype(s, c);
            isDate[c] = declared && qstrcmp(declared, "DATETIME") == 0;
        }
        lxw_row_t row = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Counted up before the cells are written, which keeps the first record off the
            // heading row.
            ++row;
            for (int c = 0; c < n; ++c) {
                // The type is asked before the value is read, because a read that converts the
                // value can make a later answer undefined.
                switch (sqlite3_column_type(s, c)) {
                // A null leaves no cell in the sheet. parseRows sees the gap from the next cell's
                // reference and fills it.
                case SQLITE_NULL: break;
                case SQLITE_INTEGER:
                case SQLITE_FLOAT: worksheet_write_number(ws, row, lxw_col_t(c), sqlite3_column_double(s, c), nullptr); break;
                default: {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    lxw_datetime dt{};
                    // Only the leading year, month and day are read: "2004-07-15 00:00:00" becomes
                    // 15 July 2004 with a time of zero. A text in a date column that does not
                    // begin this way is written as a plain string.
                    if (isDate[c] && std::sscanf(text, "%d-%d-%d", &dt.year, &dt.month, &dt.day) == 3)
                        worksheet_write_datetime(ws, row, lxw_col_t(c), &dt, date);
                    else
                        worksheet_write_string(ws, row, lxw_col_t(c), text, nullptr);
                }
                }
            }
        }
        sqlite3_finalize(s);
    }
    // Closing is what assembles and writes the finished file, so write errors show up here, and
    // the sync below has to come after it.
    if (workbook_close(book) != LXW_NO_ERROR) bench::die(nullptr, "write the workbook");
    sqlite3_close(db);
    // On the disk, as the program's is before it says so.
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
    // fsync flushes the file's data whichever descriptor wrote it, so one opened for reading after
    // the library has closed its own is enough.
    if (fd < 0 || ::fsync(fd) != 0) bench::die(nullptr, "sync the workbook");
    ::close(fd);
}

// What the export's window does once the file is chosen and the question,
// if any, answered Yes.
void programExport(db::Database& db, const QString& target, bench::Time& lookOver)
{
    // Opened before the look-over, so that making the output file counts in the program's time.
    files::WholeFile file(target);
    if (!file.open()) bench::die(nullptr, qPrintable(file.failure()));
    exchange::WorkbookExportQuestion question;
    // Timed inside the caller's timing, so the look-over is contained in the export's total and
    // must not be added to it. It has to run first, because the export takes cutsTexts from its
    // result.
    lookOver = bench::seconds([&] { question = exchange::AskBeforeWorkbookExport(db, kProject, target); });
    // A returned value is the failure message; an empty one means success.
    if (const std::optional<QString> failure = exchange::ExportProjectWorkbook(db, kProject, file, {}, question.cutsTexts))
        bench::die(nullptr, qPrintable(*failure));
}

// The sheet parts of a workbook written by the export, by sheet name (the writer numbers them in order).
QHash<QString, QString> sheetParts()
{
    // Part names count from 1, so the first sheet is xl/worksheets/sheet1.xml. This holds as long
    // as the workbook's sheets stand in the order of ProjectWorkbookSheets.
    QHash<QString, QString> parts;
    const auto& sheets = exchange::ProjectWorkbookSheets();
    for (int i = 0; i < int(sheets.size()); ++i) parts.insert(sheets[i].name, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1));
    return parts;
}

// Every row of a sheet part after the heading, as values by column.
void parseRows(zip_t* zip, const QString& part, const std::function<void(const QVariantList&)>& row)
{
    // Reads the part in pieces of 64 KB and hands each finished row to the callback, so memory use
    // does not grow with the number of rows.
    zip_file_t* file = zip_fopen(zip, part.toUtf8().constData(), 0);
    if (!file) bench::die(nullptr, "open a part");
    QXmlStreamReader xml;
    std::array<char, 1 << 16> buffer;
    // The state of the current cell and row lives outside the read loop because a piece may end in
    // the middle of either.
    QVariantList values;
    QString text, type;
    bool dated = false;
    int column = 0, rowNumber = 0;
    bool collecting = false;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n > 0) xml.addData(QByteArray(buffer.data(), int(n)));
        // QXmlStreamReader reports its end when the data so far runs out, and goes on from the
        // same place once addData brings more. This loop therefore takes what one piece allows and
        // leaves the rest to the next.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const auto name = xml.name();
                if (name == u"row") {
                    values.clear();
                    rowNumber = xml.attributes().value(QLatin1String("r")).toInt();
                } else if (name == u"c") {
                    const QStringView ref = xml.attributes().value(QLatin1String("r"));
                    // Turns the letters of a cell reference into a column index, as a number in
                    // base 26 with A as 1. "AB12" gives 1, then 1 * 26 + 2 = 28, and 27 after the
                    // decrement below, counted from 0.
                    column = 0;
                    for (const QChar ch : ref) {
                        if (!ch.isLetter()) break;
                        column = column * 26 + (ch.unicode() - u'A' + 1);
                    }
                    --column;
                    // Number cells carry no type attribute here; text cells do. The end of the
                    // cell chooses the kind of value by this.
                    type = xml.attributes().value(QLatin1String("t")).toString();
                    // The export's only cell format is its date format.
                    dated = xml.attributes().hasAttribute(QLatin1String("s"));
                    // Cleared for each cell, otherwise a cell without content would take the text
                    // of the one before.
                    text.clear();
                } else if (name == u"v" || name == u"t") {
                    // Characters count only within a value or text element, which leaves out
                    // whitespace and the like between the other elements.
                    collecting = true;
                }
            } else if (xml.isCharacters() && collecting) {
                // Appended, not assigned, because the reader may deliver one text in several
                // parts, for instance where a piece of the file ends.
                text += xml.text();
            } else if (xml.isEndElement()) {
                const auto name = xml.name();
                if (name == u"v" || name == u"t") {
                    collecting = false;
                } else if (name == u"c") {
                    while (values.size() <= column) values << QVariant();
                    // The loop above fills skipped columns with invalid values, which are later
                    // bound as null. A date is stored as a count of days from 30 December 1899, so
                    // 36526 with the date format becomes "2000-01-01"; a fraction of a day is
                    // dropped.
                    if (!type.isEmpty())
                        values[column] = text;
                    else if (dated)
                        values[column] = QDate(1899, 12, 30).addDays(qint64(text.toDouble())).toString(Qt::ISODate);
                    else
                        values[column] = text.toDouble();
                } else if (name == u"row" && rowNumber > 1) {
                    // Row 1 holds the headings and is passed over. The list may be shorter than
                    // the sheet is wide, as it ends at the last cell present, and it is reused for
                    // the next row, so the callback must not keep a reference to it.
                    row(values);
                }
            }
        }
        // Tested after the parsing, so the last piece is worked through before the loop ends.
        if (n <= 0) break;
    }
    zip_fclose(file);
}

// Binds what parseRows delivers: invalid as null, a number as a double, the rest as text, dates
// included. The index counts from 1, as SQLite's parameters do.
void bindValue(sqlite3_stmt* s, int index, const QVariant& v)
{
    if (!v.isValid()) sqlite3_bind_null(s, index);
    else if (v.typeId() == QMetaType::Double) sqlite3_bind_double(s, index, v.toDouble());
    else {
        const QByteArray t = v.toString().toUtf8();
        // SQLite has to copy the bytes, because `t` is gone when this function returns.
        sqlite3_bind_text(s, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
}

// Builds the project in one transaction: the project row, then the plots, then the sheets that
// refer to plots. The order is fixed by the foreign keys and by the hash of plot ids, which the
// plot sheet fills.
void plainImport(const QString& workbookPath, const QString& userPath)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(workbookPath).constData(), ZIP_RDONLY, &code);
    if (!zip) bench::die(nullptr, "open the workbook");
    const QHash<QString, QString> parts = sheetParts();
    sqlite3* db = bench::OpenPlain(userPath, SQLITE_OPEN_READWRITE);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO tblProjectManager (ProjectName) VALUES ('Project 1')", nullptr, nullptr, nullptr);
    const qint64 project = sqlite3_last_insert_rowid(db);
    // Plot ids by plot number in lower case, so that the sheets match plots without regard to
    // case. If a number occurs twice, the later plot takes its place.
    QHash<QString, qint64> plots;
    // Layer ids by plot id and layer, to make one layer row for the many species rows that name
    // it.
    QHash<QString, qint64> layers;
    // Inserts the rows of one sheet into one table. bindKey fills parameter 1, the id of the
    // parent row, and returns false to leave the row out; the sheet's own values follow from
    // parameter 2.
    const auto insertAll = [&](const exchange::WorkbookSheet& sheet, const QString& table, const QStringList& columns,
                               const std::function<bool(const QVariantList&, sqlite3_stmt*)>& bindKey) {
        QStringList marks;
        // Runs one past the number of columns to make room for the parent's id: Species and Cover
        // need three marks.
        for (int i = 0; i <= columns.size(); ++i) marks << QStringLiteral("?");
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4)")
                                   .arg(table, table == u"tblPlotData" ? "ProjectID" : table == u"tblVegSpecies" ? "VegLayerID" : "PlotID",
                                        columns.join(u','), marks.join(u','))
                                   .toUtf8();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK) bench::die(db, sql.constData());
        // Number of leading sheet columns that do not go into the table, such as the plot number.
        // The columns passed in must therefore be the last ones of the sheet, in the same order.
        const int skip = sheet.columns.size() - columns.size();
        parseRows(zip, parts.value(sheet.name), [&](const QVariantList& values) {
            if (!bindKey(values, s)) return;
            // Each column is bound for each row, with null where the row is too short. Bindings
            // survive a reset, so a column left out would keep the value of the row before.
            for (int c = 0; c < columns.size(); ++c) bindValue(s, c + 2, c + skip < values.size() ? values[c + skip] : QVariant());
            if (sqlite3_step(s) != SQLITE_DONE) bench::die(db, "insert");
            // Needed before the next row, as SQLite refuses to bind to a statement that has been
            // stepped and not reset.
            sqlite3_reset(s);
            // The new plot's id is noted at once, before another insert replaces it. The plot
            // number is the second column of this sheet.
            if (table == u"tblPlotData") plots.insert(values.value(1).toString().toLower(), sqlite3_last_insert_rowid(db));
        });
        sqlite3_finalize(s);
    };
    // For sheets whose first column is the plot number. A row that names an unknown plot is left
    // out.
    const auto plotOf = [&](const QVariantList& values, sqlite3_stmt* s) {
        const auto it = plots.constFind(values.value(0).toString().toLower());
        if (it == plots.constEnd()) return false;
        sqlite3_bind_int64(s, 1, *it);
        return true;
    };
    // A pass for the plot sheet alone, so it comes first wherever it stands in the workbook. Its
    // first column is dropped, and the id of the new project is bound in its place.
    for (const exchange::WorkbookSheet& sheet : exchange::ProjectWorkbookSheets()) {
        if (sheet.name == u"tblPlotData")
            insertAll(sheet, sheet.table, sheet.columns.mid(1), [&](const QVariantList&, sqlite3_stmt* s) {
                sqlite3_bind_int64(s, 1, project);
                return true;
            });
    }
    for (const exchange::WorkbookSheet& sheet : exchange::ProjectWorkbookSheets()) {
        if (sheet.name == u"tblPlotData") continue;
        if (sheet.name == u"LayerSpecies") {
            sqlite3_stmt* layer = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, ?)", -1, &layer, nullptr);
            insertAll(sheet, "tblVegSpecies", {"Species", "Cover"}, [&](const QVariantList& values, sqlite3_stmt* s) {
                const auto plot = plots.constFind(values.value(1).toString().toLower());
                if (plot == plots.constEnd()) return false;
                // Plot 12 with layer "A" gives the key "12|a".
                const QString key = QString::number(*plot) + u'|' + values.value(2).toString().toLower();
                auto it = layers.find(key);
                // The first species row of a layer creates the layer row; later ones find its id
                // in the hash. The id is read before the species row is inserted, which would
                // change the last id.
                if (it == layers.end()) {
                    sqlite3_bind_int64(layer, 1, *plot);
                    bindValue(layer, 2, values.value(2));
                    if (sqlite3_step(layer) != SQLITE_DONE) bench::die(db, "layer");
                    sqlite3_reset(layer);
                    it = layers.insert(key, sqlite3_last_insert_rowid(db));
                }
                sqlite3_bind_int64(s, 1, *it);
                return true;
            });
            // Finalized after insertAll has returned, because the callback uses the statement for
            // each row.
            sqlite3_finalize(layer);
            continue;
        }
        insertAll(sheet, sheet.table, sheet.columns.mid(1), plotOf);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) bench::die(db, "commit");
    sqlite3_close(db);
    // Releases the archive without writing to it; it was opened for reading.
    zip_discard(zip);
}

}  // namespace

int main(int argc, char** argv)
{
    // Lets the benchmark run without a display, unless the caller has chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A failure reported through the interface ends the benchmark with its message, so no figures
    // are printed for a run that failed.
    ui::setFailureHandler([](const QString& message) { bench::die(nullptr, qPrintable(message)); });
    const int plots = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    // Only the words export and import are compared below; any other text runs both.
    const QString phases = argc > 3 ? QString::fromLatin1(argv[3]) : QStringLiteral("both");
    const int noteLength = argc > 4 ? std::atoi(argv[4]) : 0;
    QTemporaryDir dir;
    bench::LinkSystemDatabase(dir);
    const QString user = bench::NewUserDatabase(dir, "user.mdb");
    {
        const db::DatabasePtr db = db::Database::open(user);
        bench::FillProjects(*db, 1, plots);
        db::Transaction tx(*db);
        db->execute("INSERT INTO tblWildlifeHabitatUse (PlotID, UseSpecies, PlotSex) SELECT PlotID, 'M-ALAL', 'M' FROM tblPlotData");
        db->execute("INSERT INTO tblWildlifeManagement (PlotID, ManagementSpecies, ManagementUse) "
                    "SELECT PlotID, 'M-ALAL', 'F' FROM tblPlotData");
        // Makes a text long enough and cuts it to length. hex(zeroblob(n)) gives 2n zeros, and
        // each is replaced by a phrase of at least 16 characters. For 100 characters that is 100 /
        // 30 + 1 = 4 bytes, 8 zeros and at least 128 characters before the cut. The plot's id in
        // front makes each note different.
        if (noteLength > 0)
            db->execute("UPDATE tblPlotData SET SiteNotes = substr(printf('Plot %d: ', PlotID) || "
                        "replace(hex(zeroblob(? / 30 + 1)), '0', printf('moss %d, rock %d; ', PlotID % 97, PlotID % 89)), "
                        "1, ?)",
                        {noteLength, noteLength});
        tx.commit();
        db->close();
    }
    std::printf("Project of %d plots%s; medians of %d runs (elapsed s / processor s), program beside plain.\n", plots,
                noteLength > 0 ? qPrintable(QStringLiteral(", site notes of %1 characters").arg(noteLength)) : "",
                repetitions);
    std::fflush(stdout);

    const QString programFile = dir.filePath("program.xlsx");
    const QString plainFile = dir.filePath("plain.xlsx");
    std::vector<bench::Time> program, plain, lookOver;
    bench::Memory exportMemory, plainExportMemory, importMemory, plainImportMemory;
    const db::DatabasePtr db = db::Database::open(user);
    // The import reads the program's workbook.
    if (phases == u"import") {
        // Made once and not timed, since with the import alone the loop below runs zero times and
        // would leave no workbook to read.
        bench::Time ignored;
        programExport(*db, programFile, ignored);
    }
    for (int r = 0; r < (phases == u"import" ? 0 : repetitions); ++r) {
        // Adds this run's entry first, because programExport writes its look-over time into the
        // last one.
        lookOver.emplace_back();
        program.push_back(bench::watchMemory(exportMemory, [&] {
            return bench::seconds([&] { programExport(*db, programFile, lookOver.back()); });
        }));
        plain.push_back(
            bench::watchMemory(plainExportMemory, [&] { return bench::seconds([&] { plainExport(user, plainFile); }); }));
    }
    db->close();
    // Gives the medians below something to take when no export was run; the figures are not
    // printed in that case.
    if (phases == u"import") program = plain = {bench::Time{1, 1}};
    bench::Time p = bench::median(program), q = bench::median(plain);
    if (phases != u"import") {
        std::printf("export  program %.2f / %.2f   plain %.2f / %.2f   ratio %.2fx / %.2fx   peak %.0f MB (+%.0f) / %.0f MB (+%.0f)\n",
                    p.elapsed, p.cpu, q.elapsed, q.cpu, p.elapsed / q.elapsed, p.cpu / q.cpu, exportMemory.peak,
                    exportMemory.peak - exportMemory.before, plainExportMemory.peak,
                    plainExportMemory.peak - plainExportMemory.before);
        const bench::Time l = bench::median(lookOver);
        std::printf("        of which the look-over before the question %.3f / %.3f\n", l.elapsed, l.cpu);
    }

    // Emptied so that the medians of the import hold no export times.
    program.clear();
    plain.clear();
    exchange::WorkbookImportHooks hooks;
    hooks.fail = [](const QString& message) { bench::die(nullptr, qPrintable(message)); };
    // Answers without a name, so the import does not wait for input.
    hooks.askName = [](const QString&) { return std::optional<QString>(); };
    std::fflush(stdout);
    for (int r = 0; r < (phases == u"export" ? 0 : repetitions); ++r) {
        // Both sides get a new database in each run, so that the rows of an earlier import do not
        // change the work. Making it is not timed.
        const QString target = bench::NewUserDatabase(dir, "target.mdb");
        const db::DatabasePtr into = db::Database::open(target);
        program.push_back(bench::watchMemory(importMemory, [&] {
            return bench::seconds([&] {
                if (!exchange::ReadInExcel(*into, programFile, hooks)) bench::die(nullptr, "import");
            });
        }));
        into->close();
        const QString plainTarget = bench::NewUserDatabase(dir, "plain-target.mdb");
        plain.push_back(bench::watchMemory(plainImportMemory,
                                           [&] { return bench::seconds([&] { plainImport(programFile, plainTarget); }); }));
    }
    if (phases != u"export") {
        p = bench::median(program);
        q = bench::median(plain);
        // Pairs are elapsed and processor time. The figure after the plus sign is the peak less
        // the memory in use before the run, in other words what that side added.
        std::printf("import  program %.2f / %.2f   plain %.2f / %.2f   ratio %.2fx / %.2fx   peak %.0f MB (+%.0f) / %.0f MB (+%.0f)\n",
                    p.elapsed, p.cpu, q.elapsed, q.cpu, p.elapsed / q.elapsed, p.cpu / q.cpu, importMemory.peak,
                    importMemory.peak - importMemory.before, plainImportMemory.peak,
                    plainImportMemory.peak - plainImportMemory.before);
    }
    bench::printMemoryHeading(qPrintable(QStringLiteral("%1 plots").arg(plots)));
    if (phases != u"import") bench::printMemory("workbook export", exportMemory);
    if (phases != u"export") bench::printMemory("workbook import", importMemory);
    return 0;
}
