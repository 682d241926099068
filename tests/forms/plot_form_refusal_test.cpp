// Saves the database refuses: a file opened for reading only, or held by
// another program. The user is told which field was not saved and why, the
// box keeps what was typed and keeps the focus, Esc puts the stored value
// back, and nothing reaches the file.

#include "frame_test_form.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/OptionSet.h"
#include "projects/ProjectPlots.h"
#include "shell/Globals.h"
#include "shell/NotesForm.h"
#include "support/ForeignLock.h"

#include <QApplication>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace kalto;
using kalto::test::ForeignLock;
using kalto::test::FrameTest;

namespace {

const QString kReadOnly = QStringLiteral("The database is read-only: changes cannot be saved.");
const QString kInUse = QStringLiteral("The database is in use by another program.");

QString notSaved(const QString& field, const QString& reason)
{
    return QStringLiteral("Your entry for %1 was not saved.\n\n%2").arg(field, reason);
}

bool hasFocusIn(const QWidget* control)
{
    const QWidget* f = QApplication::focusWidget();
    return f && (f == control || control->isAncestorOf(f));
}

using RefusedSave = FrameTest;

}  // namespace

TEST_F(RefusedSave, BoxKeepsTheTypedTextAndTheFocusAndEscPutsTheStoredValueBack)
{
    form = open();
    reopenReadOnly(form);
    const QString before = dump();
    struct Case {
        QWidget* box;
        const char* field;
        const char* typed;
        const char* storedText;
    };
    const Case cases[] = {
        {form->txtSurveyor, "SiteSurveyor", "Bob", "Ann"},
        {form->txtElevation, "Elevation", "850", "1200"},
        {form->txtElevation, "Elevation", "", "1200"},  // emptying is a write too
        {form->cboModifier, "SiteModifier1", "", "j"},
        {form->dateBox, "Date", "04/01/2005", "03/15/2004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- '" + c.typed + "'");
        typeInto(c.box, QString::fromLatin1(c.typed));
        {
            ui::TestScript script;
            script.answerMsgBox(ui::vbOK);
            key(Qt::Key_Tab);
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, notSaved(QString::fromLatin1(c.field), kReadOnly));
        }
        EXPECT_TRUE(hasFocusIn(c.box)) << "the user stays in the box to try again";
        EXPECT_EQ(c.box->property("text").toString(), QString::fromLatin1(c.typed)) << "the typed text stays";

        // Esc: the stored value again, and the box is left without a word.
        key(Qt::Key_Escape);
        EXPECT_EQ(c.box->property("text").toString(), QString::fromLatin1(c.storedText));
        ui::TestScript quiet;
        key(Qt::Key_Tab);
        EXPECT_TRUE(quiet.shown().empty());
        EXPECT_FALSE(hasFocusIn(c.box));
    }
    EXPECT_EQ(dump(), before);
}

// Another program holds the file: the save waits a moment, says so, and
// goes through once the other program has let go.
TEST_F(RefusedSave, BoxSavedOnceAnotherProgramHasLetGo)
{
    form = open();
    ForeignLock other(gUserDatabase->path(), ForeignLock::Keeps::Writers);
    ASSERT_TRUE(other.held());
    typeInto(form->txtElevation, QStringLiteral("850"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        key(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, notSaved(QStringLiteral("Elevation"), kInUse));
    }
    EXPECT_TRUE(hasFocusIn(form->txtElevation));
    EXPECT_EQ(stored("Elevation", "P01").toInt(), 1200);

    other.release();
    ui::TestScript quiet;
    key(Qt::Key_Tab);
    EXPECT_TRUE(quiet.shown().empty());
    EXPECT_EQ(stored("Elevation", "P01").toInt(), 850);
    EXPECT_TRUE(hasFocusIn(form->cboModifier));
}

// Entries a form writes directly: a check box, an option and the notes.
TEST_F(RefusedSave, CheckBoxOptionAndNotesSayTheyWereNotSaved)
{
    form = open();
    reopenReadOnly(form);
    const QString before = dump();
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(form->chkQelUnit);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, notSaved(QStringLiteral("QelUnitFlag"), kReadOnly));
        EXPECT_TRUE(form->chkQelUnit->isChecked()) << "the box shows what is stored";
    }
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::mouseClick(form->optMeso->button(2), Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, notSaved(QStringLiteral("MesoSlopePosition"), kReadOnly));
        EXPECT_EQ(form->optMeso->value(), "MD");
    }
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        test::whenModal<NotesForm>([](NotesForm* notes) {
            notes->Text(0)->setPlainText("seen a bear");
            notes->close();
        });
        click(form->cmdNotes());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, notSaved(QStringLiteral("SiteNotes"), kReadOnly));
        EXPECT_EQ(form->txtNotes()->toPlainText(), "seen a bear") << "kept for the notes window to show again";
    }
    EXPECT_EQ(dump(), before);
}

// A grid row the database refuses: the frame's action stops, the grid keeps
// the row as typed, and the user is told.
TEST_F(RefusedSave, GridRowKeepsItsEntriesAndTheFormStaysOnThePlot)
{
    form = open();
    reopenReadOnly(form);
    const QString before = dump();
    ui::DataGrid* grid = form->grdOrganic;
    const int col = grid->column(QStringLiteral("pHOrganic"))->index();
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(0, col).center());
    grid->editCell(QStringLiteral("5.5"));
    key(Qt::Key_Tab);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(form->cmdMoveNext());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, QStringLiteral("The row was not saved.\n\n") + kReadOnly);
    }
    EXPECT_EQ(navigator(), "   Plot 1 of 12") << "the move waits for the row";
    EXPECT_TRUE(grid->dataChanged()) << "the row keeps its entries";
    EXPECT_EQ(grid->column(col)->text(), "5.5");
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(gUserDatabase->scalar("SELECT pHOrganic FROM tblOrganicHorizons").toDouble(), 4.5);
}

// While another program keeps even readers out, moving to a plot shows it
// empty and says why, never with the values of the plot shown before, and
// Find says it could not search rather than "not found".
TEST_F(RefusedSave, PlotThatCannotBeReadIsNotShownWithAnotherPlotsValues)
{
    form = open();
    ASSERT_EQ(form->txtSurveyor->text(), "Ann");
    {
        ForeignLock other(gUserDatabase->path(), ForeignLock::Keeps::Everyone);
        ASSERT_TRUE(other.held());
        {
            ui::TestScript script;
            script.answerMsgBox(ui::vbOK);
            click(form->cmdMoveNext());
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, "The plot could not be read.\n\n" + kInUse);
        }
        EXPECT_EQ(navigator(), "   Plot 2 of 12");
        EXPECT_EQ(form->txtSurveyor->text(), "");
        EXPECT_EQ(form->txtElevation->text(), "");
        {
            ui::TestScript script;
            script.answerInput(QStringLiteral("P05")).answerMsgBox(ui::vbOK);
            click(form->cmdFind());
            ASSERT_EQ(script.shown().size(), 2u);
            EXPECT_EQ(script.shown()[1].text, "The plot could not be searched for.\n\n" + kInUse);
        }
        EXPECT_EQ(navigator(), "   Plot 2 of 12");
    }
    click(form->cmdMoveNext());
    click(form->cmdMovePrevious());
    EXPECT_EQ(form->txtSurveyor->text(), "Ben");
    EXPECT_EQ(stored("SiteSurveyor", "P01").toString(), "Ann");
}
