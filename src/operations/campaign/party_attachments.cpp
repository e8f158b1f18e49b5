// Parties riding with each other and with the sides of an encounter: attach
// and detach, a copy of a group's troops, the opponent in a map event, the
// attachments read back, troops spread over a group, and the game flow's
// battle advantage. Party operands pass the party check.

#include <algorithm>
#include <array>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/map_events/map_event.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_network_events.h"
#include "config/campaign_settings.h"
#include "operations/campaign/campaign_operands.h"
#include "operations/operation_families.h"

namespace zyn::operations {

namespace {

constexpr int32_t kNoParty = -1;

void attach_to(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (!party || !checked_party(call.ints[1]))
        return;
    campaign::game()->attach_party(call.ints[0], call.ints[1]);
    party->joined_for_battle = false;
}

void detach(script::OperationCall& call)
{
    if (checked_party(call.ints[0]))
        campaign::game()->detach_party(call.ints[0]);
}

// Party b ends with a copy of the troops of the party and of every party
// riding with it, wounded as they are; the group itself keeps them.
void copy_group_troops(script::OperationCall& call)
{
    campaign::Party* out = checked_party(call.ints[0]) ? checked_party(call.ints[1]) : nullptr;
    if (!out)
        return;
    campaign::Game& game = *campaign::game();
    out->stacks.assign(static_cast<size_t>(campaign::kMinStackStorage), campaign::PartyStack{});
    out->stack_count = 0;
    if (out->tells_clients())
        campaign::party_network_events().stacks_cleared(out->id);
    std::array<int32_t, campaign::kMaxPartyTree> group{};
    int32_t count = 0;
    game.collect_party_tree(call.ints[0], group.data(), count);
    for (int32_t g = 0; g < count; ++g) {
        if (group[static_cast<size_t>(g)] == out->id)
            continue;  // emptied above
        const campaign::Party& source = *game.get_party(group[static_cast<size_t>(g)]);
        for (int32_t s = 0; s < source.stack_count; ++s) {
            const campaign::PartyStack& stack = source.get_stack(s);
            (void)out->add_members(stack.troop, stack.count, stack.flags & campaign::kPrisonerStack, stack.wounded,
                                   false);
        }
    }
    out->remove_empty_stacks(out->id == game.main_party ? &game.stack_values : nullptr);
}

// Outside an encounter, and for its own parties, nothing changes.
void join_encounter_side(script::OperationCall& call)
{
    if (checked_party(call.ints[0]))
        (void)campaign::game()->attach_for_battle(call.ints[0], call.ints[1]);
}

// A party that joined an encounter's side leaves it; any other ends the
// map event it fights in.
void leave_group(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (!party)
        return;
    campaign::Game& game = *campaign::game();
    if (party->attached_to >= 0 && party->joined_for_battle)
        game.detach_party(party->id);
    else if (game.map_events.is_live(party->map_event))
        game.map_events.get(party->map_event).end();
}

// The other side of the map event the party's whole group fights in.
void store_battle_opponent(script::OperationCall& call)
{
    if (!checked_party(call.ints[1]))
        return;
    const campaign::Game& game = *campaign::game();
    const int32_t top = game.get_root_party(call.ints[1]);
    const campaign::Party* leader = game.get_party(top);
    int32_t opponent = kNoParty;
    if (leader && game.map_events.is_live(leader->map_event)) {
        const campaign::MapEvent& event = game.map_events.get(leader->map_event);
        opponent = event.party_b == top ? event.party_a : event.party_b;
    }
    call.store_int(opponent);
}

void store_battle_advantage(script::OperationCall& call) { call.store_int(campaign::game_flow().battle_advantage); }

void set_battle_advantage(script::OperationCall& call)
{
    const config::settings::CampaignSettings& settings = config::settings::campaign;
    campaign::game_flow().battle_advantage = std::clamp(call.ints[0], settings.iMinBattleAdvantage,
                                                        std::max(settings.iMinBattleAdvantage,
                                                                 settings.iMaxBattleAdvantage));
}

// A party that fails its check rides with nobody and carries nobody.
void store_attached_to(script::OperationCall& call)
{
    const campaign::Party* party = checked_party(call.ints[1]);
    call.store_int(party ? party->attached_to : kNoParty);
}

void store_attached_count(script::OperationCall& call)
{
    const campaign::Party* party = checked_party(call.ints[1]);
    call.store_int(party ? static_cast<int32_t>(party->attached_parties.size()) : 0);
}

void store_attached_party(script::OperationCall& call)
{
    const campaign::Party* party = checked_party(call.ints[1]);
    if (!party)
        return;
    const int32_t index = call.ints[2];
    const bool inside = index >= 0 && index < static_cast<int32_t>(party->attached_parties.size());
    call.store_int(inside ? party->attached_parties[static_cast<size_t>(index)] : kNoParty);
}

void spread_troops(script::OperationCall& call)
{
    if (checked_party(call.ints[0]) && checked_party(call.ints[1]))
        campaign::game()->distribute_troops(call.ints[1], call.ints[0]);
}

constexpr OperationEntry kPartyAttachmentsTable[] = {
    {script::kOpAttachPartyTo, attach_to},
    {script::kOpDetachParty, detach},
    {script::kOpCopyPartyGroupTroops, copy_group_troops},
    {script::kOpJoinEncounterSide, join_encounter_side},
    {script::kOpLeavePartyGroup, leave_group},
    {script::kOpStorePartyBattleOpponent, store_battle_opponent},
    {script::kOpStoreBattleAdvantage, store_battle_advantage},
    {script::kOpSetBattleAdvantage, set_battle_advantage},
    {script::kOpStorePartyAttachedTo, store_attached_to},
    {script::kOpStoreAttachedPartyCount, store_attached_count},
    {script::kOpStoreAttachedParty, store_attached_party},
    {script::kOpSpreadTroopsOverGroup, spread_troops},
};
static_assert(entries_match(kPartyAttachmentsTable, kPartyAttachmentOpcodes));

}  // namespace

std::span<const OperationEntry> party_attachment_operations() { return kPartyAttachmentsTable; }

}  // namespace zyn::operations
