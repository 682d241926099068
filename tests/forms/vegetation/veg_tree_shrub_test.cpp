// The tree and shrub cover grid driven like a user: a species typed with its
// covers is written layer by layer (the layer rows made as needed), shown
// again as one row per species, refused when it is already in another row,
// renamed in place with its attributes, cleared layer by layer, deleted
// from the seven layers of its plot only; a refused write changes nothing.

#include "veg_form_fixture.h"

#include "platform/ui/DataGrid.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

enum Col { Species = 0, A1, A2, A3, A, B1, B2, B, Attr };

const QString kDuplicate = QStringLiteral(
    "The species \"PINUCON\" is already entered in the Tree/Shrub Layers.\n\nOnly one instance of a species is allowed per layer.");

class TreeShrub : public VegFormTest {
protected:
    ui::DataGrid* grid() const { return veg->grdTreeShrub(); }

    // Types a row's cells, Tab after each; the row stays current.
    void typeRow(int row, const std::vector<std::pair<int, QString>>& cells)
    {
        for (const auto& [col, text] : cells) {
            typeCell(grid(), row, col, text);
            keyIn(Qt::Key_Tab);
        }
    }
    // Leaves the grid for the tree cover box: the row is committed.
    void leaveGrid() { focus(veg->txtTree()); }
    // Shows the plot again from the database.
    void reload()
    {
        click(veg->cmdMoveNext());
        click(veg->cmdMovePrevious());
    }
    void clickSelector(int row, Qt::KeyboardModifiers mods = {})
    {
        QHeaderView* selectors = grid()->view()->verticalHeader();
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, mods,
                          QPoint(selectors->width() / 2, selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2));
    }
};

}  // namespace

// A species typed in lower case with a cover in A2 on a plot without tree
// layers: one layer row "2" and one species row; shown again as the row
// "PINUCON::30:::::". The same species in another row is refused and the
// cell shows what it held; a row without covers is refused.
TEST_F(TreeShrub, RowIsWrittenLayerByLayerAndShownAgainAsOneRow)
{
    ASSERT_TRUE(openVeg());
    ASSERT_TRUE(showPlot("P05"));
    ASSERT_EQ(joined(layers("P05")), "6 | 7");

    typeRow(0, {{Species, "pinucon"}, {A2, "30"}});
    {
        ui::TestScript quiet;
        leaveGrid();
    }
    EXPECT_EQ(joined(layers("P05")), "6 | 7 | 2") << "only the layer the row needs";
    EXPECT_EQ(joined(species("P05", "2")), "PINUCON=30");
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblVegSpecies").toInt(), 1);
    reload();
    ASSERT_EQ(veg->txtPlotNumber()->text(), "P05");
    EXPECT_EQ(joined(treeShrubRows()), "PINUCON::30:::::");

    // The same species in a new row: told, and the cell is empty again.
    typeCell(grid(), 1, Species, "PINUCON");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        keyIn(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, kDuplicate);
        EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
        EXPECT_EQ(script.shown()[0].icon, ui::vbCritical);
    }
    EXPECT_EQ(grid()->column(Species)->text(), "");
    // A species, but no cover in any layer.
    typeCell(grid(), 1, Species, "ACERCIR");
    keyIn(Qt::Key_Tab);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        leaveGrid();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please enter a value for at least one layer.");
        EXPECT_EQ(script.shown()[0].title, "Vegetation Form");
        EXPECT_EQ(script.shown()[0].icon, 0);
    }
    EXPECT_TRUE(grid()->view()->hasFocus()) << "the grid keeps the user";
    keyIn(Qt::Key_Escape);
    EXPECT_FALSE(grid()->dataChanged()) << "Esc abandons the row";
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblVegSpecies").toInt(), 1);
}

// What a cell takes: codes in upper case of at most 8 characters; covers
// that are numbers from 0 to 100; a cleared cover takes the species out of
// that layer alone.
TEST_F(TreeShrub, CellsTakeCodesAndNumbersAndAClearedCoverLeavesItsLayer)
{
    ASSERT_TRUE(openVeg());
    struct Refusal {
        int col;
        QString typed;
        QString message;
    };
    const Refusal refusals[] = {
        {Species, "abcdefghi", "Please limit your entry to 8 characters."},
        {A1, "12a", "Please limit your entry to numeric characters."},
        {A1, "1e2", "Please limit your entry to numeric characters."},
        // A cover is a percentage, refused outside its range as the strata covers are.
        {A1, "-5", "Please limit your entry for Cover to numbers from 0 to 100."},
        {A3, "150", "Please limit your entry for Cover to numbers from 0 to 100."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.typed.toStdString());
        typeCell(grid(), 0, r.col, r.typed);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        keyIn(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, r.message);
        EXPECT_EQ(script.shown()[0].icon, ui::vbCritical);
        EXPECT_NE(grid()->cellEditor(), nullptr) << "the user stays in the cell";
        keyIn(Qt::Key_Escape);
        keyIn(Qt::Key_Escape);
    }

    typeRow(0, {{Species, "acercir"}, {A1, "0.5"}, {A3, "100"}, {B1, "12.5"}, {B, "20"}});
    {
        ui::TestScript quiet;
        leaveGrid();
    }
    EXPECT_EQ(joined(species("P01", "1")), "ACERCIR=0.5");
    EXPECT_EQ(joined(species("P01", "3")), "ACERCIR=100");
    EXPECT_EQ(joined(species("P01", "4")), "ACERCIR=12.5");
    EXPECT_EQ(joined(species("P01", "B")), "ACERCIR=20");

    // B1 cleared: the species leaves layer 4 and stays in the others.
    typeCell(grid(), 0, B1, QString());
    keyIn(Qt::Key_Tab);
    {
        ui::TestScript quiet;
        leaveGrid();
    }
    EXPECT_TRUE(species("P01", "4").isEmpty());
    EXPECT_EQ(joined(species("P01", "1")), "ACERCIR=0.5");
    EXPECT_EQ(joined(species("P01", "B")), "ACERCIR=20");
    EXPECT_EQ(joined(treeShrubRows()), "ACERCIR:0.5::100::::20") << "the row shows what is stored";
    reload();
    EXPECT_EQ(joined(treeShrubRows()), "ACERCIR:0.5::100::::20");
}

// A saved row given another code keeps its rows, covers and attributes:
// the same species rows carry the new code, and Attr still says so.
TEST_F(TreeShrub, ChangedCodeRenamesTheRowInPlaceWithItsAttributes)
{
    const qint64 a1 = addSpecies("P01", "1", "PINUCON", 10);
    const qint64 b = addSpecies("P01", "B", "PINUCON", 25);
    addSpecies("P01", "6", "PINUCON", 3);  // the herb layer's row is another matter
    addAttribute(a1);
    ASSERT_TRUE(openVeg());
    ASSERT_EQ(joined(treeShrubRows()), "PINUCON:10::::::25:Y");

    typeCell(grid(), 0, Species, "acercir");
    keyIn(Qt::Key_Tab);
    {
        ui::TestScript quiet;
        leaveGrid();
    }
    EXPECT_EQ(gUserDatabase->scalar("SELECT Species FROM tblVegSpecies WHERE VegSpeciesID = ?", {a1}).toString(), "ACERCIR");
    EXPECT_EQ(gUserDatabase->scalar("SELECT Species FROM tblVegSpecies WHERE VegSpeciesID = ?", {b}).toString(), "ACERCIR");
    EXPECT_EQ(joined(species("P01", "6")), "PINUCON=3");
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblVegExtraInfo WHERE VegSpeciesID = ?", {a1}).toInt(), 1);
    EXPECT_EQ(joined(treeShrubRows()), "ACERCIR:10::::::25:Y");

    // Its A1 cleared: the row with the attributes goes, and Attr says so.
    typeCell(grid(), 0, A1, QString());
    keyIn(Qt::Key_Tab);
    {
        ui::TestScript quiet;
        leaveGrid();
    }
    EXPECT_EQ(joined(treeShrubRows()), "ACERCIR:::::::25");
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblVegExtraInfo").toInt(), 0);
}

// A write the database refuses part way leaves the species as it was: the
// engine's reason is told, the row keeps what was typed, Esc undoes it.
TEST_F(TreeShrub, RefusedWriteChangesNothingAndSaysWhy)
{
    addSpecies("P01", "1", "PINUCON", 10);
    gUserDatabase->execute("CREATE TRIGGER refuseTall BEFORE INSERT ON tblVegSpecies WHEN NEW.Cover > 90"
                           " BEGIN SELECT RAISE(ABORT, 'the cover is too tall'); END");
    ASSERT_TRUE(openVeg());
    typeRow(0, {{A1, "15"}, {A2, "40"}, {B, "95"}});
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        leaveGrid();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith("The species PINUCON was not saved.\n\n")) << script.shown()[0].text.toStdString();
        EXPECT_FALSE(script.shown()[0].text.contains("INSERT")) << "no SQL";
    }
    EXPECT_EQ(joined(species("P01", "1")), "PINUCON=10") << "the first layer's change went back too";
    EXPECT_EQ(joined(layers("P01")), "1 | 6 | 7") << "no layer row was left behind";
    EXPECT_TRUE(grid()->view()->hasFocus());
    EXPECT_EQ(grid()->column(A2)->text(), "40") << "the row keeps what was typed";
    keyIn(Qt::Key_Escape);
    EXPECT_EQ(joined(treeShrubRows()), "PINUCON:10::::::");
}

// Deleting rows takes their species out of the seven tree and shrub layers
// of the plot and nothing else; several selected rows go together and do
// not come back.
TEST_F(TreeShrub, DeletedRowsLeaveEveryTreeAndShrubLayerOfThePlotOnly)
{
    for (const char* layer : {"1", "2", "3", "A", "4", "5", "B", "6", "7"})
        addSpecies("P01", QString::fromLatin1(layer), "PINUCON", 5);
    addSpecies("P01", "2", "ACERCIR", 8);
    addSpecies("P01", "4", "O'KAY", 9);
    addSpecies("P02", "1", "PINUCON", 7);
    ASSERT_TRUE(openVeg());
    ASSERT_EQ(joined(treeShrubRows()), "ACERCIR::8::::: | O'KAY:::::9:: | PINUCON:5:5:5:5:5:5:5");

    clickSelector(2);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        keyIn(Qt::Key_Delete);
        ASSERT_EQ(script.shown().size(), 1u);
    }
    const QString p01Layers = QStringLiteral(
        "SELECT group_concat(l.Layer || ':' || s.Species, ' ') FROM tblVegLayer l JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID"
        " WHERE l.PlotID = ? ORDER BY l.Layer");
    EXPECT_EQ(joined(species("P01", "6")), "PINUCON=5");
    EXPECT_EQ(joined(species("P01", "7")), "PINUCON=5");
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblVegSpecies WHERE Species = 'PINUCON'").toInt(), 3)
        << "the herb and moss rows and the other plot's stay";
    EXPECT_EQ(joined(species("P02", "1")), "PINUCON=7");
    EXPECT_EQ(joined(layers("P01")), "1 | 2 | 3 | A | 4 | 5 | B | 6 | 7") << "the layer rows stay";

    clickSelector(0);
    clickSelector(1, Qt::ControlModifier);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        keyIn(Qt::Key_Delete);
    }
    EXPECT_EQ(grid()->rows(), 0);
    reload();
    EXPECT_EQ(grid()->rows(), 0) << "no deleted row comes back";
    EXPECT_TRUE(species("P01", "2").isEmpty());
    EXPECT_TRUE(species("P01", "4").isEmpty());
}

// With the form's validation ON a code outside the tree and shrub list
// opens the validation tool and is refused when the tool closes with the
// validation still ON; switched OFF there, it stands. The same holds once
// the tool has turned the drop-down's own list check off.
TEST_F(TreeShrub, CodeNotInTheListIsRefusedWhileValidationStaysOn)
{
    ASSERT_TRUE(openVeg());
    ASSERT_EQ(veg->lblValidation()->text(), "ON");
    for (const bool listCheckOn : {true, false}) {
        SCOPED_TRACE(listCheckOn ? "drop-down checks its list" : "drop-down list check off");
        if (!listCheckOn)
            veg->SetSpeciesListValidation(false);
        veg->lblValidation()->setText("ON");
        toolShown.clear();
        typeCell(grid(), 0, Species, "zzzz");
        keyIn(Qt::Key_Tab);
        EXPECT_EQ(toolShown.size(), 1);
        ASSERT_NE(grid()->cellEditor(), nullptr) << "refused: the user stays in the cell";
        EXPECT_FALSE(grid()->dataChanged() && !grid()->cellEditPending()) << "nothing taken into the row";

        // This time the user switches the validation off in the tool.
        validationToolTargets().showNotInList = [this](const QString& text) {
            toolShown << text;
            veg->lblValidation()->setText("OFF");
        };
        keyIn(Qt::Key_Tab);
        EXPECT_EQ(toolShown.size(), 2);
        EXPECT_EQ(grid()->column(Species)->text(), "ZZZZ");
        keyIn(Qt::Key_Escape);
        validationToolTargets().showNotInList = [this](const QString& text) { toolShown << text; };
    }
    // A listed code in any letter case passes without the tool.
    veg->lblValidation()->setText("ON");
    toolShown.clear();
    typeCell(grid(), 0, Species, "pl");
    keyIn(Qt::Key_Tab);
    EXPECT_TRUE(toolShown.isEmpty());
    EXPECT_EQ(grid()->column(Species)->text(), "PL");
    keyIn(Qt::Key_Escape);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblVegSpecies").toInt(), 0);
}

// The attributes button first commits the row and wants a species and a
// sublayer cover; a total alone is not enough.
TEST_F(TreeShrub, AttributesButtonWantsASpeciesAndASublayerCover)
{
    ASSERT_TRUE(openVeg());
    typeRow(0, {{Species, "PINUCON"}, {A, "40"}});
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        clickCell(grid(), 0, Attr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please enter a value for at least one layer (A1, A2, A3, B1, or B2).");
        EXPECT_EQ(script.shown()[0].title, "Vegetation Form");
    }
    EXPECT_EQ(joined(species("P01", "A")), "PINUCON=40") << "the row was saved first";
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        clickCell(grid(), 1, Attr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please enter a Species first.");
    }
}

// On a database that cannot be written the form shows what is stored and
// makes no layer rows; a row typed is refused with the reason in plain
// words and the grid keeps it, to be undone with Esc; nothing changes.
TEST_F(TreeShrub, DatabaseThatCannotBeWrittenShowsAndSaysWhy)
{
    addSpecies("P02", "2", "PINUCON", 30);
    ASSERT_TRUE(openVeg());
    ASSERT_TRUE(showPlot("P02"));
    {
        ui::TestScript quiet;  // showing a plot says nothing
        reopenReadOnly(veg);
        click(veg->cmdMoveNext());
        ASSERT_EQ(veg->txtPlotNumber()->text(), "P03");
        EXPECT_TRUE(layers("P03").isEmpty()) << "no layer row made for the plot shown";
        EXPECT_FALSE(veg->grdVeg(1)->allowAddNew()) << "no herb layer to add to";
        click(veg->cmdMovePrevious());
    }
    ASSERT_EQ(veg->txtPlotNumber()->text(), "P02");
    EXPECT_EQ(joined(treeShrubRows()), "PINUCON::30:::::");

    typeRow(1, {{Species, "ACERCIR"}, {A1, "5"}});
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        leaveGrid();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text,
                  "The species ACERCIR was not saved.\n\nThe database is read-only: changes cannot be saved.");
    }
    EXPECT_TRUE(grid()->view()->hasFocus());
    keyIn(Qt::Key_Escape);
    EXPECT_EQ(joined(treeShrubRows()), "PINUCON::30:::::");
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblVegSpecies").toInt(), 1);
}
