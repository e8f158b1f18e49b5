#include "extension/lua/lua_campaign_events.h"

#include "campaign/game.h"
#include "extension/lua/lua_events.h"

namespace zyn::extension {

// The handler is told the elapsed campaign hours of the Game's campaign
// timer; a step without a Game (none runs one) would tell 0.
void LuaCampaignEvents::world_trigger()
{
    const campaign::Game* current = campaign::game();
    lua_on_world_trigger(current != nullptr ? current->campaign_timer.get_elapsed_seconds() : 0.0f);
}

void LuaCampaignEvents::saved() { lua_on_save(); }

void LuaCampaignEvents::save_loaded() { lua_on_load_save(); }

LuaCampaignEvents& lua_campaign_events()
{
    static LuaCampaignEvents events;
    return events;
}

}  // namespace zyn::extension
