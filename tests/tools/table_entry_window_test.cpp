// The Table Entry Tool's window: opening, the chooser, "&Main Menu", another
// project, the validation gate.
#include "TableEntryFixture.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "shell/ValidationSwitches.h"
#include "support/LayoutCheck.h"
#include "support/ModalDialog.h"
#include "tools/GridDefinitions.h"
#include "tools/TableEntryTool.h"
#include "validation/ValidationTool.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace kalto::test {

namespace {

// Goes by the combo's own row count, so the sizes and positions checked below include the
// chooser's headings as well as its tables.
QStringList chooserEntries(tools::frmTable* tool)
{
    QStringList out;
    for (int r = 0; r < tool->SSDBCombo1()->rows(); ++r)
        out << tool->SSDBCombo1()->list().value(r);
    return out;
}

}  // namespace

TEST_F(TableEntryTest, AProjectWithoutFullPlotsOpensNothing)
{
    // Run before the project is opened, so the tool finds no plot with Orlanti = 0. The plots that
    // remain do not count as full plots, and the menu command answers with a message in place of
    // the window.
    open()->execute("DELETE FROM tblPlotData WHERE Orlanti = 0");
    startWithProject();
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    main->mnuTableEntryTool()->trigger();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text,
              "Please enter the first plot number of the new project using the Site form.  "
              "The Table View will then be enabled.");
    // No tool is loaded at all, not even a hidden one.
    EXPECT_EQ(tools::LoadedTableEntryTool(), nullptr);
}

TEST_F(TableEntryTest, OpensOnTheProjectAndComesBackAsItWasLeft)
{
    startWithProject();
    tools::frmTable* tool = openTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->windowTitle(), "Table Entry Tool  Project = Alpha");
    const QStringList entries = chooserEntries(tool);
    // The count takes in the heading: "System tables" at index 12 has twelve entries before it and
    // eight after it, 21 in all. Asserted, because the indexed read that follows needs the entries
    // to be there.
    ASSERT_EQ(entries.size(), 21);
    EXPECT_EQ(entries[12], "System tables");
    EXPECT_EQ(entries.first(), "Site");
    EXPECT_EQ(entries.last(), "Wildlife Species Codes");
    EXPECT_EQ(tool->SSDBCombo1()->text(), "(select a table)");
    EXPECT_FALSE(tool->SSDBGrid1(0)->isVisible());
    EXPECT_FALSE(tool->SSDBGrid1(1)->isVisible());
    EXPECT_FALSE(tool->chkHideTopGrid()->isVisible());
    // Every plot of the project, both kinds, by number.
    EXPECT_EQ(tool->SSDBDropDown1()->rows(), 3);
    EXPECT_EQ(tool->SSDBDropDown1()->list().cell(0, 0), "G1");
    EXPECT_EQ(tool->SSDBDropDown2()->rows(), 9);
    // The Utilities menu is closed while the tool is up; the checks after "Main Menu" see that it
    // opens again.
    EXPECT_FALSE(main->mnuUtilities()->isEnabled());
    EXPECT_TRUE(main->mnuExportGridToFile()->isEnabled());
    EXPECT_EQ(layoutProblems(tool), QStringList());
    // The chooser's box, where a screen reader lands, carries its caption.
    QAccessibleInterface* chooser = QAccessible::queryAccessibleInterface(tool->SSDBCombo1()->lineEdit());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->text(QAccessible::Name), "Table");

    pick(tool, QStringLiteral("Site"));
    ASSERT_TRUE(tool->SSDBGrid1(0)->isVisible());
    EXPECT_EQ(layoutProblems(tool), QStringList());
    // Named by its caption, and so is the table in it that takes the keys.
    EXPECT_EQ(tool->SSDBGrid1(0)->caption(), "Site");
    EXPECT_EQ(tool->SSDBGrid1(0)->accessibleName(), "Site");
    EXPECT_EQ(tool->SSDBGrid1(0)->view()->accessibleName(), "Site");

    // Alt+M is the mnemonic in the button's "&Main Menu", so this takes the keyboard's way out of
    // the tool. The hiding is then waited for, as it need not be done when the key call returns.
    QTest::keyClick(tool->cmdMainMenu(), Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(waitFor([tool] { return !tool->isVisible(); }, QStringLiteral("the tool hidden")));
    EXPECT_FALSE(main->mnuExportGridToFile()->isEnabled());
    EXPECT_FALSE(main->mnuExportToExcel()->isEnabled());
    EXPECT_FALSE(main->mnuPrint()->isEnabled());
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
    EXPECT_TRUE(main->Picture(1)->isVisible());

    // The same pointer again: leaving the tool hides it and keeps it loaded, so the choice and the
    // grid's rows are still there. The Site grid has 2 rows where the plot list has 3, since the
    // list holds both kinds of plot.
    EXPECT_EQ(openTool(), tool);
    EXPECT_EQ(tool->SSDBCombo1()->text(), "Site");
    EXPECT_TRUE(tool->SSDBGrid1(0)->isVisible());
    EXPECT_EQ(tool->SSDBGrid1(0)->rows(), 2);
}

TEST_F(TableEntryTest, ShownForAnotherProjectItStartsAfresh)
{
    const db::DatabasePtr db = open();
    db->execute("INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) VALUES (8, 'Beta', 0)");
    // Beta needs a plot with Orlanti = 0 of its own; without one the tool would show its message
    // instead of opening.
    db->execute("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES (20, 8, 'B1', 0)");
    for (const QString& key : ValidationFormKeys(0))
        db->execute("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (8, ?, 0)", {key});
    tools::frmTable* tool = toolOn(QStringLiteral("Site"));
    ASSERT_NE(tool, nullptr);
    // Leaves the tool loaded with Site chosen, so that opening Beta meets old state that has to be
    // cleared.
    tool->mainMenu();

    openProject(QStringLiteral("Beta"));
    // The window object is reused, but a change of project resets its caption, chooser, grids and
    // plot list, where a return to the same project keeps them.
    ASSERT_EQ(openTool(), tool);
    EXPECT_EQ(tool->windowTitle(), "Table Entry Tool  Project = Beta");
    EXPECT_EQ(tool->accessibleName(), tool->windowTitle()) << "named by its caption of now";
    EXPECT_EQ(tool->SSDBCombo1()->text(), "(select a table)");
    EXPECT_FALSE(tool->SSDBGrid1(0)->isVisible());
    EXPECT_EQ(tool->SSDBDropDown1()->rows(), 1);
    pick(tool, QStringLiteral("Site"));
    EXPECT_EQ(columnTexts(tool->SSDBGrid1(0), QStringLiteral("PlotNumber")), QStringList{"B1"});
}

TEST_F(TableEntryTest, TheValidationGateAsksToSwitchTheFormOff)
{
    startWithProject();
    // The switch belongs to a form, not to a table: "Soil" is what holds back "Mineral Horizons".
    setSwitch(QStringLiteral("Soil"), true);
    tools::frmTable* tool = openTool();
    ASSERT_NE(tool, nullptr);
    {
        // Each answer has a script in its own scope, so shown() counts the boxes of one choice
        // alone.
        ui::TestScript script;
        script.answerMsgBox(ui::vbNo);
        pick(tool, QStringLiteral("Mineral Horizons"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, "Data Validation");
        EXPECT_EQ(script.shown()[0].text,
                  "If you want to use the Table Entry Tool, you must turn off the form's validation.\n\n");
        EXPECT_EQ(script.shown()[0].icon, ui::vbQuestion);
        EXPECT_EQ(script.shown()[0].buttons, ui::vbYesNo);
        EXPECT_FALSE(tool->SSDBGrid1(0)->isVisible());
        EXPECT_FALSE(tool->SSDBGrid1(1)->isVisible());
        EXPECT_EQ(tool->lblValidation()->text(), "ON");
    }
    {
        // Yes: the validation tool, where the user switches Soil off.
        validationTool.setEnabled(false);
        // Set up before the choice is made, because the dialog is modal and holds up the pick
        // until it closes. The callback runs while the dialog is open, turns Soil off and then
        // clicks the button that ends it.
        whenModal<validation::frmValidation>([this](validation::frmValidation* v) {
            setSwitch(QStringLiteral("Soil"), false);
            v->Command1()->click();
        });
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        pick(tool, QStringLiteral("Mineral Horizons"));
        // One question is enough: once the dialog has closed, the switch is found off and the grid
        // is shown without asking again.
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(tool->SSDBGrid1(0)->isVisible());
        EXPECT_EQ(tool->lblValidation()->text(), "OFF");
    }
}

TEST_F(TableEntryTest, ASiteIndexProjectPassesTheDebrisGateWithoutAQuestion)
{
    // Changed before the project is opened, so that it is opened as type 1. The CWD switch is
    // turned on below, which leaves the project type as the reason no question comes.
    open()->execute("UPDATE tblProjectManager SET ProjectType = 1 WHERE ProjectID = 7");
    startWithProject();
    setSwitch(QStringLiteral("CWD"), true);
    tools::frmTable* tool = openTool();
    ASSERT_NE(tool, nullptr);
    ui::TestScript script;
    pick(tool, QStringLiteral("CWD"));
    EXPECT_TRUE(script.shown().empty());
    EXPECT_TRUE(tool->SSDBGrid1(1)->isVisible());
    EXPECT_EQ(tool->SSDBGrid1(1)->caption(), "Coarse Woody Debris - Sub");
    // Neither "ON" nor "OFF": where the gate does not apply, the label stays blank.
    EXPECT_EQ(tool->lblValidation()->text(), "");
}

TEST_F(TableEntryTest, AHeadingOrNoChoiceShowsNoGrid)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    // Asserted first, so that the hidden grids below come from picking the heading and not from a
    // grid that never showed.
    ASSERT_TRUE(tool->SSDBGrid1(1)->isVisible());
    pick(tool, QStringLiteral("System tables"));
    EXPECT_FALSE(tool->SSDBGrid1(0)->isVisible());
    EXPECT_FALSE(tool->SSDBGrid1(1)->isVisible());
    // Hiding is not enough: the binding is dropped too, so no tree rows stay attached behind a
    // heading.
    EXPECT_FALSE(tool->SSDBGrid1(1)->isBound());
}

}  // namespace kalto::test
