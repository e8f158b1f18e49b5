#pragma once
// The campaign's events as module Lua hears them: each campaign step raises
// game.OnWorldTrigger with the campaign hours since the campaign began, a
// save attempt game.OnSave, a loaded savegame game.OnLoadSave.

#include "campaign/campaign_events.h"

namespace zyn::extension {

class LuaCampaignEvents final : public campaign::CampaignEvents {
public:
    void world_trigger() override;
    void saved() override;
    void save_loaded() override;
};

LuaCampaignEvents& lua_campaign_events();

}  // namespace zyn::extension
