// The Help menu's "Lookup Lists": the code lists of the system database, one
// at a time, with rows added straight into the system database.
#include "shell/ShellFixture.h"
#include "support/LayoutCheck.h"
#include "support/ModalDialog.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListData.h"
#include "tools/LookupLists.h"

#include <QPointer>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

// Drives the Lookup Lists window through simulated mouse and keys, and checks the outcome both in
// the grid and by SQL on gSystemDatabase. Each test starts the main form, lets its timer run, and
// passes withLookupLists a callback that runs while the window is modal. Inside it, pick loads a
// list through the chooser before the grid is touched, since the grid has no columns until then.
// Typed cells stay in a pending row until the grid writes or cancels it, so the tests count rows
// before and after that step. Results that outlive the window are checked after the callback.
class LookupListsTest : public ShellTest {
protected:
    // Picks an entry of the chooser from its drop-down list with the mouse.
    static bool pick(ui::DataCombo* combo, const QString& entry)
    {
        // An entry missing from the list gives a negative row, and pick reports false instead of
        // clicking at an invalid index.
        const int row = combo->list().find(entry);
        if (row < 0)
            return false;
        combo->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(combo->lineEdit(), Qt::Key_F4);
        if (!combo->isDroppedDown())
            return false;
        QTableView* view = combo->popup()->view();
        const QModelIndex index = view->model()->index(row, 0);
        // The row has to be scrolled into view first, because the click goes to the centre of its
        // visual rectangle inside the viewport.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        // Makes the chooser's window active again after the popup, since later steps depend on
        // keyboard focus being in that window.
        QApplication::setActiveWindow(combo->window());
        return combo->text() == entry;
    }

    // Types into a cell of the grid and leaves it with Tab.
    static void typeCell(ui::DataGrid* grid, int row, const QString& column, const QString& text)
    {
        // A failed ASSERT returns from this helper only, so the caller carries on with its next
        // statement.
        ASSERT_TRUE(grid->column(column)) << column.toStdString();
        const int col = grid->column(column)->index();
        grid->view()->scrollTo(grid->view()->model()->index(row, col));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(row, col).center());
        ASSERT_EQ(grid->col(), col);
        grid->editCell(QString());
        // The keys are sent straight to the cell's editor, so it must exist before any typing.
        ASSERT_TRUE(grid->cellEditor());
        QTest::keyClicks(grid->cellEditor(), text);
        // Tab ends the edit of the cell but leaves the row pending; callers write it with
        // updateRow() or drop it with cancelUpdate().
        QTest::keyClick(grid->cellEditor(), Qt::Key_Tab);
    }

    // Opens the window from the Help menu and runs `act` on it; the window
    // must be gone afterwards.
    void withLookupLists(MdiForm& w, const std::function<void(tools::frmLookups*)>& act)
    {
        bool ran = false;
        // Becomes null by itself when the window is destroyed, which is how its release is checked
        // below without touching a dead object.
        QPointer<tools::frmLookups> shown;
        // Has to be set up before the menu action is triggered, because the modal window holds up
        // trigger() until it closes.
        whenModal<tools::frmLookups>([&](tools::frmLookups* lookups) {
            shown = lookups;
            act(lookups);
            // Also reached when an ASSERT inside act fails, as that leaves only act; it shows that
            // the window appeared, not that act finished.
            ran = true;
        });
        w.mnuLookup()->trigger();
        EXPECT_TRUE(ran) << "\"Lookup Lists\" showed the window modally";
        EXPECT_TRUE(shown.isNull()) << "the window is released when it closes";
    }

    static int columnCountOf(const db::DatabasePtr& db, const QString& table)
    {
        return int(db->fields(table).size());
    }
};

TEST_F(LookupListsTest, OpensWithoutDatabaseShowsListsAndAddsRowsToTheSystemDatabase)
{
    MdiForm& w = start();
    letTimerRun();
    ASSERT_FALSE(gUserDatabase) << "no database is open";
    ASSERT_TRUE(w.mnuLookup()->isEnabled());
    // Taken before the window opens, as the baseline for the grid's row count and for the count
    // after one row is added.
    const int before = gSystemDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM USysWildlifeCode")).toInt();

    withLookupLists(w, [&](tools::frmLookups* lookups) {
        EXPECT_EQ(lookups->windowTitle(), "Lookup Lists");
        EXPECT_TRUE(LayoutFits(lookups));
        ui::DataCombo* chooser = lookups->dwnLookup();
        QStringList entries;
        for (int r = 0; r < chooser->rows(); ++r)
            entries << chooser->list().cell(r, 0);
        EXPECT_EQ(entries, (QStringList{"System tables", "Provincal Species List", "Map Unit List",
                                        "Table Of Lists Environment", "Table Of Lists Mensuration",
                                        "Table Of Lists Soil", "Table Of Lists Vegetation Attributes",
                                        "Table Of Lists Wildlife Habitat", "Wildlife Species Codes"}));
        EXPECT_EQ(chooser->text(), "(select a table)");
        ui::DataGrid* grid = lookups->SSDBGrid1();
        EXPECT_EQ(grid->rows(), 0);
        EXPECT_EQ(grid->columnCount(), 0);

        // "System tables" first: nothing to show.
        ASSERT_TRUE(pick(chooser, "System tables"));
        EXPECT_EQ(grid->rows(), 0);

        ASSERT_TRUE(pick(chooser, "Wildlife Species Codes"));
        EXPECT_EQ(grid->caption(), "Wildlife Species Codes");
        // The new-row line is not counted, so rows() is also its index: with 40 stored rows they
        // are 0 to 39 and the new line is 40.
        EXPECT_EQ(grid->rows(), before);
        ASSERT_EQ(grid->columnCount(), columnCountOf(gSystemDatabase, "USysWildlifeCode"));
        const auto fields = gSystemDatabase->fields("USysWildlifeCode");
        for (int c = 0; c < grid->columnCount(); ++c) {
            EXPECT_EQ(grid->column(c)->caption(), fields[size_t(c)].name);
            EXPECT_EQ(grid->column(c)->width(),
                      tools::CaptionWidthTwips(lookups->font(), grid->column(c)->caption()))
                << "a column is its caption's width plus 250 twips";
        }

        // "System tables" after a list leaves the list on show.
        ASSERT_TRUE(pick(chooser, "System tables"));
        EXPECT_EQ(grid->caption(), "Wildlife Species Codes");
        EXPECT_EQ(grid->rows(), before);

        // A row typed on the new-row line goes into the system database.
        typeCell(grid, grid->rows(), "WildCode", "O'KB");
        // rows() has not grown while the row is pending, so this lands on the same line as the
        // code typed just before, and both values are written as one row.
        typeCell(grid, grid->rows(), "ComName", "Test bird");
        ASSERT_TRUE(grid->updateRow());
        // The apostrophe would end a quoted SQL literal early, so finding this code shows that the
        // grid's write carries it intact; here it is bound as a parameter.
        EXPECT_EQ(gSystemDatabase->scalar(QStringLiteral("SELECT ComName FROM USysWildlifeCode WHERE WildCode = ?"),
                                          {QStringLiteral("O'KB")})
                      .toString(),
                  "Test bird");

        // Deleting is refused: the rows stay.
        grid->setRow(0);
        // Selects the whole row, so that Delete is aimed at the row and not at a cell's contents.
        grid->selectRow(0);
        QTest::keyClick(grid->view(), Qt::Key_Delete);
        EXPECT_EQ(gSystemDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM USysWildlifeCode")).toInt(),
                  before + 1);

        // Resizing keeps the grid's place and fits it to the window.
        lookups->resize(lookups->width() + 40, lookups->height() + 30);
        // The margins are in twips, 1440 to the inch: 300 twips are 20 pixels at 96 dpi.
        EXPECT_EQ(grid->width(), lookups->width() - ui::twipsToPixels(300));
        EXPECT_EQ(grid->height(), lookups->height() - grid->y() - ui::twipsToPixels(500));

        QTest::keyClick(lookups, Qt::Key_R, Qt::AltModifier);  // "&Return"
    });
    EXPECT_EQ(gUserDatabase, nullptr) << "nothing else was opened";
}

// Esc undoes the row being typed (the grid's undo); once nothing is left to
// undo it closes the window, keeping what the grid has written, as closing
// it by its frame does. All by keys.
TEST_F(LookupListsTest, EscUndoesTheTypedRowThenClosesTheWindow)
{
    // One way of leaving the typed row, with the number of Esc presses that must close the window
    // and whether the row is in the table afterwards.
    struct Case {
        const char* what;
        bool writeRowFirst;  // Down on the new row writes it and goes on
        int escapesToClose;
        bool stored;
    };
    const Case cases[] = {
        {"a row typed: the first Esc drops it, the second closes", false, 2, false},
        {"a row written: the first Esc closes", true, 1, true},
    };
    MdiForm& w = start();
    letTimerRun();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM USysWildlifeCode WHERE WildCode = 'ZE3'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the code before each case, so the final count can only come from this pass.
        gSystemDatabase->execute(QStringLiteral("DELETE FROM USysWildlifeCode WHERE WildCode = 'ZE3'"));
        int escapes = 0;
        withLookupLists(w, [&](tools::frmLookups* lookups) {
            ASSERT_TRUE(pick(lookups->dwnLookup(), "Wildlife Species Codes"));
            ui::DataGrid* grid = lookups->SSDBGrid1();
            const int rows = grid->rows();
            // From the chooser into the grid, to the new row's code.
            QTest::keyClick(lookups->dwnLookup()->lineEdit(), Qt::Key_Tab);
            ASSERT_TRUE(grid->view()->hasFocus());
            // Ctrl+End reaches the new-row line, Home its first column and Right the second, which
            // the checks below confirm is WildCode.
            QTest::keyClick(grid->view(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(grid->view(), Qt::Key_Home);
            QTest::keyClick(grid->view(), Qt::Key_Right);
            ASSERT_EQ(grid->row(), rows) << "on the new row";
            ASSERT_EQ(grid->column(grid->col())->name(), "WildCode");
            // This key both opens the cell and becomes its first character; with "E3" typed into
            // the editor the code is "ZE3".
            QTest::keyClick(grid->view(), Qt::Key_Z, Qt::ShiftModifier);  // opens the cell
            ASSERT_TRUE(grid->cellEditor());
            QTest::keyClicks(grid->cellEditor(), QStringLiteral("E3"));
            // Leaves the cell, so that the first Esc meets a pending row and not an open cell
            // editor.
            QTest::keyClick(grid->cellEditor(), Qt::Key_Tab);
            if (c.writeRowFirst)
                QTest::keyClick(grid->view(), Qt::Key_Down);
            const QPointer<tools::frmLookups> window(lookups);
            // An Esc may destroy the window, so the pointer is tested before each use. The limit
            // of 3 is one above the most expected, so a window that never closes fails the count
            // below instead of looping forever.
            while (window && window->isVisible() && escapes < 3) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : grid->view(), Qt::Key_Escape);
                ++escapes;
                if (window && window->isVisible()) {
                    EXPECT_FALSE(grid->dataChanged()) << "Esc " << escapes << " undid the row";
                    // With the row only typed, the count is back to the stored rows; a row already
                    // written by Down would stay as one more.
                    EXPECT_EQ(grid->rows(), rows + (c.writeRowFirst ? 1 : 0));
                }
            }
        });
        EXPECT_EQ(escapes, c.escapesToClose);
        EXPECT_EQ(gSystemDatabase->scalar(count).toInt(), c.stored ? 1 : 0);
    }
}

TEST_F(LookupListsTest, EngineRefusalIsReportedAndTheRowKeepsWhatWasTyped)
{
    MdiForm& w = start();
    letTimerRun();
    // The trigger makes SQLite itself abort the insert, and only for the code 'NO', so the refusal
    // comes from the engine and not from a check in the grid.
    gSystemDatabase->execute(QStringLiteral(
        "CREATE TRIGGER refuse_code BEFORE INSERT ON USysWildlifeCode WHEN NEW.WildCode = 'NO'"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    withLookupLists(w, [&](tools::frmLookups* lookups) {
        ASSERT_TRUE(pick(lookups->dwnLookup(), "Wildlife Species Codes"));
        ui::DataGrid* grid = lookups->SSDBGrid1();
        const int rows = grid->rows();
        typeCell(grid, rows, "WildCode", "NO");
        {
            // The script must be in place before updateRow(), which shows its message box and
            // waits for the answer.
            ui::TestScript script;
            script.answerMsgBox(ui::vbOK);
            EXPECT_FALSE(grid->updateRow());
            // Stops here unless exactly one message was shown, which also keeps the index below
            // within range.
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_FALSE(script.shown()[0].text.contains("INSERT")) << "no SQL in the message";
        }
        EXPECT_EQ(grid->column("WildCode")->text(), "NO") << "the row keeps the typed value";
        EXPECT_EQ(grid->rows(), rows);
        // Drops the refused row first; still pending, it would be written again on closing and
        // meet the same refusal with no scripted answer left.
        grid->cancelUpdate();
        lookups->close();  // by its frame
    });
}

}  // namespace
