// The extension set's operations on the stacks of campaign parties: a
// stack's experience and upgradable count, a test of the party's flags,
// wounded troops healed by kind, two stacks swapped and upgradable troops
// upgraded. Party operands pass the party check and troops the troop check
// (a failure ends the operation with its condition true, except the flag
// test, which fails); a stack index outside the party's stacks is skipped.

#include "campaign/campaign_numbers.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "extension/extension_families.h"
#include "operations/campaign/campaign_operands.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

// The stack of operands 1 (party) and 2 (index); null for no party or an index outside it.
campaign::PartyStack* indexed_stack(const script::OperationCall& call, int32_t party_operand)
{
    campaign::Party* party = operations::checked_party(call.ints[party_operand]);
    const int32_t i = call.ints[party_operand + 1];
    if (!party || i < 0 || i >= party->stack_count)
        return nullptr;
    return &party->get_stack(i);
}

void store_stack_experience(script::OperationCall& call)
{
    if (const campaign::PartyStack* stack = indexed_stack(call, 1))
        call.store(campaign::round_to_i32(stack->experience));
}

void store_stack_upgradable(script::OperationCall& call)
{
    if (const campaign::PartyStack* stack = indexed_stack(call, 1))
        call.store_int(stack->upgradable);
}

void party_has_flags(script::OperationCall& call)
{
    const campaign::Party* party = operations::checked_party(call.ints[0]);
    call.condition = party && (party->flags & static_cast<uint64_t>(call.values[1])) != 0;
}

void heal_troops(script::OperationCall& call)
{
    if (operations::checked_party(call.ints[0]) && script::check_troop_id(call.ints[1]))
        campaign::game()->heal_party_troops(call.ints[0], call.ints[1], call.ints[2]);
}

void swap_stacks(script::OperationCall& call)
{
    if (operations::checked_party(call.ints[0]))
        campaign::game()->swap_party_stacks(call.ints[0], call.ints[1], call.ints[2]);
}

void upgrade_stack(script::OperationCall& call)
{
    if (operations::checked_party(call.ints[0]) && call.ints[2] > 0)
        campaign::game()->upgrade_stack_troops(call.ints[0], call.ints[1], call.ints[2], call.ints[3]);
}

void set_stack_upgradable(script::OperationCall& call)
{
    if (campaign::PartyStack* stack = indexed_stack(call, 0))
        stack->upgradable = call.ints[2];
}

constexpr operations::OperationEntry kPartyStackExtensionOperationsTable[] = {
    {script::kOpStorePartyStackExperience, store_stack_experience},
    {script::kOpStorePartyStackUpgradable, store_stack_upgradable},
    {script::kOpPartyHasFlags, party_has_flags},
    {script::kOpHealPartyTroops, heal_troops},
    {script::kOpSwapPartyStacks, swap_stacks},
    {script::kOpUpgradePartyStack, upgrade_stack},
    {script::kOpSetPartyStackUpgradable, set_stack_upgradable},
};
static_assert(operations::entries_match(kPartyStackExtensionOperationsTable, kPartyStackExtensionOpcodes));

}  // namespace

std::span<const operations::OperationEntry> party_stack_extension_operations()
{
    return kPartyStackExtensionOperationsTable;
}

}  // namespace zyn::extension
