// The Mensuration form driven like a user: the heights worked out as the
// readings are typed, the bottom reading's range, tree numbering, the
// surveyor's limit, the code lists and what happens when the database
// refuses to read or write trees.

#include "tree_form_fixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "shell/Globals.h"
#include "support/ForeignLock.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

#include <algorithm>

using namespace kalto;
using namespace kalto::test;

namespace {

const QStringList kHeights = {"TreeNUM", "SlopeDistance", "Slope", "SlopeTop", "SlopeBottom",
                              "round(HorizontalDistance, 4)", "Height", "Height2DBH", "TotalHtCalc"};

std::string joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

}  // namespace

// The worked example typed into a new row: each reading recomputes what
// follows from it; an overtyped horizontal distance or height stands.
TEST_F(TreeFormTest, MensurationWorksOutTheHeightsAsTheReadingsAreTyped)
{
    ASSERT_TRUE(openMensuration());
    ui::DataGrid* grid = men->grid();
    ASSERT_EQ(grid->rows(), 0);
    const int row = 0;
    for (const auto& [field, text] : std::initializer_list<std::pair<QString, QString>>{
             {"SlopeTop", "60"}, {"SlopeBottom", "-10"}, {"SlopeDistance", "20"}, {"Slope", "30"}, {"Height2DBH", "1.3"}})
        enter(men, row, field, text);
    EXPECT_EQ(shown(men, "HorizontalDistance"), "19.157");
    EXPECT_EQ(shown(men, "Height"), "13.4");
    EXPECT_EQ(shown(men, "TotalHtCalc"), "14.7");
    leaveGrid(men);
    EXPECT_EQ(joined(trees("tblMensuration", "P01", kHeights)), "1:20:30:60:-10:19.1565:13.4:1.3:14.7");
    EXPECT_EQ(trees("tblMensuration", "P01", {"PlotID"}), QStringList{QString::number(plotId("P01"))});

    // A horizontal distance typed over recomputes the heights only.
    enter(men, row, "HorizontalDistance", "10");
    EXPECT_EQ(shown(men, "HorizontalDistance"), "10.000");
    EXPECT_EQ(shown(men, "Height"), "7");
    EXPECT_EQ(shown(men, "TotalHtCalc"), "8.3");
    // A height typed over recomputes the total only; the diameter nothing.
    enter(men, row, "Height", "5");
    enter(men, row, "DBH", "31.5");
    leaveGrid(men);
    EXPECT_EQ(joined(trees("tblMensuration", "P01", QStringList(kHeights) << "DBH")), "1:20:30:60:-10:10:5:1.3:6.3:31.5");
}

// An emptied reading counts as 0 in what follows from it, and is stored as Null.
TEST_F(TreeFormTest, MensurationTakesAnEmptiedReadingAsZero)
{
    addTree("tblMensuration", "P01",
            {{"TreeNUM", 1}, {"SlopeDistance", 20}, {"Slope", 30}, {"SlopeTop", 60}, {"SlopeBottom", -10},
             {"HorizontalDistance", 19.1565}, {"Height", 13.4}, {"Height2DBH", 1.3}, {"TotalHtCalc", 14.7}});
    ASSERT_TRUE(openMensuration());
    ASSERT_EQ(men->grid()->rows(), 1);
    enter(men, 0, "Slope", "");
    enter(men, 0, "SlopeBottom", "");
    leaveGrid(men);
    EXPECT_EQ(joined(trees("tblMensuration", "P01", kHeights)), "1:20:-:60:-:20:12:1.3:13.3");
    enter(men, 0, "SlopeDistance", "");
    leaveGrid(men);
    EXPECT_EQ(joined(trees("tblMensuration", "P01", kHeights)), "1:-:-:60:-:0:0:1.3:1.3");
}

TEST_F(TreeFormTest, MensurationBottomReadingMustLieBetweenMinusAndPlusHundred)
{
    ASSERT_TRUE(openMensuration());
    ui::DataGrid* grid = men->grid();
    enter(men, 0, "SlopeDistance", "20");
    leaveGrid(men);
    struct Case {
        QString typed;
        QString message;  // empty: taken
    };
    const Case cases[] = {
        {"100.5", ""},
        {"-100.5", ""},
        {"100.6", "Value must be between -100 and +100"},
        {"40000", "Value must be between -100 and +100"},
        {"-101", "Value must be between -100 and +100"},
        {"x", "Please limit your entry for SlopeBottom to numeric characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeCell(grid, 0, col(men, "SlopeBottom"), c.typed);
        ui::TestScript script;
        if (!c.message.isEmpty())
            script.answerMsgBox(ui::vbOK);
        keyIn(Qt::Key_Tab);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.shown().empty());
            leaveGrid(men);
            EXPECT_EQ(trees("tblMensuration", "P01", {"SlopeBottom"}), QStringList{c.typed});
            continue;
        }
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.message);
        EXPECT_NE(grid->cellEditor(), nullptr) << "the user stays in the cell";
        keyIn(Qt::Key_Escape);
    }
    leaveGrid(men);
    EXPECT_EQ(trees("tblMensuration", "P01", {"SlopeBottom"}), QStringList{"-100.5"});
    // The top reading has no range of its own.
    enter(men, 0, "SlopeTop", "250");
    leaveGrid(men);
    EXPECT_EQ(trees("tblMensuration", "P01", {"SlopeTop"}), QStringList{"250"});
}

// New trees are numbered on from the plot's highest number, even where lower
// ones are missing; a plot without trees starts at 1; every plot shown sets
// the count anew.
TEST_F(TreeFormTest, MensurationNumbersNewTreesOnFromThePlotsHighest)
{
    for (int number : {3, 12, 7})
        addTree("tblMensuration", "P02", {{"TreeNUM", number}, {"DBH", 5}});
    addTree("tblMensuration", "P02", {{"DBH", 10}});  // a tree without a number
    ASSERT_TRUE(openMensuration());
    ASSERT_TRUE(showPlot(men, "P02"));
    ui::DataGrid* grid = men->grid();
    ASSERT_EQ(grid->rows(), 4);
    EXPECT_EQ(men->lastTreeNumber(), 12);

    enter(men, 4, "DBH", "22");
    EXPECT_EQ(shown(men, "TreeNUM"), "13") << "numbered at its first accepted cell";
    leaveGrid(men);
    // A new tree abandoned after it was numbered leaves a gap.
    enter(men, 5, "DBH", "9");
    EXPECT_EQ(shown(men, "TreeNUM"), "14");
    keyIn(Qt::Key_Escape);
    EXPECT_EQ(grid->rows(), 5);
    enter(men, 5, "DBH", "30");
    // The stored tree without a number is numbered when it is edited; one
    // with a number keeps it, also when a cell is emptied.
    enter(men, 0, "DBH", "11");
    enter(men, 1, "DBH", "");
    leaveGrid(men);
    EXPECT_EQ(joined(trees("tblMensuration", "P02", {"TreeNUM", "DBH"})), "3:- | 7:5 | 12:5 | 13:22 | 15:30 | 16:11");

    // Another plot: no trees, so its first tree is number 1.
    click(men->cmdMoveNext());
    ASSERT_EQ(men->txtPlotNumber()->text(), "P03");
    EXPECT_EQ(grid->rows(), 0);
    EXPECT_EQ(men->lastTreeNumber(), 0);
    enter(men, 0, "DBH", "40");
    leaveGrid(men);
    EXPECT_EQ(trees("tblMensuration", "P03", {"TreeNUM"}), QStringList{"1"});
}

TEST_F(TreeFormTest, MensurationSurveyorTakesThirtyCharacters)
{
    ASSERT_TRUE(openMensuration());
    QLineEdit* surveyor = men->txtMenSurveyor();
    EXPECT_EQ(QApplication::focusWidget(), surveyor);
    typeInto(surveyor, QString(31, u'a'));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        focus(men->grid()->view());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry to 30 characters.");
        EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
        EXPECT_EQ(script.shown()[0].icon, ui::vbCritical);
    }
    EXPECT_EQ(QApplication::focusWidget(), surveyor);
    EXPECT_TRUE(stored("MensurationSurveyor", "P01").isNull());
    typeInto(surveyor, QString(30, u'a'));
    focus(men->grid()->view());
    EXPECT_EQ(stored("MensurationSurveyor", "P01").toString(), QString(30, u'a'));
}

// The four code lists behind the grid, each after its blank row; a code not
// in its list opens the validation tool while the switch is ON, is refused,
// and numbers nothing; with the switch OFF it is taken.
TEST_F(TreeFormTest, MensurationCodesComeFromTheirLists)
{
    ASSERT_TRUE(openMensuration());
    struct Case {
        int dropDown;
        const QStringList* list;
        const char* column;
        const char* blank;
    };
    const Case cases[] = {
        {0, &gListTreeSpecies, "TreeSpp", "\t(Blank)\t(Blank)"},
        {5, &gListDefectOccurrence, "Conks", "\t(blank)"},
        {5, &gListDefectOccurrence, "DeadOrBrokenTop", "\t(blank)"},
        {6, &gListDamageSeverity, "DamageSeverity", "\t(blank)"},
        {8, &gListDamageType, "DamageType", "\t(blank)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        ui::DropDown* dd = men->ddwn(c.dropDown);
        ASSERT_NE(dd, nullptr);
        EXPECT_EQ(men->grid()->column(QString::fromLatin1(c.column))->dropDown(), dd);
        ASSERT_EQ(dd->rows(), c.list->size() + 1);
        EXPECT_EQ(dd->list().cell(0, 0), "");
        EXPECT_EQ(QStringList({dd->list().cell(0, 0), dd->list().cell(0, 1), dd->list().cell(0, 2)})
                      .mid(0, dd->columnCount())
                      .join(u'\t'),
                  QString::fromLatin1(c.blank));
    }
    const QString species = gListTreeSpecies.first().section(u'\t', 0, 0);
    ASSERT_FALSE(species.isEmpty());

    typeCell(men->grid(), 0, col(men, "TreeSpp"), species.toLower() + "x");
    keyIn(Qt::Key_Tab);
    EXPECT_EQ(toolShown.size(), 1);
    EXPECT_EQ(men->lastTreeNumber(), 0) << "nothing numbered";
    keyIn(Qt::Key_Escape);
    keyIn(Qt::Key_Escape);
    // A listed code in other letters is the listed code: "FD" is "Fd".
    ASSERT_TRUE(std::any_of(gListTreeSpecies.begin(), gListTreeSpecies.end(),
                            [](const QString& e) { return e.startsWith("Fd\t"); }));
    enter(men, 0, "TreeSpp", "FD");
    leaveGrid(men);
    EXPECT_EQ(toolShown.size(), 1) << "no validation tool for a listed code";
    EXPECT_EQ(trees("tblMensuration", "P01", {"TreeNUM", "TreeSpp"}), QStringList{"1:Fd"});

    men->lblValidation()->setText("OFF");
    enter(men, 0, "Conks", "ZZ");
    leaveGrid(men);
    EXPECT_EQ(toolShown.size(), 1);
    EXPECT_EQ(trees("tblMensuration", "P01", {"Conks"}), QStringList{"ZZ"});
}

// The grid's summary flag is a check box: a click ticks it, and the tree is
// numbered and stored with -1.
TEST_F(TreeFormTest, MensurationSummaryFlagIsACheckBox)
{
    ASSERT_TRUE(openMensuration());
    clickCell(men->grid(), 0, col(men, "SummaryDataFlag"));
    leaveGrid(men);
    EXPECT_EQ(trees("tblMensuration", "P01", {"TreeNUM", "SummaryDataFlag"}), QStringList{"1:-1"});
}

// Trees that cannot be read (another program holds the file) are shown as
// none, with one message, never as the trees of the plot shown before; the
// grid takes no new tree until it can read the plot's trees again.
TEST_F(TreeFormTest, MensurationPlotWhoseTreesCannotBeReadShowsNone)
{
    addTree("tblMensuration", "P01", {{"TreeNUM", 1}, {"DBH", 20}});
    addTree("tblMensuration", "P02", {{"TreeNUM", 1}, {"DBH", 30}});
    ASSERT_TRUE(openMensuration());
    ui::DataGrid* grid = men->grid();
    ASSERT_EQ(grid->rows(), 1);
    {
        gUserDatabase->execute("ALTER TABLE tblMensuration RENAME TO tblMensurationAway");
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(men->cmdMoveNext());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith("The trees of the plot could not be read.")) << script.shown()[0].text.toStdString();
        EXPECT_FALSE(script.shown()[0].text.contains("SELECT"));
        gUserDatabase->execute("ALTER TABLE tblMensurationAway RENAME TO tblMensuration");
    }
    EXPECT_EQ(men->txtPlotNumber()->text(), "P02");
    EXPECT_EQ(grid->rows(), 0);
    EXPECT_EQ(grid->view()->model()->rowCount(), 0) << "no line for a new tree either";
    click(men->cmdMovePrevious());
    click(men->cmdMoveNext());
    EXPECT_EQ(grid->rows(), 1);
    EXPECT_EQ(shown(men, "DBH"), "30");
}

// A tree the database refuses to write says why in plain words; the row
// keeps its entries for the user to try again, and is written then.
TEST_F(TreeFormTest, MensurationRefusedTreeKeepsItsEntries)
{
    ASSERT_TRUE(openMensuration());
    ui::DataGrid* grid = men->grid();
    enter(men, 0, "DBH", "25");
    {
        ForeignLock lock(gUserDatabase->path(), ForeignLock::Keeps::Writers);
        ASSERT_TRUE(lock.held());
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        focus(men->txtMenSurveyor());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith("The row was not saved.")) << script.shown()[0].text.toStdString();
        EXPECT_TRUE(grid->view()->hasFocus()) << "the user stays in the grid";
        EXPECT_TRUE(grid->dataChanged());
        EXPECT_EQ(shown(men, "DBH"), "25");
    }
    leaveGrid(men);
    EXPECT_EQ(trees("tblMensuration", "P01", {"TreeNUM", "DBH"}), QStringList{"1:25"});
}

// A right click on the surveyor box or the grid pops up the main window's
// Edit menu.
TEST_F(TreeFormTest, TreeFormsOfferTheEditMenu)
{
    ASSERT_TRUE(openMensuration());
    EXPECT_TRUE(popsEditMenu(men->txtMenSurveyor()));
    EXPECT_TRUE(popsEditMenu(men->grid()->view()->viewport()));
    ASSERT_TRUE(openTreeAttributes());
    EXPECT_TRUE(popsEditMenu(att->txtWildSurveyor()));
    EXPECT_TRUE(popsEditMenu(att->txtMha()));
    EXPECT_TRUE(popsEditMenu(att->grid()->view()->viewport()));
    EXPECT_FALSE(popsEditMenu(att->Text1(2)));
}
