// The openers of page 1: "M&ore" fills the multiple site series dialog from
// the plot and holds the page until "&Return", "&Build Terrain" hands the
// page back at its scroll position with the new strings, the plot number
// box edits the current plot's number (never adds one), and without a
// current plot the builders do nothing.

#include "gif_fixture.h"

#include "forms/site/MapUnitBuilder.h"
#include "forms/site/MultiSiteDialog.h"
#include "forms/site/TerrainBuilder.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/OptionSet.h"
#include "projects/PlotNumberDialog.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

// The count leaves out rows with Orlanti 0, such as P9, and rows where it is NULL, so the
// fixture's data gives 3: P1, P2 and P3.
int groundPlots()
{
    return gUserDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM tblPlotData WHERE Orlanti <> 0")).toInt();
}

}  // namespace

// The handler is set up before the key press and reads the dialog while it is open. The shown flag
// matters: if no dialog came up, the checks inside the handler would never run and the test would
// pass without them.
TEST_F(GifTest, MoreFillsTheDialogFromThePlotAndHoldsThePageUntilReturn)
{
    ASSERT_TRUE(openGif());
    ASSERT_TRUE(page->cmdMoreSiteSeries()->isEnabled());
    bool shown = false;
    whenModal<site::frmMultiSite>([&](site::frmMultiSite* d) {
        shown = true;
        EXPECT_FALSE(page->isEnabled()) << "the page takes no input meanwhile";
        // P1 is stored with site series 05 at 60 percent. The fixture sets no second series, so
        // the other boxes must show the dialog's own zeros and blanks.
        EXPECT_EQ(d->Text(0)->text(), "05");
        EXPECT_EQ(d->Text(1)->text(), "60");
        EXPECT_EQ(d->Text(2)->text(), "0");
        EXPECT_EQ(d->Text(3)->text(), "0");
        EXPECT_EQ(d->cbo(0)->text(), "");
        EXPECT_EQ(d->cbo(1)->text(), "");
        click(d->cmdReturn());
    });
    QTest::keyClick(page->Text1(0), Qt::Key_O, Qt::AltModifier);  // "M&ore"
    EXPECT_TRUE(shown);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(stored("SiteSeriesPrcnt", "P1").toInt(), 60);
    // A NULL would read as 0 here too, so this only shows that the dialog wrote no other
    // percentage.
    EXPECT_EQ(stored("SiteSeries2Prcnt", "P1").toInt(), 0);
}

TEST_F(GifTest, BuildTerrainReturnsToTheSameScrollPositionWithTheNewStrings)
{
    // The X goes into TerrainSGeo3 alone, not into TerrainProcess. The page's box therefore starts
    // empty, and an X in it later can only have come through the builder.
    gUserDatabase->execute(QStringLiteral("UPDATE tblPlotData SET TerrainSGeo3 = 'X' WHERE PlotNumber = 'P1'"));
    ASSERT_TRUE(openGif());
    focus(page->Text1(0));
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_F3);
    const int top = page->Frame1()->y();
    // The page must really be scrolled down first. With the frame still at 0, the comparison at
    // the end would also hold for a page that jumped back to the top.
    ASSERT_LT(top, 0);
    EXPECT_EQ(page->txtTerrain(2)->text(), "");

    click(page->cmdBuildTerrain());
    site::TerrainBuilder* builder = site::LoadedTerrainBuilder();
    ASSERT_TRUE(builder);
    EXPECT_EQ(builder->lblCalledFrom()->text(), "Called from GIF");
    EXPECT_EQ(gCurrentPlotID, plotId("P1"));
    click(builder->cmdBuildCode());  // "&Return"

    // The hand-back is waited for in order, first the builder gone and then the page visible. Only
    // after that are the strings and the scroll position read.
    EXPECT_TRUE(QTest::qWaitFor([] { return site::LoadedTerrainBuilder() == nullptr; }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(QTest::qWaitFor([this] { return page->isVisible(); }, kalto::test::kStateBoundMs));
    EXPECT_EQ(page->txtTerrain(2)->text(), "X");
    EXPECT_EQ(stored("TerrainProcess", "P1").toString(), "X");
    EXPECT_EQ(page->Frame1()->y(), top);
    // The bar's value is the frame's offset with the sign turned: a frame at -300 goes with a
    // value of 300.
    EXPECT_EQ(page->VScroll1()->value(), -top);
}

// The same dialog serves both adding and editing. It must open blank for the add and, after that
// add is cancelled, open with the current number, which shows that no add state was left behind.
TEST_F(GifTest, ThePlotNumberBoxEditsTheCurrentPlotAfterACancelledAdd)
{
    ASSERT_TRUE(openGif());
    ASSERT_EQ(groundPlots(), 3);
    bool added = false;
    whenModal<frmPlotNumber>([&](frmPlotNumber* d) {
        added = true;
        EXPECT_EQ(d->findChild<QLineEdit*>("Text2")->text(), "");
        click(d->findChild<QPushButton*>("cmdCancel"));
    });
    QTest::keyClick(page->Text1(0), Qt::Key_D, Qt::AltModifier);  // "A&dd New Plot"
    EXPECT_TRUE(added);
    EXPECT_EQ(groundPlots(), 3);
    const QString shownPlot = page->Text1(7)->text();
    // An empty number would let the comparison in the second dialog pass on a blank box.
    ASSERT_FALSE(shownPlot.isEmpty());

    bool edited = false;
    whenModal<frmPlotNumber>([&](frmPlotNumber* d) {
        edited = true;
        EXPECT_EQ(d->findChild<QLineEdit*>("Text2")->text(), shownPlot) << "the current plot's number, to edit";
        click(d->findChild<QPushButton*>("cmdCancel"));
    });
    QTest::mouseDClick(page->Text1(7), Qt::LeftButton);
    EXPECT_TRUE(edited);
    EXPECT_EQ(groundPlots(), 3) << "nothing added, nothing removed";
    EXPECT_EQ(page->Text1(7)->text(), shownPlot);
}

// P2 is the middle one of three plots, so a page that fell back to the first or the last plot
// after the cancel would be noticed.
TEST_F(GifTest, ACancelledAddReturnsToThePlotThePageWasOn)
{
    ASSERT_TRUE(openGif());
    ASSERT_TRUE(showPlot("P2"));
    ASSERT_EQ(nav(), "   Plot 2 of 3");
    whenModal<frmPlotNumber>([&](frmPlotNumber* d) { click(d->findChild<QPushButton*>("cmdCancel")); });
    click(page->cmdAddNew());
    EXPECT_EQ(groundPlots(), 3);
    EXPECT_EQ(page->Text1(7)->text(), "P2");
    EXPECT_EQ(nav(), "   Plot 2 of 3");
    // The main window's plot ID has to follow as well, not just the page.
    EXPECT_EQ(main->txtPlotID()->text(), QString::number(plotId("P2")));
}

TEST_F(GifTest, WithoutACurrentPlotTheBuildersDoNothing)
{
    // The full plots, P9 among them, stay in the project; only the ground plots go.
    gUserDatabase->execute(QStringLiteral("DELETE FROM tblPlotData WHERE Orlanti <> 0"));
    // "&GIF" offers the project's first ground plot; the user cancels.
    bool offered = false;
    whenModal<frmPlotNumber>([&](frmPlotNumber* d) {
        offered = true;
        click(d->findChild<QPushButton*>("cmdCancel"));
    });
    ASSERT_TRUE(openGif());
    EXPECT_TRUE(offered);
    EXPECT_EQ(groundPlots(), 0);
    EXPECT_EQ(nav(), "   Plot 0 of 1");
    EXPECT_EQ(page->Text1(7)->text(), "");

    // No answers are scripted, and the count of shown boxes is compared with zero once the
    // builders have been tried.
    ui::TestScript none;  // no box of any kind
    click(page->cmdBuildTerrain());
    EXPECT_EQ(site::LoadedTerrainBuilder(), nullptr);
    // The method is called directly, so its own handling of a missing plot is reached whether or
    // not its button is enabled.
    page->moreSiteSeries();
    click(page->cmdMapUnitBuilder());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(none.shown().size(), 0u);
    EXPECT_EQ(groundPlots(), 0);
}

// With no plot shown there is nothing to write into: the page takes no
// entry (what was typed would be kept nowhere) until a plot is added.
TEST_F(GifTest, WithoutACurrentPlotThePageTakesNoEntryUntilAPlotIsAdded)
{
    gUserDatabase->execute(QStringLiteral("DELETE FROM tblPlotData WHERE Orlanti <> 0"));
    whenModal<frmPlotNumber>([&](frmPlotNumber* d) { click(d->findChild<QPushButton*>("cmdCancel")); });
    ASSERT_TRUE(openGif());
    ASSERT_EQ(groundPlots(), 0);
    QLineEdit* photo = page->Text1(0);
    EXPECT_FALSE(photo->isEnabled());
    EXPECT_FALSE(page->grdVeg()->isEnabled());
    QTest::keyClicks(photo, "12");
    EXPECT_EQ(photo->text(), "");
    // Adding must stay possible, or there would be no way out of the empty state.
    EXPECT_TRUE(page->cmdAddNew()->isEnabled());

    whenModal<frmPlotNumber>([&](frmPlotNumber* d) {
        d->findChild<QLineEdit*>("Text2")->setText("P4");
        click(d->findChild<QPushButton*>("Command1"));
    });
    click(page->cmdAddNew());
    // All ground plots were deleted, so the one counted here is the new P4.
    ASSERT_EQ(groundPlots(), 1);
    EXPECT_TRUE(photo->isEnabled());
    EXPECT_TRUE(page->grdVeg()->isEnabled());
    EXPECT_FALSE(page->cmdMoreSiteSeries()->isEnabled()) << "a button off by its own rule stays off";
}

// Each pass sets up a new handler and a new flag, because each key press has to open a dialog of
// its own. Rejecting the builder leaves the box with its stored text.
TEST_F(GifTest, LockedBoxesOpenTheirBuilderOrSayTheyAreReadOnly)
{
    ASSERT_TRUE(openGif());
    // Any key in a classification box opens the map unit builder for this page.
    for (int index : {20, 49, 21, 22, 23, 24}) {
        SCOPED_TRACE(index);
        bool opened = false;
        whenModal<site::frmBuildMapUnit>([&](site::frmBuildMapUnit* builder) {
            opened = true;
            EXPECT_EQ(builder->Tag(), "frmORLANTI");
            builder->reject();
        });
        focus(page->Text1(index));
        key(Qt::Key_X);
        EXPECT_TRUE(opened);
        // The fixture gives P1 a zone, a subzone and a site series, for boxes 20, 49 and 21. The
        // other three have no stored value and must stay empty, so the typed X may not appear in
        // any of the six.
        EXPECT_EQ(page->Text1(index)->text(), index == 20 ? "SBS" : index == 49 ? "mk1" : index == 21 ? "05" : "");
    }
    // The project box takes no key.
    ui::TestScript script;
    // The answer is queued before the key press, since the message box opens during it.
    script.answerMsgBox(ui::vbOK);
    focus(page->Text1(4));
    key(Qt::Key_X);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "Read Only");
    EXPECT_EQ(script.shown()[0].title, "Project ID");
    EXPECT_EQ(page->Text1(4)->text(), "Frame");
}

TEST_F(GifTest, AddNewPlotAddsAGroundPlotAndShowsItAtTheTop)
{
    ASSERT_TRUE(openGif());
    focus(page->Text1(0));
    key(Qt::Key_F3);
    // The page starts scrolled down, so that the 0 expected after the add proves a move to the
    // top.
    ASSERT_GT(page->VScroll1()->value(), 0);
    whenModal<frmPlotNumber>([&](frmPlotNumber* d) {
        d->findChild<QLineEdit*>("Text2")->setText("P4");
        click(d->findChild<QPushButton*>("Command1"));
    });
    click(page->cmdAddNew());
    EXPECT_EQ(groundPlots(), 4);
    // Ground plots carry -1 in Orlanti, the same value the fixture gives P1 to P3.
    EXPECT_EQ(stored("Orlanti", "P4").toInt(), -1);
    EXPECT_EQ(page->Text1(7)->text(), "P4");
    EXPECT_EQ(nav(), "   Plot 4 of 4");
    EXPECT_EQ(page->VScroll1()->value(), 0);
    // P1 stores -1 and P2 stores 0 for this choice; the blank is a third state that must not be
    // turned into either.
    EXPECT_EQ(page->SSDBOptSet1(0)->value(), "") << "a new plot has chosen neither";
    // The flag is global and outlives the dialog, so it has to be down again once the add is
    // finished.
    EXPECT_FALSE(gPlotDialogAddNew);
}
