// The project windows inside the real main window: create a database and a
// project, add the first plot through "&Site", go back to the project manager.
#include "projects/ProjectManager.h"
#include "support/ModalDialog.h"
#include "projects/ProjectWindows.h"
#include "shell/ShellFixture.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace kalto;
using namespace kalto::test;

namespace {

// Fills and accepts the next modal dialog once it is up and takes keys (an
// access key presses its button a moment after the key).
void answerDialog(std::function<void(QDialog&)> fill)
{
    // Heap-allocated with no parent because it has to outlive this call: the function only arms
    // the answer and returns, and the timer fires later, inside the event loop that the modal
    // dialog runs. So the call comes before the click or key that opens the dialog, since that
    // click does not return until the dialog is closed.
    auto* poll = new QTimer;
    poll->setInterval(10);
    auto rounds = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, fill, rounds] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const bool ready = dialog && QApplication::activeWindow() == dialog;  // keys reach it
        // At one tick per 10 ms the first 499 unready ticks return, and the 500th, after about 5
        // seconds, falls through so that a missing dialog fails the test instead of polling on. A
        // dialog that is up but still not the active window by then is filled all the same.
        if (!ready && ++*rounds < 500)
            return;
        // Stopped before the fill, which may run an event loop of its own in which another tick
        // would fill the dialog twice. The deletion is deferred because this lambda belongs to a
        // connection of the timer and is still running.
        poll->stop();
        poll->deleteLater();
        // Inside the lambda a failed ASSERT leaves only the lambda, so the test body carries on
        // and needs its own checks on the result.
        ASSERT_NE(dialog, nullptr) << "no dialog came up";
        fill(*dialog);
    });
    poll->start();
}

void newProject(const QString& name, int type)
{
    // Name and type are captured by value, as the lambda runs after newProject has returned. The
    // type is the index of the Option1 radio button, 0 or 1 in these tests.
    answerDialog([name, type](QDialog& d) {
        d.findChild<QLineEdit*>("Text1")->setText(name);
        d.findChild<QRadioButton*>(ui::controlName("Option1", type))->click();
        d.findChild<QPushButton*>("Command1")->click();
    });
}

class ProjectWindows : public ShellTest {
protected:
    // Queues the file name before triggering the menu, which asks for it at once. The checks are
    // EXPECTs because an ASSERT cannot be used in a function that returns a value; callers assert
    // on the returned pointer before using it.
    frmProjectManager* createDatabase(MdiForm& w)
    {
        ui::TestScript script;
        script.answerFile(dir.filePath("crew.mdb"));
        w.mnuCreateNewDatabase()->trigger();
        auto* pm = ProjectManagerWindow();
        EXPECT_NE(pm, nullptr);
        EXPECT_TRUE(pm && pm->isVisible());
        return pm;
    }
    // Counts through the program's own open connection, so it needs gUserDatabase to be open on
    // the database that holds the project.
    int validationRows(qint64 projectId)
    {
        return gUserDatabase->scalar("SELECT count(*) FROM tblValidation WHERE ProjectID = ?", {projectId}).toInt();
    }
};

}  // namespace

TEST_F(ProjectWindows, FirstPlotOfANewProjectAndBackToTheProjectManager)
{
    MdiForm& w = start();
    frmProjectManager* pm = createDatabase(w);
    ASSERT_NE(pm, nullptr);
    newProject("Crew A", 0);
    QTest::mouseClick(pm->findChild<QPushButton*>("cmdCreateProject"), Qt::LeftButton);
    // Copied because the global follows the open project, while the row count at the end has to
    // ask for this one.
    const qint64 project = gCurrentProjectID;
    ASSERT_NE(project, 0);
    EXPECT_EQ(validationTool.modalShowings(), 1) << "a new project shows the validation tool";
    EXPECT_EQ(validationTool.busyShowings(), 0) << "under the normal pointer";
    EXPECT_FALSE(pm->isVisible());
    // Its frame goes with it: an empty frame left up would come to the front
    // over the forms when the main window is activated again.
    ASSERT_NE(pm->parentWidget(), nullptr);
    EXPECT_FALSE(pm->parentWidget()->isVisible());
    EXPECT_TRUE(w.cmdSite()->isVisible());
    EXPECT_TRUE(w.cmdSite()->isEnabled());
    EXPECT_TRUE(w.cmdOrlanti()->isEnabled());
    // Soil needs a current plot and there is none yet; it is checked again once P1 has been added.
    EXPECT_FALSE(w.cmdSoil()->isEnabled());

    answerDialog([](QDialog& d) {
        QTest::keyClicks(d.findChild<QLineEdit*>("Text2"), "P1");
        d.findChild<QPushButton*>("Command1")->click();
    });
    QTest::mouseClick(w.cmdSite(), Qt::LeftButton);
    ASSERT_NE(gCurrentPlotID, 0);
    EXPECT_EQ(w.txtPlotID()->text(), QString::number(gCurrentPlotID));
    EXPECT_EQ(gFullPlotCount, 1);
    EXPECT_TRUE(w.cmdSoil()->isEnabled());
    EXPECT_EQ(gCurrentFormName, "frmSite1");

    QTest::mouseClick(w.cmdProjectManager(), Qt::LeftButton);
    EXPECT_TRUE(pm->isVisible());
    // The cast gives both sides the same pointer type, as parentWidget() returns a plain QWidget.
    EXPECT_EQ(static_cast<QWidget*>(w.mdiArea()->activeSubWindow()), pm->parentWidget());
    EXPECT_FALSE(w.mnuUtilities()->isEnabled());
    // Counted after the return to the project manager: a type 0 project has 8 rows here, a type 1
    // project 5 in the next test.
    EXPECT_EQ(validationRows(project), 8);
}

TEST_F(ProjectWindows, SiteIndexProjectSavesFiveSwitchesAndCancelledFirstPlotLeavesNone)
{
    MdiForm& w = start();
    frmProjectManager* pm = createDatabase(w);
    ASSERT_NE(pm, nullptr);
    newProject("Stems", 1);
    QTest::mouseClick(pm->findChild<QPushButton*>("cmdCreateProject"), Qt::LeftButton);
    const qint64 project = gCurrentProjectID;
    EXPECT_FALSE(w.cmdCWD()->isVisible());

    answerDialog([](QDialog& d) { d.findChild<QPushButton*>("cmdCancel")->click(); });
    QTest::mouseClick(w.cmdSite(), Qt::LeftButton);
    EXPECT_EQ(gCurrentPlotID, 0);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData").toInt(), 0);
    // isHidden() asks whether the panel itself was hidden, whatever the state of its parents.
    EXPECT_FALSE(w.Picture(1)->isHidden());

    QTest::mouseClick(w.cmdProjectManager(), Qt::LeftButton);
    EXPECT_EQ(validationRows(project), 5);
}

TEST_F(ProjectWindows, ExitWithAnOpenProjectSavesItsSwitches)
{
    MdiForm& w = start();
    frmProjectManager* pm = createDatabase(w);
    ASSERT_NE(pm, nullptr);
    newProject("Crew B", 0);
    QTest::mouseClick(pm->findChild<QPushButton*>("cmdCreateProject"), Qt::LeftButton);
    const qint64 project = gCurrentProjectID;
    w.mnuExit()->trigger();
    // The same 8 rows as after a return to the project manager, here with no plot added and by way
    // of the exit alone.
    EXPECT_EQ(validationRows(project), 8);
}

// "&Utilities" is on while a project is open and nothing in front holds it
// off, whichever window closed last.
TEST_F(ProjectWindows, UtilitiesMenuFollowsTheOpenProjectThroughTheWindows)
{
    MdiForm& w = start();
    QAction* utilities = w.mnuUtilities();
    // Opens About and closes it again, so that each check after it sees the menu state as worked
    // out when a window closes, not just the state left by the previous step.
    const auto about = [&w] {
        answerDialog([](QDialog& d) { d.accept(); });
        w.mnuAbout()->trigger();
    };
    about();
    EXPECT_FALSE(utilities->isEnabled()) << "About before any project";

    frmProjectManager* pm = createDatabase(w);
    ASSERT_NE(pm, nullptr);
    EXPECT_FALSE(utilities->isEnabled()) << "the project manager is in front";
    newProject("Crew A", 0);
    QTest::mouseClick(pm->findChild<QPushButton*>("cmdCreateProject"), Qt::LeftButton);
    ASSERT_NE(gCurrentProjectID, 0);
    EXPECT_TRUE(utilities->isEnabled()) << "a project was created";

    w.activateWindow();
    // The access keys below go to the focus widget, which exists only while a window of the
    // program is active.
    ASSERT_TRUE(kalto::test::activateWindow(&w));
    bool offWhileBuilding = false;
    answerDialog([&](QDialog& d) {
        // Sampled while the dialog is up, since the menu is on again once it has closed; the
        // expectation follows after the wait.
        offWhileBuilding = !utilities->isEnabled();
        QTest::keyClicks(d.findChild<QLineEdit*>("Text2"), "P1");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);  // "&Add/Edit"
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);  // "&Site"
    // Unlike a mouse click, an access key acts a moment later, so the plot may not exist when
    // keyClick returns. The wait also runs the events that open and answer the dialog.
    ASSERT_TRUE(QTest::qWaitFor([] { return gCurrentPlotID != 0; }, kalto::test::kStateBoundMs)) << "the first plot was added";
    EXPECT_TRUE(offWhileBuilding);
    EXPECT_TRUE(utilities->isEnabled()) << "after the plot number builder";
    about();
    EXPECT_TRUE(utilities->isEnabled()) << "About with a project open";

    QTest::mouseClick(w.cmdProjectManager(), Qt::LeftButton);
    EXPECT_FALSE(utilities->isEnabled());
    about();
    EXPECT_FALSE(utilities->isEnabled()) << "About over the project manager";

    // Double-clicking the project opens it again.
    auto* list = pm->findChild<QListWidget*>("List1");
    ASSERT_EQ(list->count(), 1);
    // visualItemRect() is in viewport coordinates, which is why the clicks go to the viewport and
    // not to the list.
    const QPoint entry = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry);
    EXPECT_FALSE(pm->isVisible());
    EXPECT_TRUE(utilities->isEnabled()) << "a project was opened";

    QTest::mouseClick(w.cmdProjectManager(), Qt::LeftButton);
    QTest::mouseClick(pm->findChild<QPushButton*>("cmdChooseDb"), Qt::LeftButton);
    // Choosing another database closes the project, whereas going to the project manager alone, as
    // above, leaves it to be reopened from the list.
    EXPECT_EQ(gCurrentProjectID, 0) << "the project was left";
    EXPECT_FALSE(w.cmdSite()->isVisible());
    EXPECT_FALSE(utilities->isEnabled());
    about();
    EXPECT_FALSE(utilities->isEnabled()) << "About after leaving the project";
}

// Another database opened or created from the main panel of an open project:
// the project manager comes up whole over the main window's client area,
// visible, in front and with the keyboard.
TEST_F(ProjectWindows, ChangingDatabaseFromTheMainPanelShowsTheWholeProjectManager)
{
    MdiForm& w = start();
    ASSERT_TRUE(kalto::test::activateWindow(&w));
    frmProjectManager* first = createDatabase(w);
    ASSERT_NE(first, nullptr);
    newProject("Crew A", 0);
    QTest::mouseClick(first->findChild<QPushButton*>("cmdCreateProject"), Qt::LeftButton);
    ASSERT_NE(gCurrentProjectID, 0);
    const QString other = install.newUserDatabase("other.mdb");

    struct Case {
        const char* what;
        std::function<void(ui::TestScript&)> change;
    };
    // The lambdas capture by reference and run within this test, each with a fresh script passed
    // in by the loop.
    const Case cases[] = {
        {"File > Open Database",
         [&](ui::TestScript& script) {
             script.answerFile(other);
             w.mnuOpenDatabase()->trigger();
         }},
        {"File > Create a New Database",
         [&](ui::TestScript& script) {
             script.answerFile(dir.filePath("fresh.mdb"));
             w.mnuCreateNewDatabase()->trigger();
         }},
    };
    for (const Case& c : cases) {
        // The main panel with the form buttons, as after the validation tool.
        if (gCurrentProjectID == 0) {
            // The first case starts with "Crew A" open. When its change has left no project open,
            // the second makes one in the database now open, named from its index: &c - cases is
            // 1, giving "Crew 1".
            frmProjectManager* pm = ProjectManagerWindow();
            ASSERT_NE(pm, nullptr) << c.what;
            newProject(QStringLiteral("Crew %1").arg(&c - cases), 0);
            QTest::mouseClick(pm->findChild<QPushButton*>("cmdCreateProject"), Qt::LeftButton);
        }
        ASSERT_TRUE(w.Picture(1)->isVisible()) << c.what;
        ASSERT_TRUE(w.cmdSite()->isVisible()) << c.what;
        {
            ui::TestScript script;
            c.change(script);
            EXPECT_EQ(script.failures(), 0) << c.what;
        }
        // Fetched again after the change instead of reusing an earlier pointer, as the window may
        // not be the same object.
        frmProjectManager* pm = ProjectManagerWindow();
        ASSERT_NE(pm, nullptr) << c.what;
        auto* frame = qobject_cast<QMdiSubWindow*>(pm->parentWidget());
        ASSERT_NE(frame, nullptr) << c.what;
        // Lets pending show and layout events through before visibility and geometry are read.
        QApplication::processEvents();
        EXPECT_TRUE(pm->isVisible()) << c.what;
        EXPECT_FALSE(w.Picture(1)->isVisible()) << c.what;
        const QRect client = w.mdiArea()->viewport()->rect();
        // Without this, an empty frame in an empty client area would pass the comparison below.
        // The frame is a child of the viewport, so both rectangles share one origin.
        EXPECT_GT(client.height(), 0) << c.what;
        EXPECT_EQ(frame->geometry(), client) << c.what;
        EXPECT_EQ(w.mdiArea()->activeSubWindow(), frame) << c.what << ": in front";
        // StackingOrder lists from the bottom up, so the last window is the topmost.
        EXPECT_EQ(w.mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), frame) << c.what;
        EXPECT_TRUE(waitFor([&] { return pm->isAncestorOf(QApplication::focusWidget()); },
                            QStringLiteral("the keyboard in the project manager after %1").arg(c.what)))
            << c.what;
        // The frame filling the client area is not enough: the form must also fill the frame
        // inside its borders.
        EXPECT_EQ(pm->size(), frame->contentsRect().size()) << c.what;
    }
}
