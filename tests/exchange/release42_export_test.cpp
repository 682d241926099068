// "Export Kalto 4.2" in the real program: the save dialog scripted, the
// button clicked, the new file read back, and read in again through
// "Import Kalto &4.2".
#include "support/OnTheDisk.h"
#include "OlderReleaseFixture.h"
#include "support/FileSizeHeld.h"
#include "support/FolderMarkedReadOnly.h"
#include "support/ModalDialog.h"

#include "exchange/projects/Release42Export.h"
#include "shell/UserDatabase.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <optional>
#include <sys/stat.h>

using namespace kalto;
using namespace kalto::test;

namespace {

// The plot columns whose values the export writes as labelled text into the 4.2 soil notes.
// SoilNotes is itself one of them, so its own text gets a label too.
const QStringList kFold = {"SoilNotes", "TerrainSMaterialSubtype", "TerrainUMaterialSubtype", "TerrainSGeo1Subtype",
                           "TerrainSGeo1Subclass1", "TerrainSGeo1Subclass2", "TerrainSGeo1Subclass3", "TerrainSGeo2Subtype",
                           "TerrainSGeo2Subclass1", "TerrainSGeo2Subclass2", "TerrainSGeo2Subclass3", "TerrainSGeo3Subtype",
                           "TerrainSGeo3Subclass1", "TerrainSGeo3Subclass2", "TerrainSGeo3Subclass3"};

// Sets each fold column that the caller did not name to an explicit null, so that the expected
// note holds just the named values. Plot F1 names two of the fifteen, SoilNotes and
// TerrainSGeo1Subtype, and the other thirteen become null. The set is taken by value, so the
// caller's map does not change.
QVariantMap foldEmpty(QVariantMap set)
{
    for (const QString& c : kFold)
        if (!set.contains(c)) set.insert(c, QVariant());
    return set;
}

class Release42ExportTest : public OlderReleaseTest {
protected:
    // Clicks "Export Kalto 4.2" with `script` answering, until it has ended.
    void pressExport(frmProjectManager* manager, ui::TestScript& script)
    {
        QTest::mouseClick(button(manager, "cmdExport4"), Qt::LeftButton);
        // The export counts as ended once the script has no answers left. A script must therefore
        // hold exactly one answer for each dialog; one too many lets the wait run out and fail.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.pendingAnswers() == 0; }, kalto::test::kStateBoundMs)) << "the export did not end";
        EXPECT_EQ(script.failures(), 0);
    }

    // The text of the CREATE statement, so an added, dropped or altered column shows as a
    // difference.
    QString plotSchema() { return gUserDatabase->scalar("SELECT sql FROM sqlite_master WHERE name = 'tblPlotData'").toString(); }
};

// Exports the same database twice, first declining and then accepting the loss of columns. It then
// reads the new file directly and finally imports it into the database it came from.
TEST_F(Release42ExportTest, TheWholeDatabaseGoesToThe42LayoutAndComesBack)
{
    path = install.newUserDatabase("user.mdb");
    qint64 folded = 0, ground = 0;
    {
        // The connection lives just in this block, so the rows are in the file before the program
        // opens it.
        const db::DatabasePtr user = db::Database::open(path);
        const qint64 first = addProject(*user, "First");
        const qint64 second = addProject(*user, "Second");
        // F1 carries both kinds of value: two that are folded into the notes, and terrain values
        // and qualifiers that move to differently named 4.2 columns.
        folded = insertRow(*user, "tblPlotData",
                           foldEmpty({{"ProjectID", first}, {"PlotNumber", "F1"}, {"Orlanti", 0}, {"SoilNotes", "N"},
                                      {"TerrainSGeo1Subtype", "C"}, {"TerrainSGeo3", "A"}, {"TerrainUMaterial3", "B"},
                                      {"TerrainSMaterialQualifier", "Q"}, {"TerrainUMaterialQualifier", "R"},
                                      {"TerrainSGeo3Qualifier", "G"}, {"PolygonMapUnit", "PMU"}}),
                           10);
        // The counterpart to F1: all its fold columns are null, so its exported SoilNotes must be
        // NULL and not a list of empty labels.
        ground = insertRow(*user, "tblPlotData", foldEmpty({{"ProjectID", first}, {"PlotNumber", "G1"}, {"Orlanti", -1}}), 400);
        insertRow(*user, "tblPlotData", {{"ProjectID", second}, {"PlotNumber", "S1"}, {"Orlanti", 0}}, 800);
        // The child rows hang on different plots, the pile on F1 and the vegetation on G1, so a
        // mix-up of plot IDs in the export shows. Each insert needs the ID its parent's insert
        // returned, hence the order from layer to species to extra info.
        insertRow(*user, "tblCWDPile", {{"PlotID", folded}}, 900);
        const qint64 layer = insertRow(*user, "tblVegLayer", {{"PlotID", ground}}, 950);
        const qint64 species = insertRow(*user, "tblVegSpecies", {{"VegLayerID", layer}}, 960);
        insertRow(*user, "tblVegExtraInfo", {{"VegSpeciesID", species}, {"VegExtraInfoCode", "XC"}}, 970);
    }
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    // Taken before the first export and compared after the second, to show that neither of them
    // alters the user's own table.
    const QString schema = plotSchema();
    const QString target = install.path("to42.mdb");
    {
        ui::TestScript script;
        // No first: the columns the 4.2 layout cannot hold are named before
        // anything is written.
        script.answerFile(target).answerMsgBox(ui::vbNo);
        pressExport(manager, script);
        ASSERT_EQ(script.shown().size(), 2u);
        const QString question = script.shown()[1].text;
        EXPECT_TRUE(question.startsWith(QStringLiteral("The Kalto 4.2 layout has no place for these columns; their "
                                                       "values will not be in %1:").arg(target)))
            << question.toStdString();
        // All three plots hold a value in at least one column that would be lost. The newlines on
        // both sides require an entry on a line of its own; which column it is stays open.
        EXPECT_TRUE(question.contains(QRegularExpression("\\ntblPlotData\\.\\w+ \\(3 rows\\)\\n"))) << question.toStdString();
        EXPECT_FALSE(QFile::exists(target)) << "No writes nothing";
    }
    {
        ui::TestScript script;
        // The same target is used again, now with Yes to the question and OK to the closing box.
        script.answerFile(target).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
        pressExport(manager, script);
        // Guards the indexing below. The last box is read with back(), so the check on it does not
        // depend on how many boxes came before.
        ASSERT_GE(script.shown().size(), 3u);
        EXPECT_EQ(script.shown()[0].title, "Choose a filename for Exported Data");
        EXPECT_EQ(script.shown()[0].filter, "Kalto 4.2(*.mdb)|*.mdb");
        EXPECT_EQ(script.shown().back().text, SaidOnTheDisk("Finished Export", target));
    }
    EXPECT_EQ(plotSchema(), schema) << "the user's plot table is unchanged";
    // An assertion, because the queries below need the tables of the 4.2 layout and would throw on
    // another one.
    ASSERT_EQ(GetDatabaseKind(target), kRelease42);
    {
        const db::DatabasePtr file = db::Database::openReadOnly(target);
        EXPECT_EQ(columnValues(*file, "SELECT ProjectName FROM tblProjectManager ORDER BY ProjectID"),
                  (QVariantList{"First", "Second"}));
        EXPECT_EQ(columnValues(*file, "SELECT PlotNumber || ':' || Orlanti FROM tblEnv ORDER BY PlotID"),
                  (QVariantList{"F1:0", "G1:-1", "S1:0"}));
        // One row of tblPlotData is spread over several 4.2 tables. "3/3" means three rows for
        // three different plots; a plain count would also accept two rows for F1 and none for S1.
        for (const char* table : {"tblSoil", "tblVegMain", "tblCWD", "tblWildlifeHabitat"})
            EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) || '/' || count(DISTINCT PlotID) FROM %1").arg(table)).toString(),
                      "3/3")
                << table;
        const auto soil = file->query("SELECT s.SoilNotes, s.TerrainSMaterialStatus1, s.TerrainUGeoStatus1, "
                                      "s.TerrainUMaterialStatus1, s.TerrainUGeoStatus2, s.TerrainUMaterial3, s.TerrainSGeo3, "
                                      "s.TerrainUMaterialStatus3 FROM tblSoil s JOIN tblEnv e ON e.PlotID = s.PlotID "
                                      "ORDER BY e.PlotID");
        ASSERT_EQ(soil.size(), 3u);
        // Each part is a space, the column name, " :" and the value, and the parts are joined by
        // commas, which explains the leading space. Fold columns that are null add nothing.
        EXPECT_EQ(soil[0][0].toString(), " SoilNotes :N, TerrainSGeo1Subtype :C");
        EXPECT_TRUE(soil[1][0].isNull()) << "nothing to fold";
        // In the order of the SELECT, from its second column. The qualifiers Q and R each land in
        // two status columns, and G in TerrainUMaterialStatus3. TerrainSGeo3 "A" arrives in
        // TerrainUMaterial3 and TerrainUMaterial3 "B" in TerrainSGeo3; the import at the end has
        // to turn this exchange back.
        const QStringList terrain = {"Q", "Q", "R", "R", "A", "B", "G"};
        for (int i = 0; i < terrain.size(); ++i) EXPECT_EQ(soil[0][1 + i].toString(), terrain[i]) << soil[0].names()[1 + i].toStdString();
        EXPECT_EQ(columnValues(*file, "SELECT e.PlotNumber FROM tblCWDPile c JOIN tblEnv e ON e.PlotID = c.PlotID"),
                  QVariantList{"F1"});
        // Walks from the extra info over species and layer to the plot, so a broken ID at any step
        // leaves the result empty.
        EXPECT_EQ(columnValues(*file, "SELECT x.ExtraVegCode FROM tblVegExtraInfo x JOIN tblVegSpecies s ON "
                                      "s.VegSpeciesID = x.VegSpeciesID JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID "
                                      "JOIN tblEnv e ON e.PlotID = l.PlotID WHERE e.PlotNumber = 'G1'"),
                  QVariantList{"XC"});
    }

    // Frees the names "First" and "Second" for the import, and makes sure that the query for
    // "First" below finds the imported project and not the one it came from.
    gUserDatabase->execute("UPDATE tblProjectManager SET ProjectName = ProjectName || ' before'");
    const auto shown = importOlder(manager, Qt::Key_4, target);
    ASSERT_EQ(shown.size(), 1u) << shown.back().text.toStdString();
    const auto back = gUserDatabase->query("SELECT p.TerrainSGeo3, p.TerrainUMaterial3, p.PolygonMapUnit, "
                                           "p.TerrainSGeo3Qualifier FROM tblPlotData p JOIN tblProjectManager m "
                                           "ON m.ProjectID = p.ProjectID WHERE m.ProjectName = 'First' AND p.PlotNumber = 'F1'");
    ASSERT_EQ(back.size(), 1u);
    // A and B are back in the columns they started from, so export and import agree on the
    // exchange.
    EXPECT_EQ(back[0][0].toString(), "A");
    EXPECT_EQ(back[0][1].toString(), "B");
    EXPECT_EQ(back[0][2].toString(), "PMU");
    EXPECT_EQ(back[0][3].toString(), "G");
}

// What the export may not replace is left as it was, said in one box: the
// open database, a template, and a file its owner marked read-only (so it
// stays for the superuser too), reached by its name or through a link;
// nothing is left beside them.
TEST_F(Release42ExportTest, ATargetItMayNotReplaceIsRefusedAndLeftAsItWas)
{
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "First");
    }
    const QString readOnly = install.newUserDatabase("kept.mdb");
    // Done after the database has been created, as creating it needs write access. The superuser
    // is not held back by permission bits, so a refusal there needs a look at the mark itself.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QString linked = install.path("to kept.mdb");
    // `linked` points to `readOnly`. The expected message names the link, the path that the user
    // chose.
    ASSERT_TRUE(QFile::link(readOnly, linked));
    // A folder its owner marked read-only takes no file, from the superuser either.
    const test::FolderMarkedReadOnly lockedFolder;
    // Without the mark the first case would test an ordinary folder, so the test stops here.
    ASSERT_TRUE(lockedFolder.marked());
    const QString locked = lockedFolder.path();
    const QString full = install.path("full.mdb");
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    // Begins the messages about a file that could not be written. The refusals of the open
    // database and of the template come without it.
    const QString notCopied = QStringLiteral("There is a database open. Please make sure Access is closed\n\n");
    const struct {
        const char* what;
        QString target;
        QString message;
        rlim_t fileSizeLimit = 0;  // a disk that takes no more, when not 0
    } cases[] = {
        {"a folder marked read-only", locked + "/new.mdb",
         notCopied + "The file " + locked + "/new.mdb could not be written: its folder " + locked + " is marked read-only."},
        {"a disk that takes no more", full,
         notCopied + "The file " + full + " could not be written: it would be larger than the largest file the program may write.",
         rlim_t(QFileInfo(install.systemFolder() + "Template4.mdb").size() / 2)},
        {"the open database", path, "The file " + path + " is the database open in Kalto. Please choose another name."},
        {"the template", install.systemFolder() + "Template4.mdb",
         "The file " + install.systemFolder() + "Template4.mdb is one of Kalto's installation files. Please choose "
                                                "another name."},
        {"a file its owner marked read-only", readOnly,
         notCopied + "The file " + readOnly + " could not be written: it is marked read-only."},
        {"a link to that file", linked, notCopied + "The file " + linked + " could not be written: it is marked read-only."},
    };
    // Listed after the files and the link are made and the program has started, so that a
    // difference later comes from the exports. Hidden entries are included, so a temporary file
    // left behind would show.
    const QStringList folderBefore = QDir(install.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two of the targets, new.mdb and full.mdb, do not exist yet. For them the folder listings
        // after the loop are what shows that no partial file remains.
        const QByteArray before = fileHash(c.target);
        ui::TestScript script;
        script.answerFile(c.target).answerMsgBox(ui::vbOK);
        // The limit applies to the whole process, so it is set just around the export and lifted
        // before the checks. The optional stays empty for the cases that have no limit.
        std::optional<FileSizeHeld> limit;
        if (c.fileSizeLimit) limit.emplace(c.fileSizeLimit);
        pressExport(manager, script);
        limit.reset();
        const auto shown = messages(script);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.toStdString(), c.message.toStdString());
        EXPECT_EQ(fileHash(c.target), before) << c.target.toStdString();
    }
    // Hashing through a link reads the file behind it, so a link replaced by an equal copy would
    // pass the hash check; this one catches it.
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(QDir(install.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), folderBefore)
        << "nothing is left beside them";
    // The dot entries are left out because the list is compared with an empty one. The listing of
    // the install folder may keep them, as they stand on both sides.
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
}

// A value that reading the 4.2 file back gives anyway is not named as lost:
// an ordinary project's type 0 is what every project of that file comes
// back with; a site-index project's type 1 is lost, and named.
TEST_F(Release42ExportTest, AProjectTypeTheFileGivesBackIsNotNamed)
{
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "First");
        addProject(*user, "Second");
    }
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const struct {
        const char* name;
        int secondType;
        // Whether the export has to ask about ProjectType before it writes.
        bool named;
    } cases[] = {
        {"ordinary projects", 0, false},
        {"a site-index project", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes through the program's own connection, so the next click exports the new value. Just
        // the second project changes, which is why the question speaks of one row.
        gUserDatabase->execute("UPDATE tblProjectManager SET ProjectType = ? WHERE ProjectName = 'Second'", {c.secondType});
        // The type is part of the name, giving "types 0.mdb" and "types 1.mdb". The file written
        // by the first case can thus not be mistaken for output of the second.
        const QString target = install.path(QStringLiteral("types %1.mdb").arg(c.secondType));
        ui::TestScript script;
        // One box is expected either way: the question, declined, when the type would be lost, or
        // else the closing message. A needless question for type 0 would use up the OK and fail
        // the text check below.
        script.answerFile(target).answerMsgBox(c.named ? ui::vbNo : ui::vbOK);
        pressExport(manager, script);
        const auto shown = messages(script);
        ASSERT_EQ(shown.size(), 1u);
        if (c.named) {
            EXPECT_TRUE(shown[0].text.contains("\ntblProjectManager.ProjectType (1 row)\n")) << shown[0].text.toStdString();
            EXPECT_FALSE(QFile::exists(target));
        } else {
            EXPECT_EQ(shown[0].text, SaidOnTheDisk("Finished Export", target));
            const db::DatabasePtr file = db::Database::openReadOnly(target);
            EXPECT_EQ(columnValues(*file, "SELECT ProjectName FROM tblProjectManager ORDER BY ProjectID"),
                      (QVariantList{"First", "Second"}));
            file->close();
        }
    }
}

}  // namespace

// The columns of today's layout that the 4.2 layout has no place for; the
// limits page (docs/limits.md) lists them under what the program does not do.
TEST_F(Release42ExportTest, TheColumnsThe42LayoutCannotHoldAreKnown)
{
    path = install.newUserDatabase("user.mdb");
    const db::DatabasePtr user = db::Database::open(path);
    QStringList names;
    // Asks the exchange code directly, without the program's window or an export, on a user
    // database with no projects added.
    for (const kalto::exchange::Unheld42Column& c : kalto::exchange::ColumnsThe42LayoutCannotHold(*user))
        names << c.table + "." + c.column;
    // Compared as the start of the joined list, so the order counts: the project columns come
    // first, then the plot columns. The final comma makes sure that PSPPlotNumber is a whole name
    // and that more columns follow; of those, the checks below pick out a few.
    const QString expected = "tblProjectManager.ProjectType, tblProjectManager.StemAnalysis, tblProjectManager.ProjectDate, "
        "tblProjectManager.TerrainSubTypeList, tblProjectManager.TerrainSubTypeListNonGeo, tblPlotData.PSPRegion, "
        "tblPlotData.PSPCompartment, tblPlotData.PSPCompartmentLetter, tblPlotData.PSPInstallation, "
        "tblPlotData.PSPSampleNumber, tblPlotData.PSPSampleType, tblPlotData.PSPPlotNumber, ";
    EXPECT_TRUE(names.join(", ").startsWith(expected)) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("tblMensuration.CrownClass") && names.contains("tblMensuration.SummaryDataFlag"));
    EXPECT_TRUE(names.contains("tblPlotData.TerrainSGeo1Subtype")) << "folded into the notes, no column of its own";
    // SoilNotes has a column of its own in the 4.2 table tblSoil, so it is not listed, although
    // its text is folded like the others.
    EXPECT_FALSE(names.contains("tblPlotData.SoilNotes"));
}
