// The tree computations on the numbers crews work with: the worked examples
// of the mensuration and ground inspection tree grids and of the wildlife
// tree length, what an edit of each column recomputes, the bottom reading's
// range and the rounding of what is shown.

#include "forms/trees/TreeComputations.h"
#include "platform/ui/DataGrid.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kalto;
using namespace kalto::trees;

TEST(TreeComputations, HeightsFromTheReadings)
{
    struct Case {
        double slopeDistance, slope, top, bottom, toDbh;
        double horizontal;
        QString shownHorizontal;
        double height, total;
    };
    const Case cases[] = {
        {20, 30, 60, -10, 1.3, 19.1565, "19.157", 13.4, 14.7},
        {25, 30, 40, -10, 1.3, 23.9457, "23.946", 12.0, 13.3},
        {20, 0, 0, 0, 0, 20.0, "20.000", 0.0, 0.0},
        {0, 0, 0, 0, 0, 0.0, "0.000", 0.0, 0.0},  // a new row: nothing entered yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slopeDistance);
        HeightReadings r;
        r.slopeDistance = c.slopeDistance;
        r.slope = c.slope;
        r.slopeTop = c.top;
        r.slopeBottom = c.bottom;
        r.height2Dbh = c.toDbh;
        const DerivedHeights d = RecomputeHeights(QStringLiteral("SlopeDistance"), r);
        ASSERT_TRUE(d.horizontalDistance && d.height && d.totalHtCalc);
        EXPECT_NEAR(*d.horizontalDistance, c.horizontal, 5e-5);
        EXPECT_EQ(ui::formatNumber(*d.horizontalDistance, QStringLiteral("##0.000")), c.shownHorizontal);
        // Stored as written: 14.7, not 14.700000000000001.
        EXPECT_EQ(*d.height, c.height);
        EXPECT_EQ(*d.totalHtCalc, c.total);
    }
}

// Each column recomputes what follows from it and nothing before it.
TEST(TreeComputations, AnEditRecomputesWhatFollowsFromItsColumn)
{
    HeightReadings r;
    r.slopeDistance = 20;
    r.slope = 30;
    r.slopeTop = 60;
    r.slopeBottom = -10;
    r.horizontalDistance = 10;  // overtyped
    r.height = 5;               // overtyped
    r.height2Dbh = 1.3;
    struct Case {
        const char* field;
        bool horizontal, height, total;
        double totalValue;
    };
    const Case cases[] = {
        {"SlopeDistance", true, true, true, 14.7},
        {"slope", true, true, true, 14.7},  // names compare as the database does
        {"SlopeTop", false, true, true, 8.3},
        {"SlopeBottom", false, true, true, 8.3},
        {"HorizontalDistance", false, true, true, 8.3},
        {"Height", false, false, true, 6.3},
        {"Height2DBH", false, false, true, 6.3},
        {"DBH", false, false, false, 0},
        {"TreeSpp", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const DerivedHeights d = RecomputeHeights(QString::fromLatin1(c.field), r);
        EXPECT_EQ(d.horizontalDistance.has_value(), c.horizontal);
        EXPECT_EQ(d.height.has_value(), c.height);
        ASSERT_EQ(d.totalHtCalc.has_value(), c.total);
        if (c.total) {
            EXPECT_EQ(*d.totalHtCalc, c.totalValue);
        }
    }
}

TEST(TreeComputations, BottomReadingRoundsHalvesToEvenBeforeTheRange)
{
    const std::pair<double, bool> cases[] = {
        {100.5, true}, {-100.5, true}, {100.6, false}, {-100.6, false}, {101.5, false},
        {40000, false}, {0, true},      {-100, true},   {99.5, true},    {NAN, false},
    };
    for (const auto& [reading, inRange] : cases)
        EXPECT_EQ(BottomReadingInRange(reading), inRange) << reading;
}

TEST(TreeComputations, HeightRoundsHalvesAwayFromZeroAsShown)
{
    const std::pair<double, double> cases[] = {
        {13.45, 13.5}, {13.449, 13.4}, {-13.45, -13.5}, {0.05, 0.1}, {2.675, 2.7}, {13.4095, 13.4},
    };
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(RoundAsShown(value, 1), rounded) << value;
    // (60 - 5) x 0.49 / 100 = 0.2695 exactly as written; shown 0.3.
    EXPECT_EQ(Height(60, 5, 0.49), 0.3);
}

TEST(TreeComputations, WildlifeTreeLengthInSinglePrecision)
{
    const double length = TreeLength(15, 80, -20, 0.5);
    EXPECT_NEAR(length, 15.2087, 5e-5);
    EXPECT_EQ(ui::formatNumber(length, QStringLiteral("##0.0")), "15.2");
    // The product is a single: what a double would give differs beyond it.
    const double exact = 15 * std::cos(std::atan(0.2)) * 1.0 + 0.5;
    EXPECT_NE(length, exact);
    EXPECT_EQ(length, double(float(15 * std::cos(std::atan(0.2)))) + 0.5);
    // The bottom reading's sign keeps the horizontal factor and changes the difference.
    EXPECT_NEAR(TreeLength(15, 80, 20, 0), 15 * std::cos(std::atan(0.2)) * 0.6, 1e-5);
    // Only a slope distance: everything else 0.
    EXPECT_EQ(TreeLength(12, 0, 0, 0), 0.0);
}
