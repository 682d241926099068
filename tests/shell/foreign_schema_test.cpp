// Database files whose schema someone else wrote: a trigger, view or virtual
// table the program did not make is refused on Open Database and on
// compaction, naming it, before any of it runs; the files the program and
// its earlier builds made still open.
#include "ShellFixture.h"

#include "platform/db/SchemaCheck.h"
#include "shell/Compaction.h"
#include "shell/UserDatabase.h"
#include "support/EarlierBuildGuards.h"
#include "support/ForeignSchema.h"
#include "support/OlderLayout.h"

using namespace kalto;
using namespace kalto::db;
using kalto::test::fileHash;
using kalto::test::openThroughTheMenu;
using kalto::test::ShellTest;

namespace {

// A database of the current layout, or of the 5.001 layout made from it,
// holding a project with a plot and a tree.
QString makeUserDatabase(const test::TestInstall& install, const QString& name, bool olderLayout)
{
    const QString path = install.newUserDatabase(name);
    auto db = Database::open(path);
    if (olderLayout) test::MakeOlderLayout(*db);
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Kept', 0)"));
    db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (?, 'P1')"), {db->lastInsertId()});
    db->execute(QStringLiteral("INSERT INTO tblMensuration (PlotID, TreeNUM) VALUES (?, 1)"), {db->lastInsertId()});
    db->close();
    return path;
}

}  // namespace

TEST_F(ShellTest, DatabaseHoldingWhatTheProgramDidNotMakeIsRefusedNamingItAndNothingRuns)
{
    MdiForm& w = start();
    const QString open = makeUserDatabase(install, QStringLiteral("open.mdb"), false);
    ASSERT_TRUE(openThroughTheMenu(w, open, 0).empty());
    ASSERT_EQ(gUserDatabasePath, open);
    const QByteArray openBefore = fileHash(open);

    int n = 0;
    for (const bool older : {false, true}) {
        for (const test::ForeignPlanting& p : test::foreignPlantings()) {
            const std::string what = std::string(p.what) + (older ? " (5.001 layout)" : " (current layout)");
            const QString file = makeUserDatabase(install, QStringLiteral("hostile%1.mdb").arg(++n), older);
            test::plantInto(file, p.sql);
            const QByteArray before = fileHash(file);

            const auto shown = openThroughTheMenu(w, file, 1);
            ASSERT_EQ(shown.size(), 1u) << what;
            EXPECT_EQ(shown[0].text.toStdString(), test::foreignSchemaMessage(file, p.message).toStdString()) << what;
            EXPECT_EQ(fileHash(file), before) << what << ": the refused file is unchanged";
            EXPECT_EQ(gUserDatabasePath, open) << what << ": the open database stays open";
            EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT ProjectName FROM tblProjectManager")).toString(),
                      QStringLiteral("Kept"))
                << what;
            EXPECT_EQ(GetDatabaseKind(file), kNotAKaltoDatabase) << what;
        }
    }
    EXPECT_EQ(fileHash(open), openBefore) << "nothing was written into the open database";

    // The program goes on: a sound database opens, and its rows can be changed.
    const QString next = makeUserDatabase(install, QStringLiteral("next.mdb"), true);
    EXPECT_TRUE(openThroughTheMenu(w, next, 0).empty());
    ASSERT_EQ(gUserDatabasePath, next);
    EXPECT_EQ(gUserDatabase->execute(QStringLiteral("UPDATE tblPlotData SET PlotNumber = 'P2'")), 1);
}

// What the program and its earlier builds leave in a file is no stranger's.
TEST_F(ShellTest, DatabasesTheProgramMadeStillOpen)
{
    MdiForm& w = start();
    struct Case {
        const char* what;
        QString path;
    };
    const QString merged = makeUserDatabase(install, QStringLiteral("merged.mdb"), false);
    {
        auto db = Database::open(merged);
        db->createQuery(QStringLiteral("Project1qry"), QStringLiteral("SELECT PlotNumber FROM tblPlotData WHERE ProjectID=1"));
        db->createQuery(QStringLiteral("Project2qry"), QStringLiteral("SELECT PlotNumber FROM tblPlotData WHERE ProjectID=12"));
        db->close();
    }
    const QString earlier = dir.filePath(QStringLiteral("earlier.mdb"));
    test::makeEarlierBuildUserDatabase(earlier)->close();
    const QString firstChecks = makeUserDatabase(install, QStringLiteral("first-checks.mdb"), false);
    test::rewriteAsFirstCheckGuards(firstChecks);
    {
        auto db = Database::open(firstChecks);
        EXPECT_TRUE(db->scalar(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE name = 'tblPlotData'"))
                        .toString()
                        .contains(QStringLiteral("typeof(\"Elevation\") = 'integer'")));
        db->close();
    }
    // A crew's own saved query and table, of every plain kind of column,
    // key and index, and the statistics the engine keeps when asked, in a
    // file of the 5.001 layout, which opening brings up to date around them.
    const QString crews = makeUserDatabase(install, QStringLiteral("crews.mdb"), true);
    test::plantInto(crews, QStringLiteral(
        "CREATE VIEW myquery AS SELECT * FROM tblPlotData; "
        "CREATE TABLE \"Crew Notes\" (NoteID INTEGER PRIMARY KEY AUTOINCREMENT, "
        "  PlotID LONG NOT NULL REFERENCES tblPlotData (PlotID) ON DELETE CASCADE ON UPDATE NO ACTION, "
        "  Note VARCHAR(50) COLLATE NOCASE DEFAULT 'none', Seen YESNO NOT NULL DEFAULT 0, Code TEXT UNIQUE, "
        "  Amount REAL DEFAULT -1.5, Taken DATETIME DEFAULT CURRENT_TIMESTAMP, Flag DEFAULT (0), "
        "  UNIQUE (PlotID, Code), FOREIGN KEY (PlotID) REFERENCES tblPlotData DEFERRABLE INITIALLY DEFERRED); "
        "CREATE TABLE CrewCodes (Code TEXT PRIMARY KEY, Said TEXT) WITHOUT ROWID; "
        "CREATE INDEX ix_crew ON \"Crew Notes\" (PlotID, Note COLLATE NOCASE DESC) WHERE Note IS NOT NULL AND Amount > 0; "
        "ANALYZE;"));
    // The work tables the program makes as it runs, of every kind of column.
    const QString worked = makeUserDatabase(install, QStringLiteral("worked.mdb"), false);
    {
        auto db = Database::open(worked);
        std::vector<ColumnDef> columns;
        for (const char* type : {"YESNO", "BYTE", "SMALLINT", "LONG", "CURRENCY", "SINGLE", "DOUBLE", "DATETIME",
                                 "VARCHAR(15)", "VARCHAR", "LONGTEXT", "BLOB"})
            columns.emplace_back(QStringLiteral("Col%1").arg(columns.size()), QString::fromLatin1(type),
                                 columns.size() % 2 == 0, columns.size() < 3 ? QStringLiteral("0") : QString());
        db->createTable(QStringLiteral("TmpEveryKind"), columns, true, QStringLiteral("RowID"));
        db->close();
    }
    const Case cases[] = {
        {"a copy of the template", install.newUserDatabase(QStringLiteral("fresh.mdb"))},
        {"the current layout with rows", makeUserDatabase(install, QStringLiteral("current.mdb"), false)},
        {"the 5.001 layout", makeUserDatabase(install, QStringLiteral("older.mdb"), true)},
        {"the merge's two saved queries", merged},
        {"the guards of earlier builds", earlier},
        {"the CHECK guards of the first builds that wrote them", firstChecks},
        {"a crew's own saved query and table, with the engine's statistics (5.001 layout)", crews},
        {"the work tables the program makes", worked},
    };
    for (const Case& c : cases) {
        EXPECT_NO_THROW(CheckSchemaMadeHere(c.path)) << c.what;
        const auto shown = openThroughTheMenu(w, c.path, 0);
        EXPECT_TRUE(shown.empty()) << c.what << ": " << (shown.empty() ? "" : shown[0].text.toStdString());
        EXPECT_EQ(gUserDatabasePath, c.path) << c.what;
        // Opened once, converted as needed: it is still the program's own.
        EXPECT_NO_THROW(CheckSchemaMadeHere(c.path)) << c.what << ", after its opening";
    }
    // The layouts of the older releases that the exports write.
    for (const char* layout : {"Template3.mdb", "Template4.mdb"})
        EXPECT_NO_THROW(CheckSchemaMadeHere(install.systemFolder() + QLatin1String(layout))) << layout;
}

// A saved query of the user's own is theirs: the file opens, and compaction
// keeps the query as it was.
TEST_F(ShellTest, ASavedQueryOfTheUsersOwnIsKeptByCompaction)
{
    const QString file = makeUserDatabase(install, QStringLiteral("queries.mdb"), false);
    const QString query = QStringLiteral("CREATE VIEW myquery AS SELECT * FROM tblPlotData");
    test::plantInto(file, query);
    const QString backup = dir.filePath(QStringLiteral("backup.mdb"));
    CompactOutcome outcome;
    {
        const test::Deadline bound("compacting a file with a saved query of the user's own", test::kStateBoundMs);
        outcome = CompactDatabaseFile(file, backup);
    }
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();

    MdiForm& w = start();
    EXPECT_TRUE(openThroughTheMenu(w, file, 0).empty());
    ASSERT_EQ(gUserDatabasePath, file);
    EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE name = 'myquery'")).toString(),
              query);
    EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT PlotNumber FROM myquery")).toString(), QStringLiteral("P1"));
}

TEST_F(ShellTest, CompactingADatabaseHoldingWhatTheProgramDidNotMakeIsRefused)
{
    for (const test::ForeignPlanting& p : test::foreignPlantings()) {
        const QString file = makeUserDatabase(install, QStringLiteral("compact.mdb"), false);
        test::plantInto(file, p.sql);
        const QByteArray before = fileHash(file);
        const QString backup = dir.filePath(QStringLiteral("backup.mdb"));
        CompactOutcome outcome;
        {
            const test::Deadline bound(std::string("compacting a file with ") + p.what, test::kStateBoundMs);
            outcome = CompactDatabaseFile(file, backup);
        }
        EXPECT_FALSE(outcome.ok) << p.what;
        EXPECT_EQ(outcome.error.toStdString(), test::foreignSchemaMessage(file, p.message).toStdString()) << p.what;
        EXPECT_EQ(fileHash(file), before) << p.what;
        EXPECT_FALSE(QFileInfo::exists(backup)) << p.what;
        QFile::remove(file);
    }
}
