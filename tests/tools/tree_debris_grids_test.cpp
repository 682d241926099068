// The tree and woody-debris grids: plot-level rows above, the child rows
// below, each row on the plot its "Plot Number" names; the readings the
// forms work out from, worked out here too; print and export of both grids.
#include "TableEntryFixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "support/ModalDialog.h"
#include "tools/GridDefinitions.h"
#include "tools/TableEntryTool.h"

#include <QCheckBox>
#include <QFile>
#include <QTableView>

namespace kalto::test {

namespace {

// Adds trees, debris pieces and a pile to the base fixture's plots. The keys run in separate tens
// (trees from 10, pieces from 20, the pile at 30), so a wrong key in a failure shows which table
// it came from. Tree 12 and piece 23 sit on plot 2, whose rows the child grids must leave out.
class TreeGrids : public TableEntryTest {
protected:
    void SetUp() override
    {
        TableEntryTest::SetUp();
        // A fatal assertion in the base SetUp ends only that function, so without this check the
        // inserts would run against a fixture that is half set up.
        if (HasFatalFailure())
            return;
        const db::DatabasePtr db = open();
        // Tree 10 carries the distance, slope and height readings that the height test works from;
        // trees 11 and 12 leave them Null.
        db->execute("INSERT INTO tblMensuration (MensurationID, PlotID, TreeNUM, DBH, SlopeDistance, SlopeTop, "
                    "SlopeBottom, Height2DBH) VALUES (10, 1, 1, 20, 20, 60, -10, 1.3), (11, 3, 1, 30, NULL, NULL, "
                    "NULL, NULL), (12, 2, 1, 40, NULL, NULL, NULL, NULL)");
        // Stored out of order on purpose: P1's transect 3 comes before its transect 1, and P3's
        // piece before both, so a grid that kept the stored order would be caught.
        db->execute("INSERT INTO tblCWDList (CwdListID, PlotID, TransectNum, TreeSpp, Diameter, Volume) VALUES "
                    "(20, 3, 1, 'U', 10, 1), (21, 1, 3, 'BA', 12, 2), (22, 1, 1, 'U', 14, 3), (23, 2, 1, 'FD', 9, 4)");
        db->execute("INSERT INTO tblCWDPile (PileID, PlotID, PileNumber) VALUES (30, 1, 1)");
        db->execute("UPDATE tblPlotData SET TotalLineLengthObserved = 24 WHERE PlotID = 1");
    }


    // Asks the grid for its row count and then for each key. In a grid that reads its keys in
    // stretches, this brings in the rows not read so far, so any check on a partly read grid has
    // to come before this call.
    static QList<qint64> keys(const ui::DataGrid* grid)
    {
        QList<qint64> out;
        for (int r = 0; r < grid->rows(); ++r)
            out << grid->rowKey(r);
        return out;
    }
};

}  // namespace

// Every grid of a plot's child rows lists the rows its own statement
// selects, in its order, whatever order they were stored in: ties, a Null
// number, text compared without regard to case, a ground inspection plot
// and another project's plot left out.
TEST_F(TreeGrids, ChildGridsListTheRowsOfTheirStatementInItsOrder)
{
    {
        const db::DatabasePtr db = open();
        // Plot 4 belongs to project 8. The inserts that follow give it rows in several of the
        // child tables, and none of them may turn up in Alpha's grids.
        db->execute("INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) VALUES (8, 'Beta', 0)");
        db->execute("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES (4, 8, 'B1', 0)");
        // Trees 43 and 44 tie on P1 with number 2, trees 11 and 46 tie on P3 with number 1, and
        // tree 41 has no number. Tree 42 is Beta's and tree 45 is on plot 2, so both must be
        // missing.
        db->execute("INSERT INTO tblMensuration (MensurationID, PlotID, TreeNUM) VALUES (40, 3, 2), (41, 1, NULL), "
                    "(42, 4, 1), (43, 1, 2), (44, 1, 2), (45, 2, 3), (46, 3, 1)");
        db->execute("INSERT INTO tblTreeAttributesWildlife (TreeAttID, PlotID, TreeNum) VALUES (60, 3, 1.5), "
                    "(61, 1, 2), (62, 1, 1), (63, 4, 1)");
        db->execute("INSERT INTO tblCWDList (CwdListID, PlotID, TransectNum, TreeSpp) VALUES (50, 1, 1, 'fd'), "
                    "(51, 1, 1, 'BA'), (52, 4, 1, 'X'), (53, 3, NULL, 'b')");
        db->execute("INSERT INTO tblCWDPile (PileID, PlotID, PileNumber) VALUES (70, 3, 2), (71, 3, 1), (72, 4, 1)");
        db->execute("INSERT INTO tblMineralHorizons (MinHrzID, PlotID) VALUES (80, 3), (81, 1), (82, 4), (83, 1)");
        db->execute("INSERT INTO tblOrganicHorizons (OrgHrzID, PlotID) VALUES (90, 3), (91, 1), (92, 2)");
        db->execute("INSERT INTO tblWildlifeHabitatList (WildHabListID, PlotID, WildlifeSpecies) VALUES (100, 1, 'm'), "
                    "(101, 1, 'B'), (102, 3, 'a'), (103, 4, 'A')");
        db->execute("INSERT INTO tblWildlifeHabitatUse (WildHabUseID, PlotID, UseSpecies) VALUES (110, 3, 'x'), "
                    "(111, 1, 'Y'), (112, 1, NULL)");
        db->execute("INSERT INTO tblWildlifeManagement (WildHabManageID, PlotID, ManagementSpecies) VALUES "
                    "(120, 3, 'c'), (121, 3, 'B'), (122, 2, 'a')");
    }
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    const db::DatabasePtr db = open();
    for (const char* choice : {"Mensuration", "Tree Attributes for Wildlife", "CWD", "CWD Pile", "Mineral Horizons",
                               "Organic Horizons", "Wildlife", "Wildlife Use", "Wildlife Management"}) {
        const tools::GridDefinition* def = tools::FindTableChoice(QString::fromLatin1(choice));
        ASSERT_NE(def, nullptr) << choice;
        pick(tool, def->choice);
        QList<qint64> expected;
        // The expected keys come from the definition's own statement, with 7 bound as the project,
        // so the test follows a change to that SQL instead of repeating it. What it checks is that
        // the grid agrees with the statement, not that the statement is right.
        for (const db::Row& row : db->query(QStringLiteral("SELECT %1 FROM (%2)").arg(def->source.keyColumn, def->source.sql),
                                            {7}))
            expected << row[0].toLongLong();
        // Two empty lists would compare equal and a single row has no order, so each choice must
        // bring at least two rows.
        EXPECT_GE(expected.size(), 2) << choice;
        // A choice with two grids shows its child rows in the bottom one, index 1; a choice with
        // one grid uses index 0.
        const ui::DataGrid* grid = tool->SSDBGrid1(def->kind == tools::ChoiceKind::TwoGrid ? 1 : 0);
        EXPECT_EQ(keys(grid), expected) << choice;
    }
}

// Read a few keys at a time (as a grid over many rows reads them), a child
// grid lists the same rows in the same order, whatever plots the stretches
// end on; a tree moved to a plot whose rows were not read yet is listed once,
// where it stood.
TEST_F(TreeGrids, ChildRowsReadAFewAtATimeAreTheRowsOfTheStatement)
{
    {
        const db::DatabasePtr db = open();
        // Four more full plots, with trees stored out of order, so that stretches of different
        // lengths end both inside a plot and between two plots.
        db->execute("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES (5, 7, 'P5', 0), "
                    "(6, 7, 'P6', 0), (8, 7, 'P8', 0), (9, 7, 'P9', 0)");
        db->execute("INSERT INTO tblMensuration (MensurationID, PlotID, TreeNUM) VALUES (50, 5, 2), (51, 5, 1), "
                    "(52, 6, 1), (53, 2, 2), (54, 9, 3), (55, 9, 4), (56, 9, 2), (57, 8, 1), (58, 1, 2)");
    }
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    // The rest read only as wanted, not ahead while the window waits.
    bottom->setKeysReadAhead(false);
    const tools::GridDefinition* def = tools::FindTableChoice(QStringLiteral("Mensuration"));
    const db::DatabasePtr db = open();
    QList<qint64> expected;
    for (const db::Row& row : db->query(QStringLiteral("SELECT MensurationID FROM (%1)").arg(def->source.sql), {7}))
        expected << row[0].toLongLong();
    // Spelled out by plot: 10 and 58 on P1, 11 on P3, 51 and 50 on P5, 52 on P6, 57 on P8, then
    // 56, 54 and 55 on P9 by tree number. Trees 12 and 53 are on plot 2 and left out.
    ASSERT_EQ(expected, (QList<qint64>{10, 58, 11, 51, 50, 52, 57, 56, 54, 55}));
    for (const int slice : {1, 2, 3}) {
        // Set before the pick, because picking binds the grid afresh and that first read should
        // already use the new length. With 2 the second stretch is 11 and 51, which splits P5's
        // trees; with 3 the third is 57, 56 and 54, which splits P9's.
        bottom->setKeySlice(slice);
        pick(tool, QStringLiteral("Mensuration"));
        // Taken from the view's model before keys() is called, since that call reads the rest and
        // would leave nothing to compare.
        EXPECT_LT(bottom->view()->model()->rowCount(), expected.size()) << "the rest unread, stretch " << slice;
        EXPECT_EQ(keys(bottom), expected) << "stretch " << slice;
    }

    bottom->setKeySlice(1);
    pick(tool, QStringLiteral("Mensuration"));
    // Tree 10 goes from P1, the first plot read, to P9, the last in order, whose rows are still
    // unread when the row is written.
    typeCell(bottom, 0, QStringLiteral("Plot Number"), QStringLiteral("P9"));
    ASSERT_TRUE(bottom->updateRow());
    ASSERT_EQ(scalar("SELECT PlotID FROM tblMensuration WHERE MensurationID = 10"), 9);
    ASSERT_LT(bottom->view()->model()->rowCount(), expected.size()) << "the rest unread when the row was written";
    // The statement would now put tree 10 among P9's trees. The grid keeps it in its first place
    // and must skip it when P9's rows are read, or it would be listed twice.
    EXPECT_EQ(keys(bottom), expected);
    // Ten trees and the new-row line make 11; a second listing of tree 10 would make 12.
    EXPECT_EQ(bottom->view()->model()->rowCount(), expected.size() + 1) << "every row and the new-row line";
}

TEST_F(TreeGrids, DebrisListsEveryPieceOfTheFullPlotsAndSwitchesOnlyTheBottomGrid)
{
    tools::frmTable* tool = toolOn(QStringLiteral("CWD"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* top = tool->SSDBGrid1(0);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    EXPECT_EQ(top->caption(), "Coarse Woody Debris - Main");
    EXPECT_EQ(columnTexts(top, QStringLiteral("PlotNumber")), (QStringList{"P1", "P3"}));
    EXPECT_EQ(top->column(QStringLiteral("PlotNumber"))->backColor(), tools::kLightGreen);
    EXPECT_FALSE(top->allowAddNew());
    // Ordered by plot and then by transect: 22 (P1, transect 1), 21 (P1, transect 3), 20 (P3).
    // Piece 23 is on plot 2 and is missing.
    EXPECT_EQ(keys(bottom), (QList<qint64>{22, 21, 20}));
    EXPECT_EQ(columnTexts(bottom, QStringLiteral("Plot Number")), (QStringList{"P1", "P1", "P3"}));
    const QStringList shown = shownCaptions(bottom);
    EXPECT_EQ(shown.first(), "Plot Number");
    // "PlotNumber" and "Plot Number" are two columns that differ by a space: the one without it is
    // hidden, the other is the one the user sees and types in.
    for (const char* hidden : {"PlotNumber", "PlotID", "CwdListID"})
        EXPECT_FALSE(shown.contains(QString::fromLatin1(hidden))) << hidden;
    EXPECT_TRUE(tool->chkHideTopGrid()->isEnabled());

    // Moved off the first row beforehand, so that a top grid bound again by the next choice would
    // give itself away by losing its place.
    top->setRow(1);
    pick(tool, QStringLiteral("CWD Pile"));
    EXPECT_EQ(top->caption(), "Coarse Woody Debris - Main");
    EXPECT_EQ(top->row(), 1) << "the plot-level rows kept";
    EXPECT_EQ(bottom->caption(), "Coarse Woody Debris - Pile");
    EXPECT_EQ(keys(bottom), QList<qint64>{30});

    // The same child table again binds its rows afresh.
    pick(tool, QStringLiteral("CWD Pile"));
    EXPECT_EQ(keys(bottom), QList<qint64>{30});

    QTest::mouseClick(tool->chkHideTopGrid(), Qt::LeftButton);
    EXPECT_FALSE(top->isVisible());
    // Hiding the top grid outlasts a change of table; once the box is cleared, the grid returns
    // with its rows.
    pick(tool, QStringLiteral("CWD"));
    EXPECT_FALSE(top->isVisible());
    EXPECT_TRUE(bottom->isVisible());
    QTest::mouseClick(tool->chkHideTopGrid(), Qt::LeftButton);
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(columnTexts(top, QStringLiteral("PlotNumber")), (QStringList{"P1", "P3"}));
}

TEST_F(TreeGrids, ATreeStaysOnItsPlotUnlessItsNumberIsTypedOver)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    pick(tool, QStringLiteral("Mensuration"));
    ASSERT_EQ(keys(bottom), (QList<qint64>{10, 11}));

    // P3 picked in another row's cell (and left), then the DBH of P1's tree.
    typeCell(bottom, 1, QStringLiteral("Plot Number"), QStringLiteral("P3"));
    // Typing the number the row already has must leave nothing behind that the next row written,
    // P1's tree, could pick up as its own plot.
    bottom->updateRow();
    typeCell(bottom, 0, QStringLiteral("DBH"), QStringLiteral("21"));
    bottom->updateRow();
    EXPECT_EQ(scalar("SELECT PlotID FROM tblMensuration WHERE MensurationID = 10"), 1);
    EXPECT_EQ(scalar("SELECT DBH FROM tblMensuration WHERE MensurationID = 10"), 21);

    // Moved to P1, the tree takes a number P1 has not given.
    typeCell(bottom, 1, QStringLiteral("Plot Number"), QStringLiteral("p1"));
    typeCell(bottom, 1, QStringLiteral("TreeNUM"), QStringLiteral("2"));
    bottom->updateRow();
    // The plot is found without regard to case: "p1" leads to plot 1.
    EXPECT_EQ(scalar("SELECT PlotID FROM tblMensuration WHERE MensurationID = 11"), 1);

    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        // The row index equal to rows() is the new-row line under the last tree. Only the DBH is
        // typed there, so the row has no plot to belong to and is refused.
        typeCell(bottom, bottom->rows(), QStringLiteral("DBH"), QStringLiteral("5"));
        EXPECT_FALSE(bottom->updateRow());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "The 'Plot Number' column must contain a value.");
        // Drops the refused row, which would otherwise still be pending in the grid.
        bottom->cancelUpdate();
    }
    // Trees 10, 11 and 12: the table still holds the one on plot 2 that the grid does not list.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblMensuration"), 3);
}

TEST_F(TreeGrids, AChangedReadingWorksOutTheHeightsAsTheFormDoes)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    typeCell(bottom, 0, QStringLiteral("Slope"), QStringLiteral("30"));
    bottom->updateRow();
    // The figures agree with slopes in percent: 20 / sqrt(1 + 0.30²) = 19.1565 across, times (60 +
    // 10) / 100 = 13.41, stored as 13.4. The 1.3 of Height2DBH then gives 14.7. The distance is
    // compared with a tolerance because it is not rounded as the heights are.
    EXPECT_NEAR(scalar("SELECT HorizontalDistance FROM tblMensuration WHERE MensurationID = 10").toDouble(), 19.1565,
                0.0001);
    EXPECT_DOUBLE_EQ(scalar("SELECT Height FROM tblMensuration WHERE MensurationID = 10").toDouble(), 13.4);
    EXPECT_DOUBLE_EQ(scalar("SELECT TotalHtCalc FROM tblMensuration WHERE MensurationID = 10").toDouble(), 14.7);

    // A computed cell typed over stays as typed.
    typeCell(bottom, 0, QStringLiteral("TotalHtCalc"), QStringLiteral("99"));
    // No reading changed in this edit, so nothing is worked out again and Height keeps its 13.4.
    bottom->updateRow();
    EXPECT_DOUBLE_EQ(scalar("SELECT TotalHtCalc FROM tblMensuration WHERE MensurationID = 10").toDouble(), 99);
    EXPECT_DOUBLE_EQ(scalar("SELECT Height FROM tblMensuration WHERE MensurationID = 10").toDouble(), 13.4);
}

TEST_F(TreeGrids, ATalliedPieceTakesItsVolumeFromItsDiameter)
{
    tools::frmTable* tool = toolOn(QStringLiteral("CWD"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    // Row 0 is piece 22, species U, stored with volume 3; row 1 is piece 21, species BA, stored
    // with volume 2. Both get the same diameter, so the different outcome lies in the pieces and
    // not in what was typed.
    typeCell(bottom, 0, QStringLiteral("Diameter"), QStringLiteral("20"));
    bottom->updateRow();
    const double tallied = scalar("SELECT Volume FROM tblCWDList WHERE CwdListID = 22").toDouble();
    EXPECT_NE(tallied, 3) << "the U piece's volume worked out";
    typeCell(bottom, 1, QStringLiteral("Diameter"), QStringLiteral("20"));
    bottom->updateRow();
    EXPECT_EQ(scalar("SELECT Volume FROM tblCWDList WHERE CwdListID = 21"), 2) << "a transect piece keeps its volume";
    // A volume typed by hand is kept, even on a piece whose volume is otherwise worked out.
    typeCell(bottom, 0, QStringLiteral("Volume"), QStringLiteral("9.9"));
    bottom->updateRow();
    EXPECT_DOUBLE_EQ(scalar("SELECT Volume FROM tblCWDList WHERE CwdListID = 22").toDouble(), 9.9);
}

TEST_F(TreeGrids, ABottomNumberCellTakesOnlyANumber)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    // A lone space is refused like letters: it is not taken as a way of emptying the cell.
    for (const char* typed : {"abc", " "}) {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(bottom, 0, QStringLiteral("DBH"), QString::fromLatin1(typed));
        // The message is already there when typeCell returns, so the check belongs to the cell and
        // does not wait for the row to be written.
        ASSERT_EQ(script.shown().size(), 1u) << typed;
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry to numeric characters.");
        // Gives up the refused text, so that the next round starts from a cell that can be typed
        // in.
        keyIn(Qt::Key_Escape);
    }
    bottom->cancelUpdate();
    EXPECT_EQ(scalar("SELECT DBH FROM tblMensuration WHERE MensurationID = 10"), 20);
}

// A plot-level row that another window changed after the grid read it is
// refused as a tree row is, naming the plot and the grid by its caption.
TEST_F(TreeGrids, APlotRowChangedElsewhereIsRefusedNamingItsPlotAndGrid)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Tree Attributes for Wildlife"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* top = tool->SSDBGrid1(0);
    typeCell(top, 0, QStringLiteral("BasalAreaFactor"), QStringLiteral("5"));
    ASSERT_TRUE(top->dataChanged());
    // Written through a handle of its own while the grid's edit is still pending, which is how a
    // change made in another window looks to the grid.
    open()->execute("UPDATE tblPlotData SET BasalAreaFactor = 3 WHERE PlotID = 1");
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    // The pending 5 must not overwrite the 3 stored in the meantime. The write fails, the entry
    // stays in the cell for the user to deal with, and cancelling it leaves the 3 in the table.
    EXPECT_FALSE(top->updateRow());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.startsWith(
        QStringLiteral("The row of plot P1 in \"Tree Attributes for Wildlife - Main\" was changed or deleted")))
        << script.shown()[0].text.toStdString();
    EXPECT_EQ(top->column(QStringLiteral("BasalAreaFactor"))->text(), "5") << "the entry stays";
    top->cancelUpdate();
    EXPECT_EQ(scalar("SELECT BasalAreaFactor FROM tblPlotData WHERE PlotID = 1"), 3);
}

TEST_F(TreeGrids, PrintAndExportTakeTheTopGridThenTheBottomGrid)
{
    tools::frmTable* tool = toolOn(QStringLiteral("CWD Pile"));
    ASSERT_NE(tool, nullptr);
    std::vector<std::pair<QString, bool>> printed;
    // Each grid announces its print settings as printing begins; collecting them there lets the
    // header and shading be checked without reading the PDF files.
    for (int index : {0, 1})
        QObject::connect(tool->SSDBGrid1(index), &ui::DataGrid::printBegin, tool,
                         [&printed](ui::PrintSettings& s) { printed.emplace_back(s.pageHeader, s.rowShading); });
    for (bool shading : {false, true}) {
        main->mnuIncludeRowShading()->setChecked(shading);
        // Emptied for each round, so the count of 2 stands for one print of each grid under the
        // current shading setting.
        printed.clear();
        ui::TestScript script;
        // Each grid with rows goes through its own print dialog.
        script.answerPrint(dir.filePath(QStringLiteral("top.pdf"))).answerPrint(dir.filePath(QStringLiteral("bottom.pdf")));
        main->mnuPrintGrid()->trigger();
        ASSERT_EQ(printed.size(), 2u);
        for (const auto& [header, rowShading] : printed) {
            // The page number is still a placeholder at this point, so the header is compared with
            // it in place.
            EXPECT_EQ(header, "Project: Alpha: Page <page number>");
            EXPECT_EQ(rowShading, shading);
        }
    }

    const QString path = dir.filePath(QStringLiteral("grids.txt"));
    ui::TestScript script;
    script.answerFile(path);
    main->mnuExportGridToFile()->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype topBlock = text.indexOf(QStringLiteral("PlotNumber,CWDSurveyor,"));
    // The space sets this heading apart from the top grid's "PlotNumber,", so the search cannot
    // stop at the wrong block.
    const qsizetype bottomBlock = text.indexOf(QStringLiteral("Plot Number,"));
    EXPECT_GE(topBlock, 0);
    // indexOf gives -1 for text it does not find. With the top block known to be at 0 or later,
    // this one comparison proves both that the bottom block is there and that it comes second.
    EXPECT_GT(bottomBlock, topBlock);
}

}  // namespace kalto::test
