// The Soil form driven like a user: opened by "S&oil" on the main window,
// its header fields and their rules (seepage, flooding regime, rooting and
// root-restricting depth), the sub-group list, the leave check, a plot shown
// without a write, Find from the plot number, the right-click Edit menu and
// the validation switch.

#include "soil_form_fixture.h"

#include "forms/soil/SoilRules.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListData.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "support/LayoutCheck.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace kalto;
using namespace kalto::test;
using soil::SoilControl;
using soil::SoilControlKind;

namespace {

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

void expectPlainBox(const ui::ShownBox& box, const QString& text)
{
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.title, ui::kAppTitle);
    EXPECT_EQ(box.buttons, ui::vbOKOnly);
    EXPECT_EQ(box.icon, 0);
}

}  // namespace

TEST_F(SoilFormTest, MainWindowOpensTheFormOnItsPlotWithEveryControlAndList)
{
    ASSERT_TRUE(openSoil());
    EXPECT_EQ(soil->objectName(), "frmSoil");
    EXPECT_EQ(soil->windowTitle(), "Soil Form . Project = Frame");
    EXPECT_EQ(gCurrentFormName, "frmSoil");
    EXPECT_TRUE(hasFocusIn(soil->cbo1(0)));
    EXPECT_FALSE(main->mnuUtilities()->isEnabled());
    EXPECT_FALSE(main->mnuPaste()->isEnabled());
    EXPECT_FALSE(soil->switchButton("frmSoil")->isEnabled());
    EXPECT_FALSE(soil->cmdPaste()->isEnabled());
    EXPECT_EQ(soil->cmdMoveNext()->text(), ">");
    EXPECT_EQ(soil->lblValidation()->text(), "ON");
    EXPECT_TRUE(LayoutFits(soil));
    saveScreenshot(main.get(), QStringLiteral("frmSoil"));
    // Tab runs through the header row by row; from "&Main Menu" it comes
    // back to the first field.
    key(Qt::Key_Tab);
    EXPECT_TRUE(hasFocusIn(soil->cbo1(12)));
    focus(soil->cmdMainMenu());
    key(Qt::Key_Tab);
    EXPECT_TRUE(hasFocusIn(soil->cbo1(0)));

    // P01 as stored.
    EXPECT_EQ(soil->Text1(7)->text(), "P01");
    EXPECT_EQ(soil->cbo1(0)->text(), "GR");
    EXPECT_EQ(soil->txtSurveyor()->text(), "Cal");
    EXPECT_EQ(soil->Text1(0)->text(), "35");
    EXPECT_EQ(soil->Text1(1)->text(), "40");
    EXPECT_EQ(soil->cbo1(7)->text(), "G");
    EXPECT_EQ(soil->txtTerrain(0)->text(), "sF");
    EXPECT_TRUE(soil->Check1()->isChecked());
    EXPECT_EQ(soil->lblNotes()->text(), "Y");
    EXPECT_EQ(soil->lblDataNavigator()->text(), "   Plot 1 of 12");
    EXPECT_EQ(soil->grid(0)->caption(), "ORGANIC HORIZONS / LAYERS    pH Method:    (Click the pH column to change)");
    EXPECT_EQ(soil->grid(1)->caption(), "MINERAL HORIZONS / LAYERS    pH Method:  C  (Click the pH column to change)");
    EXPECT_EQ(soil->grid(1)->rows(), 2);
    EXPECT_EQ(soil->grid(1)->cellText(0, 1), "Ae") << "ascending by upper depth";
    EXPECT_EQ(soil->grid(0)->cellText(1, 14), "Y") << "a horizon with a comment shows it";
    EXPECT_EQ(soil->grid(0)->cellText(0, 14), "");

    // Every header control of the table, once, with its tag, and each code
    // list behind its blank row; a second activation fills them afresh.
    for (int activation = 0; activation < 2; ++activation) {
        int combos = 0;
        for (const SoilControl& item : soil::soilHeaderControls()) {
            SCOPED_TRACE(item.name.toStdString());
            const QList<QWidget*> found = soil->findChildren<QWidget*>(item.name);
            ASSERT_EQ(found.size(), 1);
            EXPECT_EQ(ui::tag(found.first()), item.tag);
            auto* combo = qobject_cast<ui::DataCombo*>(found.first());
            if (!combo || !item.codeList->list)
                continue;
            ++combos;
            const QStringList& list = *item.codeList->list;
            ASSERT_GT(list.size(), 1) << "the shipped list has entries";
            ASSERT_EQ(combo->rows(), list.size() + 1) << "the blank row, the list and its empty row";
            EXPECT_EQ(combo->valueColumn(), item.codeList->valueColumn);
            EXPECT_EQ(combo->list().cell(0, item.codeList->valueColumn), "");
            EXPECT_EQ(combo->list().cell(1, item.codeList->valueColumn), list.first().split(u'\t').value(item.codeList->valueColumn));
            EXPECT_TRUE(combo->listOnly()) << "validation is on";
        }
        EXPECT_EQ(combos, 16);
        click(soil->cmdMainMenu());
        ASSERT_TRUE(openSoil());
    }
    EXPECT_EQ(soil->cbo1(4)->list().cell(0, 0), "(blank)");
    EXPECT_EQ(soil->cbo1(15)->list().cell(0, 1), "(blank)");
    EXPECT_EQ(soil->cbo1(15)->columnCaption(2), "Code");
}

// Showing plots reads them: moving, finding and activating never write.
TEST_F(SoilFormTest, ShowingPlotsWritesNothing)
{
    gUserDatabase->execute("UPDATE tblPlotData SET SoilNotes = '', pHMethodCodeOrganic = 'W' WHERE PlotNumber = 'P02'");
    countWrites();
    ASSERT_TRUE(openSoil());
    click(soil->cmdMoveNext());
    EXPECT_EQ(soil->Text1(7)->text(), "P02");
    EXPECT_EQ(soil->lblNotes()->text(), "N");
    EXPECT_EQ(soil->txtOrganicMethod()->toPlainText(), "W");
    click(soil->cmdMoveLast());
    click(soil->cmdMoveNext());
    EXPECT_EQ(soil->Text1(7)->text(), "O'Hara") << "> on the last plot stays there";
    click(soil->cmdMoveFirst());
    click(soil->cmdMovePrevious());
    EXPECT_EQ(soil->Text1(7)->text(), "P01");
    showPlot("O'Hara");
    {
        ui::TestScript script;
        script.answerInput("P99").answerMsgBox(ui::vbOK);
        click(soil->cmdFind());
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text, "PlotNumber 'P99' was not found.");
    }
    EXPECT_EQ(soil->Text1(7)->text(), "O'Hara");
    click(soil->cmdMainMenu());
    ASSERT_TRUE(openSoil());
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(stored("SoilNotes", "P02").toString(), "");
    EXPECT_TRUE(isNull(stored("pHMethodCodeMineral", "P02")));
}

// A click on the plot number finds another plot and gives the box no focus.
TEST_F(SoilFormTest, ClickOnThePlotNumberFindsAPlot)
{
    ASSERT_TRUE(openSoil());
    {
        ui::TestScript script;
        script.answerInput("P05");
        QTest::mouseClick(soil->Text1(7), Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please enter PlotNumber you wish to search for");
        EXPECT_EQ(script.shown()[0].title, "Find Plotnumber");
    }
    EXPECT_EQ(soil->Text1(7)->text(), "P05");
    EXPECT_EQ(soil->lblDataNavigator()->text(), "   Plot 5 of 12");
    EXPECT_EQ(main->txtPlotID()->text().toLongLong(), plotId("P05"));
    EXPECT_FALSE(soil->Text1(7)->hasFocus());
    {
        ui::TestScript script;
        script.cancelInput();
        QTest::mouseClick(soil->Text1(7), Qt::LeftButton);
    }
    EXPECT_EQ(soil->Text1(7)->text(), "P05");
}

// Seepage is a number or NP and needs a water source; an emptied box stores
// no seepage. A seepage held back for its water source goes in once the
// water source is given.
TEST_F(SoilFormTest, SeepageIsANumberOrNpAndNeedsAWaterSource)
{
    ASSERT_TRUE(openSoil());
    QLineEdit* seepage = soil->Text1(1);
    struct Case {
        const char* typed;
        const char* message;  // nullptr: accepted
        const char* stored;   // nullptr: Null
    };
    const Case cases[] = {
        {"np", nullptr, "NP"},
        {" 7 ", nullptr, "7"},  // a plain number, stored as it reads
        {"1E2", "Please enter numeric or the letters NP only.", "7"},
        {"12.5", nullptr, "12.5"},
        {"abc", "Please enter numeric or the letters NP only.", "12.5"},
        {"inf", "Please enter numeric or the letters NP only.", "12.5"},
        {"nan", "Please enter numeric or the letters NP only.", "12.5"},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(seepage, QString::fromLatin1(c.typed));
        ui::TestScript script;
        if (c.message)
            script.answerMsgBox(ui::vbOK);
        focus(soil->Text1(0));
        if (c.message) {
            ASSERT_EQ(script.shown().size(), 1u);
            expectPlainBox(script.shown()[0], QString::fromLatin1(c.message));
            EXPECT_TRUE(hasFocusIn(seepage)) << "the box keeps the focus";
            QTest::keyClick(seepage, Qt::Key_Escape);
        } else {
            EXPECT_EQ(seepage->text(), c.stored ? QString::fromLatin1(c.stored) : QString());
        }
        const QVariant value = stored("SeepageDepth", "P01");
        if (c.stored)
            EXPECT_EQ(value.toString(), c.stored);
        else
            EXPECT_TRUE(isNull(value)) << value.toString().toStdString();
    }

    // P02 has no water source: the seepage waits in its box, a move to
    // another plot is stopped with the same message, and the seepage goes in
    // once the water source does.
    click(soil->cmdMoveNext());
    typeInto(seepage, "np");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        focus(soil->Text1(0));
        ASSERT_EQ(script.shown().size(), 1u);
        expectPlainBox(script.shown()[0], "Please enter a water source before continuing.");
    }
    EXPECT_TRUE(hasFocusIn(soil->cbo1(7)));
    EXPECT_TRUE(isNull(stored("SeepageDepth", "P02")));
    EXPECT_EQ(seepage->text(), "NP");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(soil->cmdMoveNext());
        ASSERT_EQ(script.shown().size(), 1u);
        expectPlainBox(script.shown()[0], "Please enter a water source before continuing.");
    }
    EXPECT_EQ(soil->Text1(7)->text(), "P02") << "the move waits for the seepage";
    EXPECT_EQ(seepage->text(), "NP");
    EXPECT_TRUE(hasFocusIn(soil->cbo1(7)));
    typeInto(soil->cbo1(7), "G");
    focus(soil->Text1(0));
    EXPECT_EQ(stored("WaterSource", "P02").toString(), "G");
    EXPECT_EQ(stored("SeepageDepth", "P02").toString(), "NP");
}

// The flooding regime judges the character typed as the first one, in
// either case, and never empties the box; it is stored in upper case.
TEST_F(SoilFormTest, FloodingRegimeJudgesTheFirstCharacterTyped)
{
    ASSERT_TRUE(openSoil());
    QLineEdit* flood = soil->Text1(2);
    // A stored legacy value stays through keys that type nothing and
    // through characters typed after its first one.
    focus(flood);
    QTest::keyClick(flood, Qt::Key_End);
    QTest::keyClick(flood, Qt::Key_Left);
    QTest::keyClick(flood, Qt::Key_End);
    type("x");
    EXPECT_EQ(flood->text(), "Z1x");
    focus(soil->Text1(0));
    EXPECT_EQ(stored("FloodingRegime", "P01").toString(), "Z1X");

    click(soil->cmdMoveNext());
    focus(flood);
    type("a");
    type("x");
    EXPECT_EQ(flood->text(), "ax");
    focus(soil->Text1(0));
    EXPECT_EQ(stored("FloodingRegime", "P02").toString(), "AX");

    focus(flood);  // the whole text is selected: the next character is the first
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        type("b");
        ASSERT_EQ(script.shown().size(), 1u);
        expectPlainBox(script.shown()[0], "Please enter an A, F, O, R, X as the first character.");
    }
    EXPECT_EQ(flood->text(), "AX") << "the box keeps what it had";
    EXPECT_TRUE(hasFocusIn(flood));
    QTest::keyClick(flood, Qt::Key_Home);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        type("7");
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(flood->text(), "AX");

    // A paste goes through the same rule as typing.
    QGuiApplication::clipboard()->setText(QStringLiteral("Z9"));
    focus(flood);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::keyClick(flood, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(script.shown().size(), 1u);
        expectPlainBox(script.shown()[0], "Please enter an A, F, O, R, X as the first character.");
    }
    EXPECT_EQ(flood->text(), "AX") << "the box keeps what it had";
    QGuiApplication::clipboard()->setText(QStringLiteral("R2"));
    focus(flood);
    QTest::keyClick(flood, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(flood, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(flood->text(), "R2");
    focus(soil->Text1(0));
    EXPECT_EQ(stored("FloodingRegime", "P02").toString(), "R2");
}

// The root-restricting depth needs its type, except on the way to the type;
// the leave check asks about a depth left without a type. Emptied depths
// store Null.
TEST_F(SoilFormTest, RootRestrictingDepthNeedsItsType)
{
    ASSERT_TRUE(openSoil());
    click(soil->cmdMoveNext());  // P02: no type
    QLineEdit* depth = soil->Text1(3);
    typeInto(depth, "30");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        focus(soil->Text1(0));
        ASSERT_EQ(script.shown().size(), 1u);
        expectPlainBox(script.shown()[0], "Please enter a type before continuing.");
    }
    EXPECT_TRUE(hasFocusIn(soil->cbo1(9)));
    EXPECT_TRUE(isNull(stored("RootRestrictingDepth", "P02")));

    // Straight from the depth to the type: the depth is stored.
    focus(depth);
    focus(soil->cbo1(9));
    EXPECT_EQ(stored("RootRestrictingDepth", "P02").toInt(), 30);

    // "&Main Menu" asks; Retry stays on the form in the depth box.
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbRetry);
        click(soil->cmdMainMenu());
        ASSERT_EQ(script.shown().size(), 1u);
        const ui::ShownBox& box = script.shown()[0];
        EXPECT_EQ(box.text, "If Root Restricting Layer is blank then Depth must be Blank.");
        EXPECT_EQ(box.title, "Depth & RRLayer");
        EXPECT_EQ(box.buttons, ui::vbRetryCancel);
        EXPECT_EQ(box.defaultButton, ui::vbDefaultButton2);
        EXPECT_EQ(box.icon, 0);
    }
    EXPECT_TRUE(soil->isVisible());
    EXPECT_TRUE(hasFocusIn(depth));
    // The switch buttons and Find ask the same; Cancel goes on.
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbCancel);
        QTest::keyClick(depth, Qt::Key_M, Qt::AltModifier);
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_FALSE(soil->isVisible());
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
    EXPECT_EQ(stored("RootRestrictingDepth", "P02").toInt(), 30);

    // A type lets the depth go without a question; emptied depths are Null.
    ASSERT_TRUE(openSoil());
    typeInto(soil->cbo1(9), "R");

    typeInto(depth, "");
    typeInto(soil->Text1(0), "");
    focus(soil->txtSurveyor());
    EXPECT_EQ(stored("RootRestrictingType", "P02").toString(), "R");
    EXPECT_TRUE(isNull(stored("RootRestrictingDepth", "P02")));
    click(soil->cmdMoveFirst());
    typeInto(soil->Text1(0), "");
    {
        ui::TestScript quiet;
        click(soil->cmdMainMenu());
    }
    EXPECT_TRUE(isNull(stored("RootingDepth", "P01")));
}

// The sub-group combo offers the chosen group's sub-groups only.
TEST_F(SoilFormTest, SubGroupListFollowsTheSoilClassGroup)
{
    ASSERT_TRUE(openSoil());
    focus(soil->cbo1(10));
    ASSERT_EQ(soil->cbo1(10)->rows(), 1);
    EXPECT_EQ(soil->cbo1(10)->list().cell(0, 1), "(Blank)");

    typeInto(soil->cbo1(4), "MB");
    focus(soil->cbo1(10));
    const ui::ListData& list = soil->cbo1(10)->list();
    ASSERT_GT(list.rows(), 2);
    EXPECT_EQ(list.cell(0, 0), "");
    QStringList codes;
    for (int r = 1; r < list.rows(); ++r)
        codes << list.cell(r, 0);
    QStringList expected;
    for (const db::Row& row : gUserDatabase->query(
             "SELECT SoilGroupSubCode FROM USysTableOfListsSoil WHERE SoilGroupCode = 'MB' ORDER BY rowid"))
        expected << row[0].toString();
    EXPECT_EQ(codes, expected);
    EXPECT_TRUE(codes.contains("O.MB"));
    typeInto(soil->cbo1(10), "O.MB");
    focus(soil->Text1(0));
    EXPECT_EQ(stored("SoilClassGroup", "P01").toString(), "MB");
    EXPECT_EQ(stored("SoilClassSubGroup", "P01").toString(), "O.MB");
}

// With validation on a code outside its list opens the validation tool and
// stays unsaved; with it off the code is stored.
TEST_F(SoilFormTest, ValidationSwitchDecidesWhatTheCombosTake)
{
    ASSERT_TRUE(openSoil());
    ui::DataCombo* humus = soil->cbo1(6);
    // A listed code typed in other letters is that code, as the list writes it.
    typeInto(humus, "hr");
    EXPECT_EQ(humus->text(), "hr") << "nothing typed is cut short";
    focus(soil->Text1(0));
    EXPECT_TRUE(toolShown.isEmpty());
    EXPECT_EQ(humus->text(), "HR");
    EXPECT_EQ(stored("HumusForm", "P01").toString(), "HR");

    // A code not in the list stays in the box; the tool says so when it is left.
    typeInto(humus, "zz");
    EXPECT_EQ(humus->text(), "zz");
    focus(soil->Text1(0));
    EXPECT_EQ(toolShown, QStringList{kNotInListText});
    EXPECT_TRUE(hasFocusIn(humus));
    EXPECT_EQ(stored("HumusForm", "P01").toString(), "HR");
    QTest::keyClick(humus->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(humus->text(), "HR");

    setSwitch("Soil", "0");
    click(soil->cmdMainMenu());
    ASSERT_TRUE(openSoil());
    EXPECT_EQ(soil->lblValidation()->text(), "OFF");
    typeInto(humus, "zz");
    focus(soil->Text1(0));
    EXPECT_EQ(stored("HumusForm", "P01").toString(), "zz");
    EXPECT_EQ(toolShown.size(), 1);

    // The validation tool switches it on again while the form is up.
    soil->validationSwitched(true);
    EXPECT_EQ(soil->lblValidation()->text(), "ON");
    typeInto(humus, "qq");
    focus(soil->Text1(0));
    EXPECT_EQ(toolShown.size(), 2);
    EXPECT_EQ(humus->text(), "qq");
    EXPECT_EQ(stored("HumusForm", "P01").toString(), "zz");
}

TEST_F(SoilFormTest, RightClickPopsUpTheEditMenuOnTheHeaderFields)
{
    ASSERT_TRUE(openSoil());
    QMenu* edit = main->mnuEdit();
    ASSERT_NE(edit, nullptr);
    const auto rightClick = [](QWidget* w) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w, &event);
    };
    struct Case {
        QWidget* target;
        bool pops;
    };
    const Case cases[] = {
        {soil->Frame2(0), true},
        {soil->Frame2(2), true},
        {soil->Text1(1), true},
        {soil->Text1(7), true},
        {soil->txtSurveyor(), true},
        {soil->txtTerrain(2), true},
        {soil->cbo1(9)->lineEdit(), true},
        {soil->grid(1)->view()->viewport(), true},
        {soil->findChild<QLabel*>("Label1(3)"), false},
        {soil->Check1(), false},
        {soil->cmdBuildTerrain(), false},
        {soil->cmdFind(), false},
        {soil->lblDataNavigator(), false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.target, nullptr);
        SCOPED_TRACE(c.target->objectName().toStdString());
        rightClick(c.target);
        EXPECT_EQ(edit->isVisible(), c.pops);
        edit->hide();
    }
}
