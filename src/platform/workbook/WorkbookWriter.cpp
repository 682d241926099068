#include "platform/workbook/WorkbookWriter.h"

#include "platform/files/WholeFile.h"
#include "platform/text/CharactersShown.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

namespace kalto::workbook {

// The library's scratch files, made in `folder` and removed at once, are
// left open when it fails to pack the workbook (those of the sheets after
// the one it failed on): their space would stay taken until the program
// ends. Closes those opened while it was watching.
class StreamedWorkbook::ScratchFilesClosed {
public:
    // The system names open files by their real path; a folder that is
    // not there holds none.
    explicit ScratchFilesClosed(const QString& folder)
        : m_prefix(QFile::encodeName(QFileInfo(folder).canonicalFilePath())), m_before(scratchFiles())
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
            if (!m_prefix.isEmpty() && path.startsWith(m_prefix + '/') && path.endsWith(" (deleted)"))
                found << std::atoi(entry->d_name);
        }
        ::closedir(dir);
        return found;
    }

    QByteArray m_prefix;
    QList<int> m_before;
};

// Each sheet's cells as the packed file holds them, counted against those
// written: a sheet cut short in its scratch file is cut short in the file.
// The library writes every cell as one tag beginning "<c " and escapes "<"
// in texts, so the tags are counted in the unpacked bytes, unparsed; a
// whole sheet ends with its closing tag. The zip's check sums catch a part
// damaged in packing.
void CheckCellsWritten(const QString& path, const std::vector<qint64>& written)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) throw WorkbookNotWritten(0);
    const auto closeZip = qScopeGuard([&] { zip_discard(zip); });
    static constexpr char kCell[] = "<c ";
    static constexpr size_t kCellSize = sizeof kCell - 1;
    static constexpr QByteArrayView kEnd("</worksheet>");
    // The bytes of a tag parted between two reads come first in the next.
    constexpr size_t kCarried = kCellSize - 1;
    std::vector<char> buffer(kCarried + (size_t(1) << 20));
    for (size_t i = 0; i < written.size(); ++i) {
        // The library names the sheets' parts by their order.
        const QByteArray part = "xl/worksheets/sheet" + QByteArray::number(qulonglong(i + 1)) + ".xml";
        zip_file_t* file = zip_fopen(zip, part.constData(), 0);
        if (!file) throw WorkbookNotWritten(0);
        const auto closeFile = qScopeGuard([&] { zip_fclose(file); });
        qint64 cells = 0;
        size_t carried = 0;
        QByteArray tail;  // the last bytes read, for the closing tag
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer.data() + carried, buffer.size() - carried);
            if (n < 0) throw WorkbookNotWritten(0);  // packed wrong: its check sum fails
            if (n == 0) break;
            const char* const begin = buffer.data();
            const char* const end = begin + carried + size_t(n);
            for (const char* at = begin;
                 (at = static_cast<const char*>(::memmem(at, size_t(end - at), kCell, kCellSize))) != nullptr;
                 at += kCellSize)
                ++cells;
            const qsizetype kept = kEnd.size() + 64;
            const qsizetype fresh = std::min<qsizetype>(qsizetype(n), kept);
            tail.append(end - fresh, fresh);
            tail = tail.right(kept);
            carried = std::min(kCarried, size_t(end - begin));
            std::memmove(buffer.data(), end - carried, carried);
        }
        if (cells != written[i] || !tail.trimmed().endsWith(kEnd)) throw WorkbookNotWritten(0);
    }
}

StreamedWorkbook::StreamedWorkbook(const QString& path, const QString& shown)
    : m_path(path), m_shown(shown.isEmpty() ? path : shown)
{
    // A folder of the program's own: the watch over open scratch files
    // looks at it alone. Where none can be made, beside the workbook.
    m_scratch = std::make_unique<files::TemporaryFolder>();
    const QString folder = m_scratch->isValid() ? m_scratch->path() : QFileInfo(path).absolutePath();
    m_scratchClosed = std::make_unique<ScratchFilesClosed>(folder);
    m_scratchFolder = QFile::encodeName(folder);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_scratchFolder.data();
    const QByteArray file = QFile::encodeName(path);
    errno = 0;
    m_book = workbook_new_opt(file.constData(), &options);
    if (!m_book) throw WorkbookNotWritten(errno);
}

StreamedWorkbook::~StreamedWorkbook()
{
    if (!m_closed) {
        try {
            files::WriteBesideTheWindows(m_shown, [this] { workbook_close(m_book); });
        } catch (const std::exception&) {
            // No thread to pack it on: packed here.
            workbook_close(m_book);
        }
    }
    // The scratch files are closed before their folder goes.
    m_scratchClosed.reset();
}

lxw_worksheet* StreamedWorkbook::addSheet(const QString& name)
{
    errno = 0;
    lxw_worksheet* sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
    if (!sheet) throw WorkbookNotWritten(errno);
    m_written.push_back(0);
    m_unpacked.push_back(0);
    return sheet;
}

namespace {

// What a cell takes in a sheet's scratch file besides its text: its tag,
// its place ("AS12345"), its format and type, its share of the row's tag.
constexpr qint64 kCellTagBytes = 48;

}  // namespace

void StreamedWorkbook::cell(lxw_error result, size_t textBytes)
{
    if (result == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        throw WorkbookNotWritten(0, QStringLiteral("a text is longer than the 32,767 characters a cell holds"));
    if (result != LXW_NO_ERROR) throw WorkbookNotWritten(0);
    ++m_written.back();
    m_unpacked.back() += kCellTagBytes + qint64(textBytes);
}

std::optional<QString> StreamedWorkbook::scratchTooSmall() const
{
    // While the library packs a sheet, every sheet's scratch file is there
    // and one more copy of that sheet.
    qint64 need = 0, largest = 0;
    for (const qint64 bytes : m_unpacked) {
        need += bytes;
        largest = std::max(largest, bytes);
    }
    need += largest + (qint64(1) << 20);
    const QString folder = m_scratch->isValid() ? QDir::tempPath() : QFileInfo(m_path).absolutePath();
    const QStorageInfo disk(scratchFolder());
    if (!disk.isValid() || disk.bytesAvailable() >= need) return std::nullopt;
    const auto megabytes = [](qint64 bytes) { return (bytes + (qint64(1) << 20) - 1) >> 20; };
    const qint64 free = disk.bytesAvailable() >> 20;
    return QStringLiteral("its sheets are put together in the folder %1 before they are packed into it, and need about "
                          "%2 MB free there; that disk has %3 free")
        .arg(PathShown(folder))
        .arg(megabytes(need))
        .arg(free == 0 ? QStringLiteral("less than 1 MB") : QStringLiteral("%1 MB").arg(free));
}

void StreamedWorkbook::close()
{
    m_closed = true;
    // The scratch files are gone afterwards: the room they found is the disk's again.
    try {
        files::WriteBesideTheWindows(m_shown, [this] {
            errno = 0;
            const lxw_error error = workbook_close(m_book);
            const int systemError = errno;
            if (error != LXW_NO_ERROR) throw WorkbookNotWritten(systemError);
            CheckCellsWritten(m_path, m_written);
        });
    } catch (const WorkbookNotWritten& e) {
        if (const std::optional<QString> reason = scratchTooSmall()) throw WorkbookNotWritten(ENOSPC, *reason);
        throw;
    }
}

}  // namespace kalto::workbook
