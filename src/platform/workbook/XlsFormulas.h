#pragma once
// The results of formula cells in an .xls workbook. The .xls library gives
// such cells as empty, so a TRUE written by a spreadsheet program as the
// formula =TRUE(), or any computed value, would be lost; each formula cell
// keeps its last result in the file, and this reads those results.

#include "platform/workbook/Workbook.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace kalto::workbook {

struct XlsFormulaResults {
    // By sheet name in lower case, then by row << 16 | column (from 0).
    QHash<QString, QHash<quint64, Cell>> sheets;
    // Formulas saved without a result (their result an empty text, as
    // programs write that do not compute): same keys.
    QHash<QString, QSet<quint64>> unresolved;

    static quint64 key(unsigned row, unsigned column) { return quint64(row) << 16 | column; }
};

// Reads the formula results of the workbook's sheets from the file's bytes.
// A file of a kind not understood gives no results (the cells stay as the
// library gives them); a damaged one throws WorkbookError naming `path`.
XlsFormulaResults ReadXlsFormulaResults(const QByteArray& file, const QString& path);

}  // namespace kalto::workbook
