#include "campaign/game_scene_lighting.h"

#include "campaign/game.h"
#include "core/tasks/game_clock.h"

namespace zyn::campaign {

int64_t GameSceneLighting::campaign_ticks() const
{
    const Game* campaign = game();
    if (!campaign)
        return scene::CampaignLighting::campaign_ticks();
    const core::Timer& timer = campaign->campaign_timer;
    return static_cast<int64_t>(core::clock_ticks[timer.clock] - timer.start);
}

scene::SunLightOverrides GameSceneLighting::overrides() const
{
    const Game* campaign = game();
    if (!campaign)
        return scene::CampaignLighting::overrides();
    scene::SunLightOverrides forced;
    forced.sun = campaign->sun_color_override;
    forced.ambient = campaign->ambient_color_override;
    forced.ground_ambient = campaign->ground_ambient_color_override;
    return forced;
}

GameSceneLighting& game_scene_lighting()
{
    static GameSceneLighting lighting;
    return lighting;
}

}  // namespace zyn::campaign
