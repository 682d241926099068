// "Import Kalto &5.0" in the real program: the file dialog scripted, the
// button pressed by its access key, the user database read back.
#include "DamagedJetFiles.h"
#include "Release5Fixture.h"

#include "exchange/projects/WorkingCopy.h"
#include "platform/db/UnfinishedChange.h"
#include "projects/EditingDialogDriving.h"
#include "platform/registry/Registry.h"
#include "shell/UserDatabase.h"
#include "shell/WaitWindows.h"
#include "support/KeptFromWrites.h"
#include "platform/ui/LongWorkWindow.h"
#include "support/IndexAtOdds.h"
#include "support/KilledWriter.h"
#include "support/LongWorkWindow.h"
#include "support/NamedPipe.h"
#include "support/PlainConnection.h"

#include <QFileInfo>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

using namespace kalto;
using namespace kalto::test;

namespace {

// The validation switches of an imported project, in their order.
const QStringList kImportedFormsForTest = {"Site",       "Soil", "Mensuration", "ORLANTI",
                                           "Vegetation", "CWD",  "Wildlife",    "TreeAttributesForWildlife"};

// Gathers the first field of each row, in the order the query gives them, so that a whole column
// can be compared with a QVariantList in one expectation. A query without rows gives an empty
// list; a caller that compares several values has to sort in its SQL.
QVariantList column(db::Database& db, const QString& sql, const QVariantList& params = {})
{
    QVariantList values;
    for (const db::Row& row : db.query(sql, params))
        values << row[0];
    return values;
}

// Beta's plots numbered from `prefix`, of a page of notes each: pages
// enough that a change of them reaches the file before a kill.
void addPlotsWithNotes(db::Database& db, const QString& prefix, int plots)
{
    // The recursion counts from 1 up to `plots`, and each number becomes one row: prefix "F" and
    // 200 give F1 to F200. The rows hang on ProjectID 7, the key Beta has in a release-5.0 source,
    // so the projects have to be filled in first. The parameters follow the order of the question
    // marks: the count, then the prefix.
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, SiteNotes) "
               "SELECT 7, ? || i, 0, printf('%.1000c', 'n') FROM n",
               {plots, prefix});
}

// A release-5.0 source of Beta and Gamma, Beta with 200 more plots.
void fillSeasonSource(db::Database& db)
{
    // Beta comes with one plot of its own, so it holds 201 plots after this; the tests that import
    // this source count on that sum.
    fillRelease5Source(db);
    addPlotsWithNotes(db, "F", 200);
}

// Another field season of Beta and Gamma, Beta with 300 other plots.
void fillOtherSeasonSource(db::Database& db)
{
    // The same two projects as the other season but with other plots (G1 to G300), so that the
    // pages of this file differ from those of a file filled by fillSeasonSource. A journal taken
    // from here therefore belongs to another database, though the layout is the same.
    fillRelease5Source(db);
    addPlotsWithNotes(db, "G", 300);
}

// One way of laying out the source file. The name becomes the ending of the test's name, so it may
// hold only letters, digits and underscores; `older` decides whether the source is turned into the
// older layout before it is imported.
struct SourceLayout {
    const char* name;
    bool older;
};

class Release5Sources : public Release5Test, public ::testing::WithParamInterface<SourceLayout> {};

// The same projects in a source of either layout give the same rows.
TEST_P(Release5Sources, EveryProjectArrivesWithEveryChildUnderItsNewParent)
{
    // The user's file already holds a project before the import. The new rows therefore cannot
    // simply be told by their place in the tables, and the list at the end has to show the old
    // project beside the two new ones.
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "Existing");
    }
    qint64 gamma = 0;
    // The file in the current layout is made for both parameters: for the older one it is not
    // imported, but its content is still what the imported rows are compared with further down.
    // The fill also hands out Gamma's key, which the import should leave in TMP.
    const QString current = makeSource("current.mdb", [&](db::Database& db) { gamma = fillRelease5Source(db); });
    QString source = current;
    if (GetParam().older) {
        source = makeSource("older.mdb", [&](db::Database& db) {
            fillRelease5Source(db);
            MakeOlderLayout(db);
        });
        // Makes sure that the rebuilt file really is taken for the older layout. Without this the
        // second parameter could quietly test the current layout twice.
        ASSERT_EQ(GetDatabaseKind(source), kOlder5x);
    }
    // Every switch is set to 1 before the program starts. The imported projects get a status of 0
    // in tblValidation, so a run that wrote its zeros to the registry as well would show in the
    // check of these keys at the end.
    for (const QString& form : kImportedFormsForTest)
        registry::RegistryWrite(registry::kValidationKey, form, QStringLiteral("1"), registry::kRegSz);

    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    ui::TestScript script;
    importFile(manager, source, script);

    // The file dialog counts as a shown box too. One entry therefore means that the import ended
    // without a message, and a second entry would be the message, which the failure text prints.
    ASSERT_EQ(script.shown().size(), 1u) << "no message: " << script.shown().back().text.toStdString();
    const ui::ShownBox& dialog = script.shown().front();
    EXPECT_EQ(dialog.kind, ui::BoxKind::OpenFile);
    EXPECT_EQ(dialog.title, QStringLiteral("Choose a Kalto database to Import."));
    EXPECT_EQ(dialog.filter, QStringLiteral("Access database (*.mdb)|*.mdb"));
    EXPECT_TRUE(QFileInfo(dialog.initialDir).isDir() && !QDir(dialog.initialDir).absolutePath().startsWith(QDir(install.folder()).absolutePath()))
        << "a folder of the user's, never the installation folder: " << dialog.initialDir.toStdString();
    EXPECT_EQ(dialog.fileName, QStringLiteral("*.mdb"));
    EXPECT_EQ(dialog.defaultExtension, QStringLiteral("mdb"));

    db::Database& db = *gUserDatabase;
    // TMP holds the key a row had in the source, and "Existing" has none, so the condition leaves
    // the imported projects alone in the result. Sorted by rowid they come in the order they were
    // inserted: Beta, whose old key was 7, then Gamma.
    const auto projects = db.query("SELECT ProjectID, ProjectName, TMP FROM tblProjectManager WHERE TMP IS NOT NULL "
                                   "ORDER BY rowid");
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0][1].toString(), QStringLiteral("Beta"));
    EXPECT_EQ(projects[0][2].toLongLong(), 7);
    EXPECT_EQ(projects[1][1].toString(), QStringLiteral("Gamma"));
    EXPECT_EQ(projects[1][2].toLongLong(), gamma);
    const qint64 beta = projects[0][0].toLongLong();
    // Each of these queries reaches the children through the new keys and reads the old ones from
    // TMP: plot 70, its layer 700, its species 7001 and 7002. A child hung on a wrong parent would
    // be absent from the result, and a child copied twice would appear twice.
    EXPECT_EQ(column(db, "SELECT TMP FROM tblPlotData WHERE ProjectID = ?", {beta}), QVariantList{70});
    EXPECT_EQ(column(db, "SELECT l.TMP FROM tblVegLayer l JOIN tblPlotData p ON p.PlotID = l.PlotID "
                         "WHERE p.ProjectID = ?", {beta}),
              QVariantList{700});
    EXPECT_EQ(column(db, "SELECT s.TMP FROM tblVegSpecies s JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID "
                         "JOIN tblPlotData p ON p.PlotID = l.PlotID WHERE p.ProjectID = ? ORDER BY s.TMP", {beta}),
              (QVariantList{7001, 7002}));
    {
        // The terrain strings are rebuilt from their parts (tested on their own).
        const auto withoutTerrainStrings = [](QStringList plots) {
            // Cuts out the three rebuilt strings with their values, up to and including the
            // semicolon, which may be lacking after the last item. The single parts, such as
            // TerrainSTexture1, have other names and stay in the comparison.
            static const QRegularExpression rebuilt(QStringLiteral("Terrain(Surficial|Underlying|Process)=[^;]*;?"));
            for (QString& plot : plots)
                plot.remove(rebuilt);
            return plots;
        };
        // The expected content is read from the file in the current layout even when the older one
        // was imported; this is what ties both layouts to the same rows. Beta is project 7 there
        // and has a new key in the user's database.
        const db::DatabasePtr expected = db::Database::open(current);
        const QStringList want = withoutTerrainStrings(projectContent(*expected, 7));
        const QStringList got = withoutTerrainStrings(projectContent(db, beta));
        // Both lists have to hold exactly one entry before front() is called on them; an empty
        // list would otherwise end the run instead of failing the test.
        ASSERT_EQ(got.size(), 1);
        ASSERT_EQ(want.size(), 1);
        EXPECT_EQ(got.front().toStdString(), want.front().toStdString())
            << "every child table's rows, without their keys, as in the source";
    }

    const auto validation = db.query("SELECT ProjectID, Form, Status FROM tblValidation ORDER BY ValidationID");
    // Two projects with eight forms each make 16 rows, in blocks of eight. Row 11, for example,
    // belongs to projects[1], as 11 / 8 is 1, and to form 3, "ORLANTI", as 11 % 8 is 3. The order
    // in kImportedFormsForTest is thus part of what is tested.
    ASSERT_EQ(validation.size(), 16u);
    for (size_t i = 0; i < validation.size(); ++i) {
        EXPECT_EQ(validation[i][0], projects[i / 8][0]);
        EXPECT_EQ(validation[i][1].toString(), kImportedFormsForTest[int(i % 8)]);
        EXPECT_EQ(validation[i][2].toInt(), 0);
    }
    EXPECT_EQ(linkNamesLeft(db), QStringList());
    EXPECT_EQ(listed(manager), (QStringList{"Existing", "Beta (Stem Analysis)", "Gamma"}));
    for (const QString& form : kImportedFormsForTest)
        EXPECT_EQ(registry::RegistryRead(registry::kValidationKey, form), QStringLiteral("1"))
            << "the switches of the open project are left alone";
    EXPECT_FALSE(frmGaugeLoaded() && frmGauge()->isVisible());
    EXPECT_FALSE(db::Database::isOpenInProcess(source)) << "the chosen file is let go";
}

// Runs the test once for each layout and names the runs by the parameter, so that a failure says
// "current" or "older" instead of 0 or 1.
INSTANTIATE_TEST_SUITE_P(BothLayouts, Release5Sources,
                         ::testing::Values(SourceLayout{"current", false}, SourceLayout{"older", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Release5Test, SiteIndexProjectsAndTerrainStringsArriveWhole)
{
    path = install.newUserDatabase("user.mdb");
    qint64 kept = 0;
    {
        const db::DatabasePtr user = db::Database::open(path);
        const qint64 project = addProject(*user, "Old");
        // The old plot carries the mark 70, which is also the key of the first plot in the source
        // below. An import that rebuilt the terrain strings of whatever has a mark would overwrite
        // 'stored', since this plot's parts give another string.
        user->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, TerrainSTexture1, TerrainSMaterial1, "
                      "TerrainSurficial, TMP) VALUES (?, 'OLD', 'g', 'F', 'stored', 70)",
                      {project});
        // The key has to be read straight after the insert; another insert on this connection
        // would replace it.
        kept = user->lastInsertId();
    }
    const QString source = makeSource("siteindex.mdb", [](db::Database& db) {
        db.execute("INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType, ProjectDate, "
                   "TerrainSubTypeList) VALUES (3, 'Sites', 1, '2004-06-30', 'Rb')");
        // The three states of the flag that matter: set, cleared and left empty. Plots T0, T1 and
        // T2 get them in this order and are alike in everything else but their keys, so a
        // difference in the results comes from the flag.
        const QVariant flags[] = {-1, 0, QVariant()};
        // Makes plots 70, 71 and 72. TerrainSurficial is stored as 'old', which does not agree
        // with the parts beside it, so the expectations below can tell a string built anew from
        // one merely copied.
        for (int i = 0; i < 3; ++i)
            db.execute("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, TerrainPartialCoverFlag, "
                       "TerrainSTexture1, TerrainSMaterial1, TerrainSExpression1, TerrainSMaterialQualifier, "
                       "TerrainUTexture1, TerrainUMaterialSubtype, TerrainSGeo1, TerrainSGeo1Qualifier, "
                       "TerrainSGeo3Subclass2, WhaCWDNotes, TerrainSurficial) "
                       "VALUES (?, 3, ?, ?, 'g', 'F', 'v', NULL, 's', 'x', 'R', 'A', 'k', 'piles', 'old')",
                       {70 + i, QStringLiteral("T%1").arg(i), flags[i]});
        db.execute("INSERT INTO tblMineralHorizons (PlotID, Horizon, pHMineral) VALUES (70, 'Bm', 5.5)");
    });

    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    ui::TestScript script;
    importFile(manager, source, script);
    EXPECT_TRUE(messages(script).empty());

    db::Database& db = *gUserDatabase;
    const auto project = db.query("SELECT ProjectType, ProjectDate, TerrainSubTypeList FROM tblProjectManager "
                                  "WHERE ProjectName = 'Sites'");
    ASSERT_EQ(project.size(), 1u);
    EXPECT_EQ(project[0][0].toInt(), 1) << "a site-index project stays one";
    EXPECT_EQ(project[0][1].toString(), QStringLiteral("2004-06-30"));
    EXPECT_EQ(project[0][2].toString(), QStringLiteral("Rb"));
    // Three rows here also means that the old plot has lost its mark: it had TMP 70 before the
    // import, and 'OLD' would be a fourth row if the mark were still there.
    const auto plots = db.query("SELECT PlotNumber, TerrainSurficial, TerrainUnderlying, TerrainProcess, WhaCWDNotes, "
                                "TerrainSGeo1Qualifier FROM tblPlotData WHERE TMP IS NOT NULL ORDER BY PlotNumber");
    ASSERT_EQ(plots.size(), 3u);
    // The parts stand in the order texture 'g', material 'F', expression 'v', and the empty
    // qualifier adds nothing. A flag of 0 leaves out the slash; an empty flag keeps it, just as -1
    // does.
    const char* surficial[] = {"/gFv", "gFv", "/gFv"};  // flag -1, 0 and Null
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plots[size_t(i)][1].toString(), QLatin1String(surficial[i])) << i;
        // Put together from the underlying parts: TerrainUTexture1 's' and TerrainUMaterialSubtype
        // 'x'. The process string below comes in the same way from 'R', its qualifier 'A' and the
        // subclass 'k'.
        EXPECT_EQ(plots[size_t(i)][2].toString(), QStringLiteral("sx"));
        EXPECT_EQ(plots[size_t(i)][3].toString(), QStringLiteral("RAk"));
        EXPECT_EQ(plots[size_t(i)][4].toString(), QStringLiteral("piles"));
        EXPECT_EQ(plots[size_t(i)][5].toString(), QStringLiteral("A"));
    }
    // The source has a single horizon, on plot 70, and the user's file had none, so the query
    // needs no condition. The value has to come through as a fraction, not cut to 5.
    EXPECT_DOUBLE_EQ(db.scalar("SELECT pHMineral FROM tblMineralHorizons").toDouble(), 5.5);
    EXPECT_EQ(db.scalar("SELECT TerrainSurficial FROM tblPlotData WHERE PlotID = ?", {kept}).toString(),
              QStringLiteral("stored"))
        << "a plot that was there keeps its strings";
}

TEST_F(Release5Test, ClashingNamesAreListedAndNothingIsWritten)
{
    // The names differ from those of the source in their case alone: "Alpha" against "alpha",
    // "beta" against "Beta". The message has to give them as the user's file spells them, not as
    // the source does.
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "Alpha");
        addProject(*user, "Other");
        addProject(*user, "beta");
    }
    // "Delta" is free in the user's file. It must stay out all the same, since a clash of any name
    // refuses the whole file and not just the projects concerned.
    const QString source = makeSource("clash.mdb", [](db::Database& db) {
        addProject(db, "Beta");
        addProject(db, "Delta");
        addProject(db, "alpha");
    });
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    // Taken once the program has the database open, so that whatever start-up writes is already in
    // it and a difference afterwards can come from the import alone.
    const QByteArray before = fileHash(path);
    const auto shown = importAnswering(manager, source, ui::vbOK);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("The Project(s):  \"Alpha\", \"beta\" already exist(s) in this database.  "
                                            "Please Rename conflicting Project(s) and try again.  Nothing was imported "
                                            "from the file %1.")
                                 .arg(source));
    EXPECT_EQ(shown[0].title, QStringLiteral("Import Projects"));
    EXPECT_EQ(shown[0].buttons, ui::vbOKOnly);
    EXPECT_EQ(fileHash(path), before) << "the database is unchanged byte for byte";
    EXPECT_EQ(linkNamesLeft(*gUserDatabase), QStringList());
    EXPECT_EQ(listed(manager), (QStringList{"Alpha", "Other", "beta"}));

    // The open database itself: every project clashes, and it stays open.
    const auto again = importAnswering(manager, path, ui::vbOK);
    // With the database chosen as its own source all three names clash, "Other" among them. The
    // start and the end of the text are checked apart, and the database has to be open still,
    // although the file just let go of was the same one.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].text.startsWith(QStringLiteral("The Project(s):  \"Alpha\", \"Other\", \"beta\" ")));
    EXPECT_TRUE(again[0].text.endsWith(QStringLiteral("Nothing was imported from the file %1.").arg(path)));
    EXPECT_EQ(fileHash(path), before);
    EXPECT_TRUE(gUserDatabase && gUserDatabase->isOpen());
}

// Plot numbers the rule reads alike (a letter composed and written as its
// parts) arrive as two plots, kept apart as an older file's twins are; a
// control character goes. Names that clash with twins the user's file keeps,
// which read alike, are named with their places.
TEST_F(Release5Test, TwinsThatReadAlikeArriveApartAndClashingTwinsAreNamedByPlace)
{
    // Two projects whose names look the same: one has an ordinary space, the other the blank
    // character U+2800. They are different strings, so the database can hold both, yet a name from
    // a source clashes with the two of them.
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "Gam ma");
        addProject(*user, QStringLiteral(u"Gam\u2800ma"));  // kept as an earlier build stored it
    }
    const QString source = makeSource("alike.mdb", [](db::Database& db) {
        // The control character in the name is dropped on the way in, which is why the project is
        // looked up as 'Alpha' below. The plots are numbered with a composed letter, with the same
        // letter written as A and a combining mark, and with a control character that turns "P2"
        // into a third case.
        const qint64 project = addProject(db, QStringLiteral(u"Al\u0001pha"));
        for (const QString& number : {QStringLiteral(u"\u00C41"), QStringLiteral(u"A\u03081"), QStringLiteral(u"P\u00012")})
            db.execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, 0)", {project, number});
    });
    const QString clashing = makeSource("clashing.mdb", [](db::Database& db) { addProject(db, "gam ma"); });
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    // One project in the source meets both twins, whatever its case. The places "1 of 2" and "2 of
    // 2" are what lets a reader tell two names apart that look alike on the screen.
    const auto clash = importAnswering(manager, clashing, ui::vbOK);
    ASSERT_EQ(clash.size(), 1u);
    EXPECT_EQ(clash[0].text, QStringLiteral(u"The Project(s):  \"Gam ma\" (Project 1 of 2), \"Gam\u2800ma\" (Project 2 of "
                                            "2) already exist(s) in this database.  Please Rename conflicting Project(s) "
                                            "and try again.  Nothing was imported from the file %1.")
                                 .arg(clashing));
    ui::TestScript script;
    script.answerFile(source);
    importWith(manager, script);
    EXPECT_TRUE(messages(script).empty());
    QStringList numbers;
    for (const db::Row& row : gUserDatabase->query("SELECT d.PlotNumber FROM tblPlotData d JOIN tblProjectManager p USING "
                                                   "(ProjectID) WHERE p.ProjectName = 'Alpha' ORDER BY d.PlotNumber"))
        numbers << row[0].toString();
    // Both spellings of the letter are kept as they were written, neither being turned into the
    // other. The order goes by code: the plain A (41 in hexadecimal) comes first, then P (50),
    // then the composed letter (C4).
    EXPECT_EQ(numbers, (QStringList{QStringLiteral(u"A\u03081"), "P2", QStringLiteral(u"\u00C41")}));
}

TEST_F(Release5Test, FilesOfOtherKindsAreRefusedAndNothingIsWritten)
{
    path = install.newUserDatabase("user.mdb");
    // The message that three of the cases below share: files that can be opened or looked into but
    // are of another kind. The remaining cases have sentences of their own, which say more exactly
    // what is in the way.
    const auto refusal = [](const QString& file) {
        return QStringLiteral("This does not appear to be a Kalto 5.0 database.  Nothing was imported from the file %1.\n"
                              "Please report this to the person who looks after Kalto on your computer.")
            .arg(file);
    };
    // The expected message is compared as a beginning. For the damaged file the words after "is
    // damaged: " are left open; the other cases give the text in full or up to its last sentence.
    struct Case {
        const char* what;
        QString file;
        QString message;  // the start of the message
    };
    const QString release30 = install.path("release30.mdb");
    QFile::copy(install.systemFolder() + "Template3.mdb", release30);
    const QString text = install.path("x.mdb");
    {
        QFile f(text);
        f.open(QIODevice::WriteOnly);
        f.write("Plot notes, not a database\n");
    }
    // The first 4096 bytes are those of a real file of the old engine, so the file is still
    // recognised as one, and what follows is filler. That makes it a damaged database rather than
    // a file of another kind, and the message has to keep the two apart.
    const QString damaged = install.path("damaged.mdb");
    {
        QFile real(QStringLiteral(KALTO5_TEST_DATA_DIR "/jet/nwind.mdb"));
        real.open(QIODevice::ReadOnly);
        QFile f(damaged);
        f.open(QIODevice::WriteOnly);
        f.write(real.read(4096));
        // The filler is the same in every run: 7, 138, 18 and so on. As 131 and 251 have no common
        // factor, 251 bytes in a row go through all the values from 0 to 250, so no stretch of it
        // looks like an empty page.
        for (int i = 0; i < 64 * 1024; ++i)
            f.putChar(char((i * 131 + 7) % 251));
    }
    const QString sample = install.path("nwind.mdb");
    QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/jet/nwind.mdb"), sample);
    const QString noProjects = makeSource("noprojects.mdb", [](db::Database& db) { db.dropTable("tblProjectManager"); });
    // Not a file: refused before it is opened (a named pipe would hold the
    // window until something wrote into it).
    const test::NamedPipe pipe(install.path("pipe.mdb"));
    // Without the pipe the case would test a file that is not there, which has a message of its
    // own.
    ASSERT_TRUE(pipe.made());
    const test::NamedPipe::Guard guard(pipe, QStringLiteral("Import Kalto 5.0"));
    const QString folder = install.path("folder.mdb");
    ASSERT_TRUE(QDir().mkdir(folder));
    // A named pipe beside it, as its journal, which the engine opens itself.
    const QString besidePipe = makeSource("beside.mdb", [](db::Database&) {});
    // The engine looks for a journal under the database's name with "-journal" added. The chosen
    // file itself is an ordinary one here, so a check of that file alone would let the pipe
    // through.
    const test::NamedPipe journalPipe(besidePipe + "-journal");
    ASSERT_TRUE(journalPipe.made());
    const test::NamedPipe::Guard journalGuard(journalPipe, QStringLiteral("Import Kalto 5.0"));
    const QString notAFile = QStringLiteral("The file %1 cannot be read: it is %2, not an ordinary file.");
    // In the second case the message names the journal and not the file that was chosen, since the
    // journal is what cannot be read.
    const Case cases[] = {
        {"a named pipe", pipe.path(), notAFile.arg(pipe.path(), "a named pipe")},
        {"a named pipe beside it", besidePipe, notAFile.arg(journalPipe.path(), "a named pipe")},
        {"a folder", folder, notAFile.arg(folder, "a folder")},
        {"a release 3.0 database", release30, refusal(release30)},
        {"a text file named .mdb", text, refusal(text)},
        {"a file of the old engine without a version record", sample, refusal(sample)},
        {"a damaged file of the old engine", damaged, QStringLiteral("The database %1 is damaged: ").arg(damaged)},
        {"a file without projects", noProjects,
         QStringLiteral("The file %1 holds no projects: it does not appear to be a Kalto 5.0 database.").arg(noProjects)},
    };

    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const QByteArray before = fileHash(path);
    for (const Case& c : cases) {
        // The test itself reads no named pipe.
        const auto chosenHash = [&] { return QFileInfo(c.file).isFile() ? fileHash(c.file) : QByteArray(); };
        // For a pipe or a folder the hash is empty before and after, so the comparison below says
        // something for the ordinary files alone.
        const QByteArray chosenBefore = chosenHash();
        const auto shown = importAnswering(manager, c.file, ui::vbOK);
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_TRUE(shown[0].text.startsWith(c.message)) << c.what << ": " << shown[0].text.toStdString();
        EXPECT_EQ(fileHash(path), before) << c.what;
        EXPECT_EQ(chosenHash(), chosenBefore) << c.what << ": the chosen file is only read";
        // Asked after every case, so both guards have to live as long as the loop. A reader that
        // waited on a pipe would mean that the program had opened it before finding out what it
        // is.
        EXPECT_FALSE(guard.readerWaited() || journalGuard.readerWaited()) << c.what;
        EXPECT_EQ(linkNamesLeft(*gUserDatabase), QStringList()) << c.what;
        // The same window goes through all the cases. A refusal that left the button disabled
        // would keep the next case from starting at all.
        EXPECT_TRUE(manager->isVisible() && button(manager, "cmdImportK5")->isEnabled()) << c.what;
    }
}

// A source a killed program left in the middle of a change is imported as
// it was before that change, the journal played into the copy the import
// reads, which is said: the source and its journal stay byte for byte, in a
// folder that may be written and in one that cannot.
TEST_F(Release5Test, ASourceAKilledProgramLeftHalfChangedIsImportedAsItWasBefore)
{
    path = install.newUserDatabase("user.mdb");
    const QString source = makeSource("halfchanged.mdb", fillSeasonSource);
    ASSERT_TRUE(QDir(install.folder()).mkdir("kept"));
    // The second copy lies in a folder of its own, because that folder is closed to writing later
    // while the first one stays open. Both are copied before the kill, so each file gets a journal
    // under its own name.
    const QString keptSource = install.path("kept/halfchanged.mdb");
    ASSERT_TRUE(QFile::copy(source, keptSource));
    // Half done, this change would show in both places that are checked below: the projects would
    // be called "Half 7" and the like, and the plots would be gone.
    const QString change = "UPDATE tblProjectManager SET ProjectName = 'Half ' || ProjectID; DELETE FROM tblPlotData;";
    if (!KilledInTheMiddleOfChanges({{source, change}, {keptSource, change}})) return;

    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const auto undoneInTheCopy = [](const QString& file) {
        return QStringLiteral("The database %1 was left in the middle of a change by a program that stopped: the "
                              "change was undone in the copy Kalto reads, and %1 and the journal %1-journal beside it "
                              "were left as they were.")
            .arg(file);
    };
    // Imports the file and checks that it arrives as it was before the change. It can be called
    // twice for the same projects because it renames them at its end; a second call would
    // otherwise end in a clash of names.
    const auto importedAsItWas = [&](const QString& file) {
        const QByteArray fileBefore = fileHash(file);
        const QByteArray journalBefore = fileHash(file + "-journal");
        const auto shown = importAnswering(manager, file, ui::vbOK);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.toStdString(), undoneInTheCopy(file).toStdString());
        EXPECT_EQ(fileHash(file), fileBefore) << "the source is as it was, byte for byte";
        EXPECT_EQ(fileHash(file + "-journal"), journalBefore) << "its journal too";
        db::Database& db = *gUserDatabase;
        // In the second round the projects of the first are still in the table under their new
        // names. The list holds two names only if their marks were cleared by the later import.
        EXPECT_EQ(column(db, "SELECT ProjectName FROM tblProjectManager WHERE TMP IS NOT NULL ORDER BY ProjectName"),
                  (QVariantList{"Beta", "Gamma"}));
        // The plot that fillRelease5Source gives Beta and the 200 added ones. The unfinished
        // change deletes all plots, so the full number shows that the deletion was undone and not
        // just the renaming.
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tblPlotData d JOIN tblProjectManager p USING (ProjectID) "
                            "WHERE p.ProjectName = 'Beta'").toInt(), 201);
        EXPECT_EQ(linkNamesLeft(db), QStringList());
        // Out of the way of the next import of the same projects.
        db.execute("UPDATE tblProjectManager SET ProjectName = ProjectName || ' ' || ProjectID WHERE TMP IS NOT NULL");
    };
    {
        SCOPED_TRACE("in a folder that may be written");
        importedAsItWas(source);
    }
    // The folder is closed only now, as the killed program had to write its journal there first.
    // Where a folder cannot be closed the test is skipped at this point, after the first half has
    // already been checked.
    const test::KeptFromWrites kept(install.path("kept"));
    if (!kept.held()) GTEST_SKIP() << "nothing here keeps a folder from being written";
    SCOPED_TRACE("in a folder that cannot be written");
    importedAsItWas(keptSource);
}

// A source that another program changed together with another file, in one
// transaction, and was killed just past its commit point: the change was
// made, and the journal beside the source names a super-journal that is
// gone. The engine plays nothing of such a journal; nor does the import,
// beside a sound source and beside one whose index of plot numbers held a
// fault before, and it leaves the journal where it lies: not a word of it.
// The sound source's projects arrive as the change left them; the other, a
// file that cannot be read whole, is then refused as damaged with nothing
// written.
TEST_F(Release5Test, ASourceChangedWithAnotherFileJustBeforeItsProgramWasKilledArrivesAsChanged)
{
    // The season goes into the file names and, through the change, into the project's name. The
    // two sources therefore bring "Beta 2005" and "Beta 2006" and cannot clash with each other in
    // the one user database.
    path = install.newUserDatabase("user.mdb");
    struct Case {
        const char* what;
        bool faulty;
        QString season;
    };
    const Case cases[] = {{"a sound source", false, "2005"}, {"a source whose index held a fault", true, "2006"}};
    // A season whose plots are the file's first rows: the fault is left in
    // the index entry of its 17th.
    const auto season = [](db::Database& db) {
        // The project has to be there before its plots: its new key is read by lastInsertId() and
        // handed to the next statement, which makes F1 to F300.
        db.execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Beta', 0)");
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                   "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, SiteNotes) "
                   "SELECT ?, 'F' || i, 0, printf('%.1000c', 'n') FROM n",
                   {db.lastInsertId()});
    };
    std::vector<QString> sources;
    // Builds each source with a partner file and ends its writer before the program starts. The
    // fault in the index has to be put in before the change across the files, so that the journal
    // left behind belongs to a file that already had it.
    for (const Case& c : cases) {
        const QString source = makeSource(QStringLiteral("season%1.mdb").arg(c.season), season);
        const QString partner = makeSource(QStringLiteral("partner%1.mdb").arg(c.season), fillOtherSeasonSource);
        if (c.faulty) {
            QString index;
            {
                PlainConnection plain(source);
                // Finds the index by its definition, so the test does not depend on its name. An
                // index the engine makes by itself has no SQL text and does not match. The
                // connection is closed at the end of this block, before the file is altered.
                index = plain.answer("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tblPlotData' "
                                     "AND sql LIKE '%PlotNumber%' ORDER BY name");
            }
            // Leaves the table and its index in disagreement over one row, the plot F17, with W17
            // as the other value. The file still opens, but a check that holds the index against
            // the table finds the difference.
            if (!LeaveIndexEntryAtOdds(source, index, 17, "PlotNumber", "W17")) return;
        }
        // Two files in one transaction are what makes the engine use a super-journal. The change
        // renames the project in the source and touches the notes in the partner, so its effect on
        // the source can be read from the name alone.
        if (!KilledJustAfterTheCommitOfAChangeAcross(
                {source, partner}, QStringLiteral("UPDATE main.tblProjectManager SET ProjectName = ProjectName || ' %1'; "
                                                  "UPDATE f2.tblPlotData SET SiteNotes = 'made';")
                                       .arg(c.season)))
            return;
        sources.push_back(source);
    }
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const QByteArray journal = fileHash(sources[i] + "-journal");
        ui::TestScript script;
        script.answerFile(sources[i]);
        // An answer is queued only where a box is expected. For the sound source the dialog has to
        // be the one thing shown, which is how the test makes sure that nothing is said of the
        // journal.
        if (c.faulty) script.answerMsgBox(ui::vbOK);
        importWith(manager, script);
        ASSERT_EQ(script.shown().size(), c.faulty ? 2u : 1u) << script.shown().back().text.toStdString();
        if (c.faulty) {
            EXPECT_EQ(script.shown().back().text, exchange::DamagedSourceMessage(sources[i]));
        }
        EXPECT_EQ(fileHash(sources[i] + "-journal"), journal) << "the journal is left where it lies";
        // The journal must not have been moved aside under another name either.
        EXPECT_FALSE(QFileInfo::exists(sources[i] + "-journal.not-played"));
        db::Database& db = *gUserDatabase;
        // The name with the season exists only if the change counts as made. Had the journal been
        // played into the sound source, its project would be called "Beta" again and the count
        // would be 0 instead of 300. For the faulty source 0 is right, as nothing of it may
        // arrive.
        EXPECT_EQ(column(db, "SELECT count(*) FROM tblPlotData d JOIN tblProjectManager p USING (ProjectID) "
                             "WHERE p.ProjectName = ?",
                         {"Beta " + c.season}),
                  QVariantList{c.faulty ? 0 : 300})
            << "as the change left them";
        EXPECT_EQ(linkNamesLeft(db), QStringList());
    }
}

// Another database's journal beside the file chosen at Import Kalto 5.0,
// with a copy of the file's first page and without one: it is never played
// into the chosen file, which is read as it stands; the file and the
// journal stay byte for byte as they were, and one box says so: alone when
// the import ends without a word, and in the box that ends it otherwise (a
// project of that name exists).
TEST_F(Release5Test, AnotherDatabasesJournalBesideTheSourceIsLeftWhereItLiesAndSaidInOneBox)
{
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "Existing");
    }
    const QString quiet = makeSource("quiet.mdb", fillSeasonSource);
    const QString clashing = makeSource("clashing.mdb", [&](db::Database& db) { addProject(db, "Existing"); });
    const QString other1 = makeSource("other1.mdb", fillOtherSeasonSource);
    const QString other2 = makeSource("other2.mdb", fillOtherSeasonSource);
    // The first change makes a table, which alters the schema on the first page, so that page is
    // kept in its journal. The second touches plots alone. The two journals thus give the import
    // different evidence that they belong elsewhere.
    if (!KilledInTheMiddleOfChanges(
            {{other1, "CREATE TABLE zz (x); UPDATE tblPlotData SET SiteNotes = upper(SiteNotes), PlotNumber = 'X' || PlotID;"},
             {other2, "UPDATE tblPlotData SET SiteNotes = upper(SiteNotes);"}}))
        return;
    // One call of arg() fills in the path at every %1, the name of the journal included.
    const QString notPlayed = "The journal %1-journal beside the database %1 does not fit it, and nothing of it was "
                              "played: %1 was read as it stands, and %1 and the journal were left as they were.";
    struct Case {
        const char* what;
        QString source;
        QString journalOf;
        QString after;  // the box that ends the import, none when empty
        QVariantList imported;
    };
    // The order counts: the first import brings Beta and Gamma, the second is refused. That is why
    // both expect the same three names at the end.
    const Case cases[] = {
        {"a journal that keeps the first page, an import that ends without a word", quiet, other1, {},
         {"Beta", "Existing", "Gamma"}},
        {"a journal without it, an import that ends in a box", clashing, other2,
         "The Project(s):  \"Existing\" already exist(s) in this database.  Please Rename conflicting Project(s) and "
         "try again.  Nothing was imported from the file " + clashing + ".",
         {"Beta", "Existing", "Gamma"}},
    };
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString journal = c.source + "-journal";
        // Under this name the engine would take the journal for the chosen file's own. It is
        // moved, not copied, so each case needs a database of its own to take one from.
        ASSERT_TRUE(QFile::rename(c.journalOf + "-journal", journal));
        const QByteArray sourceBefore = fileHash(c.source);
        const QByteArray journalBefore = fileHash(journal);

        const auto shown = importAnswering(manager, c.source, ui::vbOK);
        ASSERT_EQ(shown.size(), 1u);
        // When the import has something to say at its end, both texts stand in a single box with
        // an empty line between them, the one about the journal first. The count of one above
        // would fail if they came as two boxes.
        EXPECT_EQ(shown[0].text.toStdString(),
                  (notPlayed.arg(c.source) + (c.after.isEmpty() ? QString() : "\n\n" + c.after)).toStdString());
        EXPECT_EQ(fileHash(c.source), sourceBefore) << "the chosen file is as it was, byte for byte";
        EXPECT_EQ(fileHash(journal), journalBefore) << "the journal is left where it lies, whole";
        EXPECT_FALSE(QFileInfo::exists(journal + ".not-played"));
        EXPECT_EQ(column(*gUserDatabase, "SELECT ProjectName FROM tblProjectManager ORDER BY ProjectName"), c.imported);
        EXPECT_EQ(linkNamesLeft(*gUserDatabase), QStringList());
    }
}

// Another database's journal beside the chosen file, ending with the name
// of a super-journal (what a change across several files leaves), naming
// the chosen file, the open user database, another database, the system
// database or a plain file. Played, the engine would delete what it names.
// It is left where it lies and said, and every file is as it was, byte for
// byte.
TEST_F(Release5Test, ASuperJournalNameBesideTheSourceNeverDeletesAFile)
{
    path = install.newUserDatabase("user.mdb");
    const QString other = makeSource("other.mdb", fillOtherSeasonSource);
    // Of a change that does not reach the first page.
    if (!KilledInTheMiddleOfChanges({{other, "UPDATE tblPlotData SET SiteNotes = upper(SiteNotes);"}})) return;
    // Read once and written anew beside each source, so that every case starts from the same
    // journal and differs only in the name added to its end.
    const QByteArray journalOfAnother = fileBytes(other + "-journal");
    const QString another = makeSource("another.mdb", [](db::Database& db) { addProject(db, "Another"); });
    const QString plain = install.path("notes.txt");
    ASSERT_TRUE(writeFileBytes(plain, "Notes of the 2004 season\n"));
    const QString system = QFileInfo(install.systemDatabasePath()).canonicalFilePath();
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const QString notPlayed = "The journal %1-journal beside the database %1 does not fit it, and nothing of it was "
                              "played: %1 was read as it stands, and %1 and the journal were left as they were.";
    struct Case {
        const char* what;
        // A function and not a plain path, because in the first case the named file is the source
        // itself, which is made inside the loop.
        std::function<QString(const QString& source)> named;
    };
    const Case cases[] = {
        {"the chosen file itself", [](const QString& source) { return source; }},
        {"the open user database", [&](const QString&) { return path; }},
        {"another database", [&](const QString&) { return another; }},
        {"the system database", [&](const QString&) { return system; }},
        {"a plain file", [&](const QString&) { return plain; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number is raised while the file name is put together, before the fill runs, so
        // source1.mdb holds "Source 1". Each case has a project name of its own and does not clash
        // with those imported before it.
        const QString source = makeSource(QStringLiteral("source%1.mdb").arg(++n), [&](db::Database& db) {
            addProject(db, QStringLiteral("Source %1").arg(n));
        });
        const QString journal = source + "-journal";
        ASSERT_TRUE(writeFileBytes(journal, journalOfAnother));
        ASSERT_TRUE(NameSuperJournal(journal, c.named(source)));
        // Taken after the name was added, since this is the state in which the journal has to
        // remain.
        const QByteArray kept = fileBytes(journal);
        // The user database is not among the files compared, because each import rightly adds a
        // project to it; the count below looks at that one instead.
        const QStringList files = {source, another, system, plain};
        std::vector<QByteArray> before;
        for (const QString& file : files) before.push_back(fileHash(file));

        const auto shown = importAnswering(manager, source, ui::vbOK);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.toStdString(), notPlayed.arg(source).toStdString());
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(fileHash(files[int(i)]), before[i]) << files[int(i)].toStdString() << " is as it was";
        EXPECT_EQ(fileBytes(journal), kept) << "the journal is left where it lies, whole";
        EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager WHERE ProjectName = ?",
                                        {QStringLiteral("Source %1").arg(n)}).toInt(), 1) << "the file as it was is imported";
        EXPECT_EQ(linkNamesLeft(*gUserDatabase), QStringList());
    }
}

// A Cancel of the wait window while the change a killed program left in the
// chosen file is being undone: the box says the action was cancelled, in
// the words every Cancel ends with; nothing is imported, and the file and
// its journal are as they were.
TEST_F(Release5Test, ACancelWhileTheSourcesChangeIsUndoneSaysSo)
{
    path = install.newUserDatabase("user.mdb");
    const QString source = makeSource("halfchanged.mdb", fillSeasonSource);
    if (!KilledInTheMiddleOfChanges({{source, "UPDATE tblProjectManager SET ProjectName = 'Half ' || ProjectID; "
                                              "DELETE FROM tblPlotData;"}}))
        return;
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const QByteArray user = fileHash(path);
    const QByteArray sourceBefore = fileHash(source);
    const QByteArray journal = fileHash(source + "-journal");
    std::vector<ui::ShownBox> shown;
    {
        // The wait window has to be in place before the cancel is set up, and both before the
        // import, which does not come back until it has ended. The block takes the window away
        // again before the results are checked.
        const test::LongWorkWindowInstalled installed;
        test::cancelLongWorkWhenUp();
        shown = importAnswering(manager, source, ui::vbOK);
    }
    // The one box is the word about the cancel. The message that a change was undone in the copy
    // must not appear beside it, since that copy was not finished.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.toStdString(), "The action was cancelled, and nothing of it was kept.");
    EXPECT_EQ(fileHash(path), user) << "nothing is imported";
    EXPECT_EQ(fileHash(source), sourceBefore);
    EXPECT_EQ(fileHash(source + "-journal"), journal);
}

TEST_F(Release5Test, DamagedFilesOfTheOldEngineAreRefusedAndNothingIsWritten)
{
    path = install.newUserDatabase("user.mdb");
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const QByteArray before = fileHash(path);
    int n = 0;
    // Each entry names a real file and a way to damage its bytes. The damage is done in memory and
    // written to a new numbered file, so the test data on the disk is left alone. One window goes
    // through all of them, which also shows that a refusal does not hinder the next import.
    for (const DamagedJetFile& c : damagedJetFiles()) {
        const QString file = install.path(QStringLiteral("damaged%1.mdb").arg(++n));
        {
            // The inner block closes the file, so all its bytes are written out before the import
            // opens it.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.damage(realJetFile(c.source)));
        }
        const auto shown = importAnswering(manager, file, ui::vbOK);
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("The database %1 is damaged: ").arg(file)))
            << c.what << ": " << shown[0].text.toStdString();
        // The path already stands at the start of the sentence. The explanation after it must not
        // name the file a second time.
        EXPECT_EQ(shown[0].text.count(file), 1) << shown[0].text.toStdString();
        EXPECT_EQ(fileHash(path), before) << c.what;
        EXPECT_EQ(linkNamesLeft(*gUserDatabase), QStringList()) << c.what;
    }
}

TEST_F(Release5Test, AFileGoneBeforeItIsReadIsSaidToBeGone)
{
    path = install.newUserDatabase("user.mdb");
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const QByteArray before = fileHash(path);
    const QString gone = install.path("gone.mdb");
    // The dialog is answered with a path where no file was ever made; to the import this is the
    // same as a file that vanished after it was chosen.
    const auto shown = importAnswering(manager, gone, ui::vbOK);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("The file %1 cannot be found: it may have been moved or deleted.").arg(gone));
    EXPECT_EQ(fileHash(path), before);
}

TEST_F(Release5Test, WhatCannotBeImportedIsReportedAndKeptOnlyOnYes)
{
    path = install.newUserDatabase("user.mdb");
    qint64 stale = 0;
    {
        const db::DatabasePtr user = db::Database::open(path);
        const qint64 project = addProject(*user, "Old");
        // Marks an earlier import left: they must attach nothing.
        user->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, TMP) VALUES (?, 'OLD', 70)", {project});
        // The key of a plot whose mark, 70, equals the key of the source's plot. If the import
        // looked up parents by their mark without clearing old ones first, Beta's trees would be
        // attached to this plot as well.
        stale = user->lastInsertId();
    }
    // Mensuration read as the copy of an older engine's file gives it:
    // without type guards, so that a tree number can be "12a".
    const QString source = makeSource("trees.mdb", [](db::Database& db) {
        db.execute("INSERT INTO tblProjectManager (ProjectID, ProjectName) VALUES (7, 'Beta')");
        db.execute("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber) VALUES (70, 7, 'P70')");
        // The table is made again from its own rows. CREATE TABLE AS takes over the names of the
        // columns and the data but no checks, keys or triggers, so the insert below can store
        // '12a' as a tree number.
        db.execute("ALTER TABLE tblMensuration RENAME TO GuardedMensuration");
        db.execute("CREATE TABLE tblMensuration AS SELECT * FROM GuardedMensuration");
        db.execute("DROP TABLE GuardedMensuration");
        // Three trees for three outcomes: the first has a number that is no number and loses it,
        // the second is whole, the third hangs on plot 999, which does not exist, and is not
        // copied.
        db.execute("INSERT INTO tblMensuration (MensurationID, PlotID, TreeNUM, DBH) VALUES "
                   "(1, 70, '12a', 20.5), (2, 70, 13, 30), (3, 999, 14, 40)");
    });
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const QByteArray before = fileHash(path);
    // The report counts the value lost from the first tree and lists it under its column. The tree
    // of the missing plot is not mentioned in it.
    const QString report = QStringLiteral("Some of the data of %1 could not be imported:\n\n"
                                          "tblMensuration: 1 value left empty\n"
                                          "    TreeNUM: 1\n\n"
                                          "Keep what could be imported?")
                               .arg(source);
    {
        // No comes first on purpose of the checks after it: if anything of Beta stayed behind, the
        // second import would end in a clash of names instead of the same report.
        const auto shown = importAnswering(manager, source, ui::vbNo);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, report);
        EXPECT_EQ(shown[0].title, QStringLiteral("Import Projects"));
        EXPECT_EQ(shown[0].buttons, ui::vbYesNo);
        EXPECT_EQ(fileHash(path), before) << "No leaves the database as it was, byte for byte";
        EXPECT_EQ(listed(manager), QStringList{"Old"});
    }
    {
        const auto shown = importAnswering(manager, source, ui::vbYes);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, report);
    }
    db::Database& db = *gUserDatabase;
    EXPECT_EQ(listed(manager), (QStringList{"Old", "Beta"}));
    const auto trees = db.query("SELECT m.TreeNUM, m.DBH FROM tblMensuration m JOIN tblPlotData p ON p.PlotID = m.PlotID "
                                "WHERE p.TMP = 70 ORDER BY m.DBH");
    ASSERT_EQ(trees.size(), 2u) << "the tree of a missing plot is not copied";
    EXPECT_TRUE(trees[0][0].isNull()) << "the tree stays, without its number";
    EXPECT_DOUBLE_EQ(trees[0][1].toDouble(), 20.5);
    EXPECT_EQ(trees[1][0].toInt(), 13);
    // Counts the whole table, with no join, so a tree attached to a wrong plot or to none would
    // show here although the query above passes over it.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblMensuration").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblMensuration WHERE PlotID = ?", {stale}).toInt(), 0)
        << "an earlier import's marks attach nothing";
}

TEST_F(Release5Test, AFailedRunIsUndoneWholeAndSaysWhy)
{
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "Existing");
    }
    const QString source = makeSource("source.mdb", [](db::Database& db) { fillRelease5Source(db); });
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    // A rule that refuses the piles as a whole, made while the database is
    // open (a file holding it would not be opened).
    gUserDatabase->execute("CREATE TEMP TRIGGER NoPiles BEFORE INSERT ON main.tblCWDPile BEGIN "
                           "SELECT RAISE(ABORT, 'Piles are kept elsewhere.'); END");
    // The trigger is a temporary one and lives in the connection, not in the file, so it does not
    // alter this hash. RAISE(ABORT) takes back just the statement that failed; the rows copied
    // into other tables before it are gone only if the import rolls back its whole transaction.
    const QByteArray before = fileHash(path);
    const auto shown = importAnswering(manager, source, ui::vbOK);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("The rows for tblCWDPile could not be copied. The projects could "
                                                        "not be imported. Nothing was added to the database.")))
        << shown[0].text.toStdString();
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("INSERT"))) << "no SQL in the message";
    EXPECT_EQ(fileHash(path), before) << "the rows copied before the failure are gone too";
    EXPECT_EQ(linkNamesLeft(*gUserDatabase), QStringList());
    EXPECT_EQ(listed(manager), QStringList{"Existing"});
}

TEST_F(Release5Test, TheManagersCommandsRestWhileAnImportRuns)
{
    path = install.newUserDatabase("user.mdb");
    const QString source = makeSource("source.mdb", [](db::Database& db) { fillRelease5Source(db); });
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    // The values to start with are the opposite of what is expected during an import, so they
    // cannot pass for a result if the callback never looks.
    bool looked = false, importEnabled = true, listEnabled = true, gaugeShown = false;
    QString caption;
    // Runs at the import's first pause for the event loop.
    QTimer::singleShot(0, manager, [&] {
        // Runs inside the click below, while the import is still at work, which is the one moment
        // when the state of the buttons and the gauge can be seen. The values are kept in
        // variables and checked after the click has returned.
        looked = true;
        importEnabled = button(manager, "cmdImportK5")->isEnabled();
        listEnabled = projectList(manager)->isEnabled();
        gaugeShown = frmGaugeLoaded() && frmGauge()->isVisible();
        caption = frmGaugeLoaded() ? frmGauge()->Label1()->text() : QString();
        // A second click does nothing.
        QTest::mouseClick(button(manager, "cmdImportK5"), Qt::LeftButton);
    });
    ui::TestScript script;
    script.answerFile(source);
    QTest::mouseClick(button(manager, "cmdImportK5"), Qt::LeftButton);
    // Has to come first: if the timer did not fire during the click, the import never gave way to
    // the event loop and the values below mean nothing.
    ASSERT_TRUE(looked);
    EXPECT_FALSE(importEnabled);
    EXPECT_FALSE(listEnabled);
    EXPECT_TRUE(gaugeShown);
    EXPECT_EQ(caption, QStringLiteral("Attaching Tables"));
    // The script holds one answer, and one dialog was shown. A second import, started by the click
    // inside the callback, would have asked for a file again.
    EXPECT_EQ(script.shown().size(), 1u) << "one import only";
    EXPECT_TRUE(button(manager, "cmdImportK5")->isEnabled());
    EXPECT_TRUE(projectList(manager)->isEnabled());
    // A button that is disabled loses the focus, so the program has to give it back once the
    // import is over.
    EXPECT_EQ(QApplication::focusWidget(), button(manager, "cmdImportK5")) << "the focus is back on the button";
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 2);
}

TEST_F(Release5Test, CancelChangesNothing)
{
    path = install.newUserDatabase("user.mdb");
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const QByteArray before = fileHash(path);
    // Two ways of choosing nothing: the dialog is cancelled, or it comes back with an empty name.
    // Both have to end the command without a message.
    for (const bool cancel : {true, false}) {
        ui::TestScript script;
        if (cancel)
            script.cancelFile();
        else
            script.answerFile(QString());
        importWith(manager, script);
        EXPECT_EQ(script.shown().size(), 1u) << "only the dialog";
    }
    EXPECT_EQ(fileHash(path), before);
}

}  // namespace

// What a source file keeps of the program's own (its clean mark and the
// twins the mark lists) is no data: none of it arrives.
TEST_F(Release5Test, TheSourcesCleanMarkIsNotImported)
{
    path = install.newUserDatabase("user.mdb");
    const QString source = makeSource("marked.mdb", [](db::Database& db) {
        fillRelease5Source(db);
        // The values are chosen to be recognised. The user's database may have a clean mark of its
        // own, so the checks below ask for these very values and not for empty tables.
        db.execute("INSERT INTO UsysCleanMark (ChangeCount, KeyRule, LayoutCheck, SchemaCookie) VALUES (424242, 1, 1, 1)");
        db.execute("INSERT INTO UsysKeptKeys (KeyColumn, KeyRow, Stored) VALUES ('PlotNumber', 1, 'from the source')");
    });
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    ui::TestScript script;
    importFile(manager, source, script);
    ASSERT_TRUE(gUserDatabase);
    // Without plots in the database the two zeros below would prove nothing, as they would also
    // hold if the import had not run.
    EXPECT_GT(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData").toInt(), 0) << "the plots arrived";
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM UsysCleanMark WHERE ChangeCount = 424242").toInt(), 0);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM UsysKeptKeys WHERE Stored = 'from the source'").toInt(), 0);
}
