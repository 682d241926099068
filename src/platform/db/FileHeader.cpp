// The database file's header as the engine keeps it, read through the
// connection's own handle on the file: a second handle, closed again, would
// drop every lock this process holds on the file.
#include "platform/db/Database.h"

#include <sqlite3.h>

namespace kalto::db {

namespace {

// Offsets in the header: the write and read versions (2 in write-ahead
// mode) and the change counter, a big-endian word.
constexpr int kWriteVersion = 18;
constexpr int kChangeCounter = 24;

}  // namespace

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
