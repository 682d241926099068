#pragma once
// The stored-values reader: the cells of a BIFF8 workbook (the .xls kind
// spreadsheet programs have written since 1997) read from the file's own
// records, as they are stored there. The .xls library gives formula cells
// as empty (a TRUE written as the formula =TRUE() would be lost; each
// formula cell keeps its last result in the file), dates as its own text
// (wrong outside 1900-2100, without the time of day), no merged ranges, and
// it gives up on a whole workbook holding one text that runs over more
// than two records (a cell of some 8,000 to 16,000 characters, fewer when
// other texts come before it). Workbooks of the kinds before BIFF8 stay
// with the library.
//
// What is held, whatever the file's size claims: the workbook's stream;
// its texts, at most kHeldTextBytes; the cells of the one sheet being read,
// at most as many as a sheet of this kind has places for.

#include "platform/workbook/Workbook.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kalto::workbook {

class XlsRecords {
public:
    // The bytes a workbook's texts may take when held (two a character).
    static constexpr qint64 kHeldTextBytes = qint64(64) << 20;

    // Finds the workbook stream of the compound file `file` and reads its
    // sheet list, formats and shared texts. A file in which no BIFF8
    // workbook can be found is no BIFF8 workbook (isBiff8() false: the
    // library reads it, or refuses it). Throws WorkbookError naming `path`
    // when the workbook's records cannot be followed, when it is protected
    // by a password, or when its texts go past their budget.
    XlsRecords(const QByteArray& file, const QString& path);

    bool isBiff8() const { return m_biff8; }
    // The sheets in the workbook's order.
    QStringList sheetNames() const;

    // Calls `row` for each row of the sheet at `index` that holds a cell,
    // in order, as WorkbookReader::readSheet does, then gives its merged
    // ranges. Throws WorkbookError naming the file (and for a formula saved
    // without its result, the sheet, row and column).
    void readSheet(int index, const std::function<void(int row, const CellRow& cells)>& row,
                   std::vector<MergedRange>& merged) const;

private:
    struct Sheet {
        QString name;
        qint64 offset;  // of its BOF record in the stream
    };

    QString m_path;
    bool m_biff8 = false;
    QByteArray m_stream;
    std::vector<Sheet> m_sheets;
    QHash<int, QString> m_formats;
    std::vector<int> m_xfFormats;
    bool m_from1904 = false;
    // A workbook last computed by a calculation engine names that engine; a
    // writer that computes nothing (xlwt) names none, and its formulas'
    // stored empty texts are no results.
    bool m_computed = false;
    std::vector<QString> m_texts;  // the shared texts
    qint64 m_textBytes = 0;
};

// Whether the file is a compound file holding a workbook encrypted with a
// password (the "EncryptedPackage" of an .xlsx saved with one).
bool IsEncryptedPackage(const QByteArray& file);

}  // namespace kalto::workbook
