// Entries on a data form: each box saved when it loses the focus through the
// shared checks, the list validation of combos and grid drop-downs, the
// drop-downs' filling, the date box, check boxes and option sets, the notes,
// and entries still being typed when the user leaves by a way that does not
// move the focus.

#include "frame_test_form.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/OptionSet.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/NotesForm.h"
#include "shell/Program.h"

#include <QApplication>
#include <QLocale>
#include <QTableView>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace kalto;
using kalto::test::FrameTest;
using kalto::test::FrameTestForm;

namespace {

// The message quotes the entry itself, so this constant fits only a test that types exactly
// 13/45/2004.
const QString kDateQuestion = QStringLiteral(
    "The entry:13/45/2004 Does not appear to be a correct date format.\r\n Do you want to continue ?");

// True when the control or a widget inside it has the focus. The date box, combos and option sets
// may hand the focus to an inner editor, so comparing the pointers alone would not be enough.
bool hasFocusIn(const QWidget* control)
{
    // Null when no widget of the application has the focus; the answer is then false for whatever
    // control is asked about.
    const QWidget* f = QApplication::focusWidget();
    return f && (f == control || control->isAncestorOf(f));
}

// A code of the list: the value column of its first element.
QString codeOf(const QStringList& list, int valueColumn)
{
    // The columns of an element are separated by tabs: from "a\tb" column 1 gives "b". A column
    // past the end gives an empty string, but the list itself must not be empty, as first() needs
    // an element.
    return list.first().split(u'\t').value(valueColumn);
}

}  // namespace

TEST_F(FrameTest, TabbingOutOfABoxWritesItAtOnceAndARefusedEntryStaysUnwritten)
{
    // The apostrophe in the name is deliberate test data: it would end a quoted SQL literal early
    // if the value were pasted into the statement. The value is read back straight after the Tab,
    // with no move or close in between, so only the loss of focus can have written it.
    form = open();
    typeInto(form->txtSurveyor, "Bob O'Neil");
    key(Qt::Key_Tab);
    EXPECT_EQ(stored("SiteSurveyor", "P01").toString(), "Bob O'Neil");
    EXPECT_TRUE(hasFocusIn(form->txtElevation));

    // The cases run in this order on one box of one plot, and each starts from what the one before
    // left. The three refusals leave the stored 1200 alone, " 850 " replaces it, and the empty
    // entry then turns 850 into Null. A new case has to state the value stored at its own place in
    // the order.
    struct Case {
        const char* typed;
        QString message;  // empty: accepted
        QVariant stored;
    };
    const Case cases[] = {
        {"12a", "Please limit your entry for Elevation to numeric characters.", 1200},
        // An elevation is a height: 0 or more, as far as the field holds.
        {"99999", "Please limit your entry for Elevation to numbers from 0 to 32767.", 1200},
        {"-3", "Please limit your entry for Elevation to numbers from 0 to 32767.", 1200},
        {" 850 ", {}, 850},
        {"", {}, QVariant()},  // an emptied number box stores Null
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(form->txtElevation, c.typed);
        // The script has to exist before the Tab, because the message box opens and is answered
        // inside that key press. An accepted entry gets no scripted answer, and shown() must then
        // stay empty.
        ui::TestScript script;
        if (!c.message.isEmpty())
            script.answerMsgBox(ui::vbOK);
        key(Qt::Key_Tab);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.shown().empty());
            EXPECT_TRUE(hasFocusIn(form->cboModifier));
        } else {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, c.message);
            EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
            EXPECT_TRUE(hasFocusIn(form->txtElevation)) << "the focus goes back to the box";
            EXPECT_EQ(form->txtElevation->text(), c.typed) << "the text stays for correction";
        }
        const QVariant now = stored("Elevation", "P01");
        // Null is compared separately, since toInt() of a Null is 0 and would pass for a stored
        // elevation of 0.
        EXPECT_EQ(now.isNull(), c.stored.isNull());
        if (!c.stored.isNull()) {
            EXPECT_EQ(now.toInt(), c.stored.toInt());
        }
    }

    // A text longer than its field.
    typeInto(form->txtSurveyor, QString(31, u'x'));
    {
        // The 31 characters typed are one more than the 30 the message allows. The name stored at
        // the start of the test must survive the refusal.
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        key(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry for SiteSurveyor to 30 characters.");
    }
    EXPECT_EQ(stored("SiteSurveyor", "P01").toString(), "Bob O'Neil");
}

TEST_F(FrameTest, ComboTextNotInItsListOpensTheValidationToolWhileTheSwitchIsOn)
{
    // The combo keeps its code in column 1 of the list, while the grid drop-down further down uses
    // column 0. The blank rows of both show the same: their empty cell stands in the value column.
    const QString code = codeOf(gListSiteModifiers, 1);
    struct Case {
        const char* formKey;  // the switch the form reads
        const char* value;    // stored under it; nullptr: none at all
        bool on;
    };
    const Case cases[] = {
        {"Soil", "1", true},
        {"Soil", "0", false},
        {"FrameNeverSet", nullptr, true},  // a missing value: ON
        {"Soil", "x1", true},              // a value that is no number: ON
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.formKey) + "=" + (c.value ? c.value : "(none)"));
        // The case without a value writes no switch at all, so the form finds nothing stored under
        // its key. That differs from an empty or unreadable value.
        if (c.value)
            setSwitch(c.formKey, c.value);
        // Each case needs a form built with its own formKey, so the soil form is registered anew
        // on every pass.
        PlotFormDefinition definition = test::soilLikeDefinition();
        definition.formKey = c.formKey;
        // A form loaded earlier was built with the former key and would keep it, so it goes
        // together with its sub window before the new factory is registered. The pointer in form
        // may dangle from here until open() assigns it again.
        if (PlotForm* old = LoadedPlotForm("frmSoil"))
            delete old->subWindow();
        // The definition is captured by copy because the registered factory outlives this pass of
        // the loop, and with it the local variable.
        RegisterPlotForm("frmSoil", [definition] { return new FrameTestForm(definition); });
        form = open();
        ASSERT_EQ(form->lblValidation()->text(), c.on ? "ON" : "OFF");
        toolShown.clear();
        // The pass before ended with an emptied combo, so the value is put back to 'j' for the
        // check that a refusal stores nothing. The statement bypasses the form, which is why
        // ReadGlobalRec() refills it afterwards.
        gUserDatabase->execute("UPDATE tblPlotData SET SiteModifier1 = 'j' WHERE PlotNumber = 'P01'");
        form->ReadGlobalRec();

        typeInto(form->cboModifier, "zz");
        key(Qt::Key_Tab);
        if (c.on) {
            EXPECT_EQ(toolShown, QStringList{kNotInListText});
            EXPECT_EQ(toolShown.value(0),
                      "This value is not found in the list!  In order to use this value, you must turn off the form's validation.");
            EXPECT_EQ(stored("SiteModifier1", "P01").toString(), "j") << "nothing is stored";
            EXPECT_TRUE(hasFocusIn(form->cboModifier));
        } else {
            EXPECT_TRUE(toolShown.isEmpty());
            EXPECT_EQ(stored("SiteModifier1", "P01").toString(), "zz");
        }

        // A code of the list, and an empty combo, are never refused.
        toolShown.clear();
        // Both entries are tried with the switch on and off. When it is on, the refused "zz" is
        // still in the combo and is replaced here, which also shows that a refusal does not block
        // the next valid entry.
        typeInto(form->cboModifier, code);
        key(Qt::Key_Tab);
        EXPECT_EQ(stored("SiteModifier1", "P01").toString(), code);
        typeInto(form->cboModifier, "");
        key(Qt::Key_Tab);
        // An empty text and a Null both pass this check; the test does not settle which of them an
        // emptied combo stores.
        EXPECT_TRUE(stored("SiteModifier1", "P01").toString().isEmpty());
        EXPECT_TRUE(toolShown.isEmpty());
    }
}

TEST_F(FrameTest, SwitchTurnedOffWhileTheToolIsUpLetsTheValueThrough)
{
    // The replacement still records each call in toolShown, so the test can count how often the
    // tool was asked for.
    form = open();
    // The tool stands for the user who turns the form's validation off.
    validationToolTargets().showNotInList = [this](const QString& text) {
        toolShown << text;
        // The stored switch and the label are changed together, so that both say OFF when the
        // combo is left the second time.
        setSwitch("Soil", "0");
        form->lblValidation()->setText("OFF");
    };
    typeInto(form->cboModifier, "zz");
    // The switch is already off when the tool returns, yet this first Tab still ends as a refusal:
    // the value is not tested again within the same attempt. Only the next Tab takes it, without
    // calling the tool a second time.
    key(Qt::Key_Tab);
    EXPECT_EQ(toolShown.size(), 1);
    EXPECT_TRUE(hasFocusIn(form->cboModifier));
    EXPECT_EQ(form->cboModifier->text(), "zz") << "the value waits in the combo";
    key(Qt::Key_Tab);
    EXPECT_EQ(stored("SiteModifier1", "P01").toString(), "zz");
    EXPECT_EQ(toolShown.size(), 1);
}

TEST_F(FrameTest, NoListTestWhileTheValidationToolIsTheActiveWindow)
{
    form = open();
    bool toolActive = true;
    // The flag is captured by reference, so setting toolActive further down changes the answer
    // without installing a new function.
    validationToolTargets().isActive = [&toolActive] { return toolActive; };
    typeInto(form->cboModifier, "zz");
    key(Qt::Key_Tab);
    EXPECT_TRUE(toolShown.isEmpty());
    EXPECT_EQ(stored("SiteModifier1", "P01").toString(), "j") << "nothing happens at all";

    toolActive = false;  // the user is back on the form: the value is tested when it is left
    // Nothing is typed again here. The "zz" left unstored by the first Tab is still in the combo,
    // and leaving it once more is enough to have it tested and refused.
    focus(form->cboModifier);
    key(Qt::Key_Tab);
    EXPECT_EQ(toolShown, QStringList{kNotInListText});
    EXPECT_EQ(stored("SiteModifier1", "P01").toString(), "j");
}

TEST_F(FrameTest, DropDownsStartWithTheBlankRowThenTheListAndItsEmptyRow)
{
    form = open();
    struct Case {
        const char* name;
        const ui::ListData& rows;
        const QStringList& list;
        QStringList blank;
    };
    const Case cases[] = {
        {"combo", form->cboModifier->list(), gListSiteModifiers, {"(blank)", "", "(blank)"}},
        {"grid drop-down", form->ddwnMycel->list(), gListMycelAb, {"", "(blank)", "(blank)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One row more than the list, for the blank row in front. The sizes are settled first
        // because the loop below reads drop-down row i + 1 for list element i.
        ASSERT_EQ(c.rows.rows(), c.list.size() + 1);
        QStringList first;
        for (int col = 0; col < 3; ++col)
            first << c.rows.cell(0, col);
        EXPECT_EQ(first, c.blank);
        for (int i = 0; i < c.list.size(); ++i) {
            QStringList cells;
            // An element has one column more than it has tabs: "a\tb\tc" has two tabs and three
            // cells. The empty element has no tab and gives one empty cell, which joins back to
            // the empty string.
            for (int col = 0; col < c.list[i].count(u'\t') + 1; ++col)
                cells << c.rows.cell(i + 1, col);
            EXPECT_EQ(cells.join(u'\t'), c.list[i]) << "row " << i + 1;
        }
        EXPECT_TRUE(c.list.last().isEmpty());
        EXPECT_EQ(c.rows.cell(c.rows.rows() - 1, 0), "") << "the list's own empty row comes last";
    }

    // The filling runs again at every activation, without doubling.
    click(form->cmdMainMenu());
    form = open();
    // Filling by appending to the old rows would give more than this count the second time.
    EXPECT_EQ(form->cboModifier->rows(), gListSiteModifiers.size() + 1);
}

TEST_F(FrameTest, DateBoxQuestionsAWrongDateAndStoresNullWhenEmptied)
{
    form = open();
    typeInto(form->dateBox, "13/45/2004");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbNo);
        key(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        const ui::ShownBox& box = script.shown()[0];
        EXPECT_EQ(box.text, kDateQuestion);
        EXPECT_EQ(box.title, "Date Problem");
        EXPECT_EQ(box.buttons, ui::vbYesNo);
        EXPECT_EQ(box.icon, ui::vbCritical);
        // The second button of a Yes/No box is No, so pressing Enter without reading keeps the
        // user in the date box.
        EXPECT_EQ(box.defaultButton, ui::vbDefaultButton2);
    }
    EXPECT_TRUE(hasFocusIn(form->dateBox)) << "No keeps the user in the box";
    EXPECT_EQ(form->dateBox->text(), "13/45/2004");
    EXPECT_EQ(stored("Date", "P01").toString(), "2004-03-15");

    {
        // The wrong date is still in the box, so the second Tab asks again. Yes lets the focus go
        // but stores nothing: the date of before stays in the database and comes back into the
        // box.
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        key(Qt::Key_Tab);
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_FALSE(hasFocusIn(form->dateBox));
    EXPECT_EQ(stored("Date", "P01").toString(), "2004-03-15");
    EXPECT_EQ(form->dateBox->text(), "03/15/2004") << "the box does not look saved with a date it could not store";

    // Month first on every machine, also where the day comes first: 07/04
    // is the fourth of July.
    const QLocale previous;
    // Under this locale 07/04/2005 would read as 7 April, stored as 2005-04-07. The default locale
    // belongs to the whole process, so the one saved above is put back afterwards for the tests
    // that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    typeInto(form->dateBox, "07/04/2005");
    key(Qt::Key_Tab);
    EXPECT_EQ(stored("Date", "P01").toString(), "2005-07-04");
    // Moving away and back makes the form fill the box from the stored date; otherwise the check
    // would only see the text just typed.
    click(form->cmdMoveNext());
    click(form->cmdMovePrevious());
    EXPECT_EQ(form->dateBox->text(), "07/04/2005");
    focus(form->dateBox);
    key(Qt::Key_Tab);  // shown and left again: the same date
    EXPECT_EQ(stored("Date", "P01").toString(), "2005-07-04");
    QLocale::setDefault(previous);

    typeInto(form->dateBox, "");
    key(Qt::Key_Tab);
    EXPECT_TRUE(stored("Date", "P01").isNull());
}

TEST_F(FrameTest, CheckBoxesAndOptionSetsWriteWhenTheUserChangesThem)
{
    form = open();
    // Starting from Null, the first click stores 1 and the second stores 0.
    click(form->cmdMoveNext());  // P02: both Null
    click(form->chkQelUnit);
    EXPECT_EQ(stored("QelUnitFlag", "P02").toInt(), 1);
    click(form->chkQelUnit);
    EXPECT_EQ(stored("QelUnitFlag", "P02").toInt(), 0);
    // The option set stores the code that belongs to the button, here LW, and not the button's
    // number.
    QTest::mouseClick(form->optMeso->button(2), Qt::LeftButton);
    EXPECT_EQ(stored("MesoSlopePosition", "P02").toString(), "LW");
    // Refilling sets the same controls by code that the user sets by clicking. P01 must show its
    // own values and keep them, without taking over those just chosen for P02.
    click(form->cmdMovePrevious());
    EXPECT_EQ(form->optMeso->value(), "MD");
    EXPECT_TRUE(form->chkQelUnit->isChecked());
    EXPECT_EQ(stored("MesoSlopePosition", "P01").toString(), "MD") << "showing a plot writes nothing";
}

TEST_F(FrameTest, NotesWindowStoresTheNotesAndTheLabelFollows)
{
    form = open();
    EXPECT_EQ(form->lblNotes()->text(), "N");
    QString offered;
    // The handler is set up before the click, because the notes window is modal and the click
    // returns only once that window has closed. By then offered holds the text the window opened
    // with.
    test::whenModal<NotesForm>([&offered](NotesForm* notes) {
        offered = notes->Text(0)->toPlainText();
        notes->Text(0)->setPlainText("line one\nline two");
        QTest::keyClick(notes->Text(0), Qt::Key_Escape);  // Escape keeps the edit
    });
    click(form->cmdNotes());
    EXPECT_EQ(offered, "");
    EXPECT_EQ(form->lblNotes()->text(), "Y");
    EXPECT_EQ(stored("SiteNotes", "P01").toString(), "line one\nline two");

    // The second round closes the window with close() instead of Escape and must store just the
    // same. It also shows that the notes saved before are offered again, and that emptying them
    // turns the label back to N.
    test::whenModal<NotesForm>([&offered](NotesForm* notes) {
        offered = notes->Text(0)->toPlainText();
        notes->Text(0)->clear();
        notes->close();
    });
    click(form->cmdNotes());
    EXPECT_EQ(offered, "line one\nline two");
    EXPECT_EQ(form->lblNotes()->text(), "N");
    EXPECT_EQ(stored("SiteNotes", "P01").toString(), "");
}

TEST_F(FrameTest, GridCellsAreCheckedAgainstTheirFieldAndTheirDropDownList)
{
    form = open();
    ui::DataGrid* grid = form->grdOrganic;
    // Edits a cell as a user would: the click makes it the current cell, then the text goes into
    // its editor. The column is looked up by its field name, so the order of the columns does not
    // matter. The mouse event goes to the viewport, which is the widget of a table view that
    // receives clicks on cells.
    const auto editCell = [grid](int row, const char* column, const QString& text) {
        const int col = grid->column(QString::fromLatin1(column))->index();
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(row, col).center());
        grid->editCell(text);
    };
    // The column name is put into the text of the statement because SQL takes bound parameters for
    // values only, not for names. It reads the database and not the grid, so an edit shows up only
    // after its row was written.
    const auto storedCell = [](const char* column) {
        return gUserDatabase->scalar(QStringLiteral("SELECT %1 FROM tblOrganicHorizons WHERE Horizon = 'LF'").arg(column));
    };

    editCell(0, "pHOrganic", "acid");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        key(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry for pHOrganic to numeric characters.");
    }
    EXPECT_NE(grid->cellEditor(), nullptr) << "the grid stays on the cell";
    // The refused entry is given up before the next cell is edited, as the grid would otherwise
    // stay on this one.
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);

    editCell(0, "MycelAbundance", "zz");
    key(Qt::Key_Tab);
    EXPECT_EQ(toolShown, QStringList{kNotInListText});
    EXPECT_NE(grid->cellEditor(), nullptr);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    // Leaving the grid is what writes a row. The abandoned "zz" must not reach the table even
    // then, so the cell is read only after the focus has moved.
    focus(form->txtSurveyor);
    EXPECT_TRUE(storedCell("MycelAbundance").isNull());

    const QString code = codeOf(gListMycelAb, 0);
    editCell(0, "MycelAbundance", code);
    key(Qt::Key_Tab);
    focus(form->txtSurveyor);  // the grid loses the focus: the row is written
    EXPECT_EQ(storedCell("MycelAbundance").toString(), code);
    // Still the one call made for "zz": a code from the list does not bring up the tool.
    EXPECT_EQ(toolShown.size(), 1);

    click(form->cmdMainMenu());
    // The switch is set while the form is hidden, so the activation in open() already finds it
    // off.
    setSwitch("Soil", "0");
    form = open();
    grid = form->grdOrganic;
    editCell(0, "MycelAbundance", "zz");
    key(Qt::Key_Tab);
    focus(form->txtSurveyor);
    EXPECT_EQ(storedCell("MycelAbundance").toString(), "zz");
    EXPECT_EQ(toolShown.size(), 1);
}

// Leaving by a way that does not move the focus (a click on the frame's
// buttons, the main window's close) puts the entry being typed through the
// same check and save as a loss of focus would.
TEST_F(FrameTest, EntryBeingTypedIsCheckedAndSavedBeforeTheFormIsLeft)
{
    form = open();
    typeInto(form->txtSurveyor, "Carl");
    click(form->cmdMoveNext());
    // The save has to come before the move. Done the other way round, "Carl" would land on P02,
    // whose own surveyor is Ben.
    EXPECT_EQ(stored("SiteSurveyor", "P01").toString(), "Carl");
    EXPECT_EQ(navigator(), "   Plot 2 of 12");
    EXPECT_EQ(form->txtSurveyor->text(), "Ben");

    // A refused entry is reported once and stops the move.
    typeInto(form->txtElevation, "12a");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(form->cmdMoveNext());
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(navigator(), "   Plot 2 of 12");
    EXPECT_TRUE(hasFocusIn(form->txtElevation));
    EXPECT_TRUE(stored("Elevation", "P02").isNull());

    // So are Find, the switch buttons and Main Menu.
    for (QPushButton* b : {form->cmdFind(), form->switchButton("frmSite1"), form->cmdMainMenu()}) {
        // The refused "12a" is still in the box from the step before, so each of the three buttons
        // meets the same refusal. One answer is scripted per pass, which leaves none for the input
        // box of Find.
        SCOPED_TRACE(b->objectName().toStdString());
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(b);
        EXPECT_EQ(script.shown().size(), 1u) << "only the refusal, no input box";
        EXPECT_TRUE(form->isVisible());
    }
    typeInto(form->txtElevation, "640");
    {
        ui::TestScript script;
        // With a valid elevation Find gets as far as its question. The 640 belongs to P02, the
        // plot shown when it was typed, and not to P05, the plot found.
        script.answerInput("P05");
        click(form->cmdFind());
    }
    EXPECT_EQ(stored("Elevation", "P02").toInt(), 640);
    EXPECT_EQ(navigator(), "   Plot 5 of 12");

    // A grid row being typed is written too.
    click(form->cmdMoveFirst());
    form->grdOrganic->setFocus();
    // The cell is chosen by row and column here, without a mouse click, because editCell() works
    // on the current cell.
    form->grdOrganic->setRow(0);
    form->grdOrganic->setCol(form->grdOrganic->column("pHOrganic")->index());
    form->grdOrganic->editCell("5.5");
    click(form->cmdMoveNext());
    EXPECT_DOUBLE_EQ(gUserDatabase->scalar("SELECT pHOrganic FROM tblOrganicHorizons").toDouble(), 5.5);
    EXPECT_EQ(navigator(), "   Plot 2 of 12");

    // Closing the main window saves the entry being typed.
    typeInto(form->txtSurveyor, "Dora");
    // The values are checked after the close, so the database must still answer at that point.
    main->close();
    EXPECT_EQ(stored("SiteSurveyor", "P02").toString(), "Dora");
    EXPECT_TRUE(ProgramEnding());
}

// The refusal, then the question whether to leave without the entry.
TEST_F(FrameTest, ExitPutsTheEntryBeingTypedThroughTheSameChecks)
{
    form = open();
    // The entry has the right form but names a day that February never has, so it tests the
    // calendar and not just the pattern.
    typeInto(form->dateBox, "02/30/2004");
    {
        ui::TestScript script;
        // The answers are used in the order given: No to the date question, then Yes to leaving.
        // Swapping them would accept the date question and stay in the program.
        script.answerMsgBox(ui::vbNo).answerMsgBox(ui::vbYes);  // "&Leave Without It"
        main->Exit();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[0].title, "Date Problem");
        EXPECT_EQ(script.shown()[1].title, "Exit Kalto");
    }
    EXPECT_EQ(stored("Date", "P01").toString(), "2004-03-15") << "a refused entry is not stored";
    EXPECT_TRUE(ProgramEnding());
}

TEST_F(FrameTest, ExitListChecksTheComboBeingTyped)
{
    form = open();
    typeInto(form->cboModifier, "zz");
    {
        ui::TestScript script;
        // One answer is enough, unlike for the date: the list test reports through the validation
        // tool and not through a message box, so the exit question is the only box shown.
        script.answerMsgBox(ui::vbNo);  // "&Go Back"
        main->Exit();
        ASSERT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(toolShown, QStringList{kNotInListText}) << "the same list test as on a loss of focus";
    EXPECT_EQ(stored("SiteModifier1", "P01").toString(), "j");
    EXPECT_FALSE(ProgramEnding());
    EXPECT_EQ(form->cboModifier->text(), "zz");
}

// An access key leaves the focus in the box: the action itself commits it.
TEST_F(FrameTest, AccessKeyCommitsTheEntryOnceBeforeItsAction)
{
    form = open();
    typeInto(form->txtElevation, "12a");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        // The key goes to the widget that has the focus, as a real key press would, and the focus
        // stays there while the shortcut runs. Exactly one message may appear, although both the
        // action and a loss of focus could check the entry.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);  // "&Main Menu"
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry for Elevation to numeric characters.");
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(hasFocusIn(form->txtElevation));

    typeInto(form->txtElevation, "1300");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    // A valid entry lets the same key through: the form is hidden, and the elevation typed just
    // before is already stored.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored("Elevation", "P01").toInt(), 1300);
}

// While a plot is being added the site form's notes box is emptied without
// writing the notes of the plot still shown.
TEST_F(FrameTest, SiteNotesAreNotWrittenWhileAPlotIsBeingAdded)
{
    form = open();
    click(form->cmdMoveNext());  // P02, "old notes"
    click(form->switchButton("frmSite1"));
    auto* site = qobject_cast<FrameTestForm*>(LoadedPlotForm("frmSite1"));
    // The cast gives null when the form is not loaded or has another type, so the test stops here
    // before using the pointer.
    ASSERT_NE(site, nullptr);
    // The flag has to be set before the box is cleared, because the notes box writes as soon as
    // its text changes, without waiting for a loss of focus. The label still follows the text
    // while the flag is set.
    gPlotDialogAddNew = true;
    site->txtNotes()->clear();
    EXPECT_EQ(site->lblNotes()->text(), "N");
    EXPECT_EQ(stored("SiteNotes", "P02").toString(), "old notes");
    // The flag is global, so it is taken back here. The same box then writes again, which shows
    // that the flag alone held the notes back.
    gPlotDialogAddNew = false;
    site->txtNotes()->setPlainText("new");
    EXPECT_EQ(stored("SiteNotes", "P02").toString(), "new");
}
