// The .xls reader, over FreeXL (read only): its texts come as UTF-8; its
// formula cells and dates are taken from the records (XlsStoredValues.h).
#include "platform/workbook/Workbook.h"
#include "platform/workbook/XlsStoredValues.h"

#include <QFile>

#include <freexl.h>

namespace kalto::workbook {

namespace {

class XlsReader : public WorkbookReader {
public:
    explicit XlsReader(const QString& path) : m_path(path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw WorkbookError(QStringLiteral("The file %1 cannot be read: %2.").arg(path, file.errorString()));
        const QByteArray bytes = file.readAll();
        file.close();
        // An .xlsx saved with a password is kept in this container too,
        // whatever its name says.
        if (IsEncryptedPackage(bytes))
            throw WorkbookError(QStringLiteral("The workbook %1 is protected by a password; save it without one and "
                                               "try again.").arg(path));
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            if (m_handle) freexl_close(m_handle);
            throw WorkbookError(QStringLiteral("The file %1 cannot be read as an .xls workbook: it is damaged, "
                                               "protected by a password or of another kind.").arg(path));
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
            freexl_close(m_handle);
            throw WorkbookError(QStringLiteral("The workbook %1 is protected by a password; save it without one and "
                                               "try again.").arg(path));
        }
        unsigned int count = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        if (count == 0) {
            // The library gives up on the sheets of a file whose text cells
            // run past one record (about 16,000 characters in a cell).
            freexl_close(m_handle);
            throw WorkbookError(QStringLiteral("The file %1 could not be read: no sheet of it can be read as an .xls "
                                               "workbook. A cell holding a text longer than about 16,000 characters makes "
                                               "a workbook of this kind unreadable here; save it as an .xlsx workbook "
                                               "and try again.").arg(path));
        }
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            freexl_get_worksheet_name(m_handle, (unsigned short)i, &name);
            m_sheetNames << QString::fromUtf8(name ? name : "");
        }
        try {
            m_stored = ReadXlsStoredValues(bytes, path);
        } catch (...) {
            freexl_close(m_handle);
            throw;
        }
    }
    ~XlsReader() override { freexl_close(m_handle); }

    QStringList sheetNames() const override { return m_sheetNames; }
    std::vector<MergedRange> mergedRanges() const override { return m_merged; }

    void readSheet(const QString& sheet, const std::function<void(int, const CellRow&)>& rowOut) override
    {
        const int index = SheetIndex(m_sheetNames, sheet);
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(m_handle, (unsigned short)index) != FREEXL_OK ||
            freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
            throw WorkbookError(QStringLiteral("The workbook %1 is damaged: its sheet %2 cannot be read.").arg(m_path, sheet));
        // The library gives formula cells as empty and dates as its own
        // text: the values stored in the records stand in for them.
        const QHash<quint64, Cell> stored = m_stored.sheets.value(m_sheetNames[index].toLower());
        const QSet<quint64> unresolved = m_stored.unresolved.value(m_sheetNames[index].toLower());
        m_merged = m_stored.merged.value(m_sheetNames[index].toLower());
        CellRow cells;
        for (unsigned int r = 0; r < rows; ++r) {
            cells.assign(columns, Cell());
            for (unsigned short c = 0; c < columns; ++c) {
                if (unresolved.contains(XlsStoredValues::key(r, c)))
                    throw WorkbookError(
                        QStringLiteral("The workbook %1 holds a formula without its result in the sheet %2, row %3, "
                                       "column %4. Open it in a spreadsheet program, save it there and try again.")
                            .arg(m_path, m_sheetNames[index])
                            .arg(r + 1)
                            .arg(ColumnLetters(c)));
                const auto value = stored.constFind(XlsStoredValues::key(r, c));
                if (value != stored.constEnd()) {
                    cells[c] = *value;
                    continue;
                }
                FreeXL_CellValue v;
                if (freexl_get_cell_value(m_handle, r, c, &v) != FREEXL_OK)
                    throw WorkbookError(
                        QStringLiteral("The workbook %1 is damaged: a cell of its sheet %2 cannot be read.").arg(m_path, sheet));
                cells[c] = toCell(v);
            }
            while (!cells.empty() && cells.back().kind == Cell::Empty) cells.pop_back();
            if (!cells.empty()) rowOut(int(r) + 1, cells);
        }
    }

private:
    static Cell toCell(const FreeXL_CellValue& v)
    {
        switch (v.type) {
        case FREEXL_CELL_INT: return Cell::ofNumber(v.value.int_value);
        case FREEXL_CELL_DOUBLE: return Cell::ofNumber(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: return Cell::ofText(QString::fromUtf8(v.value.text_value));
        case FREEXL_CELL_DATE:
            return Cell::ofDate(QDateTime(QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate), QTime(0, 0)));
        case FREEXL_CELL_DATETIME:
            return Cell::ofDate(QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                      QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        case FREEXL_CELL_TIME:
            return Cell::ofText(QString::fromLatin1(v.value.text_value));
        default: return {};
        }
    }

    QString m_path;
    const void* m_handle = nullptr;
    QStringList m_sheetNames;
    XlsStoredValues m_stored;
    std::vector<MergedRange> m_merged;  // of the sheet read last
};

}  // namespace

std::unique_ptr<WorkbookReader> OpenXlsInThisProcess(const QString& path) { return std::make_unique<XlsReader>(path); }

}  // namespace kalto::workbook
