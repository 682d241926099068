// Linking another database file into the open one, cleaning up after the
// copies, and copying whole projects through the links in both directions
// with every row re-keyed.
#include "projects/Linking.h"
#include "support/TestInstall.h"
#include "ProjectTreeFixture.h"
#include "shell/ShellFixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string str(const QStringList& list) { return list.join(" | ").toStdString(); }

class Linking : public ::testing::Test {
protected:
    // A database file holding the given tables, each with one row naming it.
    QString makeFile(const QString& name, const QStringList& tables)
    {
        const QString path = install.path(name);
        const db::DatabasePtr other = db::Database::open(path, true);
        for (const QString& table : tables) {
            other->execute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, v TEXT)").arg(db::Database::quoteName(table)));
            other->execute(QStringLiteral("INSERT INTO %1 (v) VALUES (?)").arg(db::Database::quoteName(table)), {table});
        }
        other->close();
        return path;
    }
    bool attached()
    {
        return user->scalar("SELECT count(*) FROM pragma_database_list WHERE name = 'linked'").toInt() > 0;
    }

    TestInstall install;
    db::DatabasePtr user = install.openNewUserDatabase();
};

const QStringList kRelease22 = {
    "EntryDat_ABCover", "EntryDat_CWD",          "EntryDat_CWD2",         "EntryDat_Env",
    "EntryDat_Humus",   "EntryDat_Mensuration",  "EntryDat_Mineral",      "EntryDat_Veg",
    "EntryDat_WildlifeData", "EntryDat_WildlifeData2", "EntryDat_WildlifeTree", "ProjectManager",
};

}  // namespace

TEST_F(Linking, AReleaseTwoFileGetsExactlyItsTwelveLinksWhateverElseItHolds)
{
    QStringList tables = {"tblPlotData", "EntryDat_Extra", "tblValidation"};
    for (auto it = kRelease22.rbegin(); it != kRelease22.rend(); ++it)
        tables << *it;  // made in the reverse order: the links keep their own
    AttachTables(*user, makeFile("old.mdb", tables));

    QStringList expected;
    for (const QString& t : kRelease22)
        expected << "Attach" + t;
    EXPECT_EQ(str(LinkedTables(*user)), str(expected));
    for (const QString& t : kRelease22)
        EXPECT_EQ(user->scalar(QStringLiteral("SELECT v FROM Attach%1").arg(t)).toString(), t) << "read through the link";
    for (const char* notLinked : {"AttachtblPlotData", "AttachEntryDat_Extra", "AttachtblValidation"})
        EXPECT_THROW(user->query(QStringLiteral("SELECT * FROM %1").arg(notLinked)), db::DbError) << notLinked;
}

TEST_F(Linking, ALaterFileGetsItsDataTablesByTheirNames)
{
    // Made in this order; the links follow it.
    const QStringList tables = {"tblValidation", "tblGroupX", "tblPlots", "TBLPLOTDATA", "tblSiteUnit",
                                "tblSortingInstructions", "tblSortingInstructionsName", "ENTRYDAT_ENV", "Other",
                                "tblGroup", "tblSortingInstructionsOld", "entryLog", "tblVegLayer"};
    AttachTables(*user, makeFile("later.mdb", tables));
    EXPECT_EQ(str(LinkedTables(*user)),
              str({"AttachtblValidation", "AttachENTRYDAT_ENV", "AttachtblSortingInstructionsOld", "AttachentryLog",
                   "AttachtblVegLayer"}));
    EXPECT_EQ(user->scalar("SELECT v FROM AttachENTRYDAT_ENV").toString(), "ENTRYDAT_ENV");
    // The open database's own table of that name stays its own.
    EXPECT_EQ(user->scalar("SELECT count(*) FROM tblValidation").toInt(), 0);
    EXPECT_EQ(user->scalar("SELECT count(*) FROM AttachtblValidation").toInt(), 1);
}

TEST_F(Linking, AFileThatCannotBeLinkedIsReportedAndLeavesNothingLinked)
{
    QFile text(install.path("notes.mdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("These are notes, not a database.");
    text.close();
    QStringList incomplete = kRelease22;
    incomplete.removeAll("EntryDat_CWD2");

    struct Case {
        const char* what;
        QString path;
    };
    const Case cases[] = {
        {"missing file", install.path("nowhere.mdb")},
        {"no database", install.path("notes.mdb")},
        {"release-2.2 file without one of its tables", makeFile("short.mdb", incomplete)},
        {"the open database itself", user->path()},
    };
    const QString good = makeFile("good.mdb", {"tblPlotData"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A link of an earlier call is there; it goes too.
        AttachTables(*user, good);
        EXPECT_THROW(AttachTables(*user, c.path), db::DbError);
        EXPECT_TRUE(LinkedTables(*user).isEmpty());
        EXPECT_FALSE(attached());
    }
    EXPECT_FALSE(QFile::exists(install.path("nowhere.mdb"))) << "linking made no file";
    AttachTables(*user, good);
    EXPECT_EQ(str(LinkedTables(*user)), "AttachtblPlotData") << "a later link works";
}

TEST_F(Linking, LinkingAgainReplacesTheLinksOfAnEarlierCall)
{
    AttachTables(*user, makeFile("first.mdb", {"tblFirst", "tblBoth"}));
    AttachTables(*user, makeFile("second.mdb", {"tblBoth", "tblSecond"}));
    EXPECT_EQ(str(LinkedTables(*user)), str({"AttachtblBoth", "AttachtblSecond"}));
    EXPECT_EQ(user->scalar("SELECT v FROM AttachtblBoth").toString(), "tblBoth");
    EXPECT_EQ(user->scalar("SELECT file FROM pragma_database_list WHERE name = 'linked'").toString(),
              install.path("second.mdb"));
}

TEST_F(Linking, DetachTablesRemovesWhatLinkingAndCopiesLeaveAndNothingElse)
{
    AttachTables(*user, makeFile("other.mdb", {"tblPlotData", "tblValidation"}));
    const QStringList made = {"TmpSplit1", "TmpSplit2", "tblNotes1", "tblCWD", "tblEnv", "TBLVEGMAIN",
                              "tblWildlifeHabitat", "ATTACHtblOld", "Attachments"};
    for (const QString& t : made)
        user->execute(QStringLiteral("CREATE TABLE %1 (x TEXT)").arg(t));
    user->execute("CREATE VIEW AttachView AS SELECT 1 AS x");
    user->addColumn("tblPlotData", {"TmpSoilNotes", "LONGTEXT"});
    const QStringList templateTables = install.openNewUserDatabase("template-copy.mdb")->tableNames();

    DetachTables(*user);

    EXPECT_TRUE(LinkedTables(*user).isEmpty());
    EXPECT_FALSE(attached());
    struct Expect {
        const char* table;
        bool stays;
    };
    const Expect expectations[] = {
        {"TmpSplit1", false}, {"TmpSplit2", true},  {"tblNotes1", true},     {"tblCWD", false},
        {"tblEnv", false},    {"TBLVEGMAIN", true}, {"tblWildlifeHabitat", false},
        {"ATTACHtblOld", false}, {"Attachments", false}, {"AttachView", false},
    };
    for (const Expect& e : expectations)
        EXPECT_EQ(user->tableExists(e.table), e.stays) << e.table;
    EXPECT_FALSE(user->field("tblPlotData", "TmpSoilNotes").has_value());
    for (const QString& t : templateTables)
        EXPECT_TRUE(user->tableExists(t)) << t.toStdString();

    // Once more, with nothing left to remove: the file stays as it is.
    const QByteArray before = fileHash(user->path());
    DetachTables(*user);
    EXPECT_EQ(fileHash(user->path()), before);
}

TEST_F(Linking, ClearTMPfieldsEmptiesTheFourParentTablesAndWritesNothingWhenEmpty)
{
    const qint64 project = addProject(*user, "P");
    addPlot(*user, project, "1", false, 3);
    user->execute("UPDATE tblProjectManager SET TMP = 9");
    const QStringList parents = {"tblProjectManager", "tblPlotData", "tblVegLayer", "tblVegSpecies"};
    for (const QString& t : parents)
        ASSERT_GT(user->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE TMP IS NOT NULL").arg(t)).toInt(), 0);

    ClearTMPfields(*user);
    for (const QString& t : parents)
        EXPECT_EQ(user->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE TMP IS NOT NULL").arg(t)).toInt(), 0)
            << t.toStdString();
    const QByteArray before = fileHash(user->path());
    ClearTMPfields(*user);
    EXPECT_EQ(fileHash(user->path()), before);
}

TEST_F(Linking, AnImportCopiesAProjectOfTheLinkedFileWithNewKeysAndNoRowOfAnother)
{
    const QString otherPath = install.newUserDatabase("other.mdb");
    qint64 source = 0;
    QStringList sourceContent;
    QVariantList sourcePlots;
    {
        const db::DatabasePtr other = db::Database::open(otherPath);
        const qint64 rest = addProject(*other, "Rest");
        source = addProject(*other, "Field O'Hara", 1, true, "2019-06-30");
        addPlot(*other, rest, "R1", false, 40);
        addPlot(*other, source, "P1", false, 10);
        addPlot(*other, source, "P2", true, 20);
        sourceContent = projectContent(*other, source);
        for (const auto& row : other->query("SELECT PlotID FROM tblPlotData WHERE ProjectID = ? ORDER BY PlotID", {source}))
            sourcePlots << row[0];
        other->close();
    }
    // The open database has rows of its own, so the keys differ.
    const qint64 mine = addProject(*user, "Mine");
    addPlot(*user, mine, "M1", false, 50);
    const QStringList mineBefore = projectContent(*user, mine);

    DetachTables(*user);
    AttachTables(*user, otherPath);
    {
        db::Transaction tx(*user);
        ClearTMPfields(*user);
        user->execute("INSERT INTO tblProjectManager (TMP, ProjectName, ProjectType, StemAnalysis, ProjectDate) "
                      "SELECT ProjectID, ProjectName, ProjectType, StemAnalysis, ProjectDate "
                      "FROM AttachtblProjectManager WHERE ProjectName = ?",
                      {"Field O'Hara"});
        EXPECT_EQ(copyRows(*user, {"tblPlotData", "AttachtblPlotData", "ProjectID", "p.ProjectID", "tblProjectManager", {}, true}), 2);
        for (const KeyTreeLevel& level : kPlotDescendants)
            copyRows(*user, childCopy(level, {}, "Attach"));
        tx.commit();
    }
    DetachTables(*user);

    const qint64 copy = user->scalar("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = ?", {"Field O'Hara"}).toLongLong();
    ASSERT_NE(copy, 0);
    EXPECT_EQ(str(projectContent(*user, copy)), str(sourceContent));
    EXPECT_EQ(str(projectContent(*user, mine)), str(mineBefore));
    // Each new plot carries the key it was copied from, until the next copy.
    QVariantList carried;
    for (const auto& row : user->query("SELECT TMP FROM tblPlotData WHERE ProjectID = ? ORDER BY PlotID", {copy}))
        carried << row[0];
    EXPECT_EQ(carried, sourcePlots);
    // The plot of the other project brought nothing along.
    for (const QString& t : kPlotChildTables)
        EXPECT_EQ(user->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t)).toInt(), 3) << t.toStdString();
    EXPECT_EQ(user->scalar("SELECT count(*) FROM tblVegExtraInfo").toInt(), 3 * 8);
}

TEST_F(Linking, AnExportWritesAProjectIntoTheLinkedFileWithItsWholeTree)
{
    const qint64 mine = addProject(*user, "Mine", 0, false, "2021-02-03");
    addPlot(*user, mine, "M1", false, 5);
    addPlot(*user, mine, "M2", true, 15);
    const QStringList content = projectContent(*user, mine);
    const QString target = install.newUserDatabase("export.mdb");
    {
        // The file already holds a project, so its keys differ; its TMP
        // columns are empty, as in every file made from the template.
        const db::DatabasePtr t = db::Database::open(target);
        addPlot(*t, addProject(*t, "There"), "T1", false, 70);
        ClearTMPfields(*t);
        t->close();
    }

    AttachTables(*user, target);
    {
        db::Transaction tx(*user);
        user->execute("INSERT INTO " + tableInStatement(*user, "AttachtblProjectManager") +
                          " (TMP, ProjectName, ProjectType, ProjectDate) "
                          "SELECT ProjectID, ProjectName, ProjectType, ProjectDate FROM tblProjectManager WHERE ProjectID = ?",
                      {mine});
        copyRows(*user, {"AttachtblPlotData", "tblPlotData", "ProjectID", "p.ProjectID", "AttachtblProjectManager",
                         "WHERE s.ProjectID = " + QString::number(mine), true});
        for (const KeyTreeLevel& level : kPlotDescendants)
            copyRows(*user, childCopy(level, "Attach", {}));
        tx.commit();
    }
    DetachTables(*user);

    const db::DatabasePtr t = db::Database::open(target);
    const qint64 copy = t->scalar("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = 'Mine'").toLongLong();
    ASSERT_NE(copy, 0);
    EXPECT_EQ(str(projectContent(*t, copy)), str(content));
    EXPECT_EQ(t->scalar("SELECT count(*) FROM tblMensuration").toInt(), 3) << "the file's own plot got nothing";
}

TEST_F(Linking, ARefusedRowNamesItsTableAndTheStatementChangesNothing)
{
    const qint64 project = addProject(*user, "P");
    addPlot(*user, project, "1", false, 3);
    addPlot(*user, project, "2", false, 4);
    user->execute("CREATE TRIGGER refuse AFTER INSERT ON tblCWDPile WHEN NEW.PlotID > 2 "
                  "BEGIN SELECT RAISE(ABORT, 'This pile is refused.'); END");
    db::Transaction tx(*user);
    ClearTMPfields(*user);
    copyRows(*user, {"tblPlotData", "tblPlotData", "ProjectID", QString::number(project), {}, "WHERE s.ProjectID = 1", true});
    try {
        copyRows(*user, childCopy(kPlotDescendants[1]));
        FAIL() << "the copy was not refused";
    } catch (const CopyRefused& e) {
        EXPECT_EQ(e.table(), "tblCWDPile");
        EXPECT_EQ(e.plainText(), "This pile is refused.");
    }
    EXPECT_EQ(user->scalar("SELECT count(*) FROM tblCWDPile").toInt(), 2);
}
