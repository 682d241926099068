// The woody debris volume table as numbers: the five-character cut, the
// classes, the single-precision sums and the rows the grid shows.

#include "forms/trees/WoodyDebrisReport.h"
#include "platform/db/NumberText.h"
#include "forms/trees/WoodyDebrisVolume.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kalto::trees;

namespace {

// The parameters follow what the cases vary, so their order differs from the fields filled below:
// species, diameter, decay class, tilt angle. The species defaults to one that counts, which
// leaves only the species cases to name it.
DebrisPiece piece(double diameter, QVariant decay, QVariant angle, QVariant species = QStringLiteral("FD"))
{
    return {species, diameter, decay, angle};
}

// Runs the whole chain from pieces to grid text, so a wrong row can come from any of the four
// steps. Each row comes back as one comma-joined string: class, decay classes 1 to 5, total.
QStringList table(const std::vector<DebrisPiece>& pieces, const QVariant& t1, const QVariant& t2)
{
    return ReportGridRows(ClassRows(WorkRows(PieceCrosstab(pieces, t1, t2))));
}

const QVariant kNull;

}  // namespace

// The point counts as a character and the rest is dropped, not rounded: 12.3456 gives "12.34",
// where rounding would give 12.35. Where the first five characters hold no point but one follows
// later, cutting would change the magnitude, so -1234.5678 is rounded to three decimals instead of
// becoming -1234.
TEST(WoodyDebrisCut, CutsTheEngineTextToFiveCharactersUnlessThatWouldNotBeTheNumber)
{
    struct Case {
        double value;
        double shown;
    } cases[] = {
        {12.3456, 12.34},
        {1234.567, 1234},         // "1234." read back
        {0.012345, 0.012},
        {7.403999999999999, 7.404},  // the engine's 15 digits read "7.404"
        {1371.111111111111, 1371},
        {137, 137},
        {12345, 12345},
        {123456.7891, 123456.789},  // no point among the first five: rounded instead
        {-1234.5678, -1234.568},
        {1.6331239353195e16, 1.6331239353195e16},  // exponent form: the value itself
        {1e-7, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CutCellValue(c.value), c.shown) << c.value;
    // The cut depends on this 15-digit text. With all 16 digits, 7.403999999999999 would be cut to
    // 7.403 instead of 7.404.
    EXPECT_EQ(kalto::db::EngineNumberText(7.403999999999999), "7.404");
    EXPECT_EQ(kalto::db::EngineNumberText(1371.111111111111), "1371.11111111111");
}

TEST(WoodyDebrisVolume, FormulasOfTheReportAndOfTheTally)
{
    // 12² / cos 60° = 288, and 288 × 1.234 / 48 = 7.404.
    EXPECT_DOUBLE_EQ(*TransectVolume(TiltedPieceTerm(12, 60), 48), 7.403999999999999);
    EXPECT_DOUBLE_EQ(*TransectVolume(TiltedPieceTerm(100, 0), 9), 10000 * 1.234 / 9);
    // A length of 0 gives no value instead of a division by zero; the table cases with missing or
    // zero lengths rely on this.
    EXPECT_FALSE(TransectVolume(144, 0));
    EXPECT_DOUBLE_EQ(*TalliedPieceVolume(10, 24), 100 * (1.234 / 24));  // 5.141666...
    EXPECT_NEAR(*TalliedPieceVolume(20, 30), 16.4533, 1e-4);
    EXPECT_FALSE(TalliedPieceVolume(10, 0));
}

// The volumes divide by t1 + t2. Each diameter is cut before its class is summed: 10 and 11 over
// 48 give 2.5708 and 3.1107, cut to 2.57 and 3.11, hence 5.68 and not 5.681. In a class row an
// empty decay class reads 0, while in the Total row it stays blank, as does the last column.
TEST(WoodyDebrisReportTable, RowsByDiameterClassAndDecayClass)
{
    struct Case {
        const char* what;
        std::vector<DebrisPiece> pieces;
        QVariant t1, t2;
        QStringList rows;
    } cases[] = {
        {"one piece, no tilt", {piece(100, 3, 0)}, 5, 4, {"100,0,0,1371,0,0,1371", "Total,,,1371,,,"}},
        {"tilted 60 degrees", {piece(12, 1, 60)}, 24, 24, {"10,7.404,0,0,0,0,7.404", "Total,7.404,,,,,"}},
        {"two diameters cut apart, added in one class",
         {piece(10.0, 2, 0), piece(11.0, 2, 0)}, 24, 24, {"10,0,5.68,0,0,0,5.68", "Total,,5.68,,,,"}},
        {"too large for a class: class 0 first",
         {piece(50, 1, 0), piece(137.6, 1, 0)}, 24, 24,
         {"0,486.7,0,0,0,0,486.7", "50,64.27,0,0,0,0,64.27", "Total,550.97,,,,,"}},
        {"class boundaries",
         {piece(7.4, 1, 0), piece(7.5, 1, 0), piece(12.5, 1, 0), piece(12.6, 1, 0)}, 24, 24,
         {"10,5.462,0,0,0,0,5.462", "15,4.081,0,0,0,0,4.081", "Total,9.542999,,,,,"}},  // summed in single precision
        {"the tally's U pieces and pieces without species do not count",
         {piece(20, 1, 0, QStringLiteral("U")), piece(20, 1, 0, QStringLiteral("u")), piece(20, 1, 0, kNull),
          piece(20, 1, 0)}, 24, 24, {"20,10.28,0,0,0,0,10.28", "Total,10.28,,,,,"}},
        {"a decay class outside 1 to 5 still shows its diameter",
         {piece(30, 6, 0), piece(40, kNull, 0), piece(20, 2, 0)}, 24, 24,
         {"20,0,10.28,0,0,0,10.28", "30,0,0,0,0,0,0", "40,0,0,0,0,0,0", "Total,,10.28,,,,"}},
        {"a piece without tilt adds nothing", {piece(20, 1, kNull), piece(20, 1, 0)}, 24, 24,
         {"20,10.28,0,0,0,0,10.28", "Total,10.28,,,,,"}},
        {"transect length missing", {piece(20, 1, 0)}, kNull, 24, {"20,0,0,0,0,0,0", "Total,,,,,,"}},
        {"lengths adding up to 0", {piece(20, 1, 0), piece(25, 2, 0)}, 0, 0,
         {"20,0,0,0,0,0,0", "25,0,0,0,0,0,0", "Total,,,,,,"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table(c.pieces, c.t1, c.t2), c.rows) << c.what;
}

TEST(WoodyDebrisReportTable, NoQualifyingPieceGivesNoRow)
{
    // 7.4 lies just below the smallest diameter that counts, 7.5, and the other piece fails on its
    // species alone.
    EXPECT_TRUE(PieceCrosstab({piece(7.4, 1, 0), piece(20, 1, 0, QStringLiteral("U"))}, 24, 24).rows.empty());
}

TEST(WoodyDebrisReportTable, CaptionsAndWidths)
{
    QStringList shown;
    for (const ReportColumn& c : ReportColumns())
        shown << QStringLiteral("%1 %2 %3").arg(c.caption).arg(c.width).arg(c.numberFormat);
    // The first column has no number format, so its text ends in a space.
    EXPECT_EQ(shown, QStringList({"Diameter Class 1260 ", "Decay Class 1 1170 ##0.0", "Decay Class 2 1170 ##0.0",
                                  "Decay Class 3 1170 ##0.0", "Decay Class 4 1170 ##0.0", "Decay Class 5 1170 ##0.0",
                                  "Total 1000 ##0.0"}));
}
