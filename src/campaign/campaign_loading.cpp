#include "campaign/campaign_loading.h"

#include <memory>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/troop_preparation.h"
#include "core/log/log.h"
#include "script/hooks/engine_hooks.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

// A new game's main party starts with these bits of its flag word cleared
// and this one set.
constexpr uint64_t kNewGameMainPartyClearedFlags = 0x70;
constexpr uint64_t kNewGameMainPartySetFlag = 0x80;
// The equipment choice's seed that forces no item of the inventory.
constexpr uint32_t kNoForcedItem = 0xFFFFFFFFu;

}  // namespace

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

// Of a new campaign the module's parties are read into the Game, the
// templates' run-time values start again and the troops' default divisions
// are prepared; the launch runs "game_start" again. The world map and the
// game flow are not built.
void CampaignLoading::start_new_game()
{
    if (Game* current = game()) {
        current->show_gold_changes = 0;
        (void)current->load_parties();
        if (Party* main = current->get_main_party())
            main->flags = (main->flags & ~kNewGameMainPartyClearedFlags) | kNewGameMainPartySetFlag;
    }
    for (PartyTemplate& party_template : party_templates()) {
        party_template.clear_counters();
        party_template.slots.clear();
    }
    assign_troop_default_divisions();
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

// Launching the game builds the world map scene, which runs the module's
// "game_start" hook once per campaign. The map scene itself is not built
// yet; the hook runs all the same, so a new campaign starts as the module
// expects.
void CampaignLoading::reset_game_flow()
{
    Game* current = game();
    if (!current || current->show_gold_changes)
        return;
    (void)script::run_engine_script(script::kHookGameStart, 0, 0);
    current->show_gold_changes = 1;
}

}  // namespace zyn::campaign
