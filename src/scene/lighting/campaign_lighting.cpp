/*
 * Answers the scene's questions about the campaign from the campaign clock, with no colour forced,
 * until another object is set in the seam.
 */
#include "scene/lighting/campaign_lighting.h"

#include "core/tasks/game_clock.h"

namespace zyn::scene {

int64_t CampaignLighting::campaign_ticks() const
{
    return static_cast<int64_t>(core::clock_ticks[core::kCampaignClock]);
}

SunLightOverrides CampaignLighting::overrides() const { return {}; }

core::Seam<CampaignLighting>& campaign_lighting_seam()
{
    // Declared before the seam that refers to it, so the default is constructed first and
    // destroyed last.
    static CampaignLighting clock_only;
    static core::Seam<CampaignLighting> seam("scene: campaign lighting", clock_only);
    return seam;
}

CampaignLighting& campaign_lighting() { return campaign_lighting_seam().get(); }

void set_campaign_lighting(CampaignLighting* lighting) { campaign_lighting_seam().set(lighting); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] core::Seam<CampaignLighting>& g_lighting_seam_made = campaign_lighting_seam();

}  // namespace

}  // namespace zyn::scene
