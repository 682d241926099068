#pragma once
// Cells of an .xls workbook read from the records themselves, where the
// .xls library gives them wrongly or not at all: formula cells (which it
// gives as empty, so a TRUE written by a spreadsheet program as the formula
// =TRUE(), or any computed value, would be lost; each formula cell keeps its
// last result in the file), merged ranges (which it does not give), and
// date cells (which it turns into its own date text, wrong outside
// 1900-2100 and without the time of day).

#include "platform/workbook/Workbook.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace kalto::workbook {

struct XlsStoredValues {
    // By sheet name in lower case, then by row << 16 | column (from 0).
    QHash<QString, QHash<quint64, Cell>> sheets;
    // Formulas saved without a result (as programs write them that do not
    // compute): same keys.
    QHash<QString, QSet<quint64>> unresolved;
    // The merged ranges of each sheet (the library gives none).
    QHash<QString, std::vector<MergedRange>> merged;

    static quint64 key(unsigned row, unsigned column) { return quint64(row) << 16 | column; }
};

// Reads the formula results and dates of the workbook's sheets from the
// file's bytes. A file of a kind not understood gives none (the cells stay
// as the library gives them); a damaged one throws WorkbookError naming
// `path`.
XlsStoredValues ReadXlsStoredValues(const QByteArray& file, const QString& path);

// Whether the file is a compound file holding a workbook encrypted with a
// password (the "EncryptedPackage" of an .xlsx saved with one).
bool IsEncryptedPackage(const QByteArray& file);

}  // namespace kalto::workbook
