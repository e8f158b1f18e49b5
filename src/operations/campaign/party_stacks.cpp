// A party's stacks as scripts change them: member and prisoner counts,
// troops added and taken (register 0 tells how many), separate and leader
// stacks, wounds, and the party's flags, script word, extra text and
// personality. Every party operand passes the party check and every troop
// operand the troop check; a failed check reports and the operation does
// nothing. In campaign network mode 5 each change a client must see is told
// to the clients, never for a network-local party.

#include <algorithm>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_network_events.h"
#include "operations/campaign/campaign_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

constexpr int32_t kMaxPersonalityLevel = 15;

// The party and troop operands 0 and 1, both checked; null when either fails.
campaign::Party* checked_party_and_troop(const script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    return party && script::check_troop_id(call.ints[1]) ? party : nullptr;
}

void set_register_0(int64_t value) { script::script_context().registers[0] = value; }

void store_member_count(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->count_member_troops());
}

void store_prisoner_count(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->count_prisoner_troops());
}

// The map entity is rebuilt and the clients told even when no bit changed.
void set_flags(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (!party)
        return;
    const uint64_t bits = static_cast<uint64_t>(call.values[1]);
    party->flags = call.values[2] != 0 ? party->flags | bits : party->flags & ~bits;
    party->rebuild_map_entity();
    party->label_dirty = true;
    if (party->tells_clients())
        campaign::party_network_events().party_flags_changed(party->id);
}

void set_script_word_a(script::OperationCall& call)
{
    if (campaign::Party* party = checked_party(call.ints[0]))
        party->menu = call.ints[1];
}

void set_extra_text(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (party && check_string_operand(call, 1))
        party->set_extra_text(get_expanded_string_operand(call, 1));
}

void set_aggressiveness(script::OperationCall& call)
{
    if (campaign::Party* party = checked_party(call.ints[0]))
        party->set_aggressiveness(std::clamp(call.ints[1], 0, kMaxPersonalityLevel));
}

void set_courage(script::OperationCall& call)
{
    if (campaign::Party* party = checked_party(call.ints[0]))
        party->set_courage(std::clamp(call.ints[1], 0, kMaxPersonalityLevel));
}

void store_terrain(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->current_terrain);
}

void store_template(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->party_template);
}

// Register 0 holds the number that joined; a full party takes none.
void add_troops(script::OperationCall& call, bool prisoners)
{
    if (!checked_party_and_troop(call) || call.ints[2] <= 0)
        return;
    set_register_0(campaign::game()->add_troops_to_party(call.ints[0], call.ints[1], call.ints[2], prisoners));
}

void add_members(script::OperationCall& call) { add_troops(call, false); }
void add_prisoners(script::OperationCall& call) { add_troops(call, true); }

// The main party's leader is the player and stays so.
void insert_leader_stack(script::OperationCall& call)
{
    campaign::Party* party = checked_party_and_troop(call);
    if (!party || party->id == campaign::game()->main_party)
        return;
    party->insert_stack_at_front(call.ints[1], std::max(call.ints[2], 1));
}

void add_separate_stack(script::OperationCall& call, uint32_t stack_flags)
{
    campaign::Party* party = checked_party_and_troop(call);
    if (party && call.ints[2] > 0)
        party->add_stack(call.ints[1], call.ints[2], stack_flags, 0);
}

void add_separate_member_stack(script::OperationCall& call) { add_separate_stack(call, 0); }
void add_separate_prisoner_stack(script::OperationCall& call) { add_separate_stack(call, campaign::kPrisonerStack); }

// Register 0 holds the number taken, 0 whenever nothing was.
void remove_troops(script::OperationCall& call, bool prisoners, bool wounded_first)
{
    set_register_0(0);
    if (!checked_party_and_troop(call) || call.ints[2] <= 0)
        return;
    set_register_0(campaign::game()->remove_troops_from_last_stack(call.ints[0], call.ints[1], call.ints[2], prisoners,
                                                                   wounded_first));
}

void remove_members(script::OperationCall& call) { remove_troops(call, false, false); }
void remove_prisoners(script::OperationCall& call) { remove_troops(call, true, false); }
void remove_wounded_members(script::OperationCall& call) { remove_troops(call, false, true); }

// A party a player leads, and the main party, keep their leader's stack.
void clear_stacks(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (!party)
        return;
    const bool keeps_leader = party->id == campaign::game()->main_party ||
                              party->control_kind != campaign::kPartyAiControlled;
    const int32_t kept = keeps_leader ? std::min(party->stack_count, 1) : 0;
    for (int32_t i = kept; i < party->stack_count; ++i)
        party->get_stack(i) = campaign::PartyStack{};
    party->stack_count = kept;
    party->speed_dirty = true;
    if (party->tells_clients())
        campaign::party_network_events().stacks_cleared(party->id);
}

// A negative count heals; the wounded stay between none and the whole stack.
void wound_members(script::OperationCall& call)
{
    campaign::Party* party = checked_party_and_troop(call);
    if (!party)
        return;
    for (int32_t i = 0, members = party->count_member_stacks(); i < members; ++i) {
        campaign::PartyStack& stack = party->get_stack(i);
        if (stack.troop != call.ints[1])
            continue;
        const int64_t wounded = static_cast<int64_t>(stack.wounded) + call.ints[2];
        stack.wounded = static_cast<int32_t>(std::clamp<int64_t>(wounded, 0, stack.count));
        if (party->tells_clients())
            campaign::party_network_events().stack_wounded_changed(party->id, i, stack.wounded);
        return;
    }
}

constexpr OperationEntry kPartyStacksTable[] = {
    {script::kOpStorePartyMemberCount, store_member_count},
    {script::kOpStorePartyPrisonerCount, store_prisoner_count},
    {script::kOpSetPartyFlags, set_flags},
    {script::kOpSetPartyScriptWordA, set_script_word_a},
    {script::kOpSetPartyExtraText, set_extra_text},
    {script::kOpSetPartyAggressiveness, set_aggressiveness},
    {script::kOpSetPartyCourage, set_courage},
    {script::kOpStorePartyTerrain, store_terrain},
    {script::kOpStorePartyTemplate, store_template},
    {script::kOpAddPartyMembers, add_members},
    {script::kOpAddPartyPrisoners, add_prisoners},
    {script::kOpInsertPartyLeaderStack, insert_leader_stack},
    {script::kOpAddSeparateMemberStack, add_separate_member_stack},
    {script::kOpAddSeparatePrisonerStack, add_separate_prisoner_stack},
    {script::kOpRemovePartyMembers, remove_members},
    {script::kOpRemovePartyPrisoners, remove_prisoners},
    {script::kOpClearPartyStacks, clear_stacks},
    {script::kOpWoundPartyMembers, wound_members},
    {script::kOpRemoveWoundedPartyMembers, remove_wounded_members},
};
static_assert(entries_match(kPartyStacksTable, kPartyStackOpcodes));

}  // namespace

std::span<const OperationEntry> party_stack_operations() { return kPartyStacksTable; }

}  // namespace zyn::operations
