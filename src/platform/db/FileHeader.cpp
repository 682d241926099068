// The database file's header as the engine keeps it, read through the
// connection's own handle on the file: a second handle, closed again, would
// drop every lock this process holds on the file.
#include "platform/db/Database.h"
#include "platform/db/LockWait.h"

#include <QFile>

#include <sqlite3.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kalto::db {

namespace {

// Offsets in the header: the write and read versions (2 in write-ahead
// mode) and the change counter, a big-endian word.
constexpr int kWriteVersion = 18;
constexpr int kChangeCounter = 24;
constexpr int kPageCount = 28;
constexpr int kPageSize = 16;
constexpr int kVersionValidFor = 92;

quint32 word(const unsigned char* at)
{
    return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | quint32(at[3]);
}

sqlite3_file* mainFileOf(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return nullptr;
    return file;
}

// The file at a path as it lies: the same file, of the same size, written
// at the same moment.
using Seen = std::array<long long, 5>;

std::optional<Seen> seenAs(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return Seen{(long long)st.st_dev, (long long)st.st_ino, (long long)st.st_size, (long long)st.st_mtim.tv_sec,
                (long long)st.st_mtim.tv_nsec};
}

// A new file written whole, closed with the object; the caller removes
// what is left of it on a failure (it lies in a temporary folder).
class WrittenFile {
public:
    explicit WrittenFile(const QString& path)
        : m_path(path), m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600))
    {
        if (m_fd < 0) fail(errno);
    }
    ~WrittenFile()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    WrittenFile(const WrittenFile&) = delete;
    WrittenFile& operator=(const WrittenFile&) = delete;

    void write(const unsigned char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fail(n < 0 ? errno : ENOSPC);
            data += n;
            size -= std::size_t(n);
        }
    }
    void close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR) fail(errno);
    }

private:
    [[noreturn]] void fail(int error) const
    {
        if (error == ENOSPC || error == EDQUOT)
            throw DbError(errDiskFull, QStringLiteral("The disk is full: %1 could not be written.").arg(m_path), SQLITE_FULL);
        throw DbError(errGeneric,
                      QStringLiteral("The file %1 could not be written: %2.").arg(m_path, QString::fromLocal8Bit(strerror(error))),
                      SQLITE_CANTOPEN);
    }

    QString m_path;
    int m_fd;
};

}  // namespace

bool Database::copyFileBytesInto(const QString& targetPath)
{
    // A change this connection holds open may lie in the file half written.
    if (!m_db || !sqlite3_get_autocommit(m_db)) return false;
    sqlite3_file* file = mainFileOf(m_db);
    if (!file) return false;
    // The read lock, taken as any reading takes it: a writer at work is
    // waited for, and a change a stopped one left is met as every reading
    // meets it. Until it ends no other connection can save a change.
    const int rc = sqlite3_exec(m_db, "BEGIN; SELECT count(*) FROM main.sqlite_master", nullptr, nullptr, nullptr);
    struct ReadEnded {
        sqlite3* db;
        ~ReadEnded()
        {
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    } const ended{m_db};
    if (rc != SQLITE_OK) fail(sqlite3_extended_errcode(m_db));
    unsigned char header[kPageCount + 4] = {};
    sqlite3_int64 size = 0;
    if (file->pMethods->xRead(file, header, int(sizeof header), 0) != SQLITE_OK ||
        header[kWriteVersion] != 1 || header[kWriteVersion + 1] != 1 ||
        file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return false;
    const std::optional<Seen> before = seenAs(m_path);
    if (!before || (*before)[2] != size) return false;

    WrittenFile target(targetPath);
    std::vector<unsigned char> buffer(std::size_t(1) << 20);
    for (sqlite3_int64 at = 0; at < size;) {
        const int amount = int(std::min<sqlite3_int64>(sqlite3_int64(buffer.size()), size - at));
        const int read = file->pMethods->xRead(file, buffer.data(), amount, at);
        if (read != SQLITE_OK) fail(read);
        target.write(buffer.data(), std::size_t(amount));
        at += amount;
    }
    target.close();
    // Another program that writes without waiting for the lock leaves the
    // copy of no one moment: the file is said to be in use.
    if (seenAs(m_path) != before)
        throw DbError(errLocked, QStringLiteral("The database '%1' is in use by another program.").arg(m_path),
                      SQLITE_BUSY_SNAPSHOT);
    return true;
}

std::optional<Database::HeaderWords> Database::fileHeaderWords() const
{
    if (!m_db) return std::nullopt;
    sqlite3_file* file = mainFileOf(m_db);
    unsigned char header[kVersionValidFor + 4] = {};
    sqlite3_int64 size = -1;
    if (!file || file->pMethods->xRead(file, header, int(sizeof header), 0) != SQLITE_OK ||
        file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return std::nullopt;
    // A page size of 1 stands for 65536.
    const quint32 pageSize = quint32(header[kPageSize]) << 8 | header[kPageSize + 1];
    return HeaderWords{word(header + kChangeCounter), word(header + kPageCount),
                       header[kWriteVersion] == 2 || header[kWriteVersion + 1] == 2, pageSize == 1 ? 65536u : pageSize,
                       word(header + kVersionValidFor), qint64(size)};
}

bool Database::sealWriteAheadFile(quint32 counter)
{
    if (!m_db || m_depth > 0 || isReadOnly()) return false;
    // Every change taken into the file, the log emptied: no reader of
    // another connection holds any of it.
    try {
        // Never waited for: a file another program reads now is not sealed.
        const LockWaitLimit noWait(0);
        const std::vector<Row> done = query(QStringLiteral("PRAGMA main.wal_checkpoint(TRUNCATE)"));
        if (done.size() != 1 || done.front()[0].toInt() != 0) return false;
    } catch (const DbError&) {
        return false;
    }
    sqlite3_file* file = mainFileOf(m_db);
    if (!file) return false;
    // The engine's own lock of the file whole, as it takes it to remove a
    // log when its last connection closes: refused while any other
    // connection has the file open, and keeping every other one out.
    if (file->pMethods->xLock(file, SQLITE_LOCK_EXCLUSIVE) != SQLITE_OK) {
        file->pMethods->xUnlock(file, SQLITE_LOCK_SHARED);
        return false;
    }
    bool sealed = false;
    const QByteArray log = QFile::encodeName(m_path + QStringLiteral("-wal"));
    struct stat st {};
    const bool logEmpty = ::stat(log.constData(), &st) != 0 || st.st_size == 0;
    unsigned char header[kPageCount + 4] = {};
    if (logEmpty && file->pMethods->xRead(file, header, int(sizeof header), 0) == SQLITE_OK &&
        (header[kWriteVersion] == 2 || header[kWriteVersion + 1] == 2) && word(header + kChangeCounter) == counter) {
        const unsigned char none[4] = {0, 0, 0, 0};
        sealed = file->pMethods->xWrite(file, none, int(sizeof none), kPageCount) == SQLITE_OK;
    }
    file->pMethods->xUnlock(file, SQLITE_LOCK_SHARED);
    // The header this connection holds in memory is read anew.
    sqlite3_db_release_memory(m_db);
    return sealed;
}

std::optional<quint32> Database::fileChangeCounter() const
{
    if (!m_db) return std::nullopt;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return std::nullopt;
    unsigned char header[kChangeCounter + 4] = {};
    if (file->pMethods->xRead(file, header, int(sizeof header), 0) != SQLITE_OK) return std::nullopt;
    if (header[kWriteVersion] == 2 || header[kWriteVersion + 1] == 2) return std::nullopt;
    return quint32(header[kChangeCounter]) << 24 | quint32(header[kChangeCounter + 1]) << 16 |
           quint32(header[kChangeCounter + 2]) << 8 | quint32(header[kChangeCounter + 3]);
}

}  // namespace kalto::db
