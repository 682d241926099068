// The .xls reader, over FreeXL (read only): its dates come as ISO text and
// its texts as UTF-8.
#include "platform/workbook/Workbook.h"

#include <QFile>

#include <freexl.h>

namespace kalto::workbook {

namespace {

class XlsReader : public WorkbookReader {
public:
    explicit XlsReader(const QString& path) : m_path(path)
    {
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
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            freexl_get_worksheet_name(m_handle, (unsigned short)i, &name);
            m_sheetNames << QString::fromUtf8(name ? name : "");
        }
    }
    ~XlsReader() override { freexl_close(m_handle); }

    QStringList sheetNames() const override { return m_sheetNames; }

    void readSheet(const QString& sheet, const std::function<void(int, const CellRow&)>& rowOut) override
    {
        int index = -1;
        for (int i = 0; i < m_sheetNames.size(); ++i)
            if (m_sheetNames[i].compare(sheet, Qt::CaseInsensitive) == 0) index = i;
        if (index < 0) throw WorkbookError(QStringLiteral("The workbook has no sheet %1.").arg(sheet));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(m_handle, (unsigned short)index) != FREEXL_OK ||
            freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
            throw WorkbookError(QStringLiteral("The workbook %1 is damaged: its sheet %2 cannot be read.").arg(m_path, sheet));
        CellRow cells;
        for (unsigned int r = 0; r < rows; ++r) {
            cells.assign(columns, Cell());
            for (unsigned short c = 0; c < columns; ++c) {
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
};

}  // namespace

std::unique_ptr<WorkbookReader> OpenXlsInThisProcess(const QString& path) { return std::make_unique<XlsReader>(path); }

}  // namespace kalto::workbook
