#pragma once
// The conversions the economy's numbers go through: a module's prices,
// factors and amounts may be anything, and a number too large for the i32
// that keeps it stops at the end of its range instead of wrapping round.

#include <cstdint>

namespace zyn::campaign {

// (int) of the value, saturated at the ends of the i32 range; 0 for NaN.
[[nodiscard]] int32_t saturate_to_i32(double value);
// Floor, plus one only when the fraction exceeds 0.5 (0.5 itself goes
// down); saturated likewise.
[[nodiscard]] int32_t round_to_i32(double value);

}  // namespace zyn::campaign
