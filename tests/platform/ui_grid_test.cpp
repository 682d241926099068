// The data grid, bound and unbound, driven like a user on the controls test
// window: cells typed and left, rows left, focus lost, rows selected and
// deleted; the database and the statements that reached it checked after.

#include "platform/ui/Ui.h"
#include "support/AccessibleEvents.h"
#include "ui_test_window.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

using kalto::test::ControlsTestWindow;
namespace ui = kalto::ui;
using kalto::test::joined;
namespace db = kalto::db;

namespace {

// The writing statements that reach a database, as run (values filled in).
class SqlTrace {
public:
    explicit SqlTrace(const db::DatabasePtr& database) : m_db(database->handle())
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &SqlTrace::callback, this);
    }
    ~SqlTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    QStringList writes() const
    {
        QStringList out;
        for (const QString& s : m_statements)
            if (s.startsWith(u"INSERT") || s.startsWith(u"UPDATE") || s.startsWith(u"DELETE"))
                out << s;
        return out;
    }
    void clear() { m_statements.clear(); }

private:
    static int callback(unsigned, void* context, void* statement, void* text)
    {
        const char* sql = static_cast<const char*>(text);
        if (sql && sql[0] == '-' && sql[1] == '-')
            return 0;  // a statement of a trigger
        char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<SqlTrace*>(context)->m_statements << QString::fromUtf8(expanded ? expanded : sql).trimmed();
        sqlite3_free(expanded);
        return 0;
    }
    sqlite3* m_db;
    QStringList m_statements;
};

class Grid : public ::testing::Test {
protected:
    void SetUp() override
    {
        kalto::test::showActive(&w);
        w.loadHorizons(w.plot1);
        QApplication::processEvents();  // the rows shown are read now
        w.log.clear();
    }

    ui::DataGrid* g() const { return w.grdHorizon; }
    int col(const char* name) const { return g()->column(QString::fromLatin1(name))->index(); }
    void clickCell(ui::DataGrid* grid, int row, int column)
    {
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(row, column).center());
    }
    void clickCell(int row, const char* name) { clickCell(g(), row, col(name)); }
    // Keys go where the focus is, as a user's do.
    static void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(QApplication::focusWidget(), k, mods); }
    QVariant stored(const QString& column, const QString& horizon)
    {
        return w.db->scalar(QStringLiteral("SELECT %1 FROM tblHorizon WHERE Horizon = ?").arg(column), {horizon});
    }

    ControlsTestWindow w;
};

// --- Bound grid ---------------------------------------------------------------------

TEST_F(Grid, BoundGridShowsTheRowsOfItsSource)
{
    EXPECT_EQ(g()->rows(), 3);
    EXPECT_EQ(g()->view()->model()->rowCount(), 4) << "three rows and the new-row line";
    EXPECT_EQ(g()->cellText(1, col("Horizon")), "Ah");
    EXPECT_EQ(g()->cellText(1, col("PlotNumber")), "P1");
    EXPECT_EQ(g()->cellText(1, col("DepthLower")), "12.500") << "number format ##0.000";
    EXPECT_EQ(g()->cellValue(1, col("DepthLower")).toDouble(), 12.5);
    EXPECT_TRUE(g()->view()->isColumnHidden(col("HorizonID")));
    EXPECT_TRUE(g()->view()->isColumnHidden(col("Comment"))) << "its group is hidden";
    EXPECT_EQ(g()->cellText(1, col("Comment")), "dark") << "hidden columns still hold their cells";
    EXPECT_EQ(g()->cellText(1, col("NotesButton")), "Y") << "filled by the row-loaded handler";
    EXPECT_EQ(g()->cellText(0, col("NotesButton")), "");
    EXPECT_EQ(g()->caption(), "HORIZONS");
    EXPECT_EQ(g()->view()->columnWidth(col("Horizon")), ui::twipsToPixels(1000));
}

// A check cell, which shows no text, is named to a screen reader by its
// column's caption (under its group's) and its row, and tells whether it is
// ticked; a text cell is named by its column, its text and its row. The
// screen reader's table holds the columns shown, in their order.
TEST_F(Grid, ACheckCellIsNamedByItsColumnAndSaysWhetherItIsTicked)
{
    w.db->execute(QStringLiteral("UPDATE tblHorizon SET Measured = -1 WHERE Horizon = 'LF'"));
    w.loadHorizons(w.plot1);
    QApplication::processEvents();  // the rows shown are read now
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(g()->view());
    ASSERT_TRUE(table && table->tableInterface());
    const auto shown = [this](const char* name) {
        int at = 0;
        for (int c = 0; c < col(name); ++c)
            at += g()->view()->isColumnHidden(c) ? 0 : 1;
        return at;
    };
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        QAccessibleInterface* cell = table->tableInterface()->cellAt(row, shown("Measured"));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), row == 0 ? "Roots M, row 1" : "Roots M, row 2");
        EXPECT_TRUE(cell->state().checkable);
        EXPECT_EQ(bool(cell->state().checked), row == 0);
        // By the name the bus knows, which a screen reader looks for.
        ASSERT_NE(cell->actionInterface(), nullptr) << "a screen reader says the tick of a cell that toggles";
        EXPECT_EQ(cell->actionInterface()->actionNames(), QStringList{QStringLiteral("toggle")});
    }
    // Its action ticks it as Space does; the row is written when left.
    table->tableInterface()->cellAt(1, shown("Measured"))->actionInterface()->doAction(QStringLiteral("toggle"));
    EXPECT_TRUE(g()->updateRow());
    EXPECT_EQ(stored(QStringLiteral("Measured"), QStringLiteral("Ah")).toInt(), -1);
    {
        // Space on a ticked cell unticks it, and the screen reader hears it.
        kalto::test::AccessibleEvents heard;
        g()->setFocus();
        ASSERT_TRUE(g()->setRow(0));
        g()->setCol(col("Measured"));
        QTest::keyClick(g()->view(), Qt::Key_Space);
        QAccessibleInterface* cell = table->tableInterface()->cellAt(0, shown("Measured"));
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->state().checked) << "Space unticks it";
        const auto ticks = heard.of(QAccessible::StateChanged);
        ASSERT_FALSE(ticks.empty()) << "the tick is said";
        EXPECT_EQ(ticks.back().name.toStdString(), "Roots M, row 1");
        EXPECT_FALSE(ticks.back().state.checked);
        g()->cancelUpdate();
    }
    QAccessibleInterface* text = table->tableInterface()->cellAt(1, shown("Horizon"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(QAccessible::Name).toStdString(), "Hor/Layer, Ah, row 2")
        << "a text cell is named by its column, its text and its row";
    EXPECT_FALSE(text->state().checkable);
    EXPECT_TRUE(text->actionInterface()->actionNames().isEmpty());
}

TEST_F(Grid, RebindingRaisesColumnSetUp)
{
    w.loadHorizons(w.plot2);
    EXPECT_TRUE(w.log.contains("initColumnProps"));
    EXPECT_EQ(g()->rows(), 1);
    EXPECT_EQ(g()->cellText(0, col("Horizon")), "Ae");
}

// Two cells typed stay in the row; leaving the row writes one UPDATE of
// exactly those two columns, so a column changed meanwhile by another hand
// keeps its value.
TEST_F(Grid, LeavingTheRowWritesOneUpdateOfTheChangedColumns)
{
    SqlTrace trace(w.db);
    clickCell(0, "Horizon");
    type(QStringLiteral("lfh"));
    clickCell(0, "DepthLower");
    type(QStringLiteral("4.5"));
    key(Qt::Key_Tab);
    EXPECT_TRUE(trace.writes().isEmpty()) << "nothing is written while the user stays in the row";
    EXPECT_TRUE(g()->dataChanged());
    EXPECT_EQ(g()->column(QStringLiteral("Horizon"))->text(), "LFH") << "the handler's change of the new value stands";
    w.db->execute(QStringLiteral("UPDATE tblHorizon SET Comment = 'other hand' WHERE Horizon = 'LF'"));
    trace.clear();

    key(Qt::Key_Down);

    const QStringList writes = trace.writes();
    ASSERT_EQ(writes.size(), 1) << writes.join(u'\n').toStdString();
    EXPECT_TRUE(writes[0].startsWith(u"UPDATE \"tblHorizon\" SET \"Horizon\" = 'LFH', \"DepthLower\" = 4.5 WHERE"))
        << writes[0].toStdString();
    EXPECT_EQ(stored(QStringLiteral("DepthLower"), QStringLiteral("LFH")).toDouble(), 4.5);
    EXPECT_EQ(stored(QStringLiteral("Comment"), QStringLiteral("LFH")).toString(), "other hand");
    EXPECT_EQ(g()->row(), 1);
    EXPECT_FALSE(g()->dataChanged());
    EXPECT_EQ(g()->cellText(0, col("DepthLower")), "4.500");
    w.log.removeAll(QStringLiteral("grid gotFocus"));
    EXPECT_EQ(joined(w.log), joined(QStringList({"beforeColUpdate Horizon LF->lfh", "afterColUpdate Horizon",
                                  "beforeColUpdate DepthLower 5->4.500", "afterColUpdate DepthLower", "beforeUpdate",
                                  "rowLoaded 0", "afterUpdate"})));
}

TEST_F(Grid, NewRowTypedAtTheBottomIsInsertedWithItsKeyReadBack)
{
    SqlTrace trace(w.db);
    clickCell(3, "Horizon");  // the new-row line
    type(QStringLiteral("c"));
    key(Qt::Key_Tab);
    type(QStringLiteral("40"));
    key(Qt::Key_Up);

    ASSERT_EQ(trace.writes().size(), 1) << trace.writes().join(u'\n').toStdString();
    EXPECT_TRUE(trace.writes()[0].startsWith(u"INSERT INTO \"tblHorizon\" (\"PlotID\", \"Horizon\", \"DepthUpper\") VALUES (1, 'C', 40)"))
        << trace.writes()[0].toStdString();
    const qint64 key = w.db->scalar(QStringLiteral("SELECT max(HorizonID) FROM tblHorizon")).toLongLong();
    ASSERT_EQ(g()->rows(), 4);
    EXPECT_EQ(g()->cellValue(3, col("HorizonID")).toLongLong(), key);
    EXPECT_EQ(g()->rowKey(3), key);
    EXPECT_EQ(g()->cellText(3, col("PlotNumber")), "P1") << "the joined column is read back";
    EXPECT_EQ(g()->cellValue(3, col("PlotID")).toLongLong(), w.plot1);
    EXPECT_EQ(g()->cellValue(3, col("Measured")).toInt(), 0) << "the table's default";
    EXPECT_EQ(g()->view()->model()->rowCount(), 5) << "a new empty line below";
    w.log.removeAll(QStringLiteral("grid gotFocus"));
    EXPECT_EQ(w.log.first(), "beforeInsert");
    EXPECT_TRUE(w.log.contains("afterInsert"));
    EXPECT_EQ(stored(QStringLiteral("DepthUpper"), QStringLiteral("C")).toDouble(), 40);
}

// A refused cell keeps the user in it with the text typed, also when the user
// clicks elsewhere; the database keeps the old value.
TEST_F(Grid, CancelledCellKeepsTheUserInTheCell)
{
    SqlTrace trace(w.db);
    clickCell(1, "DepthUpper");
    type(QStringLiteral("900"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        key(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Depth too large.");
    }
    ASSERT_NE(g()->cellEditor(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), g()->cellEditor());
    EXPECT_EQ(g()->col(), col("DepthUpper"));
    EXPECT_EQ(g()->column(QStringLiteral("DepthUpper"))->text(), "900");
    EXPECT_TRUE(g()->cellEditPending());

    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::mouseClick(w.txtOther, Qt::LeftButton);  // the focus is refused
    }
    EXPECT_EQ(QApplication::focusWidget(), g()->cellEditor());
    EXPECT_FALSE(w.log.contains("grid lostFocus"));

    key(Qt::Key_Escape);  // gives the cell up
    EXPECT_EQ(g()->cellEditor(), nullptr);
    EXPECT_EQ(g()->column(QStringLiteral("DepthUpper"))->text(), "5");
    w.txtOther->setFocus();
    EXPECT_TRUE(trace.writes().isEmpty()) << trace.writes().join(u'\n').toStdString();
    EXPECT_EQ(stored(QStringLiteral("DepthUpper"), QStringLiteral("Ah")).toDouble(), 5);
}

// A refused row writes nothing and keeps what was typed, whether the user
// left the row or the grid.
TEST_F(Grid, CancelledRowWritesNothingAndKeepsTheEntries)
{
    SqlTrace trace(w.db);
    clickCell(0, "Horizon");
    key(Qt::Key_F2);
    key(Qt::Key_Backspace);
    clickCell(0, "DepthLower");
    type(QStringLiteral("7"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        key(Qt::Key_Down);
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(g()->row(), 0) << "the user stays in the refused row";
    EXPECT_TRUE(g()->dataChanged());
    EXPECT_EQ(g()->column(QStringLiteral("Horizon"))->text(), "");
    EXPECT_EQ(g()->column(QStringLiteral("DepthLower"))->value().toString(), "7");
    EXPECT_TRUE(g()->column(QStringLiteral("DepthLower"))->dataChanged());
    EXPECT_FALSE(g()->column(QStringLiteral("Roots"))->dataChanged());

    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        w.txtOther->setFocus();  // leaving the grid asks again
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(QApplication::focusWidget(), w.txtOther) << "the focus goes where the user sent it";
    EXPECT_TRUE(g()->dataChanged());
    EXPECT_TRUE(trace.writes().isEmpty()) << trace.writes().join(u'\n').toStdString();
    EXPECT_EQ(stored(QStringLiteral("DepthLower"), QStringLiteral("LF")).toDouble(), 5);

    // The program completes the row and writes it.
    g()->column(QStringLiteral("Horizon"))->setText(QStringLiteral("LF2"));
    EXPECT_TRUE(g()->updateRow());
    EXPECT_EQ(stored(QStringLiteral("DepthLower"), QStringLiteral("LF2")).toDouble(), 7);
}

TEST_F(Grid, LosingTheFocusWritesTheRow)
{
    clickCell(2, "DepthLower");
    type(QStringLiteral("41"));
    w.txtOther->setFocus();
    EXPECT_EQ(stored(QStringLiteral("DepthLower"), QStringLiteral("Bm")).toDouble(), 41);
    const int written = int(w.log.indexOf("afterUpdate"));
    ASSERT_GE(written, 0);
    EXPECT_EQ(w.log.indexOf("grid lostFocus"), written + 1) << w.log.join(", ").toStdString();
    EXPECT_FALSE(g()->dataChanged());
}

// A child table joined to its plot: only the child is written; the plot's
// column is shown read-only.
TEST_F(Grid, JoinedParentColumnIsReadOnly)
{
    SqlTrace trace(w.db);
    EXPECT_FALSE(g()->column(QStringLiteral("PlotNumber"))->editable());
    EXPECT_FALSE(g()->column(QStringLiteral("HorizonID"))->editable()) << "the key";
    EXPECT_TRUE(g()->column(QStringLiteral("PlotID"))->editable()) << "the child's own link to its plot";
    clickCell(0, "PlotNumber");
    type(QStringLiteral("X"));
    EXPECT_EQ(g()->cellEditor(), nullptr);
    // Even a program's change of the parent's column is not written.
    g()->column(QStringLiteral("PlotNumber"))->setText(QStringLiteral("P9"));
    g()->column(QStringLiteral("Roots"))->setText(QStringLiteral("A"));
    EXPECT_TRUE(g()->updateRow());
    ASSERT_EQ(trace.writes().size(), 1);
    EXPECT_TRUE(trace.writes()[0].startsWith(u"UPDATE \"tblHorizon\" SET \"Roots\" = 'A' WHERE")) << trace.writes()[0].toStdString();
    EXPECT_EQ(w.db->scalar(QStringLiteral("SELECT PlotNumber FROM tblPlot WHERE PlotID = ?"), {w.plot1}).toString(), "P1");
    EXPECT_EQ(g()->cellText(0, col("PlotNumber")), "P1") << "read back from the plot";
    EXPECT_EQ(g()->view()->model()->index(0, col("PlotNumber")).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(0, 255, 0));
}

TEST_F(Grid, WritableColumnsLimitWhatTheGridEdits)
{
    ui::RecordSource source;
    source.database = w.db;
    source.sql = QStringLiteral("SELECT HorizonID, Horizon, DepthUpper FROM tblHorizon WHERE PlotID = ?");
    source.params = {w.plot1};
    source.baseTable = QStringLiteral("tblHorizon");
    source.writableColumns = {QStringLiteral("Horizon")};
    ui::DataGrid grid;
    grid.setRecordSource(source);
    ASSERT_EQ(grid.columnCount(), 3) << "a grid bound without columns makes one per field";
    EXPECT_TRUE(grid.column(QStringLiteral("Horizon"))->editable());
    EXPECT_FALSE(grid.column(QStringLiteral("DepthUpper"))->editable());
}

TEST_F(Grid, TableWithoutKeyIsEditedByRowid)
{
    w.db->createTable(QStringLiteral("tblCodes"), {{QStringLiteral("Code"), QStringLiteral("VARCHAR(5)")},
                                                   {QStringLiteral("Description"), QStringLiteral("VARCHAR(30)")}});
    for (const char* code : {"a", "b", "c"})
        w.db->execute(QStringLiteral("INSERT INTO tblCodes VALUES (?, ?)"), {QString::fromLatin1(code), QStringLiteral("old")});
    w.db->execute(QStringLiteral("DELETE FROM tblCodes WHERE Code = 'a'"));  // rowids no longer start at 1

    for (const QString& sql : {QString(), QStringLiteral("SELECT rowid AS RowKey, Code, Description FROM tblCodes ORDER BY Code")}) {
        SCOPED_TRACE(sql.toStdString());
        ui::DataGrid grid;
        kalto::test::showActive(&grid);
        grid.setRecordSource({w.db, sql, {}, QStringLiteral("tblCodes"), {}, {}});
        ASSERT_EQ(grid.rows(), 2);
        EXPECT_EQ(grid.columnCount(), sql.isEmpty() ? 2 : 3) << "the grid's own key column is not shown";
        grid.setCol(grid.column(QStringLiteral("Description"))->index());
        ASSERT_TRUE(grid.setRow(1));
        grid.column(QStringLiteral("Description"))->setText(sql.isEmpty() ? QStringLiteral("new") : QStringLiteral("newer"));
        EXPECT_TRUE(grid.moveFirst());
        EXPECT_EQ(w.db->scalar(QStringLiteral("SELECT Description FROM tblCodes WHERE Code = 'c'")).toString(),
                  sql.isEmpty() ? "new" : "newer");
        EXPECT_EQ(w.db->scalar(QStringLiteral("SELECT Description FROM tblCodes WHERE Code = 'b'")).toString(), "old");
    }
}

// A report's rows: no base table, nothing to write, every row read at once.
TEST_F(Grid, ReadOnlySourceShowsEveryRowAndTakesNoEntry)
{
    ui::DataGrid grid;
    kalto::test::showActive(&grid);
    int loaded = 0;
    QObject::connect(&grid, &ui::DataGrid::rowLoaded, [&] { ++loaded; });
    grid.setRecordSource({w.db, QStringLiteral("SELECT Horizon, count(*) AS N FROM tblHorizon GROUP BY Horizon ORDER BY Horizon"),
                          {}, {}, {}, {}});
    EXPECT_FALSE(grid.updatable());
    EXPECT_EQ(grid.rows(), 4);
    EXPECT_EQ(loaded, 4);
    EXPECT_EQ(grid.view()->model()->rowCount(), 4) << "no new-row line";
    EXPECT_EQ(grid.cellText(0, 0), "Ae");
    EXPECT_EQ(grid.cellValue(3, 1).toInt(), 1);
    EXPECT_FALSE(grid.column(0)->editable());
    grid.selectRow(0);
    EXPECT_FALSE(grid.deleteSelectedRows());
}

TEST_F(Grid, SourceWithoutTheBaseKeyIsRefused)
{
    ui::DataGrid grid;
    EXPECT_THROW(grid.setRecordSource({w.db, QStringLiteral("SELECT Horizon FROM tblHorizon"), {}, QStringLiteral("tblHorizon"), {}, {}}),
                 db::DbError);
    EXPECT_FALSE(grid.isBound());
}

TEST_F(Grid, PermissionsLocksAndARefusedInsert)
{
    g()->setAllowAddNew(false);
    EXPECT_EQ(g()->view()->model()->rowCount(), 3) << "no new-row line";
    g()->setAllowUpdate(false);
    clickCell(0, "Horizon");
    type(QStringLiteral("x"));
    EXPECT_EQ(g()->cellEditor(), nullptr);
    g()->setAllowUpdate(true);
    g()->setAllowAddNew(true);

    g()->column(QStringLiteral("Roots"))->setLocked(true);
    clickCell(0, "Roots");
    type(QStringLiteral("A"));
    EXPECT_EQ(g()->cellEditor(), nullptr);

    QObject::connect(g(), &ui::DataGrid::beforeInsert, [](bool& cancel) { cancel = true; });
    clickCell(3, "Horizon");
    type(QStringLiteral("x"));
    EXPECT_EQ(g()->cellEditor(), nullptr);
    EXPECT_FALSE(g()->dataChanged());
    EXPECT_EQ(g()->rows(), 3);
}

TEST_F(Grid, CurrentCellChangeIsReported)
{
    QList<QPair<int, int>> changes;
    QObject::connect(g(), &ui::DataGrid::rowColChanged, [&](int row, int column) { changes << qMakePair(row, column); });
    clickCell(1, "Horizon");
    clickCell(1, "Roots");
    clickCell(1, "Roots");
    EXPECT_EQ(changes, (QList<QPair<int, int>>{{0, col("PlotNumber")}, {1, col("Horizon")}}));
}

// The key event comes before the grid acts on it, so that a form can tell the
// Esc that gives up a whole row from the one that gives up a cell.
TEST_F(Grid, EscGivesUpTheCellThenTheRow)
{
    QStringList seen;
    QObject::connect(g(), &ui::DataGrid::keyPressed, [&](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Escape)
            seen << (g()->dataChanged() && !g()->cellEditPending() ? QStringLiteral("row") : QStringLiteral("cell"));
    });
    clickCell(0, "Horizon");
    type(QStringLiteral("zz"));
    key(Qt::Key_Tab);
    type(QStringLiteral("9"));
    key(Qt::Key_Escape);
    EXPECT_EQ(g()->column(QStringLiteral("DepthUpper"))->text(), "0");
    EXPECT_EQ(g()->column(QStringLiteral("Horizon"))->text(), "ZZ");
    key(Qt::Key_Escape);
    EXPECT_EQ(g()->column(QStringLiteral("Horizon"))->text(), "LF");
    EXPECT_FALSE(g()->dataChanged());
    EXPECT_EQ(joined(seen), "cell | row");
}

// Rows keyed from the keyboard alone: Tab past the last column writes the
// row and enters the next one at its first editable cell, a fresh new row
// after the last; Down and Enter on the new row write it and go on to a
// fresh one; Shift+Tab goes back; Tab from the last cell of the untouched
// new row leaves the grid; Alt+Down opens a cell's list.
TEST_F(Grid, RowsAreKeyedOneAfterAnotherFromTheKeyboard)
{
    const auto inGrid = [this] {
        QWidget* f = QApplication::focusWidget();
        return f && (f == g()->view() || g()->isAncestorOf(f));
    };
    clickCell(3, "Horizon");  // the new-row line, nothing typed yet
    key(Qt::Key_Tab);
    EXPECT_TRUE(inGrid()) << "Tab goes on to the next cell of the untouched new row";
    EXPECT_EQ(g()->col(), col("DepthUpper"));
    for (int i = 0; i < 4; ++i)  // Lower, roots, measured, notes
        key(Qt::Key_Tab);
    EXPECT_TRUE(inGrid());
    EXPECT_EQ(g()->col(), col("NotesButton"));
    key(Qt::Key_Tab);
    EXPECT_FALSE(inGrid()) << "past its last cell the keyboard leaves the grid";

    clickCell(3, "Horizon");
    type(QStringLiteral("c"));
    key(Qt::Key_Tab);
    type(QStringLiteral("40"));
    for (int i = 0; i < 5; ++i)  // Lower, roots, measured, notes, past the last
        key(Qt::Key_Tab);
    EXPECT_EQ(stored(QStringLiteral("DepthUpper"), QStringLiteral("C")).toDouble(), 40);
    EXPECT_TRUE(inGrid());
    EXPECT_EQ(g()->rows(), 4);
    EXPECT_EQ(g()->row(), 4) << "a fresh new row";
    EXPECT_EQ(g()->col(), col("Horizon")) << "its first editable cell (the plot is read-only)";

    type(QStringLiteral("d"));
    key(Qt::Key_Down);
    EXPECT_EQ(w.db->scalar(QStringLiteral("SELECT count(*) FROM tblHorizon WHERE Horizon = 'D'")).toInt(), 1);
    EXPECT_EQ(g()->row(), 5);
    EXPECT_EQ(g()->col(), col("Horizon"));
    type(QStringLiteral("e"));
    key(Qt::Key_Return);
    EXPECT_EQ(w.db->scalar(QStringLiteral("SELECT count(*) FROM tblHorizon WHERE Horizon = 'E'")).toInt(), 1);
    EXPECT_EQ(g()->row(), 6);

    // Back: Shift+Tab goes to the cell before (the plot, read-only), then
    // from the first cell to the last cell of the row above.
    key(Qt::Key_Backtab);
    EXPECT_EQ(g()->col(), col("PlotNumber"));
    key(Qt::Key_Backtab);
    EXPECT_EQ(g()->row(), 5);
    EXPECT_EQ(g()->col(), col("NotesButton"));

    // Tab past the last column of a stored row writes it and enters the next.
    clickCell(0, "Measured");  // the click ticks it
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    EXPECT_EQ(g()->row(), 1);
    EXPECT_EQ(g()->col(), col("Horizon"));
    EXPECT_EQ(stored(QStringLiteral("Measured"), QStringLiteral("LF")).toInt(), -1);

    // Alt+Down opens the list of a drop-down cell.
    clickCell(1, "Roots");
    key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(g()->cellEditor(), nullptr);
    auto* popup = g()->cellEditor()->parentWidget()->findChild<ui::ListPopup*>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
}

// The table entry tool's way: a grid without columns of its own, remade at
// every binding; its set-up puts an unbound "Plot Number" column in front that
// offers the project's plots, and the row check moves a horizon to the plot
// picked there.
TEST_F(Grid, AutoColumnsWithAPlotNumberColumnInFront)
{
    ui::DataGrid grid;
    kalto::test::showActive(&grid);
    ui::DropDown plots;
    plots.setColumns({QStringLiteral("PlotNumber"), QStringLiteral("PlotID")});
    for (const db::Row& r : w.db->query(QStringLiteral("SELECT PlotNumber, PlotID FROM tblPlot ORDER BY PlotNumber")))
        plots.addItem(r[0].toString() + u'\t' + r[1].toString());
    QObject::connect(&grid, &ui::DataGrid::initColumnProps, [&] {
        grid.insertColumn(0, QStringLiteral("Plot Number"), QStringLiteral("Plot Number"))->setDropDown(&plots);
        grid.column(QStringLiteral("PlotNumber"))->setVisible(false);
        grid.column(QStringLiteral("PlotID"))->setVisible(false);
    });
    QObject::connect(&grid, &ui::DataGrid::rowLoaded, [&] {
        grid.column(QStringLiteral("Plot Number"))->setText(grid.column(QStringLiteral("PlotNumber"))->text());
    });
    QObject::connect(&grid, &ui::DataGrid::beforeUpdate, [&](bool&) {
        if (grid.column(QStringLiteral("Plot Number"))->dataChanged())
            grid.column(QStringLiteral("PlotID"))->setValue(plots.columnText(1));
    });
    ui::RecordSource source{w.db,
                            QStringLiteral("SELECT tblPlot.PlotNumber, tblHorizon.* FROM tblPlot INNER JOIN tblHorizon"
                                           " ON tblPlot.PlotID = tblHorizon.PlotID ORDER BY tblPlot.PlotNumber, DepthUpper"),
                            {}, QStringLiteral("tblHorizon"), {}, {}};
    grid.setRecordSource(source);
    grid.setRecordSource(source);
    ASSERT_EQ(grid.columnCount(), 10) << "the column put in front does not pile up";
    EXPECT_EQ(grid.column(0)->name(), "Plot Number");
    EXPECT_EQ(grid.cellText(0, 0), "P1");

    clickCell(&grid, 0, 0);
    type(QStringLiteral("P2"));
    key(Qt::Key_Down);
    EXPECT_EQ(w.db->scalar(QStringLiteral("SELECT PlotID FROM tblHorizon WHERE Horizon = 'LF'")).toLongLong(), w.plot2);
    EXPECT_EQ(grid.cellText(0, grid.column(QStringLiteral("PlotNumber"))->index()), "P2") << "read back through the join";
}

// --- Drop-downs in cells -------------------------------------------------------------

TEST_F(Grid, DropDownColumnOffersItsRowsAndValidatesTheList)
{
    clickCell(2, "Roots");
    key(Qt::Key_F4);
    ASSERT_NE(g()->cellEditor(), nullptr);
    auto* popup = g()->cellEditor()->parentWidget()->findChild<ui::ListPopup*>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    QTableView* list = popup->view();
    EXPECT_EQ(list->model()->rowCount(), 6);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(3, 0)).center());
    EXPECT_EQ(g()->column(QStringLiteral("Roots"))->text(), "P");
    EXPECT_EQ(w.ddwnRoots->row(), 3) << "the pick is the drop-down's current row";
    key(Qt::Key_Tab);
    EXPECT_TRUE(w.log.contains("validateList dwnRootsAB P"));
    EXPECT_TRUE(w.log.contains("afterColUpdate Roots"));
    EXPECT_TRUE(g()->column(QStringLiteral("Roots"))->isItemInList());

    // A code not in the list is refused while validation is on ...
    w.log.clear();
    clickCell(1, "Roots");  // leaves row 2, which is written
    type(QStringLiteral("Q"));
    key(Qt::Key_Tab);
    EXPECT_NE(g()->cellEditor(), nullptr) << "the user stays in the cell";
    EXPECT_EQ(g()->col(), col("Roots"));
    EXPECT_FALSE(w.log.contains("afterColUpdate Roots"));
    EXPECT_FALSE(w.log.join(u' ').contains("beforeColUpdate")) << "a refused list entry goes no further";

    // ... and taken when it is off.
    w.validationOn = false;
    key(Qt::Key_Tab);
    EXPECT_EQ(g()->cellEditor(), nullptr);
    EXPECT_EQ(g()->column(QStringLiteral("Roots"))->text(), "Q");
    EXPECT_FALSE(g()->column(QStringLiteral("Roots"))->isItemInList());
    EXPECT_EQ(stored(QStringLiteral("Roots"), QStringLiteral("Bm")).toString(), "P");
}

TEST_F(Grid, SpeciesDropDownMatchesCaseExactly)
{
    w.loadTreeShrub({QStringLiteral("Fd:10::")});
    ui::DataGrid* tree = w.grdTree;
    clickCell(tree, 1, 0);  // the new-row line
    type(QStringLiteral("sw"));
    key(Qt::Key_Tab);
    EXPECT_NE(tree->cellEditor(), nullptr) << "\"sw\" is not \"Sw\"";
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    type(QStringLiteral("Sw"));
    key(Qt::Key_Tab);
    EXPECT_EQ(tree->cellEditor(), nullptr);
    EXPECT_EQ(tree->column(QStringLiteral("Species"))->text(), "Sw");
    EXPECT_EQ(w.ddwnSpecies->columnText(2), "white spruce") << "the entry typed is the drop-down's current row";
}

// --- Selection and delete ------------------------------------------------------------

TEST_F(Grid, DeleteRemovesTheSelectedRows)
{
    QHeaderView* selectors = g()->view()->verticalHeader();
    const auto clickSelector = [&](int row, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, mods,
                          QPoint(selectors->width() / 2, selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2));
    };
    clickSelector(0, {});
    clickSelector(2, Qt::ControlModifier);
    EXPECT_EQ(g()->selectedRows(), QList<int>({0, 2}));

    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbNo);
        key(Qt::Key_Delete);
    }
    EXPECT_EQ(g()->rows(), 3) << "No keeps the rows";
    EXPECT_EQ(w.deletedRows, QList<int>({0, 2}));

    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        key(Qt::Key_Delete);
    }
    EXPECT_EQ(g()->rows(), 1);
    EXPECT_EQ(g()->cellText(0, col("Horizon")), "Ah");
    EXPECT_EQ(w.db->scalar(QStringLiteral("SELECT count(*) FROM tblHorizon WHERE PlotID = ?"), {w.plot1}).toInt(), 1);
    EXPECT_TRUE(w.log.contains("afterDelete"));
    EXPECT_TRUE(g()->selectedRows().isEmpty());
}

TEST_F(Grid, DeleteIsRefusedWithoutPermission)
{
    g()->setAllowDelete(false);
    g()->selectRow(1);
    key(Qt::Key_Delete);
    EXPECT_EQ(g()->rows(), 3);
    EXPECT_FALSE(w.log.contains("beforeDelete"));
}

// --- Buttons, check boxes, headers ------------------------------------------------

TEST_F(Grid, ButtonCellRaisesItsEventAndTheCommentIsWritten)
{
    {
        ui::TestScript script;
        script.answerInput(QStringLiteral("stony"));
        clickCell(0, "NotesButton");
    }
    EXPECT_TRUE(w.log.contains("buttonClicked NotesButton"));
    EXPECT_EQ(g()->column(QStringLiteral("NotesButton"))->text(), "Y");
    EXPECT_TRUE(g()->updateRow());
    EXPECT_EQ(stored(QStringLiteral("Comment"), QStringLiteral("LF")).toString(), "stony");
}

TEST_F(Grid, CheckBoxCellTogglesYesNo)
{
    clickCell(1, "Measured");
    EXPECT_EQ(g()->column(QStringLiteral("Measured"))->value().toInt(), -1);
    EXPECT_TRUE(g()->dataChanged());
    key(Qt::Key_Space);
    key(Qt::Key_Space);
    key(Qt::Key_Up);
    EXPECT_EQ(stored(QStringLiteral("Measured"), QStringLiteral("Ah")).toInt(), -1);
}

TEST_F(Grid, HeaderAndGroupHeaderClicks)
{
    auto* h = static_cast<QHeaderView*>(g()->header());
    QWidget* header = h->viewport();
    const QRect depth = g()->groupHeaderRect(1);
    ASSERT_TRUE(depth.isValid());
    // A quarter into the group: its middle is the edge between two columns.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(depth.left() + depth.width() / 4, depth.center().y()));
    const int x = h->sectionViewportPosition(col("Roots")) + h->sectionSize(col("Roots")) / 2;
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(x, header->height() * 3 / 4));
    w.log.removeAll(QStringLiteral("grid gotFocus"));
    EXPECT_EQ(joined(w.log), joined(QStringList({"groupHeadClicked Depth", QStringLiteral("headClicked %1").arg(col("Roots"))})));
}

// --- Row cursor, rebinding, many rows -------------------------------------------

TEST_F(Grid, ProgramWalksTheRowsAndWritesCellsByName)
{
    QStringList horizons;
    g()->moveFirst();
    for (int i = 0; i < g()->rows(); ++i, g()->moveNext())
        horizons << g()->column(QStringLiteral("Horizon"))->text();
    EXPECT_EQ(joined(horizons), joined(QStringList({"LF", "Ah", "Bm"})));
    EXPECT_TRUE(g()->eof());

    g()->setRow(1);
    g()->column(QStringLiteral("Roots"))->setValue(QStringLiteral("A"));
    EXPECT_TRUE(g()->dataChanged());
    g()->moveNext();  // leaving writes
    EXPECT_EQ(stored(QStringLiteral("Roots"), QStringLiteral("Ah")).toString(), "A");
}

// What the notes window does: a cell set by its column's name, also a hidden
// one; on the new-row line it begins a new row.
TEST_F(Grid, CellTextSetByColumnNameIsWrittenWithTheRow)
{
    g()->setRow(1);
    EXPECT_FALSE(g()->setCellText(QStringLiteral("Remarks"), QStringLiteral("x"))) << "no column has that name";
    EXPECT_FALSE(g()->dataChanged());
    EXPECT_TRUE(g()->setCellText(QStringLiteral("comment"), QStringLiteral("stony")));
    EXPECT_EQ(g()->column(QStringLiteral("Comment"))->text(), "stony");
    EXPECT_EQ(stored(QStringLiteral("Comment"), QStringLiteral("Ah")).toString(), "dark") << "kept until the row is left";
    g()->moveNext();
    EXPECT_EQ(stored(QStringLiteral("Comment"), QStringLiteral("Ah")).toString(), "stony");

    g()->setRow(g()->rows());  // the new-row line
    w.log.clear();
    EXPECT_TRUE(g()->setCellText(QStringLiteral("Horizon"), QStringLiteral("C")));
    EXPECT_EQ(w.log.value(0), "beforeInsert");
    EXPECT_TRUE(g()->updateRow());
    EXPECT_EQ(g()->rows(), 4);
    EXPECT_EQ(w.db->scalar(QStringLiteral("SELECT count(*) FROM tblHorizon WHERE Horizon = 'C' AND PlotID = ?"), {w.plot1}).toInt(), 1);
}

TEST_F(Grid, RebindingWritesTheChangedRowFirst)
{
    clickCell(0, "DepthLower");
    type(QStringLiteral("6"));
    key(Qt::Key_Tab);
    w.loadHorizons(w.plot2);
    EXPECT_EQ(stored(QStringLiteral("DepthLower"), QStringLiteral("LF")).toDouble(), 6);
    EXPECT_EQ(stored(QStringLiteral("PlotID"), QStringLiteral("LF")).toLongLong(), w.plot1) << "on the plot it was typed on";
    EXPECT_EQ(g()->cellText(0, col("Horizon")), "Ae");
}

// The keys are read at once, the rows only as they are shown or walked.
TEST_F(Grid, ManyRowsAreReadOnlyAsNeeded)
{
    {
        db::Transaction t(*w.db);
        for (int i = 0; i < 20000; ++i)
            w.db->execute(QStringLiteral("INSERT INTO tblHorizon (PlotID, Horizon, DepthUpper) VALUES (?, ?, ?)"),
                          {w.plot2, QStringLiteral("H%1").arg(i), i});
        t.commit();
    }
    int loaded = 0;
    QObject::connect(g(), &ui::DataGrid::rowLoaded, [&] { ++loaded; });
    w.loadHorizons(w.plot2);
    QApplication::processEvents();
    EXPECT_EQ(g()->rows(), 20001);
    EXPECT_LE(loaded, 200);
    EXPECT_TRUE(g()->setRow(15000));
    EXPECT_EQ(g()->column(QStringLiteral("Horizon"))->text(), "H14999");
    EXPECT_TRUE(g()->moveLast());
    EXPECT_EQ(g()->column(QStringLiteral("Horizon"))->text(), "H19999");
    EXPECT_LE(loaded, 400);
}

// --- Printing -------------------------------------------------------------------------

TEST_F(Grid, PrintingAsksForItsSettingsAndPrintsEveryRow)
{
    QTemporaryDir dir;
    QStringList headers;
    QObject::connect(g(), &ui::DataGrid::printBegin, [&](ui::PrintSettings& s) {
        s.pageHeader = QStringLiteral("Project: Coast: Page <page number>");
        headers << s.fontName;
    });
    g()->printSettings().headerFontName = QStringLiteral("Times New Roman");
    g()->printSettings().fontName = QStringLiteral("Arial");
    {
        QPdfWriter pdf(dir.filePath(QStringLiteral("few.pdf")));
        EXPECT_EQ(g()->print(&pdf), 1);
    }
    {
        db::Transaction t(*w.db);
        for (int i = 0; i < 300; ++i)
            w.db->execute(QStringLiteral("INSERT INTO tblHorizon (PlotID, Horizon) VALUES (?, 'x')"), {w.plot1});
        t.commit();
    }
    w.loadHorizons(w.plot1);
    QPdfWriter pdf(dir.filePath(QStringLiteral("many.pdf")));
    EXPECT_GT(g()->print(&pdf), 1);
    EXPECT_EQ(joined(headers), joined(QStringList({"Arial", "Arial"})));
    EXPECT_EQ(g()->printSettings().headerFontName, "Times New Roman") << "the grid keeps its print fonts";
}

// --- Unbound grid ---------------------------------------------------------------------

TEST_F(Grid, UnboundRowsComeAsTextWithTheirSeparator)
{
    ui::DataGrid* tree = w.grdTree;
    w.loadTreeShrub({QStringLiteral("Fd:10:5:Y"), QStringLiteral("Sw::3:"), QStringLiteral("Sx")});
    ASSERT_EQ(tree->rows(), 3);
    EXPECT_EQ(tree->cellText(0, 1), "10");
    EXPECT_EQ(tree->cellText(0, 3), "Y");
    EXPECT_EQ(tree->cellText(1, 1), "");
    EXPECT_EQ(tree->cellText(2, 2), "") << "missing cells are empty";
    EXPECT_EQ(w.log.filter(QStringLiteral("tree rowLoaded")).size(), 3);
    EXPECT_TRUE(tree->redraw());
    tree->removeAll();
    EXPECT_EQ(tree->rows(), 0);
}

TEST_F(Grid, UnboundRowKnowsWhichCellsChanged)
{
    ui::DataGrid* tree = w.grdTree;
    w.loadTreeShrub({QStringLiteral("Fd:10:5:"), QStringLiteral("Sw:1:3:")});
    w.log.clear();
    tree->moveFirst();
    tree->column(QStringLiteral("A2"))->setText(QStringLiteral("7"));
    EXPECT_TRUE(tree->column(QStringLiteral("A2"))->dataChanged());
    EXPECT_FALSE(tree->column(QStringLiteral("A1"))->dataChanged());
    tree->moveNext();
    EXPECT_EQ(joined(w.log.filter(QStringLiteral("tree beforeUpdate"))), joined(QStringList({"tree beforeUpdate Fd changed:A2"})));
    EXPECT_EQ(tree->cellText(0, 2), "7");
    EXPECT_FALSE(tree->column(QStringLiteral("A2"))->dataChanged()) << "the next row starts unchanged";
}

TEST_F(Grid, UnboundNewRowIsKeptOrAbandoned)
{
    ui::DataGrid* tree = w.grdTree;
    w.loadTreeShrub({QStringLiteral("Fd:10::")});
    clickCell(tree, 1, 0);
    type(QStringLiteral("Sx"));
    key(Qt::Key_Tab);
    type(QStringLiteral("20"));
    key(Qt::Key_Up);
    ASSERT_EQ(tree->rows(), 2);
    EXPECT_EQ(tree->cellText(1, 0), "Sx");
    EXPECT_EQ(tree->cellText(1, 1), "20");

    // A row begun and given up with Esc leaves nothing.
    w.log.clear();
    clickCell(tree, 2, 1);
    type(QStringLiteral("5"));
    key(Qt::Key_Tab);
    EXPECT_TRUE(tree->dataChanged());
    EXPECT_TRUE(tree->isAddRow());
    key(Qt::Key_Escape);
    EXPECT_FALSE(tree->dataChanged());
    key(Qt::Key_Up);
    EXPECT_EQ(tree->rows(), 2);
    EXPECT_TRUE(w.log.filter(QStringLiteral("tree beforeUpdate")).isEmpty());
}

TEST_F(Grid, UnboundRowRefusedByItsHandlerStays)
{
    ui::DataGrid* tree = w.grdTree;
    w.loadTreeShrub({});
    clickCell(tree, 0, 1);
    type(QStringLiteral("5"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        w.txtOther->setFocus();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please enter a Species first.");
    }
    EXPECT_EQ(tree->rows(), 0);
    EXPECT_TRUE(tree->dataChanged());
    EXPECT_EQ(tree->column(QStringLiteral("A1"))->text(), "5");
}

TEST_F(Grid, ColumnInsertedInFrontShiftsTheCells)
{
    ui::DataGrid* tree = w.grdTree;
    w.loadTreeShrub({QStringLiteral("Fd:10:5:")});
    ui::GridColumn* plot = tree->insertColumn(0, QStringLiteral("Plot Number"));
    EXPECT_EQ(plot->index(), 0);
    EXPECT_EQ(tree->column(QStringLiteral("Species"))->index(), 1);
    EXPECT_EQ(tree->cellText(0, 1), "Fd");
    EXPECT_EQ(tree->cellText(0, 0), "");
    EXPECT_EQ(tree->view()->model()->headerData(0, Qt::Horizontal).toString(), "Plot Number");
}

TEST(UiFormat, NumberFormats)
{
    const std::tuple<QVariant, const char*, const char*> cases[] = {
        {19.156646, "##0.000", "19.157"}, {0.5, "##0.000", "0.500"},   {-2.0, "##0.000", "-2.000"},
        {13.4, "###0.0#", "13.4"},        {13.456, "###0.0#", "13.46"}, {13, "###0.0#", "13.0"},
        {QStringLiteral("12.25"), "###0.0#", "12.25"}, {QStringLiteral("abc"), "##0.000", "abc"},
        {QVariant(), "##0.000", ""},      {2.5, "", "2.5"},              {0.125, "#.##", ".13"},
    };
    for (const auto& [value, format, shown] : cases) {
        SCOPED_TRACE(format);
        EXPECT_EQ(ui::formatNumber(value, QString::fromLatin1(format)), QString::fromLatin1(shown));
    }
}

}  // namespace
