// The Table Entry Tool is a second way to change the forms' rows: its cells
// refuse what the forms refuse, with the forms' words; it derives what the
// forms derive with their own functions; and shown again it works on what
// the forms stored meanwhile, never over it.
#include "TableEntryFixture.h"

#include "forms/PlotForm.h"
#include "forms/RowNumbering.h"
#include "forms/soil/SoilForm.h"
#include "forms/trees/MensurationForm.h"
#include "forms/trees/WoodyDebrisVolume.h"
#include "forms/vegetation/VegForm.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "shell/FieldChecks.h"
#include "support/DefaultLocale.h"
#include "support/ModalDialog.h"
#include "tools/TableEntryTool.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kalto::test {

namespace {

// Enters the same texts through the data forms and through the Table Entry Tool on one database,
// then compares the boxes shown and the values stored. SetUp adds horizon, tree and vegetation
// rows with fixed keys, so that a test can address a row by its id. The helpers work each window
// as a user would and wait until it is shown or hidden before the database is read. A
// ui::TestScript answers message boxes and records them, so it has to exist before the step that
// raises a box. Several tests change rows by SQL behind the tool's back, to see whether it reads
// them again or refuses to write.
class FormAgreement : public TableEntryTest {
protected:
    void SetUp() override
    {
        TableEntryTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone; without this check
        // the inserts below would run on a database that was not set up.
        if (HasFatalFailure())
            return;
        const db::DatabasePtr db = open();
        db->execute("INSERT INTO tblMineralHorizons (MinHrzID, PlotID, Horizon) VALUES (40, 1, 'Bm')");
        // Plots 1 and 3 both have a tree numbered 1, so moving plot 3's tree to plot 1 makes two
        // equal numbers on one plot.
        db->execute("INSERT INTO tblMensuration (MensurationID, PlotID, TreeNUM, DBH) VALUES (10, 1, 1, 20), "
                    "(11, 3, 1, 30)");
        db->execute("INSERT INTO tblVegLayer (VegLayerID, PlotID, Layer) VALUES (10, 1, '6'), (11, 1, '7')");
        // Layer row 10 holds FD and EPILANG, layer row 11 holds MOSS. Tests count on this content:
        // grid rows 0, 1 and 2 of the tool's vegetation are expected in this order.
        db->execute("INSERT INTO tblVegSpecies (VegSpeciesID, VegLayerID, Species, Cover) VALUES "
                    "(100, 10, 'FD', 30), (101, 10, 'EPILANG', 4), (102, 11, 'MOSS', 2)");
    }

    // "&Main Menu" without taking the focus from the grid (as its access key).
    void mainMenu(tools::frmTable* tool)
    {
        // click() triggers the button without a mouse press, so the focus stays put and a cell
        // being edited is still open when the tool starts to leave. A caller that expects a
        // refusal has to click for itself, since this helper counts a tool that stays visible as a
        // failure.
        tool->cmdMainMenu()->click();
        EXPECT_TRUE(waitFor([tool] { return !tool->isVisible(); }, QStringLiteral("the tool hidden")));
    }

    // What the forms' own check says of the text for the column's field.
    static QString formsMessage(const ui::GridColumn* column, const QString& text)
    {
        // Works on a copy, so the column's own field description keeps its name. The caption is
        // put in as the name because the box raised by the cell is compared word for word with
        // this one.
        db::FieldInfo field = *column->fieldInfo();
        field.name = column->caption();
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        const CellCheck verdict = CheckGridCellEntry(field, text);
        // An empty result means that the text was accepted, or refused without a box; callers must
        // rule that out before they compare with it.
        return verdict.rejected && !script.shown().empty() ? script.shown()[0].text : QString();
    }

    static QString editorText(const ui::DataGrid* grid)
    {
        // The marker keeps a closed editor apart from an open one that is empty, so a comparison
        // cannot pass by mistake when the cell has lost its editor.
        const auto* edit = qobject_cast<QLineEdit*>(grid->cellEditor());
        return edit ? edit->text() : QStringLiteral("<no editor>");
    }

    // A data form opened from the main window's button, its lists filled.
    PlotForm* openForm(QPushButton* button, const QString& name)
    {
        // Qt gives keyboard focus to widgets of the active window, and the tool may have been
        // active before.
        QApplication::setActiveWindow(main.get());
        QTest::mouseClick(button, Qt::LeftButton);
        PlotForm* form = nullptr;
        // The form is looked up again at each poll because it may not be loaded right after the
        // click. Being visible is not enough: the loading label must be gone and the timer
        // stopped, or a test would type while the lists are still being filled. After a timeout
        // the result can be null; qobject_cast passes null on, so the caller's ASSERT_NE catches
        // both a missing form and one of the wrong type.
        EXPECT_TRUE(waitFor([&] {
            form = LoadedPlotForm(name);
            return form && form->isVisible() && !form->lblLoading()->isVisible() && !form->Timer1()->isActive();
        }, name + QStringLiteral(" shown with its lists")));
        return form;
    }
    // "&Main Menu" of a data form.
    void leaveForm(PlotForm* form)
    {
        QApplication::setActiveWindow(main.get());
        QTest::mouseClick(form->cmdMainMenu(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([form] { return !form->isVisible(); }, QStringLiteral("the form hidden")));
    }
    static void typeIntoBox(QLineEdit* box, const QString& text)
    {
        // The old text is selected and deleted by keys and the new one typed, so the box gets the
        // key events and edit signals a user causes, which setText would not give. The focus stays
        // in the box; the caller moves it on to end the entry.
        QApplication::setActiveWindow(box->window());
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // The boxes a step showed, each as its text, icon and title.
    static QStringList said(const ui::TestScript& script)
    {
        // Icon and title are part of the text, so equal words in a different kind of box still
        // count as a difference. The order is that in which the boxes were shown, and a step
        // without a box gives an empty list.
        QStringList out;
        for (const ui::ShownBox& box : script.shown())
            out << QStringLiteral("%1 [icon %2] [%3]").arg(box.text).arg(box.icon).arg(box.title);
        return out;
    }

    QStringList vegetation() const
    {
        QStringList rows;
        // Ordered by key so that the list can be compared as a whole. SetUp's first row reads "100
        // 1 6 FD 30": key, plot, layer, species, cover.
        for (const db::Row& r : open()->query("SELECT s.VegSpeciesID, l.PlotID, l.Layer, s.Species, s.Cover "
                                              "FROM tblVegSpecies s JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID "
                                              "ORDER BY s.VegSpeciesID"))
            rows << QStringLiteral("%1 %2 %3 %4 %5").arg(r[0].toString(), r[1].toString(), r[2].toString(),
                                                         r[3].toString(), r[4].toString());
        return rows;
    }
};

}  // namespace

TEST_F(FormAgreement, CellsRefuseWhatTheFormsRefuseWithTheirWordsAndKeepTheEntry)
{
    // Cases for one choice stand together, since the loop picks a table when the choice differs
    // from the one before. The expected words are not listed here but asked of the forms' check at
    // run time.
    const struct {
        const char* choice;
        const char* column;
        const char* typed;
    } cases[] = {
        {"Site", "Aspect", "500"},
        {"Site", "LatitudeMinute", "75"},
        {"Site", "UTMZone", "12.5"},
        {"Site", "Elevation", "inf"},
        {"Site", "Elevation", "nan"},
        {"Site", "Elevation", "1,234"},
        {"Mineral Horizons", "PercentCoarseFragsGravel", "150"},
        {"Mineral Horizons", "PercentCoarseFragsGravel", "12.7"},
    };
    tools::frmTable* tool = toolOn(QStringLiteral("Site"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed);
        if (tool->choiceText() != QString::fromLatin1(c.choice))
            pick(tool, QString::fromLatin1(c.choice));
        // Looked up after the pick, because the same grid shows the columns of whichever table is
        // chosen.
        const ui::GridColumn* column = grid->column(QString::fromLatin1(c.column));
        ASSERT_NE(column, nullptr);
        // Has to come before the script below: formsMessage raises a box of its own and answers it
        // with its own script, which is gone again when it returns.
        const QString expected = formsMessage(column, QString::fromLatin1(c.typed));
        // If the forms accepted the text there would be no words to compare, and the case would
        // prove nothing.
        ASSERT_FALSE(expected.isEmpty()) << "the forms refuse it";
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(grid, 0, QString::fromLatin1(c.column), QString::fromLatin1(c.typed));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, expected);
        EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
        EXPECT_EQ(editorText(grid), QString::fromLatin1(c.typed)) << "the entry stays in its cell";
        // The refused entry is dropped here, so that the next case can type into the same row or
        // pick another table without it.
        keyIn(Qt::Key_Escape);
        keyIn(Qt::Key_Escape);
    }
    // After all the refusals both columns are still null: neither 500 nor 150 nor a shortened 12.7
    // got into the tables.
    EXPECT_TRUE(scalar("SELECT Aspect FROM tblPlotData WHERE PlotID = 1").isNull());
    EXPECT_TRUE(scalar("SELECT PercentCoarseFragsGravel FROM tblMineralHorizons WHERE MinHrzID = 40").isNull());
}

// The same text typed into the Soil form's seepage box and the vegetation
// form's herb cover, and into the same fields in the tool: each refuses what
// the other refuses with the same words, and stores what the other stores.
TEST_F(FormAgreement, SeepageAndCoverAreAnsweredAsTheFormsAnswerTheSameText)
{
    // A seepage depth without a water source is refused when the row is stored, as the end of this
    // test shows; both plots get one so that the cases meet the check of the text itself.
    open()->execute("UPDATE tblPlotData SET WaterSource = 'G' WHERE PlotID IN (1, 3)");
    // Answers are matched by position, and both passes run the seepage cases first and the cover
    // cases after them. So the seepage cases must stay ahead of the cover cases in this table:
    // they give answers 0 to 5, the cover cases 6 to 10.
    const struct {
        const char* field;  // "SeepageDepth" or "Cover"
        const char* typed;
        bool refused;       // a box is to be answered
    } cases[] = {
        {"SeepageDepth", "1E2", true}, {"SeepageDepth", "1e2", true}, {"SeepageDepth", " 7 ", false},
        {"SeepageDepth", "np ", false}, {"SeepageDepth", "abc", true}, {"SeepageDepth", "12.5", false},
        {"Cover", "1e2", true}, {"Cover", "0", true}, {"Cover", "abc", true}, {"Cover", "150", true},
        {"Cover", " 7 ", false},
    };
    // What a field holds once a step is over: the boxes shown, then the value stored.
    struct Answer {
        QStringList boxes;
        QString stored;
    };
    // Read as text because the field can hold letters as well as a number. Values carry over from
    // one case to the next, so a refused case reports what an earlier one left; the two passes
    // agree only if they run in the same order.
    const auto seepageOf = [this](int plot) {
        return scalar("SELECT SeepageDepth FROM tblPlotData WHERE PlotID = ?", {plot}).toString();
    };
    const auto coverOf = [this](int plot) {
        return scalar("SELECT s.Cover FROM tblVegSpecies s JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID "
                      "WHERE l.PlotID = ? AND l.Layer = '6' AND s.Species = 'EPILANG'", {plot}).toString();
    };
    // Gives P3 the same layer, species and cover of 4 that P1 has from SetUp. The first cover case
    // is a refused one, so the untouched value is what gets compared there, and it has to be equal
    // on both plots.
    open()->execute("INSERT INTO tblVegLayer (VegLayerID, PlotID, Layer) VALUES (12, 3, '6')");
    open()->execute("INSERT INTO tblVegSpecies (VegSpeciesID, VegLayerID, Species, Cover) VALUES (103, 12, 'EPILANG', 4)");

    // The forms, on P1.
    startWithProject();
    std::vector<Answer> forms;
    {
        auto* soil = qobject_cast<soil::SoilForm*>(openForm(main->cmdSoil(), QStringLiteral("frmSoil")));
        ASSERT_NE(soil, nullptr);
        for (const auto& c : cases) {
            if (QLatin1String(c.field) != QLatin1String("SeepageDepth"))
                continue;
            // A new script for each case, so that shown() holds the boxes of this case alone.
            ui::TestScript script;
            if (c.refused)
                script.answerMsgBox(ui::vbOK);
            typeIntoBox(soil->Text1(1), QString::fromLatin1(c.typed));
            // Moving to another box ends the entry, which lets the form check and store it before
            // the database is read.
            soil->Text1(0)->setFocus(Qt::OtherFocusReason);
            // A refused text is taken back with Escape, so it cannot be refused a second time when
            // the next case or leaveForm moves the focus.
            if (!script.shown().empty())
                QTest::keyClick(soil->Text1(1), Qt::Key_Escape);
            forms.push_back({said(script), seepageOf(1)});
        }
        leaveForm(soil);
        auto* veg = qobject_cast<veg::VegForm*>(openForm(main->cmdVeg(), QStringLiteral("frmVeg1")));
        ASSERT_NE(veg, nullptr);
        ui::DataGrid* herb = veg->grdVeg(1);
        // The cases type into row 0, and coverOf reads EPILANG; if another species stood first,
        // the wrong row would be changed and the comparison would say nothing.
        ASSERT_EQ(herb->column(QStringLiteral("Species"))->cellText(0), "EPILANG");
        for (const auto& c : cases) {
            if (QLatin1String(c.field) != QLatin1String("Cover"))
                continue;
            ui::TestScript script;
            if (c.refused)
                script.answerMsgBox(ui::vbOK);
            typeCell(herb, 0, QStringLiteral("Cover"), QString::fromLatin1(c.typed));
            if (script.shown().empty())
                veg->txtTree()->setFocus(Qt::OtherFocusReason);  // leaving the grid writes the row
            else
                herb->cancelUpdate();
            forms.push_back({said(script), coverOf(1)});
        }
        leaveForm(veg);
    }

    // The tool, on P3.
    std::vector<Answer> tool;
    // The tool works on P3 while the forms worked on P1. On a shared plot, a value the tool failed
    // to store would still be found there from the form's pass.
    tools::frmTable* table = openTool();
    ASSERT_NE(table, nullptr);
    pick(table, QStringLiteral("Soil"));
    ui::DataGrid* top = table->SSDBGrid1(0);
    // Row 1 is used for the seepage below and must be the plot that seepageOf(3) reads.
    ASSERT_EQ(top->column(QStringLiteral("PlotNumber"))->cellText(1), "P3");
    for (const auto& c : cases) {
        if (QLatin1String(c.field) != QLatin1String("SeepageDepth"))
            continue;
        ui::TestScript script;
        if (c.refused)
            script.answerMsgBox(ui::vbOK);
        typeCell(top, 1, QStringLiteral("SeepageDepth"), QString::fromLatin1(c.typed));
        // updateRow stores the row at once, so no change of focus is needed here. After a refusal
        // the row is cancelled, to start the next case without a pending entry.
        if (script.shown().empty())
            EXPECT_TRUE(top->updateRow()) << c.typed;
        else
            top->cancelUpdate();
        tool.push_back({said(script), seepageOf(3)});
    }
    pick(table, QStringLiteral("Vegetation"));
    for (const auto& c : cases) {
        if (QLatin1String(c.field) != QLatin1String("Cover"))
            continue;
        ui::DataGrid* bottom = table->SSDBGrid1(1);
        // The row is searched for in each case, as the tool may have been closed and its rows read
        // again since the last one. If P3's EPILANG is missing, the search stops at rows(), which
        // is the index of the new row; the assertion below keeps the cover from being typed there.
        int row = 0;
        while (row < bottom->rows() && !(bottom->column(QStringLiteral("PlotNumber"))->cellText(row) == u"P3" &&
                                          bottom->column(QStringLiteral("Species"))->cellText(row) == u"EPILANG"))
            ++row;
        ASSERT_LT(row, bottom->rows());
        ui::TestScript script;
        if (c.refused)
            script.answerMsgBox(ui::vbOK);
        typeCell(bottom, row, QStringLiteral("Cover"), QString::fromLatin1(c.typed));
        // For vegetation a successful updateRow does not reach the tables yet: the tool holds the
        // row until it is left. Reading the cover before mainMenu would return the old value, so
        // the tool is left and opened again after each accepted case.
        if (script.shown().empty()) {
            EXPECT_TRUE(bottom->updateRow()) << c.typed;
            mainMenu(table);  // the vegetation rows are stored
            table = openTool();
            ASSERT_NE(table, nullptr);
            pick(table, QStringLiteral("Vegetation"));
        } else {
            bottom->cancelUpdate();
        }
        tool.push_back({said(script), coverOf(3)});
    }

    // Both lists are indexed together below, so a missing answer must stop the test here.
    ASSERT_EQ(tool.size(), forms.size());
    std::size_t i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"");
        EXPECT_EQ(tool[i].boxes, forms[i].boxes);
        EXPECT_EQ(tool[i].stored, forms[i].stored);
        ++i;
    }
    // The words themselves, once.
    EXPECT_EQ(forms[0].boxes, QStringList{"Please enter numeric or the letters NP only. [icon 0] [" + ui::kAppTitle + "]"});
    // Answers 2 and 3 come from " 7 " and "np ", stored as "7" and "NP": blanks cut off, letters
    // in capitals. Answer 7 is the cover "0" and answer 10 the cover " 7 ". These fixed values
    // catch the case where form and tool agree on something wrong.
    EXPECT_EQ(forms[2].stored, "7");
    EXPECT_EQ(forms[3].stored, "NP");
    EXPECT_EQ(forms[7].boxes, QStringList{"Please limit your entry to a number greater than zero. [icon 0] "
                                          "[Invalid Data Entry]"});
    EXPECT_EQ(forms[10].stored, "7");

    // A seepage needs its water source, in the tool's row as on the form.
    pick(table, QStringLiteral("Soil"));
    // Neither cell is refused by itself, as both texts are valid; the rule spans two fields and is
    // applied when the row is stored. The script is therefore set up around updateRow.
    typeCell(top, 1, QStringLiteral("WaterSource"), QString());
    typeCell(top, 1, QStringLiteral("SeepageDepth"), QStringLiteral("5"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        EXPECT_FALSE(top->updateRow());
        EXPECT_EQ(said(script), QStringList{"Please enter a water source before continuing. [icon 0] [" + ui::kAppTitle + "]"});
    }
    EXPECT_EQ(top->column(QStringLiteral("SeepageDepth"))->text(), "5") << "the row keeps its entries";
    // Filling in the source is enough: the 5 typed before the refusal is still in the row and is
    // stored with it.
    typeCell(top, 1, QStringLiteral("WaterSource"), QStringLiteral("G"));
    EXPECT_TRUE(top->updateRow());
    EXPECT_EQ(seepageOf(3), "5");
}

// The tree forms number a plot's trees themselves, each number once: the
// tool gives a tree without a number the number the form would give next,
// and refuses a number another tree of the plot has, also when a tree is
// moved to another plot.
TEST_F(FormAgreement, ATreeNumberIsGivenOnceOnAPlotAsTheFormGivesIt)
{
    startWithProject();
    const auto numbers = [this](int plot) {
        QStringList out;
        for (const db::Row& r : open()->query("SELECT TreeNUM FROM tblMensuration WHERE PlotID = ? ORDER BY TreeNUM", {plot}))
            out << r[0].toString();
        return out;
    };
    // Types a diameter and no tree number, so the number comes from the form. The assertions
    // inside return from the lambda, not from the test; the comparison of the plot's numbers after
    // each call shows whether a tree was added.
    const auto addTreeOnTheForm = [this] {
        auto* men = qobject_cast<trees::MensurationForm*>(openForm(main->cmdMensuration(), trees::kMensurationFormName));
        ASSERT_NE(men, nullptr);
        ASSERT_EQ(men->txtPlotNumber()->text(), "P1");
        // The index rows() is one past the last stored tree, which is the grid's empty new row.
        typeCell(men->grid(), men->grid()->rows(), QStringLiteral("DBH"), QStringLiteral("5"));
        men->firstField()->setFocus(Qt::OtherFocusReason);  // leaving the grid writes the row
        leaveForm(men);
    };
    addTreeOnTheForm();
    // The tree from SetUp has number 1, so the form gives 2.
    ASSERT_EQ(numbers(1), (QStringList{"1", "2"}));

    tools::frmTable* tool = openTool();
    ASSERT_NE(tool, nullptr);
    pick(tool, QStringLiteral("Mensuration"));
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    // The placeholder is the tree number; the plot is P1 in both refusals, as the second one names
    // the plot the tree is moved to.
    const QString taken = QStringLiteral("Plot P1 already has a tree numbered %1: each tree of a plot has a number of "
                                         "its own. Please give this tree another number, or leave the number empty "
                                         "to have the next one given.");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        // Kept in a variable, since rows() may grow once typing has begun and the later cells must
        // go into the same row.
        const int row = bottom->rows();
        typeCell(bottom, row, QStringLiteral("Plot Number"), QStringLiteral("P1"));
        typeCell(bottom, row, QStringLiteral("TreeNUM"), QStringLiteral("2"));
        typeCell(bottom, row, QStringLiteral("DBH"), QStringLiteral("7"));
        EXPECT_FALSE(bottom->updateRow());
        EXPECT_EQ(said(script), QStringList{taken.arg(2) + " [icon 16] [Invalid Data Entry]"});
        EXPECT_TRUE(bottom->dataChanged()) << "the row keeps its entries";
        // With the number emptied the same row is accepted: 1 and 2 are taken, so it becomes tree
        // 3. Plot and diameter need not be typed again.
        typeCell(bottom, row, QStringLiteral("TreeNUM"), QString());
        EXPECT_TRUE(bottom->updateRow());
    }
    EXPECT_EQ(numbers(1), (QStringList{"1", "2", "3"})) << "the next number, as the form gives it";
    {
        // P3's tree 1 moved to P1, which has a tree 1.
        const int p3 = columnTexts(bottom, QStringLiteral("Plot Number")).indexOf(QStringLiteral("P3"));
        // indexOf gives -1 when no row shows P3, which must not be used as a row.
        ASSERT_GE(p3, 0);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        // The number cell is not touched, yet the number 1 now meets P1's tree 1. The check must
        // therefore run when the plot changes, not just when a number is typed.
        typeCell(bottom, p3, QStringLiteral("Plot Number"), QStringLiteral("P1"));
        EXPECT_FALSE(bottom->updateRow());
        EXPECT_EQ(said(script), QStringList{taken.arg(1) + " [icon 16] [Invalid Data Entry]"});
        // Without this the refused row would still be pending when the tool is left below, and
        // mainMenu would not find it hidden.
        bottom->cancelUpdate();
    }
    EXPECT_EQ(numbers(3), QStringList{"1"});
    mainMenu(tool);
    // The form goes on from the tool's number.
    addTreeOnTheForm();
    // The form opened again counts the tree added in the tool: after 3 it gives 4.
    EXPECT_EQ(numbers(1), (QStringList{"1", "2", "3", "4"}));
}

TEST_F(FormAgreement, ACommaDecimalIsTakenAtTheCellUnderAGermanLocale)
{
    // Set before the tool is opened, so that its cells are built and read under this locale. The
    // comma is the German decimal sign, so "2,5" means two and a half, while "1,234" is among the
    // refused texts of the first test.
    DefaultLocale german{QLocale(QLocale::German, QLocale::Germany)};
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    ui::TestScript script;
    typeCell(bottom, 0, QStringLiteral("DBH"), QStringLiteral("2,5"));
    EXPECT_TRUE(bottom->updateRow());
    // The script was in place during both the typing and the storing, so an empty list covers the
    // two steps.
    EXPECT_TRUE(script.shown().empty());
    EXPECT_DOUBLE_EQ(scalar("SELECT DBH FROM tblMensuration WHERE MensurationID = 10").toDouble(), 2.5);
}

TEST_F(FormAgreement, TheObservedLineLengthFollowsBothTransects)
{
    tools::frmTable* tool = toolOn(QStringLiteral("CWD"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* top = tool->SSDBGrid1(0);
    EXPECT_FALSE(top->column(QStringLiteral("TotalLineLengthObserved"))->editable()) << "worked out, never typed";
    typeCell(top, 0, QStringLiteral("T1LineLengthObserved1"), QStringLiteral("20.5"));
    typeCell(top, 0, QStringLiteral("T2LineLengthObserved1"), QStringLiteral("27.3"));
    ASSERT_TRUE(top->updateRow());
    // The stored total is compared as text with the result of the forms' own function, so stray
    // digits from the addition would show up as a difference.
    EXPECT_EQ(scalar("SELECT TotalLineLengthObserved FROM tblPlotData WHERE PlotID = 1").toString(),
              *trees::ObservedLineLengthTotal(QStringLiteral("20.5"), QStringLiteral("27.3")));
    // Fixes the sum itself: 20.5 + 27.3 = 47.8. Without it, a wrong result in the shared function
    // would pass the comparison above.
    EXPECT_EQ(*trees::ObservedLineLengthTotal(QStringLiteral("20.5"), QStringLiteral("27.3")), "47.8");
    // The same pieces of "CWD Pile" share the plot rows and the rule.
    pick(tool, QStringLiteral("CWD Pile"));
    typeCell(top, 0, QStringLiteral("T2LineLengthObserved1"), QStringLiteral("9.5"));
    ASSERT_TRUE(top->updateRow());
    // Just the second transect was typed, so the first must come from the row already stored: 20.5
    // + 9.5 = 30.
    EXPECT_EQ(scalar("SELECT TotalLineLengthObserved FROM tblPlotData WHERE PlotID = 1").toString(), "30");
}

TEST_F(FormAgreement, SpeciesCodesAreStoredAsTheVegetationFormStoresThem)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Vegetation"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    int row = bottom->rows();
    typeCell(bottom, row, QStringLiteral("PlotNumber"), QStringLiteral("P1"));
    typeCell(bottom, row, QStringLiteral("Layer"), QStringLiteral("C"));
    // Typed in small letters with blanks around it; the count at the end looks for "PL".
    typeCell(bottom, row, QStringLiteral("Species"), QStringLiteral(" pl "));
    typeCell(bottom, row, QStringLiteral("Cover"), QStringLiteral("5"));
    // No updateRow was called: the row is written as soon as the cover, the last cell it needs,
    // has been entered.
    ASSERT_FALSE(bottom->dataChanged()) << "the row was written";
    {
        // "fd " beside "FD" in the same layer is the same species.
        row = bottom->rows();
        // Set up before the first cell, because the refusal comes while the cells are being typed
        // and not from a call to store the row.
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(bottom, row, QStringLiteral("PlotNumber"), QStringLiteral("P1"));
        typeCell(bottom, row, QStringLiteral("Layer"), QStringLiteral("C"));
        typeCell(bottom, row, QStringLiteral("Species"), QStringLiteral("fd "));
        typeCell(bottom, row, QStringLiteral("Cover"), QStringLiteral("3"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "The species \"FD\" is already entered for layer C in plot P1.\n\n"
                                          "Only one instance of a species is allowed per layer per plot.");
        // Drops the duplicate, so that leaving the tool stores the PL row and does not ask about
        // this one again.
        bottom->cancelUpdate();
    }
    mainMenu(tool);
    // Layer row 10 was entered as '6' in SetUp, and the rows typed with layer C are found under
    // it. It ends with FD, EPILANG and PL, which makes 3; the refused "fd " would have made 4.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblVegSpecies WHERE Species = 'PL' AND VegLayerID = 10").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblVegSpecies WHERE VegLayerID = 10").toInt(), 3);
}

// The forms change a plot's rows while the tool is hidden: shown again, the
// tool shows the forms' rows, and its edits keep the forms' changes.
TEST_F(FormAgreement, ShownAgainTheToolWorksOnWhatTheFormsStored)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Vegetation"));
    ASSERT_NE(tool, nullptr);
    mainMenu(tool);
    const db::DatabasePtr db = open();
    // Plain SQL stands in for the forms. The three statements cover a row deleted, a row changed
    // and a plot added, each of which the tool could miss if it kept what it had read before.
    db->execute("DELETE FROM tblVegSpecies WHERE VegSpeciesID = 101");
    db->execute("UPDATE tblVegSpecies SET Species = 'MOSSX' WHERE VegSpeciesID = 102");
    db->execute("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES (4, 7, 'P4', 0)");

    // No table is picked again: the earlier choice must still be shown, with its rows read anew.
    tool = openTool();
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    ASSERT_TRUE(bottom->isVisible());
    EXPECT_EQ(columnTexts(bottom, QStringLiteral("Species")), (QStringList{"FD", "MOSSX"}));
    EXPECT_TRUE(tool->SSDBDropDown1()->isItemInList(QStringLiteral("P4"))) << "a plot added meanwhile is offered";
    typeCell(bottom, 0, QStringLiteral("Cover"), QStringLiteral("31"));
    // Row 1 was EPILANG before the tool was hidden and is MOSSX now. With old rows this cover
    // would go to the deleted species.
    typeCell(bottom, 1, QStringLiteral("Cover"), QStringLiteral("3"));
    mainMenu(tool);
    // The new covers stand beside the changed species, and row 101 has not come back.
    EXPECT_EQ(vegetation(), (QStringList{"100 1 6 FD 31", "102 1 7 MOSSX 3"}));
}

TEST_F(FormAgreement, ShownAgainATreeTakesTheSlopeReadingsTheFormStored)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    mainMenu(tool);
    // As the mensuration form stores them: the readings and what it worked out.
    open()->execute("UPDATE tblMensuration SET SlopeDistance = 20, HorizontalDistance = 20, SlopeTop = 60, "
                    "SlopeBottom = -10, Height = 14, Height2DBH = 1.3, TotalHtCalc = 15.3 WHERE MensurationID = 10");
    tool = openTool();
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    ASSERT_EQ(bottom->rowKey(0), 10);
    // The stored figures fit together: 20 * (60 + 10) / 100 = 14, and 14 + 1.3 = 15.3. One reading
    // is changed, so the height can be worked out anew only if the tool has read the distance and
    // the other slope, which were empty when it was first shown.
    typeCell(bottom, 0, QStringLiteral("SlopeTop"), QStringLiteral("55"));
    ASSERT_TRUE(bottom->updateRow());
    // Checks that heights are still worked out, not their exact values.
    EXPECT_GT(scalar("SELECT Height FROM tblMensuration WHERE MensurationID = 10").toDouble(), 0.0);
    EXPECT_GT(scalar("SELECT TotalHtCalc FROM tblMensuration WHERE MensurationID = 10").toDouble(), 0.0);
    // The distance was not typed in the tool; writing the row must not put back the empty value
    // from before.
    EXPECT_EQ(scalar("SELECT SlopeDistance FROM tblMensuration WHERE MensurationID = 10").toDouble(), 20.0);
}

TEST_F(FormAgreement, ShownAgainTheValidationGateAsksAgain)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->SSDBGrid1(1)->isVisible());
    mainMenu(tool);
    // Switched on while the tool is hidden. It was off at the first showing, so the grid was open
    // for typing then.
    setSwitch(QStringLiteral("Mensuration"), true);
    ui::TestScript script;
    // The question comes up while the tool is being opened, so the answer has to be ready
    // beforehand.
    script.answerMsgBox(ui::vbNo);
    tool = openTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].title, "Data Validation");
    EXPECT_FALSE(tool->SSDBGrid1(1)->isVisible()) << "nothing to type into while the form's validation is ON";
    EXPECT_EQ(tool->lblValidation()->text(), "ON");
}

// Another window changes a stored row after the tool read it: the tool's
// write-back refuses, names plot and species, and keeps its entry; storing
// again is then the user's choice.
TEST_F(FormAgreement, AWriteBackNeverWritesOverARowChangedSinceItWasRead)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Vegetation"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    ASSERT_EQ(columnTexts(bottom, QStringLiteral("Species")), (QStringList{"FD", "EPILANG", "MOSS"}));
    typeCell(bottom, 0, QStringLiteral("Cover"), QStringLiteral("33"));
    // Accepted by the grid but still held in the tool, so the table has cover 30 at this point and
    // the change below gets in before the write-back.
    ASSERT_TRUE(bottom->updateRow());
    open()->execute("UPDATE tblVegSpecies SET Species = 'FDC' WHERE VegSpeciesID = 100");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        // Clicked directly, since the mainMenu helper expects the tool to be hidden and here it
        // must stay.
        tool->cmdMainMenu()->click();
        ASSERT_TRUE(waitFor([&script] { return !script.shown().empty(); }, QStringLiteral("the refusal reported")));
        // The message names the species as the tool read it, "FD", and not the "FDC" that stands
        // in the table now.
        EXPECT_TRUE(script.shown()[0].text.contains("\"FD\" of plot P1")) << script.shown()[0].text.toStdString();
    }
    EXPECT_TRUE(tool->isVisible()) << "the tool stays with its entry";
    EXPECT_EQ(bottom->column(QStringLiteral("Cover"))->cellText(0), "33");
    // The other window's species is there with the old cover of 30: nothing of the tool's row was
    // written, not even the cover that the other window left alone.
    EXPECT_EQ(scalar("SELECT Species || ' ' || Cover FROM tblVegSpecies WHERE VegSpeciesID = 100").toString(), "FDC 30");
    // Told, the user stores the entry again.
    mainMenu(tool);
    // The second try writes the tool's whole row, so the species goes back to FD along with the
    // cover of 33. No script is set up, as no further question is expected.
    EXPECT_EQ(scalar("SELECT Species || ' ' || Cover FROM tblVegSpecies WHERE VegSpeciesID = 100").toString(), "FD 33");
}

// The same for the rows the grids write straight into their tables.
TEST_F(FormAgreement, AGridRowChangedSinceItWasReadIsNotWrittenOver)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    ASSERT_EQ(bottom->rowKey(0), 10);
    // Typed but not yet stored, so the change below falls between the reading of the row and its
    // writing.
    typeCell(bottom, 0, QStringLiteral("Height2DBH"), QStringLiteral("1.3"));
    // Another window stores the tree while the row is being typed.
    open()->execute("UPDATE tblMensuration SET DBH = 22 WHERE MensurationID = 10");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        EXPECT_FALSE(bottom->updateRow());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith("The row of plot P1 in \"Mensuration - Sub\" was changed"))
            << script.shown()[0].text.toStdString();
    }
    EXPECT_TRUE(bottom->dataChanged()) << "the entry stays";
    EXPECT_EQ(scalar("SELECT DBH FROM tblMensuration WHERE MensurationID = 10").toDouble(), 22.0);
    // The two changes touch different columns, DBH and Height2DBH, and still count as a conflict:
    // the row is compared as a whole, and no part of it is written.
    EXPECT_TRUE(scalar("SELECT Height2DBH FROM tblMensuration WHERE MensurationID = 10").isNull());
    // Dropped with Esc, the table chosen again shows the stored row to edit.
    bottom->cancelUpdate();
    // Picking the table that is already chosen reads its rows again. After cancelUpdate alone the
    // grid could still hold the row as first read, and storing would be refused once more.
    pick(tool, QStringLiteral("Mensuration"));
    typeCell(bottom, 0, QStringLiteral("Height2DBH"), QStringLiteral("1.3"));
    EXPECT_TRUE(bottom->updateRow());
    // The other window's 22 survives the second, accepted write, which shows that the row was
    // edited from its current state.
    EXPECT_EQ(scalar("SELECT DBH FROM tblMensuration WHERE MensurationID = 10").toDouble(), 22.0);
    EXPECT_NEAR(scalar("SELECT Height2DBH FROM tblMensuration WHERE MensurationID = 10").toDouble(), 1.3, 1e-6);
}

}  // namespace kalto::test
