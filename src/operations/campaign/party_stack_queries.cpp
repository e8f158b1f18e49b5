// A party's stacks read by index (members from the first stack, prisoners
// from the first prisoner stack), the soldier seed of a stack, experience
// for a stack or spread over the party, and a template's troops added.
// Party operands pass the party check; a stack index outside the party's
// stacks is silently skipped.

#include "campaign/economy/shared_experience.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "operations/campaign/campaign_operands.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

// Upgrade paths 0 (either, drawn once), 1 (the first) and 2 (the second).
constexpr int32_t kUpgradePathEnd = 3;

// The stack of operand 2 counted from the first prisoner stack when
// `prisoners`; null for no party or an index outside its stacks.
const campaign::PartyStack* indexed_stack(const script::OperationCall& call, bool prisoners, int32_t& index)
{
    const campaign::Party* party = checked_party(call.ints[1]);
    if (!party)
        return nullptr;
    index = call.ints[2] + (prisoners ? party->count_member_stacks() : 0);
    if (index < 0 || index >= party->stack_count)
        return nullptr;
    return &party->get_stack(index);
}

// The main party keeps the seeds of its first 32 stacks; any other stack's
// seed follows from its party and troop.
int32_t stack_seed(int32_t party, int32_t stack)
{
    const campaign::Game& game = *campaign::game();
    if (party == game.main_party && stack < campaign::kStackValueStacks)
        return game.stack_values[static_cast<size_t>(stack * campaign::kValuesPerStack)];
    return game.stack_seed(party, stack, 0);
}

void store_prisoner_stack_count(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->count_prisoner_stacks());
}

void store_stack_troop(script::OperationCall& call, bool prisoners)
{
    int32_t index = 0;
    if (const campaign::PartyStack* stack = indexed_stack(call, prisoners, index))
        call.store_int(stack->troop);
}

void store_member_stack_troop(script::OperationCall& call) { store_stack_troop(call, false); }
void store_prisoner_stack_troop(script::OperationCall& call) { store_stack_troop(call, true); }

void store_prisoner_stack_size(script::OperationCall& call)
{
    int32_t index = 0;
    if (const campaign::PartyStack* stack = indexed_stack(call, true, index))
        call.store_int(stack->count);
}

// Only the first 32 stacks have seeds to ask for, whatever the party.
void store_member_stack_seed(script::OperationCall& call)
{
    if (!checked_party(call.ints[1]) || call.ints[2] < 0 || call.ints[2] >= campaign::kStackValueStacks)
        return;
    call.store_int(stack_seed(call.ints[1], call.ints[2]));
}

void store_prisoner_stack_seed(script::OperationCall& call)
{
    int32_t index = 0;
    if (indexed_stack(call, true, index))
        call.store_int(stack_seed(call.ints[1], index));
}

void add_stack_experience(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (party && call.ints[1] >= 0 && call.ints[1] < party->stack_count && call.ints[2] > 0)
        party->add_stack_xp(call.ints[1], call.ints[2]);
}

void give_experience_and_upgrade(script::OperationCall& call)
{
    if (!checked_party(call.ints[0]) || call.ints[1] <= 0 || call.ints[2] < 0 || call.ints[2] >= kUpgradePathEnd)
        return;
    campaign::game()->give_party_xp(call.ints[0], call.ints[1], call.ints[2]);
}

void share_experience(script::OperationCall& call)
{
    if (checked_party(call.ints[0]) && call.ints[1] > 0)
        campaign::share_party_experience(call.ints[0], static_cast<float>(call.ints[1]));
}

void add_template_troops(script::OperationCall& call)
{
    if (checked_party(call.ints[0]) && script::check_party_template_id(call.ints[1]))
        campaign::game()->add_template_members(call.ints[0], call.ints[1], call.ints[2] != 0);
}

constexpr OperationEntry kPartyStackQueriesTable[] = {
    {script::kOpStorePartyPrisonerStackCount, store_prisoner_stack_count},
    {script::kOpStorePartyStackTroop, store_member_stack_troop},
    {script::kOpStorePartyStackSeed, store_member_stack_seed},
    {script::kOpStorePartyPrisonerStackTroop, store_prisoner_stack_troop},
    {script::kOpStorePartyPrisonerStackSize, store_prisoner_stack_size},
    {script::kOpStorePartyPrisonerStackSeed, store_prisoner_stack_seed},
    {script::kOpAddPartyStackExperience, add_stack_experience},
    {script::kOpGivePartyExperienceAndUpgrade, give_experience_and_upgrade},
    {script::kOpSharePartyExperience, share_experience},
    {script::kOpAddPartyTemplateTroops, add_template_troops},
};
static_assert(entries_match(kPartyStackQueriesTable, kPartyStackQueryOpcodes));

}  // namespace

std::span<const OperationEntry> party_stack_query_operations() { return kPartyStackQueriesTable; }

}  // namespace zyn::operations
