#include "forms/trees/WoodyDebrisVolume.h"

#include <cmath>

namespace kalto::trees {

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
