#pragma once
// What the campaign tells the module's Lua of its own moments: each
// campaign step, each successful save and each savegame loaded. Lua sits
// above the campaign; the program's wiring sets its events here. Without
// them nothing is raised. Main thread only.

#include "core/seam.h"

namespace zyn::campaign {

class CampaignEvents {
public:
    virtual ~CampaignEvents() = default;
    // A campaign step ran its simple triggers and triggers.
    virtual void world_trigger() {}
    // A save replaced its slot's file (a failed save raises nothing).
    virtual void saved() {}
    // A savegame was read into the Game.
    virtual void save_loaded() {}
};

core::Seam<CampaignEvents>& campaign_events_seam();
CampaignEvents& campaign_events();
void set_campaign_events(CampaignEvents* events);  // null restores the default

}  // namespace zyn::campaign
