// The compact cells of a report grid: every cell reads back as it was put
// in (Null told from empty text, non-ASCII text, TAB and line breaks) however
// the column holds it (one, two or four bytes a row, texts shared or not),
// and a grid given such cells shows, edits, deletes and takes rows as a grid
// of ordinary rows does.
#include "platform/ui/CellStore.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Ui.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace kalto::ui {
namespace {

using Cell = std::optional<QString>;  // none: Null

Cell cellOf(const CellStore& store, int row, int column)
{
    if (store.isNull(row, column))
        return std::nullopt;
    return store.text(row, column);
}

TEST(CellStore, EveryCellReadsBackAsItWasPutIn)
{
    // Columns of a few texts in runs, texts repeated far apart, more distinct
    // texts than one and two bytes count, and all different (past the limit
    // on looking texts up).
    const struct {
        const char* what;
        int rows;
        std::function<Cell(int)> cell;
    } cases[] = {
        {"runs, Null and empty text", 1000,
         [](int r) -> Cell {
             if (r % 7 == 3)
                 return std::nullopt;
             if (r % 11 == 5)
                 return QString(u""_qs);
             return QStringLiteral("Zone %1").arg(r / 50);
         }},
        {"non-ASCII, TAB and line breaks repeated far apart", 3000,
         [](int r) -> Cell {
             const QString texts[] = {QStringLiteral("Äb\tcd"), QStringLiteral("line\r\nbreak"),
                                      QStringLiteral("日本"), QStringLiteral("\u00e9t\u00e9")};
             return texts[r % 4] + QString::number(r % 5);
         }},
        {"over 255 and 65,535 distinct texts", 70000,
         [](int r) -> Cell { return QString::number(r * 3 % 70001); }},
        {"all different, past the lookup limit", 140000,
         [](int r) -> Cell { return r % 2 ? QString::number(r) : QStringLiteral("P") + QString::number(r); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CellStore store(2);
        for (int r = 0; r < c.rows; ++r) {
            const Cell cell = c.cell(r);
            if (cell)
                store.appendText(0, *cell);
            else
                store.appendNull(0);
            store.appendText(1, QString::number(r % 3));
            store.endRow();
        }
        store.finish();
        ASSERT_EQ(store.rowCount(), c.rows);
        int wrong = 0;
        for (int r = 0; r < c.rows && wrong < 5; ++r) {
            const Cell expected = c.cell(r);
            const Cell read = cellOf(store, r, 0);
            if (read != expected || (read && read->isNull()) || store.text(r, 1) != QString::number(r % 3)) {
                ++wrong;
                ADD_FAILURE() << "row " << r << ": " << (read ? read->toStdString() : "<Null>") << " for "
                              << (expected ? expected->toStdString() : "<Null>");
            }
        }
        EXPECT_TRUE(store.text(c.rows, 0).isNull()) << "past the last row";
    }
}

TEST(CellStore, RewrittenColumnKeepsNullAndEmptyCells)
{
    CellStore store(1);
    const Cell cells[] = {QStringLiteral("2.5"), std::nullopt, QString(u""_qs), QStringLiteral("2.5"),
                          QStringLiteral("10")};
    for (const Cell& cell : cells) {
        if (cell)
            store.appendText(0, *cell);
        else
            store.appendNull(0);
        store.endRow();
    }
    store.finish();
    store.rewriteColumn(0, [](const QString& text) { return QStringLiteral("<%1>").arg(text); });
    const Cell expected[] = {QStringLiteral("<2.5>"), std::nullopt, QString(u""_qs), QStringLiteral("<2.5>"),
                             QStringLiteral("<10>")};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(cellOf(store, r, 0), expected[r]) << "row " << r;
}

class CellGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.replaceColumns({{QStringLiteral("Plot"), 1000, {}}, {QStringLiteral("Cover"), 1000, {}}});
        CellStore cells(2);
        for (const char* plot : {"P1", "P2", "P3"}) {
            cells.appendText(0, QString::fromLatin1(plot));
            cells.appendNull(1);
            cells.endRow();
        }
        grid.setCells(std::move(cells));
    }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < grid.rows(); ++r)
            out << (grid.cellValue(r, c).toString().isNull() ? QStringLiteral("~") : grid.cellValue(r, c).toString());
        return out;
    }
    DataGrid grid;
};

TEST_F(CellGrid, RowsGivenWholeAreShownEditedAddedToAndDeletedAsOrdinaryRows)
{
    ASSERT_EQ(grid.rows(), 3);
    EXPECT_EQ(column(0), (QStringList{"P1", "P2", "P3"}));
    EXPECT_EQ(column(1), (QStringList{"~", "~", "~"}));
    EXPECT_EQ(grid.cellText(1, 0), "P2");

    // Typed into and written: only that cell changes.
    ASSERT_TRUE(grid.setRow(1));
    ASSERT_TRUE(grid.setCellText(QStringLiteral("Cover"), QStringLiteral("40")));
    ASSERT_TRUE(grid.updateRow());
    EXPECT_EQ(column(1), (QStringList{"~", "40", "~"}));
    EXPECT_EQ(column(0), (QStringList{"P1", "P2", "P3"}));

    grid.addRow({QStringLiteral("P4"), QStringLiteral("5")});
    EXPECT_EQ(column(0), (QStringList{"P1", "P2", "P3", "P4"}));

    // A fresh grid of cells, its middle row deleted.
    SetUp();
    grid.selectRow(1);
    {
        TestScript script;
        script.answerMsgBox(vbYes);
        ASSERT_TRUE(grid.deleteSelectedRows());
    }
    EXPECT_EQ(column(0), (QStringList{"P1", "P3"}));
}

}  // namespace
}  // namespace kalto::ui
