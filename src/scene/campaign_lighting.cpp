/*
 * Supplies campaign time and sun overrides through a replaceable seam, whose default reads the
 * campaign clock and returns value-initialised overrides.
 */
#include "scene/campaign_lighting.h"

#include "core/game_clock.h"

int64_t CampaignLighting::campaign_ticks() const { return static_cast<int64_t>(clock_ticks[kCampaignClock]); }

SunLightOverrides CampaignLighting::overrides() const { return {}; }

Seam<CampaignLighting>& campaign_lighting_seam()
{
    // Function-local statics are made on first call, so a static initialiser elsewhere can already
    // use the seam.
    static CampaignLighting clock_only;
    static Seam<CampaignLighting> seam("scene: campaign lighting", clock_only);
    return seam;
}

CampaignLighting& campaign_lighting() { return campaign_lighting_seam().get(); }

void set_campaign_lighting(CampaignLighting* lighting) { campaign_lighting_seam().set(lighting); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] Seam<CampaignLighting>& g_lighting_seam_made = campaign_lighting_seam();

}  // namespace
