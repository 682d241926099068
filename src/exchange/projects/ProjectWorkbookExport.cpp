// Writing the project workbook with libxlsxwriter in its constant-memory
// mode: each sheet's rows go out as the statement yields them.
#include "exchange/projects/ProjectWorkbook.h"

#include "platform/db/DbError.h"
#include "platform/db/FieldTypes.h"
#include "platform/workbook/Workbook.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QXmlStreamReader>

#include <sqlite3.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace kalto::exchange {

namespace {

enum class CellKind { Text, Number, YesNo, Date };

}  // namespace

QString WorkbookSheetSelect(const WorkbookSheet& sheet)
{
    QStringList columns;
    if (sheet.name == u"tblPlotData") {
        columns << QStringLiteral("tblProjectManager.ProjectName");
        for (const QString& c : sheet.columns.mid(1)) columns << QStringLiteral("tblPlotData.") + db::Database::quoteName(c);
        return QStringLiteral("SELECT %1 FROM tblProjectManager INNER JOIN tblPlotData ON tblProjectManager.ProjectID = "
                              "tblPlotData.ProjectID WHERE tblPlotData.ProjectID = ? ORDER BY tblPlotData.PlotID")
            .arg(columns.join(u','));
    }
    if (sheet.name == u"LayerSpecies")
        return QStringLiteral(
            "SELECT tblProjectManager.ProjectName, tblPlotData.PlotNumber, tblVegLayer.Layer, tblVegSpecies.Species, "
            "tblVegSpecies.Cover FROM ((tblProjectManager INNER JOIN tblPlotData ON tblProjectManager.ProjectID = "
            "tblPlotData.ProjectID) INNER JOIN tblVegLayer ON tblPlotData.PlotID = tblVegLayer.PlotID) INNER JOIN "
            "tblVegSpecies ON tblVegLayer.VegLayerID = tblVegSpecies.VegLayerID WHERE tblProjectManager.ProjectID = ? GROUP BY tblProjectManager.ProjectID, "
            "tblProjectManager.ProjectName, tblPlotData.PlotNumber, tblVegLayer.Layer, tblVegSpecies.Species, "
            "tblVegSpecies.Cover");
    columns << QStringLiteral("tblPlotData.PlotNumber");
    const QString table = db::Database::quoteName(sheet.table);
    for (const QString& c : sheet.columns.mid(1)) columns << table + u'.' + db::Database::quoteName(c);
    // Rows of one plot keep the order they were entered in.
    QString order = sheet.name == u"tblCWDList" ? QStringLiteral("tblPlotData.PlotID") : QStringLiteral("tblPlotData.PlotNumber");
    if (sheet.name == u"tblMensuration") order += QStringLiteral(", tblMensuration.TreeNUM");
    if (sheet.name == u"tblTreeAttributesWildlife") order += QStringLiteral(", tblTreeAttributesWildlife.TreeNum");
    order += QStringLiteral(", tblPlotData.PlotID, %1.rowid").arg(table);
    return QStringLiteral("SELECT %1 FROM tblPlotData INNER JOIN %2 ON tblPlotData.PlotID = %2.PlotID "
                          "WHERE tblPlotData.ProjectID = ? ORDER BY %3")
        .arg(columns.join(u','), table, order);
}

QString WorkbookColumnTable(const WorkbookSheet& sheet, int column)
{
    const QString& c = sheet.columns[column];
    if (c == u"ProjectName" && column == 0) return QStringLiteral("tblProjectManager");
    if (c == u"PlotNumber") return QStringLiteral("tblPlotData");
    if (c == u"Layer") return QStringLiteral("tblVegLayer");
    return sheet.table;
}

namespace {

CellKind kindOf(db::Database& db, const QString& table, const QString& column)
{
    const std::optional<db::FieldInfo> field = db.field(table, column);
    if (!field) return CellKind::Text;
    if (field->type == db::dbBoolean) return CellKind::YesNo;
    if (field->type == db::dbDate) return CellKind::Date;
    return db::isNumericType(field->type) ? CellKind::Number : CellKind::Text;
}

std::vector<CellKind> sheetKinds(db::Database& db, const WorkbookSheet& sheet)
{
    std::vector<CellKind> kinds;
    for (int i = 0; i < sheet.columns.size(); ++i) kinds.push_back(kindOf(db, WorkbookColumnTable(sheet, i), sheet.columns[i]));
    return kinds;
}

// A step of the writing library that failed, with the system's error
// number where the step reached the disk.
void check(lxw_error error, int systemError = 0)
{
    if (error != LXW_NO_ERROR) throw WorkbookNotWritten(systemError);
}

// The longest start of `text` that a cell holds once written, not parting
// the two halves of a character.
QString cutToCell(const QString& text)
{
    // A longer start never writes shorter, so the longest is found halving.
    qsizetype fits = 0, over = std::min<qsizetype>(text.size(), kLongestCellText) + 1;
    while (over - fits > 1) {
        const qsizetype n = (fits + over) / 2;
        (workbook::EncodeEscapes(text.left(n)).size() <= kLongestCellText ? fits : over) = n;
    }
    if (fits > 0 && text[fits - 1].isHighSurrogate()) --fits;
    return text.left(fits);
}

// Each sheet's cells as the packed file holds them, counted against those
// written: the library does not notice when its scratch files cannot grow,
// and a sheet cut short there is cut short in the file.
void checkWritten(const QString& path, const std::vector<qint64>& written)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) throw WorkbookNotWritten(0);
    const auto closeZip = qScopeGuard([&] { zip_discard(zip); });
    std::vector<char> buffer(1 << 16);
    for (size_t i = 0; i < written.size(); ++i) {
        // The library names the sheets' parts by their order.
        const QByteArray part = "xl/worksheets/sheet" + QByteArray::number(qulonglong(i + 1)) + ".xml";
        zip_file_t* file = zip_fopen(zip, part.constData(), 0);
        if (!file) throw WorkbookNotWritten(0);
        const auto closeFile = qScopeGuard([&] { zip_fclose(file); });
        QXmlStreamReader xml;
        qint64 cells = 0;
        bool ended = false;
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
            if (n < 0) throw WorkbookNotWritten(0);  // packed wrong: its check sum fails
            if (n == 0) break;
            xml.addData(QByteArray(buffer.data(), qsizetype(n)));
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"c") ++cells;
                if (xml.isEndDocument()) ended = true;
            }
            if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) throw WorkbookNotWritten(0);
        }
        if (!ended || cells != written[i]) throw WorkbookNotWritten(0);
    }
}

// The library's scratch files, made in `folder` and removed at once, are
// left open when it fails to write the workbook: their space would stay
// taken until the program ends. Closes those of the writing it watched.
class ScratchFilesClosed {
public:
    // The system names open files by their real path.
    explicit ScratchFilesClosed(const QString& folder)
        : m_prefix(QFile::encodeName(QFileInfo(folder).canonicalFilePath()) + '/'), m_before(scratchFiles())
    {
    }
    ~ScratchFilesClosed()
    {
        for (const int fd : scratchFiles())
            if (!m_before.contains(fd)) ::close(fd);
    }
    ScratchFilesClosed(const ScratchFilesClosed&) = delete;
    ScratchFilesClosed& operator=(const ScratchFilesClosed&) = delete;

private:
    // The open files of the process that are removed files of the folder.
    QList<int> scratchFiles() const
    {
        QList<int> found;
        DIR* dir = ::opendir("/proc/self/fd");
        if (!dir) return found;
        while (const dirent* entry = ::readdir(dir)) {
            char target[4096];
            const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
            const ssize_t n = ::readlink(link.constData(), target, sizeof target);
            if (n <= 0) continue;
            const QByteArray path(target, qsizetype(n));
            if (path.startsWith(m_prefix) && path.endsWith(" (deleted)")) found << std::atoi(entry->d_name);
        }
        ::closedir(dir);
        return found;
    }

    QByteArray m_prefix;
    QList<int> m_before;
};

}  // namespace

void WriteProjectWorkbook(db::Database& db, qint64 projectId, const QString& path,
                          const std::function<void(const QString&)>& onSheet, bool cutLongTexts)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // Its scratch files on the disk of the workbook: a disk too full for
    // them is too full for the workbook.
    const QString folder = QFileInfo(path).absolutePath();
    QByteArray scratch = QFile::encodeName(folder);
    options.tmpdir = scratch.data();
    const ScratchFilesClosed scratchClosed(folder);
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book) throw WorkbookNotWritten(errno);
    std::vector<qint64> written;
    bool closed = false;
    try {
        lxw_format* dateFormat = workbook_add_format(book);
        format_set_num_format(dateFormat, "mm/dd/yyyy");
        for (const WorkbookSheet& sheet : ProjectWorkbookSheets()) {
            if (onSheet) onSheet(sheet.name);
            lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
            if (!ws) throw WorkbookNotWritten(errno);
            qint64 cells = 0;
            const auto writeText = [&](lxw_row_t row, lxw_col_t col, const char* utf8) {
                check(worksheet_write_string(ws, row, col, utf8, nullptr));
                ++cells;
            };
            for (int c = 0; c < sheet.columns.size(); ++c) writeText(0, lxw_col_t(c), sheet.columns[c].toUtf8().constData());
            const std::vector<CellKind> kinds = sheetKinds(db, sheet);
            const db::Database::Stmt stmt = db.prepare(WorkbookSheetSelect(sheet));
            db.bindAll(stmt.get(), {projectId});
            lxw_row_t row = 0;
            for (;;) {
                const int rc = sqlite3_step(stmt.get());
                if (rc == SQLITE_DONE) break;
                if (rc != SQLITE_ROW) db.fail(rc);
                ++row;
                for (int c = 0; c < int(kinds.size()); ++c) {
                    const int type = sqlite3_column_type(stmt.get(), c);
                    if (type == SQLITE_NULL) continue;
                    const lxw_col_t col = lxw_col_t(c);
                    const auto text = [&] { return reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), c)); };
                    switch (kinds[c]) {
                    case CellKind::YesNo:
                        check(worksheet_write_number(ws, row, col, sqlite3_column_int64(stmt.get(), c) ? -1 : 0, nullptr));
                        ++cells;
                        continue;
                    case CellKind::Number:
                        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                            check(worksheet_write_number(ws, row, col, sqlite3_column_double(stmt.get(), c), nullptr));
                            ++cells;
                            continue;
                        }
                        break;
                    case CellKind::Date: {
                        const QString iso = QString::fromUtf8(text());
                        QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
                        if (!at.isValid()) at = QDateTime(QDate::fromString(iso.left(10), Qt::ISODate), QTime(0, 0));
                        // Day numbers before 1 March 1900 are read differently
                        // by different spreadsheet programs (the 1900 leap
                        // day that never was); such dates go out as the text
                        // the import reads back.
                        if (at.isValid() && at.date() < QDate(1900, 3, 1)) {
                            const QString shown = at.time() == QTime(0, 0)
                                                      ? at.toString(QStringLiteral("MM/dd/yyyy"))
                                                      : at.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
                            writeText(row, col, shown.toUtf8().constData());
                            continue;
                        }
                        if (at.isValid()) {
                            lxw_datetime dt{at.date().year(), at.date().month(), at.date().day(), at.time().hour(),
                                            at.time().minute(), double(at.time().second())};
                            check(worksheet_write_datetime(ws, row, col, &dt, dateFormat));
                            ++cells;
                            continue;
                        }
                        break;
                    }
                    case CellKind::Text: break;
                    }
                    const char* raw = text();
                    const int bytes = sqlite3_column_bytes(stmt.get(), c);
                    if (bytes == 0) continue;  // an empty text reads back as an empty cell
                    // A text short in bytes is short in characters; a "_x"
                    // the user typed would read back as an escape.
                    if (bytes <= kLongestCellText && !std::strstr(raw, "_x")) {
                        writeText(row, col, raw);
                        continue;
                    }
                    const QString value = QString::fromUtf8(raw, bytes);
                    QString cell = workbook::EncodeEscapes(value);
                    if (cell.size() > kLongestCellText) {
                        if (!cutLongTexts)
                            throw WorkbookNotWritten(0, QStringLiteral("the column %1 of the sheet %2 holds a text of %3 "
                                                                       "characters, longer than a cell holds")
                                                            .arg(sheet.columns[c], sheet.name)
                                                            .arg(value.size()));
                        cell = workbook::EncodeEscapes(cutToCell(value));
                    }
                    writeText(row, col, cell.toUtf8().constData());
                }
            }
            written.push_back(cells);
        }
        closed = true;
        errno = 0;
        const lxw_error error = workbook_close(book);
        check(error, errno);
    } catch (...) {
        if (!closed) workbook_close(book);
        throw;
    }
    checkWritten(path, written);
}

}  // namespace kalto::exchange
