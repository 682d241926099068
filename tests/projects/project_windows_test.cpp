// The project windows inside the real main window: create a database and a
// project, add the first plot through "&Site", go back to the project manager.
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/ShellFixture.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace kalto;
using namespace kalto::test;

namespace {

// Fills and accepts the modal dialog the next exec() shows.
void answerDialog(std::function<void(QDialog&)> fill)
{
    QTimer::singleShot(0, [fill] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        fill(*dialog);
    });
}

void newProject(const QString& name, int type)
{
    answerDialog([name, type](QDialog& d) {
        d.findChild<QLineEdit*>("Text1")->setText(name);
        d.findChild<QRadioButton*>(ui::controlName("Option1", type))->click();
        d.findChild<QPushButton*>("Command1")->click();
    });
}

class ProjectWindows : public ShellTest {
protected:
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
    const qint64 project = gCurrentProjectID;
    ASSERT_NE(project, 0);
    EXPECT_EQ(validationTool.modalShowings(), 1) << "a new project shows the validation tool";
    EXPECT_FALSE(pm->isVisible());
    EXPECT_TRUE(w.cmdSite()->isVisible());
    EXPECT_TRUE(w.cmdSite()->isEnabled());
    EXPECT_TRUE(w.cmdOrlanti()->isEnabled());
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
    EXPECT_FALSE(w.mnuUtilities()->isEnabled());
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
    EXPECT_EQ(validationRows(project), 8);
}
