#pragma once
// The world map's packed colours: each channel scaled by 256 (so that 1.0
// and a little less both give full brightness) and clamped to 255, alpha 255.

#include <algorithm>
#include <cstdint>

namespace zyn::campaign {

[[nodiscard]] inline uint32_t pack_map_colour(float r, float g, float b)
{
    constexpr float kScale = 256.0f;
    const auto channel = [](float value) { return static_cast<uint32_t>(std::clamp(value * kScale, 0.0f, 255.0f)); };
    return 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

}  // namespace zyn::campaign
