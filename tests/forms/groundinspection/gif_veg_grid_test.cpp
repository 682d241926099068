// The dominant species grid of page 1 driven like a user: layer labels for
// the stored layer codes, a layer row made when the plot has none, the
// species of the row's own layer, one species per layer, covers above zero,
// the life-form questions, and selected rows deleted.

#include "gif_fixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

enum Col { Label = 3, Species = 4, Cover = 5 };

// Flattens a list into one string, so that a single comparison checks the items, their number and
// their order, and a failure prints the whole list.
std::string joined(const QStringList& list)
{
    return list.join(QStringLiteral(" | ")).toStdString();
}

// Starts each test on plot P1 with three stored species: ABC in layer "1", HERB in layer "6" and
// TREE in layer "A". The database holds layer codes while the grid shows labels, so the expected
// values differ by source: code 1 is A1, 2 is A2, 4 is B1 and 6 is C, while A reads the same in
// both.
class GifVegGridTest : public GifTest {
protected:
    void SetUp() override
    {
        GifTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // looked for here before its database and page are used.
        if (HasFatalFailure())
            return;
        // The species are stored before the form opens, so they are there when the page first
        // fills its grid.
        addSpecies("1", "ABC", 10);
        addSpecies("6", "HERB", 5);
        addSpecies("A", "TREE", 3);
        ASSERT_TRUE(openGif());
        grid = page->grdVeg();
    }

    // Puts a species straight into the tables, past the grid's checks. The layer row is looked up
    // first and made only when the plot lacks it, so two species of one layer share one
    // tblVegLayer row.
    void addSpecies(const QString& layer, const QString& code, double cover)
    {
        const qint64 plot = plotId("P1");
        QVariant layerId = gUserDatabase->scalar(
            QStringLiteral("SELECT VegLayerID FROM tblVegLayer WHERE PlotID = ? AND Layer = ?"), {plot, layer});
        if (layerId.isNull()) {
            gUserDatabase->execute(QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, ?)"), {plot, layer});
            // Read before the species insert below, which would change the last inserted id.
            layerId = gUserDatabase->lastInsertId();
        }
        gUserDatabase->execute(QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)"),
                               {layerId, code, cover});
    }

    // Ordered by VegLayerID, that is by creation, so a layer made during a test comes last: "4"
    // after "1 | 6 | A".
    QStringList layers()
    {
        QStringList out;
        for (const db::Row& r : gUserDatabase->query(
                 QStringLiteral("SELECT Layer FROM tblVegLayer WHERE PlotID = ? ORDER BY VegLayerID"), {plotId("P1")}))
            out << r[0].toString();
        return out;
    }

    // Types a cell and leaves it with Tab; the boxes shown meanwhile.
    std::vector<ui::ShownBox> enter(int row, int col, const QString& text, std::initializer_list<int> answers = {})
    {
        // The answers are queued before the typing because a box comes up while the Tab key is
        // still being handled. Callers that expect no box pass no answers and check that the
        // result is empty.
        ui::TestScript script;
        for (int a : answers)
            script.answerMsgBox(a);
        typeCell(grid, row, col, text);
        keyIn(Qt::Key_Tab);
        return script.shown();
    }

    // Belongs to the page; set once the form is open.
    ui::DataGrid* grid = nullptr;
};

}  // namespace

TEST_F(GifVegGridTest, LayersShowAsLabelsAndANewRowMakesItsLayerRow)
{
    EXPECT_EQ(joined(gridRows()), "A1/ABC | C/HERB | A/TREE");

    // "b1" is B1, stored as layer "4" once the row is written; the column
    // then offers the tree and shrub species.
    const int row = grid->rows();
    EXPECT_TRUE(enter(row, Label, "b1").empty());
    EXPECT_EQ(grid->column(Label)->text(), "B1");
    EXPECT_EQ(grid->column(Species)->dropDown(), page->ddwnShrub());
    // ABC is already stored in A1. The duplicate check goes by layer and not by plot, so no box
    // comes up.
    EXPECT_TRUE(enter(row, Species, "abc").empty()) << "ABC is a tree, and not yet in B1";
    EXPECT_EQ(grid->column(Species)->text(), "ABC");
    EXPECT_TRUE(enter(row, Cover, "7").empty());
    // Leaving a cell only checks it; the row is written here, together with the layer row that B1
    // lacked.
    ASSERT_TRUE(grid->updateRow());
    EXPECT_EQ(joined(vegRows("P1")), "1/ABC=10 | 6/HERB=5 | A/TREE=3 | 4/ABC=7");
    EXPECT_EQ(joined(layers()), "1 | 6 | A | 4");

    // Each row offers the species of its own layer.
    clickCell(grid, 1, Species);
    EXPECT_EQ(grid->column(Species)->dropDown(), page->ddwnHerb());
    clickCell(grid, 0, Species);
    EXPECT_EQ(grid->column(Species)->dropDown(), page->ddwnShrub());

    // Moving a species to a layer that holds it already is refused; the
    // label goes back.
    const auto shown = enter(0, Label, "B1", {ui::vbOK});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The species \"ABC\" is already entered for layer B1.\n\n"
                             "Only one instance of a species is allowed per layer.");
    EXPECT_EQ(grid->column(Label)->text(), "A1");
}

TEST_F(GifVegGridTest, CellsAreCheckedAsTheyAreLeft)
{
    // The new-row line: rows are counted from zero, so rows() is the index just past the last
    // stored row.
    const int row = grid->rows();
    struct Case {
        int col;
        QString typed;
        QString message;
        QString title;
    };
    const Case cases[] = {
        {Species, "abc", "Please enter a layer first.", "Vegetation Table"},
        {Label, "E", "Please choose from one of the following layers:\n\nA1, A2, A3, B1, B2, C, or D.", "Vegetation Table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const auto shown = enter(row, c.col, c.typed, {ui::vbOK});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.message);
        EXPECT_EQ(shown[0].title, c.title);
        // Two Escapes, so that the next case starts from an untouched new row. The cover checks
        // below use one, which gives up the cell alone: the label and species typed before them
        // are still stored at the end.
        keyIn(Qt::Key_Escape);
        keyIn(Qt::Key_Escape);
    }
    EXPECT_TRUE(enter(row, Label, "a2").empty());
    // The blanks are trimmed and the letters raised before the species is looked up. TREE is also
    // in layer A already, which does not bar it from A2.
    EXPECT_TRUE(enter(row, Species, "  tree  ").empty()) << "eight characters with the blanks";
    EXPECT_EQ(grid->column(Species)->text(), "TREE");
    // Zero is tried as well as a negative number because the limit is "greater than zero": 0
    // itself has to be refused.
    for (const QString& cover : {QStringLiteral("0"), QStringLiteral("-5")}) {
        const auto shown = enter(row, Cover, cover, {ui::vbOK});
        ASSERT_EQ(shown.size(), 1u) << cover.toStdString();
        EXPECT_EQ(shown[0].text, "Please limit your entry to a number greater than zero.");
        keyIn(Qt::Key_Escape);
    }
    {
        // Text that is no number gets a message of its own, apart from the one about the range.
        const auto shown = enter(row, Cover, "abc", {ui::vbOK});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Please limit your entry to numeric characters.");
        keyIn(Qt::Key_Escape);
    }
    EXPECT_TRUE(enter(row, Cover, "150").empty()) << "no upper limit";
    ASSERT_TRUE(grid->updateRow());
    EXPECT_EQ(joined(vegRows("P1")), "1/ABC=10 | 6/HERB=5 | A/TREE=3 | 2/TREE=150");
}

TEST_F(GifVegGridTest, ASpeciesOfAnotherLifeFormAsksAndNoRefusesIt)
{
    const int row = grid->rows();
    EXPECT_TRUE(enter(row, Label, "A1").empty());
    {
        // HERB has life form 6 and A1 is a tree layer, so leaving the cell asks. No refuses the
        // entry and keeps the cell open.
        const auto shown = enter(row, Species, "herb", {ui::vbNo});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Provincial Species List");
        EXPECT_EQ(shown[0].buttons, ui::vbYesNo);
        EXPECT_EQ(shown[0].text,
                  "The species \"HERB\" is not valid for this layer.  It has a Lifeform of 6 which normally occurs in "
                  "the Herb Layer.  Are you sure you want to use this species in layer A1?");
        EXPECT_NE(grid->cellEditor(), nullptr) << "refused, the user stays in the cell";
        // Gives up the refused text, so that the same species can be typed afresh. The question
        // then comes again: the No was not remembered.
        keyIn(Qt::Key_Escape);
    }
    // Yes takes it while validation is OFF.
    EXPECT_EQ(enter(row, Species, "herb", {ui::vbYes}).size(), 1u);
    EXPECT_EQ(grid->column(Species)->text(), "HERB");
    EXPECT_TRUE(enter(row, Cover, "2").empty());
    ASSERT_TRUE(grid->updateRow());
    EXPECT_EQ(joined(vegRows("P1")), "1/ABC=10 | 6/HERB=5 | A/TREE=3 | 1/HERB=2");
}

TEST_F(GifVegGridTest, WithValidationOnASpeciesNotInItsListNeedsTheSwitchOff)
{
    // Set before anything is typed, since the switch decides which question an unlisted species
    // brings up.
    page->setValidationLabel(true);
    const int row = grid->rows();
    EXPECT_TRUE(enter(row, Label, "C").empty());
    // Yes, but the switch is left ON in the tool: refused.
    {
        // Yes alone does not accept the species: it brings up the validation tool, and the entry
        // stands only if the switch is OFF when the tool closes. Here toolSwitchesOff is not yet
        // set, so the tool is shown once and the cell stays open.
        const auto shown = enter(row, Species, "nosuch", {ui::vbYes});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "The species \"NOSUCH\" was not found in Provincial Species List.\n\n"
                                 "To use this species, you are required to turn the Validation Off.  Do you wish to "
                                 "turn the Validation Off?");
        EXPECT_EQ(modalToolShown, 1);
        EXPECT_NE(grid->cellEditor(), nullptr);
        keyIn(Qt::Key_Escape);
    }
    // Switched off there, the species stands.
    toolSwitchesOff = true;
    EXPECT_EQ(enter(row, Species, "nosuch", {ui::vbYes}).size(), 1u);
    EXPECT_EQ(page->lblValidation()->text(), "OFF");
    EXPECT_EQ(grid->column(Species)->text(), "NOSUCH");
    EXPECT_TRUE(enter(row, Cover, "1").empty());
    ASSERT_TRUE(grid->updateRow());
    // The unlisted species is stored under layer 6, the code of C, like a listed one.
    EXPECT_EQ(joined(vegRows("P1")), "1/ABC=10 | 6/HERB=5 | A/TREE=3 | 6/NOSUCH=1");
}

TEST_F(GifVegGridTest, SelectedRowsAreDeletedAndTheirLayersStay)
{
    grid->selectRow(0);
    // Adds to the selection, leaving row 1 out between the two. One Yes then covers both rows.
    grid->selectRow(2, true);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        // Delete goes to whatever has the focus, so the view is given it first.
        focus(grid->view());
        keyIn(Qt::Key_Delete);
    }
    EXPECT_EQ(joined(vegRows("P1")), "6/HERB=5");
    // Layers 1 and A hold no species now, yet their rows remain.
    EXPECT_EQ(joined(layers()), "1 | 6 | A");
    EXPECT_EQ(joined(gridRows()), "C/HERB");
}

TEST_F(GifVegGridTest, ARefusedRowIsReportedKeptAndLeavesNoLayerRowBehind)
{
    // Refuses inserts into tblVegSpecies alone, so a row for the new layer A2 can still be written
    // before the species fails. It is created after the set-up, whose own species inserts it would
    // stop.
    gUserDatabase->execute(QStringLiteral(
        "CREATE TRIGGER testRefuse BEFORE INSERT ON tblVegSpecies BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const int row = grid->rows();
    EXPECT_TRUE(enter(row, Label, "A2").empty());
    EXPECT_TRUE(enter(row, Species, "tree").empty());
    // Typed but not left with Tab, so updateRow() has to take the text from the open cell as well.
    typeCell(grid, row, Cover, "4");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        EXPECT_FALSE(grid->updateRow());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith("The species TREE was not saved.")) << script.shown()[0].text.toStdString();
    }
    EXPECT_EQ(joined(layers()), "1 | 6 | A") << "the layer row went with the species row";
    EXPECT_TRUE(grid->dataChanged()) << "the entries stay to be put right";
    EXPECT_EQ(grid->column(Species)->text(), "TREE");

    gUserDatabase->execute(QStringLiteral("DROP TRIGGER testRefuse"));
    // Nothing is typed again: the kept entries alone have to make the row, now that the database
    // accepts it.
    ASSERT_TRUE(grid->updateRow());
    EXPECT_EQ(joined(vegRows("P1")), "1/ABC=10 | 6/HERB=5 | A/TREE=3 | 2/TREE=4");
}

// The page read again for the plot it shows (as a paste refreshes it) while
// a row is being typed: the row goes in first and is shown with the rest; a
// row the page refuses is told and stays on the new-row line as typed.
TEST_F(GifVegGridTest, ARowBeingTypedOutlivesAReadOfTheSamePlot)
{
    int row = grid->rows();
    EXPECT_TRUE(enter(row, Label, "b1").empty());
    EXPECT_TRUE(enter(row, Species, "abc").empty());
    typeCell(grid, row, Cover, "7");  // still in the cell
    {
        ui::TestScript quiet;
        page->ReadGlobalRec();
        EXPECT_TRUE(quiet.shown().empty());
    }
    // The cover of 7 was still in its editor when the page was read, so the read must close the
    // cell and write the row before it fills the grid again.
    EXPECT_EQ(joined(vegRows("P1")), "1/ABC=10 | 6/HERB=5 | A/TREE=3 | 4/ABC=7");
    // The grid goes by layer code (1, 4, 6, A), which puts B1 second, while the stored rows above
    // are listed as they were entered.
    EXPECT_EQ(joined(gridRows()), "A1/ABC | B1/ABC | C/HERB | A/TREE");

    row = grid->rows();
    EXPECT_TRUE(enter(row, Label, "a2").empty());
    EXPECT_TRUE(enter(row, Species, "tree").empty());
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        // This row has a layer and a species but no cover, so it cannot be written before the
        // read.
        page->ReadGlobalRec();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Cover must be a number greater than zero.");
    }
    // Four stored rows have the indexes 0 to 3, so row 4 below is the new-row line with the
    // unfinished entry still on it.
    EXPECT_EQ(grid->rows(), 4);
    EXPECT_TRUE(grid->dataChanged()) << "the row is kept";
    EXPECT_EQ(grid->row(), 4);
    EXPECT_EQ(grid->column(Label)->text(), "A2");
    EXPECT_EQ(grid->column(Species)->text(), "TREE");
    EXPECT_TRUE(enter(grid->row(), Cover, "2").empty());
    ASSERT_TRUE(grid->updateRow());
    EXPECT_EQ(joined(vegRows("P1")), "1/ABC=10 | 6/HERB=5 | A/TREE=3 | 4/ABC=7 | 2/TREE=2");
}
