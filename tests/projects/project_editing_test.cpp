// The project and plot editing dialog inside the real program: the project
// manager's delete and rename buttons, the main window's "&Delete Plot" and
// "&Rename Plot" over an open site form, and the pH method choice as the soil
// form asks for it. Every change is read back from the database file.
#include "forms/PlotForm.h"
#include "forms/site/SiteForm.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/ListData.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectEditing.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "EditingDialogDriving.h"
#include "ProjectRows.h"
#include "support/AccessibleEvents.h"
#include "shell/ShellFixture.h"
#include "support/ForeignLock.h"
#include "support/KeysTyped.h"
#include "support/LayoutCheck.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

using Mode = frmProjectEditing::Mode;

// Texts as the failure messages can print them.
std::string str(const QString& s) { return s.toStdString(); }
// Joins a list into one line, so N1, N2 and N3 print as "N1 | N2 | N3". Comparing two joined lists
// therefore checks length, order and content at once, and a failure shows both lists whole. An
// empty list gives an empty string.
std::string str(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

// A database of this release: project "North" (full plots N1, N2, N3 and
// ground-inspection plots N1 and G2, both N1 with rows in other tables) and
// project "Other" with one plot.
class ProjectEditing : public ShellTest {
protected:
    // Builds the database before the program starts. The base class goes first because the file is
    // made through its install member. The database handle is local to this method, so it is given
    // up before a test lets the program open the same file.
    void SetUp() override
    {
        ShellTest::SetUp();
        path = install.newUserDatabase(QStringLiteral("edit.mdb"));
        const db::DatabasePtr db = db::Database::open(path);
        north = addProject(*db, QStringLiteral("North"));
        // The ids of the two N1 plots are kept because the loop below gives rows in other tables
        // to these two and to no other plot. They share a number and a project and differ in kind,
        // so an edit that looked at the number alone would hit the wrong one.
        const qint64 fullN1 = addPlot(*db, north, QStringLiteral("N1"), false);
        addPlot(*db, north, QStringLiteral("N2"), false);
        addPlot(*db, north, QStringLiteral("N3"), false);
        const qint64 groundN1 = addPlot(*db, north, QStringLiteral("N1"), true);
        addPlot(*db, north, QStringLiteral("G2"), true);
        // Each N1 gets one layer, one species in that layer and one mineral horizon. The tests
        // count on these amounts: childRows() gives 2 for an untouched N1, and one species and one
        // horizon are left in the file once the full N1 is deleted.
        for (const qint64 plot : {fullN1, groundN1}) {
            db->execute(QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, 'A')"), {plot});
            // The species hangs on the layer inserted just before, through lastInsertId(). Another
            // insert between the two would tie it to the wrong row.
            db->execute(QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, 'PL', 5)"),
                        {db->lastInsertId()});
            db->execute(QStringLiteral("INSERT INTO tblMineralHorizons (PlotID) VALUES (?)"), {plot});
        }
        other = addProject(*db, QStringLiteral("Other"));
        // Carries the number N1 as well, so that a delete which forgot to limit itself to North
        // would show up in the count for Other.
        addPlot(*db, other, QStringLiteral("N1"), false);
    }
    // Takes things down in the opposite order to set-up: the main window goes first, then
    // ForgetProjectWindows() is called, and the base class finishes last.
    void TearDown() override
    {
        main.reset();
        ForgetProjectWindows();
        ShellTest::TearDown();
    }


    // The program started on the database, its project manager in front.
    frmProjectManager* startOnDatabase()
    {
        // Starts the program and lets its timer run before the menu is used, so that start-up work
        // is not still waiting when the database is opened.
        MdiForm& w = start();
        letTimerRun();
        // The answer for the file dialog has to be queued before the menu item is triggered, since
        // the dialog is asked for during trigger(). This script ends with the method, and each
        // test then makes its own for the boxes that follow.
        ui::TestScript script;
        script.answerFile(path);
        w.mnuOpenDatabase()->trigger();
        // A missing or hidden manager is reported with EXPECT, because a fatal ASSERT cannot be
        // used in a method that returns a value. The pointer may thus come back null, and the
        // callers check it before going on.
        frmProjectManager* manager = ProjectManagerWindow();
        EXPECT_TRUE(manager && manager->isVisible());
        return manager;
    }
    // Finds the list by its object name, so renaming the widget in the form breaks the tests at
    // run time and not at compile time.
    QListWidget* projectList(frmProjectManager* manager) { return manager->findChild<QListWidget*>(QStringLiteral("List1")); }
    // Gives the row of the first item whose whole text equals the name, or -1 when there is none.
    // The rename test relies on that -1 to tell whether the list was reloaded. Rows should be
    // asked for again after an edit, as the list may have changed.
    int rowOf(frmProjectManager* manager, const QString& name)
    {
        const auto items = projectList(manager)->findItems(name, Qt::MatchExactly);
        return items.isEmpty() ? -1 : projectList(manager)->row(items.first());
    }
    // Opens North and shows its site form, as a user does.
    site::SiteForm* openNorthOnSite()
    {
        // Gets to the site form through the manager, with North open and the form shown by the
        // main window's own button. Tests that need an open plot form start here.
        frmProjectManager* manager = startOnDatabase();
        if (!manager)
            return nullptr;
        manager->openProject(rowOf(manager, QStringLiteral("North")));
        // Makes the main window the active one before the click, as the manager was in front until
        // now.
        QApplication::setActiveWindow(main.get());
        QTest::mouseClick(main->cmdSite(), Qt::LeftButton);
        // The result is null both when no such form is loaded and when the loaded form is of
        // another class, so the callers assert on it first.
        return qobject_cast<site::SiteForm*>(LoadedPlotForm(site::kSiteFormName));
    }

    // The free function has to be named in full: inside the class this method hides it, and the
    // short name would find the method itself.
    void chooseFromUtilities(Qt::Key item) { kalto::test::chooseFromUtilities(*main, item); }

    // Read back from the file itself.
    int count(const QString& sql, const QVariantList& params = {})
    {
        // Opens the file anew for each count, so the number comes from what has been stored and
        // not from a recordset the program still holds in memory.
        return db::Database::open(path)->scalar(sql, params).toInt();
    }
    // Lists the numbers of North's plots of one kind, with Orlanti -1 for ground inspections and 0
    // for full plots. The order is that of PlotID, so a renamed plot keeps its place: N2 renamed
    // to X2 gives N1, X2, N3 and not a sorted list.
    QStringList plotNumbers(bool ground)
    {
        QStringList numbers;
        for (const auto& row : db::Database::open(path)->query(
                 QStringLiteral("SELECT PlotNumber FROM tblPlotData WHERE ProjectID = ? AND Orlanti = ? ORDER BY PlotID"),
                 {north, ground ? -1 : 0}))
            numbers << row[0].toString();
        return numbers;
    }
    // Counts what hangs on one plot of North: its species, reached through the layer table, plus
    // its mineral horizons. Layers themselves are not counted, so an N1 from SetUp() gives 1 + 1 =
    // 2. It gives 0 both for a plot without such rows and for a number no plot has.
    int childRows(const QString& number, bool ground)
    {
        // The number is put into the SQL text as it is, between quotes, so callers must pass one
        // without an apostrophe. N1 and G3, the numbers used below, meet that.
        const QString plot = QStringLiteral("(SELECT PlotID FROM tblPlotData WHERE ProjectID = %1 AND PlotNumber = '%2' AND Orlanti = %3)")
                                 .arg(north).arg(number).arg(ground ? -1 : 0);
        return count(QStringLiteral("SELECT count(*) FROM tblVegSpecies s JOIN tblVegLayer l ON s.VegLayerID = l.VegLayerID WHERE l.PlotID IN ") + plot) +
               count(QStringLiteral("SELECT count(*) FROM tblMineralHorizons WHERE PlotID IN ") + plot);
    }

    // The database file of the running test. The helpers above reopen it by this path whenever
    // they read something back.
    QString path;
    // The ids of the two projects, 0 until SetUp() has added them. They stay valid through a
    // rename, which is why the tests look projects up by id and not by name.
    qint64 north = 0;
    qint64 other = 0;
};

// Checks one box in full. The defaults describe a plain notice: an OK button, no icon and the
// first button as default. A question or an error must state what differs, so a box that gains an
// icon or another default button fails here. The number checks add the box text to the message to
// show which box was meant.
void expectBox(const ui::ShownBox& box, const QString& text, const QString& title, int buttons = ui::vbOKOnly,
               int icon = 0, int defaultButton = ui::vbDefaultButton1)
{
    EXPECT_EQ(str(box.text), str(text));
    EXPECT_EQ(str(box.title), str(title));
    EXPECT_EQ(box.buttons, buttons) << box.text.toStdString();
    EXPECT_EQ(box.icon, icon) << box.text.toStdString();
    EXPECT_EQ(box.defaultButton, defaultButton) << box.text.toStdString();
}

// The texts of the boxes shown, in order, all under one title.
void expectBoxes(const ui::TestScript& script, const QStringList& texts, const QString& title)
{
    // The texts are gathered first and compared as one joined list, so a box too many, a missing
    // one or a wrong order fails as well as a wrong text. With no box shown, the check passes for
    // an empty list of expected texts.
    QStringList shown;
    for (const ui::ShownBox& box : script.shown()) {
        shown << box.text;
        EXPECT_EQ(str(box.title), str(title));
    }
    EXPECT_EQ(str(shown), str(texts));
}

}  // namespace

// --- Projects -----------------------------------------------------------------------

TEST_F(ProjectEditing, DeleteProjectAsksWithNoAsDefaultAndThenRemovesTheProjectWithEverythingOfIt)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    // North is the open project and the one deleted.
    manager->openProject(rowOf(manager, QStringLiteral("North")));
    // Brings the manager back after opening the project, because the delete button and the list
    // used below belong to it.
    QTest::mouseClick(main->cmdProjectManager(), Qt::LeftButton);
    ASSERT_TRUE(manager->isVisible());

    // The rounds run on the same database, so "No" has to come first: it leaves North in place for
    // the second round, which then deletes it. The last field holds the notices a screen reader
    // should be given in that round.
    struct Case { int answer; QStringList projectsAfter; QStringList heard; };
    const Case cases[] = {
        {ui::vbNo, {"North", "Other"}, {}},
        // The list shows the project gone; a screen reader is told.
        {ui::vbYes, {"Other"}, {"Project North deleted."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer == ui::vbYes ? "Yes" : "No");
        // North is selected anew in each round, as the list may have been reloaded since. The
        // dialog starts with the project selected here.
        projectList(manager)->setCurrentRow(rowOf(manager, QStringLiteral("North")));
        // Set up before the dialog opens, so that it is already listening when the deletion is
        // announced.
        test::AccessibleEvents heard;
        ui::TestScript script;
        script.answerMsgBox(c.answer);
        // "No" is followed by a second box saying so, which needs its own answer. "Yes" queues
        // nothing more, because a successful delete shows no further box.
        if (c.answer == ui::vbNo)
            script.answerMsgBox(ui::vbOK);
        // The steps are handed over before the button is clicked. The click opens the dialog and
        // comes back after it has closed, so what is to happen inside must already be waiting.
        inEditingDialog([](frmProjectEditing& d) {
            EXPECT_EQ(d.windowTitle(), "Deleting Project Tool");
            EXPECT_EQ(d.Label1(0)->text(), "Choose Project Name to Delete.");
            EXPECT_EQ(d.SSDBCombo1()->text(), "North");
            // Both projects are offered in the second round too, which shows that the "No" of the
            // first one removed nothing.
            EXPECT_EQ(comboValues(d.SSDBCombo1()), (QStringList{"North", "Other"}));
            EXPECT_FALSE(d.Text1()->isVisible());
            EXPECT_EQ(d.Command1()->text(), "&Delete");
            EXPECT_TRUE(LayoutFits(&d));
            accessKey(&d, Qt::Key_D);
        });
        QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdDeleteProject")), Qt::LeftButton);

        // Fatal on purpose: the next check reads the first box and must not run when none was
        // shown.
        ASSERT_GE(script.shown().size(), 1u);
        expectBox(script.shown()[0], "Are you sure you want to delete project North?",
                  "Warning there is no undo for this command", ui::vbYesNo, 0, ui::vbDefaultButton2);
        if (c.answer == ui::vbNo) {
            ASSERT_EQ(script.shown().size(), 2u);
            expectBox(script.shown()[1], "Delete Canceled", ui::kAppTitle);
            EXPECT_EQ(gCurrentProjectID, north) << "the open project stays open";
        } else {
            EXPECT_EQ(script.shown().size(), 1u) << "a delete says nothing more";
        }
        // Reads the names from the list widget itself, since the database could be right while the
        // manager still shows the old rows.
        QStringList listed;
        for (int r = 0; r < projectList(manager)->count(); ++r)
            listed << projectList(manager)->item(r)->text();
        EXPECT_EQ(str(listed), str(c.projectsAfter)) << "the list is reloaded";
        // The notice may arrive a little after the click has returned, so it is waited for. Where
        // none is expected there is nothing to wait for, and the comparison below simply has to
        // find no notice.
        if (!c.heard.isEmpty()) {
            EXPECT_TRUE(test::waitFor([&] { return !heard.of(QStringLiteral("notice")).isEmpty(); },
                                      QStringLiteral("the deletion said")));
        }
        EXPECT_EQ(heard.of(QStringLiteral("notice")), c.heard);
    }

    // The plots are counted by project, while the three tables below are counted whole. That works
    // because SetUp() gave such rows to plots of North alone, so a single one left over means the
    // delete missed it.
    EXPECT_EQ(count("SELECT count(*) FROM tblProjectManager WHERE ProjectID = ?", {north}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblPlotData WHERE ProjectID = ?", {north}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblVegLayer"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblVegSpecies"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblMineralHorizons"), 0);
    // The N1 of the other project shares its number with two deleted plots and has to survive.
    EXPECT_EQ(count("SELECT count(*) FROM tblPlotData WHERE ProjectID = ?", {other}), 1);
    // The deleted project was the open one: it is forgotten.
    EXPECT_EQ(gCurrentProjectID, 0);
    // Name, recordset and menu must go together with the id. A name or recordset left behind would
    // let the program go on working with a project that no longer exists.
    EXPECT_TRUE(gCurrentProjectName.isEmpty());
    EXPECT_EQ(gFullPlots, nullptr);
    EXPECT_FALSE(main->mnuUtilities()->isEnabled());
}

// All refusals are tried in one showing of the dialog, followed by a name it accepts. This also
// shows that a refusal leaves the dialog usable. The result is then checked in the file, in the
// manager's list and in what the program holds for the open project.
TEST_F(ProjectEditing, RenameProjectRefusesNamesInUseAndLongNamesThenRenamesTheOpenProject)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    manager->openProject(rowOf(manager, QStringLiteral("North")));
    QTest::mouseClick(main->cmdProjectManager(), Qt::LeftButton);
    projectList(manager)->setCurrentRow(rowOf(manager, QStringLiteral("North")));

    // Starts with the closing quote because the name as typed is put in front of it, for example
    // "The Project name 'oTHER" followed by this text.
    const QString inUse = QStringLiteral(
        "' already exists in the database. Choose a new name or if you want to Merge 2 Projects, use the Merge button.");
    // One name that must not be taken. byTab says how the check is set off: by leaving the box
    // with Tab, or by the access key of the rename button.
    struct Refusal { QString typed; bool byTab; QString text; QString title; };
    // The long name runs from A to U, which is 21 letters and so one more than the 20 allowed. It
    // comes twice, once for each way of setting off the check.
    const Refusal refusals[] = {
        {"oTHER", false, "The Project name 'oTHER" + inUse, ui::kAppTitle},
        {"NORTH", false, "The Project name 'NORTH" + inUse, ui::kAppTitle},  // its own name in other letters
        {"", false, "Please make sure the \"Choose Existing Project Name\" is selected and the \"New Project Name\" is entered.",
         "Renaming Project"},
        {"ABCDEFGHIJKLMNOPQRSTU", true, "Please limit the name to 20 characters.", "Invalid Project Name"},
        {"ABCDEFGHIJKLMNOPQRSTU", false, "Please limit the name to 20 characters.", "Invalid Project Name"},  // the access key checks the box too
    };
    // A name with spaces, as the new-project dialog takes it.
    const QString newName = QStringLiteral("Nörd O'Neil 2025");

    // One OK for each of the five refusals and one for the closing message, six in all. The
    // answers are queued before the dialog opens but are used up one by one while it is showing.
    ui::TestScript script;
    for (std::size_t i = 0; i < std::size(refusals); ++i)
        script.answerMsgBox(ui::vbOK);
    script.answerMsgBox(ui::vbOK);
    // The script is captured by reference so that the boxes can be counted while the dialog is
    // still open, after each single attempt.
    inEditingDialog([&](frmProjectEditing& d) {
        EXPECT_EQ(d.windowTitle(), "Renaming Project Tool");
        EXPECT_EQ(d.Label1(0)->text(), "Choose Existing Project Name.");
        EXPECT_EQ(d.Label1(1)->text(), "Enter New Project Name.");
        EXPECT_EQ(d.SSDBCombo1()->text(), "North");
        EXPECT_TRUE(d.Text1()->text().isEmpty());
        EXPECT_TRUE(LayoutFits(&d));
        EXPECT_EQ(str(d.Text1()->accessibleName()), "Enter New Project Name.");
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.typed.toStdString());
            // The count before the attempt is kept so that each one can be shown to add exactly
            // one box. This matters for the long name with the access key, where a check on
            // leaving the box and a check by the button could otherwise both speak up.
            const std::size_t before = script.shown().size();
            typeInto(d.Text1(), r.typed);
            if (r.byTab)
                QTest::keyClick(d.Text1(), Qt::Key_Tab);
            else
                accessKey(&d, Qt::Key_N);  // "Re&name"
            ASSERT_EQ(script.shown().size(), before + 1);
            expectBox(script.shown().back(), r.text, r.title);
            EXPECT_TRUE(d.isVisible());
            // After a refused name the focus has to be in the name box, ready for correction. The
            // empty name is left out of this check.
            if (!r.typed.isEmpty()) {
                EXPECT_EQ(QApplication::focusWidget(), d.Text1());
            }
        }
        // The accepted name has an umlaut, blanks and an apostrophe. It must reach the database
        // unchanged, so the apostrophe may not end the SQL text early.
        typeInto(d.Text1(), newName);
        accessKey(&d, Qt::Key_N);
    });
    QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdRename")), Qt::LeftButton);

    ASSERT_EQ(script.shown().size(), std::size(refusals) + 1);
    expectBox(script.shown().back(), "Rename completed successfully.", "Project Manager");
    // Looked up by id: the same project must now carry the new name. The count below stays at two,
    // so the rename changed a row and did not add one.
    EXPECT_EQ(db::Database::open(path)->scalar("SELECT ProjectName FROM tblProjectManager WHERE ProjectID = ?", {north}).toString(),
              newName);
    EXPECT_EQ(count("SELECT count(*) FROM tblProjectManager"), 2);
    EXPECT_GE(rowOf(manager, newName), 0) << "the list is reloaded";
    // The program holds the name twice, in the global and in the open recordset. Both have to
    // follow without the project being opened again.
    EXPECT_EQ(gCurrentProjectName, newName) << "the open project goes by its new name at once";
    EXPECT_EQ(gFullPlots->value("ProjectName").toString(), newName);
}

// --- Plots ----------------------------------------------------------------------------

TEST_F(ProjectEditing, RenamePlotActsOnThePlotOfTheChosenKindAndRecountsTheOpenForm)
{
    // The site form stays open on plot 1 of 3 through all the renames, so that its navigator can
    // be compared at the end.
    site::SiteForm* site = openNorthOnSite();
    ASSERT_NE(site, nullptr);
    ASSERT_EQ(site->lblDataNavigator()->text(), "   Plot 1 of 3");
    // From A to P there are 16 letters, one more than the 15 a plot number may have.
    const QString sixteen = QStringLiteral("ABCDEFGHIJKLMNOP");

    // The answers to the boxes, in the order they come: "Yes", "No", "OK",
    // "=text" for the input box, "cancel" for its Cancel.
    struct Case {
        // Each case works on what the one before it left in the database. Once N2 has become N2'ü,
        // the later cases expect it under that number, so cases cannot be reordered or dropped
        // without changing the expected lists.
        const char* name;
        bool ground;
        QString number, newNumber;
        QStringList answers;
        QStringList boxes;  // texts shown, in order
        bool staysOpen;     // refused: the dialog stays with what was typed
        QStringList fullAfter, groundAfter;
    };
    // The start of the question without the number, so that a case completes it with the old one,
    // as in "N1?". The loop below also uses it to tell questions from notices.
    const QString sure = QStringLiteral("Are you sure you want to Rename Plot Number ");
    const QString exists = QStringLiteral("This PlotNumber already exists please choose a different PlotNumber.");
    const QString tooLong = QStringLiteral("Name can only be 15 characters long. Please enter new name.");
    // Eight letters that are sixteen characters once composed, as stored.
    const QString composedLonger = QString(8, QChar(0xFB2A));
    // The new number is checked before the question.
    const Case cases[] = {
        {"a duplicate of its own kind", false, "N1", "n3", {"OK"}, {exists}, true, {"N1", "N2", "N3"}, {"N1", "G2"}},
        {"No to the question", false, "N1", "X1", {"No"}, {sure + "N1?"}, false, {"N1", "N2", "N3"}, {"N1", "G2"}},
        {"Cancel in the input box", false, "N2", sixteen, {"cancel"}, {tooLong}, true, {"N1", "N2", "N3"}, {"N1", "G2"}},
        {"longer once composed", false, "N2", composedLonger, {"cancel"},
         {"Name can only be 15 characters long. Once its characters are composed, as it is stored, this one is 16 "
          "characters long. Please enter new name."},
         true, {"N1", "N2", "N3"}, {"N1", "G2"}},
        {"too long, then a number with an apostrophe", false, "N2", sixteen, {"=N2'ü", "Yes", "OK"},
         {tooLong, sure + "N2?", "Plot number successfully renamed."}, false, {"N1", "N2'ü", "N3"}, {"N1", "G2"}},
        {"a ground plot to a full plot's number", true, "N1", "n3", {"OK"}, {exists}, true, {"N1", "N2'ü", "N3"},
         {"N1", "G2"}},
        {"a full plot to a ground plot's number", false, "N3", "G2", {"OK"}, {exists}, true, {"N1", "N2'ü", "N3"},
         {"N1", "G2"}},
        {"a ground plot to a number no plot has", true, "N1", "G3", {"Yes", "OK"}, {sure + "N1?", "Plot number successfully renamed."},
         false, {"N1", "N2'ü", "N3"}, {"G3", "G2"}},
        {"a number no plot of the kind has", true, "N2", "N9", {"OK"},
         {"There is no GIF Form plot numbered N2 in this project."}, false, {"N1", "N2'ü", "N3"}, {"G3", "G2"}},
    };
    // One case traced: N2 with sixteen letters first brings the length message. The input box
    // answers "N2'ü", the question is answered "Yes" and the success message "OK". That makes
    // three boxes, the dialog closes, and the list reads N1, N2'ü, N3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TestScript script;
        // Turns the words of the case into queued answers, in the order the boxes will come. For
        // the input box the leading "=" is cut off and the rest is what gets typed.
        for (const QString& answer : c.answers) {
            if (answer == u"Yes")
                script.answerMsgBox(ui::vbYes);
            else if (answer == u"No")
                script.answerMsgBox(ui::vbNo);
            else if (answer == u"OK")
                script.answerMsgBox(ui::vbOK);
            else if (answer == u"cancel")
                script.cancelInput();
            else
                script.answerInput(answer.mid(1));
        }
        // Runs while the dialog is open. It checks the captions, picks the kind, fills in both
        // numbers and presses the button, and closes the dialog itself if it is still there.
        inEditingDialog([&](frmProjectEditing& d) {
            EXPECT_EQ(d.windowTitle(), "Rename Plot Number");
            EXPECT_EQ(d.Label1(0)->text(), "Choose Plot Number to Rename.");
            EXPECT_EQ(d.Label1(1)->text(), "Enter new Plot Number.");
            EXPECT_EQ(d.lblLoad()->text(), "Choose Plots from Long or GIF forms");
            EXPECT_EQ(d.SSDBCombo1()->rows(), 0) << "empty until a kind is chosen";
            // The kind decides which plots the list holds, so it is chosen before the number. GIF
            // stands for the ground plots and Long Form for the full ones.
            QTest::mouseClick(c.ground ? d.optGIF() : d.optLongForm(), Qt::LeftButton);
            EXPECT_EQ(str(comboValues(d.SSDBCombo1())), str(plotNumbers(c.ground)));
            EXPECT_TRUE(LayoutFits(&d));
            // The number is typed and not picked, which makes it possible to ask for one that is
            // not in the list, such as N2 among the ground plots.
            typeIntoCombo(d.SSDBCombo1(), c.number);
            typeInto(d.Text1(), c.newNumber);
            QTest::keyClick(d.Text1(), Qt::Key_Tab);  // no project-name rule on a plot number
            // Even the sixteen letters pass without a box here. For a plot number the checks start
            // with the button, unlike the project name, which is checked on leaving the box.
            EXPECT_EQ(script.shown().size(), 0u);
            QTest::mouseClick(d.Command1(), Qt::LeftButton);
            // A refused number keeps the dialog open for another try. "No" to the question and a
            // number that no plot of the kind has both close it.
            EXPECT_EQ(d.isVisible(), c.staysOpen);
            if (d.isVisible()) {
                EXPECT_EQ(str(d.Text1()->text()), str(c.newNumber)) << "what was typed stays";
                // A dialog that stayed open has to be closed here, or the menu choice that opened
                // it would not return.
                QTest::mouseClick(d.cmdReturn(), Qt::LeftButton);
            }
        });
        chooseFromUtilities(Qt::Key_R);  // "&Rename Plot"

        expectBoxes(script, c.boxes, "Rename Plot Number");
        // The question about the rename must have its second button as default, so that a hasty
        // Enter does not rename. The notices have a single button and are passed over.
        for (const ui::ShownBox& box : script.shown())
            if (box.text.startsWith(sure)) {
                EXPECT_EQ(box.defaultButton, ui::vbDefaultButton2);
            }
        // Both kinds are read back after each case, since a rename of one kind must leave a plot
        // with the same number in the other kind alone.
        EXPECT_EQ(str(plotNumbers(false)), str(c.fullAfter));
        EXPECT_EQ(str(plotNumbers(true)), str(c.groundAfter));
    }
    // The renamed plot keeps its rows, and no plot number parts contradict its new number.
    EXPECT_EQ(childRows("N1", false), 2);
    // The ground N1 is now G3 and still has its species and its horizon, 1 + 1. They belong to the
    // plot's id, which a rename does not touch.
    EXPECT_EQ(childRows("G3", true), 2);
    EXPECT_EQ(count("SELECT count(*) FROM tblPlotData WHERE PlotNumber = 'N2''ü' AND PSPRegion IS NULL"), 1);
    // The form has not moved: it still shows the first of three full plots, with its number.
    // Renaming the ground N1 must not show up on it.
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 1 of 3");
    EXPECT_EQ(site->Text1(23)->text(), "N1");
}

// Plot numbers and project names are stored without the blanks typed around
// them and the format characters typed anywhere in them; one that only those
// or letter case (of any letter) tell from a stored one (also one stored with
// a blank before they were trimmed) is refused as existing.
TEST_F(ProjectEditing, RenamesStoreWhatIsTypedTrimmedAndRefuseLookAlikes)
{
    {
        // These rows are written before the program starts, so that it meets them when it opens
        // the file. East gets a trailing blank like N4, and the third name begins with a letter
        // outside ASCII, to test letter case beyond A to Z.
        const db::DatabasePtr db = db::Database::open(path);
        addPlot(*db, north, QStringLiteral("N4 "), false);
        addProject(*db, QStringLiteral("East "));
        addProject(*db, QStringLiteral("\u00C4rger"));
    }
    site::SiteForm* site = openNorthOnSite();
    ASSERT_NE(site, nullptr);
    const QString sure = QStringLiteral("Are you sure you want to Rename Plot Number ");
    const QString exists = QStringLiteral("This PlotNumber already exists please choose a different PlotNumber.");
    const QString renamed = QStringLiteral("Plot number successfully renamed.");
    // The rows build on each other. N2 becomes X2 in the second row, so "x2 " is refused in the
    // third. Later N3 becomes X and 2 with a no-break space between, stored with a plain blank,
    // and the same with a thin space is then refused as a duplicate of it.
    const struct {
        QString number, newNumber;
        QStringList boxes, fullAfter;
    } plots[] = {
        // N4 was stored with a blank by an earlier build; opening the file
        // trimmed it.
        // A number refused is refused before the question, and the dialog
        // stays with it.
        {"N2", " n4", {exists}, {"N1", "N2", "N3", "N4"}},
        {"N2", " X2  ", {sure + "N2?", renamed}, {"N1", "X2", "N3", "N4"}},
        {"N3", "x2 ", {exists}, {"N1", "X2", "N3", "N4"}},
        {"N3", "\u200Bn4\u200B", {exists}, {"N1", "X2", "N3", "N4"}},
        {"N3", "n\u200B4", {exists}, {"N1", "X2", "N3", "N4"}},
        {"N3", "\u200FN\u00AD4\u200E", {exists}, {"N1", "X2", "N3", "N4"}},
        // Default-ignorable characters beyond the format characters, and a
        // blank of another kind inside.
        {"N3", "N\u034F4\uFE0F", {exists}, {"N1", "X2", "N3", "N4"}},
        {"N3", "N4\u3164", {exists}, {"N1", "X2", "N3", "N4"}},
        {"N3", "X\u00A02", {sure + "N3?", renamed}, {"N1", "X2", "X 2", "N4"}},
        {"N1", "x\u20092", {exists}, {"N1", "X2", "X 2", "N4"}},
        // A control character pasted goes; a character drawn as a blank is one.
        {"N1", "\u007Fn\u00014\u009F", {exists}, {"N1", "X2", "X 2", "N4"}},
        {"N1", "x\u28002", {exists}, {"N1", "X2", "X 2", "N4"}},
        {"N4", "N4", {sure + "N4?", renamed}, {"N1", "X2", "X 2", "N4"}},
    };
    // The last row renames N4 to N4 and goes through, since a plot's own number does not count as
    // taken.
    for (const auto& c : plots) {
        SCOPED_TRACE(str(c.number + " to " + c.newNumber));
        // A refusal shows one box, while an accepted number shows the question and the success
        // message. The number of expected boxes therefore tells which of the two a row is.
        const bool refused = c.boxes.size() == 1;
        ui::TestScript script;
        // "Yes" is queued only if the question will come. Queued for a refusal, it would answer
        // the wrong box and leave the OK unused.
        if (!refused)
            script.answerMsgBox(ui::vbYes);
        script.answerMsgBox(ui::vbOK);
        inEditingDialog([&](frmProjectEditing& d) {
            QTest::mouseClick(d.optLongForm(), Qt::LeftButton);
            typeIntoCombo(d.SSDBCombo1(), c.number);
            typeInto(d.Text1(), c.newNumber);
            QTest::mouseClick(d.Command1(), Qt::LeftButton);
            if (refused) {
                // The box keeps the text exactly as typed, blanks and unseen characters included.
                // They are taken out for comparing and storing, not in the field.
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(str(d.Text1()->text()), str(c.newNumber)) << "what was typed stays";
                QTest::mouseClick(d.cmdReturn(), Qt::LeftButton);
            }
        });
        chooseFromUtilities(Qt::Key_R);  // "&Rename Plot"
        expectBoxes(script, c.boxes, "Rename Plot Number");
        EXPECT_EQ(str(plotNumbers(false)), str(c.fullAfter));
    }

    QTest::mouseClick(main->cmdProjectManager(), Qt::LeftButton);
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_TRUE(manager && manager->isVisible());
    // Other is the project being renamed, so each look-alike below clashes with a name that
    // belongs to a different project.
    projectList(manager)->setCurrentRow(rowOf(manager, QStringLiteral("Other")));
    const QString inUse = QStringLiteral(
        "' already exists in the database. Choose a new name or if you want to Merge 2 Projects, use the Merge button.");
    ui::TestScript script;
    // Six look-alikes are refused and the seventh name is accepted, with one OK box for each.
    for (int i = 0; i < 7; ++i)
        script.answerMsgBox(ui::vbOK);
    inEditingDialog([&](frmProjectEditing& d) {
        // All six are tried in the same dialog. Each refusal has to leave it open, or the next
        // name would have nowhere to go.
        for (const QString& lookAlike : {QStringLiteral(" north "), QStringLiteral("EAST"), QStringLiteral("\uFEFFEast\u2060"),
                                         QStringLiteral("Ea\u034Fst"), QStringLiteral("\u00E4rger"),
                                         QStringLiteral("E\u0001ast\u007F")}) {
            typeInto(d.Text1(), lookAlike);
            accessKey(&d, Qt::Key_N);  // "Re&name"
            EXPECT_TRUE(d.isVisible()) << str(lookAlike);
        }
        typeInto(d.Text1(), QStringLiteral("  South  "));
        accessKey(&d, Qt::Key_N);
    });
    QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdRename")), Qt::LeftButton);
    QStringList shown;
    for (const ui::ShownBox& box : script.shown())
        shown << box.text;
    // The messages show the name as it would be stored, with outer blanks and unseen characters
    // gone but the typed letter case kept: " north " is reported as 'north'.
    EXPECT_EQ(str(shown), str(QStringList{"The Project name 'north" + inUse, "The Project name 'EAST" + inUse,
                                          "The Project name 'East" + inUse, "The Project name 'East" + inUse,
                                          "The Project name '\u00E4rger" + inUse, "The Project name 'East" + inUse,
                                          "Rename completed successfully."}));
    QStringList names;
    for (const auto& row : db::Database::open(path)->query("SELECT ProjectName FROM tblProjectManager ORDER BY ProjectID"))
        names << row[0].toString();
    // In the order of the ids, South stands where Other was. East has lost its trailing blank
    // although it was not edited in this test.
    EXPECT_EQ(str(names), str(QStringList{"North", "South", "East", "\u00C4rger"}));
}

// Twins an earlier build stored (numbers only blanks tell apart) stay as
// they are when the file is opened, but for one of them, trimmed, through
// which a typed number finds them; the question names a twin with its place
// on the forms. When that plot is renamed or deleted, another of them takes
// its place: a number they share is still refused.
TEST_F(ProjectEditing, TwinsStoredEarlierStayFoundWhenThePlotTheyAreFoundByGoes)
{
    {
        // Together with the N3 from SetUp() these make three plots that differ in blanks and
        // letter case alone. They come last in PlotID order, so the three stand at places 3, 4 and
        // 5.
        const db::DatabasePtr db = db::Database::open(path);
        addPlot(*db, north, QStringLiteral("n3 "), false);
        addPlot(*db, north, QStringLiteral(" N3 "), false);
    }
    site::SiteForm* site = openNorthOnSite();
    ASSERT_NE(site, nullptr);
    // Opening the file changed none of them: plain N3 already serves as the trimmed one, so its
    // twins keep their blanks.
    EXPECT_EQ(str(plotNumbers(false)), str(QStringList{"N1", "N2", "N3", "n3 ", " N3 "}));
    const QString exists = QStringLiteral("This PlotNumber already exists please choose a different PlotNumber.");
    const QString pick = QStringLiteral("More than one Long Form plot of this project is numbered %1 (blanks around a "
                                        "number, characters that cannot be seen in it, the kind of blank between its "
                                        "characters and its letter case do not tell numbers apart). Please pick the plot "
                                        "from the list.");
    // The steps run one after another on the same database. Deleting N3 leaves "n3 " trimmed to n3
    // in its place. Renaming that to X3 leaves " N3 " trimmed to N3, which still blocks the number
    // in the last step.
    const struct {
        const char* name;
        Qt::Key item;  // "&Delete Plot" or "&Rename Plot"
        QString number, newNumber;
        // Rows count from 0 and places on the form from 1, so row 2 is "Plot 3 of 5" at first and
        // "Plot 3 of 4" after the delete.
        int pickedRow;  // the row picked once asked to; -1: not asked
        QStringList boxes;
        QStringList fullAfter;
    } steps[] = {
        {"the trimmed one, typed, picked and deleted", Qt::Key_D, "N3", {}, 2,
         {pick.arg("N3"), "Are you sure you want to delete Plot Number N3 (Long Form, Plot 3 of 5)?",
          "Plot number successfully deleted."},
         {"N1", "N2", "n3", " N3 "}},
        {"its twin refused", Qt::Key_R, "N1", " n3", -1, {exists}, {"N1", "N2", "n3", " N3 "}},
        {"the next one renamed", Qt::Key_R, "n3", "X3", 2,
         {pick.arg("n3"), "Are you sure you want to Rename Plot Number n3 (Long Form, Plot 3 of 4)?",
          "Plot number successfully renamed."},
         {"N1", "N2", "X3", "N3"}},
        {"the last twin refused", Qt::Key_R, "N2", "N3\u200B", -1, {exists}, {"N1", "N2", "X3", "N3"}},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.name);
        ui::TestScript script;
        // Each expected box gets its answer by its text: "Yes" for the question and OK for the
        // request to pick, the refusal and the success message.
        for (int i = 0; i < c.boxes.size(); ++i)
            script.answerMsgBox(c.boxes[i].startsWith("Are you sure") ? ui::vbYes : ui::vbOK);
        inEditingDialog([&](frmProjectEditing& d) {
            QTest::mouseClick(d.optLongForm(), Qt::LeftButton);
            typeIntoCombo(d.SSDBCombo1(), c.number);
            // A delete has no new number, and the box for it is left alone then.
            if (!c.newNumber.isEmpty())
                typeInto(d.Text1(), c.newNumber);
            QTest::mouseClick(d.Command1(), Qt::LeftButton);
            // A typed number shared by several plots is not acted on. The first press brings the
            // request to pick and the dialog stays. Picking the row settles which plot is meant,
            // so the second press goes on to the question.
            if (c.pickedRow >= 0) {
                ASSERT_TRUE(d.isVisible());
                pickComboRow(d.SSDBCombo1(), c.pickedRow);
                QTest::mouseClick(d.Command1(), Qt::LeftButton);
            } else if (d.isVisible()) {
                QTest::mouseClick(d.cmdReturn(), Qt::LeftButton);
            }
        });
        chooseFromUtilities(c.item);
        // Compares texts without titles, because the steps mix deleting and renaming and the two
        // dialogs have different titles.
        EXPECT_EQ(str(shownTexts(script)), str(c.boxes));
        EXPECT_EQ(str(plotNumbers(false)), str(c.fullAfter));
    }
}

TEST_F(ProjectEditing, DeletePlotRemovesOnlyThePlotOfTheChosenKindAndTheNavigatorIsCountedAgain)
{
    site::SiteForm* site = openNorthOnSite();
    ASSERT_NE(site, nullptr);
    // Starts from the last plot, so that a recount can be seen: "No" leaves the form at 3 of 3,
    // while the first real delete puts it at 1 of 2.
    QTest::mouseClick(site->cmdMoveLast(), Qt::LeftButton);
    ASSERT_EQ(site->lblDataNavigator()->text(), "   Plot 3 of 3");

    // As with the renames, each case starts from what the last one left. The full N1 is gone after
    // the second case, and from then on N2 is the first full plot.
    struct Case {
        const char* name;
        bool ground;
        QString number;
        std::vector<int> answers;
        QStringList boxes;
        QStringList fullAfter, groundAfter;
        QString navigator;
    };
    const QString sure = QStringLiteral("Are you sure you want to delete Plot Number ");
    const Case cases[] = {
        {"No to the question", false, "N1", {ui::vbNo}, {sure + "N1?"}, {"N1", "N2", "N3"}, {"N1", "G2"}, "   Plot 3 of 3"},
        {"the full plot N1", false, "N1", {ui::vbYes, ui::vbOK}, {sure + "N1?", "Plot number successfully deleted."},
         {"N2", "N3"}, {"N1", "G2"}, "   Plot 1 of 2"},
        {"a number that no full plot has", false, "Q7", {ui::vbOK}, {"There is no Long Form plot numbered Q7 in this project."},
         {"N2", "N3"}, {"N1", "G2"}, "   Plot 1 of 2"},
        {"a ground plot", true, "G2", {ui::vbYes, ui::vbOK}, {sure + "G2?", "Plot number successfully deleted."},
         {"N2", "N3"}, {"N1"}, "   Plot 1 of 2"},
        // Told what to choose; the dialog stays for the choice.
        {"nothing chosen", false, "", {ui::vbOK}, {"Please choose the plot number to delete."}, {"N2", "N3"}, {"N1"},
         "   Plot 1 of 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TestScript script;
        for (int a : c.answers)
            script.answerMsgBox(a);
        inEditingDialog([&](frmProjectEditing& d) {
            EXPECT_EQ(d.windowTitle(), "Delete Plot Number");
            EXPECT_EQ(d.Label1(0)->text(), "Choose Plot Number to Delete.");
            EXPECT_FALSE(d.Text1()->isVisible());
            EXPECT_FALSE(d.cmdLookup()->isVisible());
            EXPECT_TRUE(LayoutFits(&d));
            // The kind by its option button, the number typed.
            QTest::mouseClick(c.ground ? d.optGIF() : d.optLongForm(), Qt::LeftButton);
            // For the last case this types nothing, so the button is pressed without a plot
            // chosen.
            typeIntoCombo(d.SSDBCombo1(), c.number);
            accessKey(&d, Qt::Key_D);
            // Here the dialog is still open and must be closed by hand. In the other cases it has
            // closed by itself, also for the number Q7 that no full plot has.
            if (c.number.isEmpty()) {
                EXPECT_TRUE(d.isVisible());
                QTest::mouseClick(d.cmdReturn(), Qt::LeftButton);
            }
        });
        chooseFromUtilities(Qt::Key_D);  // "&Delete Plot"

        expectBoxes(script, c.boxes, "Delete Plot Number");
        // Picks out the cases in which the question was asked: those with two answers, and the
        // single "No". A single OK belongs to a notice, which has no second button to check.
        if (c.answers.size() > 1 || c.answers == std::vector<int>{ui::vbNo}) {
            EXPECT_EQ(script.shown()[0].defaultButton, ui::vbDefaultButton2);
        }
        EXPECT_EQ(str(plotNumbers(false)), str(c.fullAfter));
        EXPECT_EQ(str(plotNumbers(true)), str(c.groundAfter));
        EXPECT_EQ(site->lblDataNavigator()->text(), c.navigator);
        // The program's own count covers full plots alone, so deleting the ground plot G2 leaves
        // it at 2.
        EXPECT_EQ(gFullPlotCount, c.fullAfter.size());
    }
    // The ground-inspection N1 keeps its rows; the full N1's are gone.
    EXPECT_EQ(childRows("N1", true), 2);
    // The one species and the one horizon left are those of the ground N1. The totals would be 0
    // if the delete had gone by number and ignored the kind.
    EXPECT_EQ(count("SELECT count(*) FROM tblVegSpecies"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblMineralHorizons"), 1);
    // The form shows N2, the new first plot, and the main window must show the same plot id as the
    // form.
    EXPECT_EQ(site->Text1(23)->text(), "N2");
    EXPECT_EQ(main->txtPlotID()->text(), site->txtPlotID()->text());
    EXPECT_TRUE(main->mnuUtilities()->isEnabled()) << "the site form leaves the menu on, and so does the dialog";

    // With the last full plot gone the project has none: the forms other
    // than the site form wait for a first plot again.
    for (const char* number : {"N2", "N3"}) {
        // Both numbers are deleted in the same way, a question and a success message each. The
        // script is made anew for each, so answers cannot carry over.
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
        inEditingDialog([number](frmProjectEditing& d) {
            QTest::mouseClick(d.optLongForm(), Qt::LeftButton);
            typeIntoCombo(d.SSDBCombo1(), number);
            accessKey(&d, Qt::Key_D);
        });
        main->mnuDeletePlot()->trigger();
    }
    // With no full plot left, the navigator, the flag, the soil button and the main window's plot
    // id must all agree, even though North still has its ground plot N1.
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 0 of 0");
    EXPECT_TRUE(gNoPlotsYet);
    EXPECT_FALSE(main->cmdSoil()->isEnabled());
    EXPECT_TRUE(main->txtPlotID()->text().isEmpty());
}

// --- pH method ------------------------------------------------------------------------

TEST_F(ProjectEditing, PhMethodIsCheckedWrittenIntoThePlotAndCaptionsTheGrid)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    manager->openProject(rowOf(manager, QStringLiteral("North")));
    // Moves the open recordset to N2. ChoosePhMethod() is given that recordset and works on the
    // plot it stands on, so the position must hold until the end of the test.
    ASSERT_TRUE(gFullPlots->findFirst("PlotNumber = ?", {QStringLiteral("N2")}));
    // The bookmark is used as the PlotID in the queries below, which read the same plot back from
    // the file.
    const qint64 n2 = gFullPlots->bookmark();
    // Gives the organic field a code, so that the dialog has something to start with and the
    // "(blank)" choice something to clear.
    gFullPlots->writeField("pHMethodCodeOrganic", QStringLiteral("W"));
    // Returns the stored value itself and not a text, because a field that is null has to be told
    // apart from one holding an empty string. The field name goes into the SQL as text, since a
    // column cannot be bound as a parameter.
    const auto stored = [&](const char* field) {
        return db::Database::open(path)->scalar(QStringLiteral("SELECT %1 FROM tblPlotData WHERE PlotID = ?").arg(field), {n2});
    };

    // Organic: over-long codes are refused, on leaving the box and by the
    // access key; "(blank)" then stores no code.
    {
        ui::TestScript script;
        // One OK for each of the two refusals. Choosing a code shows no box.
        script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
        inEditingDialog([&](frmProjectEditing& d) {
            EXPECT_EQ(d.windowTitle(), "pH Method for Organic Horizons/Layers");
            EXPECT_EQ(d.Label1(0)->text(), "Enter the pH method.");
            EXPECT_EQ(d.Command1()->text(), "&OK");
            EXPECT_FALSE(d.cmdReturn()->isVisible());
            EXPECT_EQ(d.width(), ui::twipsToPixels(5000));
            ui::DataCombo* combo = d.SSDBCombo1();
            EXPECT_EQ(combo->text(), "W") << "the plot's code";
            // Fatal because the cells of the first row are read next. The five rows are "(blank)"
            // and the codes W, C, K and F.
            ASSERT_GE(combo->rows(), 5);
            // The first column holds the code that is stored and the second what it means, so the
            // "(blank)" row has an empty code.
            EXPECT_EQ(combo->list().cell(0, 0), "");
            EXPECT_EQ(combo->list().cell(0, 1), "(blank)");
            EXPECT_EQ(comboValues(combo).mid(1), (QStringList{"W", "C", "K", "F"}));
            EXPECT_EQ(combo->columnCaption(0), "Code");
            EXPECT_TRUE(LayoutFits(&d));

            // Four letters, one more than a code may have.
            typeIntoCombo(combo, "WXYZ");
            QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
            ASSERT_EQ(script.shown().size(), 1u);
            expectBox(script.shown()[0], "Please limit your entry to 3 characters.", "Invalid Data Entry", ui::vbOKOnly,
                      ui::vbCritical);
            // The focus is asked for this way because it lies on a widget inside the combo and not
            // on the combo itself.
            EXPECT_TRUE(combo->isAncestorOf(QApplication::focusWidget()));
            accessKey(&d, Qt::Key_O);
            EXPECT_EQ(script.shown().size(), 2u);
            EXPECT_TRUE(d.isVisible());

            // F4, up to the first row, Enter: the "(blank)" row.
            typeIntoCombo(combo, "W");
            QTest::keyClick(combo->lineEdit(), Qt::Key_F4);
            ASSERT_TRUE(combo->isDroppedDown());
            // W is the second row, right below "(blank)", so one step up reaches the first.
            QTest::keyClick(combo->popup()->view(), Qt::Key_Up);
            QTest::keyClick(combo->popup()->view(), Qt::Key_Return);
            EXPECT_EQ(combo->text(), "");
            accessKey(&d, Qt::Key_O);
        });
        const std::optional<QString> chosen = ChoosePhMethod(PhHorizons::Organic, gFullPlots, main.get());
        // Having a value and having an empty one are different answers: an empty text means
        // "(blank)" was chosen, while no value at all means the dialog was closed without
        // choosing.
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, "");
        // An empty choice is stored as null, not as an empty string.
        EXPECT_TRUE(stored("pHMethodCodeOrganic").isNull());
    }

    // Mineral: a picked code is stored in the mineral field only.
    {
        inEditingDialog([](frmProjectEditing& d) {
            EXPECT_EQ(d.windowTitle(), "pH Method for Mineral Horizons/Layers");
            EXPECT_EQ(d.SSDBCombo1()->text(), "");
            typeIntoCombo(d.SSDBCombo1(), "C");
            QTest::mouseClick(d.Command1(), Qt::LeftButton);
        });
        // The code comes back to the caller and is already in the file by then, as the next line
        // reads it from there.
        EXPECT_EQ(ChoosePhMethod(PhHorizons::Mineral, gFullPlots, main.get()), std::optional<QString>("C"));
        EXPECT_EQ(stored("pHMethodCodeMineral").toString(), "C");
        EXPECT_TRUE(stored("pHMethodCodeOrganic").isNull());
        EXPECT_EQ(PhMethodGridCaption(PhHorizons::Mineral, "C"),
                  "MINERAL HORIZONS / LAYERS    pH Method:  C  (Click the pH column to change)");
        // Without a code its place stays empty and the blanks on both sides remain, which is why
        // four stand before the bracket.
        EXPECT_EQ(PhMethodGridCaption(PhHorizons::Organic, ""),
                  "ORGANIC HORIZONS / LAYERS    pH Method:    (Click the pH column to change)");
    }

    // Closed without "&OK": nothing chosen, nothing written.
    inEditingDialog([](frmProjectEditing& d) {
        // A different code is typed before leaving, so that a dialog which stored it anyway would
        // be noticed. Escape may or may not close the window, and it is closed by hand if it is
        // still there.
        typeIntoCombo(d.SSDBCombo1(), "K");
        QTest::keyClick(d.SSDBCombo1()->lineEdit(), Qt::Key_Escape);
        if (d.isVisible())
            d.close();
    });
    EXPECT_EQ(ChoosePhMethod(PhHorizons::Mineral, gFullPlots, main.get()), std::nullopt);
    // Still the C of the block before, so the K typed here was not written.
    EXPECT_EQ(stored("pHMethodCodeMineral").toString(), "C");
}

// --- Failures -----------------------------------------------------------------------------

TEST_F(ProjectEditing, ADatabaseAnotherProgramHoldsRefusesTheEditInPlainWordsAndKeepsEverything)
{
    site::SiteForm* site = openNorthOnSite();
    ASSERT_NE(site, nullptr);
    // Taken once the program has the project open, so that the edit is what runs into it. It keeps
    // out writers and not readers, which lets the helpers below read the file while it is held.
    ForeignLock lock(path, ForeignLock::Keeps::Writers);
    ASSERT_TRUE(lock.held());

    {
        ui::TestScript script;
        // The question comes as usual and is answered "Yes". The refusal shows up when the delete
        // is carried out, and its message takes the OK.
        script.answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
        inEditingDialog([](frmProjectEditing& d) {
            QTest::mouseClick(d.optLongForm(), Qt::LeftButton);
            typeIntoCombo(d.SSDBCombo1(), "N1");
            accessKey(&d, Qt::Key_D);
        });
        main->mnuDeletePlot()->trigger();
        ASSERT_EQ(script.shown().size(), 2u);
        // Only the start of the text is compared. What follows the empty line is the reason given,
        // which the test does not fix word for word.
        EXPECT_TRUE(script.shown()[1].text.startsWith("The plot could not be deleted; nothing was changed.\n\n"))
            << str(script.shown()[1].text);
        EXPECT_FALSE(script.shown()[1].text.contains("DELETE")) << "no SQL for the user";
        EXPECT_EQ(script.shown()[1].icon, ui::vbExclamation);
    }
    // Read while the lock is still held. Both the plot and its rows in other tables are there, so
    // the failed delete did not stop halfway.
    EXPECT_EQ(str(plotNumbers(false)), "N1 | N2 | N3");
    EXPECT_EQ(childRows("N1", false), 2);
    // What the program holds in memory must not run ahead of the file: the count and the navigator
    // still say three plots.
    EXPECT_EQ(gFullPlotCount, 3);
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 1 of 3");

    // A refused project rename keeps the dialog open with what was typed.
    QTest::mouseClick(main->cmdProjectManager(), Qt::LeftButton);
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_NE(manager, nullptr);
    projectList(manager)->setCurrentRow(rowOf(manager, QStringLiteral("North")));
    {
        ui::TestScript script;
        // A single OK is enough, because a project rename asks no question first.
        script.answerMsgBox(ui::vbOK);
        inEditingDialog([&](frmProjectEditing& d) {
            typeInto(d.Text1(), "South");
            accessKey(&d, Qt::Key_N);
            // Checked inside the callback, while the dialog is open, because its staying open with
            // the typed name is part of what is tested. It is then closed through its own button.
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_TRUE(script.shown()[0].text.startsWith("The project could not be renamed; nothing was changed.\n\n"));
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(str(d.Text1()->text()), "South");
            QTest::mouseClick(d.cmdReturn(), Qt::LeftButton);
        });
        QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdRename")), Qt::LeftButton);
    }
    // Released before the last checks. North is still stored under its old name, and the program
    // still goes by that name too.
    lock.release();
    EXPECT_EQ(count("SELECT count(*) FROM tblProjectManager WHERE ProjectName = 'North'"), 1);
    EXPECT_EQ(gCurrentProjectName, "North");
}
