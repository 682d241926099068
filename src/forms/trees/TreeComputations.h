#pragma once
// The heights and lengths worked out from a tree's clinometer readings, as
// pure functions on numbers. The mensuration form, the tree attributes form
// and the ground inspection form's tree grid use them.
//
// Readings are percent slopes (100 is 45 degrees) and metres. A reading not
// entered counts as 0: the callers pass 0 for an empty cell.

#include <QString>

#include <optional>

namespace kalto::trees {

// The distance along the level from the distance along the ground and the
// ground's slope in percent: slopeDistance x cos(atan(slope / 100)).
double HorizontalDistance(double slopeDistance, double slopePercent);

// The height between the two sighting points, (top - bottom) x horizontal
// distance / 100, rounded to one decimal as the height column shows it
// (halves away from zero).
double Height(double slopeTop, double slopeBottom, double horizontalDistance);

// The total height: the height between the sighting points and the height
// of the lower sighting point above the ground.
double TotalHtCalc(double height, double height2Dbh);

// Whether a bottom reading is a percent slope the clinometer can give:
// rounded to a whole number (halves to the even neighbour), -100 to 100.
bool BottomReadingInRange(double slopeBottom);
inline const QString kBottomReadingRangeMessage = QStringLiteral("Value must be between -100 and +100");

// A wildlife tree's length from the bottom sighting point's reading and
// height and the top reading, in single precision as the length was always
// worked out: A x B + bottomPosition, A = slopeDistance x cos(atan(|bottom
// / 100|)), B = (top - bottom) / 100, A, B and A x B each a single.
double TreeLength(double slopeDistance, double topPercent, double bottomPercent, double bottomPosition);

// A value rounded to one decimal as a format such as "###0.0" shows it:
// halves away from zero, judged on the value as written with the 15
// significant digits a double holds (so 13.45 rounds up although its binary
// value lies a hair below).
double RoundAsShown(double value, int decimals);

// A sum or product as written with 15 significant digits, so that 13.4 + 1.3
// is stored as 14.7 and not 14.700000000000001.
double Decimal15(double value);

// The derived cells of a tree row after one of its readings changed.
struct HeightReadings {
    double slopeTop = 0;
    double slopeBottom = 0;
    double slopeDistance = 0;
    double slope = 0;
    double horizontalDistance = 0;
    double height = 0;
    double height2Dbh = 0;
};
struct DerivedHeights {
    std::optional<double> horizontalDistance;
    std::optional<double> height;
    std::optional<double> totalHtCalc;
};

// What an edit of the column `field` recomputes: SlopeDistance or Slope the
// horizontal distance, the height and the total height; SlopeTop,
// SlopeBottom or HorizontalDistance the height and the total height; Height
// or Height2DBH the total height; any other column nothing. Each step uses
// the value the step before has just worked out (the rounded height).
DerivedHeights RecomputeHeights(const QString& field, const HeightReadings& readings);

}  // namespace kalto::trees
