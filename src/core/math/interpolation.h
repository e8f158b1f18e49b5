#pragma once
// Straight-line blends of frames and packed colours.

#include <cstdint>

namespace zyn::core {

struct Position;

// Each x, y, z of the four rows (side, forward, up, origin) is
// a * (1 - t) + b * t; the result is not made orthonormal again, and its w
// values are those of a.
Position lerp_position(const Position& a, float t, const Position& b);

// Each 8-bit channel of two packed ARGB words: a * (1 - t) + b * t in float,
// truncated toward zero (and kept within 0..255 when t lies outside [0, 1]).
uint32_t lerp_color(uint32_t a, uint32_t b, float t);

}  // namespace zyn::core
