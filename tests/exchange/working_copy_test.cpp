// The copy an import works on: made from a file of ours or of the older
// engine, the chosen file only read and let go, the copy gone with it.
#include "exchange/projects/WorkingCopy.h"
#include "shell/ShellFixture.h"
#include "support/ForeignLock.h"
#include "support/TestInstall.h"

#include <QFileInfo>

using namespace kalto;
using namespace kalto::db;
using kalto::test::fileHash;

TEST(WorkingCopy, CopiesTheFileAndLetsItGo)
{
    test::TestInstall install;
    const QString ours = install.newUserDatabase(QStringLiteral("ours.mdb"));
    {
        const DatabasePtr db = Database::open(ours);
        db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName) VALUES ('Beta')"));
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
    const Case cases[] = {
        {"a database of ours", ours, QStringLiteral("tblProjectManager"), 1},
        {"a file of the older engine", jet, QStringLiteral("Customers"), 91},
    };
    for (const Case& c : cases) {
        const QByteArray before = fileHash(c.file);
        QString copy;
        {
            const exchange::WorkingCopy working(c.file);
            copy = working.path();
            EXPECT_NE(QFileInfo(copy).canonicalPath(), QFileInfo(c.file).canonicalPath()) << c.what;
            EXPECT_EQ(Database::probe(copy), FileKind::Database) << c.what;
            EXPECT_FALSE(Database::isOpenInProcess(c.file)) << c.what << ": the chosen file is let go";
            const DatabasePtr db = Database::open(copy);
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(c.table)).toLongLong(), c.rows) << c.what;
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
    const DatabasePtr open = Database::open(path);
    {
        const exchange::WorkingCopy working(path);
        EXPECT_EQ(Database::probe(working.path()), FileKind::Database);
    }
    EXPECT_TRUE(open->isOpen()) << "the database open in the program keeps its connection";
    EXPECT_TRUE(Database::isOpenInProcess(path));

    const QString held = install.newUserDatabase(QStringLiteral("held.mdb"));
    test::ForeignLock lock(held, test::ForeignLock::Keeps::Everyone);
    ASSERT_TRUE(lock.held());
    try {
        const exchange::WorkingCopy working(held);
        ADD_FAILURE() << "copied a file another program holds";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLocked()) << e.description().toStdString();
    }
}
