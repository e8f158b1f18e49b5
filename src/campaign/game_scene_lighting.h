#pragma once
// The campaign's answers to a scene's sun lights: the campaign timer's
// ticks and the Game's colour overrides. Without a Game the scene's own
// default (the campaign clock, nothing overridden) answers.

#include "scene/lighting/campaign_lighting.h"

namespace zyn::campaign {

class GameSceneLighting final : public scene::CampaignLighting {
public:
    [[nodiscard]] int64_t campaign_ticks() const override;
    [[nodiscard]] scene::SunLightOverrides overrides() const override;
    void clear_overrides() override;
};

GameSceneLighting& game_scene_lighting();

}  // namespace zyn::campaign
