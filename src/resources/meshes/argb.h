#pragma once
// Packed ARGB words as the mesh colour operations change them. A channel
// scaled by a factor f in [0, 1] becomes min(255, trunc(c / 255 × f × 256)),
// so that white (255) times 1 stays 255 and every other channel keeps its
// value too.

#include <algorithm>
#include <cstdint>

namespace zyn::resources {

namespace argb {

[[nodiscard]] inline uint32_t channel(uint32_t word, int shift) { return (word >> shift) & 0xFFu; }

[[nodiscard]] inline uint32_t pack_channel(float value)
{
    if (!(value > 0.0f))  // negative and NaN give 0
        return 0;
    return static_cast<uint32_t>(std::min(255.0f, value * 256.0f));
}

// Channel by channel: (a / 255) × (b / 255), alpha too.
[[nodiscard]] inline uint32_t multiply(uint32_t a, uint32_t b)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float product = static_cast<float>(channel(a, shift)) / 255.0f *
                              (static_cast<float>(channel(b, shift)) / 255.0f);
        result |= pack_channel(product) << shift;
    }
    return result;
}

[[nodiscard]] inline uint32_t with_alpha(uint32_t word, uint32_t alpha) { return (word & 0x00FFFFFFu) | (alpha << 24); }

}  // namespace argb

}  // namespace zyn::resources
