// The workbook reader on .xlsx files made with the writer the export uses,
// cell by cell, and on files it must refuse with a reason.
#include "platform/workbook/Workbook.h"
#include "platform/workbook/XlsStoredValues.h"
#include "platform/db/LongWork.h"
#include "support/LongWorkWindow.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <map>
#include <optional>

using namespace kalto::workbook;

namespace {

// Every cell of a sheet as "kind:text", keyed by "row,column".
std::map<QString, QString> readCells(WorkbookReader& book, const QString& sheet)
{
    std::map<QString, QString> cells;
    book.readSheet(sheet, [&](int row, const CellRow& values) {
        for (int c = 0; c < int(values.size()); ++c) {
            static const char* kinds[] = {"empty", "number", "text", "boolean", "date"};
            cells[QStringLiteral("%1,%2").arg(row).arg(c)] =
                QString::fromLatin1(kinds[values[c].kind]) + u':' + values[c].display();
        }
    });
    return cells;
}

class WorkbookReaderTest : public ::testing::Test {
protected:
    // A workbook of the cases: "Cells" in the writer's ordinary mode, which
    // shares its strings; "Inline" written in constant-memory mode, which
    // writes them inline.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        shared = dir.filePath("cells.xlsx");
        lxw_workbook* book = workbook_new(shared.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(book, "Cells");
        lxw_format* builtInDate = workbook_add_format(book);
        format_set_num_format_index(builtInDate, 14);
        lxw_format* dayFirst = workbook_add_format(book);
        format_set_num_format(dayFirst, "dd/mm/yyyy");
        lxw_format* money = workbook_add_format(book);
        format_set_num_format(money, "#,##0.00 \"dm\";[Red]-#,##0.00");
        worksheet_write_string(ws, 0, 0, "shared", nullptr);
        worksheet_write_formula_str(ws, 0, 1, "=\"for\"&\"mula\"", nullptr, "formula");
        worksheet_write_boolean(ws, 0, 2, 1, nullptr);
        worksheet_write_boolean(ws, 0, 3, 0, nullptr);
        lxw_datetime day{2021, 3, 15, 0, 0, 0};
        worksheet_write_datetime(ws, 1, 0, &day, builtInDate);
        lxw_datetime evening{2020, 12, 31, 18, 30, 0};
        worksheet_write_datetime(ws, 1, 1, &evening, dayFirst);
        worksheet_write_number(ws, 1, 2, 1234.5, money);
        worksheet_write_number(ws, 1, 3, 7, nullptr);
        // Row 3 holds cells in A and D only; row 4 none at all.
        worksheet_write_string(ws, 2, 0, "left", nullptr);
        worksheet_write_number(ws, 2, 3, -1, nullptr);
        worksheet_write_string(ws, 4, 1, "O'Neil's", nullptr);
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

        inlined = dir.filePath("inline.xlsx");
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        book = workbook_new_opt(inlined.toUtf8().constData(), &options);
        ws = workbook_add_worksheet(book, "Inline");
        worksheet_write_string(ws, 0, 0, "inline text", nullptr);
        worksheet_write_number(ws, 0, 2, 2.25, nullptr);
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    }

    QTemporaryDir dir;
    QString shared, inlined;
};

TEST_F(WorkbookReaderTest, EachKindOfCellReadsAsWhatItHolds)
{
    const auto book = OpenWorkbook(shared);
    EXPECT_EQ(book->sheetNames(), QStringList{"Cells"});
    const std::map<QString, QString> cells = readCells(*book, "cells");
    const struct {
        const char* at;
        const char* expected;
        const char* what;
    } cases[] = {
        {"1,0", "text:shared", "a shared string"},
        {"1,1", "text:formula", "a formula's string result"},
        {"1,2", "boolean:TRUE", "a boolean true"},
        {"1,3", "boolean:FALSE", "a boolean false"},
        {"2,0", "date:2021-03-15", "built-in date format 14"},
        {"2,1", "date:2020-12-31T18:30:00", "a custom day-first date format, with its time"},
        {"2,2", "number:1234.5", "a custom number format with a quoted d and a bracketed colour"},
        {"2,3", "number:7", "a plain number"},
        {"3,0", "text:left", "a cell before a gap"},
        {"3,1", "empty:", "a cell missing from the row"},
        {"3,2", "empty:", "a cell missing from the row"},
        {"3,3", "number:-1", "a cell after a gap"},
        {"5,1", "text:O'Neil's", "a row after a row without cells"},
    };
    for (const auto& c : cases) {
        const auto it = cells.find(QString::fromLatin1(c.at));
        ASSERT_NE(it, cells.end()) << c.what;
        EXPECT_EQ(it->second.toStdString(), c.expected) << c.what;
    }
    EXPECT_EQ(cells.count("4,0"), 0u) << "a row without cells is not reported";
    EXPECT_EQ(cells.count("1,4"), 0u) << "a row ends after its last cell";

    const auto inlineBook = OpenWorkbook(inlined);
    const std::map<QString, QString> inlineCells = readCells(*inlineBook, "Inline");
    EXPECT_EQ(inlineCells, (std::map<QString, QString>{{"1,0", "text:inline text"}, {"1,1", "empty:"}, {"1,2", "number:2.25"}}));

    try {
        book->readSheet("Missing", [](int, const CellRow&) {});
        ADD_FAILURE() << "a missing sheet is refused";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(e.reason(), "The workbook has no sheet Missing.");
    }
}

TEST_F(WorkbookReaderTest, FilesThatAreNoReadableWorkbookAreRefusedWithAReason)
{
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QFile whole(shared);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QByteArray scrambled = bytes;
    for (int i = 200; i < scrambled.size() - 200; i += 7) scrambled[i] = char(scrambled[i] ^ 0x5a);
    const struct {
        QString path;
        const char* reasonStart;
    } cases[] = {
        {write("notes.xlsx", "PlotNumber,DBH\n1,2\n"), "The file %1 is not a workbook."},
        {write("cut.xlsx", bytes.left(bytes.size() / 2)), "The file %1 cannot be read as a workbook"},
        {write("scrambled.xlsx", scrambled), "The "},
        {QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/user/locked.xlsx"), "The workbook %1 is protected by a password"},
        {write("old.xls", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0')),
         "The file %1 cannot be read as an .xls workbook"},
        // The container says nothing of a password: no name makes it one.
        {write("empty.xlsx", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0')),
         "The file %1 cannot be read as an .xls workbook"},
        {dir.filePath("absent.xlsx"), "The file %1 does not exist."},
    };
    for (const auto& c : cases) {
        try {
            auto book = OpenWorkbook(c.path);
            for (const QString& sheet : book->sheetNames()) book->readSheet(sheet, [](int, const CellRow&) {});
            ADD_FAILURE() << c.path.toStdString() << " was read";
        } catch (const WorkbookError& e) {
            QString expected = QString::fromLatin1(c.reasonStart);
            if (expected.contains(QStringLiteral("%1"))) expected = expected.arg(c.path);
            EXPECT_TRUE(e.reason().startsWith(expected) && e.reason().contains(c.path))
                << c.path.toStdString() << ": " << e.reason().toStdString();
        }
    }
}

// Merged ranges are read as a spreadsheet writes them, after the sheet's
// rows; more than a sheet of this program could hold are refused, naming
// the file, as the list of them is held.
TEST_F(WorkbookReaderTest, MergedRangesAreReadWithinAFixedBudget)
{
    const struct {
        int ranges;
        bool refused;
    } cases[] = {{2, false}, {kMostMergedRanges + 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ranges);
        const QString file = dir.filePath(QStringLiteral("merged-%1.xlsx").arg(c.ranges));
        lxw_workbook* out = workbook_new(file.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(out, "Merged");
        // B2:C4 first, then one cell of A over two rows after another.
        worksheet_merge_range(ws, 1, 1, 3, 2, "both", nullptr);
        for (int i = 1; i < c.ranges; ++i)
            worksheet_merge_range(ws, lxw_row_t(4 + 2 * i), 0, lxw_row_t(5 + 2 * i), 0, "one", nullptr);
        ASSERT_EQ(workbook_close(out), LXW_NO_ERROR);
        const auto book = OpenWorkbook(file);
        try {
            EXPECT_EQ(readCells(*book, "Merged").at("2,1"), "text:both");
            ASSERT_FALSE(c.refused) << "refused";
            const std::vector<MergedRange> ranges = book->mergedRanges();
            ASSERT_EQ(ranges.size(), 2u);
            EXPECT_EQ(RangeText(ranges[0]), "B2:C4");
            EXPECT_EQ(ranges[1].firstRow, 7);
            EXPECT_EQ(ranges[1].lastRow, 8);
            EXPECT_EQ(ranges[1].lastColumn, 0);
        } catch (const WorkbookError& e) {
            EXPECT_TRUE(c.refused) << e.reason().toStdString();
            EXPECT_EQ(e.reason(), QStringLiteral("The workbook %1 cannot be read: its sheet Merged holds more than 65536 "
                                                 "merged ranges, more than any workbook of this program holds.")
                                      .arg(file));
        }
    }
}

// The reader of a workbook made elsewhere (LibreOffice) shows the wait
// window as it unpacks the parts; its Cancel stops the reading.
TEST(WorkbookReading, StopsAtTheWaitWindowsCancel)
{
    const QString file = QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/user/typed_lo.xlsx");
    std::optional<kalto::db::DbError> failure;
    {
        kalto::test::ScriptedLongWorkWindow window;
        try {
            const auto book = kalto::workbook::OpenWorkbook(file);
            for (const QString& sheet : book->sheetNames())
                book->readSheet(sheet, [](int, const kalto::workbook::CellRow&) {});
        } catch (const kalto::db::DbError& e) {
            failure = e;
        }
        kalto::db::endLongWorkAction();
        EXPECT_EQ(window.shown, 1);
    }
    ASSERT_TRUE(failure) << "read whole";
    EXPECT_EQ(failure->number(), kalto::db::errCancelled);
    // Read whole when nobody cancels.
    const auto book = kalto::workbook::OpenWorkbook(file);
    EXPECT_FALSE(book->sheetNames().isEmpty());
}

TEST(WorkbookDates, DayNumbersAndFormats)
{
    EXPECT_EQ(SerialToDateTime(1).date(), QDate(1900, 1, 1));
    EXPECT_EQ(SerialToDateTime(59).date(), QDate(1900, 2, 28));
    EXPECT_EQ(SerialToDateTime(61).date(), QDate(1900, 3, 1));
    EXPECT_EQ(SerialToDateTime(44270.5), QDateTime(QDate(2021, 3, 15), QTime(12, 0)));
    EXPECT_EQ(SerialToDateTime(0, true).date(), QDate(1904, 1, 1));
    // Before 1900 (as openpyxl and LibreOffice write and read them).
    EXPECT_EQ(SerialToDateTime(-18109).date(), QDate(1850, 6, 1));
    EXPECT_EQ(SerialToDateTime(-1).date(), QDate(1899, 12, 29));
    const struct {
        int id;
        const char* code;
        bool date;
    } formats[] = {{14, "", true}, {22, "", true}, {47, "", true}, {2, "", false}, {49, "", false},
                   {164, "dd/mm/yyyy", true}, {165, "0.00\" d\"", false},
                   {167, "[$-409]mmm yy", true}, {168, "#,##0;[Red]-#,##0", false}};
    for (const auto& f : formats) EXPECT_EQ(IsDateFormat(f.id, f.code), f.date) << f.id << " " << f.code;
}

// "_xHHHH_" stands for the character of that code, "_x005F_" for a "_"
// that would otherwise start one; what the writer escapes reads back whole.
TEST(WorkbookTexts, EscapesDecodeOnceAndEncodeWhatWouldReadAsOne)
{
    const struct {
        QString written;
        QString read;
    } decoded[] = {
        {"Line1_x000D_\nLine2", "Line1\r\nLine2"},
        {"bell_x0007_", "bell\x07"},
        {"_x005F_x000D_", "_x000D_"},
        {"_x005f_x005F_", "_x005F_"},
        {"_x00_ and _xZZZZ_ and _x", "_x00_ and _xZZZZ_ and _x"},
        {"_x0041__x0042_", "AB"},
    };
    for (const auto& c : decoded) EXPECT_EQ(DecodeEscapes(c.written).toStdString(), c.read.toStdString());
    for (const QString& typed : {QStringLiteral("_x000D_"), QStringLiteral("a_x005F_b"), QStringLiteral("_x0041_x0042_"),
                                 QStringLiteral("plain_x"), QStringLiteral("_x_x1234_")}) {
        EXPECT_EQ(DecodeEscapes(EncodeEscapes(typed)).toStdString(), typed.toStdString());
    }
    EXPECT_EQ(EncodeEscapes("plain_x"), "plain_x");
    EXPECT_EQ(EncodeEscapes("_x000D_"), "_x005F_x000D_");
}

// A text of an .xls runs on over CONTINUE records, each saying anew
// whether its characters take one byte or two, as Excel writes a long text
// whose characters past a record are all below 256: the texts of
// data/workbook/user/make_switching_continue_xls.py read as xlrd reads
// them, and the values after them too.
TEST(XlsTexts, AWidthSaidAnewAtEachRecordIsHeeded)
{
    const auto book = OpenWorkbook(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/user/switching_continue.xls"));
    const QString longText = QString::fromUtf8("\u03a9mega ").repeated(700).left(4100) +
                             QString::fromUtf8("caf\u00e9 ridge ").repeated(700).left(8000) +
                             QString::fromUtf8("\u0142\u0105ka ").repeated(500).left(2000);
    QStringList read;
    book->readSheet("Sheet1", [&](int row, const CellRow& cells) {
        read << QString::number(row) + ": " + (cells.empty() ? QString() : cells[0].display());
    });
    EXPECT_EQ(read, (QStringList{"1: Plots", "2: " + longText, "3: after", "4: label", "5: 1250.5"}));
}

// The cells of an .xls are read from bytes of the file itself: a cut or
// damaged file gives a WorkbookError or fewer cells, never a read outside
// the bytes there are (run under the sanitizers too).
QHash<QString, QString> xlsCells(const QByteArray& bytes, const QString& name, const QString& sheet)
{
    const XlsRecords records(bytes, name);
    QHash<QString, QString> cells;
    const QStringList sheets = records.sheetNames();
    for (int i = 0; i < sheets.size(); ++i) {
        std::vector<MergedRange> merged;
        records.readSheet(i, [&](int row, const CellRow& values) {
            for (int c = 0; c < int(values.size()); ++c)
                if (sheets[i] == sheet) cells.insert(ColumnLetters(c) + QString::number(row), values[size_t(c)].display());
        }, merged);
    }
    return cells;
}

TEST(XlsStoredValues, DamagedFilesAreRefusedOrReadWithinTheirBytes)
{
    QFile f(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/user/formulas_lo.xls"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    const QHash<QString, QString> plots = xlsCells(whole, "intact.xls", "tblPlotData");
    ASSERT_TRUE(plots.contains(ColumnLetters(55) + "2"));
    EXPECT_EQ(plots.value(ColumnLetters(55) + "2"), "1250");
    EXPECT_EQ(plots.value(ColumnLetters(147) + "3"), "TRUE");

    // And a workbook whose texts run over many CONTINUE records.
    QFile l(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/user/long_texts_lo.xls"));
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    const QByteArray longTexts = l.readAll();
    ASSERT_EQ(xlsCells(longTexts, "intact.xls", "tblPlotData").value(ColumnLetters(71) + "3").size(), 32767);

    std::vector<QByteArray> damaged;
    quint32 seed = 12345;
    for (const QByteArray& intact : {whole, longTexts}) {
        for (const int size : {0, 8, 511, 512, 1000, 4096, int(intact.size()) / 2, int(intact.size()) - 1})
            damaged.push_back(intact.left(size));
        for (int i = 0; i < 300; ++i) {
            QByteArray copy = intact;
            for (int n = 0; n < 4; ++n) {
                seed = seed * 1103515245u + 12345u;
                copy[int(seed % quint32(copy.size()))] = char(seed >> 24);
            }
            damaged.push_back(copy);
        }
    }
    int refused = 0;
    for (const QByteArray& bytes : damaged) {
        try {
            xlsCells(bytes, "damaged.xls", "tblPlotData");
        } catch (const WorkbookError& e) {
            ++refused;
            EXPECT_TRUE(e.reason().contains("damaged.xls"));
        }
    }
    EXPECT_GT(refused, 0);
}

}  // namespace
