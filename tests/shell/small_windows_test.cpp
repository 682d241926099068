// The wait, progress, notes and about windows.
#include "ShellFixture.h"
#include "support/ModalDialog.h"

#include "platform/ui/DataGrid.h"
#include "shell/AboutForm.h"
#include "shell/NotesForm.h"
#include "shell/WaitWindows.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kalto;
using kalto::test::ShellTest;

namespace {

// Runs `use` on the modal window once it is up, and makes sure it closes.
void whenModalShows(const std::function<void(QWidget*)>& use)
{
    // Call this before exec(): the zero timer waits for the dialog's own event loop and fires
    // inside it. The function is copied into the timer because this helper has returned by then,
    // but whatever it captures by reference must still be alive.
    QTimer::singleShot(0, [use] {
        QWidget* modal = QApplication::activeModalWidget();
        EXPECT_TRUE(modal) << "no modal window came up";
        if (!modal) return;
        // The callback may close the window and so destroy it; the guarded pointer then turns null
        // instead of dangling.
        QPointer<QWidget> guard = modal;
        use(modal);
        // A window left open would keep exec() from returning and hang the test, so it is reported
        // as a failure and closed.
        if (guard && guard->isVisible()) {
            ADD_FAILURE() << "the modal window did not close";
            guard->close();
        }
    });
}

// Carries out deletions requested with deleteLater() at once, without waiting for control to
// return to an event loop.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The main window as the window the user works in.
void activate(QWidget* w)
{
    w->activateWindow();
    // A failed ASSERT leaves this helper only; the calling test goes on with its next line.
    ASSERT_TRUE(kalto::test::activateWindow(w));
}

bool centred(QWidget* w)
{
    // Measured against the whole screen and with the window's frame included, not against the main
    // window or the client area.
    return w->pos() == ui::centredPosition(w->screen()->geometry(), w->frameGeometry().size());
}

// A data form as the notes window's callers are: notes boxes and a grid,
// each notes box storing its text whenever it changes.
struct CallerForm {
    // The struct does not delete the form. The test does, directly or through the subwindow that
    // holds it, and the boxes and the grid go with it as its children.
    CallerForm()
    {
        form = new QWidget;
        form->setObjectName(QStringLiteral("frmCaller"));
        for (const char* name : {"txtNotes", "txtNotes(0)", "txtNotes(1)", "txtNotes(2)"}) {
            auto* box = new QLineEdit(form);
            box->setObjectName(QString::fromLatin1(name));
            // The handler keeps a pointer to this struct, so the struct must not be copied or
            // moved and has to outlive the boxes.
            QObject::connect(box, &QLineEdit::textChanged, [this, name](const QString& text) { stored[name] = text; });
            boxes.push_back(box);
        }
        // The column's caption is not its name: the notes go by the name.
        grid = new ui::DataGrid(form);
        grid->setObjectName(QStringLiteral("grdSpecies"));
        grid->addUnboundColumn(QStringLiteral("Species"));
        grid->addUnboundColumn(QStringLiteral("Comments"), QStringLiteral("Remarks"));
        // The tab separates the two columns, so each row starts with a species and an empty
        // comment.
        for (const char* row : {"PLA\t", "ABI\t", "TSU\t"}) grid->addItem(QString::fromLatin1(row));
    }
    QWidget* form;
    std::vector<QLineEdit*> boxes;
    ui::DataGrid* grid;
    // Gets an entry only when a box's text changes, so its size tells how many boxes were written
    // to.
    std::map<std::string, QString> stored;
};

}  // namespace

TEST_F(ShellTest, WaitWindowShowsItsCaptionAndIsMadeAfreshEachTime)
{
    start();
    ShowWaitWindow(QStringLiteral("Loading Form ... Please Wait"));
    ASSERT_TRUE(frmSaveLoaded());
    // A guarded pointer, so that the test can see below that the window was really destroyed and
    // not just hidden.
    QPointer<SaveForm> first = frmSave();
    EXPECT_EQ(first->objectName(), QStringLiteral("frmSave"));
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Loading Form ... Please Wait"));
    EXPECT_EQ(first->width(), ui::twipsToPixels(6255));
    EXPECT_EQ(first->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_FALSE(first->windowFlags() & Qt::WindowCloseButtonHint) << "only its caller closes it";
    EXPECT_TRUE(centred(first));
    CloseWaitWindow();
    EXPECT_FALSE(frmSaveLoaded());
    // Checked without flushDeletes(): the window has to be gone as soon as CloseWaitWindow()
    // returns.
    EXPECT_TRUE(first.isNull());
    {
        // The object's lifetime is the window's: it is up from construction and closed at the end
        // of this block, whichever way the block is left.
        WaitWindow wait(QStringLiteral("Compacting Database ... One moment, please."));
        EXPECT_EQ(frmSave()->windowTitle(), QStringLiteral("Compacting Database ... One moment, please."));
    }
    EXPECT_FALSE(frmSaveLoaded());
    // A form built directly, without ShowWaitWindow(), still carries its default caption.
    EXPECT_EQ(SaveForm().windowTitle(), QStringLiteral("Saving Data Records ... One moment, please.")) << "its caption at design";
}

TEST_F(ShellTest, ProgressWindowStartsFromNothingEachTimeItIsShown)
{
    start();
    // The second round shows that closing the first window leaves nothing behind that affects the
    // next one.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        GaugeForm* gauge = frmGauge();
        EXPECT_EQ(gauge->objectName(), QStringLiteral("frmGauge"));
        gauge->setWindowTitle(QStringLiteral("Validating"));
        gauge->Label1()->setText(QStringLiteral("Checking the site form"));
        gauge->Gauge1()->setRange(0, 10);
        // Set before show() on purpose: showing the window has to put the gauge back from 7 to 0.
        gauge->Gauge1()->setValue(7);
        gauge->show();
        EXPECT_EQ(gauge->Gauge1()->value(), 0);
        gauge->Gauge1()->setValue(4);
        EXPECT_EQ(gauge->size(), QSize(ui::twipsToPixels(7125), ui::twipsToPixels(1845)));
        EXPECT_EQ(gauge->Gauge1()->geometry(),
                  QRect(ui::twipsToPixels(450), ui::twipsToPixels(1110), ui::twipsToPixels(6375), ui::twipsToPixels(405)));
        EXPECT_EQ(gauge->Label1()->geometry(),
                  QRect(ui::twipsToPixels(720), ui::twipsToPixels(240), ui::twipsToPixels(5655), ui::twipsToPixels(375)));
        EXPECT_TRUE(centred(gauge));
        gauge->close();
        // Completes a deletion that close() may only have scheduled, so that the check below sees
        // the final state.
        flushDeletes();
        EXPECT_FALSE(frmGaugeLoaded());
    }
}

// The tag on the calling form decides which notes box receives the text. Each case opens the notes
// window over a new form, types into it, closes it and looks at which box stored the result.
TEST_F(ShellTest, NotesGoBackToTheBoxTheCallersTagNames)
{
    MdiForm& w = start();
    struct Case {
        const char* tag;
        const char* box;
    };
    // The index depends on the whole tag, not on how it begins: TreeAttributes goes to box 1 but
    // TreeAttributesOrlanti to box 0. An empty tag and "Site" both fall back to the box without an
    // index.
    const Case cases[] = {
        {"WildMain", "txtNotes(0)"},   {"CWDWHA", "txtNotes(2)"},  {"TreeAttributes", "txtNotes(1)"},
        {"TreeAttributesOrlanti", "txtNotes(0)"}, {"CWDOrlanti", "txtNotes(1)"}, {"", "txtNotes"},
        {"Site", "txtNotes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        CallerForm caller;
        ui::setTag(caller.form, QString::fromLatin1(c.tag));
        // The subwindow takes over the form, so deleting the subwindow at the end of the pass
        // deletes the form too.
        QMdiSubWindow* sub = w.mdiArea()->addSubWindow(caller.form);
        sub->show();
        activate(&w);
        w.mdiArea()->setActiveSubWindow(sub);
        // The caller is made active and a box gets the focus before frmNotes() is called, because
        // the notes window tells by these which form it serves and whether it was opened from a
        // grid.
        caller.boxes[0]->setFocus();

        NotesForm* notes = frmNotes();
        EXPECT_EQ(notes->caller(), caller.form) << "the active child window is the caller";
        EXPECT_FALSE(notes->callerOnGrid());
        notes->Text(0)->setPlainText(QStringLiteral("Old notes"));
        whenModalShows([&](QWidget* modal) {
            EXPECT_EQ(modal->objectName(), QStringLiteral("frmNotes"));
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("Notes"));
            // With the cursor at 0, the typed "Slope " lands in front of "Old notes" and gives
            // "Slope Old notes".
            EXPECT_EQ(notes->Text(0)->textCursor().position(), 0) << "the cursor starts at the beginning";
            const int margin = ui::twipsToPixels(200);
            EXPECT_EQ(notes->Text(0)->geometry(), QRect(0, 0, notes->width() - margin, notes->height() - margin));
            EXPECT_TRUE(notes->Text(1)->isHidden());
            QTest::keyClicks(notes->Text(0), QStringLiteral("Slope "));
            // Escape does not discard the edit here: it closes the window and the text still goes
            // back to the caller.
            QTest::keyClick(notes->Text(0), Qt::Key_Escape);
        });
        notes->exec();
        EXPECT_FALSE(frmNotesLoaded()) << "closing releases the window";
        EXPECT_EQ(caller.stored[c.box], QStringLiteral("Slope Old notes")) << "the edit was kept and stored";
        // Had the text gone to another box, the lookup above would have added an empty entry for
        // the expected one, and the size would be 2.
        EXPECT_EQ(caller.stored.size(), 1u) << "no other box received the text";
        // Deleted while the caller struct still exists, because the boxes' handlers point to it.
        delete sub;
    }
}

TEST_F(ShellTest, NotesOfAGridCellGoBackIntoThatCell)
{
    MdiForm& w = start();
    activate(&w);
    CallerForm caller;
    QMdiSubWindow* sub = w.mdiArea()->addSubWindow(caller.form);
    sub->show();
    w.mdiArea()->setActiveSubWindow(sub);
    caller.grid->setRow(1);
    // With the focus in the grid, the notes belong to the current cell's row and not to a notes
    // box of the form.
    caller.grid->view()->setFocus();

    NotesForm* notes = frmNotes();
    EXPECT_TRUE(notes->callerOnGrid());
    // The second, hidden text names the grid column to write to. It takes the column's name,
    // "Comments", and not the caption "Remarks".
    notes->Text(1)->setPlainText(QStringLiteral("Comments"));
    whenModalShows([&](QWidget*) {
        QTest::keyClicks(notes->Text(0), QStringLiteral("browsed"));
        notes->close();  // the close box
    });
    notes->exec();
    // A column's text is that of the current row, here row 1 with the species ABI.
    EXPECT_EQ(caller.grid->column(QStringLiteral("Comments"))->text(), QStringLiteral("browsed"));
    EXPECT_EQ(caller.grid->column(QStringLiteral("Species"))->text(), QStringLiteral("ABI"));
    // The rows above and below are read by position, to show that the text went into the current
    // row alone.
    EXPECT_TRUE(caller.grid->cellText(0, 1).isEmpty());
    EXPECT_TRUE(caller.grid->cellText(2, 1).isEmpty());
    EXPECT_TRUE(caller.stored.empty()) << "the form's notes box is not written";
}

// A grid form's comment button: the notes window edits the current row's
// comment and the grid stores it when the user leaves the row.
TEST_F(ShellTest, NotesOfABoundGridCellAreStoredWhenTheRowIsLeft)
{
    MdiForm& w = start();
    gUserDatabase = install.openNewUserDatabase();
    gUserDatabase->execute("INSERT INTO tblProjectManager (ProjectName) VALUES ('North')");
    gUserDatabase->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (?, 'P1')",
                           {gUserDatabase->lastInsertId()});
    const qint64 plot = gUserDatabase->lastInsertId();
    // One row starts with a comment and the other with Null, so the end of the test can tell an
    // untouched row from one written with empty text.
    gUserDatabase->execute("INSERT INTO tblMineralHorizons (PlotID, Horizon, Comments) VALUES (?, 'Ah', 'roots')", {plot});
    gUserDatabase->execute("INSERT INTO tblMineralHorizons (PlotID, Horizon) VALUES (?, 'Bm')", {plot});

    auto* form = new QWidget;
    auto* grid = new ui::DataGrid(form);
    grid->setGeometry(0, 0, 400, 200);
    grid->addColumn(QStringLiteral("Horizon"));
    grid->addColumn(QStringLiteral("Comments"), QStringLiteral("Remarks"));
    grid->addUnboundColumn(QStringLiteral("cmdNotes"), QStringLiteral("N"));
    grid->column(QStringLiteral("cmdNotes"))->setStyle(ui::ColumnStyle::Button);
    // The notes window runs inside this handler, so the simulated click further down does not
    // return until the window has been closed.
    QObject::connect(grid, &ui::DataGrid::buttonClicked, form, [grid](int col) {
        if (grid->column(col)->name() != u"cmdNotes") return;
        NotesForm* notes = frmNotes();
        notes->Text(0)->setPlainText(grid->column(QStringLiteral("Comments"))->text());
        notes->Text(1)->setPlainText(QStringLiteral("Comments"));
        notes->exec();
    });
    ui::RecordSource source;
    source.database = gUserDatabase;
    // Ordered by key so that Ah, inserted first, is row 0 and Bm is row 1, as the checks below
    // assume.
    source.sql = QStringLiteral("SELECT * FROM tblMineralHorizons WHERE PlotID = ? ORDER BY MinHrzID");
    source.params = {plot};
    source.baseTable = QStringLiteral("tblMineralHorizons");
    grid->setRecordSource(source);
    QMdiSubWindow* sub = w.mdiArea()->addSubWindow(form);
    sub->resize(500, 300);
    sub->show();
    activate(&w);
    w.mdiArea()->setActiveSubWindow(sub);

    // Queued right before the click, since a zero timer fires at the next event processing and
    // would find no modal window if events ran earlier.
    whenModalShows([](QWidget* modal) {
        auto* notes = qobject_cast<NotesForm*>(modal);
        // A failed ASSERT only leaves this callback; whenModalShows() then closes the window, so
        // the test cannot hang here.
        ASSERT_TRUE(notes);
        EXPECT_TRUE(notes->callerOnGrid());
        EXPECT_EQ(notes->Text(0)->toPlainText(), QStringLiteral("roots"));
        QTest::keyClicks(notes->Text(0), QStringLiteral("many "));
        QTest::keyClick(notes->Text(0), Qt::Key_Escape);
    });
    const int button = grid->column(QStringLiteral("cmdNotes"))->index();
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(0, button).center());
    EXPECT_EQ(grid->column(QStringLiteral("Comments"))->text(), QStringLiteral("many roots"));
    // Reads the table itself, so the checks can tell what the grid shows from what has been saved.
    const auto stored = [&](const char* horizon) {
        return gUserDatabase->scalar("SELECT Comments FROM tblMineralHorizons WHERE Horizon = ?",
                                     {QString::fromLatin1(horizon)});
    };
    EXPECT_EQ(stored("Ah").toString(), QStringLiteral("roots")) << "the grid writes the row when it is left";

    // Moving down leaves row 0, and that is what saves its edit.
    QTest::keyClick(grid->view(), Qt::Key_Down);
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(stored("Ah").toString(), QStringLiteral("many roots"));
    EXPECT_TRUE(stored("Bm").isNull());
    delete sub;
}

// The window is deleted without having been shown, so the text has to be handed over during its
// destruction. The form has no tag, so it goes to the box without an index.
TEST_F(ShellTest, UnloadedNotesWindowStillGivesItsTextBack)
{
    start();
    CallerForm caller;
    NotesForm* notes = new NotesForm(caller.form);
    notes->Text(0)->setPlainText(QStringLiteral("kept"));
    delete notes;
    EXPECT_EQ(caller.stored["txtNotes"], QStringLiteral("kept"));
    // This form was not put into a subwindow, so the test deletes it itself.
    delete caller.form;
}

TEST_F(ShellTest, DialogsApplyTheUtilitiesRuleWhenTheyClose)
{
    MdiForm& w = start();
    struct Case {
        bool projectOpen;
        bool menuBefore;
    };
    // The menu follows the open project, not the state a dialog found: a
    // box opened before any project leaves it off, one closed while a
    // project is open leaves it on.
    const Case cases[] = {{false, false}, {true, false}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.projectOpen << c.menuBefore);
        if (c.projectOpen) {
            gUserDatabase = install.openNewUserDatabase();
            gCurrentProjectID = 1;
        } else {
            ForgetCurrentProject();
            gUserDatabase.reset();
        }
        w.mnuUtilities()->setEnabled(c.menuBefore);
        const bool enabledAfter = c.projectOpen;

        // Set inside the callback after its ASSERT, so a box that did not appear or was of another
        // type cannot go unnoticed.
        bool aboutSeen = false;
        whenModalShows([&](QWidget* modal) {
            auto* about = qobject_cast<AboutForm*>(modal);
            ASSERT_TRUE(about);
            aboutSeen = true;
            EXPECT_EQ(about->objectName(), QStringLiteral("frmAbout"));
            EXPECT_EQ(about->windowTitle(), QStringLiteral("About KALTO 5.0"));
            EXPECT_EQ(about->size(), QSize(ui::twipsToPixels(7830), ui::twipsToPixels(4230)));
            EXPECT_TRUE(about->Label(2)->text().startsWith(QStringLiteral(
                "Kalto is designed as a data entry tool for information collected using the Vezedurezu Field Forms "
                "(QM417: 1-7 and Ground Inspection Forms) as outlined")));
            EXPECT_EQ(about->cmdOK()->geometry(),
                      QRect(ui::twipsToPixels(3120), ui::twipsToPixels(3540), ui::twipsToPixels(1455), ui::twipsToPixels(615)));
            EXPECT_TRUE(centred(about));
            EXPECT_FALSE(w.mnuUtilities()->isEnabled()) << "off while the box is up";
            QTest::mouseClick(about->cmdOK(), Qt::LeftButton);
        });
        // Returns only when the About box has been closed by the click on its button, so the menu
        // can be checked right below.
        w.mnuAbout()->trigger();
        EXPECT_TRUE(aboutSeen);
        EXPECT_FALSE(frmAboutLoaded());
        EXPECT_EQ(w.mnuUtilities()->isEnabled(), enabledAfter) << "after the About box";

        CallerForm caller;
        NotesForm* notes = new NotesForm(caller.form);
        whenModalShows([&](QWidget*) {
            EXPECT_FALSE(w.mnuUtilities()->isEnabled()) << "off while the notes are up";
            QTest::keyClick(notes->Text(0), Qt::Key_Escape);
        });
        notes->exec();
        EXPECT_EQ(w.mnuUtilities()->isEnabled(), enabledAfter) << "after the notes";
        delete caller.form;
    }
}
