// Databases a program left in the middle of a change when it was killed (or
// the power went): the journal beside them holds the pages from before the
// change. The program undoes the change before it reads such a file, at
// start-up, at File > Open Database and at Compact a Database, and carries
// on with the rows as they were; where the file or its folder cannot be
// written, it says what happened and what to do, and changes nothing.
#include "ShellFixture.h"

#include "platform/db/UnfinishedChange.h"
#include "shell/Compaction.h"
#include "support/KeptFromWrites.h"
#include "support/KilledWriter.h"

#include <QDir>
#include <QFileInfo>

using namespace kalto;
using namespace kalto::db;
using kalto::test::fileHash;
using kalto::test::ShellTest;

namespace {

// The change a killed program was making: every plot rewritten and a
// project gone, far more pages than its cache holds.
const QString kHalfDoneChange = QStringLiteral(
    "UPDATE tblPlotData SET SiteNotes = 'half done', PlotNumber = 'X' || PlotID; DELETE FROM tblProjectManager;");

// A user database with a project of 300 plots, each with a page of notes.
QString makeFieldSeason(const test::TestInstall& install, const QString& path)
{
    QFile::copy(install.templatePath(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    const DatabasePtr db = Database::open(path);
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Season 2004', 0)"));
    db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                               "INSERT INTO tblPlotData (ProjectID, PlotNumber, SiteNotes) "
                               "SELECT ?, 'P' || i, printf('%.1000c', 'n') FROM n"),
                {db->lastInsertId()});
    db->close();
    return path;
}

// The rows that matter, as text.
QStringList season(Database& db)
{
    QStringList rows;
    for (const Row& r : db.query(QStringLiteral("SELECT p.ProjectName, d.PlotNumber, d.SiteNotes FROM tblPlotData d "
                                                "JOIN tblProjectManager p USING (ProjectID) ORDER BY d.PlotID")))
        rows << r[0].toString() + u'|' + r[1].toString() + u'|' + QString::number(r[2].toString().size());
    return rows;
}

QStringList season(const QString& path)
{
    const DatabasePtr db = Database::open(path);
    QStringList rows = season(*db);
    db->close();
    return rows;
}

bool journalBeside(const QString& path) { return QFileInfo::exists(path + QStringLiteral("-journal")); }

const QString kCompacted = QStringLiteral("Database was successfully compacted.");
const QString kNotCompacted = QStringLiteral("An error has occured and the database was not successfully compacted.");

}  // namespace

// The installation's databases (opened at start-up), a database opened from
// the File menu and one compacted from it, each left by a killed program in
// the middle of a change: each is read as it was before that change.
TEST_F(ShellTest, AChangeAKilledProgramLeftIsUndoneBeforeTheFileIsRead)
{
    const QString opened = makeFieldSeason(install, dir.filePath(QStringLiteral("opened.mdb")));
    const QString compacted = makeFieldSeason(install, dir.filePath(QStringLiteral("compacted.mdb")));
    const QStringList before = season(opened);
    ASSERT_EQ(before.size(), 300);
    ASSERT_EQ(season(compacted), before);
    const QString species = QStringLiteral("SELECT count(*), max(Code), max(LatinName) FROM USysAllSpecs");
    QVariantList speciesBefore;
    {
        const DatabasePtr system = Database::open(install.systemDatabasePath());
        speciesBefore = system->query(species).front().values();
        system->close();
    }
    if (!test::KilledInTheMiddleOfChanges({{opened, kHalfDoneChange},
                                           {compacted, kHalfDoneChange},
                                           {install.systemDatabasePath(), QStringLiteral("DELETE FROM USysAllSpecs;")}}))
        return;

    MdiForm& w = start();
    letTimerRun();
    EXPECT_FALSE(journalBeside(install.systemDatabasePath())) << "start-up undid the change of the system database";
    ASSERT_TRUE(gSystemDatabase);
    EXPECT_EQ(gSystemDatabase->query(species).front().values(), speciesBefore);

    ui::TestScript script;
    script.answerFile(compacted).answerMsgBox(ui::vbOK);
    w.mnuCompactDatabase()->trigger();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].text.toStdString(), kCompacted.toStdString());
    EXPECT_FALSE(journalBeside(compacted));
    EXPECT_EQ(season(compacted), before);
    EXPECT_EQ(season(install.systemFolder() + QStringLiteral("comp_bkp.mdb")), before) << "the backup too";

    const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(w, opened, 0);
    EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(season(*gUserDatabase), before);
    EXPECT_FALSE(journalBeside(opened));
}

// Where the file, or the folder that must take and lose its journal, cannot
// be written, the change cannot be undone: the user is told so, in words
// that say what to do, and not a byte changes; once writes are allowed the
// file opens as it was.
TEST_F(ShellTest, AChangeThatCannotBeUndoneWhereTheFileLiesIsToldAndNothingChanges)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("kept")));
    const QString inKeptFolder = makeFieldSeason(install, dir.filePath(QStringLiteral("kept/season.mdb")));
    const QString keptFile = makeFieldSeason(install, dir.filePath(QStringLiteral("season.mdb")));
    const QStringList before = season(keptFile);
    if (!test::KilledInTheMiddleOfChanges({{inKeptFolder, kHalfDoneChange}, {keptFile, kHalfDoneChange}})) return;

    struct Case {
        const char* what;
        QString file;
        QString keep;
    };
    const Case cases[] = {
        {"a folder that cannot be written", inKeptFolder, dir.filePath(QStringLiteral("kept"))},
        {"a file that cannot be written", keptFile, keptFile},
    };
    MdiForm& w = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = fileHash(c.file);
        const QByteArray journal = fileHash(c.file + QStringLiteral("-journal"));
        {
            test::KeptFromWrites kept(c.keep);
            if (!kept.held()) GTEST_SKIP() << "nothing here keeps a file from being written";
            const QString told = UnfinishedChangeMessage(c.file);
            const std::vector<ui::ShownBox> opening = test::openThroughTheMenu(w, c.file, 1);
            ASSERT_EQ(opening.size(), 1u);
            EXPECT_EQ(opening[0].text.toStdString(), told.toStdString());
            EXPECT_FALSE(gUserDatabase);

            ui::TestScript script;
            script.answerFile(c.file).answerMsgBox(ui::vbOK);
            w.mnuCompactDatabase()->trigger();
            ASSERT_EQ(script.shown().size(), 2u);
            EXPECT_EQ(script.shown()[1].text.toStdString(), (kNotCompacted + QStringLiteral("\n\n") + told).toStdString());

            EXPECT_EQ(fileHash(c.file), bytes) << "the file is as the killed program left it";
            EXPECT_EQ(fileHash(c.file + QStringLiteral("-journal")), journal) << "and so is its journal";
        }
        EXPECT_EQ(season(c.file), before) << "where it can be written, the change is undone";
        EXPECT_FALSE(journalBeside(c.file));
    }
}
