// What scripts ask of the campaign's parties: their troops, faction,
// distance and AI orders; the encounter's parties (the encountered party is
// the one thing here that a script may set); the campaign clock; the
// counters of the party templates; and a random live party of a template.
// Party, faction and template operands pass their checks unless marked
// unchecked, which are only compared.

#include <cstdint>

#include "campaign/campaign_numbers.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/world_map/world_map.h"
#include "core/math/position.h"
#include "core/random/crt_random.h"
#include "operations/campaign/campaign_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

// Both constants are 64-bit, so the clock arithmetic in store_hour_of_day is done in 64 bits.
constexpr int64_t kTicksPerHour = 100000;
constexpr int64_t kHoursPerDay = 24;
constexpr int32_t kNoQueriedParty = -1;

// As in the other queries of one party, the party is operand 1, and a failed check leaves the
// destination untouched.
void store_troop_total(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->count_all_troops());
}

void store_members(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->count_member_troops());
}

void store_main_party_troop_count(script::OperationCall& call)
{
    const campaign::Game* game = campaign::game();
    // The two calls differ only in the prisoner flag, so the sum covers the troop's members and
    // prisoners alike. The troop operand is passed on without a check.
    if (game)
        call.store_int(game->count_troop_in_party(game->main_party, call.ints[1], false) +
                       game->count_troop_in_party(game->main_party, call.ints[1], true));
}

void store_main_party_regular_prisoners(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    const campaign::Party* party = game ? game->get_main_party() : nullptr;
    // No campaign and no main party end here alike, with nothing stored; a main party without
    // prisoners stores 0 instead.
    if (!party)
        return;
    int32_t prisoners = 0;
    // Member stacks come first in the party's list, so the loop starts right after them: with 5
    // member stacks out of 7 it visits indexes 5 and 6.
    for (int32_t i = party->count_member_stacks(); i < party->stack_count; ++i) {
        // Heroes and ids without a troop record add nothing. Prisoner stacks of 4 regulars, 1 hero
        // and 3 regulars give 7.
        const script::Troop* troop = script::find_troop(party->get_stack(i).troop);
        prisoners += troop && !troop->is_hero() ? party->get_stack(i).count : 0;
    }
    call.store_int(prisoners);
}

// Shared by the two handlers below, which fix the prisoner flag. The party is operand 2 here and
// the troop operand 1. checked_party returns a party only while a campaign runs, so
// campaign::game() needs no test of its own.
void store_troop_in_party(script::OperationCall& call, bool prisoners)
{
    if (checked_party(call.ints[2]))
        call.store_int(campaign::game()->count_troop_in_party(call.ints[2], call.ints[1], prisoners));
}

void store_troop_members_in_party(script::OperationCall& call) { store_troop_in_party(call, false); }
void store_troop_prisoners_in_party(script::OperationCall& call) { store_troop_in_party(call, true); }

// The id is stored as the game keeps it, without asking whether that party is still live.
void store_encountered_party(script::OperationCall& call)
{
    if (const campaign::Game* game = campaign::game())
        call.store_int(game->encounter_party_a);
}

void store_encounter_second_party(script::OperationCall& call)
{
    if (const campaign::Game* game = campaign::game())
        call.store_int(game->encounter_party_b);
}

void store_party_faction(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->faction);
}

// An id that fails the check leaves the encounter as it was. The second party has no such setter
// here.
void set_encountered_party(script::OperationCall& call)
{
    if (checked_party(call.ints[0]))
        campaign::game()->encounter_party_a = call.ints[0];
}

void store_hour_count(script::OperationCall& call)
{
    if (const campaign::Game* game = campaign::game())
        call.store_int(game->hour_count);
}

void store_hour_of_day(script::OperationCall& call)
{
    // Whole hours since tick 0, wrapped to a day: 2,750,000 ticks are 27 hours, which reads 3. The
    // result runs from 0 to 23 for a clock that is not negative.
    if (const campaign::Game* game = campaign::game())
        call.store((campaign::campaign_ticks(*game) / kTicksPerHour) % kHoursPerDay);
}

void store_day_count(script::OperationCall& call)
{
    if (const campaign::Game* game = campaign::game())
        call.store_int(game->day_count);
}

// Answers through the condition and stores nothing. Without a campaign the condition stays as it
// was on entry.
void is_night(script::OperationCall& call)
{
    if (const campaign::Game* game = campaign::game())
        call.condition = !campaign::is_daytime(*game);
}

// In map units, height included.
void store_distance(script::OperationCall& call)
{
    const campaign::Party* a = checked_party(call.ints[1]);
    // The second party is looked up only when the first is found, so a bad first id brings no
    // report about the second.
    const campaign::Party* b = a ? checked_party(call.ints[2]) : nullptr;
    // Parties 3, 4 and 12 units apart on the three axes are 13 apart, not the 5 that the flat map
    // distance would give.
    if (b)
        call.store_int(campaign::round_to_i32((a->position - b->position).length()));
}

void store_ai_behaviour(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->ai_behaviour);
}

void store_ai_object(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->ai_object);
}

void store_ai_target_point(script::OperationCall& call)
{
    core::Position* point = get_position_register(call, 0);
    const campaign::Party* party = point ? checked_party(call.ints[1]) : nullptr;
    if (!party)
        return;
    // Clears whatever rotation the register held. The target is a flat point, so the height is
    // written as 0 and not taken from the terrain.
    point->set_identity();
    point->origin = core::Vec4{party->ai_target_point.x, party->ai_target_point.y, 0.0f, 0.0f};
}

// What the party is doing now, while store_ai_behaviour reads its standing order. The two can
// differ: set_ai_behaviour writes the order and touches the current behaviour only to release a
// battle or finished state.
void store_current_behaviour(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->current_behaviour);
}

// Reads current_target, not the ai_object that set_ai_object writes.
void store_current_object(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->current_target);
}

// The member pointer picks the counter, so the three handlers below share one check and one
// lookup. A template that passes the check but is not found stores nothing.
void store_template_counter(script::OperationCall& call, int32_t campaign::PartyTemplate::*counter)
{
    if (!script::check_party_template_id(call.ints[1]))
        return;
    if (const campaign::PartyTemplate* recipe = campaign::find_party_template(call.ints[1]))
        call.store_int(recipe->*counter);
}

void store_created_count(script::OperationCall& call)
{
    store_template_counter(call, &campaign::PartyTemplate::spawned_count);
}
void store_removed_count(script::OperationCall& call)
{
    store_template_counter(call, &campaign::PartyTemplate::removed_count);
}
void store_defeated_count(script::OperationCall& call)
{
    store_template_counter(call, &campaign::PartyTemplate::third_count);
}

// One live party of the template, each as likely; a single one draws no
// number, none stores -1 and fails.
void pick_template_party(script::OperationCall& call)
{
    // Works in two passes, so no list of candidates is needed: the first counts the matches, the
    // second walks the same order up to the one drawn.
    const campaign::Game* game = campaign::game();
    int32_t matching = 0;
    if (game) {
        const campaign::PartyTable& parties = game->parties;
        for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id))
            matching += parties.find_party(id)->party_template == call.ints[1] ? 1 : 0;
    }
    // Also catches a missing campaign, since the count then stays 0; the code below relies on this
    // when it uses game.
    if (matching == 0) {
        call.store_int(kNoQueriedParty);
        call.condition = false;
        return;
    }
    // Picks which match to take, counted from 0. With 3 matches a draw of 7 gives 1, the second
    // match.
    int32_t wanted = matching > 1 ? core::crt_rand() % matching : 0;
    const campaign::PartyTable& parties = game->parties;
    // This walk must use the same order and test as the counting pass; if it met fewer matches, it
    // could end without storing a party.
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        // The order of the two tests matters: wanted goes down only on a match. Starting from 1,
        // the first match lowers it to 0 and the second is stored.
        if (parties.find_party(id)->party_template == call.ints[1] && wanted-- == 0) {
            call.store_int(id);
            return;
        }
    }
}

constexpr OperationEntry kCampaignPartyQueriesTable[] = {
    {script::kOpStorePartyTroopTotal, store_troop_total},
    {script::kOpStorePartyMembers, store_members},
    {script::kOpStoreMainPartyTroopCount, store_main_party_troop_count},
    {script::kOpStoreMainPartyRegularPrisoners, store_main_party_regular_prisoners},
    {script::kOpStoreTroopMembersInParty, store_troop_members_in_party},
    {script::kOpStoreTroopPrisonersInParty, store_troop_prisoners_in_party},
    {script::kOpStoreEncounteredParty, store_encountered_party},
    {script::kOpStoreEncounterSecondParty, store_encounter_second_party},
    {script::kOpStorePartyFaction, store_party_faction},
    {script::kOpSetEncounteredParty, set_encountered_party},
    {script::kOpStoreHourCount, store_hour_count},
    {script::kOpStoreHourOfDay, store_hour_of_day},
    {script::kOpStoreDayCount, store_day_count},
    {script::kOpIsNight, is_night},
    {script::kOpStorePartyDistance, store_distance},
    {script::kOpStorePartyAiBehaviour, store_ai_behaviour},
    {script::kOpStorePartyAiObject, store_ai_object},
    {script::kOpStorePartyAiTargetPoint, store_ai_target_point},
    {script::kOpStorePartyCurrentBehaviour, store_current_behaviour},
    {script::kOpStorePartyCurrentObject, store_current_object},
    {script::kOpStoreTemplateCreatedCount, store_created_count},
    {script::kOpStoreTemplateRemovedCount, store_removed_count},
    {script::kOpStoreTemplateDefeatedCount, store_defeated_count},
    {script::kOpPickTemplateParty, pick_template_party},
};
// A handler added to the table needs its opcode in kCampaignPartyQueryOpcodes too, or the build
// stops here.
static_assert(entries_match(kCampaignPartyQueriesTable, kCampaignPartyQueryOpcodes));

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const OperationEntry> campaign_party_query_operations() { return kCampaignPartyQueriesTable; }

}  // namespace zyn::operations
