// The copy an import works on: made from a file of ours or of the older
// engine, the chosen file only read and let go, the copy gone with it.
#include "exchange/projects/WorkingCopy.h"
#include "shell/ShellFixture.h"
#include "support/ForeignLock.h"
#include "support/TestInstall.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace kalto;
using namespace kalto::db;
using kalto::test::fileHash;

// Both kinds of source run through the same checks: a working copy is made, opened and counted
// while it lives, then its file is looked for again once the object is destroyed. Hashes taken
// before and after show that the source's bytes did not change.
TEST(WorkingCopy, CopiesTheFileAndLetsItGo)
{
    test::TestInstall install;
    const QString ours = install.newUserDatabase(QStringLiteral("ours.mdb"));
    {
        const DatabasePtr db = Database::open(ours);
        db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName) VALUES ('Beta')"));
        // Closed before any copy is made, since the loop later expects this file not to be open in
        // the process, and a connection left over from the setup would make that check fail.
        db->close();
    }
    const QString jet = install.path(QStringLiteral("nwind.mdb"));
    QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/jet/nwind.mdb"), jet);
    struct Case {
        const char* what;
        QString file;
        QString table;
        qint64 rows;
    };
    // The row counts prove that the copy holds real data: 1 is the single 'Beta' row inserted
    // above, 91 the Customers rows in the older engine's file.
    const Case cases[] = {
        {"a database of ours", ours, QStringLiteral("tblProjectManager"), 1},
        {"a file of the older engine", jet, QStringLiteral("Customers"), 91},
    };
    for (const Case& c : cases) {
        const QByteArray before = fileHash(c.file);
        // Declared outside the inner block so that the path outlives the working copy and can be
        // tested after its removal.
        QString copy;
        {
            const exchange::WorkingCopy working(c.file);
            copy = working.path();
            // canonicalPath() gives the directory without the file name, so this asks for a copy
            // in another folder, not just under another name.
            EXPECT_NE(QFileInfo(copy).canonicalPath(), QFileInfo(c.file).canonicalPath()) << c.what;
            EXPECT_EQ(Database::probe(copy), FileKind::Database) << c.what;
            EXPECT_FALSE(Database::isOpenInProcess(c.file)) << c.what << ": the chosen file is let go";
            const DatabasePtr db = Database::open(copy);
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(c.table)).toLongLong(), c.rows) << c.what;
            // The connection ends before the block does, so the copy's file is no longer in use
            // when the working copy is destroyed.
            db->close();
        }
        EXPECT_FALSE(QFileInfo::exists(copy)) << c.what << ": the copy goes with the import";
        EXPECT_EQ(fileHash(c.file), before) << c.what << ": the chosen file is only read";
    }
}

TEST(WorkingCopy, TheOpenDatabaseStaysOpenAndALockedFileIsRefused)
{
    test::TestInstall install;
    const QString path = install.newUserDatabase(QStringLiteral("open.mdb"));
    // Held until the test ends, so the copy below is made from a file this same process has open.
    const DatabasePtr open = Database::open(path);
    {
        const exchange::WorkingCopy working(path);
        EXPECT_EQ(Database::probe(working.path()), FileKind::Database);
    }
    EXPECT_TRUE(open->isOpen()) << "the database open in the program keeps its connection";
    EXPECT_TRUE(Database::isOpenInProcess(path));

    const QString held = install.newUserDatabase(QStringLiteral("held.mdb"));
    test::ForeignLock lock(held, test::ForeignLock::Keeps::Everyone);
    // Without the lock in place a successful copy would be correct, and the refusal below would
    // prove nothing.
    ASSERT_TRUE(lock.held());
    try {
        const exchange::WorkingCopy working(held);
        ADD_FAILURE() << "copied a file another program holds";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLocked()) << e.description().toStdString();
    }
}

// A program that writes the file without waiting for its lock, while the
// copy is made, leaves a copy of no one moment: the file is refused as in
// use, not copied half changed. Left alone, the same file is copied.
TEST(WorkingCopy, AFileWrittenWhileItIsCopiedIsRefusedAsInUse)
{
    test::TestInstall install;
    const QString path = install.newUserDatabase(QStringLiteral("written.mdb"));
    {
        // Large enough that the copy takes a while.
        const DatabasePtr db = Database::open(path);
        db->execute(QStringLiteral("CREATE TABLE Filler (Bytes BLOB)"));
        db::Transaction tx(*db);
        // 128 blobs of 262144 bytes make 32 MiB, written in one transaction so that there is one
        // commit instead of 128.
        for (int i = 0; i < 128; ++i) db->execute(QStringLiteral("INSERT INTO Filler VALUES (zeroblob(262144))"));
        tx.commit();
        db->close();
    }
    const QByteArray before = fileHash(path);
    // Its last page written again as it is, over and over, with no lock.
    std::atomic<bool> stop{false};
    // Counts completed writes and also tells the main thread that the writer is really at work.
    std::atomic<int> writes{0};
    std::thread writer([&] {
        // Plain POSIX calls go around the database layer, so no lock is taken that the copy could
        // run into.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return;
        const off_t size = ::lseek(fd, 0, SEEK_END);
        char page[4096];
        if (::pread(fd, page, sizeof page, size - off_t(sizeof page)) == ssize_t(sizeof page))
            while (!stop) {
                // The same 4096 bytes go back to the same offset, so the content never differs and
                // comparing bytes could not reveal the writer.
                if (::pwrite(fd, page, sizeof page, size - off_t(sizeof page)) == ssize_t(sizeof page)) ++writes;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        ::close(fd);
    });
    const auto started = std::chrono::steady_clock::now();
    // Copying waits for the first write, as otherwise it might finish before the thread had even
    // started.
    while (writes == 0 && std::chrono::steady_clock::now() - started < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(writes.load(), 0) << "the writer's first write, within 10 s";
    bool refused = false;
    try {
        const exchange::WorkingCopy working(path);
    } catch (const DbError& e) {
        refused = true;
        EXPECT_TRUE(e.isLocked()) << e.description().toStdString();
    }
    // The writer is stopped and joined before the hash and the second copy, which need the file
    // left alone.
    stop = true;
    writer.join();
    EXPECT_TRUE(refused) << "copied a file written meanwhile";
    EXPECT_EQ(fileHash(path), before) << "the writer changed nothing but the file's time";
    const exchange::WorkingCopy working(path);
    const DatabasePtr copy = Database::open(working.path());
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT count(*) FROM Filler")).toInt(), 128);
    copy->close();
}
