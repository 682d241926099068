// The fixed-column text module: fields cut and padded by bytes, lines by
// any of their ends, and the conversions the files' readers share.
#include "exchange/siteindex/FixedColumns.h"
#include "platform/ui/DataGrid.h"
#include "support/LongWorkWindow.h"

#include <QBuffer>

#include <optional>

#include <gtest/gtest.h>

namespace kalto::test {
namespace {

using namespace kalto::exchange;

TEST(FixedColumns, FieldsKeepTheirWidthInBytes)
{
    struct Case {
        QString value;
        int width;
        QByteArray expected;
    } cases[] = {
        {"P001", 6, "  P001"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", 20, "ABCDEFGHIJKLMNOPQRST"},  // the leftmost characters
        {"", 4, "    "},
        {"Caf\u00e9", 5, " Caf\xe9"},                         // one byte in the code page
        {"\u20ac1", 4, "  ?1"},                               // a character the code page lacks
        {QString::fromUtf8("\xf0\x9f\x8c\xb2x"), 3, " ?x"},  // a pair of UTF-16 units is one character
        {"a,b", 3, "a,b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RightAligned(c.value, c.width), c.expected) << c.value.toStdString();
}

TEST(FixedColumns, ColumnsGiveWhatTheLineHolds)
{
    const QString line = QStringLiteral("  ab  cd");
    EXPECT_EQ(Columns(line, 1, 4), "  ab");
    EXPECT_EQ(Columns(line, 5, 20), "  cd");  // the line ends first
    EXPECT_EQ(Columns(line, 9, 12), "");
    EXPECT_EQ(TrimBlanks(Columns(line, 1, 4)), "ab");
    EXPECT_EQ(TrimBlanks(QStringLiteral(" \ta ")), "\ta");
}

TEST(FixedColumns, LinesEndInCrLfOrALoneCrOrLf)
{
    QByteArray bytes = "one\r\ntwo\rthree\n\r\nlast \xe9";
    // Long enough that a CR LF falls across the reader's blocks.
    const QByteArray filler(65535 - 6, 'x');
    bytes += "\r\n" + filler + "\r\nend";
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    LineReader reader(buffer);
    QStringList lines;
    QString line;
    while (reader.next(line))
        lines << line;
    EXPECT_FALSE(reader.failed());
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.mid(0, 5), QStringList({"one", "two", "three", "", "last \u00e9"}));
    EXPECT_EQ(lines[5], QString::fromLatin1(filler));
    EXPECT_EQ(lines[6], "end");
}

// A long file shows the wait window as it is read; its Cancel stops the
// reading with the cancel, after a share of the lines only.
TEST(FixedColumns, AReadingStopsAtTheWaitWindowsCancel)
{
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += "line\r\n";
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    LineReader reader(buffer);
    int lines = 0;
    std::optional<db::DbError> failure;
    {
        ScriptedLongWorkWindow window;
        try {
            QByteArray line;
            while (reader.next(line))
                ++lines;
        } catch (const db::DbError& e) {
            failure = e;
        }
        db::endLongWorkAction();
        EXPECT_EQ(window.shown, 1);
    }
    ASSERT_TRUE(failure) << "read to the end, " << lines << " lines";
    EXPECT_EQ(failure->number(), db::errCancelled);
    EXPECT_LT(lines, 100000);
}

// One pass, no more held than the longest line allowed: a longer line ends
// the reading as a failure that says which line.
TEST(FixedColumns, ALineLongerThanAllowedEndsTheReadingNamingIt)
{
    QByteArray bytes = "short\r\n" + QByteArray(1000, 'x') + "\r\n" + QByteArray(3 * 65536, 'y') + "\r\nafter\r\n";
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    LineReader reader(buffer, 1000);
    QByteArray line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "short");
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.size(), 1000) << "a line as long as allowed is read";
    EXPECT_FALSE(reader.next(line));
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.errorString(), "line 3 is longer than 1000 characters, more than any line of such a file");
    EXPECT_FALSE(reader.next(line)) << "nothing after the failure";
}

TEST(FixedColumns, CardLinesOfUtfEightAreReadAsTheirCharacters)
{
    struct Case {
        const char* what;
        QByteArray line;
        QByteArray bytes;
    } cases[] = {
        {"plain ASCII", "  Kamloops", "  Kamloops"},
        {"UTF-8", QStringLiteral(u"  Montréal").toUtf8(), QStringLiteral(u"  Montréal").toLatin1()},
        {"ISO-8859-1", QStringLiteral(u"  Montréal").toLatin1(), QStringLiteral(u"  Montréal").toLatin1()},
        {"UTF-8 beyond ISO-8859-1, byte for byte", QStringLiteral(u"Łódź").toUtf8(), QStringLiteral(u"Łódź").toUtf8()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardLineBytes(c.line), c.bytes) << c.what;
}

TEST(FixedColumns, NumbersConvertAsTheFilesNeedThem)
{
    struct Case {
        QString text;
        std::optional<qint16> whole16;
        std::optional<qint32> whole32;
        float singleOrZero;
    } cases[] = {
        {" 85 ", 85, 85, 85.0f},
        {"2.5", 2, 2, 2.5f},  // halves to the even neighbour
        {"3.5", 4, 4, 3.5f},
        {"-2.5", -2, -2, -2.5f},
        {"40000", std::nullopt, 40000, 40000.0f},
        {"1x", std::nullopt, std::nullopt, 0.0f},
        {"", std::nullopt, std::nullopt, 0.0f},
        {"x", std::nullopt, std::nullopt, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToInteger16(c.text), c.whole16) << c.text.toStdString();
        EXPECT_EQ(ToInteger32(c.text), c.whole32) << c.text.toStdString();
        EXPECT_EQ(SingleOrZero(c.text), c.singleOrZero) << c.text.toStdString();
    }
    EXPECT_EQ(Pattern00_00(5.5), "05.50");
    EXPECT_EQ(Pattern00_00(123.456), "123.46");
    EXPECT_EQ(Pattern00_00(double(23.4f)), "23.40");
    EXPECT_EQ(Pattern00_00(0.125), "00.13");
    EXPECT_EQ(SingleText(21.0f), "21");
    EXPECT_EQ(SingleText(18.3f), "18.3");
}

TEST(FixedColumns, TheFileWritesHeightsAsTheGridShowsThem)
{
    int differ = 0;
    for (int i = -20000; i <= 200000; i += 7) {
        for (const double value : {i / 1000.0, double(float(i / 1000.0)), i / 997.0}) {
            const QString shown = ui::formatNumber(value, QStringLiteral("00.00"));
            if (Pattern00_00(value) != shown && ++differ < 5)
                ADD_FAILURE() << value << ": " << Pattern00_00(value).toStdString() << " vs " << shown.toStdString();
        }
    }
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace kalto::test
