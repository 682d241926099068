#include "platform/db/JournalOutOfSight.h"

#include "platform/db/LogLessReading.h"

#include <QFile>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace kalto::db {

namespace {

// A journal as it lay when it was put out of sight: the same file, of the
// same size, changed at the same moment.
using Seen = std::array<qint64, 5>;

std::mutex gMutex;
std::vector<Seen> gOutOfSight;
std::atomic<bool> gAnyOutOfSight{false};
sqlite3_vfs* gReal = nullptr;

bool seenAs(const char* path, Seen& seen)
{
    struct stat st {};
    if (::stat(path, &st) != 0) return false;
    seen = {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
    return true;
}

bool outOfSight(const char* name)
{
    constexpr const char kJournal[] = "-journal";
    constexpr std::size_t kJournalLength = sizeof kJournal - 1;
    const std::size_t length = std::strlen(name);
    if (length < kJournalLength || std::strcmp(name + length - kJournalLength, kJournal) != 0) return false;
    Seen seen{};
    if (!seenAs(name, seen)) return false;
    const std::lock_guard<std::mutex> lock(gMutex);
    for (const Seen& kept : gOutOfSight)
        if (kept == seen) return true;
    return false;
}

// The engine asks whether a journal lies beside a file before it reads it.
int accessHidingKept(sqlite3_vfs*, const char* name, int flags, int* result)
{
    if (gAnyOutOfSight && flags == SQLITE_ACCESS_EXISTS && outOfSight(name)) {
        *result = 0;
        return SQLITE_OK;
    }
    return gReal->xAccess(gReal, name, flags, result);
}

// A connection that only reads a file in write-ahead mode makes nothing
// beside it (LogLessReading.h).
int openThroughReal(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    return OpenReadingLogLess(gReal, name, file, flags, outFlags);
}

}  // namespace

void KeepJournalsOutOfSightOfEveryConnection()
{
    static const bool registered = [] {
        static sqlite3_vfs own = [] {
            gReal = sqlite3_vfs_find(nullptr);
            sqlite3_vfs vfs = *gReal;
            vfs.zName = "kalto";
            vfs.pNext = nullptr;
            vfs.szOsFile = LogLessFileBytes(gReal);
            vfs.xOpen = &openThroughReal;
            vfs.xAccess = &accessHidingKept;
            return vfs;
        }();
        return sqlite3_vfs_register(&own, 1) == SQLITE_OK;
    }();
    (void)registered;
}

bool KeepJournalOutOfSight(const QString& path)
{
    KeepJournalsOutOfSightOfEveryConnection();
    Seen seen{};
    if (!seenAs(QFile::encodeName(path + QStringLiteral("-journal")).constData(), seen)) return false;
    const std::lock_guard<std::mutex> lock(gMutex);
    for (const Seen& kept : gOutOfSight)
        if (kept == seen) return false;
    gOutOfSight.push_back(seen);
    gAnyOutOfSight = true;
    return true;
}

}  // namespace kalto::db
