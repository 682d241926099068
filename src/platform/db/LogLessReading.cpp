#include "platform/db/LogLessReading.h"

#include "platform/files/UserFiles.h"

#include <QFile>

#include <array>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace kalto::db {

namespace {

// How the file is read.
enum class Way {
    // As the engine reads it.
    Engine,
    // A file in write-ahead mode without a log holding a change: as it stands.
    AsItStands,
    // A file in write-ahead mode whose log holds changes, with no index
    // beside it: the index in memory.
    IndexInMemory,
    // The log of such a file.
    LogOfIndexInMemory,
};

// A file as it lay: the same file, of the same size, written at the same
// moment. (Not the moment its attributes changed: the engine run by the
// superuser gives a log its file's owner again at every opening.)
using Seen = std::array<long long, 5>;

bool seenAs(const char* path, Seen& seen)
{
    struct stat st {};
    if (::stat(path, &st) != 0) return false;
    seen = {(long long)st.st_dev, (long long)st.st_ino, (long long)st.st_size, (long long)st.st_mtim.tv_sec,
            (long long)st.st_mtim.tv_nsec};
    return true;
}

struct LogLessFile {
    sqlite3_file base;
    sqlite3_file* real;
    // Valid until the file is closed, as the engine keeps it.
    const char* name;
    Way way;
    Seen seen;
};

LogLessFile* own(sqlite3_file* f) { return reinterpret_cast<LogLessFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return own(f)->real; }

// Whether the file is as it was when it was opened.
bool unchanged(LogLessFile* f)
{
    if (f->way == Way::Engine) return true;
    Seen now{};
    return seenAs(f->name, now) && now == f->seen;
}

int xClose(sqlite3_file* f)
{
    sqlite3_file* r = real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}

int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    const int rc = real(f)->pMethods->xRead(real(f), buffer, amount, offset);
    // Looked at after the read: a change that began before it ended shows.
    if ((rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ) && !unchanged(own(f))) return kChangedWhileRead;
    return rc;
}

int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); }
int xUnlock(sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }

int xDeviceCharacteristics(sqlite3_file* f)
{
    const int characteristics = real(f)->pMethods->xDeviceCharacteristics(real(f));
    return own(f)->way == Way::AsItStands ? characteristics | SQLITE_IOCAP_IMMUTABLE : characteristics;
}

int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** mapped)
{
    if (own(f)->way == Way::IndexInMemory) {
        // The engine's word for an index it may not write: it keeps one of
        // its own in memory, read from the log.
        *mapped = nullptr;
        return SQLITE_READONLY_CANTINIT;
    }
    const sqlite3_io_methods* m = real(f)->pMethods;
    return m->iVersion >= 2 && m->xShmMap ? m->xShmMap(real(f), region, size, extend, mapped) : SQLITE_IOERR_SHMMAP;
}

int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    if (own(f)->way == Way::IndexInMemory) return SQLITE_OK;
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}

void xShmBarrier(sqlite3_file* f)
{
    if (own(f)->way == Way::IndexInMemory) {
        __sync_synchronize();
        return;
    }
    real(f)->pMethods->xShmBarrier(real(f));
}

int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    if (own(f)->way == Way::IndexInMemory) return SQLITE_OK;
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}

int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** pages)
{
    // A file read so is read through xRead alone, where each read is looked at.
    if (own(f)->way != Way::Engine) {
        *pages = nullptr;
        return SQLITE_OK;
    }
    const sqlite3_io_methods* m = real(f)->pMethods;
    if (m->iVersion < 3 || !m->xFetch) {
        *pages = nullptr;
        return SQLITE_OK;
    }
    return m->xFetch(real(f), offset, amount, pages);
}

int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* pages)
{
    const sqlite3_io_methods* m = real(f)->pMethods;
    if (m->iVersion < 3 || !m->xUnfetch) return SQLITE_OK;
    return m->xUnfetch(real(f), offset, pages);
}

const sqlite3_io_methods kMethods = {
    3,         &xClose,       &xRead,       &xWrite,     &xTruncate,   &xSync,
    &xFileSize, &xLock,       &xUnlock,     &xCheckReservedLock,       &xFileControl,
    &xSectorSize, &xDeviceCharacteristics, &xShmMap,   &xShmLock,    &xShmBarrier,
    &xShmUnmap, &xFetch,      &xUnfetch,
};

constexpr int kLogHeaderBytes = 32;

bool present(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

// How a main file opened for reading only is read: the engine's way unless
// its header says write-ahead mode.
Way wayOfReading(sqlite3_file* file, const char* name)
{
    unsigned char header[100] = {};
    const int rc = file->pMethods->xRead(file, header, sizeof header, 0);
    if (rc != SQLITE_OK || std::memcmp(header, "SQLite format 3", 16) != 0 || header[19] != 2) return Way::Engine;
    const std::string path(name);
    struct stat log {};
    if (!present(path + "-wal", log) || log.st_size <= kLogHeaderBytes) return Way::AsItStands;
    // Beside a file that cannot be written here, an index is never
    // trusted: the engine would write into it where it may, and one a
    // stopped program left, whose lock another process happens to hold,
    // would hide the changes the log holds past it.
    if (!files::WritableHere(QFile::decodeName(name))) return Way::IndexInMemory;
    struct stat index {};
    if (!present(path + "-shm", index)) return Way::IndexInMemory;
    // Another program holds it now, or left its index: the engine's way.
    return Way::Engine;
}

}  // namespace

int LogLessFileBytes(const sqlite3_vfs* real) { return int(sizeof(LogLessFile)) + real->szOsFile; }

int OpenReadingLogLess(sqlite3_vfs* realVfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    LogLessFile* f = own(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->name = name;
    f->way = Way::Engine;
    f->seen = {};
    f->base.pMethods = nullptr;
    // The log of a file whose index is kept in memory is only read, never
    // made: one gone meanwhile fails the opening.
    if ((flags & SQLITE_OPEN_WAL) && name) {
        sqlite3_file* database = sqlite3_database_file_object(name);
        if (database && database->pMethods == &kMethods && own(database)->way == Way::IndexInMemory) {
            f->way = Way::LogOfIndexInMemory;
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
    }
    int out = 0;
    const int rc = realVfs->xOpen(realVfs, name, f->real, flags, &out);
    if (outFlags) *outFlags = out;
    if (rc != SQLITE_OK) {
        if (f->real->pMethods) f->real->pMethods->xClose(f->real);
        f->real->pMethods = nullptr;
        return rc;
    }
    f->base.pMethods = &kMethods;
    if ((flags & SQLITE_OPEN_MAIN_DB) && (out & SQLITE_OPEN_READONLY) && name) {
        // What the file is now: seen before its header is read.
        Seen seen{};
        if (seenAs(name, seen)) {
            f->seen = seen;
            f->way = wayOfReading(f->real, name);
        }
    } else if (f->way == Way::LogOfIndexInMemory && !seenAs(name, f->seen)) {
        f->way = Way::Engine;
    }
    return SQLITE_OK;
}

}  // namespace kalto::db
