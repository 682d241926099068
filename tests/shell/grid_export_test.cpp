// What the grid exports make of one or two grids: the text file's lines and
// the workbook's blocks, read back from the file written.
#include "platform/ui/CellStore.h"
#include "platform/ui/DataGrid.h"
#include "shell/GridCommands.h"
#include "support/OpenpyxlCells.h"
#include "support/QtPrinters.h"
#include "support/SmallDisk.h"
#include "support/WorkbookReader.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kalto::test {
namespace {

// Small grids are built in memory and exported, and the result is compared with values written out
// in the tests. makeGrid turns a GridContent into a grid of ordinary rows; tests that need typed
// values or compact cells fill a DataGrid or a CellStore themselves. Text goes through
// GridExportText and is compared byte for byte. Workbooks go through WriteGridWorkbook, whose
// empty optional means success, and are then read back with WorkbookReader or through openpyxl. A
// write or an opening is asserted before its cells are looked at, so a failed export ends the test
// there.
struct GridContent {
    QStringList captions;
    // The TAB is the separator, so a value holding a TAB itself cannot be given here; such a row
    // has to go in through addRow as a list of values.
    QStringList rows;  // TAB-separated values
    // Counted from 0 over the captions; a negative index hides nothing.
    int hiddenColumn = -1;
};

// The caller owns the grid. The exports take plain pointers, so the returned unique_ptr has to
// outlive the calls that use them.
std::unique_ptr<ui::DataGrid> makeGrid(const GridContent& content)
{
    auto grid = std::make_unique<ui::DataGrid>();
    std::vector<ui::DataGrid::ColumnSpec> columns;
    for (const QString& caption : content.captions)
        columns.push_back({caption, 1000, {}});
    // The columns come first: column() below needs them to be there, and the rows are added to
    // columns already set.
    grid->replaceColumns(columns);
    if (content.hiddenColumn >= 0)
        grid->column(content.hiddenColumn)->setVisible(false);
    for (const QString& row : content.rows)
        grid->addItem(row);
    return grid;
}

// In the expected text a comma follows each value, the last one too, and a line ends in CR LF. A
// value holding a comma, a quotation mark or a line break stands in quotation marks, with those
// inside doubled. Thus the TAB row "P2", "a,b", "7" becomes P2,"a,b",7, with its closing comma. A
// line break inside a value stays as it was, a lone LF or CR.
TEST(GridExport, OneAndTwoGridsGiveTheirBlocksInTheFileAndTheSheet)
{
    // Without captions this stands for "no second grid", which is different from a grid with
    // captions and no rows.
    const GridContent none;
    // Column 1, "Note", is hidden, yet the expected text and sheet both hold it: hiding a column
    // on the screen does not take it out of the export. The two TABs in a row in the first line
    // make its middle value empty.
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
    // One folder serves all the cases and the workbook's name stays the same, so from the second
    // case on the export also has to replace a file that is already there.
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto topGrid = makeGrid(c.top);
        const auto bottomGrid = makeGrid(c.bottom);
        std::vector<ui::DataGrid*> grids{topGrid.get()};
        // The test is on the captions, not the rows. A bottom grid with a caption and no rows is
        // still handed over, which is how the case "bottom grid empty" reaches the export's own
        // handling of it.
        if (!c.bottom.captions.isEmpty())
            grids.push_back(bottomGrid.get());
        EXPECT_EQ(GridExportText(grids), c.text);

        const QString path = dir.filePath(QStringLiteral("blocks.xlsx"));
        ASSERT_EQ(WriteGridWorkbook(path, grids, SheetLayout::Plain), std::nullopt);
        const WorkbookReader book(path);
        ASSERT_EQ(book.error(), "");
        EXPECT_EQ(book.sheetName(), "Sheet1");
        // The loop below runs over the expected rows only, so a surplus row at the end of the
        // sheet would show up nowhere but in this count.
        ASSERT_EQ(book.lastRow(), int(c.sheetRows.size()));
        for (size_t r = 0; r < c.sheetRows.size(); ++r)
            EXPECT_EQ(book.row(int(r) + 1), c.sheetRows[r]) << "row " << r + 1;
        EXPECT_EQ(book.autoFilter(), "") << "a plain sheet has no filter";
        EXPECT_EQ(book.format(QStringLiteral("A1")).vertical, "");
    }
}

// A report's grid holds its cells compactly as texts: its file is the file
// of the same texts held as ordinary rows, separators quoted, Nulls and
// empty texts empty, letters beyond ASCII as the system writes them, a
// column beyond the cells empty.
TEST(GridExport, AReportsCellsGoOutAsTheSameRowsWould)
{
    // Five captions stand against a store of four columns; "Beyond" has to come out as an empty
    // value in both grids.
    const QStringList captions{"Unit", "Note", "Count", "Name", "Beyond"};
    // QString() is a Null and "" an empty text. The second row holds both side by side, and they
    // go out alike, as nothing between two commas.
    const std::vector<QStringList> rows = {
        {"EEE ZZ", "a,b", "12", QString::fromUtf8("Sitka \xc3\xa9pinette"), QString()},
        {"EEE ZZ", "say \"hi\"", QString(), "", QString()},
        {"line\nbreak", "tab\there", "12", QString::fromUtf8("\xe6\xa8\xb9"), QString()},
    };
    std::vector<ui::DataGrid::ColumnSpec> columns;
    for (const QString& caption : captions)
        columns.push_back({caption, 1000, {}});
    ui::DataGrid plain;
    plain.replaceColumns(columns);
    ui::DataGrid report;
    report.replaceColumns(columns);
    ui::CellStore cells(4);  // no cells for the last column
    for (const QStringList& row : rows) {
        QVariantList values;
        for (int c = 0; c < 4; ++c) {
            // isNull() is true for QString() but not for "", so the difference between Null and
            // empty text reaches both grids; isEmpty() would lose it.
            values << (row[c].isNull() ? QVariant() : QVariant(row[c]));
            if (row[c].isNull())
                cells.appendNull(c);
            else
                cells.appendText(c, row[c]);
        }
        plain.addRow(values);
        // By now each of the store's four columns has received one entry for this row, a Null
        // included; a skipped column would put the columns out of step.
        cells.endRow();
    }
    // The store is finished before it is moved into the grid, and it is not used again afterwards.
    cells.finish();
    report.setCells(std::move(cells));
    // The expected bytes are UTF-8, and they show that a TAB inside a value calls for quotation
    // marks just as a comma or a line break does.
    const QByteArray expected = QByteArray("Unit,Note,Count,Name,Beyond,\r\n")
        + "EEE ZZ,\"a,b\",12,Sitka \xc3\xa9pinette,,\r\n"
        + "EEE ZZ,\"say \"\"hi\"\"\",,,,\r\n"
        + "\"line\nbreak\",\"tab\there\",12,\xe6\xa8\xb9,,\r\n";
    EXPECT_EQ(GridExportText({&plain}), expected);
    EXPECT_EQ(GridExportText({&report}), expected);
}

// A vegetation report of 240 plots is 244 columns wide: every column goes
// out, the caption settings cover "A1:CC1" all the same.
TEST(GridExport, AWideReportKeepsEveryColumnAndTheCaptionRangeStays)
{
    GridContent wide;
    QString row;
    // Captions run from C0 to C243 and the values from 0 to 243. The row's text ends with a TAB
    // after the last value, which must not bring a further column into the export.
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
    // IJ is column 9 * 26 + 10 = 244, the last one, whose value is 243 because the values count
    // from 0.
    EXPECT_EQ(book.text(QStringLiteral("IJ2")), "243");
    EXPECT_EQ(book.autoFilter(), "A1:CC1");
    // CC is column 3 * 26 + 3 = 81, the last within the caption range; CD, the 82nd, must be
    // without the setting although it has a caption.
    EXPECT_EQ(book.format(QStringLiteral("CC1")).vertical, "top");
    EXPECT_EQ(book.format(QStringLiteral("CD1")).vertical, "") << "past the caption range";
    // One caption line and one row, with a comma after each of the 244 values, make 488; no
    // caption or value holds a comma of its own.
    EXPECT_EQ(GridExportText({grid.get()}).count(','), 2 * 244);
}

// Number or text is decided cell by cell from the value, as another reader
// reads the workbook; a number shows the decimals the grid shows.
TEST(GridExport, EachCellGoesOutAsANumberOrAsTextByItsValue)
{
    // A text counts as a number only where it is written as a number would be: "20.000" goes out
    // as 20 with the format 0.000, while "007", "+3" and "12." stay texts, since as numbers they
    // would lose characters. "1234567890123456" has 16 digits and stays a text, because a
    // spreadsheet keeps 15.
    const struct {
        const char* what;
        QVariant value;
        QString columnFormat;
        const char* kind;  // as openpyxl reads it; "" for no cell
        const char* read;
        const char* numberFormat;
    } cases[] = {
        {"an average shown to three decimals", "20.000", {}, "number", "20", "0.000"},
        {"a whole number's text", "12", {}, "number", "12", "General"},
        {"a negative decimal", "-3.25", {}, "number", "-3.25", "0.00"},
        {"zero", "0", {}, "number", "0", "General"},
        {"below one", "0.5", {}, "number", "0.5", "0.0"},
        {"a double's exponent form", "1e+20", {}, "number", "1e+20", "General"},
        {"a code with a leading zero", "007", {}, "str", "007", "General"},
        {"a leading plus", "+3", {}, "str", "+3", "General"},
        {"a leading blank", " 3", {}, "str", " 3", "General"},
        {"a trailing blank", "3 ", {}, "str", "3 ", "General"},
        {"a trailing point", "12.", {}, "str", "12.", "General"},
        {"no digit before the point", ".5", {}, "str", ".5", "General"},
        {"a decimal comma", "1,5", {}, "str", "1,5", "General"},
        {"a negative zero", "-0", {}, "str", "-0", "General"},
        {"a code in exponent form", "1E5", {}, "str", "1E5", "General"},
        {"more digits than a spreadsheet keeps", "1234567890123456", {}, "str", "1234567890123456", "General"},
        {"a number held as a number", 7.25, {}, "number", "7.25", "0.00"},
        {"a column shown to two decimals", 12.5, "0.00", "number", "12.5", "0.00"},
        {"a mean's text in such a column", "12.5", "0.00", "number", "12.5", "0.00"},
        {"a code in such a column", "ZA", "0.00", "str", "ZA", "General"},
        {"a long whole number", qlonglong(123456789012), {}, "number", "123456789012", "0"},
        {"a Null", QVariant(), {}, "", "", ""},
    };
    // Each case gets a column of its own, so that it can have its own format; case i is found
    // again in column i of the sheet.
    std::vector<ui::DataGrid::ColumnSpec> columns;
    QVariantList row;
    for (const auto& c : cases) {
        columns.push_back({QString::fromUtf8(c.what), 1000, c.columnFormat});
        row << c.value;
    }
    ui::DataGrid grid;
    grid.replaceColumns(columns);
    grid.addRow(row);
    // A report's grid holds its cells compactly, as texts, each distinct
    // text of a column once: the same values there go out alike, in each
    // row that shows them.
    ui::DataGrid report;
    report.replaceColumns(columns);
    ui::CellStore cells(int(std::size(cases)));
    // The second row repeats the texts of the first, so a text that the store holds once has to
    // appear in both rows of the sheet.
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < int(std::size(cases)); ++i) {
            // Only the Null case is an invalid QVariant. Values held as numbers enter the store as
            // their texts, 7.25 as "7.25", and are still expected to go out as numbers with the
            // same format.
            if (cases[i].value.isValid())
                cells.appendText(i, cases[i].value.toString());
            else
                cells.appendNull(i);
        }
        cells.endRow();
    }
    cells.finish();
    report.setCells(std::move(cells));
    QTemporaryDir dir;
    // Two grids in two layouts give four workbooks, each written over the one before; the number
    // beside the grid is its count of data rows.
    for (const auto& [held, rows] : {std::pair{&grid, 1}, std::pair{&report, 2}})
        for (const SheetLayout layout : {SheetLayout::Plain, SheetLayout::Wildlife}) {
            SCOPED_TRACE(rows == 1 ? "rows of values" : "compact rows of texts");
            const QString path = dir.filePath(QStringLiteral("cells.xlsx"));
            ASSERT_EQ(WriteGridWorkbook(path, {held}, layout), std::nullopt);
            const QMap<QString, ReadCell> read = OpenpyxlCells(path);
            for (size_t i = 0; i < std::size(cases); ++i) {
                const auto& c = cases[i];
                SCOPED_TRACE(c.what);
                // Row 1 holds the captions, so the data is in row 2, and for the compact grid in
                // rows 2 and 3. Case 1 is thus looked up in B2 and B3.
                for (int r = 2; r < 2 + rows; ++r) {
                    const QString cell = WorkbookReader::columnName(int(i)) + QString::number(r);
                    // For the Null case the sheet has no cell: value() then returns a default
                    // ReadCell, which is compared with the empty strings of that case.
                    EXPECT_EQ(read.value(cell).kind, c.kind) << cell.toStdString();
                    EXPECT_EQ(read.value(cell).value, c.read) << cell.toStdString();
                    EXPECT_EQ(read.value(cell).numberFormat, c.numberFormat) << cell.toStdString();
                }
                EXPECT_EQ(read.value(WorkbookReader::columnName(int(i)) + QStringLiteral("1")).kind, "str")
                    << "a caption is text";
            }
            if (layout == SheetLayout::Wildlife) {
                for (int r = 2; r < 2 + rows; ++r) {
                    // Column A holds the first case, the number shown as 0.000, so its number
                    // format and the layout's fill have to stand together in one cell.
                    EXPECT_EQ(WorkbookReader(path).format(QStringLiteral("A%1").arg(r)).fill, "FFFF99")
                        << "a number in a shaded column keeps the shade";
                }
            }
        }
}

// A text that looks like one of the format's escapes ("_x0041_" for "A")
// reads back as it was typed, in a caption as in a cell.
TEST(GridExport, TextsThatLookLikeEscapesReadBackAsTyped)
{
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"a letter's and a CR's escape", QStringLiteral("_x0041_ and _x000D_")},
        {"the escape of the underscore itself", QStringLiteral("_x005F_")},
        {"an escaped escape", QStringLiteral("_x005F_x0041_")},
        {"two escapes back to back", QStringLiteral("_x0041__x0042_")},
        {"lower-case hex digits", QStringLiteral("_x00e9_")},
        {"too short or no hex digits: no escape", QStringLiteral("_x004_ and _xZZZZ_ and _x")},
        {"a real CR LF beside an escape's look", QStringLiteral("one\r\ntwo _x000A_")},
    };
    std::vector<ui::DataGrid::ColumnSpec> columns;
    QVariantList row;
    QStringList captions, values;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The same text serves as caption and as value, so both are compared with one expected
        // string.
        columns.push_back({cases[i].text, 1000, {}});
        row << cases[i].text;
        captions << QStringLiteral("Sheet1!") + WorkbookReader::columnName(int(i)) + QStringLiteral("1");
        values << QStringLiteral("Sheet1!") + WorkbookReader::columnName(int(i)) + QStringLiteral("2");
    }
    ui::DataGrid grid;
    grid.replaceColumns(columns);
    grid.addRow(row);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("escapes.xlsx"));
    ASSERT_EQ(WriteGridWorkbook(path, {&grid}, SheetLayout::Report), std::nullopt);
    const QStringList readCaptions = OpenpyxlTexts(path, captions);
    const QStringList readValues = OpenpyxlTexts(path, values);
    // The sizes are asserted before the loop, because a shorter list from a failed read would be
    // indexed past its end.
    ASSERT_EQ(readCaptions.size(), qsizetype(std::size(cases)));
    ASSERT_EQ(readValues.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(readCaptions[qsizetype(i)].toStdString(), cases[i].text.toStdString()) << "the caption";
        EXPECT_EQ(readValues[qsizetype(i)].toStdString(), cases[i].text.toStdString()) << "the cell";
    }
}

// A grid's workbook needs no more room beside it than the file: on a
// nearly full disk with room for the file alone it is written whole; where
// the temporary folder's disk is too small for its sheet, the failure says
// how much room the sheet needs and where, and nothing is written.
TEST(GridExport, AWorkbookNeedsRoomBesideItForTheFileAlone)
{
    // 3,000 rows of a long repeated text: about 1.5 MB unpacked, a few KB packed.
    GridContent big{{"Plot", "Note"}, {}};
    // The gap after %1 is a TAB character, which parts the plot from the note; a blank in its
    // place would put both into one column.
    for (int r = 0; r < 3000; ++r)
        big.rows << QStringLiteral("P%1	").arg(r) + QString(500, u'n');
    const auto grid = makeGrid(big);
    // 384 KB hold the packed file but not the unpacked sheet, so the export succeeds only if it
    // does not put the sheet down beside its target.
    const SmallDisk target(384 * 1024);
    if (!target.mounted())
        GTEST_SKIP() << target.why().toStdString();
    const QString path = target.filePath(QStringLiteral("big.xlsx"));
    ASSERT_EQ(WriteGridWorkbook(path, {grid.get()}, SheetLayout::Report), std::nullopt);
    // The last row is checked, to show that the file is complete: P2999 is in row 2999 + 2 = 3001,
    // as rows count from 1 and the captions take the first.
    EXPECT_EQ(OpenpyxlTexts(path, {QStringLiteral("Sheet1!A3001"), QStringLiteral("Sheet1!B3001")}),
              (QStringList{QStringLiteral("P2999"), QString(500, u'n')}));

    const SmallDisk temporary(128 * 1024);
    // This is an assertion and not a skip, since the first small disk could be mounted on this
    // computer a moment ago.
    ASSERT_TRUE(temporary.mounted()) << temporary.why().toStdString();
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("big.xlsx"));
    // Declared outside the block so that the result can be examined after TMPDIR is restored. An
    // assertion that failed inside would leave the test at once, and later tests of the same
    // process would run with the small disk's folder.
    std::optional<QString> failure;
    {
        // qgetenv gives an empty result for an unset variable as for an empty one; this flag tells
        // whether to put the old value back or to remove the variable.
        const bool had = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray before = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        failure = WriteGridWorkbook(elsewhere, {grid.get()}, SheetLayout::Report);
        if (had)
            qputenv("TMPDIR", before);
        else
            qunsetenv("TMPDIR");
    }
    ASSERT_TRUE(failure);
    // The folder is escaped because its path may hold characters with a meaning in a pattern. The
    // room needed may be any whole number from 1 up, while the free room is fixed at "less than 1
    // MB", as the disk has 128 KB in all.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^its sheets are put together in the folder %1 before they are packed "
                                                  "into it, and need about [1-9][0-9]* MB free there; that disk has less than 1 "
                                                  "MB free$")
                                       .arg(QRegularExpression::escape(temporary.path())))
                    .match(*failure)
                    .hasMatch())
        << failure->toStdString();
    EXPECT_FALSE(QFile::exists(elsewhere));
    // Hidden files are listed too, so that a partly written file under a hidden name would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "nothing left beside it";
}

}  // namespace
}  // namespace kalto::test
