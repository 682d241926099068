#include "platform/db/JournalBeside.h"

#include "platform/files/UserFiles.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kalto::db {

namespace {

// The engine's rollback journal: a header of eight big-endian words at the
// start of each sector-sized segment (magic, records, checksum seed, pages
// of the file before the change, sector size, page size), then records of a
// page number, the page as it was and a checksum. See the engine's
// documentation of its file format.
const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr int kJournalHeaderBytes = 28;
// A database file's header: its format string, page size (offset 16),
// write and read versions (18, 19; 2 in write-ahead mode) and change
// counter (24), which the engine raises with every change it writes.
const char kDatabaseMagic[] = "SQLite format 3";
constexpr int kDatabaseHeaderBytes = 100;
constexpr int kLogHeaderBytes = 32;
// The engine's file locks lie at this offset; a writer holds the byte after it.
constexpr off_t kPendingByte = 0x40000000;

quint32 word(const QByteArray& bytes, int at)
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

// Whether another program holds the engine's write lock on the open file.
bool writerHolds(int fd)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kPendingByte + 1;
    probe.l_len = 1;
    return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

struct JournalHeader {
    quint32 records = 0;
    quint32 seed = 0;
    quint32 pagesBefore = 0;
    quint32 sectorSize = 0;
    quint32 pageSize = 0;
};

// The first page as the journal keeps it, read as the engine plays the
// journal back: segment by segment, up to the first record it would not
// play. None when the engine would not play a first page.
std::optional<QByteArray> firstPageKept(QFile& journal, const JournalHeader& first)
{
    const qint64 size = journal.size();
    const qint64 record = qint64(first.pageSize) + 8;
    const quint32 lockPage = quint32(kPendingByte / first.pageSize) + 1;
    qint64 at = first.sectorSize;
    quint32 records = first.records;
    quint32 seed = first.seed;
    // Written without syncs, the journal holds records up to its end.
    if (records == 0xffffffff) records = quint32((size - at) / record);
    for (;;) {
        for (quint32 i = 0; i < records; ++i) {
            if (at + record > size || !journal.seek(at)) return std::nullopt;
            const QByteArray bytes = journal.read(record);
            if (bytes.size() != record) return std::nullopt;
            at += record;
            const quint32 page = word(bytes, 0);
            if (page == 0 || page == lockPage) return std::nullopt;
            if (page > first.pagesBefore) continue;
            quint32 sum = seed;
            for (qint64 j = qint64(first.pageSize) - 200; j > 0; j -= 200) sum += quint8(bytes[int(4 + j)]);
            if (sum != word(bytes, int(record) - 4)) return std::nullopt;
            if (page == 1) return bytes.mid(4, int(first.pageSize));
        }
        // The next segment starts at the next sector.
        at = (at + first.sectorSize - 1) / first.sectorSize * first.sectorSize;
        if (at + first.sectorSize > size || !journal.seek(at)) return std::nullopt;
        const QByteArray header = journal.read(kJournalHeaderBytes);
        if (header.size() != kJournalHeaderBytes || !isJournalMagic(header)) return std::nullopt;
        records = word(header, 8);
        seed = word(header, 12);
        at += first.sectorSize;
    }
}

// Whether the journal names a second journal of a change across files (its
// last bytes are the journal's magic): the engine plays it only while that
// one exists, and the first page need not be in it.
bool namesSuperJournal(QFile& journal)
{
    const qint64 size = journal.size();
    return size >= kJournalHeaderBytes + 16 && journal.seek(size - 8) && isJournalMagic(journal.read(8));
}

bool openOrdinary(QFile& file, const QString& path) { return files::OpenOrdinaryFile(file, path, nullptr); }

}  // namespace

bool JournalIsHot(const QString& path)
{
    QFile journal;
    if (!openOrdinary(journal, path + QStringLiteral("-journal"))) return false;
    const QByteArray first = journal.read(1);
    return !first.isEmpty() && first[0] != 0;
}

namespace {

JournalState lookAtJournal(const QString& path, QFile& database)
{
    const QString journalPath = path + QStringLiteral("-journal");
    QFile journal;
    if (!openOrdinary(journal, journalPath)) return JournalState::Unreadable;
    const QByteArray head = journal.read(kJournalHeaderBytes);
    // The engine removes a journal beside an empty file itself.
    if (head.isEmpty() || head[0] == 0 || database.size() == 0) return JournalState::Cold;
    // Another program at work on the file holds its journal hot.
    if (writerHolds(database.handle())) return JournalState::WriterAtWork;
    const QByteArray fileHeader = database.read(kDatabaseHeaderBytes);
    if (!fileHeader.startsWith(QByteArray(kDatabaseMagic, sizeof kDatabaseMagic))) return JournalState::NotTheFiles;
    if (head.size() < kJournalHeaderBytes || !isJournalMagic(head)) return JournalState::NotTheFiles;
    JournalHeader header{word(head, 8), word(head, 12), word(head, 16), word(head, 20), word(head, 24)};
    if (header.pageSize == 0 && fileHeader.size() == kDatabaseHeaderBytes) {
        const quint32 stored = quint32(quint8(fileHeader[16])) << 8 | quint8(fileHeader[17]);
        header.pageSize = stored == 1 ? 65536 : stored;
    }
    // The engine plays nothing of a journal whose sizes are out of range.
    if (!powerOfTwoIn(header.pageSize, 512, 65536) || !powerOfTwoIn(header.sectorSize, 32, 65536))
        return JournalState::NotTheFiles;
    // Played back, it would leave the file empty: nothing the program
    // writes began from an empty file that holds pages now.
    if (header.pagesBefore == 0) return JournalState::NotTheFiles;
    if (fileHeader.size() < kDatabaseHeaderBytes || namesSuperJournal(journal)) return JournalState::Hot;
    // The file's first page is written with the counter one past the one the
    // journal kept of it, or not at all yet.
    const std::optional<QByteArray> kept = firstPageKept(journal, header);
    if (!kept) return JournalState::Hot;
    const quint32 counter = word(*kept, 24);
    const quint32 now = word(fileHeader, 24);
    if (now != counter && now != counter + 1) return JournalState::NotTheFiles;
    // The engine raises the counter whenever it writes the first page: at
    // the counter the journal kept, the file's first page is still the one
    // the journal kept, byte for byte. Another database's journal at the
    // same count of changes differs there (its size, its tables).
    if (now == counter && database.seek(0)) {
        const QByteArray page = database.read(header.pageSize);
        if (page.size() == qsizetype(header.pageSize) && page != *kept) return JournalState::NotTheFiles;
    }
    return JournalState::Hot;
}

// The journal beside the file, the file read through `openDatabase`.
JournalState lookAtJournal(const QString& path, const std::function<bool(QFile&)>& openDatabase)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path + QStringLiteral("-journal")).constData(), &st) != 0) return JournalState::None;
    QFile database;
    if (!openDatabase(database)) return JournalState::Unreadable;
    return lookAtJournal(path, database);
}

}  // namespace

JournalState LookAtJournal(const QString& path)
{
    return lookAtJournal(path, [&](QFile& database) { return openOrdinary(database, path); });
}

JournalState LookAtJournal(const QString& path, int databaseFd)
{
    return lookAtJournal(path, [&](QFile& database) {
        return ::lseek(databaseFd, 0, SEEK_SET) == 0 &&
               database.open(databaseFd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    });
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
    return fileHeader[18] == 2 || fileHeader[19] == 2 ? LogState::Pages : LogState::NotTheFiles;
}

}  // namespace kalto::db
