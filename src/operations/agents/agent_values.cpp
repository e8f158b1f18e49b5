// Trigger parameters and agent values: the 16 parameters a trigger runs
// with and the result it hands back, the six script-set agent factors, the
// maximum hit points, a few AI fields, a bone's frame, crouching and the
// AI's list of the enemies around. Factors that clients keep too are told
// to them from a server.

#include "core/context/script_registers.h"
#include "core/math/numeric_helpers.h"
#include "core/math/position.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "operations/agents/agent_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

// Action numbers that set_crouching hands to set_action, one for going down and one for getting
// up.
constexpr int32_t kCrouchAction = 123;
constexpr int32_t kStandUpAction = 124;

// The factors scripts set, in the agent's factor array; the network's
// factor numbers of those clients keep are 0..3 (accuracy .. prop-use time).
constexpr int32_t kDamageFactor = mission::kFactorMeleeDamage;
constexpr int32_t kAccuracyFactor = mission::kFactorRangedAccuracy;
constexpr int32_t kSpeedFactor = mission::kFactorMovementSpeed;
constexpr int32_t kReloadFactor = mission::kFactorReloadSpeed;
constexpr int32_t kUseTimeFactor = mission::kFactorPropUseTime;
constexpr int32_t kSpareFactor = mission::kFactorRangedDamage;  // read back by scripts only

// The factor is a template argument, so each opcode gets its own plain handler and the table needs
// no extra data. The agent is operand 1 because operand 0 names the destination, which keeps its
// old value when no agent is found.
template <int32_t Factor>
void store_factor(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store(factor_to_percent(agent->factors[Factor]));
}

// Sets the factor; NetworkFactor >= 0 tells the clients under that number.
template <int32_t Factor, int32_t NetworkFactor>
void set_factor(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    // The agent is tested first, then the percentage; a refused value leaves both the factor and
    // the clients as they were.
    if (agent == nullptr || !is_factor_percent(call, 1))
        return;
    agent->factors[Factor] = percent_to_factor(call.values[1]);
    // The clients get the stored factor, not the script's percentage, so both sides work from the
    // same number. With kNotSent the branch is dropped at compile time.
    if constexpr (NetworkFactor >= 0)
        broadcast_agent_factor(agent->id(), NetworkFactor, agent->factors[Factor]);
}

void store_trigger_param(script::OperationCall& call)
{
    const int32_t number = call.ints[1];
    // Scripts count parameters from 1 and the array counts from 0: with 16 parameters, number 1
    // reads slot 0 and number 16 reads slot 15, while 0 and 17 are reported and store nothing.
    if (number < 1 || number > core::ScriptRegisters::kTriggerParamCount) {
        script::report_script_error("Invalid Trigger Parameter ID: %d", number);
        return;
    }
    call.store(script::script_context().trigger_params[number - 1]);
}

// Number is not range-tested here. The table uses 1 to 3, giving slots 0 to 2; a further
// instantiation must stay within 1 to kTriggerParamCount.
template <int32_t Number>
void store_numbered_trigger_param(script::OperationCall& call)
{
    call.store(script::script_context().trigger_params[Number - 1]);
}

void set_trigger_result(script::OperationCall& call) { script::script_context().trigger_result = call.values[0]; }

// The bone's frame in the skeleton, or in the world with `global`.
void store_bone_frame(script::OperationCall& call)
{
    core::Position* out = get_position_register(call, 0);
    // A missing register leaves agent null as well, so the one test below covers both cases.
    mission::Agent* agent = out ? get_agent_operand(call, 1) : nullptr;
    if (agent == nullptr || agent->entity == nullptr)
        return;
    // The cast gives null both for an entity without an animator and for one whose animator is of
    // another kind.
    auto* animated = dynamic_cast<scene::SkeletonEntityAnimator*>(agent->entity->animator.get());
    if (animated == nullptr)
        return;
    resources::SkeletonAnimator& skeleton = animated->animator();
    const int32_t bone = call.ints[2];
    // The bone number comes straight from the script, so it has to pass this test before
    // get_bone_frame is given it.
    if (!is_within(bone, 0, skeleton.bone_count()))
        return;
    const core::Position& local = skeleton.get_bone_frame(bone);
    *out = call.ints[3] != 0 ? agent->frame.transform_to_global(local) : local;
}

// Any non-zero operand is stored as 1, so a script's 5 and 1 have the same effect.
void set_movement_flag(script::OperationCall& call)
{
    if (mission::Agent* agent = get_agent_operand(call, 0))
        agent->ai.no_fall_back = call.ints[1] != 0 ? 1 : 0;
}

void set_combat_flag(script::OperationCall& call)
{
    if (mission::Agent* agent = get_agent_operand(call, 0))
        agent->ai.fight = call.ints[1] != 0 ? 1 : 0;
}

// Reads script_values, a separate field from the ai.combat_target that store_combat_target
// reports, so the two answers may differ.
void store_target_agent(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->script_values.target_agent);
}

void store_combat_target(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->ai.combat_target);
}

void store_look_value(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->ai.look_flags);
}

// Absolute 1: the new maximum is the value; otherwise that percentage of
// the maximum, truncated. The agent is healed to it.
void set_max_hit_points(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr)
        return;
    // Only exactly 1 in operand 2 means absolute; 0 and 2 both mean a percentage. With max_health
    // 55 and operand 33, 33 * 55 / 100 is 18.15, cut to 18. The percentage is of the current
    // maximum, so calls compound: 50 given twice takes 60 to 30, then to 15.
    const float maximum = call.values[2] == 1 ? static_cast<float>(call.ints[1])
                                              : static_cast<float>(core::truncate_float_to_int64(
                                                    static_cast<float>(call.ints[1]) * agent->max_health / 100.0f));
    // Stored before set_health, so that call already finds the new maximum in place.
    agent->max_health = maximum;
    agent->set_health(maximum);
}

void store_crouching(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->crouching != 0 ? 1 : 0);
}

void set_crouching(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    const bool crouch = call.ints[1] != 0;
    // Asking for the state the agent is already in does nothing, so a script may repeat the order
    // without starting the action again.
    if (agent == nullptr || crouch == (agent->crouching != 0))
        return;
    // The flag has to change along with the action, since the test above and store_crouching go by
    // the flag alone.
    agent->crouching = crouch ? 1 : 0;
    (void)agent->set_action(0, crouch ? kCrouchAction : kStandUpAction);
}

// The same enemy_count limits the index in store_nearby_agent. Entries whose agent has left are
// not taken out of the count here.
void store_nearby_count(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->ai.enemy_count);
}

// An entry whose agent has left the mission reads -1.
void store_nearby_agent(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 1);
    // An index outside the list stores nothing, so the destination keeps its old value; that is a
    // different answer from the -1 of a departed agent.
    if (agent == nullptr || !is_within(call.ints[2], 0, agent->ai.enemy_count))
        return;
    const int32_t listed = agent->ai.enemies[static_cast<size_t>(call.ints[2])].agent;
    call.store_int(running_mission()->is_live_agent(listed) ? listed : -1);
}

// Any negative number would do, as set_factor broadcasts only from 0 up.
constexpr int32_t kNotSent = -1;

// The second argument of set_factor is the number the clients know the factor by, not its index in
// agent->factors.
constexpr OperationEntry kAgentValuesOperations[] = {
    {script::kOpStoreAgentDamageFactor, store_factor<kDamageFactor>},
    {script::kOpStoreAgentAccuracyFactor, store_factor<kAccuracyFactor>},
    {script::kOpStoreAgentSpeedFactor, store_factor<kSpeedFactor>},
    {script::kOpStoreAgentReloadFactor, store_factor<kReloadFactor>},
    {script::kOpStoreAgentUseTimeFactor, store_factor<kUseTimeFactor>},
    {script::kOpStoreTriggerParam, store_trigger_param},
    {script::kOpStoreTriggerParam1, store_numbered_trigger_param<1>},
    {script::kOpStoreTriggerParam2, store_numbered_trigger_param<2>},
    {script::kOpStoreTriggerParam3, store_numbered_trigger_param<3>},
    {script::kOpSetTriggerResult, set_trigger_result},
    {script::kOpStoreAgentBoneFrame, store_bone_frame},
    {script::kOpSetAgentMovementFlag, set_movement_flag},
    {script::kOpStoreAgentTargetAgent, store_target_agent},
    {script::kOpStoreAgentCombatTarget, store_combat_target},
    {script::kOpStoreAgentLookValue, store_look_value},
    {script::kOpSetAgentCombatFlag, set_combat_flag},
    {script::kOpSetAgentMaxHitPoints, set_max_hit_points},
    {script::kOpSetAgentDamageFactor, set_factor<kDamageFactor, kNotSent>},
    {script::kOpSetAgentAccuracyFactor, set_factor<kAccuracyFactor, 0>},
    {script::kOpSetAgentSpeedFactor, set_factor<kSpeedFactor, 1>},
    {script::kOpSetAgentReloadFactor, set_factor<kReloadFactor, 2>},
    {script::kOpSetAgentUseTimeFactor, set_factor<kUseTimeFactor, 3>},
    {script::kOpStoreAgentCrouching, store_crouching},
    {script::kOpSetAgentCrouching, set_crouching},
    {script::kOpSetAgentSpareFactor, set_factor<kSpareFactor, kNotSent>},
    {script::kOpStoreNearbyAgentCount, store_nearby_count},
    {script::kOpStoreNearbyAgent, store_nearby_agent},
};
// Stops the build when the table and the opcode list disagree; BaseOperationExecutor fills its
// slots from such entries without a test at run time.
static_assert(entries_match(kAgentValuesOperations, kAgentValueOpcodes));

}  // namespace

std::span<const OperationEntry> agent_value_operations() { return kAgentValuesOperations; }

}  // namespace zyn::operations
