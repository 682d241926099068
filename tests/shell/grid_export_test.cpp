// What the grid exports make of one or two grids: the text file's lines and
// the workbook's blocks, read back from the file written.
#include "platform/ui/DataGrid.h"
#include "shell/GridCommands.h"
#include "support/WorkbookReader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kalto::test {
namespace {

struct GridContent {
    QStringList captions;
    QStringList rows;  // TAB-separated values
    int hiddenColumn = -1;
};

std::unique_ptr<ui::DataGrid> makeGrid(const GridContent& content)
{
    auto grid = std::make_unique<ui::DataGrid>();
    std::vector<ui::DataGrid::ColumnSpec> columns;
    for (const QString& caption : content.captions)
        columns.push_back({caption, 1000, {}});
    grid->replaceColumns(columns);
    if (content.hiddenColumn >= 0)
        grid->column(content.hiddenColumn)->setVisible(false);
    for (const QString& row : content.rows)
        grid->addItem(row);
    return grid;
}

TEST(GridExport, OneAndTwoGridsGiveTheirBlocksInTheFileAndTheSheet)
{
    const GridContent none;
    const GridContent three{{"Plot", "Note", "Cover"}, {"P1\t\t5", "P2\ta,b\t7"}, 1};
    const GridContent odd{{"Say, what", "Text"}, {"say \"hi\"\tone\ntwo", "plain\tcr\rhere"}};
    const GridContent top{{"PlotNumber", "Zone"}, {"P1\tZA", "P2\tZB"}};
    const GridContent bottom{{"Species", "Cover", "Layer"}, {"PSEUMEN\t30\tA"}};
    const struct {
        const char* what;
        GridContent top, bottom;
        QByteArray text;
        std::vector<QStringList> sheetRows;
    } cases[] = {
        {"three columns and two rows; an empty cell, a hidden column, a comma", three, none,
         "Plot,Note,Cover,\r\nP1,,5,\r\nP2,\"a,b\",7,\r\n",
         {{"Plot", "Note", "Cover"}, {"P1", "", "5"}, {"P2", "a,b", "7"}}},
        {"quotation marks and line breaks stay in one column", odd, none,
         "\"Say, what\",Text,\r\n\"say \"\"hi\"\"\",\"one\ntwo\",\r\nplain,\"cr\rhere\",\r\n",
         {{"Say, what", "Text"}, {"say \"hi\"", "one\ntwo"}, {"plain", "cr\rhere"}}},
        {"both grids: the bottom block right after the top one", top, bottom,
         "PlotNumber,Zone,\r\nP1,ZA,\r\nP2,ZB,\r\nSpecies,Cover,Layer,\r\nPSEUMEN,30,A,\r\n",
         {{"PlotNumber", "Zone"}, {"P1", "ZA"}, {"P2", "ZB"}, {"Species", "Cover", "Layer"}, {"PSEUMEN", "30", "A"}}},
        {"top grid empty: the bottom block alone, from the first line", GridContent{{"PlotNumber"}, {}}, bottom,
         "Species,Cover,Layer,\r\nPSEUMEN,30,A,\r\n", {{"Species", "Cover", "Layer"}, {"PSEUMEN", "30", "A"}}},
        {"bottom grid empty: the top block alone", top, GridContent{{"Species"}, {}},
         "PlotNumber,Zone,\r\nP1,ZA,\r\nP2,ZB,\r\n", {{"PlotNumber", "Zone"}, {"P1", "ZA"}, {"P2", "ZB"}}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto topGrid = makeGrid(c.top);
        const auto bottomGrid = makeGrid(c.bottom);
        std::vector<ui::DataGrid*> grids{topGrid.get()};
        if (!c.bottom.captions.isEmpty())
            grids.push_back(bottomGrid.get());
        EXPECT_EQ(GridExportText(grids), c.text);

        const QString path = dir.filePath(QStringLiteral("blocks.xlsx"));
        ASSERT_EQ(WriteGridWorkbook(path, grids, SheetLayout::Plain), std::nullopt);
        const WorkbookReader book(path);
        ASSERT_EQ(book.error(), "");
        EXPECT_EQ(book.sheetName(), "Sheet1");
        ASSERT_EQ(book.lastRow(), int(c.sheetRows.size()));
        for (size_t r = 0; r < c.sheetRows.size(); ++r)
            EXPECT_EQ(book.row(int(r) + 1), c.sheetRows[r]) << "row " << r + 1;
        EXPECT_EQ(book.autoFilter(), "") << "a plain sheet has no filter";
        EXPECT_EQ(book.format(QStringLiteral("A1")).vertical, "");
    }
}

// A vegetation report of 240 plots is 244 columns wide: every column goes
// out, the caption settings cover "A1:CC1" all the same.
TEST(GridExport, AWideReportKeepsEveryColumnAndTheCaptionRangeStays)
{
    GridContent wide;
    QString row;
    for (int c = 0; c < 244; ++c) {
        wide.captions << QStringLiteral("C%1").arg(c);
        row += QString::number(c) + u'\t';
    }
    wide.rows << row;
    const auto grid = makeGrid(wide);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.xlsx"));
    ASSERT_EQ(WriteGridWorkbook(path, {grid.get()}, SheetLayout::Report), std::nullopt);
    const WorkbookReader book(path);
    ASSERT_EQ(book.error(), "");
    EXPECT_EQ(book.row(1), wide.captions);
    EXPECT_EQ(book.text(QStringLiteral("IJ2")), "243");
    EXPECT_EQ(book.autoFilter(), "A1:CC1");
    EXPECT_EQ(book.format(QStringLiteral("CC1")).vertical, "top");
    EXPECT_EQ(book.format(QStringLiteral("CD1")).vertical, "") << "past the caption range";
    EXPECT_EQ(GridExportText({grid.get()}).count(','), 2 * 244);
}

}  // namespace
}  // namespace kalto::test
