#include "campaign/campaign_loading.h"

#include <memory>

#include "campaign/game.h"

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

// Parties, the world map, troop equipment and the game flow are not built yet.
void CampaignLoading::start_new_game() {}
void CampaignLoading::read_map_file() {}
void CampaignLoading::reequip_regular_troops() {}
void CampaignLoading::reset_game_flow() {}
