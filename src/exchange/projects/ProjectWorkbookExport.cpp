// Writing the project workbook with libxlsxwriter in its constant-memory
// mode: each sheet's rows go out as the statement yields them.
#include "exchange/projects/ProjectWorkbook.h"

#include "platform/db/DbError.h"
#include "platform/db/FieldTypes.h"
#include "platform/text/CharactersShown.h"
#include "platform/workbook/Workbook.h"
#include "shell/FileWriteFailure.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstring>

namespace kalto::exchange {

namespace {

// Streams one project out of SQLite into an .xlsx file, a sheet at a time. For each sheet a single
// SELECT yields the rows, and a kind worked out for each column from the database's field types
// decides how its values are written; a value that does not suit its kind goes out as text.
// Headings, kinds and selected columns are matched by position alone, so they must all follow the
// sheet's column list. Both public writers end in one private routine; the one given a WholeFile
// also commits the file, or cancels it and returns the failure in words.
enum class CellKind { Text, Number, YesNo, Date };

}  // namespace

// Result column n must be heading n, because the writer never looks at the names of the result.
// The plot sheet and LayerSpecies have statements of their own; the other sheets share the join
// through PlotID at the end.
QString WorkbookSheetSelect(const WorkbookSheet& sheet)
{
    QStringList columns;
    if (sheet.name == u"tblPlotData") {
        columns << QStringLiteral("tblProjectManager.ProjectName");
        // The first heading is skipped here, since ProjectName comes from the other table of the
        // join and is already in the list.
        for (const QString& c : sheet.columns.mid(1)) columns << QStringLiteral("tblPlotData.") + db::Database::quoteName(c);
        return QStringLiteral("SELECT %1 FROM tblProjectManager INNER JOIN tblPlotData ON tblProjectManager.ProjectID = "
                              "tblPlotData.ProjectID WHERE tblPlotData.ProjectID = ? ORDER BY tblPlotData.PlotID")
            .arg(columns.join(u','));
    }
    // Grouping takes in the selected columns and PlotID, but not VegLayerID. The same species with
    // the same cover, entered twice under one layer code of a plot, therefore gives one row, while
    // equal rows of two plots sharing a number stay apart.
    if (sheet.name == u"LayerSpecies")
        return QStringLiteral(
            "SELECT tblProjectManager.ProjectName, tblPlotData.PlotNumber, tblVegLayer.Layer, tblVegSpecies.Species, "
            "tblVegSpecies.Cover FROM ((tblProjectManager INNER JOIN tblPlotData ON tblProjectManager.ProjectID = "
            "tblPlotData.ProjectID) INNER JOIN tblVegLayer ON tblPlotData.PlotID = tblVegLayer.PlotID) INNER JOIN "
            "tblVegSpecies ON tblVegLayer.VegLayerID = tblVegSpecies.VegLayerID WHERE tblProjectManager.ProjectID = ? GROUP BY tblProjectManager.ProjectID, "
            "tblProjectManager.ProjectName, tblPlotData.PlotNumber, tblPlotData.PlotID, tblVegLayer.Layer, "
            "tblVegSpecies.Species, tblVegSpecies.Cover");
    columns << QStringLiteral("tblPlotData.PlotNumber");
    const QString table = db::Database::quoteName(sheet.table);
    for (const QString& c : sheet.columns.mid(1)) columns << table + u'.' + db::Database::quoteName(c);
    // Rows of one plot keep the order they were entered in.
    QString order = sheet.name == u"tblCWDList" ? QStringLiteral("tblPlotData.PlotID") : QStringLiteral("tblPlotData.PlotNumber");
    if (sheet.name == u"tblMensuration") order += QStringLiteral(", tblMensuration.TreeNUM");
    if (sheet.name == u"tblTreeAttributesWildlife") order += QStringLiteral(", tblTreeAttributesWildlife.TreeNum");
    // PlotID and rowid only settle ties left by the keys before them. In tblMensuration, for
    // example, rows of a plot go by TreeNUM first and by rowid only where tree numbers are equal.
    order += QStringLiteral(", tblPlotData.PlotID, %1.rowid").arg(table);
    return QStringLiteral("SELECT %1 FROM tblPlotData INNER JOIN %2 ON tblPlotData.PlotID = %2.PlotID "
                          "WHERE tblPlotData.ProjectID = ? ORDER BY %3")
        .arg(columns.join(u','), table, order);
}

// Tells which table to ask for a column's field type. PlotNumber on a sheet such as tblMensuration
// is selected from tblPlotData, so its type has to be looked up there too.
QString WorkbookColumnTable(const WorkbookSheet& sheet, int column)
{
    const QString& c = sheet.columns[column];
    if (c == u"ProjectName" && column == 0) return QStringLiteral("tblProjectManager");
    if (c == u"PlotNumber") return QStringLiteral("tblPlotData");
    if (c == u"Layer") return QStringLiteral("tblVegLayer");
    return sheet.table;
}

namespace {

// A column the database does not know counts as Text, so its values are still written as they
// read. Yes/No and dates are tested first, so they keep their own cell form however isNumericType
// classes them.
CellKind kindOf(db::Database& db, const QString& table, const QString& column)
{
    const std::optional<db::FieldInfo> field = db.field(table, column);
    if (!field) return CellKind::Text;
    if (field->type == db::dbBoolean) return CellKind::YesNo;
    if (field->type == db::dbDate) return CellKind::Date;
    return db::isNumericType(field->type) ? CellKind::Number : CellKind::Text;
}

std::vector<CellKind> sheetKinds(db::Database& db, const WorkbookSheet& sheet)
{
    std::vector<CellKind> kinds;
    for (int i = 0; i < sheet.columns.size(); ++i) kinds.push_back(kindOf(db, WorkbookColumnTable(sheet, i), sheet.columns[i]));
    return kinds;
}

// The longest start of `text` that a cell holds once written, not parting
// the two halves of a character.
QString cutToCell(const QString& text)
{
    // A longer start never writes shorter, so the longest is found halving.
    qsizetype fits = 0, over = std::min<qsizetype>(text.size(), kLongestCellText) + 1;
    // A start of `fits` characters fits throughout, and one of `over` is too long or runs past the
    // text. With 40,000 plain characters `over` begins at 32,768, the first try is 16,384, and the
    // search ends with `fits` at 32,767.
    while (over - fits > 1) {
        const qsizetype n = (fits + over) / 2;
        (workbook::EncodeEscapes(text.left(n)).size() <= kLongestCellText ? fits : over) = n;
    }
    // When the last character kept is the first half of a pair, it is dropped too, so 32,767
    // becomes 32,766.
    if (fits > 0 && text[fits - 1].isHighSurrogate()) --fits;
    return text.left(fits);
}

// The workbook written at `path`, the file `shown` for the user's words.
void writeProjectWorkbook(db::Database& db, qint64 projectId, const QString& path, const QString& shown,
                          const std::function<void(const QString&)>& onSheet, bool cutLongTexts);

}  // namespace

void WriteProjectWorkbook(db::Database& db, qint64 projectId, const QString& path,
                          const std::function<void(const QString&)>& onSheet, bool cutLongTexts)
{
    writeProjectWorkbook(db, projectId, path, path, onSheet, cutLongTexts);
}

namespace {

// In constant-memory mode a row cannot be returned to once a later one is begun, so the headings
// go first and rows are written strictly downwards.
void writeProjectWorkbook(db::Database& db, qint64 projectId, const QString& path, const QString& shown,
                          const std::function<void(const QString&)>& onSheet, bool cutLongTexts)
{
    workbook::StreamedWorkbook book(path, shown);
    lxw_format* dateFormat = workbook_add_format(book.book());
    format_set_num_format(dateFormat, "mm/dd/yyyy");
    for (const WorkbookSheet& sheet : ProjectWorkbookSheets()) {
        // The callback is optional, and calling an empty std::function would throw.
        if (onSheet) onSheet(sheet.name);
        lxw_worksheet* ws = book.addSheet(sheet.name);
        const auto writeText = [&](lxw_row_t row, lxw_col_t col, const char* utf8, size_t bytes) {
            book.cell(worksheet_write_string(ws, row, col, utf8, nullptr), bytes);
        };
        const auto writeBytes = [&](lxw_row_t row, lxw_col_t col, const QByteArray& utf8) {
            writeText(row, col, utf8.constData(), size_t(utf8.size()));
        };
        for (int c = 0; c < sheet.columns.size(); ++c) writeBytes(0, lxw_col_t(c), sheet.columns[c].toUtf8());
        const std::vector<CellKind> kinds = sheetKinds(db, sheet);
        const db::Database::Stmt stmt = db.prepare(WorkbookSheetSelect(sheet));
        db.bindAll(stmt.get(), {projectId});
        // Row 0 holds the headings; the count goes up before each write, so the first data row is
        // 1, shown as row 2 in a spreadsheet.
        lxw_row_t row = 0;
        for (;;) {
            const int rc = sqlite3_step(stmt.get());
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) db.fail(rc);
            ++row;
            for (int c = 0; c < int(kinds.size()); ++c) {
                // The type is read before any text is fetched, because SQLite leaves it undefined
                // once a value has been converted.
                const int type = sqlite3_column_type(stmt.get(), c);
                if (type == SQLITE_NULL) continue;
                const lxw_col_t col = lxw_col_t(c);
                const auto text = [&] { return reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), c)); };
                switch (kinds[c]) {
                case CellKind::YesNo:
                    // Any stored value other than zero goes out as -1, so a 1 becomes -1.
                    book.cell(worksheet_write_number(ws, row, col, sqlite3_column_int64(stmt.get(), c) ? -1 : 0, nullptr));
                    continue;
                case CellKind::Number:
                    // SQLite can keep text in a numeric column; such a value leaves the switch and
                    // is written as text.
                    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                        book.cell(worksheet_write_number(ws, row, col, sqlite3_column_double(stmt.get(), c), nullptr));
                        continue;
                    }
                    break;
                case CellKind::Date: {
                    const QString iso = QString::fromUtf8(text());
                    QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
                    // If the whole text is no ISO date and time, its first ten characters are
                    // tried as a date at midnight: "2004-06-15 noon" becomes 15 June 2004.
                    if (!at.isValid()) at = QDateTime(QDate::fromString(iso.left(10), Qt::ISODate), QTime(0, 0));
                    // Day numbers before 1 March 1900 are read differently
                    // by different spreadsheet programs (the 1900 leap
                    // day that never was); such dates go out as the text
                    // the import reads back.
                    if (at.isValid() && at.date() < QDate(1900, 3, 1)) {
                        // The time is added only when it is not midnight: "05/01/1898", but
                        // "05/01/1898 08:30:00".
                        const QString shown = at.time() == QTime(0, 0)
                                                  ? at.toString(QStringLiteral("MM/dd/yyyy"))
                                                  : at.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
                        writeBytes(row, col, shown.toUtf8());
                        continue;
                    }
                    if (at.isValid()) {
                        lxw_datetime dt{at.date().year(), at.date().month(), at.date().day(), at.time().hour(),
                                        at.time().minute(), double(at.time().second())};
                        book.cell(worksheet_write_datetime(ws, row, col, &dt, dateFormat));
                        continue;
                    }
                    // A value that cannot be read as a date is written as the text it holds.
                    break;
                }
                case CellKind::Text: break;
                }
                const char* raw = text();
                // Asked for after the text, so that the count is of the UTF-8 form just fetched.
                const int bytes = sqlite3_column_bytes(stmt.get(), c);
                if (bytes == 0) continue;  // an empty text reads back as an empty cell
                // A text short in bytes is short in characters; a "_x"
                // the user typed would read back as an escape.
                if (bytes <= kLongestCellText && !std::strstr(raw, "_x")) {
                    writeText(row, col, raw, size_t(bytes));
                    continue;
                }
                // Length is judged again here in characters: 20,000 two-byte letters are 40,000
                // bytes, yet they fit in a cell.
                const QString value = QString::fromUtf8(raw, bytes);
                QString cell = workbook::EncodeEscapes(value);
                if (cell.size() > kLongestCellText) {
                    // The test is on the encoded text, which escapes can lengthen, while the
                    // message gives the length of the text as stored.
                    if (!cutLongTexts)
                        throw WorkbookNotWritten(0, QStringLiteral("the column %1 of the sheet %2 holds a text of %3 "
                                                                   "characters, longer than a cell holds")
                                                        .arg(sheet.columns[c], sheet.name)
                                                        .arg(value.size()));
                    // The stored text is cut and then encoded; cutting the encoded form could
                    // split an escape.
                    cell = workbook::EncodeEscapes(cutToCell(value));
                }
                writeBytes(row, col, cell.toUtf8());
            }
        }
    }
    book.close();
}

}  // namespace

// An empty result means success. Exceptions derived from std::exception are turned into words
// here, so callers need only look at the result.
std::optional<QString> ExportProjectWorkbook(db::Database& db, qint64 projectId, files::WholeFile& file,
                                             const std::function<void(const QString&)>& onSheet, bool cutLongTexts)
{
    const QString shown = PathShown(file.target());
    std::optional<QString> failure;
    try {
        // The workbook is written to the path the WholeFile hands out, while messages name the
        // target the user chose.
        writeProjectWorkbook(db, projectId, file.pathForWriter(), file.target(), onSheet, cutLongTexts);
        // Commit comes only after the writer has returned, with the workbook closed; a refused
        // commit is a failure like the others.
        if (!file.commit()) failure = QStringLiteral("the workbook %1 could not be written: %2.").arg(shown, file.reason());
    } catch (const WorkbookNotWritten& e) {
        failure = QStringLiteral("the workbook %1 could not be written: %2.")
                      .arg(shown, WorkbookWriteFailure(e, QFileInfo(file.target()).absolutePath()));
    } catch (const db::DbError& e) {
        failure = QStringLiteral("the project could not be read: %1").arg(e.plainText());
    } catch (const std::exception&) {
        failure = QStringLiteral("the workbook %1 could not be written.").arg(shown);
    }
    // Each failure above, a refused commit included, meets here, so the file is given up in one
    // place.
    if (failure) file.cancel();
    return failure;
}

}  // namespace kalto::exchange
