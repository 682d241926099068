#pragma once
// Diameter classes of coarse woody debris pieces: bands five units wide named
// by their middle value, 10 to 135.

#include <cstdint>

namespace kalto {

// The class whose closed band [c - 2.5, c + 2.5] first holds the diameter,
// testing upward so that a boundary goes to the lower class; 0 when none does
// (below 7.5, above 137.5, or not a number). Compared in single precision, as
// the diameters are stored.
std::int16_t DiameterClass(float diameter);

}  // namespace kalto
