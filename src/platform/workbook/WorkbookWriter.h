#pragma once
// Writing a new .xlsx file with libxlsxwriter in its constant-memory mode:
// each sheet's rows go out as they are written, so a large workbook is
// never held whole, and the file is taken as written only once it is known
// to hold every cell.
//
// The library does not notice when its scratch files cannot grow (a full
// disk, a file-size limit): a sheet cut short there is cut short in the
// packed file, and the library still reports success. So close() reads
// each sheet of the packed file back and counts its cells against those
// written, scanning the unpacked bytes for the cell tags. The scratch files
// (each sheet unpacked, several times the packed file) go to a working
// folder of the program's own in the system's temporary folder, so that
// the target's folder needs room for the file alone; where they found too
// little room, the failure says how much they need and where. Those the
// library leaves open after a failure are closed with the writer. The
// library writes the file itself only as it packs it: that, and the reading
// back, run beside the windows (files::WriteBesideTheWindows).
//
//   workbook::StreamedWorkbook book(temporary, target);    // throws WorkbookNotWritten
//   lxw_worksheet* sheet = book.addSheet("Sheet1");
//   book.cell(worksheet_write_string(sheet, 0, 0, "x", nullptr));
//   book.close();                                          // throws WorkbookNotWritten

#include "platform/files/UserFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <xlsxwriter.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kalto::workbook {

// Why a workbook was not written: the system's error number where the
// failing step told it (0 where it did not), or the reason in words.
class WorkbookNotWritten : public std::runtime_error {
public:
    explicit WorkbookNotWritten(int systemError, const QString& reason = {})
        : std::runtime_error(reason.toStdString()), m_systemError(systemError), m_reason(reason)
    {
    }
    int systemError() const { return m_systemError; }
    const QString& reason() const { return m_reason; }

private:
    int m_systemError;
    QString m_reason;
};

// Throws WorkbookNotWritten unless the packed workbook at `path` holds
// sheets 1, 2, ... whole, each with as many cells as `written` says (cells
// counted as StreamedWorkbook counts them). Run by close().
void CheckCellsWritten(const QString& path, const std::vector<qint64>& written);

class StreamedWorkbook {
public:
    // Starts a new workbook at `path` (replacing a file there once closed),
    // the file `shown` in the wait window's words (`path` when empty).
    explicit StreamedWorkbook(const QString& path, const QString& shown = {});
    // A workbook not closed is packed and given up: the caller removes the
    // file. Scratch files the library left open are closed.
    ~StreamedWorkbook();
    StreamedWorkbook(const StreamedWorkbook&) = delete;
    StreamedWorkbook& operator=(const StreamedWorkbook&) = delete;

    lxw_workbook* book() const { return m_book; }
    // A new sheet, written row after row; its cells are counted from here.
    lxw_worksheet* addSheet(const QString& name);
    // The result of writing one cell of the sheet added last, counted as a
    // cell of the file: a blank cell only with a format (the library drops
    // one without), and each cell once. A failed write stops the writing.
    // `textBytes`, the UTF-8 size of a text written, tells the room the
    // scratch files take.
    void cell(lxw_error result, size_t textBytes = 0);
    // Packs the file, then reads it back: every sheet must hold the cells
    // written to it.
    void close();

    // Where the scratch files go.
    QString scratchFolder() const { return QFile::decodeName(m_scratchFolder); }

private:
    class ScratchFilesClosed;
    // Why the writing failed where its scratch files found too little room
    // ("its sheets ... need about 12 MB free there"); nullopt otherwise.
    std::optional<QString> scratchTooSmall() const;

    std::unique_ptr<files::TemporaryFolder> m_scratch;
    std::unique_ptr<ScratchFilesClosed> m_scratchClosed;
    QByteArray m_scratchFolder;  // lives as long as the library may use it
    std::vector<qint64> m_unpacked;  // about the bytes of each sheet in its scratch file
    QString m_path;
    QString m_shown;
    lxw_workbook* m_book = nullptr;
    bool m_closed = false;
    std::vector<qint64> m_written;  // cells per sheet, in order
};

}  // namespace kalto::workbook
