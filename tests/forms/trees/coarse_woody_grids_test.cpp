// The piece grids of the two transects and the pile grid driven like a
// user: what each lists, the numbers the form gives new rows, the cell and
// row checks and their messages, the code lists under validation.

#include "coarse_woody_fixture.h"

#include "platform/ui/DataGrid.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

}  // namespace

// Each grid lists its transect's pieces of the plot in number order; the
// wildlife form's tallied pieces ("U") are not among them. A new piece in
// either grid takes the next number after the highest of both transects.
TEST_F(CoarseWoodyTest, NewPiecesAreNumberedAfterTheHighestOfBothTransects)
{
    addPiece("P02", 1, "Ba", 20, 2, 10, 7);
    addPiece("P02", 1, "Cw", 15, 1, 5, QVariant());
    addPiece("P02", 1, "Bl", 25, 3, 5, 3);
    addPiece("P02", 2, "Cw", 30, 4, 20, 9);
    addPiece("P02", 1, "U", 10, 2, QVariant(), 12);
    addPiece("P03", 1, "Ba", 10, 2, 5, 50);
    ASSERT_TRUE(openCwd());
    ASSERT_TRUE(showPlot("P02"));
    EXPECT_EQ(joined(shownRows(cwd->grid(0))), "Cw 15.0 1 5    | Bl 25.0 3 5    | Ba 20.0 2 10   ");
    EXPECT_EQ(joined(shownRows(cwd->grid(1))), "Cw 30.0 4 20   ");
    EXPECT_EQ(cwd->lastPieceNumber(), 9);

    typeNewRow(cwd->grid(0), {{Species, "Ba"}, {Diameter, "12.5"}, {Decay, "3"}, {Tilt, "15"}, {GroundAngle, "40"}});
    typeNewRow(cwd->grid(1), {{Species, "Cw"}, {Diameter, "8"}, {Decay, "5"}, {Tilt, "30"}});
    const QStringList stored = pieces("P02");
    ASSERT_EQ(stored.size(), 7);
    EXPECT_EQ(stored[5], "1/10 Ba 12.5 3 15");
    EXPECT_EQ(stored[6], "2/11 Cw 8 5 30");
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblCWDList WHERE PieceNumber IN (10, 11) AND PlotID = ?",
                                    {plotId("P02")}).toInt(), 2);

    // A plot without pieces starts at 1.
    ASSERT_TRUE(showPlot("P04"));
    typeNewRow(cwd->grid(1), {{Species, "Bl"}, {Decay, "1"}});
    EXPECT_EQ(joined(pieces("P04")), "2/1 Bl - 1 -");
}

// A cell that may not be taken keeps the user in it with the message; a
// piece without species or decay class cannot be saved.
TEST_F(CoarseWoodyTest, PieceChecksRefuseWithTheirMessages)
{
    addPiece("P01", 1, "Ba", 20, 2, 10, 1);
    ASSERT_TRUE(openCwd());
    ui::DataGrid* grid = cwd->grid(0);
    struct Case {
        int col;
        QString typed;
        QString message;
    } cases[] = {
        // Each refusal says what is allowed; the same range as on leaving.
        {Tilt, "90", "Please limit your entry for Angle to numbers from 0 to 89."},
        {Tilt, "-1", "Please limit your entry for Angle to numbers from 0 to 89."},
        {Tilt, "", "The 'Tilt Angle' column must contain a number from 0 to 89."},
        {GroundAngle, "-0.5", "Please limit your entry for AngleGround to numbers from 0 to 89."},
        {Species, "", "The 'Species' column must contain a value."},
        {Diameter, "abc", "Please limit your entry for Diameter to numeric characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeCell(grid, 0, c.col, c.typed);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        keyIn(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.message);
        EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
        EXPECT_NE(grid->cellEditor(), nullptr) << "the user stays in the cell";
        keyIn(Qt::Key_Escape);
        keyIn(Qt::Key_Escape);
    }
    // A piece lying level has a tilt of 0.
    typeCell(grid, 0, Tilt, "0");
    keyIn(Qt::Key_Tab);
    focus(cwd->Text1(1));
    EXPECT_EQ(joined(pieces("P01")), "1/1 Ba 20 2 0");

    // New pieces missing what they must have.
    const std::pair<std::vector<std::pair<int, QString>>, QString> rows[] = {
        {{{Diameter, "12"}}, "The 'Species' column must contain a value."},
        {{{Species, "Cw"}, {Diameter, "12"}}, "The 'Decay Class' column must contain a value."},
    };
    for (const auto& [cells, message] : rows) {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeNewRow(grid, cells);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, message);
        EXPECT_TRUE(grid->view()->hasFocus()) << "back in the grid";
        EXPECT_TRUE(grid->dataChanged()) << "the entries are kept";
        keyIn(Qt::Key_Escape);
        keyIn(Qt::Key_Escape);
    }
    EXPECT_EQ(joined(pieces("P01")), "1/1 Ba 20 2 0");
}

// Codes come from the lists while validation is ON, a listed code typed in
// other letters being that code ("BA" is "Ba"); with validation OFF any code
// the column takes is kept.
TEST_F(CoarseWoodyTest, SpeciesAndDecayClassFromTheListsWhileValidationIsOn)
{
    ASSERT_TRUE(openCwd());
    ASSERT_EQ(cwd->lblValidation()->text(), "ON");
    ui::DataGrid* grid = cwd->grid(1);
    for (const auto& [col, typed] : {std::pair{Species, QStringLiteral("ZZ")}, std::pair{Decay, QStringLiteral("7")}}) {
        toolShown.clear();
        typeCell(grid, grid->rows(), col, typed);
        keyIn(Qt::Key_Tab);
        EXPECT_EQ(toolShown, QStringList{kNotInListText}) << typed.toStdString();
        EXPECT_NE(grid->cellEditor(), nullptr) << "refused";
        keyIn(Qt::Key_Escape);
        keyIn(Qt::Key_Escape);
    }
    EXPECT_TRUE(pieces("P01").isEmpty());
    toolShown.clear();
    typeNewRow(grid, {{Species, "BA"}, {Decay, "2"}});
    EXPECT_TRUE(toolShown.isEmpty());
    EXPECT_EQ(joined(pieces("P01")), "2/1 Ba - 2 -");

    setSwitch(QStringLiteral("CWD"), QStringLiteral("0"));
    click(cwd->cmdMainMenu());
    ASSERT_TRUE(openCwd());
    ASSERT_EQ(cwd->lblValidation()->text(), "OFF");
    typeNewRow(grid, {{Species, "ZZ"}, {Decay, "7"}});
    // The decay class is a code: a letter is a class like any other.
    typeNewRow(grid, {{Species, "Ba"}, {Decay, "X"}});
    EXPECT_TRUE(toolShown.isEmpty());
    EXPECT_EQ(joined(pieces("P01")), "2/1 Ba - 2 - | 2/2 ZZ - 7 - | 2/3 Ba - X -");
}

// Piles are numbered after the plot's highest; the space class takes the
// three codes of its list (in its letters) while validation is ON.
TEST_F(CoarseWoodyTest, NewPilesAreNumberedAndTakeTheSpaceCodes)
{
    for (int n = 1; n <= 3; ++n)
        addPile("P01", n);
    addPile("P02", 40);
    ASSERT_TRUE(openCwd());
    ui::DataGrid* grid = cwd->SSDBGrid1();
    EXPECT_EQ(cwd->lastPileNumber(), 3);

    typeNewRow(grid, {{PileLength, "2.5"}, {InterSpace, "s"}});
    typeNewRow(grid, {{InterSpace, "m"}});
    typeNewRow(grid, {{InterSpace, "l"}});
    EXPECT_EQ(joined(piles("P01")), "1 - - | 2 - - | 3 - - | 4 2.5 s | 5 - m | 6 - l");
    EXPECT_TRUE(toolShown.isEmpty());

    typeCell(grid, grid->rows(), InterSpace, "x");
    keyIn(Qt::Key_Tab);
    EXPECT_EQ(toolShown, QStringList{kNotInListText});
    keyIn(Qt::Key_Escape);
    keyIn(Qt::Key_Escape);
    focus(cwd->Text1(1));
    EXPECT_EQ(piles("P01").size(), 6);
    typeNewRow(grid, {{InterSpace, "S"}});
    EXPECT_EQ(joined(piles("P01")), "1 - - | 2 - - | 3 - - | 4 2.5 s | 5 - m | 6 - l | 7 - s");
    EXPECT_EQ(joined(piles("P02")), "40 - -");
}

// A pile's number can be typed and corrected; one that is 0 or left empty
// is given by the form.
TEST_F(CoarseWoodyTest, APileNumberCanBeTypedAndCorrected)
{
    addPile("P01", 1);
    ASSERT_TRUE(openCwd());
    ui::DataGrid* grid = cwd->SSDBGrid1();
    EXPECT_TRUE(grid->column(PileNumber)->editable());
    typeNewRow(grid, {{PileNumber, "12"}, {InterSpace, "s"}});
    EXPECT_EQ(joined(piles("P01")), "1 - - | 12 - s");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(grid, 1, PileNumber, "x2");
        keyIn(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry for PileNumber to numeric characters.");
        keyIn(Qt::Key_Escape);
        keyIn(Qt::Key_Escape);
    }
    typeCell(grid, 1, PileNumber, "2");
    keyIn(Qt::Key_Tab);
    focus(cwd->Text1(1));
    EXPECT_EQ(joined(piles("P01")), "1 - - | 2 - s") << "corrected";
    typeNewRow(grid, {{InterSpace, "m"}});
    EXPECT_EQ(joined(piles("P01")), "1 - - | 2 - s | 2 - m") << "an unset number is given, after the last loaded";
}

// Numbers the column cannot hold are never given: the row is refused with
// a message rather than numbered again from the start.
TEST_F(CoarseWoodyTest, NoNumberBeyondWhatTheColumnHolds)
{
    addPile("P01", 32767);
    addPiece("P01", 2, "Ba", 20, 2, 10, 255);
    ASSERT_TRUE(openCwd());
    for (auto [grid, col, typed, most] : {std::tuple{cwd->SSDBGrid1(), int(PileLength), QStringLiteral("3"), "32767"},
                                          std::tuple{cwd->grid(0), int(Species), QStringLiteral("Ba"), "255"}}) {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(grid, grid->rows(), col, typed);
        keyIn(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith("No further "));
        EXPECT_TRUE(script.shown()[0].text.endsWith(
            QStringLiteral("can be numbered on this plot: the numbers go up to %1.").arg(QLatin1String(most))));
        keyIn(Qt::Key_Escape);
        keyIn(Qt::Key_Escape);
    }
    focus(cwd->Text1(1));
    EXPECT_EQ(joined(piles("P01")), "32767 - -");
    EXPECT_EQ(pieces("P01").size(), 1);
}
