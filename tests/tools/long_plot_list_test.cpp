// The Table Entry Tool's plot list over a project of many plots: dropped
// down in a cell it reads the rows it shows, while a screen reader hears
// the whole count; what is typed into it is found over the whole list, its
// last row is reached by the keys, and the row picked goes into the cell.
#include "TableEntryFixture.h"

#include "platform/ui/DataGrid.h"
#include "support/PlainConnection.h"
#include "tools/TableEntryTool.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

using namespace kalto;

namespace kalto::test {
namespace {

constexpr int kPlots = 2000;

// The rows statements of the connection return to the program while this
// lives.
class RowsReturned {
public:
    explicit RowsReturned(db::Database& db) : m_db(db.handle())
    {
        sqlite3_trace_v2(
            m_db, SQLITE_TRACE_ROW,
            [](unsigned, void* self, void*, void*) {
                ++static_cast<RowsReturned*>(self)->m_rows;
                return 0;
            },
            this);
    }
    ~RowsReturned() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    int rows() const { return m_rows; }

private:
    sqlite3* m_db;
    int m_rows = 0;
};

class LongPlotList : public TableEntryTest {
protected:
    void SetUp() override
    {
        TableEntryTest::SetUp();
        if (HasFatalFailure())
            return;
        open()->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) SELECT 7, 'Q' || "
                                       "substr('0000' || i, -4), CASE WHEN i % 9 = 0 THEN -1 ELSE 0 END FROM n")
                            .arg(kPlots));
    }

    // The place of the plot of that number in the list's order.
    int placeOf(const QString& number) const
    {
        return PlainConnection(databasePath)
            .answer(QStringLiteral("SELECT count(*) FROM tblPlotData WHERE ProjectID = 7 AND PlotNumber < '%1'").arg(number))
            .toInt();
    }
};

}  // namespace

TEST_F(LongPlotList, TheListReadsTheRowsItShowsAndFindsWhatIsTypedOverThemAll)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mineral Horizons"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    ui::GridColumn* column = grid->column(QStringLiteral("Plot Number"));
    ASSERT_NE(column, nullptr);
    clickCell(grid, grid->rows(), column->index());
    keyIn(Qt::Key_F2);
    ASSERT_TRUE(grid->isEditing());
    ASSERT_TRUE(gUserDatabase);
    RowsReturned returned(*gUserDatabase);
    keyIn(Qt::Key_Down, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the list dropped down";
    auto* view = popup->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    const int rows = kPlots + 3;
    EXPECT_LE(returned.rows(), 200) << "the rows shown read, not the list whole";
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(table && table->tableInterface());
    EXPECT_EQ(table->tableInterface()->rowCount(), rows) << "the count a screen reader hears is whole";

    const struct {
        const char* typed;
        QString row;  // the number of the row it goes to
    } typing[] = {
        {"q15", QStringLiteral("Q1500")},
        {"Q0", QStringLiteral("Q0001")},   // round to the first
        {"p3", QStringLiteral("P3")},
        {"q1999", QStringLiteral("Q1999")},
    };
    for (const auto& t : typing) {
        SCOPED_TRACE(t.typed);
        QTest::keyClicks(view, QString::fromLatin1(t.typed));
        EXPECT_EQ(view->currentIndex().row(), placeOf(t.row));
        EXPECT_EQ(view->model()->index(view->currentIndex().row(), 0).data().toString(), t.row);
        // What was typed is forgotten after a pause.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
    }
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->currentIndex().row(), rows - 1);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Q%1").arg(kPlots));
    EXPECT_LE(returned.rows(), 600) << "the rows passed by the keys read, not the list whole";
}

}  // namespace kalto::test
