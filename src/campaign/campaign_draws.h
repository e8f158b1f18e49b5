#pragma once
// The campaign's random draw: a fraction in [0, 1) from the game's rand()
// (rand() % 15817 / 15817, a fresh draw each call).

#include <cstdint>

#include "core/random/crt_random.h"

namespace zyn::campaign {

constexpr int32_t kCampaignDrawModulus = 15817;

[[nodiscard]] inline float draw_campaign_fraction()
{
    return static_cast<float>(core::crt_rand() % kCampaignDrawModulus) / static_cast<float>(kCampaignDrawModulus);
}

// The same draw weighed in double, for the rules that work in double.
[[nodiscard]] inline double draw_campaign_fraction_double()
{
    return static_cast<double>(core::crt_rand() % kCampaignDrawModulus) / kCampaignDrawModulus;
}

}  // namespace zyn::campaign
