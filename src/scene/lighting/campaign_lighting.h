#pragma once
// What a scene's sun lights take from the campaign, which lives above the
// scene: how long the campaign has run (the sun follows the hour of day)
// and the colours that scripts force on the sun and the ambient light. The
// campaign answers through this seam; without it the campaign clock itself
// gives the hour and nothing is overridden.

#include <cstdint>

#include "core/math/color.h"
#include "core/seam.h"

namespace zyn::scene {

// A colour whose red is below 0 overrides nothing.
struct SunLightOverrides {
    core::Color sun{-1.0f, 0.0f, 0.0f, 1.0f};             // both colours of the sun
    core::Color ambient{-1.0f, 0.0f, 0.0f, 1.0f};         // the scene's ambient colour
    core::Color ground_ambient{-1.0f, 0.0f, 0.0f, 1.0f};  // the scene's second (ground) ambient colour
};

class CampaignLighting {
public:
    virtual ~CampaignLighting() = default;
    // Ticks of the campaign timer (100,000 a game hour).
    [[nodiscard]] virtual int64_t campaign_ticks() const;
    [[nodiscard]] virtual SunLightOverrides overrides() const;
    // Every override becomes "none" (a mission starts).
    virtual void clear_overrides() {}
};

core::Seam<CampaignLighting>& campaign_lighting_seam();
CampaignLighting& campaign_lighting();
void set_campaign_lighting(CampaignLighting* lighting);  // null restores the default

}  // namespace zyn::scene
