#include "platform/db/JournalBeside.h"

#include "platform/files/UserFiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kalto::db {

namespace {

// The engine's rollback journal: a header of eight big-endian words at the
// start of each sector-sized segment (magic, records, checksum seed, pages
// of the file before the change, sector size, page size), then records of a
// page number, the page as it was and a checksum. A journal of a change
// across several files ends with the name of the super-journal that lists
// them all: a page number, the name, its length, its checksum and the magic.
// See the engine's documentation of its file format.
const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr int kJournalHeaderBytes = 28;
// The engine reads a journal's first header as a sector of its own size,
// 512 bytes on files that promise safe overwrites (as every file here does):
// a shorter journal holds nothing it plays, and it removes it.
constexpr qint64 kEngineFirstHeaderBytes = 512;
// The longest super-journal name the engine reads (its longest path).
constexpr quint32 kLongestSuperJournalName = 512;
// A super-journal lists a journal name for each file of the change: far
// less than this for the most files the engine lets one change take.
constexpr qint64 kLargestSuperJournal = qint64(1) << 20;
// A database file's header: its format string, page size (offset 16),
// write and read versions (18, 19; 2 in write-ahead mode) and change
// counter (24), which the engine raises with every change it writes.
const char kDatabaseMagic[] = "SQLite format 3";
constexpr int kDatabaseHeaderBytes = 100;
constexpr int kLogHeaderBytes = 32;

quint32 word(const QByteArray& bytes, qsizetype at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

bool isJournalMagic(const QByteArray& bytes)
{
    return bytes.size() >= 8 && std::equal(kJournalMagic, kJournalMagic + 8, reinterpret_cast<const unsigned char*>(bytes.constData()));
}

bool powerOfTwoIn(quint32 value, quint32 least, quint32 most)
{
    return value >= least && value <= most && (value & (value - 1)) == 0;
}

// The page size a database file's header gives (65536 is written as 1).
quint32 pageSizeOf(const QByteArray& fileHeader)
{
    const quint32 stored = quint32(quint8(fileHeader[16])) << 8 | quint8(fileHeader[17]);
    return stored == 1 ? 65536 : stored;
}

// Up to `count` bytes of the open file from `at`; fewer at its end.
QByteArray readAt(int fd, qint64 at, qint64 count)
{
    QByteArray bytes(qsizetype(std::max<qint64>(count, 0)), Qt::Uninitialized);
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(count - done), off_t(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}

qint64 sizeOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

// Whether another program holds the engine's write lock on the open file.
bool writerHolds(int fd)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = off_t(kEngineReservedByte);
    probe.l_len = 1;
    return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// Whether the engine plays nothing of a journal whose first bytes are
// `head`, `size` bytes in all.
bool playsNothing(const QByteArray& head, qint64 size)
{
    return head.isEmpty() || head[0] == 0 || size < kEngineFirstHeaderBytes;
}

struct JournalHeader {
    quint32 records = 0;
    quint32 seed = 0;
    quint32 pagesBefore = 0;
    quint32 sectorSize = 0;
    quint32 pageSize = 0;
};

// The first header as the engine takes it, the page size from the file's
// header where an early engine left it out; none when the engine would
// play nothing for its sizes.
std::optional<JournalHeader> firstHeader(const QByteArray& head, const QByteArray& fileHeader)
{
    if (head.size() < kJournalHeaderBytes || !isJournalMagic(head)) return std::nullopt;
    JournalHeader header{word(head, 8), word(head, 12), word(head, 16), word(head, 20), word(head, 24)};
    if (header.pageSize == 0 && fileHeader.size() == kDatabaseHeaderBytes) header.pageSize = pageSizeOf(fileHeader);
    if (!powerOfTwoIn(header.pageSize, 512, 65536) || !powerOfTwoIn(header.sectorSize, 32, 65536)) return std::nullopt;
    return header;
}

// What the engine reads of a journal as it plays it back, segment by
// segment, up to the first record it stops at: the byte ranges, in order,
// and the first page as it puts it back, if it does.
struct JournalAsPlayed {
    std::vector<std::pair<qint64, qint64>> ranges;
    std::optional<QByteArray> firstPage;

    void reads(qint64 from, qint64 to)
    {
        if (to <= from) return;
        if (!ranges.empty() && ranges.back().second == from)
            ranges.back().second = to;
        else
            ranges.emplace_back(from, to);
    }
};

// How far to walk: all the engine plays, or only up to the first page.
enum class Walk { Whole, ToFirstPage };

JournalAsPlayed walkAsPlayed(int fd, const JournalHeader& first, Walk walk)
{
    JournalAsPlayed played;
    const qint64 size = sizeOf(fd);
    const qint64 sector = first.sectorSize;
    const qint64 record = qint64(first.pageSize) + 8;
    const quint32 lockPage = quint32(kEnginePendingByte / first.pageSize) + 1;
    qint64 header = 0;
    quint32 records = first.records;
    quint32 seed = first.seed;
    for (;;) {
        played.reads(header, std::min(header + sector, size));
        qint64 at = header + sector;
        // Written without syncs, the journal holds records up to its end.
        if (records == 0xffffffff) records = quint32(std::max<qint64>(size - sector, 0) / record);
        for (quint32 i = 0; i < records; ++i, at += record) {
            // The page number and the page; the checksum only for a page it plays.
            // The record it stops at is left out too: where a copy ends
            // short of it, the engine stops there as well.
            const QByteArray bytes = readAt(fd, at, record);
            if (bytes.size() < record - 4) return played;
            const quint32 page = word(bytes, 0);
            if (page == 0 || page == lockPage) return played;
            if (page > first.pagesBefore) {
                played.reads(at, at + bytes.size());
                continue;
            }
            if (bytes.size() < record) return played;
            quint32 sum = seed;
            for (qint64 j = qint64(first.pageSize) - 200; j > 0; j -= 200) sum += quint8(bytes[qsizetype(4 + j)]);
            if (sum != word(bytes, record - 4)) return played;
            played.reads(at, at + record);
            if (page == 1 && !played.firstPage) {
                played.firstPage = bytes.mid(4, qsizetype(first.pageSize));
                if (walk == Walk::ToFirstPage) return played;
            }
        }
        // The next segment starts at the next sector.
        header = (at + sector - 1) / sector * sector;
        if (header + sector > size) return played;
        const QByteArray next = readAt(fd, header, kJournalHeaderBytes);
        if (next.size() != kJournalHeaderBytes || !isJournalMagic(next)) return played;
        records = word(next, 8);
        seed = word(next, 12);
    }
}

// The super-journal the journal names, as the engine reads the name (a
// name whose checksum does not add up is none); none when it names none.
std::optional<QByteArray> superJournalNamed(int fd)
{
    const qint64 size = sizeOf(fd);
    if (size < 16) return std::nullopt;
    const QByteArray tail = readAt(fd, size - 16, 16);
    if (tail.size() != 16 || !isJournalMagic(tail.mid(8))) return std::nullopt;
    const quint32 length = word(tail, 0);
    if (length == 0 || length > kLongestSuperJournalName || qint64(length) > size - 16) return std::nullopt;
    const QByteArray name = readAt(fd, size - 16 - length, length);
    if (name.size() != qsizetype(length)) return std::nullopt;
    quint32 sum = word(tail, 4);
    for (const char c : name) sum -= quint32(qint32(static_cast<signed char>(c)));
    if (sum != 0) return std::nullopt;
    return name;
}

// Whether the super-journal `name` is what the engine leaves for a change
// across several files that this journal is part of: an ordinary file
// listing, each ended by a zero byte, the journals of that change by their
// full names, this one among them, and each an ordinary file where it still
// lies. Only such a file is the engine's to delete once no journal it lists
// names it any more; and the engine plays a journal only while the file it
// names is there.
bool superJournalListsIt(const QByteArray& name, int journalFd)
{
    if (!name.startsWith('/')) return false;
    const files::FileDescriptor super(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!super.valid() || ::fstat(super.fd(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        st.st_size > kLargestSuperJournal)
        return false;
    const QByteArray list = readAt(super.fd(), 0, st.st_size);
    if (list.size() != st.st_size || !list.endsWith('\0')) return false;
    struct stat journal {};
    if (::fstat(journalFd, &journal) != 0) return false;
    bool listed = false;
    for (const QByteArray& child : list.chopped(1).split('\0')) {
        if (!child.startsWith('/') || !child.endsWith("-journal")) return false;
        struct stat lies {};
        if (::lstat(child.constData(), &lies) != 0) continue;
        // The engine opens each that lies there.
        if (!S_ISREG(lies.st_mode)) return false;
        listed = listed || (lies.st_dev == journal.st_dev && lies.st_ino == journal.st_ino);
    }
    return listed;
}

// What the engine finds under the super-journal's name before it plays a
// journal that names one. It asks as a stat does (following a link), and
// takes a name nothing lies under, or an empty ordinary file, for none: it
// then plays nothing of the journal, and deletes it.
enum class SuperJournal {
    // Gone from where the engine made it: a name of the engine's making
    // ("FILE-mj" and nine characters), in a folder that is there, under
    // which nothing lies. The change it recorded was made.
    Gone,
    // None that the engine finds, but not shown to be gone so: an empty
    // file, a name the engine did not make, a folder that is not here (a
    // journal carried from another computer), or one it cannot look into.
    NotFound,
    // One the engine would play the journal for.
    There,
};

// "-mj", six hex digits, "9" and two more: the engine's name for a
// super-journal, after the path of the database it kept it beside.
bool superJournalNameOfTheEngine(const QByteArray& name)
{
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    const qsizetype tail = name.size() - 12;
    if (!name.startsWith('/') || tail < 1 || name.mid(tail, 3) != "-mj" || name[tail + 9] != '9') return false;
    for (const qsizetype at : {3, 4, 5, 6, 7, 8, 10, 11})
        if (!hex(name[tail + at])) return false;
    return true;
}

SuperJournal lookForSuperJournal(const QByteArray& name)
{
    struct stat st {};
    if (::stat(name.constData(), &st) == 0)
        return S_ISREG(st.st_mode) && st.st_size == 0 ? SuperJournal::NotFound : SuperJournal::There;
    if (errno != ENOENT || !superJournalNameOfTheEngine(name)) return SuperJournal::NotFound;
    struct stat folder {};
    const QByteArray folderName = name.left(std::max<qsizetype>(name.lastIndexOf('/'), 1));
    return ::stat(folderName.constData(), &folder) == 0 && S_ISDIR(folder.st_mode) ? SuperJournal::Gone
                                                                                    : SuperJournal::NotFound;
}

bool openOrdinary(QFile& file, const QString& path) { return files::OpenOrdinaryFile(file, path, nullptr); }

bool journalLies(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path + QStringLiteral("-journal")).constData(), &st) == 0;
}

JournalState lookAtJournal(const QString& path, int databaseFd)
{
    QFile journal;
    if (!openOrdinary(journal, path + QStringLiteral("-journal"))) return JournalState::Unreadable;
    const int journalFd = journal.handle();
    const QByteArray head = readAt(journalFd, 0, kJournalHeaderBytes);
    // The engine removes a journal beside an empty file itself.
    if (playsNothing(head, sizeOf(journalFd)) || sizeOf(databaseFd) == 0) return JournalState::Cold;
    // Another program at work on the file holds its journal hot.
    if (writerHolds(databaseFd)) return JournalState::WriterAtWork;
    // A change across several files: the engine plays the journal only
    // while the super-journal it names is there, and that must be the
    // engine's for it, else the engine deletes whatever file it names. With
    // none there the change was made (its removal is what makes it), and
    // the engine plays nothing: whatever else the journal holds, it is then
    // not played, and it is the file's only where it fits the file.
    const std::optional<QByteArray> super = superJournalNamed(journalFd);
    const SuperJournal superJournal = super ? lookForSuperJournal(*super) : SuperJournal::There;
    if (super && superJournal == SuperJournal::There && !superJournalListsIt(*super, journalFd))
        return JournalState::NotTheFiles;
    const bool madeAlready = superJournal != SuperJournal::There;
    const JournalState notTheFiles = madeAlready ? JournalState::NotPlayed : JournalState::NotTheFiles;
    const QByteArray fileHeader = readAt(databaseFd, 0, kDatabaseHeaderBytes);
    if (!fileHeader.startsWith(QByteArray(kDatabaseMagic, sizeof kDatabaseMagic))) return notTheFiles;
    // The engine plays nothing of a journal whose sizes are out of range.
    const std::optional<JournalHeader> header = firstHeader(head, fileHeader);
    if (!header) return notTheFiles;
    // Played back, it would leave the file empty: nothing the program
    // writes began from an empty file that holds pages now.
    if (header->pagesBefore == 0) return notTheFiles;
    if (fileHeader.size() < kDatabaseHeaderBytes) return madeAlready ? JournalState::NotPlayed : JournalState::Hot;
    // The file's first page is written with the counter one past the one the
    // journal kept of it, or not at all yet.
    const std::optional<QByteArray> kept = walkAsPlayed(journalFd, *header, Walk::ToFirstPage).firstPage;
    if (!kept) return madeAlready ? JournalState::NotPlayed : JournalState::Hot;
    const quint32 counter = word(*kept, 24);
    const quint32 now = word(fileHeader, 24);
    if (now != counter && now != counter + 1) return notTheFiles;
    // The engine raises the counter whenever it writes the first page: at
    // the counter the journal kept, the file's first page is still the one
    // the journal kept, byte for byte. Another database's journal at the
    // same count of changes differs there (its size, its tables).
    if (now == counter && readAt(databaseFd, 0, header->pageSize) != *kept) return notTheFiles;
    if (!madeAlready) return JournalState::Hot;
    // A change that was made wrote the file's first page, one change on;
    // its super-journal must be gone from where the engine made it.
    return now == counter + 1 && superJournal == SuperJournal::Gone ? JournalState::Finished : JournalState::NotPlayed;
}

// The engine's write-ahead log: a header of eight big-endian words
// (magic, format, page size, checkpoint, two salts, two checksum words),
// then frames of a page number, the count of pages the file has after the
// change a frame ends (0 on the others), the salts, two checksum words and
// the page. A frame counts only where its salts are the header's and its
// checksum, carried on from the one before, adds up; of those, the engine
// reads up to the last that ends a change. See the engine's documentation
// of its file format.
constexpr quint32 kLogMagic = 0x377f0682;
constexpr quint32 kLogFormat = 3007000;
constexpr int kFrameHeaderBytes = 24;
// The lock every connection to a file in write-ahead mode holds on its log
// index while it is open (the engine's "DMS" byte of that file).
constexpr qint64 kLogIndexOpenByte = 128;

struct LogRead {
    quint32 pageSize = 0;
    // The count of pages the file has after the last change the log holds
    // whole; 0 for none.
    quint32 pages = 0;
    // The first page as that change leaves it, where the log holds it.
    QByteArray firstPage;
};

// The log's checksum of `bytes` (a multiple of 8 long) carried on from
// `sum`, its words read in the order the log's magic says.
void addToLogChecksum(const QByteArray& bytes, bool bigEndian, quint32 sum[2])
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto at = [&](qsizetype i) {
        const unsigned char* w = b + i;
        return bigEndian ? quint32(w[0]) << 24 | quint32(w[1]) << 16 | quint32(w[2]) << 8 | w[3]
                         : quint32(w[3]) << 24 | quint32(w[2]) << 16 | quint32(w[1]) << 8 | w[0];
    };
    for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8) {
        sum[0] += at(i) + sum[1];
        sum[1] += at(i + 4) + sum[0];
    }
}

// What the engine reads of the log `fd` when it opens the file with it;
// none where it finds no header it reads.
std::optional<LogRead> readLog(int fd)
{
    const QByteArray header = readAt(fd, 0, kLogHeaderBytes);
    if (header.size() != kLogHeaderBytes || (word(header, 0) & ~1u) != kLogMagic || word(header, 4) != kLogFormat)
        return std::nullopt;
    LogRead read;
    read.pageSize = word(header, 8);
    if (!powerOfTwoIn(read.pageSize, 512, 65536)) return std::nullopt;
    const bool bigEndian = (word(header, 0) & 1u) != 0;
    quint32 sum[2] = {0, 0};
    addToLogChecksum(header.left(24), bigEndian, sum);
    if (sum[0] != word(header, 24) || sum[1] != word(header, 28)) return std::nullopt;
    const qint64 frameBytes = kFrameHeaderBytes + qint64(read.pageSize);
    std::optional<QByteArray> firstPage;
    for (qint64 at = kLogHeaderBytes;; at += frameBytes) {
        const QByteArray frame = readAt(fd, at, frameBytes);
        if (frame.size() != frameBytes || word(frame, 0) == 0 || word(frame, 8) != word(header, 16) ||
            word(frame, 12) != word(header, 20))
            break;
        addToLogChecksum(frame.left(8), bigEndian, sum);
        addToLogChecksum(frame.mid(kFrameHeaderBytes), bigEndian, sum);
        if (sum[0] != word(frame, 16) || sum[1] != word(frame, 20)) break;
        if (word(frame, 0) == 1) firstPage = frame.mid(kFrameHeaderBytes);
        if (word(frame, 4) != 0) {
            read.pages = word(frame, 4);
            if (firstPage) read.firstPage = *firstPage;
        }
    }
    return read;
}

// Whether another program has the file open in write-ahead mode now.
bool logInUse(const QString& path)
{
    const files::FileDescriptor index(
        ::open(QFile::encodeName(path + QStringLiteral("-shm")).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!index.valid()) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = off_t(kLogIndexOpenByte);
    probe.l_len = 1;
    return ::fcntl(index.fd(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

// Beside a file that cannot be written here, the index and its locks are
// not trusted: its log is read without them (LogLessReading.h).
bool LogInUseElsewhere(const QString& path) { return files::WritableHere(path) && logInUse(path); }

bool JournalPlaysNothing(const QString& path)
{
    QFile journal;
    if (!openOrdinary(journal, path + QStringLiteral("-journal"))) return false;
    return playsNothing(readAt(journal.handle(), 0, 1), sizeOf(journal.handle()));
}

JournalState LookAtJournal(const QString& path)
{
    if (!journalLies(path)) return JournalState::None;
    QFile database;
    if (!openOrdinary(database, path)) return JournalState::Unreadable;
    return lookAtJournal(path, database.handle());
}

JournalState LookAtJournal(const QString& path, int databaseFd)
{
    return journalLies(path) ? lookAtJournal(path, databaseFd) : JournalState::None;
}

QString SuperJournalNotListingIt(const QString& path)
{
    QFile journal;
    if (!journalLies(path) || !openOrdinary(journal, path + QStringLiteral("-journal"))) return {};
    const std::optional<QByteArray> super = superJournalNamed(journal.handle());
    if (!super || lookForSuperJournal(*super) != SuperJournal::There || superJournalListsIt(*super, journal.handle()))
        return {};
    return QFile::decodeName(*super);
}

int CopyJournalAsPlayed(int databaseFd, int journalFd, int to, const std::function<bool()>& cancelled)
{
    const std::optional<JournalHeader> header =
        firstHeader(readAt(journalFd, 0, kJournalHeaderBytes), readAt(databaseFd, 0, kDatabaseHeaderBytes));
    // Nothing the engine would play: an empty copy plays nothing either.
    if (!header) return 0;
    const JournalAsPlayed played = walkAsPlayed(journalFd, *header, Walk::Whole);
    for (const auto& [from, end] : played.ranges)
        if (const int error = files::CopyFileRange(journalFd, to, from, end - from, cancelled); error != 0) return error;
    // Where the last bytes copied happen to read as the end of a
    // super-journal's name, they are followed by zeros: the engine then
    // finds none, and plays no more for them.
    if (!played.ranges.empty()) {
        const qint64 end = played.ranges.back().second;
        if (end >= 8 && isJournalMagic(readAt(journalFd, end - 8, 8))) {
            const QByteArray zeros(8, '\0');
            if (::pwrite(to, zeros.constData(), size_t(zeros.size()), off_t(end)) != zeros.size()) return errno ? errno : ENOSPC;
        }
    }
    return 0;
}

LogState LookAtLog(const QString& path)
{
    const QString logPath = path + QStringLiteral("-wal");
    struct stat st {};
    if (::stat(QFile::encodeName(logPath).constData(), &st) != 0 || st.st_size <= kLogHeaderBytes) return LogState::None;
    QFile database;
    if (!openOrdinary(database, path)) return LogState::Unreadable;
    const QByteArray fileHeader = database.read(kDatabaseHeaderBytes);
    if (fileHeader.size() < kDatabaseHeaderBytes || !fileHeader.startsWith(QByteArray(kDatabaseMagic, sizeof kDatabaseMagic)))
        return LogState::Unreadable;
    if (fileHeader[18] != 2 && fileHeader[19] != 2) return LogState::NotTheFiles;
    // A program that has the file open reads the log through its index,
    // and may be adding to it now: it is that program's.
    if (LogInUseElsewhere(path)) return LogState::Pages;
    QFile log;
    if (!openOrdinary(log, logPath)) return LogState::Unreadable;
    const std::optional<LogRead> read = readLog(log.handle());
    // One the engine finds no header in it reads as empty, or tells of itself.
    if (!read) return LogState::Pages;
    if (read->pageSize != pageSizeOf(fileHeader)) return LogState::NotTheFiles;
    if (read->pages == 0) return LogState::None;
    // Every change that takes the file to another count of pages writes the
    // count into the first page, so the log's last change and the first
    // page it leaves agree on it. Another database's log does not, where
    // it changed pages past this file's end alone: read with the file,
    // those pages would lie past the count the file reads by, unjudged.
    const QByteArray& first = read->firstPage.isEmpty() ? fileHeader : read->firstPage;
    // A count of 0 is none: the engine takes it from the file's size.
    const bool countKept = word(first, 92) == word(first, 24) && word(first, 28) != 0;
    if (countKept && word(first, 28) != read->pages) return LogState::NotTheFiles;
    return LogState::Pages;
}

}  // namespace kalto::db
