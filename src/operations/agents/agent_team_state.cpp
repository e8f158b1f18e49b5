// An agent's fighting state, team record and division for scripts: how
// long it has lived, how many enemies are after it, what its melee machines
// and action channels are doing, the team record whose divisions it serves
// and the division it joins, whether it rides, and how much ammunition of a
// kind it carries.

#include "core/math/numeric_helpers.h"
#include "mission/agent/agent.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/mission.h"
#include "operations/agents/agent_operands.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

constexpr int32_t kNoDirection = -1;

const mission::ActionChannel& upper_channel(const mission::Agent& agent)
{
    return agent.channels[static_cast<size_t>(mission::kUpperChannel)];
}

void store_life_seconds(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(core::round_to_int(agent->state_timers[mission::kTimerDeath].get_elapsed_seconds()));
}

void store_attacker_count(script::OperationCall& call)
{
    if (get_agent_operand(call, 1))
        call.store_int(running_mission()->count_hostile_pursuers(call.ints[1]));
}

void set_free_floating(script::OperationCall& call)
{
    if (mission::Agent* agent = get_agent_operand(call, 0))
        agent->free_placement = call.values[1] != 0 ? 1 : 0;
}

void store_attack_state(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->attack.attack_phase);
}

void store_defend_state(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->attack.defend_phase);
}

// The raw record number: readers clamp it to a record that exists.
void store_team_record(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->command_group);
}

void set_team_record(script::OperationCall& call)
{
    if (mission::Agent* agent = get_agent_operand(call, 0))
        agent->set_command_group(call.ints[1]);
}

// The direction of the attack or the defence the upper body plays, as the
// melee machines' states say which of the two it is.
void store_action_direction(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 1);
    if (!agent)
        return;
    const int32_t action = upper_channel(*agent).action;
    int32_t direction = kNoDirection;
    if (agent->attack.attack_phase != 0)
        direction = mission::decode_attack_action(action).direction;
    else if (agent->attack.defend_phase != 0)
        direction = mission::decode_defend_action(action).direction;
    call.store_int(direction);
}

void store_channel_action(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 1);
    const int32_t channel = call.ints[2];
    if (!agent || !is_within(channel, 0, mission::kChannelCount))
        return;
    call.store_int(agent->channels[static_cast<size_t>(channel)].action);
}

void is_attacking_or_defending(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 0);
    if (!agent)
        return;
    const int32_t action = upper_channel(*agent).action;
    call.condition = mission::decode_attack_action(action).phase >= 0 ||
                     mission::decode_defend_action(action).phase >= 0;
}

// 0 on foot (or without a troop), 1 a troop of riders, 2 riding now.
void store_agent_class(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->get_class());
}

void set_item_amount(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (!agent || !script::check_item_kind_id(call.ints[1]))
        return;
    agent->set_ammo_amount(call.ints[1], call.ints[2]);
}

// Only the nine divisions every team record has; another number would
// count members in a division that does not exist.
void set_division(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (!agent || !is_within(call.ints[1], 0, mission::kTeamDivisionCount))
        return;
    agent->set_division(call.ints[1]);
}

constexpr OperationEntry kAgentTeamStateOperations[] = {
    {script::kOpStoreAgentLifeSeconds, store_life_seconds},
    {script::kOpStoreAgentAttackerCount, store_attacker_count},
    {script::kOpSetAgentFreeFloating, set_free_floating},
    {script::kOpStoreAgentAttackState, store_attack_state},
    {script::kOpStoreAgentDefendState, store_defend_state},
    {script::kOpStoreAgentTeamRecord, store_team_record},
    {script::kOpSetAgentTeamRecord, set_team_record},
    {script::kOpStoreAgentActionDirection, store_action_direction},
    {script::kOpStoreAgentChannelAction, store_channel_action},
    {script::kOpAgentIsAttackingOrDefending, is_attacking_or_defending},
    {script::kOpStoreAgentClass, store_agent_class},
    {script::kOpSetAgentItemAmount, set_item_amount},
    {script::kOpSetAgentDivision, set_division},
};
static_assert(entries_match(kAgentTeamStateOperations, kAgentTeamStateOpcodes));

}  // namespace

std::span<const OperationEntry> agent_team_state_operations() { return kAgentTeamStateOperations; }

}  // namespace zyn::operations
