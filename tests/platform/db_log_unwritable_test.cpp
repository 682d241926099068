// A write-ahead log beside a database file that cannot be written here (in a
// folder marked read-only, on a disk that can only be read, marked read-only
// itself) is read with the file through an index kept in memory. The log's
// index beside the file is never written, nor trusted: one a stopped program
// left, older than the log, hides none of the log's changes, also where
// another process holds its lock as a reader of it would.
#include "platform/db/Database.h"
#include "JournalFiles.h"
#include "support/ByteLockedElsewhere.h"
#include "support/ReadOnlyMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <iostream>
#include <optional>
#include <sys/stat.h>

using namespace kalto;
using namespace kalto::test::journals;

namespace {

// The engine's lock of every connection that has the file open in
// write-ahead mode, on its log index.
constexpr off_t kIndexOpenByte = 128;

QStringList lying(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Two changes through a log that a program leaves beside `file` (never
// taken into it), and beside the log the index as it stood after the first:
// as a program stopped meanwhile leaves it. False when it could not be made.
bool leaveLogWithOlderIndex(const QString& file)
{
    sqlite3* writer = nullptr;
    bool made = sqlite3_open(QFile::encodeName(file).constData(), &writer) == SQLITE_OK &&
                sqlite3_exec(writer, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                                     "UPDATE projects SET name = 'Older'",
                             nullptr, nullptr, nullptr) == SQLITE_OK;
    const QByteArray olderIndex = bytesOf(file + QStringLiteral("-shm"));
    made = made && sqlite3_exec(writer, "UPDATE projects SET name = 'Newer'", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(writer);
    return made && QFileInfo(file + QStringLiteral("-wal")).size() > 32 && writeBytes(file + QStringLiteral("-shm"), olderIndex);
}

}  // namespace

TEST(LogBesideAnUnwritableFile, IsReadWithItsEveryChangeAndNothingBesideItWritten)
{
    enum class Place { FolderMarkedReadOnly, ReadOnlyDisk, FileMarkedReadOnly };
    struct Case {
        const char* what;
        Place place;
        bool indexLockHeld;  // by another process, as a reader of it holds it
    };
    const Case cases[] = {
        {"in a folder marked read-only", Place::FolderMarkedReadOnly, false},
        {"in a folder marked read-only, the index's lock held elsewhere", Place::FolderMarkedReadOnly, true},
        {"on a disk that can only be read, the index's lock held elsewhere", Place::ReadOnlyDisk, true},
        {"marked read-only itself, the index's lock held elsewhere", Place::FileMarkedReadOnly, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("handed"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = makePlots(folder + QStringLiteral("/season.mdb"), QStringLiteral("First"), 30, 100);
        ASSERT_TRUE(leaveLogWithOlderIndex(file));

        QString read = file;
        std::optional<test::ReadOnlyMount> disk;
        switch (c.place) {
        case Place::FolderMarkedReadOnly: ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0); break;
        case Place::FileMarkedReadOnly: ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0); break;
        case Place::ReadOnlyDisk:
            disk.emplace(folder, dir.filePath(QStringLiteral("disk")));
            if (!disk->held()) {
                std::cout << "[ SKIPPED  ] " << c.what << ": " << disk->reason().toStdString() << std::endl;
                continue;
            }
            read = disk->path(QStringLiteral("season.mdb"));
            break;
        }
        std::optional<test::ByteLockedElsewhere> lock;
        if (c.indexLockHeld) {
            lock.emplace(read + QStringLiteral("-shm"), kIndexOpenByte);
            ASSERT_TRUE(lock->held());
        }
        const QByteArray index = bytesOf(read + QStringLiteral("-shm"));
        const QByteArray log = bytesOf(read + QStringLiteral("-wal"));
        const QByteArray bytes = bytesOf(read);
        const QStringList before = lying(folder);

        EXPECT_EQ(rowsOf(read).join(u';').toStdString(), "Newer|30|3000|First1") << "the log's last change read";
        EXPECT_TRUE(bytesOf(read + QStringLiteral("-shm")) == index) << "the log index neither written nor trusted";
        EXPECT_TRUE(bytesOf(read + QStringLiteral("-wal")) == log);
        EXPECT_TRUE(bytesOf(read) == bytes);
        EXPECT_EQ(lying(folder), before) << "nothing made beside the file";

        lock.reset();
        disk.reset();
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
}
