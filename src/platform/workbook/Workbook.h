#pragma once
// Reading workbooks: the sheets of a file by name, each a run of rows of
// cells. Two formats are read: .xlsx (zip parts of XML, written by this
// program and by spreadsheet programs) and .xls (the format the older
// releases wrote). A cell is a number, a text, a Yes/No value, a date or
// empty, whatever format it came from.
//
//   const auto book = workbook::OpenWorkbook(path);   // throws WorkbookError
//   book->readSheet("tblPlotData", [](int row, const workbook::CellRow& cells) { ... });

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kalto::workbook {

struct Cell {
    enum Kind { Empty, Number, Text, Boolean, Date };
    Kind kind = Empty;
    double number = 0;  // Number
    QString text;       // Text
    bool yes = false;   // Boolean
    QDateTime date;     // Date (its time 00:00 for a day alone)

    static Cell ofNumber(double n) { Cell c; c.kind = Number; c.number = n; return c; }
    static Cell ofText(QString t) { Cell c; c.kind = Text; c.text = std::move(t); return c; }
    static Cell ofBoolean(bool b) { Cell c; c.kind = Boolean; c.yes = b; return c; }
    static Cell ofDate(QDateTime d) { Cell c; c.kind = Date; c.date = std::move(d); return c; }

    // What a database column receives: a number, a text, -1/0, an ISO-8601
    // date ("yyyy-mm-dd", with "Thh:mm:ss" when it holds a time), or Null.
    QVariant value() const;
    // The same as one text, for comparisons: "" for an empty cell.
    QString display() const;
};
using CellRow = std::vector<Cell>;

// A block of cells merged into one, rows counted from 1 and columns from 0
// as readSheet gives them. The file keeps the value in the first cell only.
struct MergedRange {
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

// The reason a workbook cannot be read, in plain words for the user.
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString& reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// Excel's longest cell text; a longer one is no cell a spreadsheet wrote.
inline constexpr int kLongestText = 32767;

// The reasons the readers of both formats give for a workbook they refuse.
WorkbookError PasswordProtected(const QString& path);
// A workbook whose bytes cannot be followed, however that was found.
WorkbookError DamagedWorkbook(const QString& path);
// A text of the workbook (its table of shared texts) longer than kLongestText.
WorkbookError TextTooLong(const QString& path);
// A cell's text longer than kLongestText, the cell named.
WorkbookError CellTooLong(const QString& path, const QString& sheet, int column, qint64 row);

class WorkbookReader {
public:
    virtual ~WorkbookReader() = default;
    // The sheets in the workbook's order.
    virtual QStringList sheetNames() const = 0;
    // Calls `row` for each row that holds a cell, in order, with its number
    // counted from 1; cells missing from a row are empty, and the row is cut
    // after its last cell. A sheet of another letter case is the same sheet.
    // Throws WorkbookError for a missing sheet or a damaged part.
    virtual void readSheet(const QString& sheet, const std::function<void(int row, const CellRow& cells)>& row) = 0;
    // The merged ranges of the sheet that readSheet read last; none for a
    // format whose reader cannot see them.
    virtual std::vector<MergedRange> mergedRanges() const { return {}; }
};

// The most merged ranges a sheet may hold: a reader refuses more.
inline constexpr int kMostMergedRanges = 65536;
// A range as a spreadsheet writes it ("K2:K3", "B4"); nullopt for anything
// else, or one beyond the last row or column a sheet may have.
std::optional<MergedRange> ParseRange(QStringView ref);
// The range as a spreadsheet shows it: "K2:K3", or "K2" for one cell.
QString RangeText(const MergedRange& range);

// Opens a workbook of either format, told by its content rather than its
// name. Throws WorkbookError when the file is missing, is no workbook, is
// damaged or is protected by a password.
std::unique_ptr<WorkbookReader> OpenWorkbook(const QString& path);

std::unique_ptr<WorkbookReader> OpenXlsx(const QString& path);
// Read by the reader program (IsolatedXls.h), never in this process.
std::unique_ptr<WorkbookReader> OpenXls(const QString& path);
// The library itself, in the process that calls it: for the reader program.
std::unique_ptr<WorkbookReader> OpenXlsInThisProcess(const QString& path);

// A spreadsheet day number (days since 1899-12-30, the fraction the time of
// day) as a date and time; `from1904` for workbooks counting from 1904.
QDateTime SerialToDateTime(double serial, bool from1904 = false);

// A text of an .xlsx part with its "_xHHHH_" escapes turned back into the
// characters they stand for ("_x000D_" → CR, "_x005F_" → "_").
QString DecodeEscapes(const QString& text);

// The same text written so that a reader decoding such escapes gets it
// back: every "_x" that begins one is written "_x005F_x".
QString EncodeEscapes(const QString& text);

// A column's letters as a spreadsheet shows them (0 → "A", 27 → "AB").
QString ColumnLetters(int column);

// Where `sheet` stands among `names`, whatever its letter case. Throws
// WorkbookError naming the sheet when the workbook has none of that name.
int SheetIndex(const QStringList& names, const QString& sheet);

// Whether a number format shows a date: built-in ids 14-22 and 45-47, or a
// format code holding d, m or y outside quotes and brackets.
bool IsDateFormat(int id, const QString& code);

}  // namespace kalto::workbook
