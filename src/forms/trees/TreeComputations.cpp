#include "forms/trees/TreeComputations.h"

#include <cmath>

namespace kalto::trees {

namespace {

bool named(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

double Decimal15(double value)
{
    if (!std::isfinite(value))
        return value;
    return QString::number(value, 'g', 15).toDouble();
}

double RoundAsShown(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    // Scaling may itself leave a hair below the half; judged as written.
    return std::round(Decimal15(Decimal15(value) * scale)) / scale;
}

double HorizontalDistance(double slopeDistance, double slopePercent)
{
    return slopeDistance * std::cos(std::atan(slopePercent / 100.0));
}

double Height(double slopeTop, double slopeBottom, double horizontalDistance)
{
    return RoundAsShown((slopeTop - slopeBottom) * horizontalDistance / 100.0, 1);
}

double TotalHtCalc(double height, double height2Dbh)
{
    return Decimal15(height + height2Dbh);
}

bool BottomReadingInRange(double slopeBottom)
{
    if (!std::isfinite(slopeBottom))
        return false;
    const double whole = std::nearbyint(slopeBottom);  // halves to the even neighbour
    return whole >= -100.0 && whole <= 100.0;
}

double TreeLength(double slopeDistance, double topPercent, double bottomPercent, double bottomPosition)
{
    const float a = float(slopeDistance * std::cos(std::atan(std::fabs(bottomPercent / 100.0))));
    const float b = float((topPercent - bottomPercent) / 100.0);
    const float product = a * b;
    return double(product) + bottomPosition;
}

DerivedHeights RecomputeHeights(const QString& field, const HeightReadings& r)
{
    DerivedHeights derived;
    double horizontal = r.horizontalDistance;
    double height = r.height;
    const bool fromDistance = named(field, "SlopeDistance") || named(field, "Slope");
    const bool fromReadings = fromDistance || named(field, "SlopeTop") || named(field, "SlopeBottom") ||
                              named(field, "HorizontalDistance");
    const bool toTotal = fromReadings || named(field, "Height") || named(field, "Height2DBH");
    if (fromDistance) {
        horizontal = HorizontalDistance(r.slopeDistance, r.slope);
        derived.horizontalDistance = horizontal;
    }
    if (fromReadings) {
        height = Height(r.slopeTop, r.slopeBottom, horizontal);
        derived.height = height;
    }
    if (toTotal)
        derived.totalHtCalc = TotalHtCalc(height, r.height2Dbh);
    return derived;
}

}  // namespace kalto::trees
