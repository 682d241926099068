// The workbook of "Export Grid to &Excel": each grid's block on "Sheet1",
// one below the other, and the formatting of a report sheet. A cell takes
// its format when it is written, so the caption row and the shaded columns
// are formatted cell by cell as the rows go out, empty cells of those
// ranges written blank with their format.
#include "shell/GridCommands.h"

#include "platform/files/WholeFile.h"
#include "platform/ui/CellStore.h"
#include "platform/ui/DataGrid.h"
#include "platform/workbook/Workbook.h"
#include "platform/workbook/WorkbookWriter.h"
#include "shell/FileWriteFailure.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace kalto {

namespace {

constexpr lxw_row_t kShadedRows = 2000;  // "A1:A2000", "L1:L2000"
constexpr lxw_row_t kFittedRows = 10;    // widths fit the texts of rows 1 to 10
constexpr lxw_col_t kColumnAC = 28;
constexpr double kColumnACWidth = 25;
constexpr double kMaxColumnWidth = 255;
constexpr lxw_color_t kShade = 0xFFFF99;  // colour 36 of the default palette

struct ReportFormat {
    lxw_col_t headerColumns = 0;  // the caption range runs from A1 over these; 0: no formatting
    int16_t rotation = 0;
    lxw_col_t fittedColumns = 0;
    std::vector<lxw_col_t> shaded;
    bool widenAC = false;
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Plain decimal text, as a number is shown: "-12", "0.5", "20.000"; not
// "007", "+3", " 3", "12." or ".5". The number of its decimals, or -1 for
// any other text. Read by hand: a pattern matched for every cell of a large
// grid cost more than writing the cell.
int plainDecimals(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'-')
        ++i;
    if (i == n || !isDigit(text[i]))
        return -1;
    if (text[i++] != u'0')
        while (i < n && isDigit(text[i]))
            ++i;
    if (i == n)
        return 0;
    if (text[i++] != u'.')
        return -1;
    const qsizetype decimals = i;
    while (i < n && isDigit(text[i]))
        ++i;
    return i == n && i > decimals ? int(n - decimals) : -1;
}

// A double's own text in exponent form ("1e+20", "-2.5e-07"): an optional
// minus, a digit 1 to 9, optional decimals, "e", a sign and two or three
// digits.
bool exponentForm(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'-')
        ++i;
    if (i == n || !isDigit(text[i]) || text[i] == u'0')
        return false;
    ++i;
    if (i < n && text[i] == u'.') {
        const qsizetype decimals = ++i;
        while (i < n && isDigit(text[i]))
            ++i;
        if (i == decimals)
            return false;
    }
    if (i + 1 >= n || text[i] != u'e' || (text[i + 1] != u'+' && text[i + 1] != u'-'))
        return false;
    const qsizetype digits = n - (i + 2);
    if (digits < 2 || digits > 3)
        return false;
    for (qsizetype k = i + 2; k < n; ++k)
        if (!isDigit(text[k]))
            return false;
    return true;
}

// A spreadsheet keeps 15 significant digits: a text with more would not
// read back as it stands, so it stays text.
constexpr int kSignificantDigits = 15;

int significantDigits(QStringView digits)
{
    int count = 0;
    bool leading = true;
    for (const QChar c : digits) {
        if (!c.isDigit())
            continue;
        if (leading && c == u'0')
            continue;
        leading = false;
        ++count;
    }
    return count;
}

// The number a text cell stands for, when the text is exactly how a
// number is shown; a code with a leading zero ("007") stays text.
std::optional<double> numberOfText(const QString& text)
{
    if (text.isEmpty() || text.size() > 40)
        return std::nullopt;
    const bool plain = plainDecimals(text) >= 0;
    if (!plain && !exponentForm(text))
        return std::nullopt;
    const QStringView mantissa = plain ? QStringView(text) : QStringView(text).left(text.indexOf(u'e'));
    if (significantDigits(mantissa) > kSignificantDigits)
        return std::nullopt;
    bool ok = false;
    const double d = text.toDouble(&ok);
    // "-0" is no number anyone typed.
    if (!ok || !std::isfinite(d) || (d == 0 && text.startsWith(u'-')))
        return std::nullopt;
    return d;
}

// How a number cell shows what the grid shows: as many decimals as the
// grid's text of it has, a whole number that is none as a whole number;
// empty for the spreadsheet's general format.
QString numberFormatFor(const QString& shown, double value)
{
    const int decimals = plainDecimals(shown);
    if (decimals < 0 || significantDigits(shown) > kSignificantDigits)
        return QString();
    if (decimals > 0)
        return QStringLiteral("0.") + QString(decimals, u'0');
    // The general format turns long whole numbers into exponent form.
    return value != std::trunc(value) || std::fabs(value) >= 1e10 ? QStringLiteral("0") : QString();
}

// What goes into a cell, decided once for a value and the text the grid
// shows for it: a number with its format, or a text as the file holds it
// (escaped, UTF-8; empty: no cell). `shown` is what the column's width
// fits.
struct SheetCell {
    std::optional<double> number;
    QString numberFormat;
    QByteArray text;
    qsizetype shown = 0;
    // The number format joined to the two formats a data cell may have
    // (none, shaded), once made.
    lxw_format* plainFormat = nullptr;
    lxw_format* shadedFormat = nullptr;
    bool formatsMade = false;
};

// Number or text is decided cell by cell from the value: a report's grid
// holds its values as texts, and one column may hold codes and numbers.
SheetCell sheetCell(const QVariant& value, const QString& shown)
{
    SheetCell cell;
    if (!value.isValid() || value.isNull())
        return cell;
    if (ui::isNumber(value))
        cell.number = value.toDouble();
    else
        cell.number = numberOfText(value.toString());
    if (cell.number && std::isfinite(*cell.number)) {
        cell.numberFormat = numberFormatFor(shown, *cell.number);
        cell.shown = shown.size();
        return cell;
    }
    cell.number.reset();
    const QString text = value.toString();
    // A "_x0041_" in a caption or a value would read back as "A".
    cell.text = workbook::EncodeEscapes(text).toUtf8();
    cell.shown = text.size();
    return cell;
}

ReportFormat reportFormat(SheetLayout layout)
{
    switch (layout) {
    case SheetLayout::Plain:
        break;
    case SheetLayout::Report:
        return {81, 0, 0, {}, false};  // "A1:CC1"
    case SheetLayout::WildlifeRatings:
        return {45, 90, 45, {0, 11}, true};  // "A1:AS1"; columns A and L
    case SheetLayout::Wildlife:
        return {21, 90, 21, {0}, true};  // "A1:U1"; column A
    }
    return {};
}

class SheetWriter {
public:
    SheetWriter(workbook::StreamedWorkbook& book, lxw_worksheet* sheet, const ReportFormat& format)
        : m_book(book), m_sheet(sheet), m_format(format), m_widest(format.fittedColumns, 0)
    {
        if (format.headerColumns == 0)
            return;
        lxw_workbook* workbook = book.book();
        // Top-aligned, turned as asked; no wrapping, shrinking, indent or merging.
        m_header = workbook_add_format(workbook);
        format_set_align(m_header, LXW_ALIGN_VERTICAL_TOP);
        format_set_rotation(m_header, format.rotation);
        m_shadedHeader = workbook_add_format(workbook);
        format_set_align(m_shadedHeader, LXW_ALIGN_VERTICAL_TOP);
        format_set_rotation(m_shadedHeader, format.rotation);
        shade(m_shadedHeader);
        m_shadedCell = workbook_add_format(workbook);
        shade(m_shadedCell);
        // Before any row: with rows written out as they go, a filter set
        // later is not kept.
        worksheet_autofilter(sheet, 0, 0, 0, format.headerColumns - 1);
    }

    // A grid's block: its captions in row `top`, its rows below.
    void writeBlock(ui::DataGrid* grid, lxw_row_t top)
    {
        const lxw_col_t columns = lxw_col_t(grid->columnCount());
        for (lxw_col_t c = 0; c < columns; ++c)
            writeText(top, c, grid->column(int(c))->caption());
        // Rows go out in order: the caption row is complete before the next.
        if (top == 0)
            blankHeaderFrom(columns);
        else
            blankShadedFrom(top, columns);
        if (const ui::CellStore* store = grid->cellStore())
            writeStoredRows(grid, *store, top, columns);
        else
            for (int r = 0; r < grid->rows(); ++r) {
                const lxw_row_t row = top + 1 + lxw_row_t(r);
                for (lxw_col_t c = 0; c < columns; ++c) {
                    SheetCell cell = sheetCell(grid->cellValue(r, int(c)), grid->cellText(r, int(c)));
                    write(row, c, cell);
                }
                blankShadedFrom(row, columns);
            }
        m_nextRow = std::max(m_nextRow, top + 1 + lxw_row_t(grid->rows()));
    }

    // The rest of the shaded columns, and the widths.
    void finish()
    {
        if (m_format.headerColumns == 0)
            return;
        for (lxw_row_t row = m_nextRow; row < kShadedRows; ++row)
            blankShadedFrom(row, 0);
        for (lxw_col_t c = 0; c < m_format.fittedColumns; ++c)
            if (m_widest[c] > 0)
                worksheet_set_column(m_sheet, c, c, std::min(kMaxColumnWidth, m_widest[c] + 1.0), nullptr);
        if (m_format.widenAC)
            worksheet_set_column(m_sheet, kColumnAC, kColumnAC, kColumnACWidth, nullptr);
    }

private:
    static void shade(lxw_format* format)
    {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_fg_color(format, kShade);
        // Thin lines on the four edges of every cell: the range's edges and
        // the lines between its rows.
        format_set_border(format, LXW_BORDER_THIN);
    }

    bool isShaded(lxw_col_t c) const
    {
        return std::find(m_format.shaded.begin(), m_format.shaded.end(), c) != m_format.shaded.end();
    }

    lxw_format* formatAt(lxw_row_t row, lxw_col_t c) const
    {
        if (m_format.headerColumns == 0)
            return nullptr;
        if (row == 0 && c < m_format.headerColumns)
            return isShaded(c) ? m_shadedHeader : m_header;
        return row < kShadedRows && isShaded(c) ? m_shadedCell : nullptr;
    }

    // The rows of a grid that holds them compactly: each distinct text of a
    // column is decided once, whatever the number of cells showing it.
    void writeStoredRows(ui::DataGrid* grid, const ui::CellStore& store, lxw_row_t top, lxw_col_t columns)
    {
        std::vector<std::vector<SheetCell>> decided(columns);
        std::vector<std::vector<bool>> made(columns);
        std::vector<QString> numberFormats(columns);
        for (lxw_col_t c = 0; c < columns; ++c) {
            const size_t ids = int(c) < store.columnCount() ? store.distinctTexts(int(c)) + 1 : 1;
            decided[c].resize(ids);
            made[c].assign(ids, false);
            numberFormats[c] = grid->columnNumberFormat(int(c));
        }
        for (int r = 0; r < grid->rows(); ++r) {
            const lxw_row_t row = top + 1 + lxw_row_t(r);
            for (lxw_col_t c = 0; c < columns; ++c) {
                const uint32_t id = int(c) < store.columnCount() ? store.textId(r, int(c)) : 0;
                if (!made[c][id]) {
                    // As cellValue and cellText give it.
                    QVariant value;
                    if (id != 0) {
                        const std::string_view utf8 = store.textOfId(int(c), id);
                        value = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
                    } else if (int(c) < store.columnCount()) {
                        value = QString();
                    }
                    const QString shown =
                        numberFormats[c].isEmpty() ? value.toString() : ui::formatNumber(value, numberFormats[c]);
                    decided[c][id] = sheetCell(value, shown);
                    made[c][id] = true;
                }
                write(row, c, decided[c][id]);
            }
            blankShadedFrom(row, columns);
        }
    }

    // A number keeps the decimals the grid shows as the cell's format.
    void write(lxw_row_t row, lxw_col_t c, SheetCell& cell)
    {
        if (!cell.number) {
            writeUtf8(row, c, cell.text, cell.shown);
            return;
        }
        lxw_format* base = formatAt(row, c);
        lxw_format* format = base;
        if (!cell.numberFormat.isEmpty()) {
            // Data cells are shaded or not; the caption row holds no numbers.
            if (!cell.formatsMade) {
                cell.plainFormat = withNumberFormat(nullptr, cell.numberFormat);
                cell.shadedFormat = m_shadedCell ? withNumberFormat(m_shadedCell, cell.numberFormat) : nullptr;
                cell.formatsMade = true;
            }
            format = base == nullptr ? cell.plainFormat
                     : base == m_shadedCell ? cell.shadedFormat
                                            : withNumberFormat(base, cell.numberFormat);
        }
        m_book.cell(worksheet_write_number(m_sheet, row, c, *cell.number, format));
        fit(row, c, cell.shown);
    }

    void writeText(lxw_row_t row, lxw_col_t c, const QString& text)
    {
        // A "_x0041_" in a caption or a value would read back as "A".
        writeUtf8(row, c, text.isEmpty() ? QByteArray() : workbook::EncodeEscapes(text).toUtf8(), text.size());
    }

    void writeUtf8(lxw_row_t row, lxw_col_t c, const QByteArray& utf8, qsizetype shown)
    {
        lxw_format* format = formatAt(row, c);
        if (!utf8.isEmpty())
            m_book.cell(worksheet_write_string(m_sheet, row, c, utf8.constData(), format), size_t(utf8.size()));
        else if (format)
            m_book.cell(worksheet_write_blank(m_sheet, row, c, format));
        fit(row, c, shown);
    }

    // The cell's format with a number format added; each pair made once.
    lxw_format* withNumberFormat(lxw_format* base, const QString& numberFormat)
    {
        if (numberFormat.isEmpty())
            return base;
        lxw_format*& made = m_numberFormats[{base, numberFormat}];
        if (!made) {
            made = workbook_add_format(m_book.book());
            // Number cells lie below the caption row: only the shade is carried over.
            if (base == m_shadedCell)
                shade(made);
            format_set_num_format(made, numberFormat.toLatin1().constData());
        }
        return made;
    }

    // Shaded columns to the right of the grid's last one.
    void blankShadedFrom(lxw_row_t row, lxw_col_t first)
    {
        if (row >= kShadedRows)
            return;
        for (lxw_col_t c : m_format.shaded)
            if (c >= first)
                m_book.cell(worksheet_write_blank(m_sheet, row, c, m_shadedCell));
    }

    void blankHeaderFrom(lxw_col_t first)
    {
        for (lxw_col_t c = first; c < m_format.headerColumns; ++c)
            m_book.cell(worksheet_write_blank(m_sheet, 0, c, formatAt(0, c)));
    }

    // What a column of the fitted range needs for its text: a turned-up
    // caption is one line wide.
    void fit(lxw_row_t row, lxw_col_t c, qsizetype characters)
    {
        if (row >= kFittedRows || c >= m_format.fittedColumns || characters == 0)
            return;
        const double needed = row == 0 && m_format.rotation != 0 ? 1.0 : double(characters);
        m_widest[c] = std::max(m_widest[c], needed);
    }

    workbook::StreamedWorkbook& m_book;
    lxw_worksheet* m_sheet;
    ReportFormat m_format;
    std::vector<double> m_widest;
    lxw_format* m_header = nullptr;
    lxw_format* m_shadedHeader = nullptr;
    lxw_format* m_shadedCell = nullptr;
    lxw_row_t m_nextRow = 0;
    std::map<std::pair<lxw_format*, QString>, lxw_format*> m_numberFormats;
};

}  // namespace

std::optional<QString> WriteGridWorkbook(const QString& path, const std::vector<ui::DataGrid*>& grids,
                                         SheetLayout layout)
{
    // Filled under a name of its own beside the target, put in place whole.
    files::WholeFile file(path);
    if (!file.open())
        return file.reason();
    try {
        {
            workbook::StreamedWorkbook book(file.pathForWriter(), file.target());
            SheetWriter writer(book, book.addSheet(QStringLiteral("Sheet1")), reportFormat(layout));
            lxw_row_t top = 0;
            // Each grid's block right below the block before.
            for (ui::DataGrid* grid : grids) {
                if (grid->rows() == 0)
                    continue;
                const ui::DataGrid::Walk walk(*grid);
                writer.writeBlock(grid, top);
                top += lxw_row_t(grid->rows() + 1);
            }
            writer.finish();
            book.close();
        }
        if (!file.commit())
            return file.reason();
    } catch (const workbook::WorkbookNotWritten& e) {
        file.cancel();
        return WorkbookWriteFailure(e, QFileInfo(file.target()).absolutePath());
    }
    return std::nullopt;
}

}  // namespace kalto
