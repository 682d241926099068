// The Table Entry Tool's rules that need no window: the derived columns,
// the coarse-fragment total, the vegetation row check.
#include "forms/site/TerrainCodes.h"
#include "forms/soil/SoilRules.h"
#include "support/QtPrinters.h"
#include "tools/DerivedColumns.h"
#include "tools/TableChecks.h"

#include <QMap>

#include <gtest/gtest.h>

namespace kalto::tools {
namespace {

// QelUnit writes its slash whatever is missing, so three empty parts still give "/". MapUnit has
// no separator and an empty part simply closes up: "01", "a", "" and "5" give "01a5".
TEST(DerivedColumns, UnitsJoinTheirParts)
{
    const struct {
        QString zone, subZone, series, expected;
    } qel[] = {
        {"AB", "cd", "01", "ABcd/01"},
        {"AB", "", "", "AB/"},
        {"", "", "", "/"},
    };
    for (const auto& c : qel)
        EXPECT_EQ(QelUnit(c.zone, c.subZone, c.series), c.expected);
    EXPECT_EQ(MapUnit("01", "a", "", "5"), "01a5");
    EXPECT_EQ(MapUnit("", "", "", ""), "");
}

// Textures come first, then material, its status and expression, then the hyphen and the
// processes. Empty columns close up: F as second material with V and R as first and third process
// gives "F-VR". A process status with no process beside it still brings the hyphen, as in
// "sgMAv-I".
TEST(DerivedColumns, TerrainPutsTheHyphenOnlyBeforeAProcess)
{
    const struct {
        QMap<QString, QString> cells;
        QString expected;
    } cases[] = {
        {{{"TerrainSTexture1", "s"}, {"TerrainSTexture2", "g"}, {"TerrainSMaterial1", "M"},
          {"TerrainSMaterialStatus1", "A"}, {"TerrainSExpression1", "v"}},
         "sgMAv"},
        {{{"TerrainSTexture1", "s"}, {"TerrainSTexture2", "g"}, {"TerrainSMaterial1", "M"},
          {"TerrainSMaterialStatus1", "A"}, {"TerrainSExpression1", "v"}, {"TerrainSGeoStatus2", "I"}},
         "sgMAv-I"},
        {{{"TerrainSMaterial2", "F"}, {"TerrainSGeo1", "V"}, {"TerrainSGeo3", "R"}}, "F-VR"},
        {{{"TerrainUTexture1", "z"}}, ""},  // an underlying part is no surficial part
        {{}, ""},
    };
    // The lookup returns a null string for a column the map lacks, which has to count as empty.
    for (const auto& c : cases)
        EXPECT_EQ(site::terrain::olderPartsString(u'S', [&](const QString& column) { return c.cells.value(column); }),
                  c.expected);
    EXPECT_EQ(site::terrain::olderPartColumns(u'U').size(), 18);
    EXPECT_EQ(site::terrain::olderPartColumns(u'U').first(), "TerrainUTexture1");
}

// An empty size adds nothing, and text that holds a number counts as that number. One unreadable
// size voids the whole total: "abc", 1, 1 gives no value rather than 2, so a caller can tell it
// from a true 0.
TEST(DerivedColumns, CoarseFragmentsAddAsWholeNumbers)
{
    const struct {
        QVariant gravel, cobbles, stones;
        std::optional<qint64> expected;
    } cases[] = {
        {10, 5, 2, 17},
        {12.5, QVariant(), QVariant(), 12},  // halves go to the even neighbour
        {13.5, QVariant(), QVariant(), 14},
        {QString("12.5"), QString(""), 0, 12},
        {QVariant(), QVariant(), QVariant(), 0},
        {40000, 40000, 0, 80000},  // no 16-bit limit on the sum
        {QString("abc"), 1, 1, std::nullopt},  // the stored total stands
    };
    for (const auto& c : cases)
        EXPECT_EQ(soil::coarseFragmentWholeTotal(c.gravel, c.cobbles, c.stones), c.expected)
            << c.gravel.toString().toStdString();
}

// The columns are checked in the order plot, layer, species, and the first empty one is reported
// alone. The duplicate check matters once all three are filled.
TEST(RowChecks, VegetationRowsNeedPlotLayerAndSpeciesOncePerLayer)
{
    // Plays the part of the stored rows, with a single row in it. Because the check takes the
    // lookup as a function, it runs here without a database.
    const auto existing = [](const QString& plot, const QString& layer, const QString& species) {
        return plot == "P1" && layer == "A1" && species == "ABIELAS";
    };
    // The flag at the end of a row decides whether duplicates count. A row edited only in its
    // cover would otherwise collide with itself: P1, A1, ABIELAS is refused with true and passes
    // with false.
    const struct {
        VegetationRowValues row;
        std::optional<QString> expected;
    } cases[] = {
        {{"", "", "", true}, QString("The 'PlotNumber' column must contain a value.")},
        {{"P1", "", "", true}, QString("The 'Layer' column must contain a value.")},
        {{"P1", "A1", "", true}, QString("The 'Species' column must contain a value.")},
        {{"P1", "A1", "ABIELAS", true},
         QString("The species \"ABIELAS\" is already entered for layer A1 in plot P1.\n\n"
                 "Only one instance of a species is allowed per layer per plot.")},
        {{"P1", "A1", "ABIELAS", false}, std::nullopt},  // only the cover changed
        {{"P1", "A2", "ABIELAS", true}, std::nullopt},
        {{"P1", "A2", "O'NEIL", true}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckVegetationRow(c.row, existing), c.expected) << c.row.species.toStdString();
}

TEST(CellChecks, MessagesNameTheFieldAndItsSize)
{
    EXPECT_EQ(SizeLimitFor("PlotNumber", 15), "Please limit your entry for PlotNumber to 15 characters.");
    // A limit of 1 takes the singular "character".
    EXPECT_EQ(SizeLimitFor("Layer", 1), "Please limit your entry for Layer to 1 character.");
    // Spaces around a number are accepted, but spaces alone are not a number, nor are digits
    // followed by a letter.
    EXPECT_TRUE(IsNumericText(" 12.5 "));
    EXPECT_FALSE(IsNumericText("  "));
    EXPECT_FALSE(IsNumericText("12a"));
}

}  // namespace
}  // namespace kalto::tools
