// Game menus and dialogues steer the encounter through the game flow: an
// encounter started, a side of a battle joined, the encounter left (once,
// until scripts allow it again), the menu the flow shows; the party the
// party window hires from; and how merchandise is stocked.

#include <algorithm>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "operations/checks/id_checks.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_kind.h"

namespace zyn::operations {

namespace {

// The menu-finished bit of a game menu's result: the flow leaves the
// encounter on its next step.
constexpr int32_t kLeaveEncounterBit = 0x1;
constexpr float kPercent = 100.0f;
constexpr float kMaxMerchandiseQuality = 1000.0f;

void succeed(script::OperationCall& call) { call.condition = true; }

void start_encounter(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (check_party_id(call.ints[0]) && game)
        game->start_encounter(game->main_party, call.ints[0]);
}

void leave_encounter(script::OperationCall&)
{
    if (campaign::Game* game = campaign::game())
        game->pending_menu_result |= kLeaveEncounterBit;
}

// Side 0 fights beside encounter party 0 against party 1, side 1 the other way round.
void set_player_encounter_side(script::OperationCall& call)
{
    const int32_t side = call.ints[0];
    if (side == 0 || side == 1)
        campaign::game_flow().set_enemy_side(1 - side);
}

void set_game_menu(script::OperationCall& call)
{
    if (script::check_menu_id(call.ints[0]))
        campaign::game_flow().current_menu = call.ints[0];
}

void allow_leaving_encounter_again(script::OperationCall&) { campaign::game_flow().after_battle_posted = 0; }

void dissolve_event_on_leave(script::OperationCall&) { campaign::game_flow().dissolve_event_on_leave = 1; }

// Any id: the party window tells the player when it names no party.
void set_mercenary_source_party(script::OperationCall& call)
{
    if (campaign::Game* game = campaign::game())
        game->mercenary_source_party = call.ints[0];
}

void set_merchandise_quality(script::OperationCall& call)
{
    if (campaign::Game* game = campaign::game())
        game->merchandise_quality = std::clamp(static_cast<float>(call.values[0]) / kPercent, 0.0f,
                                               kMaxMerchandiseQuality);
}

void set_abundance_factors(script::OperationCall& call)
{
    const int32_t percent = call.ints[0] == 0 ? static_cast<int32_t>(kPercent) : call.ints[0];
    if (campaign::Game* game = campaign::game())
        game->set_abundance_factors(static_cast<float>(percent) / kPercent);
}

void set_item_abundance_factor(script::OperationCall& call)
{
    if (script::check_item_kind_id(call.ints[0]))
        script::find_item_kind(call.ints[0])->abundance_multiplier = static_cast<float>(call.values[1]) / kPercent;
}

constexpr OperationEntry kEncounterFlowTable[] = {
    {script::kOpStartEncounter, start_encounter},
    {script::kOpLeaveEncounter, leave_encounter},
    {script::kOpEncounterNoOperation, succeed},
    {script::kOpSetPlayerEncounterSide, set_player_encounter_side},
    {script::kOpSetGameMenu, set_game_menu},
    {script::kOpAllowLeavingEncounterAgain, allow_leaving_encounter_again},
    {script::kOpDissolveEventOnLeave, dissolve_event_on_leave},
    {script::kOpSetMercenarySourceParty, set_mercenary_source_party},
    {script::kOpSetMerchandiseQuality, set_merchandise_quality},
    {script::kOpMerchandiseNoOperation, succeed},
    {script::kOpSetAbundanceFactors, set_abundance_factors},
    {script::kOpSetItemAbundanceFactor, set_item_abundance_factor},
};
static_assert(entries_match(kEncounterFlowTable, kEncounterFlowOpcodes));

}  // namespace

std::span<const OperationEntry> encounter_flow_operations() { return kEncounterFlowTable; }

}  // namespace zyn::operations
