#pragma once
// Reads back the first sheet of a workbook the program wrote: its cells'
// texts, each cell's format (alignment, turn, fill and lines), the column
// widths and the filter range, from the sheet, style and string parts.

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace kalto::test {

struct CellFormat {
    int rotation = 0;
    QString vertical;  // "top", ...; empty: the default (bottom)
    bool wrap = false;
    bool shrink = false;
    int indent = 0;
    QString fill;  // the solid fill's colour as "RRGGBB"; empty: none
    // Each edge's line style ("thin", ...); empty: none.
    QString left, right, top, bottom, diagonal;
    bool autoLineColour = true;  // every line drawn has the automatic colour
};

class WorkbookReader {
public:
    explicit WorkbookReader(const QString& path);

    // Why the workbook could not be read; empty when it was.
    const QString& error() const { return m_error; }
    QString sheetName() const { return m_sheetName; }

    // A cell's text ("A1"); empty for a blank or missing cell.
    QString text(const QString& cell) const;
    // Whether the sheet holds the cell at all (written blank counts).
    bool has(const QString& cell) const { return m_cells.contains(cell); }
    // The texts of a row (1-based) from column A to its last cell.
    QStringList row(int row) const;
    // The texts of a row's first `columns` cells.
    QStringList row(int row, int columns) const;
    // The number of the last row that holds a cell.
    int lastRow() const { return m_lastRow; }
    CellFormat format(const QString& cell) const;
    // A column's width in characters as set ("AC"); 0 when it has the default.
    double width(const QString& column) const;
    QString autoFilter() const { return m_autoFilter; }
    int mergedRanges() const { return m_merged; }

    static QString columnName(int index);  // 0 -> "A"
    static int columnIndex(const QString& name);

private:
    struct Cell {
        QString text;
        int style = 0;
    };
    void readSheet(const QByteArray& xml, const QStringList& shared);
    void readStyles(const QByteArray& xml);

    QString m_error;
    QString m_sheetName;
    QMap<QString, Cell> m_cells;
    QMap<int, double> m_widths;
    QString m_autoFilter;
    int m_merged = 0;
    int m_lastRow = 0;
    std::vector<CellFormat> m_formats;
};

}  // namespace kalto::test
