// The database file's header as the engine keeps it, read through the
// connection's own handle on the file: a second handle, closed again, would
// drop every lock this process holds on the file.
#include "platform/db/Database.h"
#include "platform/db/LockWait.h"

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

namespace kalto::db {

namespace {

// Offsets in the header: the write and read versions (2 in write-ahead
// mode) and the change counter, a big-endian word.
constexpr int kWriteVersion = 18;
constexpr int kChangeCounter = 24;
constexpr int kPageCount = 28;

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

}  // namespace

std::optional<Database::HeaderWords> Database::fileHeaderWords() const
{
    if (!m_db) return std::nullopt;
    sqlite3_file* file = mainFileOf(m_db);
    unsigned char header[kPageCount + 4] = {};
    if (!file || file->pMethods->xRead(file, header, int(sizeof header), 0) != SQLITE_OK) return std::nullopt;
    return HeaderWords{word(header + kChangeCounter), word(header + kPageCount),
                       header[kWriteVersion] == 2 || header[kWriteVersion + 1] == 2};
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
