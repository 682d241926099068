#include "forms/trees/WoodyDebrisVolume.h"

#include "platform/db/NumberText.h"
#include "platform/ui/TypedNumber.h"

#include <cmath>

namespace kalto::trees {

std::optional<QString> ObservedLineLengthTotal(const QString& transect1, const QString& transect2)
{
    const auto length = [](const QString& text) -> std::optional<float> {
        if (text.trimmed().isEmpty())
            return 0.0f;
        const std::optional<double> n = ui::readTypedNumber(text);
        return n ? std::optional<float>(float(*n)) : std::nullopt;
    };
    const std::optional<float> first = length(transect1);
    const std::optional<float> second = length(transect2);
    if (!first || !second)
        return std::nullopt;
    // As the sum reads (47.8, not the 47.7999992 a widened single would leave).
    return db::SingleText(*first + *second);
}

double TiltedPieceTerm(double diameter, double tiltDegrees)
{
    // Pi as the figures were always computed, 4 * atan(1), and the angle
    // turned into radians in the same order, so the last digits agree.
    const double pi = 4.0 * std::atan(1.0);
    return diameter * diameter * (1.0 / std::cos(tiltDegrees * (pi / 180.0)));
}

std::optional<double> TransectVolume(double termSum, double observedLength)
{
    if (observedLength == 0.0)
        return std::nullopt;
    const double volume = termSum * kVolumeFactor / observedLength;
    if (!std::isfinite(volume))
        return std::nullopt;
    return volume;
}

std::optional<double> TalliedPieceVolume(double diameter, double sampledLength)
{
    if (sampledLength == 0.0)
        return std::nullopt;
    const double volume = diameter * diameter * (kVolumeFactor / sampledLength);
    if (!std::isfinite(volume))
        return std::nullopt;
    return volume;
}

}  // namespace kalto::trees
