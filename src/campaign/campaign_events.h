#pragma once
// What the campaign tells the module's Lua code: a campaign step ran, a
// save was attempted, a savegame was loaded. The Lua events live above the
// campaign; until they answer here nothing is raised.

namespace zyn::campaign {

class CampaignEvents {
public:
    virtual ~CampaignEvents() = default;
    // One campaign step ran its triggers.
    virtual void world_trigger() {}
    // A save was attempted.
    virtual void saved() {}
    // A savegame was read.
    virtual void save_loaded() {}
};

CampaignEvents& campaign_events();

}  // namespace zyn::campaign
