// A connection that only reads a file in write-ahead-log mode makes nothing
// beside it: without a log holding a change, the file is read as it stands;
// with one but no index, the log is read with it, its index in memory. A
// file another program writes meanwhile is never read half old, half new,
// nor called damaged: it is in use by another program.
#include "JournalFiles.h"

#include "platform/db/Database.h"
#include "support/PlainConnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kalto;
using namespace kalto::db;
using namespace kalto::test::journals;

namespace {

QStringList beside(const QTemporaryDir& dir) { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// A log holding a change to every plot's notes, left beside the file as a
// program that keeps its log leaves it, its index gone.
void leaveLog(const QString& file)
{
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA wal_autocheckpoint = 0; UPDATE plots SET notes = upper(notes) || 'x'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(writer);
    QFile::remove(file + QStringLiteral("-shm"));
}

}  // namespace

TEST(LogLessReading, AFileReadOnlyMakesNothingBesideItAndReadsWhatItsLogHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* what;
        bool log;
        QString rows;
    };
    const Case cases[] = {{"no log beside it", false, QStringLiteral("Mine|300|30000|Mine1")},
                          {"a log holding a change", true, QStringLiteral("Mine|300|30300|Mine1")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = makePlots(dir.filePath(QStringLiteral("%1.mdb").arg(c.log ? "logged" : "plain")),
                                       QStringLiteral("Mine"), 300, 100);
        ASSERT_EQ(test::PlainConnection(file).answer(QStringLiteral("PRAGMA journal_mode = WAL")), QStringLiteral("wal"));
        if (c.log) leaveLog(file);
        const QStringList lying = beside(dir);
        const QByteArray bytes = bytesOf(file);
        {
            const DatabasePtr db = Database::openReadOnly(file);
            EXPECT_TRUE(db->isReadOnly());
            const Row row = db->query(QStringLiteral("SELECT p.name, count(*), sum(length(notes)), min(number) FROM plots "
                                                     "JOIN projects p ON p.id = plots.project GROUP BY p.id"))
                                .front();
            EXPECT_EQ(QStringList({row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString()}).join(u'|'),
                      c.rows);
            EXPECT_EQ(beside(dir), lying) << "nothing made beside it while it is read";
            db->close();
        }
        EXPECT_EQ(bytesOf(file), bytes) << "nothing written into it";
        EXPECT_EQ(beside(dir), lying) << "nothing left beside it";
    }
}

// Another program writes the file while it is read as it stands (it may, in
// the file's folder): what was read stays the file as it was, and a read of
// what changed meanwhile fails as a file in use, never as damage.
TEST(LogLessReading, AFileWrittenMeanwhileIsInUseNeverDamaged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = makePlots(dir.filePath(QStringLiteral("plots.mdb")), QStringLiteral("Mine"), 2000, 1000);
    ASSERT_EQ(test::PlainConnection(file).answer(QStringLiteral("PRAGMA journal_mode = WAL")), QStringLiteral("wal"));
    const DatabasePtr db = Database::openReadOnly(file);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT name FROM projects")).toString(), QStringLiteral("Mine"));

    // Written, and taken into the file as the other program closes it.
    ASSERT_EQ(test::PlainConnection(file).run(QStringLiteral("UPDATE plots SET notes = 'changed'")), SQLITE_OK);
    ASSERT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
    try {
        db->scalar(QStringLiteral("SELECT count(*) FROM plots WHERE notes = 'changed'"));
        ADD_FAILURE() << "the changed file was read";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLocked()) << e.number() << ": " << e.description().toStdString();
        EXPECT_NE(e.number(), errDamaged);
    }
}
