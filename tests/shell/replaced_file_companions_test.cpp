// A database file written over (Create a New Database over an existing
// file) goes with what the engine kept beside it: a journal a stopped
// program left, or a log another program left holding changes, belongs to
// the file replaced. Left beside the new file, the engine would play it
// into the new file's pages for the next program that opened it, and the
// program itself would set it aside in a box about a journal that does not
// fit. The new file opens alone, nothing is said but what creating says,
// and any program reads it whole.
#include "CompactedFiles.h"
#include "ShellFixture.h"

#include "support/KilledWriter.h"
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
    return kalto::test::seenByAnotherProgram(file, QStringLiteral("SELECT count(*) FROM tblPlotData"));
}

// Another program's change left in a log beside the file, no program holding it.
bool leftInALog(const QString& file)
{
    sqlite3* other = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &other) != SQLITE_OK) return false;
    const bool done = sqlite3_exec(other,
                                   "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                                   "UPDATE tblPlotData SET PlotNumber = 'L' || PlotID;",
                                   nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(other);
    QFile::remove(file + QStringLiteral("-shm"));
    return done && QFileInfo(file + QStringLiteral("-wal")).size() > 32;
}

}  // namespace

TEST_F(ShellTest, ANewDatabaseOverAFileLeavesNothingOfTheFileBesideIt)
{
    enum class Left { Journal, Log };
    struct Case {
        const char* what;
        Left left;
    };
    const Case cases[] = {
        {"a journal a stopped program left", Left::Journal},
        {"a log another program left", Left::Log},
    };
    MdiForm& w = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("reuse-%1.mdb").arg(int(c.left)));
        ASSERT_TRUE(QFile::copy(makeFilledDatabase(install, QStringLiteral("filled.mdb"), 300, 300), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (c.left == Left::Journal)
            ASSERT_TRUE(test::LeftInTheMiddleOfAChange({path, QStringLiteral("UPDATE tblPlotData SET SiteNotes = upper(SiteNotes), PlotNumber = 'X' || PlotID;")}));
        else
            ASSERT_TRUE(leftInALog(path));
        ASSERT_FALSE(besideOf(path).isEmpty());

        ui::TestScript script;
        script.answerFile(path);
        w.mnuCreateNewDatabase()->trigger();
        EXPECT_EQ(script.failures(), 0) << "nothing is said";
        ASSERT_TRUE(gUserDatabase);
        EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM tblPlotData")).toInt(), 0);
        EXPECT_EQ(besideOf(path).join(u' ').toStdString(), "");
        EXPECT_EQ(seenByAnotherProgram(path).toStdString(), "ok|0");
    }
}
