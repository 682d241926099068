// Telling a file's kind, and opening user databases through the File menu:
// refusals, the upgrade of the 5.001 layout, and what the open project may
// no longer reach.
#include "ShellFixture.h"
#include "ShortLayouts.h"

#include "platform/db/Recordset.h"
#include "shell/UserDatabase.h"
#include "support/EarlierBuildGuards.h"
#include "support/ForeignLock.h"
#include "support/NamedPipe.h"
#include "support/OlderLayout.h"

#include <QFileInfo>
#include <QDir>

#include <functional>
#include <QMdiSubWindow>

using namespace kalto;
using namespace kalto::db;
using kalto::test::fileHash;
using kalto::test::ShellTest;

namespace {

// A database with nothing but a version record (and any further tables).
QString makeVersioned(const QString& path, const QVariant& shortName, const QVariant& version, const QVariant& beta,
                      const QStringList& tables = {}, bool withVersionTable = true)
{
    auto db = Database::open(path, true);
    for (const QString& t : tables) db->execute(QStringLiteral("CREATE TABLE %1 (x)").arg(Database::quoteName(t)));
    if (withVersionTable) {
        db->execute(QStringLiteral("CREATE TABLE UsysVersion (ShortName VARCHAR(50), Version SINGLE, Beta SMALLINT, BuildDate DATETIME)"));
        if (shortName.isValid() || version.isValid())
            db->execute(QStringLiteral("INSERT INTO UsysVersion VALUES (?, ?, ?, '2001-01-01')"), {shortName, version, beta});
    }
    db->close();
    return path;
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A user database of the 5.001 layout: no 5.003 columns, the partial-cover
// flag under its misspelt name, holding -1, 0 and Null in three plots.
QString makeOlderLayout(const test::TestInstall& install, const QString& name)
{
    const QString path = install.newUserDatabase(name);
    auto db = Database::open(path);
    test::MakeOlderLayout(*db);
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Old', 0)"));
    const qint64 project = db->lastInsertId();
    const QVariant flags[] = {-1, 0, QVariant()};
    for (int i = 0; i < 3; ++i)
        db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, TerrainParticalCoverFlag) VALUES (?, ?, ?)"),
                    {project, QStringLiteral("P%1").arg(i), flags[i]});
    db->close();
    return path;
}

QStringList columnNames(Database& db, const QString& table)
{
    QStringList names;
    for (const FieldInfo& f : db.fields(table)) names << f.name;
    return names;
}

}  // namespace

TEST(DatabaseKind, TellsEveryKindOfFileWithoutChangingIt)
{
    test::TestInstall install;
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    struct Case {
        const char* what;
        QString path;
        int kind;
    };
    QByteArray corrupt("SQLite format 3\0", 16);
    corrupt.append(QByteArray(4000, '\x5a'));
    const Case cases[] = {
        {"a text file", writeFile(at("notes.mdb"), "Plot notes\n"), 0},
        {"a damaged database", writeFile(at("damaged.mdb"), corrupt), 0},
        {"no such file", at("missing.mdb"), 0},
        {"a release 2.2 table", makeVersioned(at("r22.mdb"), QStringLiteral("Kalto"), 5.003, 0, {QStringLiteral("EntryDat_Env")}), 2},
        {"ENTRY in capitals is no release 2.2 table", makeVersioned(at("caps.mdb"), {}, {}, {}, {QStringLiteral("ENTRYDAT_ENV")}, false), 0},
        {"Kalto 5.003", makeVersioned(at("k5003.mdb"), QStringLiteral("Kalto"), 5.003, 0), 1},
        {"Kalto 6", makeVersioned(at("k6.mdb"), QStringLiteral("Kalto"), 6, 0), 1},
        {"Kalto 5.002", makeVersioned(at("k5002.mdb"), QStringLiteral("Kalto"), 5.002, 0), 5},
        {"Kalto 5.001", makeVersioned(at("k5001.mdb"), QStringLiteral("Kalto"), 5.001, 0), 5},
        {"Kalto 5.0", makeVersioned(at("k50.mdb"), QStringLiteral("Kalto"), 5.0, 0), 0},
        {"KALTO 3 beta 10", makeVersioned(at("r30.mdb"), QStringLiteral("KALTO"), 3, 10), 3},
        {"KALTO 4 beta 1", makeVersioned(at("r42.mdb"), QStringLiteral("KALTO"), 4, 1), 4},
        {"KALTO 4 beta 2", makeVersioned(at("r42b2.mdb"), QStringLiteral("KALTO"), 4, 2), 0},
        {"KALTO 1", makeVersioned(at("r1.mdb"), QStringLiteral("KALTO"), 1, 0), 1},
        {"KALTO 5.003 (short name in capitals)", makeVersioned(at("caps5.mdb"), QStringLiteral("KALTO"), 5.003, 0), 0},
        {"kalto 5.003 (short name in lower case)", makeVersioned(at("lower5.mdb"), QStringLiteral("kalto"), 5.003, 0), 0},
        {"Null short name", makeVersioned(at("nullname.mdb"), QVariant(), 5.003, 0), 0},
        {"Null version", makeVersioned(at("nullversion.mdb"), QStringLiteral("Kalto"), QVariant(), 0), 0},
        {"no version row", makeVersioned(at("norow.mdb"), {}, {}, {}), 0},
        {"no version table", makeVersioned(at("notable.mdb"), {}, {}, {}, {QStringLiteral("tblOther")}, false), 0},
        {"ending in MdB", makeVersioned(at("mixed.MdB"), QStringLiteral("Kalto"), 5.003, 0), 1},
        {"ending in .db", makeVersioned(at("other.db"), QStringLiteral("Kalto"), 5.003, 0), 0},
        {"the template", install.templatePath(), 1},
        {"the release 3.0 template", install.systemFolder() + QStringLiteral("Template3.mdb"), 3},
        {"the release 4.2 template", install.systemFolder() + QStringLiteral("Template4.mdb"), 4},
    };
    for (const Case& c : cases) {
        const QByteArray before = fileHash(c.path);
        EXPECT_EQ(GetDatabaseKind(c.path), c.kind) << c.what;
        EXPECT_EQ(GetDatabaseKind(c.path), c.kind) << c.what << ", asked again";
        EXPECT_EQ(fileHash(c.path), before) << c.what << " was changed";
    }
}

TEST_F(ShellTest, OpeningAFileOfAnotherKindChangesNothing)
{
    MdiForm& w = start();
    const QString previous = install.newUserDatabase(QStringLiteral("previous.mdb"));
    registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Startup"), previous, registry::kRegSz);
    const QString text = writeFile(dir.filePath(QStringLiteral("notes.mdb")), "not a database");

    ui::TestScript script;
    script.answerFile(text).answerMsgBox(ui::vbOK);
    w.mnuOpenDatabase()->trigger();
    ASSERT_EQ(script.shown().size(), 2u);
    const ui::ShownBox& dialog = script.shown()[0];
    EXPECT_EQ(dialog.kind, ui::BoxKind::OpenFile);
    EXPECT_EQ(dialog.filter, QStringLiteral("Access database (*.mdb)|*.mdb"));
    EXPECT_TRUE(QFileInfo(dialog.initialDir).isDir() && !QDir(dialog.initialDir).absolutePath().startsWith(QDir(install.folder()).absolutePath()))
        << "a folder of the user's, never the installation folder: " << dialog.initialDir.toStdString();
    EXPECT_EQ(dialog.fileName, previous) << "the dialog starts at the last database chosen";
    EXPECT_EQ(dialog.defaultExtension, QStringLiteral("mdb"));
    EXPECT_EQ(script.shown()[1].text, QStringLiteral("This does not appear to be an Kalto database."));
    EXPECT_EQ(script.shown()[1].title, ui::kAppTitle);

    EXPECT_EQ(startupValue(), previous) << "the registry is untouched";
    EXPECT_FALSE(gUserDatabase);
    EXPECT_TRUE(gUserDatabasePath.isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kalto 5"));
    EXPECT_TRUE(managerRequests.empty());
    EXPECT_FALSE(gDatabaseRefused);
    EXPECT_TRUE(w.mnuCompactDatabase()->isEnabled());
}

// A database the program cannot read now, or at all, is not called "no
// database": the user learns what is true, and nothing changes.
TEST_F(ShellTest, DatabaseThatCannotBeReadSaysWhyAndChangesNothing)
{
    MdiForm& w = start();
    const QString held = install.newUserDatabase(QStringLiteral("held.mdb"));
    test::ForeignLock other(held, test::ForeignLock::Keeps::Everyone);
    ASSERT_TRUE(other.held());
    const QString damaged = writeFile(dir.filePath(QStringLiteral("damaged.mdb")),
                                      QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\x5a'));
    // Not a file: refused before it is opened (a named pipe would hold the
    // window until something wrote into it).
    const test::NamedPipe pipe(dir.filePath(QStringLiteral("pipe.mdb")));
    ASSERT_TRUE(pipe.made());
    const test::NamedPipe::Guard guard(pipe, QStringLiteral("File > Open Database"));
    const QString folder = dir.filePath(QStringLiteral("folder.mdb"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString notAFile = QStringLiteral("The file %1 cannot be read: it is %2, not an ordinary file.");
    struct Case {
        QString path;
        QString message;  // the start of it
    };
    const Case cases[] = {
        {pipe.path(), notAFile.arg(pipe.path(), QStringLiteral("a named pipe"))},
        {folder, notAFile.arg(folder, QStringLiteral("a folder"))},
        {held, QStringLiteral("The database %1 is in use by another program. Please try again later.").arg(held)},
        {damaged, QStringLiteral("The database %1 is damaged: ").arg(damaged)},
        {writeFile(dir.filePath(QStringLiteral("notes.mdb")), "not a database"),
         QStringLiteral("This does not appear to be an Kalto database.")},
    };
    for (const Case& c : cases) {
        ui::TestScript script;
        script.answerFile(c.path).answerMsgBox(ui::vbOK);
        w.mnuOpenDatabase()->trigger();
        ASSERT_EQ(script.shown().size(), 2u) << c.path.toStdString();
        EXPECT_TRUE(script.shown()[1].text.startsWith(c.message)) << script.shown()[1].text.toStdString();
        EXPECT_FALSE(gUserDatabase);
        EXPECT_TRUE(startupValue().isEmpty()) << "the registry is untouched";
        EXPECT_TRUE(managerRequests.empty());
    }
}

TEST_F(ShellTest, CancellingTheOpenDialogChangesNothing)
{
    MdiForm& w = start();
    ui::TestScript script;
    script.cancelFile();
    w.mnuOpenDatabase()->trigger();
    EXPECT_FALSE(gUserDatabase);
    EXPECT_TRUE(startupValue().isEmpty());
    EXPECT_TRUE(managerRequests.empty());
}

TEST_F(ShellTest, DatabaseOfAnotherReleaseIsRefusedAndNothingIsWrittenIntoIt)
{
    struct Case {
        const char* what;
        QVariant shortName, version, beta;
        QStringList tables;
        bool versionTable;
        QString message;
    };
    const QString import =
        QStringLiteral("This database does not appear to be a Kalto 5 database. Please try and import the data.");
    const Case cases[] = {
        {"release 4.2", QStringLiteral("KALTO"), 4, 1, {}, true, import},
        {"release 3.0", QStringLiteral("KALTO"), 3, 10, {}, true, import},
        {"release 2.2", {}, {}, {}, {QStringLiteral("EntryDat_Env")}, false, import},
        {"5.002", QStringLiteral("Kalto"), 5.002, 0, {}, true, import},
        // Importing cannot help with a later layout; the user is told what it is.
        {"a later release", QStringLiteral("Kalto"), 6, 0, {}, true,
         QStringLiteral("This database was made by a newer release of Kalto (layout 6.000) and cannot be opened by "
                        "this one.")},
        {"a release-1 record", QStringLiteral("KALTO"), 1, 0, {}, true, import},
    };
    MdiForm& w = start();
    // A database of ours is open, with a project of it.
    const QString current = install.newUserDatabase(QStringLiteral("current.mdb"));
    {
        ui::TestScript script;
        script.answerFile(current);
        w.mnuOpenDatabase()->trigger();
    }
    ASSERT_TRUE(gUserDatabase);
    const DatabasePtr open = gUserDatabase;
    int saves = 0;
    gSaveValidationSettingsHook = [&] {
        ++saves;
        gUserDatabase->execute(QStringLiteral("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, 'Site', 1)"),
                               {gCurrentProjectID});
    };
    int n = 0;
    std::vector<std::pair<QString, QByteArray>> refusedFiles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString refused = makeVersioned(dir.filePath(QStringLiteral("old%1.mdb").arg(n++)), c.shortName, c.version,
                                              c.beta, c.tables, c.versionTable);
        const QByteArray before = fileHash(refused);
        managerRequests.clear();
        gCurrentProjectID = 5;
        gCurrentProjectName = QStringLiteral("Current");

        ui::TestScript script;
        script.answerFile(refused).answerMsgBox(ui::vbOK);
        w.mnuOpenDatabase()->trigger();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text, c.message);
        EXPECT_EQ(script.shown()[1].title, ui::kAppTitle);
        EXPECT_TRUE(gDatabaseRefused);
        EXPECT_EQ(managerRequests, std::vector<ProjectManagerRequest>{ProjectManagerRequest::Hide});
        EXPECT_FALSE(w.Picture(1)->isHidden()) << "back to the main panel";
        EXPECT_EQ(startupValue(), refused) << "remembered as the last choice";
        // The refused file never became the open database.
        EXPECT_EQ(gUserDatabase, open);
        EXPECT_EQ(gUserDatabasePath, current);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Kalto 5.003 ") + current);
        EXPECT_FALSE(Database::isOpenInProcess(refused)) << "the refused file is closed";
        refusedFiles.emplace_back(refused, before);
    }

    w.mnuExit()->trigger();
    EXPECT_EQ(saves, 1) << "the still open project's switches go to its own database";
    EXPECT_EQ(open->scalar(QStringLiteral("SELECT count(*) FROM tblValidation WHERE ProjectID = 5")).toInt(), 1);
    for (const auto& [file, before] : refusedFiles)
        EXPECT_EQ(fileHash(file), before) << "nothing was written into " << file.toStdString();
}

TEST_F(ShellTest, OpeningTheOlderLayoutUpgradesItOnceInPlace)
{
    MdiForm& w = start();
    const QString path = makeOlderLayout(install, QStringLiteral("older.mdb"));
    ASSERT_EQ(GetDatabaseKind(path), kOlder5x);
    {
        ui::TestScript script;
        script.answerFile(path);
        w.mnuOpenDatabase()->trigger();
        EXPECT_EQ(script.shown().size(), 1u) << "no message";
    }
    ASSERT_TRUE(gUserDatabase);
    Database& db = *gUserDatabase;
    EXPECT_FLOAT_EQ(ReadLayoutVersion(db).value_or(0), 5.003f);
    const QStringList plotColumns = columnNames(db, QStringLiteral("tblPlotData"));
    const QStringList& terrain = test::kCurrentTerrainColumns;
    for (const QString& c : terrain) EXPECT_TRUE(plotColumns.contains(c)) << c.toStdString();
    EXPECT_EQ(plotColumns.mid(plotColumns.indexOf(terrain.first()), terrain.size()), terrain)
        << "the terrain columns follow each other in their order";
    EXPECT_TRUE(plotColumns.contains(QStringLiteral("WhaCWDNotes")));
    EXPECT_TRUE(db.field(QStringLiteral("tblMineralHorizons"), QStringLiteral("pHMineral")));
    EXPECT_EQ(db.field(QStringLiteral("tblMineralHorizons"), QStringLiteral("pHMineral"))->type, dbSingle);
    EXPECT_EQ(db.field(QStringLiteral("tblPlotData"), QStringLiteral("TerrainPartialCoverFlag"))->type, dbBoolean);
    EXPECT_EQ(db.field(QStringLiteral("tblPlotData"), QStringLiteral("TerrainProcess"))->size, 40);
    EXPECT_EQ(db.field(QStringLiteral("tblProjectManager"), QStringLiteral("TerrainSubTypeList"))->type, dbMemo);
    EXPECT_EQ(db.field(QStringLiteral("tblProjectManager"), QStringLiteral("TerrainSubTypeListNonGeo"))->type, dbMemo);

    const auto flags = db.query(QStringLiteral("SELECT TerrainPartialCoverFlag FROM tblPlotData ORDER BY PlotNumber"));
    ASSERT_EQ(flags.size(), 3u);
    EXPECT_EQ(flags[0][0].toInt(), -1);
    EXPECT_EQ(flags[1][0].toInt(), 0);
    EXPECT_TRUE(flags[2][0].isNull());
    // The new columns take what their types allow.
    EXPECT_THROW(db.execute(QStringLiteral("UPDATE tblPlotData SET TerrainSGeo1Subtype = 'abc'")), DbError);

    const auto catalogue = db.query(QStringLiteral("SELECT Form, \"Table\", Type FROM tmpObjectDefinition WHERE Field = ?"),
                                    {QStringLiteral("TerrainPartialCoverFlag")});
    ASSERT_EQ(catalogue.size(), 1u);
    EXPECT_EQ(catalogue[0][0].toString(), QStringLiteral("Soil"));
    EXPECT_EQ(catalogue[0][1].toString(), QStringLiteral("tblPlotData"));
    EXPECT_EQ(catalogue[0][2].toString(), QStringLiteral("Yes/No"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tmpObjectDefinition WHERE Field = 'TerrainParticalCoverFlag'")).toInt(), 0);
    EXPECT_EQ(managerRequests, std::vector<ProjectManagerRequest>{ProjectManagerRequest::ShowReloaded});

    // A second opening finds nothing to do and writes nothing.
    test::ResetShellState();
    const QByteArray upgraded = fileHash(path);
    {
        ui::TestScript script;
        script.answerFile(path);
        w.mnuOpenDatabase()->trigger();
    }
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(fileHash(path), upgraded);
    EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM tmpObjectDefinition WHERE Field = 'TerrainPartialCoverFlag'")).toInt(), 1);
}

TEST_F(ShellTest, HalfUpgradedDatabaseIsMendedOnOpening)
{
    // An upgrade that raised the version and then stopped: 5.003, but short
    // of some columns, the flag still only under its misspelt name.
    const QString path = makeOlderLayout(install, QStringLiteral("half.mdb"));
    {
        auto db = Database::open(path);
        db->execute(QStringLiteral("UPDATE UsysVersion SET Version = 5.003"));
        ASSERT_TRUE(AddMissingTerrainFields(*db));
        db->dropColumn(QStringLiteral("tblPlotData"), QStringLiteral("TerrainPartialCoverFlag"));
        db->close();
    }
    MdiForm& w = start();
    ui::TestScript script;
    script.answerFile(path);
    w.mnuOpenDatabase()->trigger();
    ASSERT_TRUE(gUserDatabase);
    Database& db = *gUserDatabase;
    EXPECT_FLOAT_EQ(ReadLayoutVersion(db).value_or(0), 5.003f);
    for (const auto& [table, column] : {std::pair{"tblPlotData", "WhaCWDNotes"}, std::pair{"tblPlotData", "TerrainPartialCoverFlag"},
                                        std::pair{"tblMineralHorizons", "pHMineral"},
                                        std::pair{"tblProjectManager", "TerrainSubTypeList"},
                                        std::pair{"tblProjectManager", "TerrainSubTypeListNonGeo"}})
        EXPECT_TRUE(db.field(QString::fromLatin1(table), QString::fromLatin1(column))) << table << "." << column;
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tblPlotData WHERE TerrainPartialCoverFlag = -1")).toInt(), 1)
        << "the new flag column took the old flag's values";
}

TEST_F(ShellTest, FailedUpgradeLeavesTheOlderLayoutWhole)
{
    const QString path = makeOlderLayout(install, QStringLiteral("broken.mdb"));
    {
        // A plot another program stored past the column's type: the upgraded
        // table would not hold it.
        auto db = Database::open(path);
        db->execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        db->execute(QStringLiteral("UPDATE tblPlotData SET Elevation = 'high' WHERE PlotNumber = 'P0'"));
        db->close();
    }
    MdiForm& w = start();
    ui::TestScript script;
    script.answerFile(path);
    w.mnuOpenDatabase()->trigger();
    ASSERT_TRUE(gUserDatabase) << "a 5.001 database is still opened";
    Database& db = *gUserDatabase;
    EXPECT_FLOAT_EQ(ReadLayoutVersion(db).value_or(0), 5.001f) << "the version is raised only after every change";
    EXPECT_FALSE(db.field(QStringLiteral("tblPlotData"), QStringLiteral("TerrainUMaterialQualifier"))) << "all or nothing";
    EXPECT_FALSE(db.field(QStringLiteral("tblPlotData"), QStringLiteral("WhaCWDNotes")));
    EXPECT_EQ(GetDatabaseKind(path), kOlder5x);
}

// A file with this release's version record that lacks a table or column
// the windows read is refused before anything is written into it, in one
// message that names it and what it lacks; the open database stays open.
TEST_F(ShellTest, DatabaseLackingWhatTheWindowsReadIsRefusedInOneMessageAndNotWritten)
{
    MdiForm& w = start();
    const QString current = install.newUserDatabase(QStringLiteral("current.mdb"));
    ASSERT_TRUE(test::openThroughTheMenu(w, current, 0).empty());
    const DatabasePtr open = gUserDatabase;
    int n = 0;
    for (const test::ShortLayout& c : test::ShortLayouts()) {
        SCOPED_TRACE(c.what);
        const QString file = test::MakeShortDatabase(install, QStringLiteral("short%1.mdb").arg(n++), c);
        const QByteArray before = fileHash(file);
        managerRequests.clear();
        const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(w, file, 1);
        ASSERT_EQ(shown.size(), 1u) << "one message";
        EXPECT_EQ(shown[0].text.toStdString(),
                  QStringLiteral("The database %1 cannot be opened: it lacks %2, which Kalto 5 needs. Nothing in it was "
                                 "changed.")
                      .arg(file, c.lacks)
                      .toStdString());
        EXPECT_EQ(fileHash(file), before) << "not a byte of it changed";
        EXPECT_EQ(gUserDatabase, open);
        EXPECT_EQ(gUserDatabasePath, current);
        EXPECT_TRUE(managerRequests.empty());
        EXPECT_FALSE(Database::isOpenInProcess(file));
    }
}

TEST_F(ShellTest, OpeningAnotherDatabaseForgetsTheOpenProject)
{
    MdiForm& w = start();
    const QString first = install.newUserDatabase(QStringLiteral("first.mdb"));
    const QString second = install.newUserDatabase(QStringLiteral("second.mdb"));
    {
        ui::TestScript script;
        script.answerFile(first);
        w.mnuOpenDatabase()->trigger();
    }
    // A project of the first database is open, with a data window and a project manager window up.
    gUserDatabase->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Alpha', 1)"));
    gCurrentProjectID = gUserDatabase->lastInsertId();
    gCurrentProjectName = QStringLiteral("Alpha");
    gCurrentProjectType = 1;
    gUserDatabase->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (?, 'A1')"), {gCurrentProjectID});
    gFullPlots = Recordset::open(gUserDatabase, QStringLiteral("SELECT * FROM tblPlotData WHERE ProjectID = ? ORDER BY PlotID"),
                                 {gCurrentProjectID}, {QStringLiteral("tblPlotData"), {}, false});
    gFullPlotCount = 1;
    gCurrentFormName = QStringLiteral("frmSite1");
    auto* dataWindow = new QWidget;
    dataWindow->setObjectName(QStringLiteral("frmSite1"));
    QPointer<QMdiSubWindow> dataSub = w.mdiArea()->addSubWindow(dataWindow);
    dataSub->setAttribute(Qt::WA_DeleteOnClose);
    auto* manager = new QWidget;
    manager->setObjectName(QStringLiteral("frmProjectManager"));
    QPointer<QMdiSubWindow> managerSub = w.mdiArea()->addSubWindow(manager);
    dataSub->show();
    managerSub->show();
    w.mnuUtilities()->setEnabled(true);
    gCurrentProjectType = 0;
    w.ShowMainButtons();
    gCurrentProjectType = 1;

    int saves = 0;
    gSaveValidationSettingsHook = [&] { ++saves; };
    {
        ui::TestScript script;
        script.answerFile(second);
        w.mnuOpenDatabase()->trigger();
    }
    EXPECT_EQ(gUserDatabasePath, second);
    EXPECT_EQ(gCurrentProjectID, 0);
    EXPECT_TRUE(gCurrentProjectName.isEmpty());
    EXPECT_EQ(gCurrentProjectType, 0);
    EXPECT_FALSE(gFullPlots);
    EXPECT_EQ(gFullPlotCount, 0);
    EXPECT_TRUE(gCurrentFormName.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(dataSub.isNull() || !dataSub->isVisible()) << "the old project's data window is closed";
    EXPECT_FALSE(managerSub.isNull()) << "the project manager stays";
    EXPECT_TRUE(w.cmdSite()->isHidden());
    EXPECT_FALSE(w.mnuUtilities()->isEnabled());

    w.mnuExit()->trigger();
    EXPECT_EQ(saves, 0) << "no project is open at exit";
    for (const QString& file : {first, second}) {
        auto db = Database::open(file);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM tblValidation")).toInt(), 0) << file.toStdString();
    }
}

TEST_F(ShellTest, OpenedDatabaseKeepsItsPathAndGetsItsCatalogue)
{
    MdiForm& w = start();
    QDir(dir.path()).mkpath(QStringLiteral("Field Data"));
    const QString path = dir.filePath(QStringLiteral("Field Data/Plots2004.MDB"));
    QFile::copy(install.newUserDatabase(QStringLiteral("source.mdb")), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        auto db = Database::open(path);
        db->dropTable(QStringLiteral("tmpObjectDefinition"));
        db->close();
    }
    ui::TestScript script;
    script.answerFile(path);
    w.mnuOpenDatabase()->trigger();
    ASSERT_TRUE(gUserDatabase);
    // File names are case-sensitive here: the path stays as the file system spells it.
    EXPECT_EQ(gUserDatabasePath, path);
    EXPECT_EQ(startupValue(), path);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kalto 5.003 ") + path);
    EXPECT_EQ(QFileInfo(gUserDatabase->path()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    EXPECT_TRUE(gUserDatabase->tableExists(QStringLiteral("USysAllSpecs"))) << "linked to the system tables";
    EXPECT_TRUE(w.Picture(1)->isHidden());
    EXPECT_TRUE(w.Picture(2)->isHidden());
    EXPECT_TRUE(w.Picture(3)->isHidden());
    EXPECT_FALSE(w.mnuCompactDatabase()->isEnabled()) << "compacting stays off after a database was opened";
    EXPECT_EQ(managerRequests, std::vector<ProjectManagerRequest>{ProjectManagerRequest::ShowReloaded});

    auto templ = Database::open(install.templatePath());
    EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM tmpObjectDefinition")).toInt(),
              templ->scalar(QStringLiteral("SELECT count(*) FROM tmpObjectDefinition")).toInt());
    EXPECT_GT(gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM tmpObjectDefinition")).toInt(), 100);
}

TEST_F(ShellTest, BrokenSystemLinkShowsTheErrorAndEndsTheProgram)
{
    MdiForm& w = start();
    gSystemDatabase->execute(QStringLiteral("DROP TABLE USysWildlifeCode"));
    const QString path = install.newUserDatabase(QStringLiteral("user.mdb"));
    ui::TestScript script;
    script.answerFile(path).answerMsgBox(ui::vbOK);
    w.mnuOpenDatabase()->trigger();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].title, QStringLiteral("Error"));
    EXPECT_TRUE(script.shown()[1].text.contains(QStringLiteral("USysWildlifeCode")));
    EXPECT_TRUE(script.shown()[1].text.contains(QStringLiteral("(Error #")));
    EXPECT_TRUE(script.shown()[1].text.contains(QStringLiteral("\n\n")));
    EXPECT_TRUE(ProgramEnding());
    EXPECT_EQ(ProgramExitCode(), 1);
    EXPECT_TRUE(managerRequests.empty()) << "the operation stops there";
}

TEST(OpenConnections, AreKnownByTheFileWhateverItsSpelling)
{
    test::TestInstall install;
    const QString path = install.newUserDatabase(QStringLiteral("held.mdb"));
    const QString otherSpelling = install.folder() + QStringLiteral("./held.mdb");
    EXPECT_FALSE(Database::isOpenInProcess(path));
    DatabasePtr db = Database::open(path);
    EXPECT_TRUE(Database::isOpenInProcess(path));
    EXPECT_TRUE(Database::isOpenInProcess(otherSpelling));
    EXPECT_FALSE(Database::isOpenInProcess(install.newUserDatabase(QStringLiteral("other.mdb"))));
    db->close();
    EXPECT_FALSE(Database::isOpenInProcess(path)) << "closed";
    db = Database::open(otherSpelling);
    EXPECT_TRUE(Database::isOpenInProcess(path));
    db.reset();
    EXPECT_FALSE(Database::isOpenInProcess(path)) << "released";
}

// A database made by an earlier build carries guard triggers that make every
// write slow; opening it brings every table to the current guards, with the
// data unchanged and the same refusals, once.
TEST_F(ShellTest, DatabaseOfAnEarlierBuildGetsTheCurrentGuardsOnOpening)
{
    MdiForm& w = start();
    const QString path = install.path(QStringLiteral("earlier.mdb"));
    {
        auto db = test::makeEarlierBuildUserDatabase(path);
        db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType, StemAnalysis) VALUES ('Coast', 0, 1)"));
        const qint64 project = db->lastInsertId();
        db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Elevation, \"Date\", SiteNotes) "
                                   "VALUES (?, 'P1', 0, 1250, '2004-07-01', 'Wet; ''steep''')"),
                    {project});
        db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'G1', 5)"), {project});
        db->execute(QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (1, 'A')"));
        db->close();
    }
    // Every row, the clean mark the opening writes aside.
    const auto dump = [](Database& db) {
        QStringList out;
        for (const QString& table : db.tableNames())
            for (const Row& r : table.startsWith(QLatin1String("UsysCleanMark"))
                                    ? std::vector<Row>()
                                    : db.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Database::quoteName(table)))) {
                QStringList values;
                for (const QVariant& v : r.values()) values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                out << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        return out;
    };
    QStringList before;
    {
        auto db = Database::open(path);
        before = dump(*db);
        ASSERT_GT(db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name GLOB '*__guard_*'")).toInt(), 20);
        db->close();
    }
    ASSERT_TRUE(before.contains(QStringLiteral("tblProjectManager:1|Coast|0|-1|<null>|<null>|<null>|<null>|<null>")));
    {
        ui::TestScript script;
        script.answerFile(path);
        w.mnuOpenDatabase()->trigger();
        EXPECT_EQ(script.shown().size(), 1u) << "no message";
    }
    ASSERT_TRUE(gUserDatabase);
    Database& db = *gUserDatabase;
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name GLOB '*__guard_*'")).toInt(), 0);
    EXPECT_EQ(dump(db), before);
    db.integrityCheck();
    // The refusals of the plot table, and Yes/No as -1.
    struct Case { const char* set; QVariant value; int error; };
    const Case cases[] = {
        {"Elevation", QStringLiteral("12a"), errTypeConversion},
        {"Elevation", 40000, errNumericOverflow},
        {"PlotNumber", QString(16, QLatin1Char('9')), errFieldTooSmall},
        {"\"Date\"", QStringLiteral("2023-02-29"), errTypeConversion},
        {"Orlanti", 3, 0},
    };
    for (const Case& c : cases) {
        try {
            db.execute(QStringLiteral("UPDATE tblPlotData SET %1 = ? WHERE PlotNumber = 'P1'").arg(QLatin1String(c.set)), {c.value});
            EXPECT_EQ(c.error, 0) << c.set;
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), c.error) << c.set << " " << e.description().toStdString();
        }
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Orlanti FROM tblPlotData WHERE PlotNumber = 'P1'")).toInt(), -1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Elevation FROM tblPlotData WHERE PlotNumber = 'P1'")).toInt(), 1250);

    // Opened again, it has nothing more to change (the writes above moved
    // the file's count of changes on: the opening marks it clean again).
    test::ResetShellState();
    const QByteArray upgraded = test::contentHash(path);
    {
        ui::TestScript script;
        script.answerFile(path);
        w.mnuOpenDatabase()->trigger();
    }
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(test::contentHash(path), upgraded);
}
