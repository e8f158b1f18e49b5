#pragma once
// Float colour, channels 0..1 in normal use, and its packed 32-bit form:
// alpha in bits 24-31, red 16-23, green 8-15, blue 0-7 (ARGB).

#include <cstdint>

namespace zyn::core {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue) : r(red), g(green), b(blue), a(1.0f) {}
    constexpr Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    static Color from_argb(uint32_t argb);
    // Each channel becomes min(trunc(c * 256), 255), of which the low 8 bits
    // are packed: saturates at 255 but does not clamp below 0 (-0.5 packs
    // as 128). The exact inverse of from_argb on packed words.
    uint32_t to_argb() const;

    bool operator==(const Color&) const = default;
};

}  // namespace zyn::core
