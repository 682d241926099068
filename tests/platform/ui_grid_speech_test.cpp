// The data grid as a screen reader's user keys it, on the controls test
// window: what the accessibility interface hears when the keyboard enters
// the grid, moves between cells, types, picks from a cell's list, ticks a
// check cell and leaves a row that is stored or refused; and where Tab and
// Shift+Tab leave the grid.

#include "platform/ui/Ui.h"
#include "support/AccessibleEvents.h"
#include "ui_test_window.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using kalto::test::AccessibleEvents;
using kalto::test::ControlsTestWindow;
using kalto::test::joined;
namespace ui = kalto::ui;

namespace {

class GridSpeech : public ::testing::Test {
protected:
    void SetUp() override
    {
        kalto::test::showActive(&w);
        w.loadHorizons(w.plot1);
        QApplication::processEvents();  // the rows shown are read now
    }

    ui::DataGrid* g() const { return w.grdHorizon; }
    int col(const char* name) const { return g()->column(QString::fromLatin1(name))->index(); }
    bool inGrid() const
    {
        const QWidget* f = QApplication::focusWidget();
        return f && g()->isAncestorOf(f);
    }
    // A key where the focus is, then what it set off in the event loop (the
    // cell said once the table has the keyboard back).
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
        QApplication::processEvents();
    }
    static void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QApplication::processEvents();
    }
    void putAt(int row, const char* column)
    {
        g()->view()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(g()->setRow(row));
        g()->setCol(col(column));
        QApplication::processEvents();
    }

    // What was heard, less the table itself taking the focus just before
    // its cell, each line once where it came twice in a row.
    static QStringList said(const AccessibleEvents& events)
    {
        QStringList lines;
        for (const QString& line : events.heard())
            if (line != QStringLiteral("focus: HORIZONS") && (lines.isEmpty() || lines.last() != line))
                lines << line;
        return lines;
    }

    ControlsTestWindow w;
};

// Tabbed into from the control before it, the grid makes the first cell of
// the current row that takes an entry current (the plot number is read
// only); from the control after it, the last. Either way the cell is said
// with its column, value and row.
TEST_F(GridSpeech, TabbingIntoTheGridMakesACellCurrentAndSaysIt)
{
    struct Case {
        const char* name;
        QWidget* from;
        Qt::Key key;
        const char* column;
        const char* heard;
    };
    const Case cases[] = {
        {"Tab from the button before", w.cmdOk, Qt::Key_Tab, "Horizon", "Hor/Layer, LF, row 1"},
        {"Shift+Tab from the grid after", w.grdTree->view(), Qt::Key_Backtab, "Measured", "Roots M, row 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g()->setCol(0);
        c.from->setFocus(Qt::OtherFocusReason);
        AccessibleEvents events;
        key(c.key);
        ASSERT_TRUE(inGrid());
        EXPECT_EQ(g()->row(), 0);
        EXPECT_EQ(g()->col(), col(c.column));
        EXPECT_EQ(events.lastFocus().name, c.heard) << joined(events.heard());
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(g()->view());
        ASSERT_TRUE(table && table->focusChild());
        EXPECT_EQ(table->focusChild()->text(QAccessible::Name), c.heard);
        EXPECT_TRUE(table->focusChild()->state().focused);
    }
}

// One row keyed by ear, step by step: each move names the cell reached, the
// box a value is typed in is named as its cell, a pick from the list puts
// its code into that box, the value taken renames the cell, a tick says so,
// and leaving the row says it was stored.
TEST_F(GridSpeech, MovesEntriesPicksTicksAndTheStoredRowAreSaid)
{
    putAt(0, "DepthUpper");
    struct Step {
        const char* keys;  // a key name, or text typed
        QStringList heard;  // every line of these kinds, in order
    };
    const auto press = [](const QString& keys) {
        static const std::map<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> named = {
            {"Right", {Qt::Key_Right, {}}}, {"Down", {Qt::Key_Down, {}}},   {"Tab", {Qt::Key_Tab, {}}},
            {"F4", {Qt::Key_F4, {}}},       {"Return", {Qt::Key_Return, {}}}, {"Space", {Qt::Key_Space, {}}},
        };
        if (const auto k = named.find(keys); k != named.end())
            key(k->second.first, k->second.second);
        else
            type(keys);
    };
    const Step steps[] = {
        {"Down", {"focus: Depth Upper, 5, row 2"}},
        // The box typed in stands in the cell's place, with what is typed.
        {"7", {"text: 7", "focus: Depth Upper, 7, row 2"}},
        {"Tab", {"name: Depth Upper, 7, row 2", "focus: Depth Lower, 12.500, row 2"}},
        {"Right", {"focus: Roots AB., P, row 2"}},
        // The list opens on the cell's code, in a window named by the column.
        {"F4", {"text: P", "focus: Roots AB., P, row 2", "name: Roots AB.", "focus: Roots AB.", "focus: P"}},
        {"Down", {"focus: A"}},
        // The pick is in the box as the box takes the focus back.
        {"Return", {"text: A", "focus: Roots AB., A, row 2", "text: A"}},
        {"Return", {"name: Roots AB., A, row 2", "focus: Roots AB., A, row 2"}},
        {"Right", {"focus: Roots M, row 2"}},
        {"Space", {"name: Roots M, row 2", "checked: Roots M, row 2 (ticked)"}},
        {"Down", {"notice: Row 2 stored.", "focus: Roots M, row 3"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        AccessibleEvents events;
        press(QString::fromLatin1(step.keys));
        EXPECT_EQ(joined(said(events)), joined(step.heard));
    }
    EXPECT_EQ(w.db->scalar(QStringLiteral("SELECT DepthUpper || ':' || Roots || ':' || Measured FROM tblHorizon"
                                          " WHERE Horizon = 'Ah'"))
                  .toString(),
              "7:A:-1");
}

// A row the form refuses is said to be not stored, after the form's box;
// the entries stay on the row.
TEST_F(GridSpeech, ARefusedRowIsSaidToBeNotStored)
{
    putAt(3, "DepthUpper");  // the new-row line
    type(QStringLiteral("60"));
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);  // "Please enter a Horizon first."
    AccessibleEvents events;
    key(Qt::Key_Down);
    EXPECT_EQ(events.of(QStringLiteral("notice")), QStringList{QStringLiteral("New row not stored.")});
    EXPECT_TRUE(g()->dataChanged()) << "the entries are kept";
    EXPECT_EQ(g()->row(), 3);
}

// A value refused in its cell stays in the box it was typed in, and the
// keys come back to that box when the refusal's message goes (the window
// active again). The box is a text inside the refused cell, not a cell of
// the table: a screen reader says that cell and its text, not the whole row
// a cell reached from another window would be read with.
TEST_F(GridSpeech, ARefusedCellIsSaidAloneWhereTheKeysComeBack)
{
    putAt(1, "DepthUpper");
    type(QStringLiteral("999"));
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);  // "Depth too large."
    key(Qt::Key_Tab);
    ASSERT_EQ(script.shown().size(), 1u);
    auto* box = qobject_cast<QLineEdit*>(g()->cellEditor());
    ASSERT_NE(box, nullptr) << "the refused value waits in its box";
    EXPECT_EQ(box->text(), "999");
    EXPECT_EQ(g()->col(), col("DepthUpper"));

    // The message box went: the window is active again and the keys are back.
    AccessibleEvents events;
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box);
    const kalto::test::HeardEvent said = events.lastFocus();
    EXPECT_EQ(said.object, box);
    EXPECT_EQ(said.role, QAccessible::EditableText);
    EXPECT_EQ(said.name, "Depth Upper, 999, row 2");
    for (const kalto::test::HeardEvent& e : events.of(QAccessible::Focus))
        EXPECT_NE(e.role, QAccessible::Cell) << "no cell (and so no row) is read: " << e.name.toStdString();

    // In the refused cell, as its only child; no cell of the table itself.
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(box);
    QAccessibleInterface* cell = text ? text->parent() : nullptr;
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    ASSERT_NE(cell->tableCellInterface(), nullptr);
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 1);
    EXPECT_EQ(cell->childCount(), 1);
    EXPECT_EQ(cell->indexOfChild(text), 0);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(g()->view());
    EXPECT_EQ(cell->parent(), table);
    EXPECT_EQ(table->indexOfChild(text), -1);

    key(Qt::Key_Escape);
    EXPECT_EQ(g()->cellEditor(), nullptr);
}

// Tab and Shift+Tab move from cell to cell and leave the grid only from its
// last cell (the untouched new row's last) or its first; Ctrl+Tab leaves it
// from anywhere.
TEST_F(GridSpeech, TabLeavesTheGridOnlyFromItsEnds)
{
    struct Case {
        int row;
        const char* column;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool leaves;
        int toRow;  // where the cursor is after, when it stays
        const char* toColumn;
    };
    const Case cases[] = {
        {3, "PlotNumber", Qt::Key_Tab, {}, false, 3, "Horizon"},  // the read-only first cell of the new row
        {3, "Measured", Qt::Key_Tab, {}, false, 3, "NotesButton"},
        {3, "NotesButton", Qt::Key_Tab, {}, true, 3, "NotesButton"},
        {2, "NotesButton", Qt::Key_Tab, {}, false, 3, "Horizon"},
        {0, "Horizon", Qt::Key_Backtab, {}, false, 0, "PlotNumber"},
        {1, "PlotNumber", Qt::Key_Backtab, {}, false, 0, "NotesButton"},
        {0, "PlotNumber", Qt::Key_Backtab, {}, true, 0, "PlotNumber"},
        {1, "DepthLower", Qt::Key_Tab, Qt::ControlModifier, true, 1, "DepthLower"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " " << c.column << (c.key == Qt::Key_Tab ? " Tab" : " Shift+Tab"));
        putAt(c.row, c.column);
        key(c.key, c.mods);
        EXPECT_EQ(inGrid(), !c.leaves);
        EXPECT_EQ(g()->row(), c.toRow);
        EXPECT_EQ(g()->col(), col(c.toColumn));
    }
}

}  // namespace
