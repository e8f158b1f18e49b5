#include "campaign/campaign_loading.h"

#include <memory>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/troop_preparation.h"
#include "core/log/log.h"
#include "script/hooks/engine_hooks.h"
#include "script/records/troop.h"

namespace zyn::campaign {

CampaignLoading& campaign_loading()
{
    static CampaignLoading loading;
    return loading;
}

void CampaignLoading::create_game(int32_t save_slot, int32_t special)
{
    core::log_message("Creating game...");
    auto created = std::make_unique<Game>();  // constructed and reset
    created->bind_slot(save_slot, special != 0);
    created->owns_module_records = 1;
    created->network_player_index = -1;
    set_game(std::move(created));
}

void CampaignLoading::start_new_game(bool keep_tutorials)
{
    if (Game* current = game())
        current->start_new_game(keep_tutorials);
}

void CampaignLoading::read_map_file()
{
    if (Game* current = game())
        current->read_map_file();
}

// Every troop that is not a hero chooses its equipment from its inventory
// again, with no forced item, after a load or a reload of the module data.
void CampaignLoading::reequip_regular_troops()
{
    for (int32_t i = 0; i < script::troop_count(); ++i) {
        script::Troop& troop = script::get_troop(i);
        if (!troop.is_hero())
            troop.choose_equipment(kNoForcedItem, false, false);
    }
}

void CampaignLoading::place_unplaced_parties()
{
    Game* current = game();
    if (!current)
        return;
    PartyTable& parties = current->parties;
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        Party& party = *parties.find_party(id);
        if (!party.is_disabled() && party.current_face < 0)
            party.place_on_map();
    }
}

// A campaign's launch: its flow starts afresh and a new campaign's
// "game_start" hook runs, before the world map scene's build sets every
// party on the map (those the hook spawns among them); the build then finds
// it run. The main menu's game, no campaign, only restarts its flow.
void CampaignLoading::reset_game_flow()
{
    restart_game_flow();
    if (Game* current = game())
        current->run_game_start_once();
}

void CampaignLoading::restart_game_flow()
{
    core::log_message("Initializing meta mission...");
    game_flow().reset();
}

}  // namespace zyn::campaign
