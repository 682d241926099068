// The Vegetation form driven like a user: the plot's boxes with their
// limits, the species listing pair, moving between plots with the three
// grids following, the layer rows made on a plot's first showing, the Edit
// menu, and the window rules.

#include "veg_form_fixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/OptionSet.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

}  // namespace

// Each box has its own limit; a refused entry is told, keeps the focus and
// stores nothing; an accepted one is in the database at once.
TEST_F(VegFormTest, BoxesRefuseWhatIsTooLongAndStoreTheRest)
{
    ASSERT_TRUE(openVeg());
    ASSERT_TRUE(showPlot("P02"));
    struct Case {
        QLineEdit* box;
        const char* field;
        QString typed;
        QString message;  // empty: accepted
        QVariant stored;  // after leaving the box
    };
    const QString thirty(30, u'x');
    const Case cases[] = {
        {veg->txtTree(), "StrataCoverTree", "1000", "Please limit your entry to 3 characters.", QVariant()},
        {veg->txtShrub(), "StrataCoverShrub", "abcd", "Please limit your entry to 3 characters.", QVariant()},
        {veg->txtHerb(), "StrataCoverHerb", "abc", "Please limit your entry for StrataCoverHerb to numeric characters.",
         QVariant()},
        {veg->txtTree(), "StrataCoverTree", "85", {}, 85},
        {veg->txtMoss(), "StrataCoverMoss", "7.5", {}, 7.5},
        {veg->txtSurveyor(), "VegSurveyor", thirty + u'y', "Please limit your entry to 30 characters.", QVariant()},
        {veg->txtSurveyor(), "VegSurveyor", thirty, {}, thirty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInto(c.box, c.typed);
        ui::TestScript script;
        if (!c.message.isEmpty())
            script.answerMsgBox(ui::vbOK);
        key(Qt::Key_Tab);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.shown().empty());
            EXPECT_NE(QApplication::focusWidget(), c.box);
        } else {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, c.message);
            EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
            EXPECT_EQ(script.shown()[0].icon, ui::vbCritical);
            EXPECT_EQ(QApplication::focusWidget(), c.box) << "the user stays in the box";
            EXPECT_EQ(c.box->text(), c.typed) << "what was typed stays";
            key(Qt::Key_Escape);  // the stored value again
        }
        EXPECT_EQ(stored(QString::fromLatin1(c.field), "P02"), c.stored);
    }
    // An emptied cover stores Null.
    typeInto(veg->txtTree(), QString());
    key(Qt::Key_Tab);
    EXPECT_TRUE(stored("StrataCoverTree", "P02").isNull());
}

// Null shows "Comp." and leaving the pair writes False; "Part." chosen and
// left writes True; showing a plot writes nothing.
TEST_F(VegFormTest, SpeciesListingIsWrittenWhenThePairIsLeft)
{
    gUserDatabase->execute("UPDATE tblPlotData SET SppListing = -1 WHERE PlotNumber = 'P03'");
    gUserDatabase->execute("UPDATE tblPlotData SET SppListing = NULL WHERE PlotNumber = 'P01'");
    ASSERT_TRUE(openVeg());
    ui::OptionSet* pair = veg->optSpp();
    ASSERT_TRUE(stored("SppListing", "P01").isNull());
    EXPECT_TRUE(pair->button(0)->isChecked()) << "Null shows Comp.";
    ASSERT_TRUE(showPlot("P03"));
    EXPECT_TRUE(pair->button(1)->isChecked());
    EXPECT_TRUE(stored("SppListing", "P01").isNull()) << "showing a plot writes nothing";

    click(veg->cmdMoveFirst());
    focus(pair);
    focus(veg->txtTree());
    EXPECT_EQ(stored("SppListing", "P01").toInt(), 0) << "leaving the pair writes what it shows";

    QTest::mouseClick(pair->button(1), Qt::LeftButton);
    focus(veg->txtSurveyor());
    EXPECT_EQ(stored("SppListing", "P01").toInt(), -1);
}

// ">" on the third of twelve plots: the navigator, the main window's PlotID
// and the three grids follow the fourth plot.
TEST_F(VegFormTest, MovingOnShowsTheNextPlotInEveryGrid)
{
    addSpecies("P04", "2", "PINUCON", 30);
    addSpecies("P04", "6", "CORNCAN", 5);
    addSpecies("P04", "7", "PLEUSCH", 40);
    addSpecies("P03", "6", "CALARUB", 12);
    ASSERT_TRUE(openVeg());
    ASSERT_TRUE(showPlot("P03"));
    EXPECT_EQ(veg->lblDataNavigator()->text(), "   Plot 3 of 12");
    EXPECT_EQ(joined(layerRows(1)), "CALARUB=12:");

    click(veg->cmdMoveNext());
    EXPECT_EQ(veg->lblDataNavigator()->text(), "   Plot 4 of 12");
    EXPECT_EQ(veg->txtPlotNumber()->text(), "P04");
    EXPECT_EQ(main->txtPlotID()->text(), QString::number(plotId("P04")));
    EXPECT_EQ(joined(treeShrubRows()), "PINUCON::30:::::");
    EXPECT_EQ(joined(layerRows(1)), "CORNCAN=5:");
    EXPECT_EQ(joined(layerRows(2)), "PLEUSCH=40:");
}

// The herb and moss layer rows are made on a plot's first showing, once.
TEST_F(VegFormTest, FirstShowingMakesTheHerbAndMossLayersOnce)
{
    ASSERT_TRUE(layers("P01").isEmpty());
    ASSERT_TRUE(openVeg());
    EXPECT_EQ(joined(layers("P01")), "6 | 7");
    EXPECT_EQ(veg->herbLayerId(), gUserDatabase->scalar("SELECT VegLayerID FROM tblVegLayer WHERE Layer = '6'").toLongLong());
    click(veg->cmdMoveNext());
    click(veg->cmdMovePrevious());
    click(veg->cmdMoveFirst());
    veg->ReadGlobalRec();
    EXPECT_EQ(joined(layers("P01")), "6 | 7") << "showing it again adds none";
    EXPECT_EQ(joined(layers("P02")), "6 | 7");
    EXPECT_TRUE(layers("P03").isEmpty()) << "only the plots shown";
}

TEST_F(VegFormTest, RightClickPopsUpTheEditMenuWhereTheFormOffersIt)
{
    ASSERT_TRUE(openVeg());
    for (QWidget* w : {static_cast<QWidget*>(veg->Label(0)), static_cast<QWidget*>(veg->Label(6)),
                       static_cast<QWidget*>(veg->txtTree()), static_cast<QWidget*>(veg->txtSurveyor()),
                       veg->grdTreeShrub()->view()->viewport(), veg->grdVeg(1)->view()->viewport(),
                       veg->grdVeg(2)->view()->viewport()})
        EXPECT_TRUE(popsEditMenu(w)) << w->objectName().toStdString();
    for (QWidget* w : {static_cast<QWidget*>(veg->txtShrub()), static_cast<QWidget*>(veg->txtMoss()),
                       static_cast<QWidget*>(veg->cmdFind()), static_cast<QWidget*>(veg->optSpp())})
        EXPECT_FALSE(popsEditMenu(w)) << w->objectName().toStdString();
}

TEST_F(VegFormTest, WindowFitsAndTabsInLayoutOrder)
{
    ASSERT_TRUE(openVeg());
    EXPECT_TRUE(LayoutFits(veg));
    saveScreenshot(veg, QStringLiteral("frmVeg1"));
    EXPECT_EQ(QApplication::focusWidget(), veg->txtTree()) << "opened with the focus in the tree cover";
    QStringList visited;
    for (int i = 0; i < 8; ++i) {
        QWidget* w = QApplication::focusWidget();
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        visited << (w ? w->objectName() : QString());
        key(Qt::Key_Tab);
    }
    EXPECT_EQ(joined(visited), "txtTree | txtShrub | txtHerb | txtMoss | txtSurveyor | optSpp | txtPlotNumber | grdTreeShrub");
}

// A click on the plot number finds another plot; the click gives the box
// no focus (Tab reaches it, to read it).
TEST_F(VegFormTest, ClickOnThePlotNumberFindsAPlot)
{
    addSpecies("O'Hara", "7", "PLEUSCH", 40);
    ASSERT_TRUE(openVeg());
    focus(veg->txtSurveyor());
    {
        ui::TestScript script;
        script.answerInput(QStringLiteral("O'Hara"));
        QTest::mouseClick(veg->txtPlotNumber(), Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please enter PlotNumber you wish to search for");
        EXPECT_EQ(script.shown()[0].title, "Find Plotnumber");
    }
    EXPECT_EQ(veg->txtPlotNumber()->text(), "O'Hara");
    EXPECT_EQ(veg->lblDataNavigator()->text(), "   Plot 12 of 12");
    EXPECT_EQ(joined(layerRows(2)), "PLEUSCH=40:");
    EXPECT_NE(QApplication::focusWidget(), veg->txtPlotNumber());
}
