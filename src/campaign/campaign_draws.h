#pragma once
// The campaign's random draws and its rounding: a fraction in [0, 1) from
// the game's rand() (rand() % 15817 / 15817, a fresh draw each call) and
// the whole number nearest to a value, one half rounding down.

#include <cmath>
#include <cstdint>

#include "core/random/crt_random.h"

namespace zyn::campaign {

constexpr int32_t kCampaignDrawModulus = 15817;

[[nodiscard]] inline float draw_campaign_fraction()
{
    return static_cast<float>(core::crt_rand() % kCampaignDrawModulus) / static_cast<float>(kCampaignDrawModulus);
}

// floor(x) + 1 when the fraction exceeds one half, else floor(x).
[[nodiscard]] inline int32_t nearest_whole(float x)
{
    const float whole = std::floor(x);
    return static_cast<int32_t>(whole) + (x - whole > 0.5f ? 1 : 0);
}

}  // namespace zyn::campaign
