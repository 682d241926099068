// "Import Kalto &4.2" and "Import Kalto &3.0" in the real program: the
// notice and the file dialog scripted, the buttons pressed by their access
// keys, the user database and the chosen files read back.
#include "OlderReleaseFixture.h"

#include "platform/registry/Registry.h"
#include "shell/UserDatabase.h"
#include "shell/WaitWindows.h"
#include "projects/Linking.h"
#include "projects/ProjectWindows.h"
#include "support/ForeignLock.h"

#include <QProgressBar>

using namespace kalto;
using namespace kalto::test;

namespace {

// The order matters: the forms serve as value names in the registry, and the 4.2 test also expects
// the tblValidation rows, sorted by ValidationID, in exactly this sequence.
const QStringList kForms = {"Site", "Soil", "Mensuration", "ORLANTI", "Vegetation", "CWD", "Wildlife",
                            "TreeAttributesForWildlife"};
const QString kNotice42 = QStringLiteral("The incoming data will be considered non valid until a validation report "
                                         "is run. \nSome Terrain data may end up in the Soil notes.");
const QString kNotice30 =
    QStringLiteral("The incoming data will be considered non valid until a validation report is run.");

// The terrain columns whose values the soil notes would carry.
const QStringList kNotesTerrain = {"TerrainSMaterial2", "TerrainSMaterial3", "TerrainUMaterial2", "TerrainUGeo1",
                                   "TerrainUGeo2",      "TerrainUGeo3",      "TerrainUGeoStatus1", "TerrainUGeoStatus2",
                                   "TerrainUGeoStatus3"};

// Project O'Brien (5): a full plot 10 with a row in every table, a ground
// inspection plot 20, and plot 30 whose ground-inspection flag is Null.
void fill42(db::Database& db)
{
    // TMP 77 is a leftover planted in the file. After the import TMP must read 5, the file's
    // ProjectID, so a copied 77 would show up as an error. The apostrophe in the name tests the
    // quoting on the way.
    insertSourceRow(db, "tblProjectManager", {{"ProjectID", 5}, {"ProjectName", "O'Brien"}, {"TMP", 77}}, 1);
    insertSourceRow(db, "tblEnv",
                    {{"PlotID", 10}, {"ProjectID", 5}, {"PlotNumber", "Full"}, {"Orlanti", 0}, {"SiteSeries", "01"},
                     {"SeralCode", "a"}, {"PolygonMapUnit", "PMU"}},
                    10);
    // With SeralCode Null the site series must arrive as plain "01", while plot 10 joins "01" and
    // "a" to "01a". The flag -1 marks this plot as the ground inspection.
    insertSourceRow(db, "tblEnv",
                    {{"PlotID", 20}, {"ProjectID", 5}, {"PlotNumber", "Ground"}, {"Orlanti", -1}, {"SiteSeries", "01"},
                     {"SeralCode", QVariant()}},
                    110);
    insertSourceRow(db, "tblEnv", {{"PlotID", 30}, {"ProjectID", 5}, {"PlotNumber", "NullFlag"}, {"Orlanti", QVariant()}, {"SiteSeries", "02"}, {"SeralCode", "b"}},
                    210);
    // The values differ from column to column so that each can be traced to where it arrives. A
    // and a1 of the third underlying material end up in TerrainSGeo3 and its status, B and b1 go
    // the opposite way, and Q, R, S and T move from status columns to qualifier columns.
    QVariantMap soil{{"PlotID", 10},
                     {"TerrainUMaterial3", "A"},
                     {"TerrainUMaterialStatus3", "a1"},
                     {"TerrainSGeo3", "B"},
                     {"TerrainSGeoStatus3", "b1"},
                     {"TerrainSMaterialStatus1", "Q"},
                     {"TerrainUMaterialStatus1", "R"},
                     {"TerrainSGeoStatus1", "S"},
                     {"TerrainSGeoStatus2", "T"},
                     {"SoilNotes", "wet"}};
    // These columns are set to Null by name, so that the expected notes carry just one material
    // and its status. A value left in one of them could add a piece to the text that is compared
    // whole.
    for (const QString& c : kNotesTerrain) soil.insert(c, QVariant());
    insertSourceRow(db, "tblSoil", soil, 300);
    insertSourceRow(db, "tblVegMain", {{"PlotID", 10}}, 400);
    insertSourceRow(db, "tblCWD", {{"PlotID", 10}, {"Date", "2021-06-07"}, {"Comments", "cwd of O'Neil"}}, 500);
    insertSourceRow(db, "tblWildlifeHabitat", {{"PlotID", 10}, {"Date", "2021-06-08"}, {"Comments", "wha"}}, 600);
    int seed = 700;
    // The seed rises before each call, so the first table gets 740, the next 780. The list
    // includes tblCWDList, which therefore holds two rows for plot 10 once the next line has added
    // its own.
    for (const QString& table : kPlotChildTables) insertSourceRow(db, table, {{"PlotID", 10}}, seed += 40);
    insertSourceRow(db, "tblCWDList", {{"PlotID", 10}, {"TreeSpp", "U"}}, 1200);
    // The one row that hangs on plot 20. It shows that child rows follow their own plot to its new
    // key, and that the column Path arrives as Pathogen.
    insertSourceRow(db, "tblMensuration", {{"PlotID", 20}, {"Path", "PX"}}, 1300);
    // Layer 100, species 1000 and the extra info form a chain of keys under plot 10. The import
    // gives out new keys, so the chain can be followed afterwards only if each link was rewritten.
    // The TMP values 1 and 2 are leftovers in the file, and childRows leaves TMP out.
    insertSourceRow(db, "tblVegLayer", {{"VegLayerID", 100}, {"PlotID", 10}, {"TMP", 1}}, 1400);
    insertSourceRow(db, "tblVegSpecies", {{"VegSpeciesID", 1000}, {"VegLayerID", 100}, {"TMP", 2}}, 1500);
    insertSourceRow(db, "tblVegExtraInfo", {{"VegSpeciesID", 1000}, {"ExtraVegCode", "EV"}}, 1600);
}

// The rows of a child table as texts "column=value; ...", sorted: the file's
// under their current names, without keys and parent links.
QStringList childRows(db::Database& db, const QString& table, const QString& where, const QVariantList& params,
                      const std::map<QString, QString>& renamed)
{
    // Keys and links differ between the file and the database by design, and TMP is working data,
    // so comparing them would fail on a correct import. Any other column whose name ends in "ID"
    // is dropped below as well.
    const QStringList skipped = {"PlotID", "VegLayerID", "VegSpeciesID", "TMP", "TmpID"};
    QStringList rows;
    for (const db::Row& row : db.query(QStringLiteral("SELECT * FROM %1 %2").arg(table, where), params)) {
        QStringList parts;
        for (int i = 0; i < row.names().size(); ++i) {
            QString name = row.names()[i];
            if (skipped.contains(name, Qt::CaseInsensitive) || name.endsWith("ID")) continue;
            if (renamed.count(name)) name = renamed.at(name);
            // Null and an empty string both come out as "name=", so a comparison of these texts
            // does not tell them apart.
            parts << name + "=" + row[i].toString();
        }
        // Sorting after the renaming makes the text independent of the column order of the two
        // tables. The rows are sorted below for the same reason, as the query sets no order.
        parts.sort();
        rows << parts.join("; ");
    }
    rows.sort();
    return rows;
}

TEST_F(OlderReleaseTest, Release42ProjectArrivesMergedRenamedAndRekeyed)
{
    path = install.newUserDatabase("user.mdb");
    {
        // The block ends before the program starts, so this connection is given up before the
        // program opens the same file. The piece with TreeSpp U is there to show later that the
        // import changes only its own rows.
        const db::DatabasePtr user = db::Database::open(path);
        const qint64 existing = addProject(*user, "Existing");
        const qint64 plot = insertRow(*user, "tblPlotData", {{"ProjectID", existing}, {"Orlanti", 0}}, 5);
        insertRow(*user, "tblCWDList", {{"PlotID", plot}, {"TreeSpp", "U"}}, 6);
    }
    const QString source = makeOlder("Template4.mdb", "k42.mdb", fill42);
    // The file has to count as a 4.2 file of the most recent version. Otherwise the import would
    // ask whether to continue, and the check for a single message below would fail.
    ASSERT_EQ(GetDatabaseKind(source), kRelease42);
    const QByteArray before = fileHash(source);
    for (const QString& form : kForms)
        registry::RegistryWrite(registry::kValidationKey, form, QStringLiteral("1"), registry::kRegSz);

    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    // Collects the gauge positions, leaving out 0 and immediate repeats, so that the list depends
    // on the order of the steps and not on how often a step is reported. The expected list has no
    // 4: the gauge goes from 3 to 5.
    QList<int> positions;
    QObject::connect(frmGauge()->Gauge1(), &QProgressBar::valueChanged, frmGauge(), [&](int v) {
        if (v && (positions.isEmpty() || positions.back() != v)) positions << v;
    });
    // No answers are given because the notice is the only box expected. The size is asserted
    // before the text, and the last box is printed on failure, as an unexpected error message
    // would stand there.
    const auto shown = importOlder(manager, Qt::Key_4, source);
    ASSERT_EQ(shown.size(), 1u) << "no message but the notice: " << shown.back().text.toStdString();
    EXPECT_EQ(positions, (QList<int>{1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(shown.front().text, kNotice42);

    db::Database& db = *gUserDatabase;
    const auto project = db.query("SELECT ProjectID, TMP FROM tblProjectManager WHERE ProjectName = 'O''Brien'");
    ASSERT_EQ(project.size(), 1u);
    EXPECT_EQ(project[0][1].toInt(), 5);
    const QVariant id = project[0][0];
    // One row per form, with Status 0, in the order of kForms. The registry holds "1" for each
    // form at this point, so the rows show that the imported project starts as not valid whatever
    // the store says.
    EXPECT_EQ(columnValues(db, "SELECT Form FROM tblValidation WHERE ProjectID = ? AND Status = 0 ORDER BY ValidationID", {id}),
              QVariantList(kForms.begin(), kForms.end()));

    // The checks below use positions in this SELECT, so a column added in the middle shifts them.
    // Sorting by TMP gives the plots in the order of the file's keys 10, 20 and 30, while the new
    // PlotIDs run in another order.
    const auto plots = db.query("SELECT TMP, PlotID, Orlanti, SiteSeries, TerrainSGeo3, TerrainSGeoStatus3, "
                                "TerrainUMaterial3, TerrainUMaterialStatus3, TerrainSMaterialQualifier, "
                                "TerrainUMaterialQualifier, TerrainSGeo1Qualifier, TerrainSGeo2Qualifier, "
                                "TerrainSGeo3Qualifier, SoilNotes, CWDDate, CWDComments, WHADate, WHAComments, "
                                "PolygonMapUnit FROM tblPlotData WHERE ProjectID = ? ORDER BY TMP",
                                {id});
    ASSERT_EQ(plots.size(), 3u);
    const db::Row& full = plots[0];
    const db::Row& ground = plots[1];
    // In the file the ground inspection has the higher key, 20 against 10. Here it has the lower
    // one, so plots are not numbered in the order of the file, and code that matches old and new
    // plots must not rely on the sequence of keys.
    EXPECT_LT(ground[1].toLongLong(), full[1].toLongLong()) << "the ground inspection plot takes the lower key";
    EXPECT_EQ(ground[2].toInt(), -1);
    EXPECT_EQ(plots[2][2].toInt(), 0) << "a Null flag arrives as a full plot";
    EXPECT_EQ(full[3].toString(), "01a");
    EXPECT_EQ(ground[3].toString(), "01");
    // Positions 4 to 12 of the row. A and a1 now stand under TerrainSGeo3, B and b1 under
    // TerrainUMaterial3, and Q, R, S and T are the qualifiers. The final a1 is the qualifier of
    // TerrainSGeo3, so that status arrives in two columns.
    const QStringList terrain = {"A", "a1", "B", "b1", "Q", "R", "S", "T", "a1"};
    for (int i = 0; i < terrain.size(); ++i) EXPECT_EQ(full[4 + i].toString(), terrain[i]) << full.names()[4 + i].toStdString();
    // The notes are built from the values after the exchange: the file had B under TerrainSGeo3,
    // yet the text names it TerrainUMaterial3. Building the notes before the exchange would give A
    // and a1 here.
    EXPECT_EQ(full[13].toString(), "Soil Notes: wet TerrainUMaterial3: B, TerrainUMaterialStatus3: b1");
    EXPECT_EQ(full[14].toString(), "2021-06-07");
    EXPECT_EQ(full[15].toString(), "cwd of O'Neil");
    EXPECT_EQ(full[16].toString(), "2021-06-08");
    EXPECT_EQ(full[17].toString(), "wha");
    EXPECT_EQ(full[18].toString(), "PMU");

    {
        const db::DatabasePtr file = db::Database::openReadOnly(source);
        // Old column names and their current ones. They are applied to the file's rows only, as
        // the rows read from the database already carry the new names.
        const std::map<QString, QString> renamed = {{"Path", "Pathogen"}, {"ASP", "ColourAspect"}, {"ExtraVegCode", "VegExtraInfoCode"}};
        const QVariant fullId = full[1];
        for (const QString& table : kPlotChildTables) {
            // This table is checked on its own further down, because its U is turned into X and
            // the rows could not be equal.
            if (table == "tblCWDList") continue;
            const QStringList want = childRows(*file, table, "WHERE PlotID = 10", {}, renamed);
            QStringList got = childRows(db, table, "WHERE PlotID = ?", {fullId}, {});
            for (QString& row : got) {
                // Only the columns the old file has.
                QStringList parts = row.split("; ");
                // Removes the columns that the current layout added. Each part is cut at its first
                // "=" and kept if that name occurs in the file's rows: with "A=1; B=2" and a file
                // that has only A, "A=1" is left. The split relies on values that do not contain
                // "; " themselves.
                parts.erase(std::remove_if(parts.begin(), parts.end(),
                                           [&](const QString& p) { return !want.join("; ").contains(p.section('=', 0, 0) + "="); }),
                            parts.end());
                row = parts.join("; ");
            }
            EXPECT_EQ(got, want) << table.toStdString();
        }
        EXPECT_EQ(columnValues(db, "SELECT Pathogen FROM tblMensuration WHERE PlotID = ?", {ground[1]}), QVariantList{"PX"});
        // Goes from the extra info through species and layer to the plot by the new keys. A link
        // still holding the file's 1000 or 100 would break the join and give an empty list.
        EXPECT_EQ(columnValues(db, "SELECT e.VegExtraInfoCode FROM tblVegExtraInfo e JOIN tblVegSpecies s "
                                   "ON s.VegSpeciesID = e.VegSpeciesID JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID "
                                   "WHERE l.PlotID = ?",
                                   {fullId}),
                  QVariantList{"EV"});
    }
    // Plot 10 has two pieces in this table. The filter leaves the one seeded as U, and naming both
    // letters makes the check fail if U arrived unchanged or beside the X.
    EXPECT_EQ(columnValues(db, "SELECT TreeSpp FROM tblCWDList WHERE PlotID = ? AND TreeSpp IN ('U', 'X')", {full[1]}),
              QVariantList{"X"});
    EXPECT_EQ(columnValues(db, "SELECT c.TreeSpp FROM tblCWDList c JOIN tblPlotData p ON p.PlotID = c.PlotID "
                               "JOIN tblProjectManager m ON m.ProjectID = p.ProjectID WHERE m.ProjectName = 'Existing'"),
              QVariantList{"U"})
        << "the pieces that were there keep U";
    for (const QString& form : kForms)
        EXPECT_EQ(registry::RegistryRead(registry::kValidationKey, form), QStringLiteral("1")) << "the store is left alone";
    EXPECT_EQ(linkNamesLeft(db), QStringList());
    EXPECT_TRUE(listed(manager).contains("O'Brien"));
    // The hash was taken before the program started, so it covers the whole import, including any
    // work on the way to reading the file.
    EXPECT_EQ(fileHash(source), before) << "the chosen file is unchanged";
}

// Files of another kind under "Import Kalto &4.2" and "Import Kalto &3.0":
// No leaves everything alone; Yes imports what the completed copy holds.
TEST_F(OlderReleaseTest, AFileOfAnotherKindWaitsForYesAndStaysUnchanged)
{
    path = install.newUserDatabase("user.mdb");
    // The plot is stored in tblPlotData, while fill42 puts its plots into tblEnv. That is why the
    // project Delta arrives on Yes with 0 plots.
    const QString current = makeSource("current.mdb", [](db::Database& db) {
        const qint64 delta = addProject(db, "Delta");
        insertRow(db, "tblPlotData", {{"ProjectID", delta}}, 3);
    });
    const QString older30 = makeOlder("Template3.mdb", "older30.mdb", [](db::Database& db) {
        insertSourceRow(db, "tblProjectManager", {{"ProjectID", 1}, {"ProjectName", "Epsilon"}}, 1);
        // Changing the Beta number is enough to make the file count as older than the most recent
        // 3.0, which brings up the question. The tables stay as the template made them.
        db.execute("UPDATE UsysVersion SET Beta = 9");
    });
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    struct Case {
        const char* what;
        Qt::Key key;
        QString file;
        int answer;
        QString question;
        QString project;
        int plots;  // -1: the project does not arrive
    };
    // The texts are compared whole, and the message ends without a question mark.
    const QString q42 = "This does not appear to be the most recent version of Kalto 4.2. Are you sure you want to continue";
    const QString q30 = "This does not appear to be the most recent version of Kalto 3.0. Are you sure you want to continue";
    // The cases share one database, so the order counts. No has to come before Yes for the file
    // with Delta: once the project has arrived, the check that it is absent would fail.
    const Case cases[] = {
        {"a current file, No", Qt::Key_4, current, ui::vbNo, q42, "Delta", -1},
        {"a current file, Yes", Qt::Key_4, current, ui::vbYes, q42, "Delta", 0},
        {"an older 3.0 file, No", Qt::Key_3, older30, ui::vbNo, q30, "Epsilon", -1},
    };
    for (const Case& c : cases) {
        const QByteArray before = fileHash(c.file);
        const auto shown = importOlder(manager, c.key, c.file, {c.answer});
        // The first box is the notice and the second is the question, which takes the scripted
        // answer. A third box, such as an error after Yes, fails here.
        ASSERT_EQ(shown.size(), 2u) << c.what;
        EXPECT_EQ(shown[1].text, c.question) << c.what;
        EXPECT_EQ(shown[1].buttons, ui::vbYesNo) << c.what;
        // Looked up by name because the project gets a new key. An empty list is the proof for No.
        // For Yes exactly one project must be there before its plots are counted.
        const auto ids = columnValues(*gUserDatabase, "SELECT ProjectID FROM tblProjectManager WHERE ProjectName = ?", {c.project});
        if (c.plots < 0) {
            EXPECT_TRUE(ids.isEmpty()) << c.what;
        } else {
            ASSERT_EQ(ids.size(), 1) << c.what;
            EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData WHERE ProjectID = ?", {ids[0]}).toInt(), c.plots)
                << c.what;
        }
        EXPECT_EQ(fileHash(c.file), before) << c.what << ": the chosen file is unchanged";
    }
}

// Project Gamma3 (3): plot 11 with a row in every table, plot 12 with a
// seral code only.
void fill30(db::Database& db)
{
    insertSourceRow(db, "tblProjectManager", {{"ProjectID", 3}, {"ProjectName", "Gamma3"}}, 1);
    insertSourceRow(db, "tblEnv",
                    {{"PlotID", 11}, {"ProjectID", 3}, {"PlotNumber", "P11"}, {"SiteSeries", "01"}, {"SeralCode", "a"},
                     {"Location", "Kettle"}},
                    10);
    // SiteSeries is Null and only the seral code is set. The joined value must be "a": a plain SQL
    // concatenation with Null would give Null and lose the code.
    insertSourceRow(db, "tblEnv",
                    {{"PlotID", 12}, {"ProjectID", 3}, {"PlotNumber", "P12"}, {"SiteSeries", QVariant()}, {"SeralCode", "a"}},
                    110);
    insertSourceRow(db, "tblSoil", {{"PlotID", 11}}, 300);
    insertSourceRow(db, "tblVegMain", {{"PlotID", 11}}, 400);
    // Date and Comments of this table and of the wildlife table share their names, but arrive in
    // separate plot columns, CWDDate and WHADate for the dates. The different days, 3 and 4
    // February, reveal a mix-up.
    insertSourceRow(db, "tblCWD", {{"PlotID", 11}, {"Date", "2019-02-03"}, {"Comments", "cwd"}}, 500);
    insertSourceRow(db, "tblWildlifeHabitat", {{"PlotID", 11}, {"Date", "2019-02-04"}, {"Comments", "wha"}}, 600);
    int seed = 700;
    for (const QString& table : kPlotChildTables) insertSourceRow(db, table, {{"PlotID", 11}}, seed += 40);
    insertSourceRow(db, "tblVegLayer", {{"VegLayerID", 100}, {"PlotID", 11}}, 1400);
    insertSourceRow(db, "tblVegSpecies", {{"VegSpeciesID", 1000}, {"VegLayerID", 100}}, 1500);
    insertSourceRow(db, "tblVegExtraInfo", {{"VegSpeciesID", 1000}, {"ExtraVegCode", "EV"}}, 1600);
}

// Both files hold the same data, one as the template makes it and one with an older version number
// and a column less. The same checks run on both, and only the answers and the location differ.
TEST_F(OlderReleaseTest, Release30ProjectsArriveFromRecentAndOlderFiles)
{
    path = install.newUserDatabase("user.mdb");
    const QString recent = makeOlder("Template3.mdb", "recent30.mdb", fill30);
    const QString older = makeOlder("Template3.mdb", "older30.mdb", [](db::Database& db) {
        // The filling has to come first, as fill30 writes Location, which is dropped two steps
        // later. The project is renamed because both files go into one database, where a second
        // Gamma3 would be refused as a clash.
        fill30(db);
        db.execute("UPDATE tblProjectManager SET ProjectName = 'Gamma3 old'");
        db.dropColumn("tblEnv", "Location");
        db.execute("UPDATE UsysVersion SET Beta = 9");
    });
    ASSERT_EQ(GetDatabaseKind(recent), kRelease30);
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    struct Case {
        const char* what;
        QString file;
        QString project;
        // An initializer_list does not own its elements. The lists live as long as the array below
        // because they are written in place in its braces. A Case copied to something that
        // outlives the array would point at elements that are gone.
        std::initializer_list<int> answers;
        QVariant location;
    };
    // The column the older file lacks is named, with the plots it leaves
    // without a location, before the import is kept.
    const Case cases[] = {
        {"the most recent version", recent, "Gamma3", {}, "Kettle"},
        {"an older version, Yes", older, "Gamma3 old", {ui::vbYes, ui::vbYes}, QVariant()},
    };
    for (const Case& c : cases) {
        const QByteArray before = fileHash(c.file);
        const auto shown = importOlder(manager, Qt::Key_3, c.file, c.answers);
        // The notice plus one box per answer: 1 for the recent file, 3 for the older one. There
        // the first Yes accepts the older version and the second keeps the import in spite of the
        // missing column.
        ASSERT_EQ(shown.size(), 1 + c.answers.size()) << c.what << ": " << shown.back().text.toStdString();
        EXPECT_EQ(shown.front().text, kNotice30) << c.what;
        if (c.answers.size() == 2) {
            EXPECT_EQ(shown.back().text.toStdString(),
                      ("Some of the data of " + c.file + " could not be imported:\n\ntblPlotData: 2 values left empty\n"
                       "    Location: 2 (the file's table tblEnv has no column Location)\n\nKeep what could be imported?")
                          .toStdString());
        }
        db::Database& db = *gUserDatabase;
        // Sorting by TMP puts P11 first and P12 second, which the positions below rely on. The
        // join by project name keeps the plots of the other case out.
        const auto plots = db.query("SELECT p.PlotID, p.SiteSeries, p.CWDDate, p.CWDComments, p.WHADate, p.WHAComments, "
                                    "p.Location FROM tblPlotData p JOIN tblProjectManager m ON m.ProjectID = p.ProjectID "
                                    "WHERE m.ProjectName = ? ORDER BY p.TMP",
                                    {c.project});
        ASSERT_EQ(plots.size(), 2u) << c.what;
        EXPECT_EQ(plots[0][1].toString(), "01a") << c.what;
        EXPECT_EQ(plots[1][1].toString(), "a") << c.what;
        EXPECT_EQ(plots[0][2].toString(), "2019-02-03") << c.what;
        EXPECT_EQ(plots[0][3].toString(), "cwd") << c.what;
        EXPECT_EQ(plots[0][4].toString(), "2019-02-04") << c.what;
        EXPECT_EQ(plots[0][5].toString(), "wha") << c.what;
        EXPECT_EQ(plots[0][6], c.location) << c.what << ": a column the file lacked reads as empty";
        // Exactly one row per table shows both that nothing was lost and that nothing was copied
        // twice under the new plot key.
        for (const QString& table : kPlotChildTables)
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE PlotID = ?").arg(table), {plots[0][0]}).toInt(), 1)
                << c.what << " " << table.toStdString();
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tblVegExtraInfo e JOIN tblVegSpecies s ON s.VegSpeciesID = e.VegSpeciesID "
                            "JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID WHERE l.PlotID = ? AND e.VegExtraInfoCode = 'EV'",
                            {plots[0][0]})
                      .toInt(),
                  1)
            << c.what;
        EXPECT_EQ(fileHash(c.file), before) << c.what << ": the chosen file is unchanged";
    }
}

TEST_F(OlderReleaseTest, ClashingNamesRefuseBothImportsWithoutWriting)
{
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        // The names differ from those in the files only in upper and lower case, "Alpha" against
        // "alpha" and "beta" against "Beta", and still count as clashes. The message uses the
        // spelling of the database, not of the file.
        addProject(*user, "Alpha");
        addProject(*user, "beta");
    }
    const auto clashing = [](db::Database& db) {
        insertSourceRow(db, "tblProjectManager", {{"ProjectID", 1}, {"ProjectName", "alpha"}}, 1);
        insertSourceRow(db, "tblProjectManager", {{"ProjectID", 2}, {"ProjectName", "Beta"}}, 2);
        // Free clashes with nothing, but must not arrive either. The import takes the whole file
        // or nothing, so the count of projects below stays at 2.
        insertSourceRow(db, "tblProjectManager", {{"ProjectID", 3}, {"ProjectName", "Free"}}, 3);
    };
    const QString file42 = makeOlder("Template4.mdb", "clash42.mdb", clashing);
    const QString file30 = makeOlder("Template3.mdb", "clash30.mdb", clashing);
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    for (const auto& [key, file] : {std::pair{Qt::Key_4, file42}, std::pair{Qt::Key_3, file30}}) {
        const auto shown = importOlder(manager, key, file, {ui::vbOK});
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, "The Project(s):  \"Alpha\", \"beta\" already exist(s) in this database.  Please Rename "
                                 "conflicting Project(s) and try again.  Nothing was imported from the file " +
                                     file + ".");
        EXPECT_EQ(shown[1].title, "Import Projects");
        EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 2);
        // Validation rows belong to an imported project. A count of 0 shows that the refusal came
        // before they were written, or that they were undone.
        EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblValidation").toInt(), 0);
    }
}

TEST_F(OlderReleaseTest, AFailureInThePlotCopyLeavesTheDatabaseAsItWas)
{
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "Kept");
    }
    const QString source = makeOlder("Template3.mdb", "fails30.mdb", fill30);
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    // A rule of the open connection: a file holding it would not be opened.
    gUserDatabase->execute("CREATE TEMP TRIGGER refuse_plot BEFORE INSERT ON main.tblPlotData WHEN NEW.PlotNumber = 'P12' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Taken after the program has started and the trigger is set, so that only changes made by the
    // import can alter it. A TEMP trigger is not stored in the database file.
    const QByteArray before = fileHash(path);
    // Only P12 is refused, so the failure strikes while other rows of the file are acceptable.
    // Whatever was written for them must be undone too, which the hash and the project list check
    // afterwards.
    const auto shown = importOlder(manager, Qt::Key_3, source, {ui::vbOK});
    ASSERT_EQ(shown.size(), 2u);
    // Only the beginning and the end are compared. The middle is the text of the failure itself,
    // which comes from the database engine.
    EXPECT_TRUE(shown[1].text.startsWith("Error: ")) << shown[1].text.toStdString();
    EXPECT_TRUE(shown[1].text.endsWith(" has occurred.  No records have been added to the Database.  Please check the "
                                       "database that is to be Imported."))
        << shown[1].text.toStdString();
    EXPECT_EQ(shown[1].title, "Error");
    EXPECT_EQ(fileHash(path), before) << "the database is byte for byte as it was";
    EXPECT_EQ(listed(manager), QStringList{"Kept"});
}

// Another program holding the user database refuses the import: it is told
// in plain words, nothing is written, and the project manager stays up with
// its list.
TEST_F(OlderReleaseTest, ARefusedImportKeepsTheProjectManagerOpen)
{
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "Kept");
    }
    const QString source = makeOlder("Template4.mdb", "locked42.mdb", fill42);
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    // A QPointer turns null when its window is destroyed, while the plain pointer would dangle. It
    // has to be asserted before the manager is used again below.
    const QPointer<frmProjectManager> alive(manager);
    // Declared outside the block so that the boxes can be read after the lock has been released.
    // The queries further down need the database free again.
    std::vector<ui::ShownBox> shown;
    {
        test::ForeignLock other(path, test::ForeignLock::Keeps::Everyone);
        // Without this check a lock that was not obtained would let the import run through, and
        // the failures after it would hide the real cause.
        ASSERT_TRUE(other.held());
        shown = importOlder(manager, Qt::Key_4, source, {ui::vbOK});
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].text.startsWith("Error: The database is in use by another program"))
        << shown[1].text.toStdString();
    ASSERT_TRUE(alive) << "the project manager was closed";
    EXPECT_TRUE(manager->isVisible());
    EXPECT_EQ(ProjectManagerWindow(), manager);
    EXPECT_EQ(listed(manager), QStringList{"Kept"});
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 1);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblValidation").toInt(), 0);
    // The import must also take back its links to the chosen file. A link left behind would stay
    // in the user database after the refusal.
    EXPECT_EQ(LinkedTables(*gUserDatabase), QStringList{});
}

// A 4.2 file of the most recent version is not completed: one that lacks a
// column of the plot copy ends in the error message, with nothing added.
TEST_F(OlderReleaseTest, ARecent42FileLackingAPlotColumnAddsNothing)
{
    path = install.newUserDatabase("user.mdb");
    const QString source = makeOlder("Template4.mdb", "lacking.mdb", [](db::Database& db) {
        fill42(db);
        db.dropColumn("tblEnv", "Location");
    });
    // Dropping the column does not change the kind, so the question about the version does not
    // come up and the error is the second box.
    ASSERT_EQ(GetDatabaseKind(source), kRelease42);
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const auto shown = importOlder(manager, Qt::Key_4, source, {ui::vbOK});
    ASSERT_EQ(shown.size(), 2u);
    // A missing column of tblEnv ends the import of a recent 4.2 file. The older 3.0 file above
    // lacks the same column and can still be kept on Yes.
    EXPECT_EQ(shown[1].text, "Error: the missing column Location of the table tblEnv of the file " + source +
                                 " has occurred.  No records have been added to the Database.  Please check the database "
                                 "that is to be Imported.");
    EXPECT_EQ(shown[1].title, "Error");
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 0);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblValidation").toInt(), 0);
}

// A file whose tables lack columns the import reads (a tool dropped them)
// is not taken in silence: the question that keeps or undoes the import
// names each column with the values it leaves empty, for either release.
// No leaves the database byte for byte as it was; Yes keeps the rest.
TEST_F(OlderReleaseTest, ColumnsAFileLacksAreNamedWithTheValuesTheyLeaveEmpty)
{
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "Kept");
    }
    // Two plots, three trees, one mineral horizon; nothing else is set.
    const auto lacking = [](const char* project, bool r42) {
        // The inner function holds copies of both arguments, since it runs in makeOlder after the
        // outer one has returned. The project name is a pointer, which is enough for the string
        // literals passed here.
        return [project, r42](db::Database& db) {
            db.execute("INSERT INTO tblProjectManager (ProjectID, ProjectName) VALUES (4, ?)", {QString(project)});
            // Orlanti is named only for 4.2, so the statement for 3.0 does without it. The plots
            // get the numbers P1 and P2.
            for (int plot : {1, 2})
                db.execute(r42 ? "INSERT INTO tblEnv (PlotID, ProjectID, PlotNumber, Orlanti) VALUES (?, 4, ?, 0)"
                               : "INSERT INTO tblEnv (PlotID, ProjectID, PlotNumber) VALUES (?, 4, ?)",
                           {plot, QStringLiteral("P%1").arg(plot)});
            db.execute("INSERT INTO tblMensuration (PlotID, TreeSpp) VALUES (1, 'FD'), (1, 'PL'), (2, 'HW')");
            db.execute("INSERT INTO tblMineralHorizons (PlotID, Colour) VALUES (2, 'BR')");
            // The columns are dropped after the rows are in, and none of the statements above
            // names them. The counts of the question follow from the rows: one project without
            // Agency, three trees without TreeNUM, one horizon without Horizon.
            db.dropColumn("tblMensuration", "TreeNUM");
            db.dropColumn("tblMineralHorizons", "Horizon");
            db.dropColumn("tblProjectManager", "Agency");
        };
    };
    const QString file42 = makeOlder("Template4.mdb", "lacking42.mdb", lacking("Lacking42", true));
    const QString file30 = makeOlder("Template3.mdb", "lacking30.mdb", lacking("Lacking30", false));
    ASSERT_EQ(GetDatabaseKind(file42), kRelease42);
    ASSERT_EQ(GetDatabaseKind(file30), kRelease30);
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    // The %1 stands for the path of the chosen file. The wording is the same for both releases,
    // and the singular "1 value" against "3 values" is part of the comparison.
    const QString question = "Some of the data of %1 could not be imported:\n\n"
                             "tblProjectManager: 1 value left empty\n"
                             "    Agency: 1 (the file's table tblProjectManager has no column Agency)\n"
                             "tblMensuration: 3 values left empty\n"
                             "    TreeNUM: 3 (the file's table tblMensuration has no column TreeNUM)\n"
                             "tblMineralHorizons: 1 value left empty\n"
                             "    Horizon: 1 (the file's table tblMineralHorizons has no column Horizon)\n\n"
                             "Keep what could be imported?";
    const struct {
        Qt::Key key;
        QString file;
        QString project;
    } cases[] = {{Qt::Key_4, file42, "Lacking42"}, {Qt::Key_3, file30, "Lacking30"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project.toStdString());
        // Taken anew for each file, because the Yes of the first round changes the database for
        // good.
        const QByteArray before = fileHash(path);
        auto shown = importOlder(manager, c.key, c.file, {ui::vbNo});
        ASSERT_EQ(shown.size(), 2u) << shown.back().text.toStdString();
        EXPECT_EQ(shown[1].text.toStdString(), question.arg(c.file).toStdString());
        // Masked with vbYesNo, so that further flags of the box, such as an icon, do not matter.
        EXPECT_EQ(shown[1].buttons & ui::vbYesNo, ui::vbYesNo);
        EXPECT_EQ(fileHash(path), before) << "No leaves the database as it was";
        EXPECT_FALSE(listed(manager).contains(c.project));

        // The same file a second time. It gets the same question and no message about a clash of
        // names, which also shows that No left no project behind.
        shown = importOlder(manager, c.key, c.file, {ui::vbYes});
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text.toStdString(), question.arg(c.file).toStdString());
        EXPECT_EQ(gUserDatabase
                      ->scalar("SELECT count(*) FROM tblMensuration t JOIN tblPlotData p ON p.PlotID = t.PlotID "
                               "JOIN tblProjectManager m ON m.ProjectID = p.ProjectID WHERE m.ProjectName = ?",
                               {c.project})
                      .toInt(),
                  3)
            << "Yes keeps the trees, without their numbers";
        // Counts over the whole table and not per project. In the second round it covers the trees
        // of both files.
        EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblMensuration WHERE TreeNUM IS NOT NULL").toInt(), 0);
    }
    // The projects are listed in the order in which they arrived. Sorted by name, Lacking30 would
    // stand before Lacking42.
    EXPECT_EQ(listed(manager), (QStringList{"Kept", "Lacking42", "Lacking30"}));
}

// A file of the older engine answered Yes holds nothing to import; a 4.2
// file without a project table is told so, and nothing is written.
TEST_F(OlderReleaseTest, FilesWithoutProjectsImportNothing)
{
    path = install.newUserDatabase("user.mdb");
    const QString jet = install.path("nwind.mdb");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/jet/nwind.mdb"), jet));
    // QFile::copy takes over the permissions of the original. If the test data is read-only, the
    // copy would be too, so the owner is given write access here.
    QFile(jet).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Dropping the table leaves the version as it was. This file therefore brings no question
    // about the version, and its case has OK as the only answer.
    const QString noTable = makeOlder("Template4.mdb", "noprojects.mdb",
                                      [](db::Database& db) { db.execute("DROP TABLE tblProjectManager"); });
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    struct Case {
        const char* what;
        QString file;
        std::initializer_list<int> answers;
        QString lastMessage;
    };
    const QString jet4 = install.path("DateTestDatabase.mdb");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/jet/DateTestDatabase.mdb"), jet4));
    QFile(jet4).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // For the two files of the older engine Yes answers the question about the version and OK
    // closes the message. All three cases end in the same wording, and none may add a project.
    const Case cases[] = {
        {"an older engine's file of another program, taken on Yes", jet, {ui::vbYes, ui::vbOK},
         "The file " + jet + " holds no projects: it does not appear to be a Kalto 4.2 database."},
        {"the older engine's later format, taken on Yes", jet4, {ui::vbYes, ui::vbOK},
         "The file " + jet4 + " holds no projects: it does not appear to be a Kalto 4.2 database."},
        {"no project table", noTable, {ui::vbOK},
         "The file " + noTable + " holds no projects: it does not appear to be a Kalto 4.2 database."},
    };
    for (const Case& c : cases) {
        const QByteArray before = fileHash(c.file);
        const auto shown = importOlder(manager, Qt::Key_4, c.file, c.answers);
        ASSERT_EQ(shown.size(), c.answers.size() + 1) << c.what << ": " << shown.back().text.toStdString();
        EXPECT_EQ(shown.back().text, c.lastMessage) << c.what;
        EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 0) << c.what;
        EXPECT_EQ(fileHash(c.file), before) << c.what;
    }
}

}  // namespace

// Plots of a 4.2 file whose numbers show nothing ("", blanks, a character
// that shows nothing) arrive apart, each with its own rows: the one stored
// empty stays so, the others are kept as stored; a Null number stays Null.
TEST_F(OlderReleaseTest, Release42PlotsWhoseNumbersShowNothingArriveApartWithTheirRows)
{
    path = install.newUserDatabase("user.mdb");
    // Four kinds of number that look alike on the screen: two blanks, empty, a zero-width space
    // and Null. QString("") is empty but not null, which keeps the second apart from the fourth.
    const QVariantList numbers = {QStringLiteral("  "), QString(""), QStringLiteral(u"\u200B"), QVariant()};
    const QString source = makeOlder("Template4.mdb", "blank42.mdb", [&](db::Database& db) {
        insertSourceRow(db, "tblProjectManager", {{"ProjectID", 5}, {"ProjectName", "Blank42"}, {"TMP", 1}}, 1);
        // Plot 10 + i gets one tree marked T0 to T3, so the mark tells which plot a row came from
        // even where the plot numbers cannot be told apart by eye.
        for (int i = 0; i < numbers.size(); ++i) {
            insertSourceRow(db, "tblEnv", {{"PlotID", 10 + i}, {"ProjectID", 5}, {"PlotNumber", numbers[i]}, {"Orlanti", 0}},
                            10 + 100 * i);
            insertSourceRow(db, "tblMensuration", {{"PlotID", 10 + i}, {"Path", QStringLiteral("T%1").arg(i)}}, 1000 + 100 * i);
        }
    });
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    // The seeded site series are no codes: kept empty, as asked.
    const auto shown = importOlder(manager, Qt::Key_4, source, {ui::vbYes});
    ASSERT_EQ(shown.size(), 2u) << shown.back().text.toStdString();
    QStringList plots;
    // The brackets make blanks visible, and Null needs its own branch because joining text to Null
    // gives Null. Two plots merged into one would show as "T0,T1" from group_concat, and the LEFT
    // JOIN keeps a plot that lost its tree in the list.
    for (const db::Row& row : gUserDatabase->query("SELECT CASE WHEN d.PlotNumber IS NULL THEN 'Null' ELSE '[' || d.PlotNumber "
                                                   "|| ']' END || ':' || group_concat(m.Pathogen) FROM tblPlotData d LEFT JOIN "
                                                   "tblMensuration m USING (PlotID) GROUP BY d.PlotID ORDER BY d.PlotID"))
        plots << row[0].toString();
    EXPECT_EQ(plots, (QStringList{"[  ]:T0", "[]:T1", QStringLiteral(u"[\u200B]:T2"), "Null:T3"}));
}
