// The campaign's parties as scripts drive them: a party spawned from a
// template around another, the party AI's standing order and its object,
// the member stacks read by index, the casualties of a fight and the live
// parties of a template. Every party operand passes the party check first
// (a failed check reports its error and the operation does nothing).

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "operations/campaign/party_operands.h"
#include "operations/checks/id_checks.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

constexpr int32_t kNoParty = -1;

// The member stack of a checked party operand; null for no party or an
// index outside the stacks (silent).
const campaign::PartyStack* checked_stack(int32_t party_id, int32_t stack)
{
    const campaign::Party* party = checked_party(party_id);
    if (!party || stack < 0 || stack >= party->stack_count)
        return nullptr;
    return &party->get_stack(stack);
}

void spawn_around_party(script::OperationCall& call)
{
    const campaign::Party* around = checked_party(call.ints[0]);
    if (!around || !script::check_party_template_id(call.ints[1]))
        return;
    const core::Vec2 point{around->position.x, around->position.y};
    script::script_context().registers[0] = campaign::game()->spawn_party_near(point, call.ints[1]);
}

// A new order ends a battle's or a finished behaviour's hold on the party.
void set_ai_behaviour(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (!party)
        return;
    if (party->current_behaviour == campaign::kBehaviourInBattle ||
        party->current_behaviour == campaign::kBehaviourDone)
        party->current_behaviour = campaign::kBehaviourHold;
    party->ai_behaviour = call.ints[1];
}

void set_ai_object(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (!party || (call.ints[1] != kNoParty && !check_party_id(call.ints[1])))
        return;
    party->ai_object = call.ints[1];
}

void store_member_stack_count(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->count_member_stacks());
}

void store_stack_size(script::OperationCall& call)
{
    if (const campaign::PartyStack* stack = checked_stack(call.ints[1], call.ints[2]))
        call.store_int(stack->count);
}

void store_stack_wounded(script::OperationCall& call)
{
    if (const campaign::PartyStack* stack = checked_stack(call.ints[1], call.ints[2]))
        call.store_int(stack->wounded);
}

// The casualties go to no party when the casualty party is the main party
// or fails its check; the casualties are inflicted all the same.
void inflict_casualties(script::OperationCall& call)
{
    if (!checked_party(call.ints[0]))
        return;
    campaign::Game& game = *campaign::game();
    int32_t receiver = call.ints[2];
    if (receiver == game.main_party || !check_party_id(receiver))
        receiver = kNoParty;
    game.inflict_casualties(call.ints[0], call.ints[1], receiver);
}

// The template operand is not checked: an id no party was spawned from counts 0.
void store_template_party_count(script::OperationCall& call)
{
    const campaign::Game* game = campaign::game();
    int32_t count = 0;
    if (game) {
        const campaign::PartyTable& parties = game->parties;
        for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id))
            count += parties.find_party(id)->party_template == call.ints[1] ? 1 : 0;
    }
    call.store_int(count);
}

constexpr OperationEntry kOperations[] = {
    {script::kOpSpawnAroundParty, spawn_around_party},
    {script::kOpSetPartyAiBehaviour, set_ai_behaviour},
    {script::kOpSetPartyAiObject, set_ai_object},
    {script::kOpStorePartyMemberStackCount, store_member_stack_count},
    {script::kOpStorePartyStackSize, store_stack_size},
    {script::kOpStorePartyStackWounded, store_stack_wounded},
    {script::kOpInflictCasualties, inflict_casualties},
    {script::kOpStoreTemplatePartyCount, store_template_party_count},
};
static_assert(entries_match(kOperations, kCampaignPartyOpcodes));

}  // namespace

std::span<const OperationEntry> campaign_party_operations() { return kOperations; }

}  // namespace zyn::operations
