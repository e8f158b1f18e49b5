#pragma once
// The campaign's numbers: its rules round to the nearest whole number with
// one half going down (also below zero: -2.5 gives -3), and a value too
// large for the i32 that keeps it stops at the end of its range instead of
// wrapping round (a module's prices, factors and amounts may be anything).

#include <cstdint>

namespace zyn::campaign {

// floor(x) + 1 when the fraction exceeds one half, else floor(x).
[[nodiscard]] double round_nearest(double x);
// (int) of the value, saturated at the ends of the i32 range; 0 for NaN.
[[nodiscard]] int32_t saturate_to_i32(double value);
// round_nearest, saturated likewise.
[[nodiscard]] int32_t round_to_i32(double value);

}  // namespace zyn::campaign
