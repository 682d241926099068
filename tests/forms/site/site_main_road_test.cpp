// The main road through the real windows: start the program, open a
// database, double-click its project, press "&Site", type an elevation, tab
// out: the elevation is in the database file. On the way, the project
// manager and the site form show whole at the window's opening size
// (screenshots in the build folder's "screenshots"). The same road on a
// database that cannot be written: every refused write is reported, the
// program goes on, and the file is unchanged.

#include "forms/PlotForm.h"
#include "forms/main_road_fixture.h"
#include "forms/site/SiteForm.h"
#include "projects/NewProjectDialog.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectManager.h"
#include "app/Wiring.h"
#include "projects/ProjectWindows.h"
#include "shell/Program.h"
#include "support/LayoutCheck.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

using SiteMainRoad = MainRoadTest;

namespace {

// "&Site" by its access key, which clicks the button a moment later; the
// site form once it is shown, else nullptr.
site::SiteForm* openSiteByAccessKey(MdiForm& w)
{
    QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
    site::SiteForm* site = nullptr;
    const bool shown = QTest::qWaitFor([&site] {
        site = qobject_cast<site::SiteForm*>(LoadedPlotForm(site::kSiteFormName));
        return site && site->isVisible();
    }, kalto::test::kStateBoundMs);
    return shown ? site : nullptr;
}

}  // namespace

TEST_F(SiteMainRoad, ElevationTypedOnTheSiteFormIsInTheDatabase)
{
    const QString path = databaseWithTwelvePlots();
    MdiForm& w = start();
    letTimerRun();  // the code lists
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));

    {
        ui::TestScript script;
        script.answerFile(path);
        w.mnuOpenDatabase()->trigger();
        ASSERT_EQ(script.shown().size(), 1u) << "the file dialog and nothing else";
    }
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->isVisible());
    // At the window's opening size the project manager shows whole, every caption fitting.
    EXPECT_TRUE(LayoutFits(manager));
    EXPECT_FALSE(w.mdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(w.mdiArea()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(saveScreenshot(&w, QStringLiteral("project_manager")).isEmpty());
    auto* list = manager->findChild<QListWidget*>(QStringLiteral("List1"));
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem*> items = list->findItems(QStringLiteral("Road"), Qt::MatchContains);
    ASSERT_EQ(items.size(), 1);
    doubleClick(list->viewport(), list->visualItemRect(items.first()).center());
    ASSERT_NE(gCurrentProjectID, 0);
    EXPECT_EQ(validationTool.modalShowings(), 1) << "an opened project shows the validation tool";
    EXPECT_EQ(gFullPlotCount, 12);
    EXPECT_FALSE(manager->isVisible());

    // The offscreen platform does not hand the activation back after the
    // project manager's wait window; the user's click on the main window does.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));
    QTest::mouseClick(w.cmdSite(), Qt::LeftButton);
    auto* site = qobject_cast<site::SiteForm*>(LoadedPlotForm(site::kSiteFormName));
    ASSERT_NE(site, nullptr) << "\"&Site\" opens the site form";
    EXPECT_TRUE(site->isVisible());
    EXPECT_EQ(gCurrentFormName, "frmSite1");
    EXPECT_EQ(site->Text1(23)->text(), "R01");
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 1 of 12");
    EXPECT_EQ(QApplication::focusWidget(), site->Text1(23));
    // So does the site form.
    ASSERT_TRUE(QTest::qWaitFor([site] { return !site->Timer1()->isActive(); }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(LayoutFits(site));
    EXPECT_FALSE(w.mdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(w.mdiArea()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(saveScreenshot(&w, QStringLiteral("site_form")).isEmpty());

    QLineEdit* elevation = site->Text1(19);
    QTest::mouseClick(elevation, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), elevation);
    QTest::keyClicks(elevation, QStringLiteral("850"));
    QTest::keyClick(elevation, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), elevation);

    // Read back from the file itself.
    const db::DatabasePtr file = db::Database::open(path);
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT Elevation FROM tblPlotData WHERE PlotNumber = 'R01'")).toInt(), 850);
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM tblPlotData WHERE Elevation IS NOT NULL")).toInt(), 1);
}

TEST_F(SiteMainRoad, DatabaseThatCannotBeWrittenSaysSoAndKeepsTheFileUnchanged)
{
    const QString path = databaseWithTwelvePlots();
    const QByteArray before = fileHash(path);
    // As for a user without write permission; tests may run as the
    // superuser, whom permissions do not stop, so the engine opens it so.
    db::DatabasePtr readOnly = db::Database::openReadOnly(path);
    MdiForm& w = start();
    letTimerRun();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));

    openProject(w, path, 1);
    ASSERT_EQ(shownWhileOpening.size(), 2u);
    EXPECT_EQ(shownWhileOpening[1].text, QStringLiteral("The database %1 is read-only: changes cannot be saved.").arg(path));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" (read-only)"))) << w.windowTitle().toStdString();

    site::SiteForm* site = openSiteByAccessKey(w);
    ASSERT_NE(site, nullptr);
    ASSERT_EQ(site->Text1(23)->text(), "R01");

    QLineEdit* elevation = site->Text1(19);
    QTest::mouseClick(elevation, Qt::LeftButton);
    QTest::keyClicks(elevation, QStringLiteral("850"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::keyClick(elevation, Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, QStringLiteral("Your entry for Elevation was not saved.\n\n"
                                                         "The database is read-only: changes cannot be saved."));
    }
    EXPECT_EQ(QApplication::focusWidget(), elevation);
    EXPECT_EQ(elevation->text(), "850");
    QTest::keyClick(elevation, Qt::Key_Escape);
    EXPECT_EQ(elevation->text(), "");
    QTest::keyClick(elevation, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), elevation);

    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::mouseClick(site->cmdNewPlot(), Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, QStringLiteral("The new plot could not be added.\n\n"
                                                         "The database is read-only: changes cannot be saved."));
    }
    EXPECT_TRUE(site->isVisible()) << "the form goes on";
    EXPECT_EQ(site->Text1(23)->text(), "R01");
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 1 of 12");
    EXPECT_FALSE(ProgramEnding());

    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);  // "&Main Menu"
    EXPECT_FALSE(site->isVisible());
    {
        ui::TestScript quiet;  // nothing to say on leaving: nothing was changed
        w.mnuExit()->trigger();
    }
    main.reset();
    readOnly->close();
    readOnly.reset();
    gUserDatabase.reset();
    gFullPlots.reset();
    EXPECT_EQ(fileHash(path), before) << "the file is unchanged";
}

// "&Main Menu" by its access key hides the site form; what the user types
// next reaches no box of the hidden form and nothing is written.
TEST_F(SiteMainRoad, KeysTypedAfterTheSiteFormIsHiddenAreNotStored)
{
    const QString path = databaseWithTwelvePlots();
    MdiForm& w = startWithProject(path);
    ASSERT_FALSE(HasFatalFailure());
    const db::DatabasePtr file = db::Database::open(path);
    const QString before = file->query(QStringLiteral("SELECT group_concat(quote(FieldNumber)) FROM tblPlotData"))[0][0].toString();

    site::SiteForm* site = openSiteByAccessKey(w);
    ASSERT_NE(site, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), site->Text1(23));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);  // "&Main Menu"
    ASSERT_FALSE(site->isVisible());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_FALSE(focus && site->isAncestorOf(focus)) << "the hidden form keeps the focus";
    QWidget* target = focus ? focus : &w;
    QTest::keyClicks(target, QStringLiteral("typed blind"));
    QTest::keyClick(target, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Tab);
    EXPECT_EQ(file->query(QStringLiteral("SELECT group_concat(quote(FieldNumber)) FROM tblPlotData"))[0][0].toString(),
              before);
    EXPECT_TRUE(w.Picture(1)->isVisible()) << "the main menu is shown";
}

// The main window's form buttons follow the project, also once the site
// form, which has buttons of the same names, exists.
TEST_F(SiteMainRoad, MainWindowButtonsFollowTheProjectAfterTheSiteFormWasOpened)
{
    const QString path = databaseWithTwelvePlots();
    MdiForm& w = startWithProject(path);
    ASSERT_FALSE(HasFatalFailure());
    const QList<QPushButton*> formButtons = {w.cmdSoil(), w.cmdVeg(), w.cmdMensuration(),
                                             w.cmdTreeAttributes(), w.cmdCWD(), w.cmdWildlifeHabitat()};
    const auto enabled = [&formButtons] {
        QStringList states;
        for (QPushButton* b : formButtons)
            states << b->objectName() + (b->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
        return states.join(QStringLiteral(", ")).toStdString();
    };
    const std::string allOn = "cmdSoil on, cmdVeg on, cmdMensuration on, cmdTreeAttributes on, cmdCWD on, cmdWildlifeHabitat on";
    const std::string allOff = "cmdSoil off, cmdVeg off, cmdMensuration off, cmdTreeAttributes off, cmdCWD off, cmdWildlifeHabitat off";
    EXPECT_EQ(enabled(), allOn);

    QTest::mouseClick(w.cmdSite(), Qt::LeftButton);
    auto* site = qobject_cast<site::SiteForm*>(LoadedPlotForm(site::kSiteFormName));
    ASSERT_NE(site, nullptr);
    QTest::mouseClick(site->cmdMainMenu(), Qt::LeftButton);
    ASSERT_FALSE(site->isVisible());

    // A new project has no plots: its forms cannot be opened yet.
    QTest::mouseClick(w.cmdProjectManager(), Qt::LeftButton);
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_NE(manager, nullptr);
    test::whenModal<frmNewProject>([](frmNewProject* dialog) {
        QTest::keyClicks(ui::findControl<QLineEdit>(dialog, QStringLiteral("Text1")), QStringLiteral("Empty"));
        QTest::mouseClick(ui::findControl<QRadioButton>(dialog, ui::controlName(QStringLiteral("Option1"), 0)),
                          Qt::LeftButton);
        QTest::mouseClick(ui::findControl<QPushButton>(dialog, QStringLiteral("Command1")), Qt::LeftButton);
    });
    QTest::mouseClick(ui::findControl<QPushButton>(manager, QStringLiteral("cmdCreateProject")), Qt::LeftButton);
    ASSERT_EQ(gCurrentProjectName, "Empty");
    EXPECT_EQ(enabled(), allOff);

    // Its first plot makes them available.
    test::whenModal<frmPlotNumber>([](frmPlotNumber* builder) {
        QTest::keyClicks(ui::findControl<QLineEdit>(builder, QStringLiteral("Text2")), QStringLiteral("E1"));
        QTest::mouseClick(ui::findControl<QPushButton>(builder, QStringLiteral("Command1")), Qt::LeftButton);
    });
    QApplication::setActiveWindow(&w);
    QTest::mouseClick(w.cmdSite(), Qt::LeftButton);
    ASSERT_EQ(gFullPlotCount, 1);
    EXPECT_EQ(enabled(), allOn);
}
