#pragma once
// Woody debris volume in cubic metres per hectare by the line-intersect
// method: diameters in centimetres, transect lengths in metres, and the
// factor 1.234 (pi squared over 8, to three places). The coarse woody debris
// report, the wildlife form's simple tally and the ground inspection page
// all compute with these, so that the same piece gives the same volume
// wherever it is entered.

#include <QString>

#include <optional>

namespace kalto::trees {

// TotalLineLengthObserved as the woody debris form stores it: the observed
// length of transect 1 plus that of transect 2 (T1LineLengthObserved1 +
// T2LineLengthObserved1) as typed, an empty one counting 0, added as single
// precision numbers and written as the sum reads. Nothing when either is no
// number (the total then stays as it was).
std::optional<QString> ObservedLineLengthTotal(const QString& transect1, const QString& transect2);

inline constexpr double kVolumeFactor = 1.234;

// One piece's share of the sum along a transect: its diameter squared over
// the cosine of its tilt from the horizontal (degrees).
double TiltedPieceTerm(double diameter, double tiltDegrees);

// The volume of a transect from the sum of its pieces' terms and the
// observed length: sum * 1.234 / length. Nothing when the length is 0 or
// the result is no finite number.
std::optional<double> TransectVolume(double termSum, double observedLength);

// The volume of one tallied piece from its diameter (or diameter class) and
// the sampled length, without tilt: diameter * diameter * (1.234 / length),
// in that order. Nothing when the length is 0.
std::optional<double> TalliedPieceVolume(double diameter, double sampledLength);

}  // namespace kalto::trees
