#pragma once
// Small float helpers shared across the engine: rounding, absolute value,
// square root, tangent and angle units. Angles are radians.

#include <cstdint>

#include "core/math/math_constants.h"

namespace zyn::core {

float abs_float(float x);
float sqrt_float(float x);
float tan_float(float x);  // x in radians; computed in double and narrowed
inline float square_float(float x) { return x * x; }

inline float deg_to_rad(float degrees) { return degrees * kDegreesToRadians; }
inline float rad_to_deg(float radians) { return radians * kRadiansToDegrees; }

// floor(x), plus one when the fraction exceeds 0.5: an exact half rounds
// down (2.5 -> 2, -2.5 -> -3). Many stored results depend on that rule.
int32_t round_to_int(float x);
int64_t round_to_int64(float x);

// Truncation toward zero as the processor does it: values out of range and
// NaN give the lowest value of the type instead of undefined behaviour.
int32_t truncate_float_to_int32(float x);
int64_t truncate_float_to_int64(float x);
int64_t truncate_double_to_int64(double x);

}  // namespace zyn::core
