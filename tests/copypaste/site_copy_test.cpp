// The paste window and the site form's copy: what a copy lists, how the
// window's buttons act, and what a paste writes into the plot.

#include "copy_paste_fixture.h"

#include "copypaste/CopyState.h"
#include "forms/PlotForm.h"
#include "forms/site/SiteForm.h"
#include "platform/ui/DataGrid.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "support/DefaultLocale.h"
#include "support/LayoutCheck.h"
#include "support/ModalDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

using SiteCopy = CopyPasteTest;

// Drives the site form and the paste window together: values are seeded in a source plot, the form
// is opened and copied, a target plot is found, and the paste runs from either the form's button
// or the window's. What happened is read from the listed rows, the message boxes shown and the
// stored plot rows. The last copy is state shared by all forms, so the order of copy, find and
// paste decides what is written and where. Snapshots are taken right before a paste, so that a
// comparison covers that paste alone.
QStringList columnCaptions(ui::DataGrid* grid)
{
    QStringList captions;
    for (int c = 0; c < grid->columnCount(); ++c)
        captions << grid->column(c)->caption();
    return captions;
}

TEST_F(SiteCopy, TheWindowListsEveryRowTickedAndSortedByCaption)
{
    setPlot("S1", "SiteSurveyor", "Ann");
    setPlot("S1", "Elevation", 120);
    setPlot("S1", "Zone", "CWH");
    setPlot("S1", "SubstrateWater", 5);
    PlotForm* site = open(w->cmdSite(), "frmSite1");
    ASSERT_NE(site, nullptr);
    // The button is grey until something has been copied; the same button is checked again after
    // the copy.
    EXPECT_FALSE(site->cmdPaste()->isEnabled());
    copy(site);

    copypaste::frmCopyPaste* pasteWindow = window();
    ASSERT_NE(pasteWindow, nullptr);
    EXPECT_TRUE(pasteWindow->isVisible());
    EXPECT_TRUE(pasteWindow->isWindow()) << "a window of its own";
    EXPECT_FALSE(pasteWindow->isModal());
    EXPECT_EQ(pasteWindow->windowTitle(), "Paste Form");
    EXPECT_EQ(pasteWindow->cmdSelectAll()->text(), "Select All");
    EXPECT_EQ(pasteWindow->cmdUnSelectAll()->text(), "Un-Select All");
    EXPECT_EQ(pasteWindow->cmdClose()->text(), "Close");
    EXPECT_EQ(pasteWindow->cmdPaste()->text(), "Paste");
    EXPECT_EQ(pasteWindow->grd()->caption(), "Copying From:");
    EXPECT_EQ(columnCaptions(pasteWindow->grd()), QStringList({"Include", "Field", "Field Name", "Value"}));
    // Each entry reads key|caption|value. The order shows which of the two is sorted: by key
    // SiteSurveyor would come before SubstrateWater, by caption "Substrate Water" comes before
    // "Surveyor".
    EXPECT_EQ(listed(), QStringList({"Elevation|Elevation|120", "SubstrateWater|Substrate Water|5",
                                     "SiteSurveyor|Surveyor|Ann", "Zone|Zone|CWH"}));
    EXPECT_EQ(ticks(), std::vector<bool>(4, true));
    EXPECT_TRUE(site->cmdPaste()->isEnabled());
    EXPECT_TRUE(site->lblCopy()->isHidden()) << "the site copy leaves its label alone";
    EXPECT_EQ(copypaste::gCopyPaste.CopyFrom, "Site");
    // The site form's data lie in the plot row alone. Forms with child rows keep the source plot's
    // key here, to find those rows at the paste.
    EXPECT_EQ(copypaste::gCopyPaste.OldID, 0) << "the site copy takes no child rows";
    EXPECT_TRUE(LayoutFits(pasteWindow));
    EXPECT_FALSE(saveScreenshot(pasteWindow, QStringLiteral("paste_window")).isEmpty());

    // Only the ticks can be changed.
    ui::DataGrid* grid = pasteWindow->grd();
    activate(grid);
    // Columns count from 0, so this double-clicks the Value cell of the first row, Elevation.
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(0, 3).center());
    EXPECT_FALSE(grid->isEditing());
    toggle("Zone");
    // Zone is sorted last, so its tick is the fourth.
    EXPECT_EQ(ticks(), std::vector<bool>({true, true, true, false}));
    // The keyboard: Space on an Include cell.
    QTest::keyClick(grid->view(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(grid->view(), Qt::Key_Space);
    // Ctrl+Home went to the first cell, the Include cell of Elevation, so Space clears the first
    // tick. The fourth is still off from the toggle above.
    EXPECT_EQ(ticks(), std::vector<bool>({false, true, true, false}));

    // A resize keeps the grid inside the window, and never lower than a row.
    pasteWindow->resize(pasteWindow->width(), pasteWindow->height() + 150);
    // QRect's bottom() is the last row of pixels inside the rectangle, top + height - 1, hence the
    // + 1 to get the true edge. A strip of 500 twips stays free below the grid.
    EXPECT_EQ(grid->geometry().bottom() + 1, pasteWindow->height() - ui::twipsToPixels(500));
    pasteWindow->resize(pasteWindow->width(), 40);
    // A window 40 pixels high has no room for the strip and a row as well, so the grid must stop
    // shrinking while it is still taller than its header.
    EXPECT_GT(grid->height(), grid->view()->horizontalHeader()->height());

    click(pasteWindow->cmdClose());
    EXPECT_EQ(window(), nullptr) << "\"Close\" unloads the window with its rows";
}

// The captions differ from the column names here: TransDistrib is listed as "Trans / Distrib.". A
// row without a caption would show an empty middle part and sort to another place.
TEST_F(SiteCopy, RealmClassAndTransDistribAreListedUnderTheirCaptions)
{
    setPlot("S1", "RealmClass", "W");
    setPlot("S1", "TransDistrib", "B");
    setPlot("S1", "Zone", "CWH");
    PlotForm* site = open(w->cmdSite(), "frmSite1");
    ASSERT_NE(site, nullptr);
    copy(site);
    EXPECT_EQ(listed(), QStringList({"RealmClass|Realm Class|W", "TransDistrib|Trans / Distrib.|B", "Zone|Zone|CWH"}))
        << "every row has its Field Name, sorted by it";
}

// Two forms are copied one after the other, and the single paste that follows must be of the
// second kind. Both surveyors are seeded in S1, so a site paste run by mistake would show up as
// SiteSurveyor in T1.
TEST_F(SiteCopy, PasteBeforeAnyCopyDoesNothingAndTheLastCopyChoosesThePaste)
{
    setPlot("S1", "SiteSurveyor", "Ann");
    setPlot("S1", "SoilSurveyor", "Cal");
    const QString before = snapshot("T1");
    // Opens the window without a form and without a copy, so that its "Paste" can be pressed while
    // there is nothing to paste.
    copypaste::ShowPasteWindow(nullptr);
    EXPECT_TRUE(pasteInWindow().empty()) << "nothing copied yet: nothing happens";
    EXPECT_EQ(snapshot("T1"), before);

    PlotForm* site = open(w->cmdSite(), "frmSite1");
    copy(site);
    PlotForm* soil = open(site->switchButton("frmSoil"), "frmSoil");
    copy(soil);
    // The soil copy replaces the site's rows in the window and does not add to them.
    EXPECT_EQ(listed(), QStringList({"SoilSurveyor|Soil Surveyor|Cal"}));
    find(soil, "T1");
    EXPECT_TRUE(pasteInWindow().empty()) << "the target holds no soil data";
    EXPECT_EQ(stored("T1", "SoilSurveyor").toString(), "Cal") << "the soil paste ran";
    EXPECT_TRUE(stored("T1", "SiteSurveyor").isNull());
    EXPECT_EQ(soil->findChild<QLineEdit*>("txtSurveyor")->text(), "Cal") << "the form shows the pasted plot";
    EXPECT_EQ(window(), nullptr);
}

// With no row ticked the paste ends in a message, not in the overwrite question, even though the
// target holds site data. The copy is used up all the same: the button goes grey and the window is
// unloaded.
TEST_F(SiteCopy, UnSelectAllThenPasteWritesNothing)
{
    setPlot("S1", "SiteSurveyor", "Ann");
    setPlot("S1", "Zone", "CWH");
    PlotForm* site = open(w->cmdSite(), "frmSite1");
    copy(site);
    click(window()->cmdUnSelectAll());
    EXPECT_EQ(ticks(), std::vector<bool>(2, false));
    click(window()->cmdSelectAll());
    EXPECT_EQ(ticks(), std::vector<bool>(2, true));
    click(window()->cmdUnSelectAll());
    find(site, "T1");
    // Zone is data that a ticked paste would ask about. It is stored before the snapshot, so the
    // snapshot already includes it.
    setPlot("T1", "Zone", "IDF");
    const QString before = snapshot("T1");
    const std::vector<ui::ShownBox> shown = pasteInWindow({ui::vbOK});
    ASSERT_EQ(shown.size(), 1u) << "T1 holds site data, but nothing would overwrite it: no question";
    EXPECT_EQ(shown[0].text, "No row is ticked in the Paste Form window, so nothing was pasted into Plot Number T1, "
                             "Plot 2 of 4.");
    EXPECT_EQ(snapshot("T1"), before);
    EXPECT_FALSE(site->cmdPaste()->isEnabled());
    EXPECT_TRUE(site->lblCopy()->isHidden());
    EXPECT_EQ(window(), nullptr) << "the site paste unloads the window";
}

// The date is 4 March, whose day and month can be swapped unnoticed. The list shows 03/04/2021,
// month first; read day first at the paste, this would be stored as 2021-04-03.
TEST_F(SiteCopy, ADateComesBackMonthFirstUnderADayFirstLocale)
{
    DefaultLocale dayFirst(QLocale(QLocale::German, QLocale::Germany));
    setPlot("S1", "Date", "2021-03-04");
    setPlot("T1", "SiteNotes", "keep");
    for (const char* flag : {"SiteSeriesFlag", "MoistureRegimeFlag", "QelUnitFlag"})
        setPlot("T1", flag, 1);
    PlotForm* site = open(w->cmdSite(), "frmSite1");
    copy(site);
    EXPECT_EQ(listed(), QStringList({"Date|Date|03/04/2021"}));

    find(site, "T1");
    const std::vector<ui::ShownBox> shown = pasteOnForm(site);
    // T1 does hold SiteNotes and three flags set to 1, and still no question comes: these do not
    // count as site data. The checks below show that the paste leaves them as they were.
    EXPECT_TRUE(shown.empty()) << "a plot showing only its number holds no site data";
    EXPECT_EQ(stored("T1", "Date").toString(), "2021-03-04");
    EXPECT_EQ(stored("T1", "SiteNotes").toString(), "keep");
    for (const char* flag : {"SiteSeriesFlag", "MoistureRegimeFlag", "QelUnitFlag"})
        EXPECT_EQ(stored("T1", flag).toInt(), 1) << flag;
    EXPECT_FALSE(site->cmdPaste()->isEnabled());
    EXPECT_EQ(window(), nullptr);
}

// Both columns are listed under the same caption, "1: Site Modifier", so a paste that looked its
// column up by caption could not tell them apart. Different values, a and b, show that each goes
// to its own column.
TEST_F(SiteCopy, BothSiteModifiersArePastedByTheirOwnKeys)
{
    setPlot("S1", "SiteModifier1", "a");
    setPlot("S1", "SiteModifier2", "b");
    PlotForm* site = open(w->cmdSite(), "frmSite1");
    copy(site);
    EXPECT_EQ(listed(), QStringList({"SiteModifier1|1: Site Modifier|a", "SiteModifier2|1: Site Modifier|b"}));
    find(site, "T1");
    pasteInWindow();
    EXPECT_EQ(stored("T1", "SiteModifier1").toString(), "a");
    EXPECT_EQ(stored("T1", "SiteModifier2").toString(), "b");
}

TEST_F(SiteCopy, ATargetWithDataIsAskedFirstAndNoWritesNothing)
{
    setPlot("S1", "SiteSurveyor", "Ann");
    setPlot("U1", "SubstrateRocks", 5);
    PlotForm* site = open(w->cmdSite(), "frmSite1");
    copy(site);
    find(site, "U1");
    const QString before = snapshot("U1");
    std::vector<ui::ShownBox> shown = pasteOnForm(site, {ui::vbNo});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(isOverwriteQuestion(shown[0]));
    EXPECT_EQ(snapshot("U1"), before);
    // The copy survives a No, so the second paste below needs no new copy.
    EXPECT_TRUE(site->cmdPaste()->isEnabled()) << "No leaves \"Paste Form\" as it was";
    EXPECT_EQ(listed(), QStringList({"SiteSurveyor|Surveyor|Ann"}));

    shown = pasteOnForm(site, {ui::vbYes});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(stored("U1", "SiteSurveyor").toString(), "Ann");
    // Only the copied columns are written. SubstrateRocks was empty in S1 and so not listed, and
    // U1 keeps its 5.
    EXPECT_EQ(stored("U1", "SubstrateRocks").toInt(), 5);
    EXPECT_EQ(site->findChild<QLineEdit*>("Text1(1)")->text(), "Ann") << "the form shows the pasted plot";
}

// A copy from an empty plot acts differently by whether the window is open: an open window loses
// the rows of the earlier copy and stays, a closed one is not opened. The first copy, from S1, is
// there to give the window a row to lose.
TEST_F(SiteCopy, AnEmptySiteFormCopiesNothing)
{
    setPlot("S1", "SiteSurveyor", "Ann");
    PlotForm* site = open(w->cmdSite(), "frmSite1");
    copy(site);
    find(site, "E1");
    copy(site);
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(listed().isEmpty()) << "the open window is left empty";
    copypaste::UnloadPasteWindow();
    copy(site);
    EXPECT_EQ(window(), nullptr) << "nothing copied: no window";
}

// Closing the window drops the copied rows, and the form's button follows. T1 holds a Zone, so a
// paste that still ran would have reason to ask.
TEST_F(SiteCopy, ThePasteWindowClosedBeforeThePasteWritesNothing)
{
    setPlot("S1", "SiteSurveyor", "Ann");
    setPlot("T1", "Zone", "CWH");
    PlotForm* site = open(w->cmdSite(), "frmSite1");
    copy(site);
    click(window()->cmdClose());
    EXPECT_FALSE(site->cmdPaste()->isEnabled()) << "nothing is left to paste";
    find(site, "T1");
    const QString before = snapshot("T1");
    EXPECT_TRUE(pressWith(site->cmdPaste(), {}).empty()) << "a grey button asks nothing";
    EXPECT_EQ(snapshot("T1"), before);
}

// The visible soil form is on U1 while the hidden site form is still on T1. Judged by the hidden
// form the target would look empty and be overwritten without a question; the paste has to look at
// U1, the plot it writes.
TEST_F(SiteCopy, PasteFromTheWindowJudgesThePlotItWritesNotTheHiddenForm)
{
    setPlot("S1", "SiteSurveyor", "Ann");
    setPlot("U1", "SubstrateRocks", 5);
    PlotForm* site = open(w->cmdSite(), "frmSite1");
    copy(site);
    find(site, "T1");  // the site form goes on showing an empty plot
    PlotForm* soil = open(site->switchButton("frmSoil"), "frmSoil");
    EXPECT_FALSE(site->isVisible());
    find(soil, "U1");
    const std::vector<ui::ShownBox> shown = pasteInWindow({ui::vbYes});
    ASSERT_EQ(shown.size(), 1u) << "U1, which the paste writes, holds site data";
    EXPECT_TRUE(isOverwriteQuestion(shown[0]));
    EXPECT_EQ(stored("U1", "SiteSurveyor").toString(), "Ann");
    EXPECT_TRUE(stored("T1", "SiteSurveyor").isNull());
    EXPECT_EQ(site->findChild<QLineEdit*>("Text1(1)")->text(), "Ann") << "the hidden site form shows the pasted plot";
}

// A copy keeps its source plot as a key, which means nothing in another database. Here the key
// finds a plot there too, so the mere existence of such a plot must not be enough for the paste to
// go on.
TEST_F(SiteCopy, AfterAnotherDatabaseIsOpenedThePlotNumberOfTheCopyIsNotTrusted)
{
    setPlot("S1", "SoilSurveyor", "Cal");
    gUserDatabase->execute("INSERT INTO tblOrganicHorizons (PlotID, Horizon) VALUES (?, 'Lf')", {plot("S1")});
    PlotForm* soil = open(w->cmdSoil(), "frmSoil");
    copy(soil);
    ASSERT_NE(window(), nullptr);

    // A second database whose plots carry the same keys.
    const QString other = install.newUserDatabase(QStringLiteral("other.mdb"));
    {
        const db::DatabasePtr db = db::Database::open(other);
        db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Copy', 0)");
        for (const char* number : {"S1", "T1"})
            db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, 0)",
                        {db->lastInsertId(), QString::fromLatin1(number)});
        // Plot key 1 gets a horizon of its own. A paste that followed the old key would bring this
        // row into T1, which the count of T1's horizons below would show.
        db->execute("INSERT INTO tblOrganicHorizons (PlotID, Horizon) VALUES (1, 'Ah')");
    }
    {
        ui::TestScript script;
        // The file answer has to be in place before the menu action runs, since the action asks
        // for the file.
        script.answerFile(other);
        w->mnuOpenDatabase()->trigger();
    }
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_NE(manager, nullptr);
    manager->openProject(0);
    ASSERT_EQ(gUserDatabasePath, other);
    PlotForm* otherSoil = open(w->cmdSoil(), "frmSoil");
    find(otherSoil, "T1");
    const std::vector<ui::ShownBox> shown = pasteInWindow({ui::vbOK});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The copied plot no longer exists in the open project, so nothing was pasted.");
    EXPECT_EQ(rows("SELECT 1 FROM tblOrganicHorizons WHERE PlotID = ?", {plot("T1")}).size(), 0u);
    // The ticked plot columns are held back too, not only the child rows: the paste stops as a
    // whole.
    EXPECT_TRUE(stored("T1", "SoilSurveyor").isNull());
}

// What a crew is told of the copy: a new plot added keeps it, and either
// "Paste Form" or the window's "Paste" fills the new plot; a switch to
// another form and back greys the form's own button, while the window's
// "Paste" still pastes the last copy into the plot the forms are on.
TEST_F(SiteCopy, ANewPlotKeepsTheCopyAndASwitchLeavesOnlyTheWindowsPaste)
{
    setPlot("S1", "SiteSurveyor", "Ann");
    setPlot("S1", "Zone", "CWH");
    auto* site = qobject_cast<site::SiteForm*>(open(w->cmdSite(), "frmSite1"));
    ASSERT_NE(site, nullptr);
    copy(site);
    ASSERT_TRUE(site->cmdPaste()->isEnabled());

    // Set up before the click on New Plot, because a modal dialog holds that click up until it is
    // closed.
    whenModal<frmPlotNumber>([](frmPlotNumber* dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit*>("Text2"), "N1");
        dialog->findChild<QPushButton*>("Command1")->click();
    });
    click(site->cmdNewPlot());
    ASSERT_NE(plot("N1"), 0) << "the new plot was made";
    EXPECT_EQ(site->txtPlotID()->text().toLongLong(), plot("N1")) << "the form shows the new plot";
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(listed(), QStringList({"SiteSurveyor|Surveyor|Ann", "Zone|Zone|CWH"})) << "the copy is still listed";
    EXPECT_TRUE(pasteOnForm(site).empty()) << "the new plot holds nothing: no question";
    EXPECT_EQ(stored("N1", "SiteSurveyor").toString(), "Ann");
    EXPECT_EQ(stored("N1", "Zone").toString(), "CWH");

    // The paste into N1 used up the form's button, so a new copy is needed before the switch can
    // be tried.
    find(site, "S1");
    copy(site);
    ASSERT_TRUE(site->cmdPaste()->isEnabled());
    PlotForm* soil = open(site->switchButton("frmSoil"), "frmSoil");
    ASSERT_NE(soil, nullptr);
    click(soil->switchButton("frmSite1"));
    ASSERT_TRUE(site->isVisible());
    EXPECT_FALSE(site->cmdPaste()->isEnabled()) << "the form's \"Paste Form\" is grey again";
    find(site, "E1");
    // E1 is empty, so no question is expected, and an empty result alone would not prove a paste.
    // The stored surveyor does.
    EXPECT_TRUE(pasteInWindow().empty());
    EXPECT_EQ(stored("E1", "SiteSurveyor").toString(), "Ann") << "the window's \"Paste\" still pastes";
}

}  // namespace
