// Orders that scripts give agents: a scripted movement target, a target
// agent or point for the AI, speed limits, scripted attacks and defences,
// actions on the two body channels, the weapon in hand, the voice, running
// away, leaving and dying, and the scene props carried on the bones.

#include <cmath>

#include "core/math/position.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "operations/agents/agent_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

constexpr float kRunNow = 10000.0f;         // seconds: a timer read this far makes its AI step run next
constexpr float kKilometresPerHour = 3.6f;  // per metre per second
constexpr float kMillisecondsPerSecond = 1000.0f;
constexpr int32_t kScriptedMoveMode = 1;
constexpr int32_t kScriptedHeldMoveMode = 4;
constexpr int32_t kFirstScriptedDirection = mission::kReleaseScriptedDirection;  // -2
constexpr int32_t kDirectionEnd = 4;                                             // directions 0..3
constexpr int32_t kNoAction = -1;
constexpr uint32_t kPutAwayControls = 0x600;  // put away the weapon and the shield
constexpr float kMovementCapScale = 1000.0f;

// The step itself does not run here; the timer is only wound forward.
void make_ai_step_run(core::Timer& timer) { timer.set_elapsed(kRunNow); }

// Snap: the register's z drops to the ground when its origin lies in the scene.
// Without keep the agent chooses its behaviour anew in its next step.
template <int32_t Mode>
void set_scripted_target(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    // The register is looked up only for a valid agent, so a bad agent operand reports one error
    // and not two.
    core::Position* target = agent ? get_position_register(call, 1) : nullptr;
    if (target == nullptr)
        return;
    // Needs no null check: get_agent_operand returns an agent only while a mission runs.
    mission::Mission& m = *running_mission();
    // The drop to the ground is written to the script's own register, so the script sees the
    // changed z as well.
    if (call.values[2] != 0 && m.is_inside_scene(target->origin))
        target->origin.z = m.get_ground_height(target->origin.x, target->origin.y);
    // The agent keeps a copy, so later changes to the register do not move its destination.
    agent->ai.scripted_destination = *target;
    agent->ai.scripted_move_mode = Mode;
    if (call.values[3] == 0)
        agent->ai.behaviour_period = 0.0f;
}

// Gives the last destination stored, whether or not the agent is still under a scripted move;
// test_scripted_target tells the two apart.
void store_scripted_target(script::OperationCall& call)
{
    core::Position* out = get_position_register(call, 0);
    const mission::Agent* agent = out ? get_agent_operand(call, 1) : nullptr;
    if (agent != nullptr)
        *out = agent->ai.scripted_destination;
}

// Only the mode is reset. The destination stays, so store_scripted_target still returns it
// afterwards.
void clear_scripted_target(script::OperationCall& call)
{
    if (mission::Agent* agent = get_agent_operand(call, 0))
        agent->ai.scripted_move_mode = 0;
}

// An invalid agent leaves the call's condition as it was.
void test_scripted_target(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 0))
        call.condition = agent->ai.scripted_move_mode != 0;
}

void set_target_agent(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    // The target is looked up only to check that it is a live agent, and before the AI test, so a
    // bad target id is reported for agents without AI too.
    if (agent == nullptr || !get_agent_operand(call, 1) || !agent->is_ai())
        return;
    agent->script_values.target_agent = call.ints[1];
    agent->script_values.ai_target_kind = mission::kAiTargetAgent;
    make_ai_step_run(agent->ai.decision_timer);
}

void clear_target_agent(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr || !agent->is_ai())
        return;
    // Taking the target away winds all three AI timers forward, where setting one winds only the
    // decision timer.
    agent->script_values.target_agent = -1;
    make_ai_step_run(agent->ai.behaviour_timer);
    make_ai_step_run(agent->ai.movement_timer);
    make_ai_step_run(agent->ai.decision_timer);
}

void set_target_point(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    const core::Position* at = agent ? get_position_register(call, 1) : nullptr;
    if (at == nullptr || !agent->is_ai())
        return;
    // Only the register's origin is used; its rotation plays no part.
    agent->script_values.ai_target_point = at->origin;
    agent->script_values.ai_target_kind = mission::kAiTargetPoint;
    make_ai_step_run(agent->ai.decision_timer);
}

void set_no_death(script::OperationCall& call)
{
    // The whole 64-bit operand is tested, so a value whose low 32 bits are all 0 still counts as
    // set.
    if (mission::Agent* agent = get_agent_operand(call, 0))
        agent->no_death = call.values[1] != 0 ? 1 : 0;
}

void set_riding_speed(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    // A percentage: 150 gives 1.5. A negative operand leaves the speed unchanged, while 0 is
    // accepted.
    if (agent != nullptr && call.values[1] >= 0)
        agent->action_speed = static_cast<float>(call.values[1]) / 100.0f;
}

void set_speed_limit(script::OperationCall& call)
{
    // Scripts give kilometres per hour and the agent keeps metres per second: 18 becomes 5.
    if (mission::Agent* agent = get_agent_operand(call, 0))
        agent->ai.speed_limit = static_cast<float>(call.values[1]) / kKilometresPerHour;
}

void set_movement_word(script::OperationCall& call)
{
    if (mission::Agent* agent = get_agent_operand(call, 0))
        agent->script_values.ai_movement_word = call.ints[1];
}

// The agent is operand 1 here, not operand 0 as in the operations that set something; with no
// valid agent nothing is stored.
void store_behavior(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->ai.behaviour);
}

void store_combat_state(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->ai.combat_state);
}

// An action operand: the 64-bit -1 (no action) passes, anything else the action check.
bool check_action_operand(const script::OperationCall& call, int32_t operand)
{
    // The comparison uses all 64 bits: 4294967295 has the same low 32 bits as -1 but still goes
    // through the action check.
    return call.values[operand] == kNoAction || script::check_animation_id(call.ints[operand]);
}

void set_action(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    // Operand 1 is the action and operand 2 the channel, the reverse of the order in which
    // set_action takes them.
    if (agent == nullptr || !check_action_operand(call, 1) || !is_within(call.ints[2], 0, mission::kChannelCount))
        return;
    (void)agent->set_action(call.ints[2], call.ints[1]);
}

// Field is a pointer to the agent's member, so one body serves both the idle and the walk action.
// An operand of -1 is stored as it is and means no action.
template <auto Field>
void set_base_action(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent != nullptr && check_action_operand(call, 1))
        agent->*Field = call.ints[1];
}

// The fixed-point progress's remainder by the multiplier (with the operand's sign).
void set_action_progress(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr || !is_within(call.ints[2], 0, mission::kChannelCount))
        return;
    // With a multiplier of 100, an operand of 250 leaves 50 and sets 0.5, and -30 sets -0.3. Whole
    // units are dropped, so 100 sets 0 and not 1.
    const int64_t multiplier = fixed_point_multiplier();
    agent->channels[static_cast<size_t>(call.ints[2])].progress = static_cast<float>(call.values[1] % multiplier) /
                                                                  static_cast<float>(multiplier);
}

void set_attack(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    // Directions run from -2 to 3 and the hold is 0 or 1. Both are tested before either is stored,
    // so a bad operand leaves the earlier order whole.
    if (agent == nullptr || !is_within(call.ints[1], kFirstScriptedDirection, kDirectionEnd) ||
        !is_within(call.ints[2], 0, 2))
        return;
    agent->ai.scripted_attack_direction = call.ints[1];
    agent->ai.scripted_attack_hold = static_cast<uint8_t>(call.ints[2]);
}

void set_defence(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    // A negative duration refuses the whole order, the direction included.
    if (agent == nullptr || !is_within(call.ints[1], kFirstScriptedDirection, kDirectionEnd) || call.values[2] < 0)
        return;
    agent->ai.scripted_defence_direction = call.ints[1];
    // Milliseconds become seconds: 1500 is kept as 1.5.
    agent->ai.scripted_defence_duration = static_cast<float>(call.values[2]) / kMillisecondsPerSecond;
    // Restarted so that the new duration counts from this call and not from an earlier defence
    // order.
    agent->scripted_defend_timer.reset();
}

// -1 puts both hands' items away; an item kind is taken from the first
// weapon slot that holds it.
void set_wielded_item(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr)
        return;
    if (call.values[1] == -1) {
        // With both hands already empty nothing is touched, so no put-away control is raised for
        // items that are not there.
        if (agent->wielded[0] == -1 && agent->wielded[1] == -1)
            return;
        agent->reset_weapon_mesh_state();
        // Added to the controls already set, so the agent's other movement controls stay as they
        // were.
        agent->movement_controls |= kPutAwayControls;
        agent->set_wielded_slot(0, -1);
        agent->set_wielded_slot(1, -1);
        // Refreshed only after both hands are cleared, so that it works from the final state and
        // not from one with a single hand emptied.
        agent->refresh_wielded_items();
        agent->script_values.weapon_slot = -1;
        return;
    }
    if (!script::check_item_kind_id(call.ints[1]))
        return;
    // The search covers the weapon slots alone and stops at the first match, so of two slots with
    // the same kind the lower is wielded. When no slot holds the kind, the hands stay as they are.
    for (int32_t slot = 0; slot < mission::kWeaponSlotCount; ++slot) {
        if (agent->items[static_cast<size_t>(slot)].kind == call.ints[1]) {
            agent->wield_item_slot(slot);
            agent->script_values.weapon_slot = slot;
            return;
        }
    }
}

// A dying agent walks off the field as one that reached its edge does,
// though it is not marked as having left at the edge.
void make_leave(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    // Only kDeathAnimated passes, and the state is moved on to kDeathDying below, so calling this
    // again does not restart the timer.
    if (agent == nullptr || agent->death_state != mission::kDeathAnimated)
        return;
    agent->fade_out = 1;
    agent->death_state = mission::kDeathDying;
    // The death timer starts over, so the time the agent has already spent in its earlier state
    // does not count towards leaving.
    agent->state_timers[mission::kTimerDeath].reset();
    agent->update_marker();
}

void play_voice(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    // An agent without an entity is passed over, and the sound id is checked before that.
    if (agent == nullptr || !script::check_sound_id(call.ints[1]) || agent->entity == nullptr)
        return;
    agent->play_voice_sound(true, call.ints[1], false);
}

// Toward the register's origin; without a usable register, away to the
// mission's own flight point (a failed register check still reports).
void run_away(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr)
        return;
    core::Vec3 point;
    // Register 0 cannot be named here, since 0 and anything below it mean that no register is
    // given.
    if (call.ints[1] > 0) {
        if (const core::Position* at = get_position_register(call, 1))
            point = at->origin.to_vec3();
    }
    agent->start_running_away(point);
}

void choose_behavior(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr)
        return;
    // Set before the scoring, so that the choice starts from melee whatever the agent was doing
    // until now.
    agent->ai.behaviour = mission::kBehaviorMelee;
    (void)agent->score_ai_behaviors();
}

void set_movement_cap(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    // The operand is in thousandths: 500 sets a scale of 0.5. A negative one, or an agent without
    // AI, changes nothing.
    if (agent != nullptr && call.values[1] >= 0 && agent->is_ai())
        agent->ai.retreat_urge_scale = static_cast<float>(call.values[1]) / kMovementCapScale;
}

void set_may_jump(script::OperationCall& call)
{
    if (mission::Agent* agent = get_agent_operand(call, 0))
        agent->melee.kicking_allowed = call.values[1] != 0 ? 1 : 0;
}

void kill_agent(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr || !agent->is_alive())
        return;
    // Cleared before die(), so that an earlier set_no_death does not stand in the way of this
    // order.
    agent->no_death = 0;
    agent->die(-1, 0);
}

void store_attached_prop(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 1);
    // Gives -1 for a slot that attach_prop has emptied; a slot out of range stores nothing.
    if (agent != nullptr && is_within(call.ints[2], 0, mission::kAttachedPropCount))
        call.store_int(agent->attached_props.ids[static_cast<size_t>(call.ints[2])]);
}

// Gives 0 when the agent has no entity or its animator is not a skeleton's; the cast of a null
// animator also ends there. attach_prop then finds no bone in range and uses bone 0.
int32_t skeleton_bone_count(const mission::Agent& agent)
{
    if (agent.entity == nullptr)
        return 0;
    auto* animated = dynamic_cast<scene::SkeletonEntityAnimator*>(agent.entity->animator.get());
    return animated ? animated->animator().bone_count() : 0;
}

// The 64-bit -1 detaches; any other instance must be a live scene prop.
void attach_prop(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    const int32_t slot = call.ints[2];
    if (agent == nullptr || !is_within(slot, 0, mission::kAttachedPropCount))
        return;
    // The id is checked before any of the slot's fields is written, so a refused prop leaves the
    // earlier attachment in place.
    if (call.values[1] != -1 && !running_mission()->is_live_mission_object(call.ints[1])) {
        script::report_script_error("Invalid Scene_prop Instance ID: %d", call.ints[1]);
        return;
    }
    mission::AttachedProps& props = agent->attached_props;
    const size_t s = static_cast<size_t>(slot);
    props.ids[s] = call.values[1] == -1 ? -1 : call.ints[1];
    // A bone out of range falls back to bone 0 and does not refuse the prop: on a skeleton of 20
    // bones, 19 is kept and 20 becomes 0.
    props.bones[s] = is_within(call.ints[3], 0, skeleton_bone_count(*agent)) ? call.ints[3] : 0;
    props.follow_bone[s] = call.values[4] != 0 ? 1 : 0;
}

// Axis is a pointer to the coordinate to set. Operand 1 is the offset, taken as a whole number
// without scaling, and operand 2 the slot. attach_prop leaves the offsets alone, so one set
// earlier carries over to the next prop in the slot.
template <float core::Vec3::*Axis>
void set_attached_offset(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent != nullptr && is_within(call.ints[2], 0, mission::kAttachedPropCount))
        agent->attached_props.offsets[static_cast<size_t>(call.ints[2])].*Axis = static_cast<float>(call.values[1]);
}

// Pairs each opcode with its handler. The templates are given their variants here: the two
// scripted-target opcodes differ only in the move mode, 1 or 4, that they store.
constexpr OperationEntry kAgentOrdersOperations[] = {
    {script::kOpSetAgentTargetAgent, set_target_agent},
    {script::kOpSetAgentScriptedTarget, set_scripted_target<kScriptedMoveMode>},
    {script::kOpStoreAgentScriptedTarget, store_scripted_target},
    {script::kOpClearAgentTargetAgent, clear_target_agent},
    {script::kOpSetAgentNoDeath, set_no_death},
    {script::kOpSetAgentRidingSpeed, set_riding_speed},
    {script::kOpClearAgentScriptedTarget, clear_scripted_target},
    {script::kOpAgentHasScriptedTarget, test_scripted_target},
    {script::kOpSetAgentSpeedLimit, set_speed_limit},
    {script::kOpSetAgentMovementWord, set_movement_word},
    {script::kOpStoreAgentBehavior, store_behavior},
    {script::kOpStoreAgentCombatState, store_combat_state},
    {script::kOpSetAgentAction, set_action},
    {script::kOpSetAgentStandAction, set_base_action<&mission::Agent::idle_action>},
    {script::kOpSetAgentWalkAction, set_base_action<&mission::Agent::walk_action>},
    {script::kOpSetAgentActionProgress, set_action_progress},
    {script::kOpSetAgentTargetPoint, set_target_point},
    {script::kOpSetAgentAttack, set_attack},
    {script::kOpSetAgentDefence, set_defence},
    {script::kOpSetAgentWieldedItem, set_wielded_item},
    {script::kOpSetAgentScriptedTargetHeld, set_scripted_target<kScriptedHeldMoveMode>},
    {script::kOpMakeAgentLeave, make_leave},
    {script::kOpPlayAgentVoice, play_voice},
    {script::kOpMakeAgentRunAway, run_away},
    {script::kOpMakeAgentChooseBehavior, choose_behavior},
    {script::kOpSetAgentMovementCap, set_movement_cap},
    {script::kOpSetAgentMayJump, set_may_jump},
    {script::kOpKillAgent, kill_agent},
    {script::kOpStoreAgentAttachedProp, store_attached_prop},
    {script::kOpAttachPropToAgent, attach_prop},
    {script::kOpSetAttachedPropOffsetX, set_attached_offset<&core::Vec3::x>},
    {script::kOpSetAttachedPropOffsetZ, set_attached_offset<&core::Vec3::z>},
};
// Stops the build when the table and the family's opcode list disagree, so a new order has to be
// added to both.
static_assert(entries_match(kAgentOrdersOperations, kAgentOrderOpcodes));

}  // namespace

// The span points into a table that lasts as long as the program, so callers may keep it.
std::span<const OperationEntry> agent_order_operations() { return kAgentOrdersOperations; }

}  // namespace zyn::operations
