// The Table Entry Tool's plot list over twins: the long-form plots P1 and p1
// (numbers only letter case tells apart), and a long-form and a ground
// inspection P3. A row goes to the plot picked from the list; a number
// typed that fits twins is refused with a word to pick the plot instead.
#include "TableEntryFixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ListData.h"
#include "tools/TableEntryTool.h"

using namespace kalto;

namespace kalto::test {
namespace {

const QString kPickTwin = QStringLiteral("More than one plot of this project is numbered %1 (blanks around a "
                                         "number, characters that cannot be seen in it, the kind of blank between its "
                                         "characters and its letter case do not tell numbers apart). Please pick the plot from the list.");

class PickedPlotRows : public TableEntryTest {
protected:
    void SetUp() override
    {
        TableEntryTest::SetUp();
        if (HasFatalFailure())
            return;
        open()->execute("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES "
                        "(4, 7, 'p1', 0), (5, 7, 'P3', -1)");
    }
};

}  // namespace

TEST_F(PickedPlotRows, ARowGoesToThePlotPickedAndANumberOfTwinsTypedIsRefused)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mineral Horizons"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    // Each plot once, with its key and its form.
    QStringList listed;
    const ui::ListData& list = tool->SSDBDropDown1()->list();
    for (int r = 0; r < list.rows(); ++r)
        listed << list.cell(r, 0) + u' ' + list.cell(r, 1) + u' ' + list.cell(r, 2);
    // By number, plots of one number by kind (as the index on number and kind holds them), then by key.
    EXPECT_EQ(listed, (QStringList{"G1 2 GIF Form", "P1 1 Long Form", "p1 4 Long Form", "P3 5 GIF Form",
                                   "P3 3 Long Form"}));

    const struct {
        const char* name;
        QString typed;  // empty: picked
        int listRow;
        QString refusal;  // empty: the row is stored
        qint64 plot;
    } cases[] = {
        {"P1 typed: two long-form plots have it", "P1", -1, kPickTwin.arg("P1"), 0},
        {"p1 picked", {}, 2, {}, 4},
        {"P3 typed: a long-form and a ground inspection plot have it", "P3", -1, kPickTwin.arg("P3"), 0},
        {"the ground inspection P3 picked", {}, 3, {}, 5},
        {"the long-form P1 picked", {}, 1, {}, 1},
        {"g1 typed: one plot has it", "g1", -1, {}, 2},
    };
    int depth = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = grid->rows();
        if (!c.refusal.isEmpty()) {
            const std::vector<ui::ShownBox> shown = typeCellAnsweringOk(grid, row, QStringLiteral("Plot Number"), c.typed);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, c.refusal);
            EXPECT_EQ(shown[0].title, "Invalid Data Entry");
            keyIn(Qt::Key_Escape);
            grid->cancelUpdate();
            continue;
        }
        ui::TestScript script;
        if (c.typed.isEmpty())
            pickInCell(grid, row, QStringLiteral("Plot Number"), c.listRow);
        else
            typeCell(grid, row, QStringLiteral("Plot Number"), c.typed);
        typeCell(grid, row, QStringLiteral("DepthUpper"), QString::number(++depth));
        EXPECT_TRUE(grid->updateRow());
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(scalar("SELECT PlotID FROM tblMineralHorizons WHERE DepthUpper = ?", {depth}).toLongLong(), c.plot);
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM tblMineralHorizons").toInt(), 4) << "the refused entries stored nothing";
}

// The plot list is read when it first drops down, not when the tool shows
// (a project may hold a hundred thousand plots): the pick from it then goes
// to the plot picked, twins told apart as when it was read at showing.
TEST_F(PickedPlotRows, ThePlotListIsReadWhenItFirstDropsDown)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mineral Horizons"));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->plotDropDown()->rows(), 0) << "read before it was wanted";
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    ui::TestScript script;
    pickInCell(grid, grid->rows(), QStringLiteral("Plot Number"), 2);
    EXPECT_EQ(tool->plotDropDown()->rows(), 5);
    typeCell(grid, grid->rows(), QStringLiteral("DepthUpper"), QStringLiteral("77"));
    EXPECT_TRUE(grid->updateRow());
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(scalar("SELECT PlotID FROM tblMineralHorizons WHERE DepthUpper = 77").toLongLong(), 4) << "p1 picked";
}

}  // namespace kalto::test

namespace kalto::test {

// Twins an older file keeps as it stored them (a blank after one number,
// a zero-width space in another, a no-break space before a third): a number
// typed that fits them, however it is written, is refused with the word to
// pick; a pick goes to its plot.
TEST_F(PickedPlotRows, ANumberTypedThatFitsTwinsKeptAsStoredIsRefusedToo)
{
    open()->execute("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES "
                    "(6, 7, 'R1 ', 0), (8, 7, 'r1\u200B', 0), (9, 7, '\u00A0R1', 0)");
    tools::frmTable* tool = toolOn(QStringLiteral("Mineral Horizons"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    for (const QString& typed : {QStringLiteral("R1"), QStringLiteral("r1\uFE0F"), QStringLiteral("\u3000r\u034F1")}) {
        SCOPED_TRACE(typed.toStdString());
        const std::vector<ui::ShownBox> shown = typeCellAnsweringOk(grid, grid->rows(), QStringLiteral("Plot Number"), typed);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, kPickTwin.arg(typed));
        keyIn(Qt::Key_Escape);
        grid->cancelUpdate();
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM tblMineralHorizons").toInt(), 0) << "the refused entries stored nothing";
}

}  // namespace kalto::test
