// What campaign, menu and dialogue scripts ask about the campaign: the main
// party's room for members and prisoners, whether one party can take in
// another, the party AI's pursuit and finished behaviours, the encounter,
// the running conversation and its window, quests, the troops' items and
// flags; and the setters of the player's troop and of the player's armour.
// A condition whose party, troop or quest operand fails its check reports
// the check's error and answers false: no test holds for what is not there.

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/game.h"
#include "campaign/map_events/map_event.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "mission/mission.h"
#include "operations/campaign/campaign_operands.h"
#include "operations/checks/id_checks.h"
#include "operations/interface/top_window.h"
#include "operations/mission/mission_operands.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/records/troop.h"
#include "ui/window_stack/window_id.h"

namespace zyn::operations {

namespace {

// The main party engages a target it is still this many of its radii away from.
constexpr float kPursuitRadii = 2.3f;
// The context word: the block runs as a campaign-map trigger, and the main party rests.
constexpr int32_t kContextCampaignMap = 0x1;
// Tested apart from the map bit, so a trigger code may carry both: 0x10001 is a map trigger that
// runs while the party rests.
constexpr int32_t kContextResting = 0x10000;
// A party that counts as out of play for the scripts.
constexpr uint64_t kPartyOutOfPlay = campaign::kPartyDisabled | campaign::kPartyNoLabel | campaign::kPartyBusy;

// The id check comes first, so a bad id is reported even without a campaign. Callers get null for
// a bad id and for no campaign alike, and need only one test.
campaign::Quest* checked_quest(int32_t id)
{
    campaign::Game* game = campaign::game();
    return script::check_quest_id(id) && game ? game->find_quest(id) : nullptr;
}

// Holds when the main party is in the engage behaviour, its current target is the party asked
// about, and that party is still far enough away. The distance test alone would also hold for
// parties it is not after.
void main_party_is_pursuing_party(script::OperationCall& call)
{
    // False is set before the lookups, so each early return below leaves the answer at no.
    call.condition = false;
    const campaign::Party* target = checked_party(call.ints[0]);
    campaign::Game* game = campaign::game();
    const campaign::Party* main = game ? game->get_main_party() : nullptr;
    if (!target || !main || main->current_behaviour != campaign::kBehaviourEngage ||
        main->current_target != call.ints[0])
        return;
    // The limit grows with the main party's radius: at radius 2 it is 4.6, so a target 5 away is
    // still pursued and one 4 away is not. A target exactly at the limit does not count.
    call.condition = (target->position - main->position).length() > kPursuitRadii * main->radius;
}

// The map bit must be set and the resting bit clear: 0x1 holds, while 0x10001, 0x10000 and 0 do
// not.
void runs_on_map_without_rest(script::OperationCall& call)
{
    call.condition = (call.trigger_code & kContextCampaignMap) != 0 && (call.trigger_code & kContextResting) == 0;
}

// An encounter kind of 0 counts as no, and so does having no campaign.
void encounter_came_to_player(script::OperationCall& call)
{
    const campaign::Game* game = campaign::game();
    call.condition = game && game->encounter_kind != 0;
}

// Looks at the top window alone, so a conversation window with another window above it answers
// false.
void conversation_window_is_open(script::OperationCall& call)
{
    call.condition = top_window_id() == ui::window_slot(ui::WindowId::conversation);
}

// The dialogue state is reached without going through the game, so no campaign test is needed
// here.
void conversation_is_from_encounter(script::OperationCall& call)
{
    call.condition = campaign::dialogue_state().started_on_map != 0;
}

// The game is tested before the id, so without a campaign the id is not even checked. A bad id
// leaves the player's troop as it was.
void set_player_troop(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (game && script::check_troop_id(call.ints[0]))
        game->player_troop = call.ints[0];
}

// Without a campaign it still stores, writing 0, so the script's destination never keeps a stale
// value.
void store_repeat_object(script::OperationCall& call)
{
    const campaign::Game* game = campaign::game();
    call.store_int(game ? game->dialogue_value : 0);
}

void player_armour_is_shown(script::OperationCall& call)
{
    const campaign::Game* game = campaign::game();
    call.condition = game && game->armour_view_flag != 0;
}

// Needs a running mission, a campaign and a live player agent. If one is missing, the flag keeps
// its value too, not just the meshes.
void set_player_armour_shown(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    campaign::Game* game = campaign::game();
    if (!m || !game || !m->is_live_agent(m->player_agent))
        return;
    // Any nonzero operand becomes 1. The flag is stored before the refresh call, so the new choice
    // is already in place when the meshes are refreshed.
    game->armour_view_flag = call.values[0] != 0 ? 1 : 0;
    m->refresh_player_armour_meshes();
}

// Room in a party for more troops; only the main party is held to its limits.
void party_has_room(script::OperationCall& call, bool prisoners)
{
    // Stands as the answer when the party check fails.
    call.condition = false;
    const campaign::Party* party = checked_party(call.ints[0]);
    if (!party)
        return;
    // For a party other than the main one the answer is yes without looking at its limits or
    // counts.
    if (call.ints[0] != campaign::game()->main_party) {
        call.condition = true;
        return;
    }
    // Strictly greater, since the question is whether one more fits: with a limit of 30, 29 troops
    // leave room and 30 do not.
    call.condition = prisoners ? party->get_prisoner_limit() > party->count_prisoner_troops()
                               : party->get_companion_limit() > party->count_member_troops();
}

// The table takes handlers with the call as their one parameter, so these two wrappers fix which
// limit is tested.
void party_has_room_for_members(script::OperationCall& call) { party_has_room(call, false); }
void party_has_room_for_prisoners(script::OperationCall& call) { party_has_room(call, true); }

// Whether the conversation's partner party could join the main party.
void partner_can_join(script::OperationCall& call, bool as_prisoners)
{
    // A negative partner id means no partner party. It answers false before can_transfer_members
    // is asked, with the partner as the party to move and the main party as the one to receive it.
    const campaign::Game* game = campaign::game();
    const int32_t partner = campaign::dialogue_state().partner_party;
    call.condition = game && partner >= 0 && game->can_transfer_members(partner, game->main_party, as_prisoners);
}

void partner_can_join_as_members(script::OperationCall& call) { partner_can_join(call, false); }
void partner_can_join_as_prisoners(script::OperationCall& call) { partner_can_join(call, true); }

// A count of 0 or less leaves the condition as it was.
void main_party_has_room_for(script::OperationCall& call, bool prisoners)
{
    // This early return comes before the main party is looked up, so a count of 0 or less keeps
    // the condition even when there is no main party.
    const int32_t count = call.ints[0];
    if (count <= 0)
        return;
    campaign::Game* game = campaign::game();
    const campaign::Party* main = game ? game->get_main_party() : nullptr;
    if (!main) {
        call.condition = false;
        return;
    }
    // The count is added first, so reaching the limit exactly is allowed: 28 members with a limit
    // of 30 take 2 more but not 3. For a count of 1 this agrees with the strict test in
    // party_has_room.
    call.condition = prisoners ? main->count_prisoner_troops() + count <= main->get_prisoner_limit()
                               : main->count_member_troops() + count <= main->get_companion_limit();
}

void main_party_has_room_for_members(script::OperationCall& call) { main_party_has_room_for(call, false); }
void main_party_has_room_for_prisoners(script::OperationCall& call) { main_party_has_room_for(call, true); }

// The same transfer test as partner_can_join, but with both parties named by the script. A nonzero
// third operand asks about taking them in as prisoners.
void party_can_be_absorbed(script::OperationCall& call)
{
    const campaign::Game* game = campaign::game();
    call.condition = game && game->can_transfer_members(call.ints[0], call.ints[1], call.values[2] != 0);
}

// Leaves the condition alone. A party that fails its check or is not in a battle is passed over.
void conclude_party_battle(script::OperationCall& call)
{
    const campaign::Party* party = checked_party(call.ints[0]);
    if (!party || !party->is_in_battle())
        return;
    campaign::Game& game = *campaign::game();
    // The event is confirmed live before it is fetched, so a party still holding the id of an
    // event that is gone ends nothing.
    if (game.map_events.is_live(party->get_map_event()))
        game.map_events.get(party->get_map_event()).end();
}

// Matches on the troop id alone: prisoner stacks are not skipped, so a troop held captive in the
// main party counts as well.
void main_party_has_troop(script::OperationCall& call)
{
    call.condition = false;
    if (!script::check_troop_id(call.ints[0]))
        return;
    campaign::Game* game = campaign::game();
    const campaign::Party* main = game ? game->get_main_party() : nullptr;
    if (!main)
        return;
    // The first matching stack settles the answer, so several stacks of one troop make no
    // difference.
    for (int32_t i = 0; i < main->stack_count; ++i) {
        if (main->get_stack(i).troop == call.ints[0]) {
            call.condition = true;
            return;
        }
    }
}

// Both parts must hold: a party that is done, but whose current target is another one, answers
// false.
void party_is_done_with_target(script::OperationCall& call)
{
    const campaign::Party* party = checked_party(call.ints[0]);
    call.condition = party && party->current_behaviour == campaign::kBehaviourDone &&
                     party->current_target == call.ints[1];
}

// The same behaviour test as party_is_done_with_target, whatever the target was.
void party_is_done(script::OperationCall& call)
{
    const campaign::Party* party = checked_party(call.ints[0]);
    call.condition = party && party->current_behaviour == campaign::kBehaviourDone;
}

// party_exists has to come first, because the result of get_party is dereferenced at once. One of
// the three out-of-play flags is enough to make the party inactive.
void party_is_active(script::OperationCall& call)
{
    const campaign::Game* game = campaign::game();
    call.condition = game && game->party_exists(call.ints[0]) &&
                     (game->get_party(call.ints[0])->flags & kPartyOutOfPlay) == 0;
}

// Searches the inventory of the current player troop, which set_player_troop can change. Worn
// equipment is not looked at.
void player_has_item(script::OperationCall& call)
{
    call.condition = false;
    const campaign::Game* game = campaign::game();
    const script::Troop* player = game ? script::find_troop(game->player_troop) : nullptr;
    if (!player)
        return;
    const int32_t capacity = player->get_inventory_capacity();
    // Two bounds: the capacity keeps the search to slots the troop can use, and the slot count
    // keeps the index inside the array should the capacity be larger.
    for (int32_t i = 0; i < capacity && i < script::kInventorySlotCount; ++i) {
        if (player->inventory[static_cast<size_t>(i)].kind == call.ints[0]) {
            call.condition = true;
            return;
        }
    }
}

// The counterpart of player_has_item for a troop of the script's choice: it looks through the
// equipment slots and leaves the inventory out.
void troop_has_item_equipped(script::OperationCall& call)
{
    call.condition = false;
    const script::Troop* troop = checked_troop(call.ints[0]);
    if (!troop)
        return;
    for (const script::ItemSlot& slot : troop->equipment) {
        if (slot.kind == call.ints[1]) {
            call.condition = true;
            return;
        }
    }
}

// Kind 0 is a real item kind, hence the test for 0 or more; an empty slot holds a negative kind.
void troop_has_horse(script::OperationCall& call)
{
    const script::Troop* troop = checked_troop(call.ints[0]);
    call.condition = troop && troop->equipment[static_cast<size_t>(script::kEquipmentHorse)].kind >= 0;
}

// Shared by the two guarantee tests below. A troop that fails its check answers false, just like
// one without the flag.
void troop_has_flag(script::OperationCall& call, uint64_t flag)
{
    const script::Troop* troop = checked_troop(call.ints[0]);
    call.condition = troop && (troop->flags & flag) != 0;
}

void troop_guarantees_ranged(script::OperationCall& call) { troop_has_flag(call, script::kTroopFlagGuaranteeRanged); }
void troop_guarantees_horse(script::OperationCall& call) { troop_has_flag(call, script::kTroopFlagGuaranteeHorse); }

// The bit is a template argument so that each status gets a plain handler of its own for the
// table.
template <int32_t Bit>
void quest_has_status(script::OperationCall& call)
{
    // A bit outside the quest status range stops the build instead of quietly testing some other
    // bit.
    static_assert(Bit >= campaign::kFirstQuestStatusBit && Bit <= campaign::kLastQuestStatusBit);
    const campaign::Quest* quest = checked_quest(call.ints[0]);
    call.condition = quest && quest->has_status_bit(Bit);
}

// The five statuses are counted up from the first status bit, so their order here must follow the
// order of the bits in the quest's status.
constexpr int32_t kQuestStarted = campaign::kFirstQuestStatusBit;
constexpr int32_t kQuestCompleted = kQuestStarted + 1;
constexpr int32_t kQuestSucceeded = kQuestStarted + 2;
constexpr int32_t kQuestFailed = kQuestStarted + 3;
constexpr int32_t kQuestConcluded = kQuestStarted + 4;

// Pairs each opcode with its handler. A handler written above can be reached by scripts only
// through its row here.
constexpr OperationEntry kCampaignStateTestsTable[] = {
    {script::kOpMainPartyIsPursuingParty, main_party_is_pursuing_party},
    {script::kOpRunsOnMapWithoutRest, runs_on_map_without_rest},
    {script::kOpEncounterCameToPlayer, encounter_came_to_player},
    {script::kOpConversationWindowIsOpen, conversation_window_is_open},
    {script::kOpConversationIsFromEncounter, conversation_is_from_encounter},
    {script::kOpSetPlayerTroop, set_player_troop},
    {script::kOpStoreRepeatObject, store_repeat_object},
    {script::kOpPlayerArmourIsShown, player_armour_is_shown},
    {script::kOpSetPlayerArmourShown, set_player_armour_shown},
    {script::kOpPartyHasRoomForMembers, party_has_room_for_members},
    {script::kOpPartyHasRoomForPrisoners, party_has_room_for_prisoners},
    {script::kOpPartnerCanJoinAsMembers, partner_can_join_as_members},
    {script::kOpPartnerCanJoinAsPrisoners, partner_can_join_as_prisoners},
    {script::kOpMainPartyHasRoomForMembers, main_party_has_room_for_members},
    {script::kOpMainPartyHasRoomForPrisoners, main_party_has_room_for_prisoners},
    {script::kOpPartyCanBeAbsorbed, party_can_be_absorbed},
    {script::kOpConcludePartyBattle, conclude_party_battle},
    {script::kOpMainPartyHasTroop, main_party_has_troop},
    {script::kOpPartyIsDoneWithTarget, party_is_done_with_target},
    {script::kOpPartyIsDone, party_is_done},
    {script::kOpPartyIsActive, party_is_active},
    {script::kOpPlayerHasItem, player_has_item},
    {script::kOpTroopHasItemEquipped, troop_has_item_equipped},
    {script::kOpTroopHasHorse, troop_has_horse},
    {script::kOpTroopGuaranteesRanged, troop_guarantees_ranged},
    {script::kOpTroopGuaranteesHorse, troop_guarantees_horse},
    {script::kOpQuestIsStarted, quest_has_status<kQuestStarted>},
    {script::kOpQuestIsCompleted, quest_has_status<kQuestCompleted>},
    {script::kOpQuestSucceeded, quest_has_status<kQuestSucceeded>},
    {script::kOpQuestFailed, quest_has_status<kQuestFailed>},
    {script::kOpQuestIsConcluded, quest_has_status<kQuestConcluded>},
};
// Checked at compile time: a table at odds with the opcode list fails the build rather than a
// running script.
static_assert(entries_match(kCampaignStateTestsTable, kCampaignStateOpcodes));

}  // namespace

// The span only views the table, which lives as long as the program, so callers may keep it.
std::span<const OperationEntry> campaign_state_operations() { return kCampaignStateTestsTable; }

}  // namespace zyn::operations
