// The Tree Attributes for Wildlife form driven like a user: the tree length
// worked out from its readings, the plot's sampling boxes, the date kept
// month first, the fixed and upper-cased codes, numbering, and Find.

#include "tree_form_fixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "shell/Globals.h"
#include "shell/NotesForm.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

const QStringList kLength = {"TreeNum", "SlopeDistance", "TopPercent", "BottomPercent", "BottomPosition",
                             "round(TreeLength, 4)"};

std::string joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

}  // namespace

TEST_F(TreeFormTest, TreeAttributesWorkOutTheTreeLength)
{
    ASSERT_TRUE(openTreeAttributes());
    // Only a slope distance: the other readings become 0, and so does the length.
    enter(att, 0, "SlopeDistance", "12");
    EXPECT_EQ(shown(att, "TopPercent"), "0");
    EXPECT_EQ(shown(att, "BottomPosition"), "0.0");
    EXPECT_EQ(shown(att, "TreeLength"), "0.0");
    leaveGrid(att);
    EXPECT_EQ(joined(trees("tblTreeAttributesWildlife", "P01", kLength)), "1:12:0:0:0:0");

    // The worked example, typed over the first tree.
    for (const auto& [field, text] : std::initializer_list<std::pair<QString, QString>>{
             {"SlopeDistance", "15"}, {"TopPercent", "80"}, {"BottomPercent", "-20"}, {"BottomPosition", "0.5"}})
        enter(att, 0, field, text);
    EXPECT_EQ(shown(att, "TreeLength"), "15.2");
    leaveGrid(att);
    EXPECT_EQ(joined(trees("tblTreeAttributesWildlife", "P01", kLength)), "1:15:80:-20:0.5:15.2087");

    // Overtyped, the length stands until a reading changes again.
    enter(att, 0, "TreeLength", "16");
    enter(att, 0, "DBH", "42.5");
    leaveGrid(att);
    EXPECT_EQ(trees("tblTreeAttributesWildlife", "P01", {"TreeLength"}), QStringList{"16"});
    // An emptied bottom position counts as 0.
    enter(att, 0, "BottomPosition", "");
    enter(att, 0, "BottomPercent", "20");
    leaveGrid(att);
    EXPECT_EQ(joined(trees("tblTreeAttributesWildlife", "P01", kLength)), "1:15:80:20:0:8.8252");
}

// An emptied cell is taken without a check and numbers nothing; the first
// cell with a value numbers the tree.
TEST_F(TreeFormTest, TreeAttributesEmptiedCellNumbersNothing)
{
    addTree("tblTreeAttributesWildlife", "P01", {{"TreeNum", 4}, {"DBH", 20}});
    addTree("tblTreeAttributesWildlife", "P01", {{"DBH", 30}});  // no number yet
    ASSERT_TRUE(openTreeAttributes());
    ui::DataGrid* grid = att->grid();
    ASSERT_EQ(grid->rows(), 2);
    enter(att, 0, "DBH", "");
    leaveGrid(att);
    EXPECT_EQ(joined(trees("tblTreeAttributesWildlife", "P01", {"TreeNum", "DBH"})), "-:- | 4:20");
    EXPECT_EQ(att->lastTreeNumber(), 4);
    enter(att, 0, "RemainingBark", "50");
    enter(att, 2, "DBH", "12.3");
    leaveGrid(att);
    EXPECT_EQ(joined(trees("tblTreeAttributesWildlife", "P01", {"TreeNum", "DBH", "RemainingBark"})),
              "4:20:- | 5:-:50 | 6:12.3:-");
}

// Standing or fallen and measured or estimated are fixed codes; those and the
// crown class go in upper case. With the switch ON a lower-case code is not
// a code of the list.
TEST_F(TreeFormTest, TreeAttributesFixedCodesInUpperCase)
{
    ASSERT_TRUE(openTreeAttributes());
    ui::DropDown* standing = att->ddwn(6);
    ui::DropDown* measured = att->ddwn(7);
    ASSERT_TRUE(standing && measured);
    EXPECT_EQ(standing->rows(), 2);
    EXPECT_TRUE(standing->isItemInList("S") && standing->isItemInList("F"));
    EXPECT_TRUE(measured->isItemInList("M") && measured->isItemInList("E"));
    EXPECT_EQ(att->ddwn(5)->columnCaption(1),
              "For description see Figure 2 in the TREE ATTRIBUTES FOR WILDLIFE manual.");
    EXPECT_EQ(att->ddwn(1)->rows(), gListCrownClass.size() + 1);

    typeCell(att->grid(), 0, col(att, "StandingFallen"), "q");
    keyIn(Qt::Key_Tab);
    EXPECT_EQ(toolShown.size(), 1) << "validation ON: \"q\" is no code of the list";
    keyIn(Qt::Key_Escape);
    keyIn(Qt::Key_Escape);
    // "s" is the code "S", "e" the code "E".
    enter(att, 0, "StandingFallen", "s");
    enter(att, 0, "MeasuredOrEstimatedDBH", "e");
    EXPECT_EQ(toolShown.size(), 1);

    att->lblValidation()->setText("OFF");
    enter(att, 0, "CrownClass", "x");
    enter(att, 0, "WildLifeUse", "nest");
    leaveGrid(att);
    EXPECT_EQ(joined(trees("tblTreeAttributesWildlife", "P01",
                           {"TreeNum", "StandingFallen", "MeasuredOrEstimatedDBH", "CrownClass", "WildLifeUse"})),
              "1:S:E:X:nest");
}

// The plot's sampling boxes go through the shared checks; the date takes a
// date, month first, and is kept as the box shows it.
TEST_F(TreeFormTest, TreeAttributesPlotBoxes)
{
    ASSERT_TRUE(openTreeAttributes());
    EXPECT_EQ(QApplication::focusWidget(), att->txtWildSurveyor());
    {
        typeInto(att->txtMha(), "abc");
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        focus(att->Text1(0));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry for BasalAreaFactor to numeric characters.");
        EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
        EXPECT_EQ(QApplication::focusWidget(), att->txtMha());
    }
    typeInto(att->txtMha(), "2.5");
    typeInto(att->Text1(0), "400");
    typeInto(att->Text1(1), "12.5");
    typeInto(att->txtWildSurveyor(), "Dee");
    focus(att->Text1(2));
    EXPECT_EQ(stored("BasalAreaFactor", "P01").toDouble(), 2.5);
    EXPECT_EQ(stored("WildlifeTreeArea", "P01").toInt(), 400);
    EXPECT_EQ(stored("WildlifeTreeMinDBH", "P01").toDouble(), 12.5);
    EXPECT_EQ(stored("TreeAttributesWildlifeSurveyor", "P01").toString(), "Dee");

    struct Case {
        QString typed;
        QString stored;  // empty: refused
    };
    const Case dates[] = {
        {"07/15/2004", "07/15/2004"},
        {"3/5/2004", "03/05/2004"},
        {"15/07/2004", ""},  // day first is no date here
        {"next week", ""},
    };
    for (const Case& c : dates) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInto(att->Text1(2), c.typed);
        ui::TestScript script;
        if (c.stored.isEmpty())
            script.answerMsgBox(ui::vbOK);
        focus(att->txtWildSurveyor());
        if (c.stored.isEmpty()) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, "Please enter the date as mm/dd/yyyy, month first.");
            EXPECT_EQ(QApplication::focusWidget(), att->Text1(2));
            EXPECT_EQ(att->Text1(2)->text(), c.typed) << "what was typed stays to be mended";
            EXPECT_EQ(stored("TreeAttributesDate", "P01").toString(), "03/05/2004") << "not shown as saved";
            keyIn(Qt::Key_Escape);
            continue;
        }
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(stored("TreeAttributesDate", "P01").toString(), c.stored);
        EXPECT_EQ(att->Text1(2)->text(), c.stored);
    }
    EXPECT_EQ(att->Text1(2)->text(), "03/05/2004") << "Esc shows the stored date again";
}

// Find proposes the plot shown; the locked plot number box finds too.
TEST_F(TreeFormTest, TreeAttributesFindProposesThePlotShown)
{
    ASSERT_TRUE(openTreeAttributes());
    ASSERT_TRUE(showPlot(att, "P03"));
    {
        ui::TestScript script;
        script.answerInput("O'Hara");
        click(att->cmdFind());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].defaultText, "P03");
    }
    EXPECT_EQ(att->txtPlotNumber()->text(), "O'Hara");
    EXPECT_EQ(att->lblDataNavigator()->text(), "   Plot 12 of 12");
    {
        ui::TestScript script;
        script.cancelInput();
        click(att->txtPlotNumber());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].defaultText, "O'Hara");
    }
}

// Each tree form keeps its notes in its own field and reads its own
// validation switch; only the tree attributes form's Find proposes the plot
// shown.
TEST_F(TreeFormTest, TreeFormsKeepTheirOwnNotesAndSwitch)
{
    setSwitch(QStringLiteral("Mensuration"), QStringLiteral("0"));
    struct Case {
        bool mensuration;
        QString notesField;
        QString notes;
        QString validation;
        QString proposed;
    };
    const Case cases[] = {
        {true, "MensurationComments", "leaning", "OFF", ""},
        {false, "TreeAttributesComments", "old snag", "ON", "P01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notesField.toStdString());
        trees::TreeGridForm* form = c.mensuration ? static_cast<trees::TreeGridForm*>(openMensuration())
                                                  : openTreeAttributes();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->lblValidation()->text(), c.validation);
        EXPECT_EQ(form->lblNotes()->text(), "N");
        test::whenModal<NotesForm>([&c](NotesForm* notes) {
            notes->Text(0)->setPlainText(c.notes);
            QTest::keyClick(notes->Text(0), Qt::Key_Escape);
        });
        click(form->cmdNotes());
        EXPECT_EQ(form->lblNotes()->text(), "Y");
        EXPECT_EQ(stored(c.notesField, "P01").toString(), c.notes);
        {
            ui::TestScript script;
            script.cancelInput();
            click(form->cmdFind());
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].defaultText, c.proposed);
        }
        form->hideForm();
    }
    EXPECT_EQ(stored("MensurationComments", "P01").toString(), "leaning");
}
