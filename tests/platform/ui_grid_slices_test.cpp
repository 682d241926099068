// A bound grid over more rows than it reads keys for at binding (forty, more
// than it shows, here): the rows it counts, walks and shows once the rest are read
// are those a grid reading every key at once shows, also after rows were
// written or deleted while the rest were unread.

#include "platform/ui/Ui.h"
#include "ui_test_window.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using kalto::test::ControlsTestWindow;
namespace ui = kalto::ui;
namespace db = kalto::db;

namespace {

constexpr int kSlice = 40;  // more than the grid shows at once
constexpr int kAdded = 300;
constexpr int kRows = kAdded + 1;  // the plot's own row "Ae" at depth 0 first

class SlicedGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        kalto::test::showActive(&w);
        db::Transaction t(*w.db);
        for (int i = 1; i <= kAdded; ++i)
            w.db->execute(QStringLiteral("INSERT INTO tblHorizon (PlotID, Horizon, DepthUpper) VALUES (?, ?, ?)"),
                          {w.plot2, QStringLiteral("H%1").arg(i), i});
        t.commit();
    }

    ui::DataGrid* g() const { return w.grdHorizon; }
    void bind(int slice)
    {
        g()->setKeySlice(slice);
        w.loadHorizons(w.plot2);
        QApplication::processEvents();
    }
    QList<qint64> keys() const
    {
        QList<qint64> out;
        for (int r = 0; r < g()->rows(); ++r)
            out << g()->rowKey(r);
        return out;
    }
    QList<qint64> storedOrder() const
    {
        QList<qint64> out;
        for (const db::Row& row : w.db->query(QStringLiteral("SELECT HorizonID FROM tblHorizon WHERE PlotID = ? ORDER BY DepthUpper"),
                                              {w.plot2}))
            out << row[0].toLongLong();
        return out;
    }
    int shownRows() const { return g()->view()->model()->rowCount(); }
    int spokenRows() const
    {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(g()->view());
        return table && table->tableInterface() ? table->tableInterface()->rowCount() : -1;
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(QApplication::focusWidget(), k, mods); }
    void clickCell(int row, const char* name)
    {
        const int col = g()->column(QString::fromLatin1(name))->index();
        QTest::mouseClick(g()->view()->viewport(), Qt::LeftButton, {}, g()->cellRect(row, col).center());
    }
    // Typed into the cell clicked, then Tab to leave it.
    void typeInto(int row, const char* column, const QString& text)
    {
        clickCell(row, column);
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        key(Qt::Key_Tab);
    }

    ControlsTestWindow w;
};

}  // namespace

// Ctrl+End from the first screen goes to the last of all the rows; the
// rows, the view's lines (the new-row line under the last row), the
// scroll bar's end and a screen reader's count are those of every key.
TEST_F(SlicedGrid, CtrlEndGoesToTheLastOfAllRowsAndEveryCountFollows)
{
    bind(kSlice);
    ASSERT_LT(shownRows(), kRows) << "the rest unread at binding";
    g()->view()->setFocus();
    clickCell(0, "Horizon");
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g()->row(), kRows) << "the new-row line after the last row";
    EXPECT_EQ(g()->rows(), kRows);
    EXPECT_EQ(shownRows(), kRows + 1);
    EXPECT_EQ(spokenRows(), kRows + 1);
    EXPECT_EQ(keys(), storedOrder());
    key(Qt::Key_Up);
    EXPECT_EQ(g()->column(QStringLiteral("Horizon"))->text(), QStringLiteral("H%1").arg(kAdded));

    // The program's walk and count read the rest as well.
    bind(kSlice);
    EXPECT_TRUE(g()->moveLast());
    EXPECT_EQ(g()->row(), kRows - 1);
    EXPECT_EQ(g()->column(QStringLiteral("Horizon"))->text(), QStringLiteral("H%1").arg(kAdded));
    bind(kSlice);
    int walked = 0;
    for (g()->moveFirst(); !g()->eof(); g()->moveNext())
        ++walked;
    EXPECT_EQ(walked, kRows);
    EXPECT_EQ(shownRows(), kRows + 1);

    // A screen reader asking is told the whole count, never the stretch read.
    bind(kSlice);
    ASSERT_LT(shownRows(), kRows);
    EXPECT_EQ(spokenRows(), kRows + 1);
}

// Down from the last row read goes on to the next row, and the scroll bar
// taken to its end reaches the last of all rows and the new-row line.
TEST_F(SlicedGrid, KeysAndTheScrollBarGoOnPastTheRowsRead)
{
    bind(kSlice);
    g()->view()->setFocus();
    clickCell(0, "Horizon");
    const int held = shownRows();
    ASSERT_LT(held, kRows);
    for (int i = 0; i < held + 2; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(g()->row(), held + 2);
    EXPECT_EQ(g()->column(QStringLiteral("Horizon"))->text(), QStringLiteral("H%1").arg(held + 2));  // "Ae" first

    bind(kSlice);
    ASSERT_LT(shownRows(), kRows);
    QScrollBar* bar = g()->view()->verticalScrollBar();
    for (int i = 0; i < 20 && shownRows() < kRows + 1; ++i) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    EXPECT_EQ(shownRows(), kRows + 1) << "every row and the new-row line";
    EXPECT_EQ(keys(), storedOrder());
}

// A row written or deleted while the rest are unread: the rest, read after,
// neither repeat the written row (which keeps its place, as in a grid that
// read every key) nor bring back the deleted one; a new row typed goes in
// after the last of all.
TEST_F(SlicedGrid, RowsWrittenOrDeletedWhileTheRestAreUnreadAreCountedOnce)
{
    const QList<qint64> before = storedOrder();
    bind(kSlice);
    g()->view()->setFocus();
    // The second row's depth typed over: stored, it sorts after every other row.
    typeInto(1, "DepthUpper", QStringLiteral("499"));
    clickCell(2, "Horizon");
    EXPECT_EQ(w.db->scalar(QStringLiteral("SELECT DepthUpper FROM tblHorizon WHERE HorizonID = ?"), {before[1]}).toInt(), 499);
    // The third row deleted.
    g()->selectRow(2);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        EXPECT_TRUE(g()->deleteSelectedRows());
    }
    ASSERT_LT(shownRows(), kRows) << "the rest still unread";

    QList<qint64> expected = before;
    expected.removeAt(2);
    EXPECT_EQ(keys(), expected);
    EXPECT_EQ(g()->rows(), kRows - 1);
    EXPECT_EQ(shownRows(), kRows);

    // A new row after the last.
    key(Qt::Key_End, Qt::ControlModifier);
    typeInto(kRows - 1, "Horizon", QStringLiteral("Z"));
    key(Qt::Key_Up);
    EXPECT_EQ(g()->rows(), kRows);
    EXPECT_EQ(g()->cellText(kRows - 1, g()->column(QStringLiteral("Horizon"))->index()), "Z");
    EXPECT_EQ(w.db->scalar(QStringLiteral("SELECT count(*) FROM tblHorizon WHERE PlotID = ?"), {w.plot2}).toInt(), kRows);
}
