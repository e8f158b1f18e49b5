#include "campaign/campaign_loading.h"

#include <memory>

#include "campaign/game.h"
#include "campaign/troop_preparation.h"
#include "script/hooks/engine_hooks.h"

namespace zyn::campaign {

CampaignLoading& campaign_loading()
{
    static CampaignLoading loading;
    return loading;
}

void CampaignLoading::create_game(int32_t save_slot, int32_t mode)
{
    // The game holds no session, data or flags yet; it exists from here on.
    (void)save_slot;
    (void)mode;
    set_game(std::make_unique<Game>());
}

// Of a new campaign only the troops' default divisions are prepared: the
// parties, the world map, troop equipment and the game flow are not built.
void CampaignLoading::start_new_game() { assign_troop_default_divisions(); }

void CampaignLoading::read_map_file() {}
void CampaignLoading::reequip_regular_troops() {}

// Launching the game builds the world map scene, which runs the module's
// "game_start" hook once per campaign. The map scene itself is not built
// yet; the hook runs all the same, so a new campaign starts as the module
// expects.
void CampaignLoading::reset_game_flow()
{
    Game* current = game();
    if (!current || current->started)
        return;
    (void)script::run_engine_script(script::kHookGameStart, 0, 0);
    current->started = true;
}

}  // namespace zyn::campaign
