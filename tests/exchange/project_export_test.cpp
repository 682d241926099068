// "Export Kalto 5.&0" of the whole project in the real program: the project
// chosen in the manager's list, the button pressed by its access key, "No"
// to the filter question, the save dialog scripted, the new file read back.
#include "support/OnTheDisk.h"
#include "projects/ManagerFixture.h"
#include "support/FolderMarkedReadOnly.h"
#include "support/ModalDialog.h"
#include "projects/ProjectTreeFixture.h"

#include "shell/WaitWindows.h"
#include "support/FileSizeHeld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sys/stat.h>

using namespace kalto;
using namespace kalto::test;

namespace {

QStringList validationRows(db::Database& db, qint64 project)
{
    QStringList rows;
    for (const db::Row& row : db.query("SELECT Form, Status FROM tblValidation WHERE ProjectID = ? ORDER BY Form",
                                       {project}))
        rows << row[0].toString() + "=" + row[1].toString();
    return rows;
}

class ProjectExport : public ProgramOnUserDatabase {
protected:
    // The entry chosen with the mouse, then "Export Kalto 5.&0" by its access
    // key, `script` answering, until the command has ended.
    void exportEntry(frmProjectManager* manager, const QString& entry, ui::TestScript& script)
    {
        QListWidget* list = projectList(manager);
        const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
        pressExport(manager, script);
    }

    void pressExport(frmProjectManager* manager, ui::TestScript& script)
    {
        QApplication::setActiveWindow(main.get());
        projectList(manager)->setFocus(Qt::OtherFocusReason);
        auto* button = manager->findChild<QPushButton*>("cmdExportK5");
        QTest::keyClick(projectList(manager), Qt::Key_0, Qt::AltModifier);
        // The button shows itself pressed for a moment, then clicks; the
        // export runs inside that click.
        EXPECT_TRUE(button->isDown()) << "the access key reached the button";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !button->isDown(); }, kalto::test::kStateBoundMs)) << "the click of the access key";
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.pendingAnswers() == 0 && button->isEnabled(); }, kalto::test::kStateBoundMs))
            << "the export did not take every answer";
    }

    // No to the filter question, `target` in the save dialog, OK to the
    // box that ends the export.
    std::vector<ui::ShownBox> exportWhole(frmProjectManager* manager, const QString& entry, const QString& target,
                                          int extraAnswers = 1)
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbNo).answerFile(target);
        for (int i = 0; i < extraAnswers; ++i) script.answerMsgBox(ui::vbOK);
        exportEntry(manager, entry, script);
        return script.shown();
    }

    // Files left in the folder besides those named.
    QStringList strayFiles(const QStringList& expected) const
    {
        QStringList stray;
        for (const QString& name : QDir(install.folder()).entryList(QDir::Files | QDir::Hidden))
            if (!expected.contains(name) && name != "registry.ini") stray << name;
        return stray;
    }

};

TEST_F(ProjectExport, WholeProjectArrivesUnderNewKeysAndTheEndSaysTheFileIsOnTheDisk)
{
    const qint64 p1 = addProject(*user, "P1", 1, true, QStringLiteral("2004-06-30"));
    user->execute("UPDATE tblProjectManager SET Agency = 'O''Neil Forests', TerrainSubTypeList = 'Rb' "
                  "WHERE ProjectID = ?", {p1});
    const qint64 other = addProject(*user, "Other");
    const qint64 full = addPlot(*user, p1, "F1", false, 10);
    const qint64 ground = addPlot(*user, p1, "G1", true, 40);
    addPlot(*user, other, "X1", false, 70);
    user->execute("UPDATE tblMensuration SET SummaryDataFlag = -1 WHERE PlotID = ?", {full});
    user->execute("UPDATE tblMineralHorizons SET pHMineral = 6.5 WHERE PlotID = ?", {ground});
    addValidation(*user, p1, "Site", 1);
    addValidation(*user, p1, "Soil", 0);
    addValidation(*user, other, "Site", 0);
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QByteArray userBefore = fileBytes(path);

    // The progress window's captions as they are shown.
    QStringList steps;
    const QObject listening;
    QObject::connect(frmGauge()->Gauge1(), &QProgressBar::valueChanged, &listening, [&](int value) {
        if (value > 0) steps << frmGauge()->Label1()->text() + "@" + QString::number(value);
    });
    const QString target = install.path("exported.mdb");
    const std::vector<ui::ShownBox> shown = exportWhole(manager, "P1 (Stem Analysis)", target);

    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Do you want to filter the Project you are about to Export?");
    EXPECT_EQ(shown[0].title, "Export Project");
    EXPECT_EQ(shown[0].buttons, ui::vbYesNo);
    EXPECT_EQ(shown[1].kind, ui::BoxKind::SaveFile);
    EXPECT_EQ(shown[1].title, "Choose a filename for Exported Data");
    EXPECT_EQ(shown[1].filter, "Kalto(*.mdb)|*.mdb");
    EXPECT_EQ(shown[1].defaultExtension, "mdb");
    EXPECT_TRUE(QFileInfo(shown[1].initialDir).isDir() && !QDir(shown[1].initialDir).absolutePath().startsWith(QDir(install.folder()).absolutePath()))
        << "a folder of the user's, never the installation folder: " << shown[1].initialDir.toStdString();
    EXPECT_EQ(shown[2].text, SaidOnTheDisk("Export Completed.", target)) << "the user may take the disk";
    EXPECT_EQ(steps, (QStringList{"Exporting tblProject@1", "Exporting tblPlotData@2", "Exporting tblMensuration@3",
                                  "Exporting tblMineralHorizon@5", "Exporting tblOrganicHorizon@6",
                                  "Exporting tblValidate@7", "Exporting tblVegLayer@8", "Exporting tblVegSpecies@9",
                                  "Exporting tblVegExtraInfo@10", "Exporting tblCWDList@12", "Exporting tblCWDPile@13",
                                  "Exporting tblTreeAttributesWildlife@14", "Exporting tblWildlifeList@15",
                                  "Exporting tblWildlifeUse@16", "Exporting tblWildlifeManagement@17"}));
    EXPECT_FALSE(frmGauge()->isVisible());

    const db::DatabasePtr out = db::Database::open(target);
    const auto projects = out->query("SELECT ProjectID, ProjectName, Agency, TMP, ProjectType, StemAnalysis, ProjectDate, "
                                     "TerrainSubTypeList FROM tblProjectManager");
    ASSERT_EQ(projects.size(), 1u);
    const db::Row& project = projects.front();
    EXPECT_EQ(project[1].toString(), "P1");
    EXPECT_EQ(project[2].toString(), "O'Neil Forests");
    EXPECT_EQ(project[3].toLongLong(), p1);
    EXPECT_EQ(project[4].toInt(), 1) << "a site-index project stays one";
    EXPECT_EQ(project[5].toInt(), -1) << "a stem-analysis project stays one";
    EXPECT_EQ(project[6].toString().left(10), "2004-06-30");
    EXPECT_EQ(project[7].toString(), "Rb");
    const qint64 newId = project[0].toLongLong();
    QStringList plotKeys;
    for (const db::Row& row : out->query("SELECT PlotNumber, TMP FROM tblPlotData ORDER BY PlotNumber"))
        plotKeys << row[0].toString() + "=" + row[1].toString();
    EXPECT_EQ(plotKeys, (QStringList{"F1=" + QString::number(full), "G1=" + QString::number(ground)}));
    EXPECT_EQ(projectContent(*out, newId).join("\n\n").toStdString(),
              projectContent(*gUserDatabase, p1).join("\n\n").toStdString())
        << "every column and child row, the chain under its new keys";
    EXPECT_EQ(validationRows(*out, newId), (QStringList{"Site=1", "Soil=0"}));
    EXPECT_EQ(out->query("SELECT * FROM UsysVersion").front().values(),
              db::Database::open(install.templatePath())->query("SELECT * FROM UsysVersion").front().values());
    out->close();

    EXPECT_EQ(fileBytes(path), userBefore) << "the user database receives nothing";
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM temp.sqlite_master WHERE name LIKE 'Attach%'").toInt(), 0);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM pragma_database_list WHERE name = 'linked'").toInt(), 0);
    EXPECT_EQ(strayFiles({"user.mdb", "exported.mdb"}), QStringList());
}

TEST_F(ProjectExport, TheChosenEntrysProjectIsExportedWhateverItsName)
{
    const qint64 p1 = addProject(*user, "P1", 0, true);
    const qint64 alpine = addProject(*user, "Alpine");
    const qint64 north = addProject(*user, "Alpine (north)");
    const qint64 brien = addProject(*user, "O'Brien");
    const qint64 bracket = addProject(*user, "(draft)");
    for (const qint64 project : {p1, alpine, north, brien, bracket})
        addPlot(*user, project, "N" + QString::number(project), false, int(project));
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);

    const struct {
        const char* entry;
        qint64 project;
        const char* name;
    } cases[] = {
        {"P1 (Stem Analysis)", p1, "P1"},
        {"Alpine (north)", north, "Alpine (north)"},
        {"O'Brien", brien, "O'Brien"},
        {"(draft)", bracket, "(draft)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const QString target = install.path(QStringLiteral("out%1.mdb").arg(++n));
        const auto shown = exportWhole(manager, c.entry, target);
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[2].text, SaidOnTheDisk("Export Completed.", target));
        const db::DatabasePtr out = db::Database::open(target);
        const auto rows = out->query("SELECT ProjectName, TMP FROM tblProjectManager");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].toString(), c.name);
        EXPECT_EQ(rows[0][1].toLongLong(), c.project);
        EXPECT_EQ(out->scalar("SELECT PlotNumber FROM tblPlotData").toString(), "N" + QString::number(c.project));
        out->close();
    }
    EXPECT_EQ(gCurrentProjectID, 0) << "the whole-project export opens no project";
    EXPECT_TRUE(gCurrentProjectName.isEmpty());
}

TEST_F(ProjectExport, NothingChosenOrAProjectGoneMeanwhile)
{
    const qint64 gone = addProject(*user, "Gone");
    addProject(*user, "Kept");
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        pressExport(manager, script);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please select the Project to export from the list box.");
    }
    gUserDatabase->execute("DELETE FROM tblProjectManager WHERE ProjectID = ?", {gone});
    {
        ui::TestScript script;
        exportEntry(manager, "Gone", script);
        EXPECT_TRUE(script.shown().empty()) << "the command ends without a word";
    }
}

TEST_F(ProjectExport, ATargetThatMayNotBeWrittenIsLeftAsItWas)
{
    const qint64 p1 = addProject(*user, "P1");
    addPlot(*user, p1, "F1", false, 10);
    // The last statement is refused by the new file.
    {
        const db::DatabasePtr templ = db::Database::open(install.templatePath());
        templ->execute("CREATE TRIGGER refuseManagement BEFORE INSERT ON tblWildlifeManagement "
                       "BEGIN SELECT RAISE(ABORT, 'The management row is refused.'); END");
        templ->close();
    }
    const QString existing = install.newUserDatabase("existing.mdb");
    {
        const db::DatabasePtr db = db::Database::open(existing);
        addProject(*db, "Kept");
        db->close();
    }
    const QString nowhere = install.path("nowhere") + "/new.mdb";
    // Marked read-only by its owner: so it stays for the superuser too.
    const QString readOnly = install.newUserDatabase("kept.mdb");
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(QFile::link(readOnly, install.path("to kept.mdb")));
    const QString linked = install.path("to kept.mdb");
    // A folder its owner marked read-only takes no file, from the superuser either.
    const test::FolderMarkedReadOnly lockedFolder;
    ASSERT_TRUE(lockedFolder.marked());
    const QString locked = lockedFolder.path();
    const QString full = install.path("full.mdb");
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QByteArray userBefore = fileBytes(path);
    const QByteArray templateBefore = fileBytes(install.templatePath());
    const QByteArray existingBefore = fileBytes(existing);
    const QByteArray readOnlyBefore = fileBytes(readOnly);

    const struct {
        const char* what;
        QString target;
        QString message;
        rlim_t fileSizeLimit = 0;  // a disk that takes no more, when not 0
    } cases[] = {
        {"the open database", path, "The file " + path + " is the database open in Kalto. Please choose another name."},
        {"a folder marked read-only", locked + "/new.mdb",
         "The project could not be exported; nothing was written to " + locked + "/new.mdb.\n\nThe file " + locked +
             "/new.mdb could not be written: its folder " + locked + " is marked read-only."},
        {"a disk that takes no more", full,
         "The project could not be exported; nothing was written to " + full + ".\n\nThe file " + full +
             " could not be written: it would be larger than the largest file the program may write.",
         rlim_t(QFileInfo(install.templatePath()).size() / 2)},
        {"the template", install.templatePath(),
         "The file " + install.templatePath() + " is one of Kalto's installation files. Please choose another name."},
        {"an existing file, the last step refused", existing,
         "The rows of tblWildlifeManagement could not be written to the new file. The project could not be exported; "
         "nothing was written to " + existing + ".\n\n"},
        {"a folder that cannot be written", nowhere,
         "The project could not be exported; nothing was written to " + nowhere + ".\n\nThe file " + nowhere +
             " could not be written: "},
        {"a file its owner marked read-only", readOnly,
         "The project could not be exported; nothing was written to " + readOnly + ".\n\nThe file " + readOnly +
             " could not be written: it is marked read-only."},
        {"a link to that file", linked,
         "The project could not be exported; nothing was written to " + linked + ".\n\nThe file " + linked +
             " could not be written: it is marked read-only."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<FileSizeHeld> limit;
        if (c.fileSizeLimit) limit.emplace(c.fileSizeLimit);
        const auto shown = exportWhole(manager, "P1", c.target);
        limit.reset();
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_TRUE(shown[2].text.startsWith(c.message)) << shown[2].text.toStdString();
        EXPECT_FALSE(frmGauge()->isVisible());
    }
    EXPECT_EQ(fileBytes(path), userBefore);
    EXPECT_EQ(fileBytes(install.templatePath()), templateBefore);
    EXPECT_EQ(fileBytes(existing), existingBefore);
    EXPECT_EQ(fileBytes(readOnly), readOnlyBefore);
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(install.path("nowhere")));
    EXPECT_FALSE(QFileInfo::exists(full));
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(strayFiles({"user.mdb", "existing.mdb", "kept.mdb", "to kept.mdb"}), QStringList());
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM pragma_database_list WHERE name = 'linked'").toInt(), 0);
}

TEST_F(ProjectExport, CancelWritesNothing)
{
    addProject(*user, "P1");
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    ui::TestScript script;
    script.answerMsgBox(ui::vbNo).cancelFile();
    exportEntry(manager, "P1", script);
    EXPECT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(strayFiles({"user.mdb"}), QStringList());
}

}  // namespace

// The clean mark the program keeps in the user database, and the twins it
// lists there, are the user database's: an export carries neither, so that
// the exported file is checked in full when it is opened.
TEST_F(ProjectExport, TheCleanMarkStaysWithTheUserDatabase)
{
    const qint64 p1 = addProject(*user, "P1");
    addPlot(*user, p1, "F1", false, 10);
    user->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'f1 ', 0)", {p1});
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    ASSERT_EQ(gUserDatabase->scalar("SELECT count(*) FROM UsysCleanMark").toInt(), 1) << "the opening marked it";
    ASSERT_EQ(gUserDatabase->scalar("SELECT count(*) FROM UsysKeptKeys").toInt(), 1) << "with its twin";
    const QString target = install.path("exported.mdb");
    exportWhole(manager, "P1", target);
    const db::DatabasePtr out = db::Database::open(target);
    EXPECT_EQ(out->scalar("SELECT count(*) FROM tblPlotData").toInt(), 2) << "the twins exported";
    EXPECT_EQ(out->scalar("SELECT count(*) FROM UsysCleanMark").toInt(), 0);
    EXPECT_EQ(out->scalar("SELECT count(*) FROM UsysKeptKeys").toInt(), 0);
}
