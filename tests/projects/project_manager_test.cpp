// The project manager over a real user database, with a stand-in main window.
#include "ProjectTreeFixture.h"
#include "platform/registry/Registry.h"
#include "support/ModalDialog.h"
#include "platform/ui/Ui.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectPlots.h"
#include "shell/Globals.h"
#include "shell/UserDatabase.h"
#include "shell/ValidationSwitches.h"
#include "support/ForeignLock.h"
#include "support/KeptFromWrites.h"
#include "support/LayoutCheck.h"
#include "support/LongWorkWindow.h"
#include "support/QueryPlans.h"
#include "support/TestInstall.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::registry;

namespace {

struct FakeMain : ProjectManagerHost {
    void showMainPanel() override { log << "panel"; }
    void showMainButtons() override { log << "buttons"; }
    void hideMainButtons() override { log << "hide buttons"; }
    void setPlotFormButtonsEnabled(bool e) override { plotButtons = e; }
    void leaveOpenProject() override { log << "leave project"; }
    void setMainPlotID(const QString& id) override { txtPlotID = id; }
    void showWait(const QString& c) override { log << c; }
    void closeWait() override {}
    void showValidationTool() override { log << "validation"; }
    void endProgram() override { ended = true; }
    QStringList log;
    bool plotButtons = true;
    bool ended = false;
    QString txtPlotID = "unchanged";
};

class ProjectManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegistryCreateKey(kValidationKey);
        gUserDatabase = install.openNewUserDatabase();
        gUserDatabasePath = gUserDatabase->path().toLower();
        gCurrentProjectID = 0;
        gCurrentProjectName.clear();
        gCurrentProjectType = 0;
        gCurrentPlotID = 0;
        gDatabaseRefused = false;
    }
    void TearDown() override
    {
        projectManagerTargets() = {};
        gFullPlots.reset();
        gUserDatabase.reset();
        gUserDatabasePath.clear();
        gCurrentProjectID = 0;
        gCurrentProjectName.clear();
        gCurrentProjectType = 0;
    }
    qint64 project(const QString& name, int type = 0, bool stem = false)
    {
        gUserDatabase->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType, StemAnalysis) VALUES (?, ?, ?)",
                               {name, type, stem});
        return gUserDatabase->lastInsertId();
    }
    // Numbered: a plot with no number and nothing else is one that a stopped
    // program's plot number builder left behind.
    qint64 plot(qint64 projectId, bool ground = false)
    {
        gUserDatabase->execute("INSERT INTO tblPlotData (ProjectID, Orlanti, PlotNumber) VALUES (?, ?, ?)",
                               {projectId, ground, QStringLiteral("P%1").arg(++plotsMade)});
        return gUserDatabase->lastInsertId();
    }
    // A plot as the plot number builder adds it before a number is given.
    qint64 builderPlot(qint64 projectId, bool ground = false)
    {
        gUserDatabase->execute("INSERT INTO tblPlotData (ProjectID, Orlanti) VALUES (?, ?)", {projectId, ground});
        return gUserDatabase->lastInsertId();
    }
    bool plotThere(qint64 plotId)
    {
        return gUserDatabase->scalar("SELECT count(*) FROM tblPlotData WHERE PlotID = ?", {plotId}).toInt() == 1;
    }
    QListWidget* list() { return pm.findChild<QListWidget*>("List1"); }
    int rowOf(const QString& entry) { return list()->row(list()->findItems(entry, Qt::MatchExactly).value(0)); }
    void click(const char* name) { QTest::mouseClick(pm.findChild<QPushButton*>(name), Qt::LeftButton); }

    test::TestInstall install;
    FakeMain host;
    frmProjectManager pm{host};
    int plotsMade = 0;
};

// Answers the new-project dialog that a modal exec() shows next.
void typeNewProject(const QString& name, int type)
{
    QTimer::singleShot(0, [name, type] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("Text1")->setText(name);
        dialog->findChild<QRadioButton*>(ui::controlName("Option1", type))->click();
        dialog->findChild<QPushButton*>("Command1")->click();
    });
}

// Cancels the modal dialog that comes up next, whenever it comes.
void cancelNextDialog()
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            dialog->findChild<QPushButton*>("Command2")->click();
        }
    });
    timer->start(10);
}

}  // namespace

TEST_F(ProjectManager, ListsStemAnalysisAndOpensByKey)
{
    const qint64 stem = project("Plots (2004)", 1, true);
    const qint64 other = project("Plots");
    const qint64 p1 = plot(stem);
    plot(stem, true);
    plot(stem);
    pm.LoadListBox();
    ASSERT_EQ(list()->count(), 2);
    EXPECT_EQ(list()->item(0)->text(), "Plots (2004) (Stem Analysis)");

    pm.openProject(rowOf("Plots (2004) (Stem Analysis)"));
    EXPECT_EQ(gCurrentProjectName, "Plots (2004)");
    EXPECT_EQ(gCurrentProjectID, stem);
    EXPECT_EQ(gCurrentProjectType, 1);
    EXPECT_EQ(gFullPlotCount, 2);  // the ground-inspection plot is not counted
    EXPECT_EQ(gCurrentPlotID, p1);
    EXPECT_EQ(host.txtPlotID, QString::number(p1));
    EXPECT_TRUE(host.plotButtons);
    EXPECT_FALSE(gNoPlotsYet);
    EXPECT_EQ(host.log, (QStringList{"Loading Project ... Please Wait", "panel", "buttons", "validation"}));

    host.log.clear();
    pm.openProject(rowOf("Plots"));
    EXPECT_EQ(gCurrentProjectID, other);
    EXPECT_EQ(gFullPlotCount, 0);
    EXPECT_TRUE(gNoPlotsYet);
    EXPECT_FALSE(host.plotButtons);
    EXPECT_EQ(host.txtPlotID, QString::number(p1));  // unchanged
}

TEST_F(ProjectManager, OpeningCopiesTheProjectsSwitches)
{
    const qint64 id = project("P");
    gUserDatabase->execute("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, 'Soil', 0)", {id});
    SeedValidationSettings(0);
    pm.LoadListBox();
    pm.openProject(0);
    EXPECT_EQ(RegistryRead(kValidationKey, "Soil"), "0");
    SaveValidationSettings();
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblValidation WHERE ProjectID = ?", {id}).toInt(), 8);
}

// A name is stored without the blanks and format characters typed around
// it, and one that only those or letter case tell from a stored name (also
// one stored with a blank before names were trimmed, and trimmed when the
// file was opened) is refused, found through the index on the names.
TEST_F(ProjectManager, CreatingTrimsTheNameAndRefusesALookAlike)
{
    project("abc ");
    ASSERT_TRUE(TrimKeysOnOpening(*gUserDatabase));
    pm.LoadListBox();
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    typeNewProject(QStringLiteral(" ABC\u200B"), 1);
    // After the refusal the dialog opens again; this time a new name.
    QTimer::singleShot(50, [] { typeNewProject("  New  ", 1); });
    // Switches left OFF by the project open before: the new one starts with
    // every switch of its kind ON.
    for (const QString& key : ValidationFormKeys(1))
        RegistryWrite(kValidationKey, key, QStringLiteral("0"), registry::kRegSz);
    const test::StatementLog statements(*gUserDatabase);
    pm.createProject();
    EXPECT_EQ(test::KeyLookupsNotIndexed(*gUserDatabase, statements.statements()).join("\n").toStdString(), "");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].title, "Invalid Project Name");
    EXPECT_EQ(script.shown()[0].text, "This name already exists. Please choose a different name.");
    EXPECT_EQ(gCurrentProjectName, "New");
    EXPECT_EQ(gCurrentProjectType, 1);
    EXPECT_TRUE(gNoPlotsYet);
    EXPECT_EQ(gFullPlots->recordCount(), 0);
    EXPECT_EQ(list()->count(), 2);
    for (const QString& key : ValidationFormKeys(1))
        EXPECT_EQ(RegistryRead(kValidationKey, key), "1") << key.toStdString();
    EXPECT_EQ(gUserDatabase->scalar("SELECT ProjectType FROM tblProjectManager WHERE ProjectID = ?", {gCurrentProjectID}).toInt(), 1);
    EXPECT_EQ(gUserDatabase->scalar("SELECT ProjectName FROM tblProjectManager WHERE ProjectID = ?", {gCurrentProjectID}).toString(),
              "New");
}

// A name that format characters anywhere in it, or the case of a letter
// beyond A to Z, alone tell from a stored name is that name: refused, and no
// project is made.
TEST_F(ProjectManager, CreatingRefusesANameWrittenOtherwise)
{
    project("Gamma");
    project("\u00E4rger");
    pm.LoadListBox();
    project("Del ta");
    for (const QString& typed : {QStringLiteral("Gamma\u200E"), QStringLiteral("Gam\u200Bma"), QStringLiteral("GAM\u00ADMA"),
                                 QStringLiteral("\u202AGamma\u202C"), QStringLiteral("\u00C4rger"),
                                 QStringLiteral("A\u0308rger"), QStringLiteral("Gam\u034Fma"), QStringLiteral("Gamma\uFE0F"),
                                 QStringLiteral("Gamma\u3164"), QStringLiteral("del\u00A0ta"), QStringLiteral("Del\u202Fta"),
                                 QStringLiteral("Gam\u0001ma"), QStringLiteral("\u007FGAMMA\u009F"),
                                 QStringLiteral("Del\u2800ta"), QStringLiteral("\u2800Gamma\u001F")}) {
        SCOPED_TRACE(typed.toStdString());
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeNewProject(typed, 0);
        cancelNextDialog();  // the dialog again, after the refusal
        const test::StatementLog statements(*gUserDatabase);
        pm.createProject();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "This name already exists. Please choose a different name.");
        EXPECT_EQ(test::KeyLookupsNotIndexed(*gUserDatabase, statements.statements()).join("\n").toStdString(), "");
        EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 3);
    }
}

TEST_F(ProjectManager, CancelKeepsTheOpenProject)
{
    const qint64 id = project("Open");
    pm.LoadListBox();
    pm.openProject(0);
    QTimer::singleShot(0, [] {
        QApplication::activeModalWidget()->findChild<QPushButton*>("Command2")->click();
    });
    pm.createProject();
    EXPECT_EQ(gCurrentProjectID, id);
    EXPECT_EQ(gCurrentProjectName, "Open");
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 1);
}

TEST_F(ProjectManager, LaunchersActOnTheChosenProjectAndLeaveTheOpenOne)
{
    const qint64 open = project("Open");
    const qint64 chosen = project("Plots (2004)", 0, true);
    pm.LoadListBox();
    pm.openProject(0);
    std::vector<std::pair<qint64, QString>> launched;
    projectManagerTargets().showEditing = [&](auto, qint64 id, const QString& name) { launched.emplace_back(id, name); };
    list()->setCurrentRow(1);
    click("cmdRename");
    click("cmdDeleteProject");
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0], std::make_pair(chosen, QString("Plots (2004)")));
    EXPECT_EQ(gCurrentProjectID, open);
    EXPECT_EQ(gCurrentProjectName, "Open");

    const qint64 p = plot(chosen);
    gUserDatabase->execute("INSERT INTO tblVegLayer (PlotID) VALUES (?)", {p});
    pm.DeleteProject(chosen);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData").toInt(), 0);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblVegLayer").toInt(), 0);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 1);

    gUserDatabase->execute("DELETE FROM tblProjectManager");
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    click("cmdDeleteProject");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "Currently, there are no projects for this database.");
    EXPECT_EQ(script.shown()[0].title, "Project Manager");
}

// "&Split Project" and "Export XML" hand the chosen project (by its key, its
// name without the list's suffix) to their windows, or ask for a choice.
TEST_F(ProjectManager, SplitAndXmlExportAskForAProjectOrHandOverTheChosenOne)
{
    const qint64 open = project("Open");
    const qint64 chosen = project("Plots (2004)", 0, true);
    pm.LoadListBox();
    pm.openProject(rowOf("Open"));
    std::vector<std::pair<qint64, QString>> splits, exports;
    projectManagerTargets().showSplit = [&](qint64 id, const QString& name) { splits.emplace_back(id, name); };
    projectManagerTargets().showXmlExport = [&](qint64 id, const QString& name) { exports.emplace_back(id, name); };
    pm.show();
    ASSERT_TRUE(kalto::test::activateWindow(&pm));

    struct Case {
        const char* button;
        QString message;
    };
    const Case cases[] = {
        {"cmdSplit", "Please select a Project before continuing."},
        {"cmdXML", "Please select the Project to export from the list box."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        list()->clearSelection();
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(c.button);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.message);
        EXPECT_EQ(script.shown()[0].buttons, ui::vbOKOnly);
        EXPECT_EQ(script.shown()[0].icon, 0);
    }
    EXPECT_TRUE(splits.empty());
    EXPECT_TRUE(exports.empty());

    list()->setCurrentRow(rowOf("Plots (2004) (Stem Analysis)"));
    QTest::keyClick(list(), Qt::Key_S, Qt::AltModifier);  // "&Split Project"
    ASSERT_TRUE(QTest::qWaitFor([&] { return !splits.empty(); }, kalto::test::kStateBoundMs));
    click("cmdXML");
    const auto expected = std::make_pair(chosen, QString("Plots (2004)"));
    EXPECT_EQ(splits.front(), expected);
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports.front(), expected);
    EXPECT_EQ(gCurrentProjectID, open) << "the open project stays open";
    EXPECT_EQ(gCurrentProjectName, "Open");
}

TEST_F(ProjectManager, ExitAsksFirst)
{
    ui::TestScript script;
    script.answerMsgBox(ui::vbNo).answerMsgBox(ui::vbYes);
    click("cmdExit");
    EXPECT_FALSE(host.ended);
    click("cmdExit");
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(script.shown()[0].title, "Exit Kalto");
    EXPECT_EQ(script.shown()[0].icon, ui::vbQuestion);
    EXPECT_EQ(script.shown()[0].defaultButton, ui::vbDefaultButton2);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblValidation").toInt(), 0);
}

// Reading a project's plots is watched as every statement is: past the
// threshold the wait window comes up, and its Cancel leaves the project that
// was open, with its name and its switches, saying only that it stopped.
TEST_F(ProjectManager, CancellingTheOpeningOfAProjectKeepsTheOpenOneAndItsSwitches)
{
    const qint64 open = project("Open");
    plot(open);
    const qint64 large = project("Large");
    for (const auto& [id, status] : {std::pair{open, 0}, std::pair{large, 1}})
        gUserDatabase->execute("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, 'Soil', ?)", {id, status});
    // Plots enough that reading them passes many looks at the window.
    gUserDatabase->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) WITH RECURSIVE c(x) AS "
                           "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) SELECT ?, 'L' || x, 0 FROM c",
                           {large});
    pm.LoadListBox();
    pm.openProject(rowOf("Open"));
    ASSERT_EQ(RegistryRead(kValidationKey, "Soil"), "0");

    test::LongWorkWindowInstalled window;
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    test::cancelLongWorkWhenUp();
    pm.openProject(rowOf("Large"));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "The action was cancelled, and nothing of it was kept.");
    EXPECT_EQ(gCurrentProjectID, open);
    EXPECT_EQ(gCurrentProjectName, "Open");
    EXPECT_EQ(gFullPlotCount, 1);
    EXPECT_EQ(RegistryRead(kValidationKey, "Soil"), "0") << "the open project's switches";
}

// The window as a user reads it: every caption whole, Tab from the list
// down the commands, every access key pressing its own button.
TEST_F(ProjectManager, FitsTabsInLayoutOrderAndAnswersItsAccessKeys)
{
    project("Crew A");
    // Its own window: "&Choose a different database" releases it.
    QPointer<frmProjectManager> w = new frmProjectManager(host);
    w->LoadListBox();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(kalto::test::activateWindow(w));
    EXPECT_TRUE(test::LayoutFits(w));

    const QStringList order = {"List1", "cmdCreateProject", "cmdDeleteProject", "cmdRename", "cmdImportK2",
                               "cmdImportK3", "cmdImportK4", "cmdImportK5", "cmdMerge", "cmdSplit",
                               "cmdExportK5", "cmdExport4", "cmdXML", "cmdExportExcel", "cmdImportExcel",
                               "cmdChooseDb", "cmdExit", "List1"};
    w->findChild<QListWidget*>("List1")->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (qsizetype i = 0; i < order.size(); ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited.join(u' ').toStdString(), order.join(u' ').toStdString());

    projectManagerTargets().showEditing = [](auto, qint64, const QString&) {};
    const std::pair<Qt::Key, const char*> keys[] = {
        {Qt::Key_D, "cmdDeleteProject"}, {Qt::Key_R, "cmdRename"},   {Qt::Key_2, "cmdImportK2"},
        {Qt::Key_3, "cmdImportK3"},      {Qt::Key_4, "cmdImportK4"}, {Qt::Key_5, "cmdImportK5"},
        {Qt::Key_M, "cmdMerge"},         {Qt::Key_S, "cmdSplit"},    {Qt::Key_0, "cmdExportK5"},
        {Qt::Key_N, "cmdCreateProject"}, {Qt::Key_X, "cmdExit"},     {Qt::Key_C, "cmdChooseDb"},
    };
    for (const auto& [key, name] : keys) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(w);
        std::map<QString, std::unique_ptr<QSignalSpy>> spies;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            spies[b->objectName()] = std::make_unique<QSignalSpy>(b, &QPushButton::clicked);
        ui::TestScript script;
        if (key == Qt::Key_X)
            script.answerMsgBox(ui::vbNo);
        if (key == Qt::Key_S)
            script.answerMsgBox(ui::vbOK);  // no project chosen to split
        if (key == Qt::Key_N)
            cancelNextDialog();
        if (!w->isActiveWindow()) {
            w->activateWindow();
            ASSERT_TRUE(kalto::test::activateWindow(w));
        }
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        // A push button's access key clicks it after a moment.
        QSignalSpy& mine = *spies[QString::fromLatin1(name)];
        EXPECT_TRUE(QTest::qWaitFor([&mine] { return mine.count() > 0; }, kalto::test::kStateBoundMs));
        for (const auto& [button, spy] : spies)
            EXPECT_EQ(spy->count(), button == QLatin1String(name) ? 1 : 0) << button.toStdString();
    }
    EXPECT_FALSE(host.ended);
    EXPECT_TRUE(host.log.contains("hide buttons")) << "the last key chose a different database";
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.isNull(); }, kalto::test::kStateBoundMs));
}

// Another program holds the database: creating, deleting and opening a
// project say so in plain words, change nothing, and the window goes on.
TEST_F(ProjectManager, DatabaseRefusalsAreToldAndTheWindowGoesOn)
{
    const qint64 open = project("Open");
    const qint64 other = project("Other");
    plot(other);
    pm.LoadListBox();
    pm.openProject(rowOf("Open"));
    ASSERT_EQ(gCurrentProjectID, open);
    const QString inUse = QStringLiteral("\n\nThe database is in use by another program.");
    {
        test::ForeignLock lock(gUserDatabase->path(), test::ForeignLock::Keeps::Writers);
        ASSERT_TRUE(lock.held());
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
        typeNewProject("New", 0);
        pm.createProject();
        EXPECT_FALSE(pm.DeleteProject(other));
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[0].text, "The project could not be created." + inUse);
        EXPECT_EQ(script.shown()[1].text, "The project could not be deleted; nothing was changed." + inUse);
        EXPECT_EQ(gCurrentProjectID, open);
        EXPECT_EQ(gCurrentProjectName, "Open");
    }
    {
        test::ForeignLock lock(gUserDatabase->path(), test::ForeignLock::Keeps::Everyone);
        ASSERT_TRUE(lock.held());
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        pm.openProject(rowOf("Other"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "The project could not be opened." + inUse);
        EXPECT_EQ(gCurrentProjectID, open);
    }
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 2);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData").toInt(), 1);
    EXPECT_EQ(list()->count(), 2);
    pm.openProject(rowOf("Other"));
    EXPECT_EQ(gCurrentProjectID, other) << "the window still works";
}

// A project whose plots cannot be read is told so in the words every opening
// uses, naming the program by its own name, with the reason after them; the
// open project stays.
TEST_F(ProjectManager, AProjectWhosePlotsCannotBeReadIsToldInTheProgramsOwnName)
{
    const qint64 open = project("Open");
    project("Other");
    pm.LoadListBox();
    pm.openProject(rowOf("Open"));
    ASSERT_EQ(gCurrentProjectID, open);
    gUserDatabase->execute("ALTER TABLE tblPlotData RENAME TO tblPlotDataElsewhere");
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    pm.openProject(rowOf("Other"));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.startsWith(
        "Not able to read this Project. Please check to make sure this is a Kalto 5 database.\n\n"))
        << script.shown()[0].text.toStdString();
    EXPECT_TRUE(script.shown()[0].text.contains("tblPlotData")) << "the reason follows";
    EXPECT_EQ(gCurrentProjectID, open);
}

// A plot the plot number builder was adding when the program was stopped
// has no number and nothing else: opening its project removes it. A plot
// with no number that holds anything, a value in any one of its fields or a
// row in any table that hangs off it, stays, as do other projects' plots.
TEST_F(ProjectManager, OpeningRemovesThePlotsAStoppedBuilderLeftAndKeepsEveryOther)
{
    // A table of the crew's own that hangs off the plots, and a pile table
    // without its tie to them (a file made elsewhere).
    gUserDatabase->executeScript(
        "CREATE TABLE CrewPhotos (PhotoID INTEGER PRIMARY KEY, PlotID LONG REFERENCES tblPlotData(PlotID));"
        "DROP TABLE tblCWDPile;"
        "CREATE TABLE tblCWDPile (PileID INTEGER PRIMARY KEY AUTOINCREMENT, PlotID LONG, PileNumber SMALLINT);");
    const qint64 road = project("Road");
    const qint64 other = project("Other");
    struct LeftPlot {
        const char* what;
        bool ground;
        QVariant number;
        const char* filled;  // with the plot's PlotID
        bool stays;
    };
    const LeftPlot cases[] = {
        {"a full plot as the builder adds it", false, {}, nullptr, false},
        {"a ground-inspection plot as the builder adds it", true, {}, nullptr, false},
        {"an empty number and nothing else", false, QString(""), nullptr, false},
        {"a number and nothing else", false, QString("P9"), nullptr, true},
        {"a tree", false, {}, "INSERT INTO tblMensuration (PlotID, TreeNUM) VALUES (?, 1)", true},
        {"a vegetation layer", true, {}, "INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, 'A')", true},
        {"a growth class of a card import", false, {}, "INSERT INTO tblGrowthClassSI (PlotID, Species) VALUES (?, 'FD')", true},
        {"a row of the crew's own table", false, {}, "INSERT INTO CrewPhotos (PlotID) VALUES (?)", true},
        {"a pile in a table without its tie", false, {}, "INSERT INTO tblCWDPile (PlotID, PileNumber) VALUES (?, 1)", true},
    };
    db::Transaction setUp(*gUserDatabase);
    std::vector<qint64> made;
    for (const LeftPlot& c : cases) {
        gUserDatabase->execute("INSERT INTO tblPlotData (ProjectID, Orlanti, PlotNumber) VALUES (?, ?, ?)",
                               {road, c.ground, c.number});
        made.push_back(gUserDatabase->lastInsertId());
        if (c.filled)
            gUserDatabase->execute(c.filled, {made.back()});
    }
    // One value in any one field.
    std::vector<std::pair<qint64, QString>> oneValue;
    for (const db::FieldInfo& f : gUserDatabase->fields("tblPlotData")) {
        if (QStringList{"PlotID", "ProjectID", "Orlanti", "PlotNumber"}.contains(f.name, Qt::CaseInsensitive))
            continue;
        const QVariant value = test::sampleValue(f, 1);
        ASSERT_FALSE(value.isNull()) << f.name.toStdString();
        const qint64 id = builderPlot(road);
        gUserDatabase->execute(
            QStringLiteral("UPDATE tblPlotData SET %1 = ? WHERE PlotID = ?").arg(db::Database::quoteName(f.name)),
            {value, id});
        oneValue.emplace_back(id, f.name);
    }
    ASSERT_GT(oneValue.size(), 200u);
    const qint64 elsewhere = builderPlot(other);
    setUp.commit();
    const auto childRows = [] {
        return gUserDatabase->scalar("SELECT (SELECT count(*) FROM tblMensuration) + (SELECT count(*) FROM tblVegLayer) + "
                                     "(SELECT count(*) FROM tblGrowthClassSI) + (SELECT count(*) FROM CrewPhotos) + "
                                     "(SELECT count(*) FROM tblCWDPile)")
            .toInt();
    };
    const int children = childRows();

    pm.LoadListBox();
    {
        ui::TestScript quiet;  // nothing is said of it
        pm.openProject(rowOf("Road"));
        EXPECT_TRUE(quiet.shown().empty());
    }
    ASSERT_EQ(gCurrentProjectID, road);
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(plotThere(made[i]), cases[i].stays) << cases[i].what;
    for (const auto& [id, field] : oneValue)
        EXPECT_TRUE(plotThere(id)) << "a numberless plot holding only " << field.toStdString();
    EXPECT_TRUE(plotThere(elsewhere)) << "another project's plots wait for its own opening";
    EXPECT_EQ(gFullPlotCount, int(oneValue.size()) + 5);
    EXPECT_EQ(gFullPlots->recordCount(), gFullPlotCount);
    EXPECT_EQ(childRows(), children);
}

// A file that cannot be written keeps the builder's plot: the project opens
// all the same, the plot counted, and nothing is said of it.
TEST_F(ProjectManager, AFileThatCannotBeWrittenKeepsTheBuildersPlotAndOpens)
{
    const qint64 road = project("Road");
    plot(road);
    const qint64 left = builderPlot(road);
    const QString path = gUserDatabase->path();
    pm.LoadListBox();
    const auto opensKeepingIt = [&](const char* why) {
        gCurrentProjectID = 0;
        ui::TestScript quiet;
        pm.openProject(rowOf("Road"));
        EXPECT_TRUE(quiet.shown().empty()) << why;
        EXPECT_EQ(gCurrentProjectID, road) << why;
        EXPECT_EQ(gFullPlotCount, 2) << why;
        gFullPlots.reset();
        gUserDatabase->close();
        gUserDatabase.reset();
    };
    {
        test::ForeignLock lock(path, test::ForeignLock::Keeps::Writers);
        ASSERT_TRUE(lock.held());
        opensKeepingIt("another program keeps writers out");
    }
    {
        test::KeptFromWrites readOnly(path);
        if (!readOnly.held())
            GTEST_SKIP() << "the file cannot be kept from writes here";
        gUserDatabase = db::Database::open(path);
        ASSERT_TRUE(gUserDatabase->isReadOnly());
        opensKeepingIt("a read-only file");
    }
    gUserDatabase = db::Database::open(path);
    EXPECT_TRUE(plotThere(left));
    pm.openProject(rowOf("Road"));
    EXPECT_FALSE(plotThere(left)) << "the next opening that can write removes it";
    EXPECT_EQ(gFullPlotCount, 1);
}

// Looking for such plots costs an opening next to nothing, however large the
// project: without one, one search of the index of plot numbers and nothing
// written; with one, the plots are reached by that index and by key, and
// the tables that hang off a plot by their index on PlotID.
TEST_F(ProjectManager, LookingForTheBuildersPlotsReadsThroughIndexesAndWritesNothingWithoutThem)
{
    const qint64 road = project("Road");
    plot(road);
    plot(road, true);
    const auto isWrite = [](const QString& sql) {
        static const QStringList writes{"INSERT", "UPDATE", "DELETE", "BEGIN", "SAVEPOINT"};
        return writes.contains(sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper());
    };
    int removed = -1;
    QStringList quiet;
    {
        const test::StatementLog log(*gUserDatabase);
        removed = RemovePlotsLeftByBuilder(*gUserDatabase, road);
        quiet = log.statements();
    }
    EXPECT_EQ(removed, 0);
    for (const QString& sql : quiet)
        EXPECT_FALSE(isWrite(sql)) << sql.left(200).toStdString();

    builderPlot(road);
    QStringList statements;
    {
        const test::StatementLog log(*gUserDatabase);
        removed = RemovePlotsLeftByBuilder(*gUserDatabase, road);
        statements = log.statements();
    }
    EXPECT_EQ(removed, 1);
    bool searchedByNumber = false;
    for (const QString& sql : statements) {
        // The schema's own tables, read to learn which tables hang off a plot.
        if (sql.contains(QLatin1String("sqlite_master")))
            continue;
        const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        if (head != u"SELECT" && head != u"DELETE")
            continue;
        for (const QString& line : test::PlanLines(*gUserDatabase, sql)) {
            // The engine's descriptions of a table are no table read.
            if (line.contains(QLatin1String("VIRTUAL TABLE")))
                continue;
            EXPECT_FALSE(line.startsWith(QLatin1String("SCAN ")) && line != u"SCAN CONSTANT ROW")
                << line.toStdString() << " in " << sql.left(300).toStdString();
            if (line.startsWith(QLatin1String("SEARCH tblPlotData"))) {
                EXPECT_TRUE(line.contains(QLatin1String("PlotNumber=?")) || line.contains(QLatin1String("PRIMARY KEY")))
                    << line.toStdString();
                searchedByNumber = searchedByNumber || line.contains(QLatin1String("PlotNumber=?"));
            }
        }
    }
    EXPECT_TRUE(searchedByNumber);
}
