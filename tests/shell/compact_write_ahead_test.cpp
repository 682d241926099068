// A database another program left in write-ahead-log mode, its last change
// still in the log beside it, no program holding it: Compact a Database
// keeps that change in the compacted file and in the backup, says that it
// wrote the log into the file, and leaves no log or log index beside the
// compacted file, whose pages the earlier file's log would overwrite for the
// next program that opened it.
#include "CompactedFiles.h"
#include "ShellFixture.h"

#include "support/FilesBeside.h"
#include "support/PlainConnection.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

using namespace kalto;
using kalto::test::besideOf;
using kalto::test::PlainConnection;
using kalto::test::ShellTest;
using namespace kalto::test::compacted;

namespace {

QString seenByAnotherProgram(const QString& file)
{
    return kalto::test::seenByAnotherProgram(file, QStringLiteral("SELECT group_concat(ProjectName) FROM tblProjectManager"));
}

}  // namespace

TEST_F(ShellTest, CompactingAFileWithAnotherProgramsLogKeepsTheLogsChangeInTheFileAndTheBackup)
{
    MdiForm& w = start();
    const QString path = makeFilledDatabase(install, QStringLiteral("logged.mdb"), 400, 20);
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other,
                               "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                               "UPDATE tblProjectManager SET ProjectName = 'FromTheLog';",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(other);
    }
    // No program holds it: its log index goes with it.
    QFile::remove(path + QStringLiteral("-shm"));
    ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 32) << "the change lies in the log";
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");

    ui::TestScript script;
    script.answerFile(path).answerMsgBox(ui::vbOK);
    w.mnuCompactDatabase()->trigger();
    EXPECT_EQ(script.failures(), 0);
    ASSERT_EQ(script.shown().size(), 2u);
    const QString said = script.shown()[1].text;
    EXPECT_TRUE(said.endsWith(compactedWords(path))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("The write-ahead log %1-wal beside the database %1").arg(path)))
        << "the log written into the file is named: " << said.toStdString();

    EXPECT_EQ(besideOf(path).join(u' ').toStdString(), "") << "no log, index or work file beside the compacted file";
    EXPECT_EQ(seenByAnotherProgram(path).toStdString(), "ok|FromTheLog");
    EXPECT_EQ(besideOf(path).join(u' ').toStdString(), "");
    EXPECT_EQ(seenByAnotherProgram(backup).toStdString(), "ok|FromTheLog") << "the backup holds the log's change";
    EXPECT_EQ(besideOf(backup).join(u' ').toStdString(), "");
}
