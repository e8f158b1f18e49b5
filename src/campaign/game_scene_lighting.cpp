/*
 * Feeds scene lighting from the Game, looked up afresh on each call, so the answers follow a Game
 * that appears or goes away. Ticks and colours are read straight from it, and clearing writes back
 * to the same mission_lights.
 */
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
    forced.sun = campaign->mission_lights[0];
    forced.ambient = campaign->mission_lights[1];
    forced.ground_ambient = campaign->mission_lights[2];
    return forced;
}

void GameSceneLighting::clear_overrides()
{
    if (Game* campaign = game()) {
        // Only red changes: -1 marks the colour as cleared, while green and blue keep their old
        // values.
        for (core::Color& colour : campaign->mission_lights)
            colour.r = -1.0f;
    }
}

GameSceneLighting& game_scene_lighting()
{
    static GameSceneLighting lighting;
    return lighting;
}

}  // namespace zyn::campaign
