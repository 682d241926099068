// The .xls reader: a BIFF8 workbook (the kind spreadsheet programs have
// written since 1997, and the older releases wrote) is read from its own
// records (XlsStoredValues.h); the older kinds through FreeXL (read only),
// whose texts come as UTF-8.
#include "platform/workbook/Workbook.h"
#include "platform/workbook/XlsStoredValues.h"

#include <QFile>

#include <freexl.h>

#include <optional>

namespace kalto::workbook {

namespace {

// Settles in the constructor which of two ways reads the workbook, and holds to it: either
// m_records has a value and m_handle is null, or m_records is empty and m_handle is the library's
// open workbook. The constructor also fills m_sheetNames in the workbook's own order, so a name's
// place in that list is the sheet number both ways understand. readSheet turns the name into that
// number, hands over the rows one at a time and replaces the merged ranges of the sheet read
// before.
class XlsReader : public WorkbookReader {
public:
    explicit XlsReader(const QString& path) : m_path(path)
    {
        {
            // The inner block lets the whole file's bytes go before the library opens the same
            // path for itself.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw WorkbookError(QStringLiteral("The file %1 cannot be read: %2.").arg(path, file.errorString()));
            const QByteArray bytes = file.readAll();
            file.close();
            // An .xlsx saved with a password is kept in this container too,
            // whatever its name says.
            if (IsEncryptedPackage(bytes)) throw PasswordProtected(path);
            // A file with no BIFF8 stream does not throw here: it only leaves isBiff8() false, and
            // the library gets its try. A BIFF8 stream that is damaged or encrypted does throw.
            m_records.emplace(bytes, path);
        }
        if (m_records->isBiff8()) {
            m_sheetNames = m_records->sheetNames();
            return;
        }
        // readSheet chooses its way by whether this is set, so it must be empty before the library
        // takes over.
        m_records.reset();
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            // The destructor does not run for an object whose constructor throws, so each refusal
            // from here on closes the handle itself.
            if (m_handle) freexl_close(m_handle);
            m_handle = nullptr;
            throw WorkbookError(QStringLiteral("The file %1 cannot be read as an .xls workbook: it is damaged, "
                                               "protected by a password or of another kind.").arg(path));
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
            freexl_close(m_handle);
            m_handle = nullptr;
            throw PasswordProtected(path);
        }
        unsigned int count = 0;
        // The result needs no check: where the call fails, count stays 0 and the workbook is
        // refused below.
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        if (count == 0) {
            // The library gives up on a workbook whose records it cannot follow.
            freexl_close(m_handle);
            m_handle = nullptr;
            throw WorkbookError(QStringLiteral("The file %1 could not be read: no sheet of it can be read as an .xls "
                                               "workbook. Save it as an .xlsx workbook and try again.").arg(path));
        }
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            freexl_get_worksheet_name(m_handle, (unsigned short)i, &name);
            // A sheet without a name still takes its place in the list; left out, it would shift
            // the numbers of the sheets after it.
            m_sheetNames << QString::fromUtf8(name ? name : "");
        }
    }
    ~XlsReader() override
    {
        if (m_handle) freexl_close(m_handle);
    }

    QStringList sheetNames() const override { return m_sheetNames; }
    std::vector<MergedRange> mergedRanges() const override { return m_merged; }

    void readSheet(const QString& sheet, const std::function<void(int, const CellRow&)>& rowOut) override
    {
        const int index = SheetIndex(m_sheetNames, sheet);
        m_merged.clear();
        if (m_records) {
            // The ranges are complete before the first row goes out, since the records are walked
            // to the sheet's end first.
            m_records->readSheet(index, rowOut, m_merged);
            return;
        }
        unsigned int rows = 0;
        unsigned short columns = 0;
        // The dimensions and cell values are those of the active sheet, so the selection comes
        // first.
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
            // Rows count from 1 for the receiver, and a row left with no cells is skipped: with
            // values in rows 0 and 2 alone, it gets 1 and 3.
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
            // The library gives dates as text; one without a time of day is set at midnight.
            return Cell::ofDate(QDateTime(QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate), QTime(0, 0)));
        case FREEXL_CELL_DATETIME:
            return Cell::ofDate(QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                      QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        case FREEXL_CELL_TIME:
            // A time alone has no day to make a date of, so it stays the text the library gives.
            return Cell::ofText(QString::fromLatin1(v.value.text_value));
        default: return {};
        }
    }

    QString m_path;
    std::optional<XlsRecords> m_records;  // a BIFF8 workbook
    const void* m_handle = nullptr;       // the library's, for the older kinds
    QStringList m_sheetNames;
    std::vector<MergedRange> m_merged;  // of the sheet read last
};

}  // namespace

// Opening and listing the sheets happen in this call, so a refused file throws here, while a
// damaged cell shows only in readSheet.
std::unique_ptr<WorkbookReader> OpenXlsInThisProcess(const QString& path) { return std::make_unique<XlsReader>(path); }

}  // namespace kalto::workbook
