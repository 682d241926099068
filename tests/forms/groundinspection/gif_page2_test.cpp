// Page 2 of the ground inspection form driven like a user from page 1's
// "Page &2...": its caption and sections, the wildlife tree header and its
// sum, the code lists, the tree grid's derived heights and numbers, the
// habitat rating rules and the sex codes, the woody debris volumes and
// numbers, and the way back to page 1.

#include "gif_fixture.h"

#include "forms/groundinspection/GroundInspectionPage2.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ListData.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/NotesForm.h"
#include "support/ModalDialog.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

// Compared with the message box text character for character, so the double spaces between the
// sentences count.
const QString kAverage = QStringLiteral(
    "The suitability of a plot-in-context must be an average or weighted average of the FD, SH, and TH Ratings.  "
    "Therefore it cannot be below the lowest rating nor higher than the highest rating.  "
    "Please correct the plot-in-context ratings.");
// Expected for a rating outside 1 to 6; the habitat test provokes it by typing 0.
const QString kRange =
    QStringLiteral("No rating should be lower than 1 or greater than 6.  Please correct the plot-in-context ratings.");

// The boxes a screen reader would read out without a name.
std::string unnamedShownBoxes(QWidget* window)
{
    // Returns the object names rather than a yes or no, so that a failed comparison with the empty
    // text prints which boxes lack a name.
    QStringList unnamed;
    // Hidden boxes are skipped, so a call covers just the section on show and has to be repeated
    // after another section is chosen.
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        if (box->isVisible() && box->accessibleName().isEmpty())
            unnamed << box->objectName();
    return unnamed.join(QStringLiteral(", ")).toStdString();
}

// Adds page 2 and its lifetime to GifTest, whose page, main, stored() and plotId() the tests go on
// using. Both pages exist at the same time: page 1 stays loaded but hidden while page 2 is open,
// so the tests can look at either.
class GifPage2Test : public GifTest {
protected:
    // The lists are loaded before a page is opened because the tests compare the drop downs with
    // the gList globals, and one takes a valid code from them.
    void SetUp() override
    {
        GifTest::SetUp();
        // As opening the project does.
        LoadDropDownLists();
    }

    void TearDown() override
    {
        // A test that went back to page 1 has no page 2 left, hence the check. Otherwise the MDI
        // frame is deleted, which takes the form inside it along; deleting the form alone would
        // leave its frame behind. The cast gives both branches of the conditional one type.
        if (PlotForm* f = LoadedPlotForm(gif::kPage2Name))
            delete (f->subWindow() ? static_cast<QWidget*>(f->subWindow()) : f);
        // Taken off the register by name, whether or not a form was found above, and before the
        // base fixture takes down its own part.
        UnregisterPlotForm(gif::kPage2Name);
        GifTest::TearDown();
    }

    // Page 1 on P1, then "Page &2..." by its access key.
    gif::GroundInspectionPage2* openPage2()
    {
        // A null result means that a page did not open; callers wrap the call in ASSERT_TRUE so
        // that the test stops there.
        if (!openGif())
            return nullptr;
        QTest::keyClick(page, Qt::Key_2, Qt::AltModifier);
        // EXPECT and not ASSERT, since a fatal assertion can only stand in a function returning
        // void. The condition stores the form in page2 at each poll, so the member is null if page
        // 2 was not loaded by the last one.
        EXPECT_TRUE(QTest::qWaitFor([this] {
            page2 = gif::LoadedGroundInspectionPage2();
            return page2 && page2->isVisible();
        }, kalto::test::kStateBoundMs));
        // page2 can still be null here when the wait above ran out.
        if (page2)
            letTimerRun(page2);
        return page2;
    }

    // Gives P1 its rows straight in the database, so it is called before openPage2(), which reads
    // them. The values go into the statement as written and text must bring its own quotes; only
    // the plot's ID is bound. "tblCWDList", "PieceNumber" and "1" give INSERT INTO tblCWDList
    // (PlotID, PieceNumber) VALUES (?, 1).
    void addRows(const QString& table, const QString& columns, const QStringList& rows)
    {
        for (const QString& values : rows)
            gUserDatabase->execute(QStringLiteral("INSERT INTO %1 (PlotID, %2) VALUES (?, %3)").arg(table, columns, values),
                                   {plotId(QStringLiteral("P1"))});
    }

    // Rows count from 0, so a row equal to grid->rows() is the empty new row at the end: with five
    // trees stored, row 5 starts the sixth. The text is only typed; the tests commit it with Tab.
    static void typeAt(ui::DataGrid* grid, int row, const QString& column, const QString& text)
    {
        typeCell(grid, row, grid->column(column)->index(), text);
    }

    // Takes no row: it reads the row the grid stands on, so it has to be called before the grid
    // moves to another one.
    QString cell(ui::DataGrid* grid, const QString& column) const { return grid->column(column)->text(); }

    // Set by openPage2() and not owned. A test that makes the page go has to null it, as the
    // pointer would dangle.
    gif::GroundInspectionPage2* page2 = nullptr;
};

}  // namespace

// Runs as one session whose steps build on each other: P1 is opened, the tree counts are typed,
// the window is activated again, and the plot goes to P2, P3 and back to P2. Page 1 was left on
// P1, so finding it on P2 at the end shows that it follows page 2.
TEST_F(GifPage2Test, OpensOnPageOnesPlotSumsTheTreesAndGoesBack)
{
    ASSERT_TRUE(openPage2());
    // No plot can be deleted or renamed under page 2's grids.
    EXPECT_FALSE(main->mnuUtilities()->isEnabled());
    EXPECT_EQ(page2->windowTitle(), "Page 2 --Plot Number: P1");
    EXPECT_EQ(gCurrentFormName, "frmOrlanti2");
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(page2->shownSection(), gif::RatingsSection);
    EXPECT_TRUE(page2->Option1(gif::RatingsSection)->isChecked());
    EXPECT_EQ(page2->txtPlotNumber()->text(), "P1");
    EXPECT_TRUE(LayoutFits(page2));
    EXPECT_FALSE(saveScreenshot(main.get(), QStringLiteral("ground_inspection_page2")).isEmpty());

    click(page2->Option1(gif::TreeAttributesSection));
    ASSERT_TRUE(page2->Text2(4)->isVisible());
    // The two counts are written one by one as Tab leaves them. Text2(3) is not typed into: it has
    // to show 3 + 4 = 7, and the sum has to reach the plot's record as well.
    typeInto(page2->Text2(4), QStringLiteral("3"));
    key(Qt::Key_Tab);
    typeInto(page2->Text2(5), QStringLiteral("4"));
    key(Qt::Key_Tab);
    EXPECT_EQ(page2->Text2(3)->text(), "7");
    EXPECT_EQ(stored(QStringLiteral("WildlifeTreeNoTrees"), QStringLiteral("P1")).toInt(), 7);
    EXPECT_EQ(stored(QStringLiteral("WildlifeTreeNoOfDead"), QStringLiteral("P1")).toInt(), 3);

    // Another window in front and page 2 again: a second activation, every
    // list filled afresh, none twice, and the ratings shown again.
    for (int activation = 0; activation < 2; ++activation) {
        // Another window must really become active first, since activating the window that is
        // already active would change nothing. Two rounds are made because a list filled without
        // being emptied only shows when the filling is repeated.
        auto* other = main->mdiArea()->addSubWindow(new QWidget);
        other->show();
        main->mdiArea()->setActiveSubWindow(other);
        main->mdiArea()->setActiveSubWindow(page2->subWindow());
        // Runs before the checks below, so that what the page puts off to its timer on activation
        // has been done.
        letTimerRun(page2);
        delete other;
    }
    // The tree attributes section was chosen above, so finding the ratings here shows that
    // activation resets the section.
    EXPECT_EQ(page2->shownSection(), gif::RatingsSection);
    EXPECT_FALSE(main->mnuUtilities()->isEnabled());
    // index is the position in SSDBDropDown1, list the program's code list it is filled from, and
    // blank tells whether a row without a code is put in front.
    struct ListCase {
        int index;
        const QStringList* list;
        bool blank;
    };
    const ListCase lists[] = {
        {1, &gListSeason, true},       {3, &gListQualSuitCap, true}, {9, &gListLifeStage, true},
        {13, &gListCwdDiameterClass, true}, {14, &gListCwdDecayClass, false}, {16, &gListWildlifeSpecies, false},
        {0, &gListTreeSpecies, false},
    };
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.index);
        // An empty list without a blank row would pass the count below as 0 equals 0 and prove
        // nothing.
        ASSERT_FALSE(c.list->isEmpty());
        // A list of 4 codes with a blank row must give 5 rows, also after the repeated
        // activations; filling on top of the old rows would give more.
        EXPECT_EQ(page2->SSDBDropDown1(c.index)->rows(), c.list->size() + (c.blank ? 1 : 0));
    }
    EXPECT_EQ(page2->DdwnCrownClass()->rows(), gListMensurationCrownClass.size());
    // The blank row is row 0, and its caption stands in the second column.
    EXPECT_EQ(page2->SSDBDropDown1(3)->list().cell(0, 1), "(blank)");

    // Navigating here: the caption follows the plot shown.
    click(page2->cmdMoveNext());
    EXPECT_EQ(page2->txtPlotNumber()->text(), "P2");
    EXPECT_EQ(page2->windowTitle(), "Page 2 --Plot Number: P2");

    // "&Find" proposes no number, as page 1's does.
    {
        // The answer is queued before the click because the dialog runs inside it. The block ends
        // the script before the next one is made.
        ui::TestScript find;
        find.answerInput("P3");
        click(page2->cmdFind());
        ASSERT_EQ(find.shown().size(), 1u);
        EXPECT_EQ(find.shown()[0].title, "Find Plotnumber");
        EXPECT_EQ(find.shown()[0].defaultText, "");
        EXPECT_EQ(page2->txtPlotNumber()->text(), "P3");
        // Back to P2, the plot on which page 1 is expected below.
        click(page2->cmdMovePrevious());
        ASSERT_EQ(page2->txtPlotNumber()->text(), "P2");
    }

    // "&Page 1 ...": page 1 on that plot, without the G/V question; page 2 goes.
    ui::TestScript script;
    // The script holds no answer: this way out of page 2 has to pass without a dialog.
    QTest::keyClick(page2, Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(script.shown().empty());
    // The page does not go within the key press itself, so its end is waited for; only then is the
    // pointer cleared.
    ASSERT_TRUE(QTest::qWaitFor([] { return gif::LoadedGroundInspectionPage2() == nullptr; }, kalto::test::kStateBoundMs));
    page2 = nullptr;
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->Text1(7)->text(), "P2");
    EXPECT_EQ(gCurrentFormName, "frmORLANTI");
    // The menu was disabled while page 2 was open and must come back with page 1.
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
}

// The new tree is built up cell by cell, and each derived value rests on the cells typed before
// it, so the order of the cases matters.
TEST_F(GifPage2Test, TreeGridWorksOutHeightsAndNumbersNewTrees)
{
    // Tree numbers 1 to 5 make the counter start at 5, so the new tree must get 6.
    addRows(QStringLiteral("tblMensuration"), QStringLiteral("TreeNUM"), {"1", "2", "3", "4", "5"});
    ASSERT_TRUE(openPage2());
    EXPECT_EQ(page2->TreeCounter(), 5);
    click(page2->Option1(gif::TreesSection));
    ui::DataGrid* grid = page2->Grid();
    ASSERT_TRUE(grid->isVisible());
    ASSERT_EQ(grid->rows(), 5);

    struct Case {
        const char* column;
        const char* typed;
        const char* derived;  // the column worked out
        double expected;
    };
    // With no slope the horizontal distance is the slope distance, 25. A slope of 30 % gives 25 /
    // sqrt(1 + 0.3²) = 23.945657. The top reading of 40 % gives 23.945657 × 0.40 = 9.578, kept as
    // 9.6; the bottom reading of -10 % widens that to 0.50, so 11.97 becomes 12.0. Adding 1.3
    // gives 13.3.
    const Case cases[] = {
        {"SlopeDistance", "25", "HorizontalDistance", 25.0},
        {"Slope", "30", "HorizontalDistance", 23.945657},
        {"SlopeTop", "40", "Height", 9.6},
        {"SlopeBottom", "-10", "Height", 12.0},
        {"Height2DBH", "1.3", "TotalHtCalc", 13.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        typeAt(grid, 5, QString::fromLatin1(c.column), QString::fromLatin1(c.typed));
        key(Qt::Key_Tab);
        EXPECT_NEAR(grid->column(QString::fromLatin1(c.derived))->value().toDouble(), c.expected, 1e-5);
        // Checked after each cell: the number is given with the first entry and stays 6, so later
        // entries in the same row do not count on.
        EXPECT_EQ(cell(grid, QStringLiteral("TreeNUM")), "6");
    }
    EXPECT_EQ(cell(grid, QStringLiteral("Height")), "12");
    // An emptied cell derives nothing.
    typeAt(grid, 5, QStringLiteral("Slope"), QString());
    // Were the empty slope taken as 0, the distance would go back to 25; it has to stay at the
    // value for 30 %.
    key(Qt::Key_Tab);
    EXPECT_NEAR(grid->column(QStringLiteral("HorizontalDistance"))->value().toDouble(), 23.945657, 1e-5);

    focus(page2->cmdFind());  // leaving the grid writes the row
    // Reads back what was written, including the plot's ID, which the test did not type: the page
    // has to supply it to a new row.
    const db::Row row = gUserDatabase->query(QStringLiteral("SELECT PlotID, TreeNUM, Height, TotalHtCalc, HorizontalDistance "
                                                            "FROM tblMensuration WHERE TreeNUM = 6")).at(0);
    EXPECT_EQ(row[0].toLongLong(), plotId(QStringLiteral("P1")));
    EXPECT_NEAR(row[2].toDouble(), 12.0, 1e-5);
    EXPECT_NEAR(row[3].toDouble(), 13.3, 1e-5);
    // The expected value has four decimals and is 0.000043 off the computed 23.945657, hence the
    // wider tolerance.
    EXPECT_NEAR(row[4].toDouble(), 23.9457, 1e-4);
}

// Goes through the ratings in one grid and the sex codes in another. The rating cases share row 0,
// so each starts from what the one before it left there.
TEST_F(GifPage2Test, HabitatRatingsFollowTheirRulesAndSexCodesAreCapitals)
{
    addRows(QStringLiteral("tblWildlifeHabitatList"), QStringLiteral("WildlifeSpecies, ContextFood, ContextSecurity"),
            {"'M-ALAL', 4, 2"});
    ASSERT_TRUE(openPage2());
    ui::DataGrid* grid = page2->SSDBGrid1(3);
    ASSERT_TRUE(grid->isVisible());
    ASSERT_EQ(grid->rows(), 1);
    // suitability is what the row must show after the case; for a refused entry that is the value
    // from before it.
    struct Case {
        int row;
        const char* column;
        const char* typed;
        QString message;  // empty: taken
        const char* suitability;
    };
    // The stored ratings are 4 and 2, so a suitability of 3 lies between them and is taken, while
    // 5 is above the highest. Raising the food rating to 6 also sets the suitability to 6, though
    // 3 would still lie between 2 and 6. The last case goes to the new row, where 0 is below the
    // lowest rating allowed.
    const Case cases[] = {
        {0, "ContextSuitability", "3", {}, "3"},
        {0, "ContextSuitability", "5", kAverage, "3"},
        {0, "WildlifeSpecies", "M-ALAL", {}, "3"},  // the same species keeps its ratings
        {0, "ContextFood", "6", {}, "6"},
        {1, "ContextFood", "0", kRange, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed);
        typeAt(grid, c.row, QString::fromLatin1(c.column), QString::fromLatin1(c.typed));
        ui::TestScript script;
        // An answer is queued only where a message is expected; the other cases must pass without
        // one.
        if (!c.message.isEmpty())
            script.answerMsgBox(ui::vbOK);
        key(Qt::Key_Tab);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.shown().empty());
        } else {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, c.message);
            EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
            EXPECT_EQ(grid->col(), grid->column(QString::fromLatin1(c.column))->index()) << "the user stays in the cell";
            // Drops the refused text, so that the suitability checked below is the old one and the
            // next case can move on.
            key(Qt::Key_Escape);
        }
        EXPECT_EQ(cell(grid, QStringLiteral("ContextSuitability")), c.suitability);
    }
    key(Qt::Key_Escape);  // the new row goes
    focus(page2->cmdFind());
    // The local name hides the fixture's stored() for the rest of this test. COUNT(*) makes the
    // query return one row, and its 1 shows that the refused new row was not written.
    const db::Row stored = gUserDatabase->query(
        QStringLiteral("SELECT ContextFood, ContextSecurity, ContextSuitability, COUNT(*) FROM tblWildlifeHabitatList")).at(0);
    EXPECT_EQ(stored[0].toInt(), 6);
    EXPECT_EQ(stored[1].toInt(), 2);
    EXPECT_EQ(stored[2].toInt(), 6);
    EXPECT_EQ(stored[3].toInt(), 1);

    // The sex of an evidence of use: a code not in the list is refused
    // whatever the switch; "m" is the code "M".
    click(page2->Option1(gif::UseSection));
    ui::DataGrid* use = page2->SSDBGrid1(1);
    ASSERT_TRUE(use->isVisible());
    typeAt(use, 0, QStringLiteral("UseSpecies"), QStringLiteral("M-ALAL"));
    key(Qt::Key_Tab);
    // The refused code is tried first in the same cell, so the Escape after it has to leave the
    // cell ready for "m".
    typeAt(use, 0, QStringLiteral("PlotSex"), QStringLiteral("q"));
    key(Qt::Key_Tab);
    EXPECT_EQ(use->col(), use->column(QStringLiteral("PlotSex"))->index()) << "refused";
    key(Qt::Key_Escape);
    typeAt(use, 0, QStringLiteral("PlotSex"), QStringLiteral("m"));
    key(Qt::Key_Tab);
    focus(page2->cmdFind());
    const db::Row useRow =
        gUserDatabase->query(QStringLiteral("SELECT PlotID, UseSpecies, PlotSex FROM tblWildlifeHabitatUse")).at(0);
    EXPECT_EQ(useRow[0].toLongLong(), plotId(QStringLiteral("P1")));
    EXPECT_EQ(useRow[2].toString(), "M");
}

// The species list of the habitat ratings (one that ends on a row with no
// code) opens on the cell's species, and on its first species in an empty
// cell; Home and End go to its first and last row.
TEST_F(GifPage2Test, ASpeciesListOpensOnTheCellsSpeciesOrItsFirst)
{
    addRows(QStringLiteral("tblWildlifeHabitatList"), QStringLiteral("WildlifeSpecies"), {"'M-ALAL'"});
    ASSERT_TRUE(openPage2());
    ui::DataGrid* grid = page2->SSDBGrid1(3);
    ASSERT_TRUE(grid->isVisible());
    const int column = grid->column(QStringLiteral("WildlifeSpecies"))->index();
    // A reference to the drop down's own list, so the row numbers expected below come from the
    // very list that is opened.
    const ui::ListData& species = grid->column(column)->dropDown()->list();
    // With more than two rows the steps below can be told apart: End lands on row 2 or later, Down
    // from the first on row 1.
    ASSERT_GT(species.rows(), 2);
    // Clicks the cell, opens its list with F4 and returns the list's view, or null when the active
    // popup is no such list; the caller asserts on that.
    const auto open = [&](int row) -> QTableView* {
        clickCell(grid, row, column);
        keyIn(Qt::Key_F4);
        auto* list = qobject_cast<ui::ListPopup*>(QApplication::activePopupWidget());
        return list ? list->view() : nullptr;
    };
    // Row 0 is the stored species and row 1 the new row, whose empty cell has nothing to look up
    // and so opens on row 0.
    const struct {
        const char* name;
        int row;
        int opensOn;
    } cases[] = {
        {"the cell's species", 0, species.find(QStringLiteral("M-ALAL"))},
        {"an empty cell", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTableView* list = open(c.row);
        ASSERT_NE(list, nullptr) << "the list did not open";
        EXPECT_EQ(list->currentIndex().row(), c.opensOn) << "on \"" << list->currentIndex().data().toString().toStdString() << '"';
        QTest::keyClick(list, Qt::Key_End);
        EXPECT_EQ(list->currentIndex().row(), species.rows() - 1);
        QTest::keyClick(list, Qt::Key_Home);
        EXPECT_EQ(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentIndex().row(), 1);
        // The first Escape goes to the list, the second to the grid, so the next case starts
        // without an open cell.
        QTest::keyClick(list, Qt::Key_Escape);
        key(Qt::Key_Escape);
    }
}

// The expected volumes are 1.234 × diameter² / observed length. With 30 m, a diameter of 10 gives
// 123.4 / 30 = 4.113333, and 20 gives 493.6 / 30 = 16.453333. Doubling the diameter makes the
// volume four times as large.
TEST_F(GifPage2Test, WoodyDebrisVolumesNumbersAndRecalculation)
{
    // The three pieces differ on purpose: another transect and species, no diameter, and a plain
    // one. The grid must show them together, and the recalculation must treat the second
    // differently.
    addRows(QStringLiteral("tblCWDList"), QStringLiteral("PieceNumber, TransectNum, TreeSpp, Diameter"),
            {"1, 2, 'PL', 15", "2, 1, 'U', NULL", "3, 1, 'U', 20"});
    ASSERT_TRUE(openPage2());
    EXPECT_EQ(page2->PieceCounter(), 3);
    click(page2->Option1(gif::WoodyDebrisSection));
    ui::DataGrid* grid = page2->SSDBGrid2();
    ASSERT_TRUE(grid->isVisible());
    ASSERT_EQ(grid->rows(), 3) << "every piece of the plot, whatever its transect or species";

    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        // No length has been entered yet, so the mere click on a cell brings the message, and the
        // focus is then sent to the length box.
        clickCell(grid, 0, grid->column(QStringLiteral("DecayClass"))->index());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please enter a Sampled transect before continuing.");
        EXPECT_EQ(script.shown()[0].title, "Orlanti Form");
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == page2->Text3(0); }, kalto::test::kStateBoundMs));
    }
    typeInto(page2->Text3(0), QStringLiteral("30"));
    key(Qt::Key_Tab);
    EXPECT_EQ(stored(QStringLiteral("TotalLineLengthObserved"), QStringLiteral("P1")).toDouble(), 30.0);

    struct Case {
        const char* typed;
        double volume;
    };
    // Both diameters go into the same new row: the second replaces the first and the volume
    // follows, while the piece number stays 4, one after the highest stored.
    for (const Case& c : {Case{"10", 4.113333}, Case{"20", 16.453333}}) {
        SCOPED_TRACE(c.typed);
        typeAt(grid, 3, QStringLiteral("Diameter"), QString::fromLatin1(c.typed));
        key(Qt::Key_Tab);
        EXPECT_NEAR(grid->column(QStringLiteral("Volume"))->value().toDouble(), c.volume, 1e-5);
        EXPECT_EQ(cell(grid, QStringLiteral("PieceNumber")), "4");
    }
    focus(page2->cmdFind());
    const db::Row piece = gUserDatabase->query(
        QStringLiteral("SELECT PlotID, TransectNum, TreeSpp FROM tblCWDList WHERE PieceNumber = 4")).at(0);
    EXPECT_EQ(piece[0].toLongLong(), plotId(QStringLiteral("P1")));
    // Neither the transect nor the species was typed; 1 and "U" are what a new piece starts with.
    EXPECT_EQ(piece[1].toInt(), 1);
    EXPECT_EQ(piece[2].toString(), "U");

    // 24 m and the recalculation: every piece with a diameter class anew,
    // the one without none, transects and species kept.
    typeInto(page2->Text3(0), QStringLiteral("24"));
    key(Qt::Key_Tab);
    {
        ui::TestScript script;
        click(page2->cmdCWDCalculate());
        EXPECT_TRUE(script.shown().empty());
    }
    // One text for each piece puts number, transect, species and volume into a single comparison,
    // so a change to a column that should be kept shows as well.
    QStringList volumes;
    for (const db::Row& r : gUserDatabase->query(
             QStringLiteral("SELECT PieceNumber, TransectNum, TreeSpp, Volume FROM tblCWDList ORDER BY PieceNumber")))
        volumes << QStringLiteral("%1/%2/%3/%4").arg(r[0].toString(), r[1].toString(), r[2].toString(),
                                                    r[3].isNull() ? QStringLiteral("null") : QString::number(r[3].toDouble(), 'f', 5));
    // With 24 m, piece 1 has 1.234 × 15² / 24 = 11.56875 and pieces 3 and 4 have 1.234 × 20² / 24
    // = 20.56667. Piece 2 has no diameter and keeps a null volume, not 0.
    EXPECT_EQ(volumes.join(u' ').toStdString(), "1/2/PL/11.56875 2/1/U/null 3/1/U/20.56667 4/1/U/20.56667");

    // No usable length: the recalculation says why and changes nothing.
    struct Refusal {
        const char* length;
        const char* message;
    };
    // A length of 0 and an empty box are told apart, each with its own message.
    for (const Refusal& r : {Refusal{"0", "Cannot divide by 0."},
                             Refusal{"", "The total line of length observed is required for recalculation."}}) {
        SCOPED_TRACE(r.length);
        typeInto(page2->Text3(0), QString::fromLatin1(r.length));
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(page2->cmdCWDCalculate());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, r.message);
        EXPECT_EQ(script.shown()[0].title, "Volume Recalculation");
    }
}

// With validation ON a code not in its list opens the tool and is refused,
// unless the switch reads OFF when the tool closes; a crown class must be
// one of its list as written.
TEST_F(GifPage2Test, ValidationOnRefusesCodesNotInTheirListsUnlessSwitchedOff)
{
    // The switch is set before the page opens, which is when the label takes its state.
    setSwitch(QStringLiteral("Orlanti"), QStringLiteral("1"));
    ASSERT_TRUE(openPage2());
    ASSERT_EQ(page2->lblValidation()->text(), "ON");
    ui::DataGrid* grid = page2->SSDBGrid1(3);
    typeAt(grid, 0, QStringLiteral("Season"), QStringLiteral("ZZ"));
    key(Qt::Key_Tab);
    // toolShown gains one entry whenever the tool is opened, so its size counts the openings
    // through the whole test.
    EXPECT_EQ(toolShown.size(), 1);
    EXPECT_EQ(grid->col(), grid->column(QStringLiteral("Season"))->index()) << "refused: the user stays";
    key(Qt::Key_Escape);

    // Stands in for a user who turns validation off inside the tool. It still records the call, so
    // the count goes on, and the page must look at the switch again after the tool returns: the
    // same "ZZ" is then taken.
    validationToolTargets().showNotInList = [this](const QString& text) {
        toolShown << text;
        page2->validationSwitched(false);
    };
    typeAt(grid, 0, QStringLiteral("Season"), QStringLiteral("ZZ"));
    key(Qt::Key_Tab);
    EXPECT_EQ(toolShown.size(), 2);
    EXPECT_EQ(page2->lblValidation()->text(), "OFF");
    EXPECT_EQ(cell(grid, QStringLiteral("Season")), "ZZ");
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);

    // The crown classes: a class not in the list fails while validation is ON only.
    ASSERT_FALSE(gListMensurationCrownClass.isEmpty());
    // An entry of the list is its columns joined by tabs; the first one is the code.
    const QString code = gListMensurationCrownClass.first().section(u'\t', 0, 0);
    const QString unlisted = QStringLiteral("Z9");
    click(page2->Option1(gif::TreesSection));
    ui::DataGrid* trees = page2->Grid();
    struct Case {
        bool on;
        QString typed;
        bool taken;
    };
    // The unlisted class is tried with validation ON and again with it OFF, so only the switch can
    // make the difference; the listed one in between must pass while ON.
    for (const Case& c : {Case{true, unlisted, false}, Case{true, code, true}, Case{false, unlisted, true}}) {
        SCOPED_TRACE(c.typed.toStdString() + (c.on ? " ON" : " OFF"));
        page2->setValidationLabel(c.on);
        typeAt(trees, 0, QStringLiteral("Class"), c.typed);
        key(Qt::Key_Tab);
        // Tab moves on only from an entry that was taken, so still standing in the column means
        // refused.
        EXPECT_EQ(trees->col() == trees->column(QStringLiteral("Class"))->index(), !c.taken);
        if (!c.taken)
            key(Qt::Key_Escape);
        else
            EXPECT_EQ(cell(trees, QStringLiteral("Class")), c.typed);
    }
    EXPECT_EQ(toolShown.size(), 2) << "the crown class list refuses by itself";
}

// A grid that cannot be read on the next plot is emptied and takes no new
// rows, the others follow the plot, one message says so, and the busy
// pointer is gone.
TEST_F(GifPage2Test, AGridThatCannotBeReadIsEmptiedAndThePointerRestored)
{
    // P1 gets a debris piece and P2 a tree, so that after the move one grid has old rows to lose
    // and another has new ones to show.
    addRows(QStringLiteral("tblCWDList"), QStringLiteral("PieceNumber"), {"1"});
    gUserDatabase->execute(QStringLiteral("INSERT INTO tblMensuration (PlotID, TreeNUM) VALUES (?, 7)"),
                           {plotId(QStringLiteral("P2"))});
    ASSERT_TRUE(openPage2());
    ASSERT_EQ(page2->SSDBGrid2()->rows(), 1);
    // Renaming the table after page 2 has read it makes the next read fail for this grid alone.
    gUserDatabase->execute(QStringLiteral("ALTER TABLE tblCWDList RENAME TO tblCWDListGone"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(page2->cmdMoveNext());
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(page2->txtPlotNumber()->text(), "P2");
    EXPECT_EQ(page2->SSDBGrid2()->rows(), 0);
    EXPECT_FALSE(page2->SSDBGrid2()->allowAddNew());
    EXPECT_EQ(page2->Grid()->rows(), 1);
    // P2 has a single tree, numbered 7: the counter follows the highest number and not the count
    // of rows. The piece counter must fall back from 1 to 0 along with its emptied grid.
    EXPECT_EQ(page2->TreeCounter(), 7);
    EXPECT_EQ(page2->PieceCounter(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The table gets its name back before TearDown runs.
    gUserDatabase->execute(QStringLiteral("ALTER TABLE tblCWDListGone RENAME TO tblCWDList"));
}

// A row the program put into a grid and not yet written belongs to the plot
// it was made on, even when the user moves on before leaving it.
TEST_F(GifPage2Test, APendingRowStaysWithItsPlotWhenThePageMovesOn)
{
    ASSERT_TRUE(openPage2());
    click(page2->Option1(gif::UseSection));
    ui::DataGrid* use = page2->SSDBGrid1(1);
    // Set through the grid's own call, without a click or a key, so the user has not entered the
    // row and leaving a cell cannot be what writes it.
    ASSERT_TRUE(use->setCellText(QStringLiteral("UseSpecies"), QStringLiteral("M-ALAL")));
    click(page2->cmdMoveNext());
    EXPECT_EQ(page2->txtPlotNumber()->text(), "P2");
    const auto rows = gUserDatabase->query(QStringLiteral("SELECT PlotID, UseSpecies FROM tblWildlifeHabitatUse"));
    ASSERT_EQ(rows.size(), 1u);
    // The pending row has to be written before the page takes over P2's ID; written later, it
    // would land on P2.
    EXPECT_EQ(rows[0][0].toLongLong(), plotId(QStringLiteral("P1")));
    EXPECT_EQ(use->rows(), 0) << "P2 has none";
}

// Each "Comments" edits its own notes of the plot through the notes window,
// its marker follows; a habitat row's comment button writes a new row first.
TEST_F(GifPage2Test, CommentsGoToTheirOwnNotes)
{
    // One note is there from the start and the other is empty, so the marker is seen going from N
    // to Y and from Y to N.
    gUserDatabase->execute(QStringLiteral("UPDATE tblPlotData SET WhaCWDNotes = 'old logs' WHERE PlotNumber = 'P1'"));
    ASSERT_TRUE(openPage2());
    struct Case {
        int index;
        int section;
        const char* field;
        const char* tag;
        QString before;
        QString typed;
    };
    const Case cases[] = {
        {0, gif::TreeAttributesSection, "WildlifeTreeComments", "TreeAttributesOrlanti", "", "snags"},
        {1, gif::WoodyDebrisSection, "WhaCWDNotes", "CWDOrlanti", "old logs", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        click(page2->Option1(c.section));
        EXPECT_EQ(page2->lblNotes(c.index)->text(), c.before.isEmpty() ? "N" : "Y");
        QString tagWhileOpen;
        QString shownText;
        // Set up before the click, because the click does not return until the notes window
        // closes. The handler runs within it, so the captured locals are still alive.
        whenModal<NotesForm>([&](NotesForm* notes) {
            // The page's tag names the notes being edited; it is read while the window is open and
            // compared afterwards.
            tagWhileOpen = ui::tag(page2);
            shownText = notes->Text(0)->toPlainText();
            notes->Text(0)->setPlainText(c.typed);
            notes->close();
        });
        click(page2->cmdNotes(c.index));
        EXPECT_EQ(tagWhileOpen, c.tag);
        EXPECT_EQ(shownText, c.before);
        EXPECT_EQ(page2->lblNotes(c.index)->text(), c.typed.isEmpty() ? "N" : "Y");
        EXPECT_EQ(stored(QString::fromLatin1(c.field), QStringLiteral("P1")).toString(), c.typed);
    }

    click(page2->Option1(gif::RatingsSection));
    ui::DataGrid* grid = page2->SSDBGrid1(3);
    typeAt(grid, 0, QStringLiteral("WildlifeSpecies"), QStringLiteral("M-ALAL"));
    whenModal<NotesForm>([](NotesForm* notes) {
        notes->Text(0)->setPlainText(QStringLiteral("edge"));
        notes->close();
    });
    // The new row has only its species and is not yet written when the comment cell is clicked.
    clickCell(grid, 0, grid->column(QStringLiteral("Com."))->index());
    EXPECT_EQ(cell(grid, QStringLiteral("Com.")), "Y");
    focus(page2->cmdFind());
    // The count of 1 shows that species and comment ended up in the same row and not in two.
    const db::Row row = gUserDatabase->query(
        QStringLiteral("SELECT PlotID, WildlifeSpecies, ContextComments, COUNT(*) FROM tblWildlifeHabitatList")).at(0);
    EXPECT_EQ(row[0].toLongLong(), plotId(QStringLiteral("P1")));
    EXPECT_EQ(row[2].toString(), "edge");
    EXPECT_EQ(row[3].toInt(), 1);
}

// Every section fits the window; the boxes, grids and frames offer the Edit
// menu; F2 and F3 in a header box page page 1's sheet and move nothing here.
TEST_F(GifPage2Test, EverySectionFitsAndOffersTheEditMenu)
{
    ASSERT_TRUE(openPage2());
    struct Case {
        int section;
        QWidget* control;
    };
    // One control stands for each section. The pointers can be taken up front, as the controls of
    // hidden sections exist too.
    const Case cases[] = {
        {gif::RatingsSection, page2->SSDBGrid1(3)},
        {gif::UseSection, page2->SSDBGrid1(1)},
        {gif::TreeAttributesSection, page2->Text2(0)},
        {gif::WoodyDebrisSection, page2->SSDBGrid2()},
        {gif::TreesSection, page2->Grid()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // The section is chosen first because the layout, the box names and the menus are checked
        // on what is visible.
        click(page2->Option1(c.section));
        EXPECT_EQ(page2->shownSection(), c.section);
        EXPECT_TRUE(LayoutFits(page2));
        EXPECT_EQ(unnamedShownBoxes(page2), "");
        EXPECT_TRUE(popsEditMenu(c.control));
        EXPECT_TRUE(popsEditMenu(page2->frmOption(c.section)));
    }
    EXPECT_TRUE(popsEditMenu(page2->Frame2()));

    click(page2->Option1(gif::TreeAttributesSection));
    focus(page2->Text2(0));
    // The position is remembered so that F2 can be checked as undoing exactly the step F3 made.
    const int sheetAt = page->VScroll1()->value();
    keyIn(Qt::Key_F3);
    EXPECT_GT(page->VScroll1()->value(), sheetAt) << "page 1's sheet moved down";
    keyIn(Qt::Key_F2);
    EXPECT_EQ(page->VScroll1()->value(), sheetAt);
    // The keys act on page 1 while the user stays where he is: neither the focus nor the section
    // of page 2 may change.
    EXPECT_EQ(QApplication::focusWidget(), page2->Text2(0));
    EXPECT_EQ(page2->shownSection(), gif::TreeAttributesSection);
}
