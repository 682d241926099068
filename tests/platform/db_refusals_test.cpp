// What the engine says when the file refuses: read-only, held by another
// program, damaged. The failures are raised (never an empty answer), they
// name the cause in plain words without SQL, and a wait for another
// program's lock shows the busy pointer.
#include "support/DbFailure.h"
#include "platform/db/Database.h"
#include "platform/db/LockWait.h"
#include "support/ForeignLock.h"
#include "support/ModalDialog.h"
#include "support/PlainConnection.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace kalto;
using namespace kalto::db;
using kalto::test::ForeignLock;

namespace {

QString makeDatabase(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    auto db = Database::open(path, true);
    db->createTable(QStringLiteral("tblPlot"), {{QStringLiteral("Elevation"), QStringLiteral("SMALLINT")}}, true,
                    QStringLiteral("PlotID"));
    db->execute(QStringLiteral("INSERT INTO tblPlot (Elevation) VALUES (100)"));
    db->close();
    return path;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using test::failureOf;

const QString kUpdate = QStringLiteral("UPDATE tblPlot SET Elevation = 850");

}  // namespace

TEST(EngineRefusals, WritesRefusedByTheFileSayWhyWithoutSql)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<DatabasePtr(const QString&)> open;
        std::optional<ForeignLock::Keeps> foreign;
        int number;
        const char* plain;
    };
    const Case cases[] = {
        {"read-only", [](const QString& p) { return Database::openReadOnly(p); }, std::nullopt, errNotUpdatable,
         "The database is read-only: changes cannot be saved."},
        {"held by another program", [](const QString& p) { return Database::open(p); }, ForeignLock::Keeps::Writers,
         errLocked, "The database is in use by another program."},
    };
    for (const Case& c : cases) {
        const QString path = makeDatabase(dir, QString::fromLatin1(c.name) + QStringLiteral(".mdb"));
        const DatabasePtr db = c.open(path);
        std::optional<ForeignLock> other;
        if (c.foreign) {
            other.emplace(path, *c.foreign);
            ASSERT_TRUE(other->held()) << c.name;
        }
        const QByteArray before = contents(path);
        EXPECT_EQ(db->isReadOnly(), !c.foreign) << c.name;

        const std::optional<DbError> e = failureOf([&] { db->execute(kUpdate); });
        ASSERT_TRUE(e) << c.name << ": the write went through";
        EXPECT_EQ(e->number(), c.number) << c.name;
        EXPECT_EQ(e->plainText(), QString::fromLatin1(c.plain)) << c.name;
        EXPECT_EQ(e->isLocked(), bool(c.foreign)) << c.name;
        EXPECT_EQ(e->isReadOnly(), !c.foreign) << c.name;
        EXPECT_FALSE(e->description().contains(QStringLiteral("UPDATE"))) << c.name << ": no SQL for the user";
        EXPECT_EQ(e->statement(), kUpdate) << c.name << ": the statement is kept apart";

        // Reading goes on, and so does the connection once the cause is gone.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT Elevation FROM tblPlot")).toInt(), 100) << c.name;
        EXPECT_EQ(contents(path), before) << c.name << ": the file is unchanged";
        if (other) {
            other->release();
            db->execute(kUpdate);
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT Elevation FROM tblPlot")).toInt(), 850) << c.name;
        }
        db->close();
    }
}

// A wait for another program shows the busy pointer until the program is
// back in its event loop, then the normal pointer again.
TEST(EngineRefusals, WaitForAnotherProgramShowsTheBusyPointer)
{
    QTemporaryDir dir;
    const QString path = makeDatabase(dir, QStringLiteral("busy.mdb"));
    const DatabasePtr db = Database::open(path);
    ForeignLock other(path, ForeignLock::Keeps::Writers);
    ASSERT_TRUE(other.held());
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::overrideCursor() == nullptr; }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(failureOf([&] { db->execute(kUpdate); }));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::overrideCursor() == nullptr; }, kalto::test::kStateBoundMs));
}

// While the program ends at log-out, a statement waits for another
// program's lock past the ordinary wait, up to the limit that all of them
// share; a limit set within another never reaches past the outer one.
TEST(EngineRefusals, UnderAnEndingsLimitAStatementWaitsForTheLockToGo)
{
    QTemporaryDir dir;
    const QString path = makeDatabase(dir, QStringLiteral("ending.mdb"));
    const DatabasePtr db = Database::open(path);
    ForeignLock other(path, ForeignLock::Keeps::Writers);
    ASSERT_TRUE(other.held());
    {
        const LockWaitLimit limit(kalto::test::kStateBoundMs);
        // The other program lets go only after twice the ordinary wait.
        std::thread letGo([&other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * kBusyTimeoutMs));
            other.release();
        });
        const std::optional<DbError> e = failureOf([&] { db->execute(kUpdate); });
        letGo.join();
        EXPECT_FALSE(e) << "the write gave up: " << (e ? e->description().toStdString() : std::string());
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Elevation FROM tblPlot")).toInt(), 850);

    const LockWaitLimit outer(0);
    {
        const LockWaitLimit inner(kalto::test::kStateBoundMs);
        EXPECT_LE(LockWaitLeft(0), 0) << "the outer limit has run out";
    }
    EXPECT_LE(LockWaitLeft(0), 0);
}

// Under a lock that keeps readers out too, listings and opening fail with
// the lock rather than answering "no tables" or "no database".
TEST(EngineRefusals, ListingsAndOpeningRaiseTheLock)
{
    QTemporaryDir dir;
    const QString open = makeDatabase(dir, QStringLiteral("open.mdb"));
    const QString closed = makeDatabase(dir, QStringLiteral("closed.mdb"));
    const DatabasePtr db = Database::open(open);
    ForeignLock holdsOpen(open, ForeignLock::Keeps::Everyone);
    ForeignLock holdsClosed(closed, ForeignLock::Keeps::Everyone);
    ASSERT_TRUE(holdsOpen.held() && holdsClosed.held());

    const std::pair<const char*, std::function<void()>> calls[] = {
        {"tableNames", [&] { db->tableNames(); }},
        {"tableExists", [&] { db->tableExists(QStringLiteral("tblPlot")); }},
        {"fields", [&] { db->fields(QStringLiteral("tblPlot")); }},
        {"queryExists", [&] { db->queryExists(QStringLiteral("qryPlots")); }},
        {"open", [&] { Database::open(closed); }},
    };
    for (const auto& [name, call] : calls) {
        const std::optional<DbError> e = failureOf(call);
        ASSERT_TRUE(e) << name << " answered under the lock";
        EXPECT_TRUE(e->isLocked()) << name << ": " << e->description().toStdString();
        EXPECT_EQ(e->number(), errLocked) << name;
    }
}

// A file with a database's header and nothing sound behind it is damaged,
// not "no database"; a file this user cannot read says so.
TEST(EngineRefusals, DamagedAndUnreadableFilesAreToldApartFromOtherFiles)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.mdb"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\x5a'));
    }
    const std::optional<DbError> e = failureOf([&] { Database::open(damaged); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), errDamaged);
    EXPECT_TRUE(e->plainText().startsWith(QStringLiteral("The database is damaged"))) << e->plainText().toStdString();

    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not keep the superuser out";
    }
    const QString unreadable = makeDatabase(dir, QStringLiteral("unreadable.mdb"));
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
    EXPECT_EQ(Database::probe(unreadable), FileKind::Unreadable);
    const std::optional<DbError> denied = failureOf([&] { Database::open(unreadable); });
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->number(), errCannotRead);
}

// A file the user may not write is opened for reading only, and says so.
TEST(EngineRefusals, FileWithoutWritePermissionOpensReadOnly)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not keep the superuser out";
    }
    QTemporaryDir dir;
    const QString path = makeDatabase(dir, QStringLiteral("locked-down.mdb"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    const DatabasePtr db = Database::open(path);
    EXPECT_TRUE(db->isReadOnly());
    const std::optional<DbError> e = failureOf([&] { db->execute(kUpdate); });
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->isReadOnly());
}

// A connection opened while the file could be written keeps the engine's
// right to write it after its owner marks it read-only (the superuser's
// always): closed, or let go and closed later, it takes nothing into the
// file, another program's change left in the log beside it included, which
// stays there for the next reader.
TEST(EngineRefusals, AConnectionClosedAfterItsFileWasMarkedReadOnlyWritesNothingIntoIt)
{
    QTemporaryDir dir;
    const QString other = makeDatabase(dir, QStringLiteral("other.mdb"));
    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "let go, closed when another file opens" : "closed");
        const QString path = makeDatabase(dir, QStringLiteral("archived %1.mdb").arg(letGo));
        DatabasePtr db = Database::open(path);
        ASSERT_EQ(db->scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
        // Read through the log: the connection holds the file open in that mode.
        db->scalar(QStringLiteral("SELECT count(*) FROM tblPlot"));
        {
            test::PlainConnection another(path);
            ASSERT_EQ(another.run(QStringLiteral("UPDATE tblPlot SET Elevation = 900")), SQLITE_OK);
        }
        ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 32) << "the change lies in the log";
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const QByteArray bytes = contents(path);
        if (letGo) {
            db.reset();
            Database::open(other);
        } else {
            db->close();
        }
        EXPECT_EQ(contents(path), bytes) << "nothing was written into the file";
        EXPECT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 32) << "the change stays in its log";
        EXPECT_EQ(test::PlainConnection(path).answer(QStringLiteral("SELECT Elevation FROM tblPlot")), QStringLiteral("900"));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}
