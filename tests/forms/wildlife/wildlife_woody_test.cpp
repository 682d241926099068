// The simple woody debris page driven like a user: pieces numbered and
// their volumes computed from the diameter class and the sampled length,
// the recalculation of every volume with its refusals, and the rows kept
// apart from the woody debris form's.

#include "wildlife_form_fixture.h"

#include "app/Wiring.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "forms/trees/WoodyDebrisReport.h"
#include "platform/ui/DataGrid.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string joined(const QStringList& list) { return list.join(QStringLiteral(" / ")).toStdString(); }

const QStringList kStoredColumns = {"PieceNumber", "TransectNum", "TreeSpp", "DecayClass", "Diameter", "round(Volume, 4)"};

}  // namespace

// With 24 m sampled, a piece of diameter class 10 has 100 * 1.234 / 24 =
// 5.141667 m3/ha (the digits of a single-precision column), stored with
// transect 1 and species "U"; the
// pieces are numbered on from the plot's highest number.
TEST_F(WildlifeFormTest, EachPieceGetsItsNumberAndItsVolume)
{
    // A piece of the woody debris form's own on the plot: not this page's.
    addRow("tblCWDList", "P01", {{"TreeSpp", "PL"}, {"TransectNum", 2}, {"PieceNumber", 9}, {"Diameter", 30}});
    ASSERT_TRUE(openWildlife());
    choosePage(wildlife::WoodyDebrisPage);
    ui::DataGrid* grid = wild->SSDBGrid2();
    EXPECT_EQ(grid->rows(), 0) << "the woody debris form's pieces stay off this page";
    typeInto(wild->Text3(0), QStringLiteral("24"));
    key(Qt::Key_Tab);
    EXPECT_FLOAT_EQ(stored("TotalLineLengthObserved", "P01").toFloat(), 24.0f);

    typeCell(grid, 0, QStringLiteral("DecayClass"), QStringLiteral("3"));
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->column(QStringLiteral("PieceNumber"))->text(), "1") << "the first cell taken numbers the piece";
    typeCell(grid, 0, QStringLiteral("Diameter"), QStringLiteral("10"));
    key(Qt::Key_Tab);
    EXPECT_NEAR(grid->column(QStringLiteral("Volume"))->value().toDouble(), 5.1416666, 1e-6);
    focus(wild->Text3(0));  // leaving the grid writes the piece
    typeCell(grid, 1, QStringLiteral("Diameter"), QStringLiteral("20"));
    key(Qt::Key_Tab);
    focus(wild->Text1(0));
    EXPECT_EQ(joined(rows("tblCWDList", "P01", kStoredColumns)), "9|2|PL|<null>|30|<null> / 1|1|U|3|10|5.1417 / 2|1|U|<null>|20|20.5667");
    EXPECT_NEAR(gUserDatabase->scalar("SELECT Volume FROM tblCWDList WHERE PieceNumber = 1").toDouble(), 5.1416666, 1e-5);
    // Shown with the digits a single-precision column holds.
    EXPECT_EQ(grid->cellText(0, grid->column(QStringLiteral("Volume"))->index()), "5.141667");

    // On a plot whose highest piece is 7, the next piece is 8; the length of
    // P02 is empty, so the grid first asks for it.
    addRow("tblCWDList", "P02", {{"TreeSpp", "U"}, {"TransectNum", 1}, {"PieceNumber", 7}, {"Diameter", 15}});
    addRow("tblCWDList", "P02", {{"TreeSpp", "U"}, {"TransectNum", 1}, {"PieceNumber", 3}, {"Diameter", 10}});
    showPlot(QStringLiteral("P02"));
    choosePage(wildlife::WoodyDebrisPage);
    EXPECT_EQ(wild->lastPieceNumber(), 7);
    EXPECT_EQ(joined(gridRows(grid, {"PieceNumber"})), "3 / 7");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        clickCell(grid, 2, grid->column(QStringLiteral("DecayClass"))->index());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please enter a Sampled transect before continuing.");
        EXPECT_EQ(QApplication::focusWidget(), wild->Text3(0));
    }
    typeInto(wild->Text3(0), QStringLiteral("0"));
    key(Qt::Key_Tab);
    typeCell(grid, 2, QStringLiteral("Diameter"), QStringLiteral("25"));
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->column(QStringLiteral("PieceNumber"))->text(), "8");
    EXPECT_EQ(grid->column(QStringLiteral("Volume"))->text(), "") << "no volume over a length of 0";
}

// "&Recalcuate all volumes" needs a sampled length other than 0, and then
// gives every piece with a diameter class its volume at that length.
TEST_F(WildlifeFormTest, RecalculationNeedsALengthAndSkipsPiecesWithoutADiameter)
{
    addRow("tblCWDList", "P01", {{"TreeSpp", "U"}, {"TransectNum", 1}, {"PieceNumber", 1}, {"Diameter", 10}, {"Volume", 1}});
    addRow("tblCWDList", "P01", {{"TreeSpp", "U"}, {"TransectNum", 1}, {"PieceNumber", 2}, {"DecayClass", 2}, {"Volume", 9}});
    addRow("tblCWDList", "P01", {{"TreeSpp", "U"}, {"TransectNum", 1}, {"PieceNumber", 3}, {"Diameter", 20}});
    ASSERT_TRUE(openWildlife());
    choosePage(wildlife::WoodyDebrisPage);
    const QString before = rows("tblCWDList", "P01", kStoredColumns).join(u'/');
    struct Case {
        QString length;
        QString message;
    };
    const Case cases[] = {
        {"", "The total line of length observed is required for recalculation."},
        {"0", "Cannot divide by 0."},
        {"0.0", "Cannot divide by 0."},
        {"00", "Cannot divide by 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length.toStdString());
        typeInto(wild->Text3(0), c.length);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);  // "&Recalcuate all volumes"
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.message);
        EXPECT_EQ(script.shown()[0].title, "Volume Recalculation");
        EXPECT_EQ(script.shown()[0].icon, 0) << "a plain box";
        EXPECT_EQ(QApplication::focusWidget(), wild->Text3(0));
        EXPECT_EQ(rows("tblCWDList", "P01", kStoredColumns).join(u'/'), before) << "nothing is recalculated";
    }
    // A new length alone changes no volume.
    typeInto(wild->Text3(0), QStringLiteral("12"));
    key(Qt::Key_Tab);
    EXPECT_EQ(rows("tblCWDList", "P01", kStoredColumns).join(u'/'), before);
    ui::TestScript none;
    click(wild->cmdCWDCalculate());
    EXPECT_TRUE(none.shown().empty());
    EXPECT_EQ(joined(rows("tblCWDList", "P01", kStoredColumns)),
              "1|1|U|<null>|10|10.2833 / 2|1|U|2|<null>|9 / 3|1|U|<null>|20|41.1333");
    EXPECT_NEAR(wild->SSDBGrid2()->column(QStringLiteral("Volume"))->cellValue(0).toDouble(), 10.2833, 1e-4)
        << "the grid shows what is stored";
}

// With validation OFF a diameter class outside the list is taken and its
// volume computed; with it ON the class is refused.
TEST_F(WildlifeFormTest, DiameterOutsideTheListCountsOnlyWithValidationOff)
{
    gUserDatabase->execute("UPDATE tblPlotData SET TotalLineLengthObserved = 10 WHERE PlotNumber = 'P01'");
    ASSERT_TRUE(openWildlife());
    choosePage(wildlife::WoodyDebrisPage);
    ui::DataGrid* grid = wild->SSDBGrid2();
    typeCell(grid, 0, QStringLiteral("Diameter"), QStringLiteral("12"));
    key(Qt::Key_Tab);
    EXPECT_EQ(toolShown.size(), 1) << "ON: the validation tool says the class is not listed";
    EXPECT_EQ(grid->col(), grid->column(QStringLiteral("Diameter"))->index());
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);

    wild->validationSwitched(false);
    typeCell(grid, 0, QStringLiteral("Diameter"), QStringLiteral("12"));
    key(Qt::Key_Tab);
    EXPECT_NEAR(grid->column(QStringLiteral("Volume"))->value().toDouble(), 144 * 1.234 / 10, 1e-9);
    focus(wild->Text1(0));
    EXPECT_EQ(joined(rows("tblCWDList", "P01", kStoredColumns)), "1|1|U|<null>|12|17.7696");
}

// A piece typed on this page is the tally's: transect 1, species "U". The
// woody debris form, reached by "&CWD", and its volume report leave it out.
TEST_F(WildlifeFormTest, TalliedPiecesStayOffTheWoodyDebrisFormAndItsReport)
{
    app::ConnectCoarseWoodyWindows(*main);
    gUserDatabase->execute("UPDATE tblPlotData SET TotalLineLengthObserved = 30 WHERE PlotNumber = 'P01'");
    ASSERT_TRUE(openWildlife());
    choosePage(wildlife::WoodyDebrisPage);
    typeCell(wild->SSDBGrid2(), 0, QStringLiteral("Diameter"), QStringLiteral("40"));
    key(Qt::Key_Tab);
    typeCell(wild->SSDBGrid2(), 0, QStringLiteral("DecayClass"), QStringLiteral("2"));
    key(Qt::Key_Tab);
    click(wild->switchButton(trees::kCoarseWoodyFormName));  // "&CWD" writes the piece first
    EXPECT_EQ(joined(rows("tblCWDList", "P01", kStoredColumns)), "1|1|U|2|40|65.8133");

    trees::CoarseWoodyForm* woody = trees::LoadedCoarseWoodyForm();
    ASSERT_NE(woody, nullptr);
    ASSERT_TRUE(woody->isVisible());
    EXPECT_EQ(woody->grid(0)->rows(), 0) << "transect 1 shows no tallied piece";
    EXPECT_EQ(woody->grid(1)->rows(), 0);

    std::vector<trees::DebrisPiece> pieces;
    for (const db::Row& r : gUserDatabase->query(
             "SELECT TreeSpp, Diameter, DecayClass, Angle FROM tblCWDList WHERE PlotID = ?", {plotId("P01")}))
        pieces.push_back({r[0], r[1], r[2], r[3]});
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(trees::PieceCrosstab(pieces, 30, 30).rows.empty()) << "the report counts no tallied piece";
}
