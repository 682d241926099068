/*
 * Reads an .xls workbook in two halves that meet in one SQLite file. ConvertXls writes it: it goes
 * through the workbook with OpenXlsInThisProcess and stores sheets, non-empty cells and merged
 * ranges in three tables. IsolatedXlsReader reads it: its constructor has the reader program fill
 * a file in a temporary folder, opens that file read-only and loads the sheet list, and readSheet
 * then checks each row it takes from it. Both halves must agree on the tables, on Cell::Kind
 * stored as a number and on a sheet's position as its key, so a change to one needs the same
 * change in the other.
 */
#include "platform/workbook/IsolatedXls.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/files/UserFiles.h"
#include "platform/reader/ReaderProcess.h"
#include "platform/workbook/Workbook.h"

#include <QFile>

#include <sqlite3.h>

namespace kalto::workbook {

namespace {

// The format's limits: no cell lies beyond them, whatever the file claims.
constexpr qint64 kMaxRows = 1048576;
// Rows count from 1 and columns from 0, so the last valid row is 1048576 itself but the last valid
// column is 16383.
constexpr int kMaxColumns = 16384;


struct StatementDone {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDone>;

class IsolatedXlsReader : public WorkbookReader {
public:
    explicit IsolatedXlsReader(const QString& path) : m_path(path)
    {
        if (!m_folder.isValid())
            throw WorkbookError(
                QStringLiteral("The workbook %1 cannot be read: no temporary folder could be made.").arg(path));
        const QString cells = m_folder.filePath(QStringLiteral("cells.sqlite"));
        // The answer is checked before the file is opened, so a half-written file of a failed run
        // is not read.
        const reader::ReaderAnswer answer = reader::RunReader({QStringLiteral("xls"), path, cells}, m_folder.path());
        switch (answer.outcome) {
        case reader::ReaderAnswer::Done: break;
        case reader::ReaderAnswer::Refused: throw WorkbookError(answer.refusedDescription);
        case reader::ReaderAnswer::Missing:
            throw WorkbookError(QStringLiteral("The workbook %1 cannot be read: the reader program %2 could not be "
                                               "started.").arg(path, reader::ReaderProgram()));
        case reader::ReaderAnswer::Damaged: throw DamagedWorkbook(path);
        }
        // Read-only mode does not create a missing file, so a reader that left none is reported
        // here. A file that is no database may still open; prepare then fails on it.
        if (sqlite3_open_v2(QFile::encodeName(cells).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw DamagedWorkbook(path);
        Statement sheets = prepare("SELECT name, error FROM sheets ORDER BY position");
        int rc;
        // The place in these two lists is the number that the cells and merged tables hold in
        // their sheet column, hence the order by position.
        while ((rc = sqlite3_step(sheets.get())) == SQLITE_ROW) {
            m_sheetNames << text(sheets.get(), 0);
            m_errors << (sqlite3_column_type(sheets.get(), 1) == SQLITE_NULL ? QString() : text(sheets.get(), 1));
        }
        // The loop ends on an error as well as at the end of the table; only SQLITE_DONE means
        // that all rows were seen.
        if (rc != SQLITE_DONE) throw DamagedWorkbook(path);
    }
    ~IsolatedXlsReader() override { sqlite3_close(m_db); }

    QStringList sheetNames() const override { return m_sheetNames; }

    // Gathers the stored cells into rows and hands each one on as soon as the next begins. Damage
    // found later still throws, so the callback may have received rows of a sheet that then fails.
    void readSheet(const QString& sheet, const std::function<void(int, const CellRow&)>& rowOut) override
    {
        const int index = SheetIndex(m_sheetNames, sheet);
        if (!m_errors[index].isEmpty()) throw WorkbookError(m_errors[index]);
        Statement cells = prepare("SELECT row, col, kind, number, text FROM cells WHERE sheet = ? ORDER BY rowid");
        sqlite3_bind_int(cells.get(), 1, index);
        CellRow row;
        qint64 current = 0;
        int rc;
        while ((rc = sqlite3_step(cells.get())) == SQLITE_ROW) {
            // Row and column are taken as 64-bit numbers so that a huge value fails the check
            // instead of being cut to a valid one. Within a row the size is the last column plus
            // one: after column 3 it is 4, so another 3 is refused and 4 is accepted.
            const qint64 r = sqlite3_column_int64(cells.get(), 0);
            const qint64 c = sqlite3_column_int64(cells.get(), 1);
            const int kind = sqlite3_column_int(cells.get(), 2);
            // Rows come in order, cells in order within them.
            if (r < current || r < 1 || r > kMaxRows || c < 0 || c >= kMaxColumns || kind <= Cell::Empty ||
                kind > Cell::Date || (r == current && qint64(row.size()) > c))
                throw DamagedWorkbook(m_path);
            if (r != current) {
                // The row is empty only before the first cell, when there is nothing to hand on
                // yet.
                if (!row.empty()) rowOut(int(current), row);
                row.clear();
                current = r;
            }
            // Growing the row fills skipped columns with Empty cells: after column 0, a cell in
            // column 3 makes the size 4 and leaves 1 and 2 empty.
            row.resize(size_t(c) + 1);
            Cell& cell = row.back();
            switch (kind) {
            case Cell::Number: cell = Cell::ofNumber(sqlite3_column_double(cells.get(), 3)); break;
            case Cell::Boolean: cell = Cell::ofBoolean(sqlite3_column_int(cells.get(), 3) != 0); break;
            case Cell::Text: cell = Cell::ofText(text(cells.get(), 4)); break;
            case Cell::Date: cell = Cell::ofDate(QDateTime::fromString(text(cells.get(), 4), Qt::ISODateWithMs)); break;
            }
        }
        if (rc != SQLITE_DONE) throw DamagedWorkbook(m_path);
        // No further row follows to push out the last one, so it is handed on here.
        if (!row.empty()) rowOut(int(current), row);

        m_merged.clear();
        Statement merged = prepare("SELECT firstRow, lastRow, firstCol, lastCol FROM merged WHERE sheet = ? LIMIT ?");
        sqlite3_bind_int(merged.get(), 1, index);
        // One more than the limit is asked for, so that a sheet with too many ranges is noticed
        // and refused rather than silently cut at the limit.
        sqlite3_bind_int(merged.get(), 2, kMostMergedRanges + 1);
        while ((rc = sqlite3_step(merged.get())) == SQLITE_ROW) {
            const MergedRange r{sqlite3_column_int(merged.get(), 0), sqlite3_column_int(merged.get(), 1),
                                sqlite3_column_int(merged.get(), 2), sqlite3_column_int(merged.get(), 3)};
            if (r.firstRow < 1 || r.lastRow < r.firstRow || r.lastRow > kMaxRows || r.firstColumn < 0 ||
                r.lastColumn < r.firstColumn || r.lastColumn >= kMaxColumns || m_merged.size() >= size_t(kMostMergedRanges))
                throw DamagedWorkbook(m_path);
            m_merged.push_back(r);
        }
        if (rc != SQLITE_DONE) throw DamagedWorkbook(m_path);
    }
    std::vector<MergedRange> mergedRanges() const override { return m_merged; }

private:
    // A missing table or column makes the preparation fail, so a file of another layout also
    // counts as a damaged workbook.
    Statement prepare(const char* sql) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            throw DamagedWorkbook(m_path);
        }
        return Statement(s);
    }
    static QString text(sqlite3_stmt* s, int column)
    {
        // The bytes are fetched before their count, the order SQLite asks for, and copied into the
        // QString before the next step makes the pointer invalid.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, column));
        const int size = sqlite3_column_bytes(s, column);
        // An empty text stays a text, never Null.
        return size > 0 ? QString::fromUtf8(bytes, size) : QStringLiteral("");
    }

    QString m_path;
    // A member because readSheet still reads the file in it. The destructor's body closes m_db
    // before the members are destroyed, so the connection ends before the folder does.
    files::TemporaryFolder m_folder;
    sqlite3* m_db = nullptr;
    QStringList m_sheetNames;
    QStringList m_errors;  // beside the names: why a sheet cannot be read
    std::vector<MergedRange> m_merged;  // of the sheet read last
};

}  // namespace

// Writes everything in one transaction. A WorkbookError while reading one sheet costs only that
// sheet; any other exception leaves before the commit.
void ConvertXls(const QString& file, const QString& target)
{
    const std::unique_ptr<WorkbookReader> book = OpenXlsInThisProcess(file);
    const db::DatabasePtr out = db::Database::open(target, true);
    db::Transaction tx(*out);
    out->execute(QStringLiteral("CREATE TABLE sheets (position INTEGER, name TEXT, error TEXT)"));
    out->execute(QStringLiteral("CREATE TABLE cells (sheet INTEGER, row INTEGER, col INTEGER, kind INTEGER, "
                                "number REAL, text TEXT)"));
    out->execute(QStringLiteral("CREATE TABLE merged (sheet INTEGER, firstRow INTEGER, lastRow INTEGER, "
                                "firstCol INTEGER, lastCol INTEGER)"));
    const QStringList names = book->sheetNames();
    for (int i = 0; i < names.size(); ++i) {
        QVariant error;
        // Cells are written while the sheet is being read, so a failure halfway would leave some
        // behind; the savepoint lets them be undone without losing earlier sheets.
        out->execute(QStringLiteral("SAVEPOINT sheet"));
        try {
            book->readSheet(names[i], [&](int row, const CellRow& cells) {
                for (size_t c = 0; c < cells.size(); ++c) {
                    const Cell& cell = cells[c];
                    QVariant number, text;
                    switch (cell.kind) {
                    // Continues with the next column. Empty cells are not stored, and readSheet
                    // restores those that stand before a later cell of the row.
                    case Cell::Empty: continue;
                    case Cell::Number: number = cell.number; break;
                    case Cell::Boolean: number = cell.yes ? 1 : 0; break;
                    case Cell::Text: text = cell.text; break;
                    case Cell::Date: text = cell.date.toString(Qt::ISODateWithMs); break;
                    }
                    out->execute(QStringLiteral("INSERT INTO cells VALUES (?, ?, ?, ?, ?, ?)"),
                                 {i, row, qint64(c), int(cell.kind), number, text});
                }
            });
            // Asked for only after readSheet, since mergedRanges answers for the sheet read last.
            for (const MergedRange& r : book->mergedRanges())
                out->execute(QStringLiteral("INSERT INTO merged VALUES (?, ?, ?, ?, ?)"),
                             {i, r.firstRow, r.lastRow, r.firstColumn, r.lastColumn});
            out->execute(QStringLiteral("RELEASE sheet"));
        } catch (const WorkbookError& e) {
            out->execute(QStringLiteral("ROLLBACK TO sheet"));
            // Rolling back to a savepoint leaves it open, so it must be released too.
            out->execute(QStringLiteral("RELEASE sheet"));
            error = e.reason();
        }
        // Written after the savepoint is gone, so a failed sheet keeps its name and reason. The
        // error stays null for a sheet that was read.
        out->execute(QStringLiteral("INSERT INTO sheets VALUES (?, ?, ?)"), {i, names[i], error});
    }
    tx.commit();
    out->close();
}

// The whole workbook is converted during this call, so errors of the workbook as a whole are
// thrown here and those of a single sheet by readSheet.
std::unique_ptr<WorkbookReader> OpenXls(const QString& path) { return std::make_unique<IsolatedXlsReader>(path); }

}  // namespace kalto::workbook
