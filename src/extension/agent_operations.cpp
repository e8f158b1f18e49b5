// The extension set's agent operations: item slots read and changed in
// place, action channels and an agent's own copy of the action table,
// mounts, AI behaviour and its period, pushes, sound overrides, movement
// and action-speed factors, prune times, flags and the scripted jump.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/math/math_constants.h"
#include "core/math/numeric_helpers.h"
#include "core/math/position.h"
#include "extension/extension_families.h"
#include "mission/agent/agent.h"
#include "mission/agent/motion/horse_motion.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "operations/agents/agent_operands.h"
#include "operations/operand_values.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

using mission::Agent;
using operations::get_agent_operand;
using operations::is_within;

constexpr int32_t kItemSlotEnd = mission::kAgentItemSlotCount;  // slots 0..9
constexpr uint32_t kAmountMask = 0xFFFF;
constexpr float kEndlessPeriod = 10000000.0f;  // seconds: a behaviour a script keeps
constexpr float kMountlessPeriod = 10.0f;      // the behaviour period of a horse its rider left
constexpr int32_t kSoundOverrideCount = 5;
constexpr float kServerKickShare = 0.9f;  // a server's share of the kick cooldown after a jump
constexpr int32_t kNoSound = -1;

// Slot operand i within 0..9, silently.
script::ItemSlot* get_slot(Agent& agent, const script::OperationCall& call, int32_t operand)
{
    // The end is exclusive, and the range is tested before the cast, so a negative operand never
    // becomes a huge index. The pointer leads into the agent's own array: writing through it
    // changes the agent directly.
    return is_within(call.ints[operand], 0, kItemSlotEnd) ? &agent.items[static_cast<size_t>(call.ints[operand])]
                                                          : nullptr;
}

void store_horse_modifier(script::OperationCall& call)
{
    // A human stores -1, but an agent operand that fails stores nothing at all.
    if (const Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->is_human() ? -1 : agent->horse_item.get_modifier());
}

template <int64_t (*Read)(const script::ItemSlot&)>
void store_slot_value(script::OperationCall& call)
{
    // The agent is operand 1 and the slot operand 2; if either is bad, nothing is stored. An empty
    // slot is still read, unlike in change_slot.
    Agent* agent = get_agent_operand(call, 1);
    if (const script::ItemSlot* slot = agent ? get_slot(*agent, call, 2) : nullptr)
        call.store(Read(*slot));
}

int64_t slot_modifier(const script::ItemSlot& slot) { return slot.get_modifier(); }
// Only the low 16 bits count: a word of 0x00030014 gives 0x14, which is 20.
int64_t slot_amount(const script::ItemSlot& slot) { return slot.word & kAmountMask; }
int64_t slot_word(const script::ItemSlot& slot) { return slot.word; }

// The slot changed through the agent, so quivers and the figure follow.
template <void (*Change)(script::ItemSlot&, const script::OperationCall&)>
void change_slot(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    script::ItemSlot* slot = agent ? get_slot(*agent, call, 1) : nullptr;
    // An empty slot is left alone, so an amount, hit points or a modifier is not written where
    // there is no item.
    if (slot == nullptr || slot->is_empty())
        return;
    // Change edits a copy, and only the resulting word goes back through the agent. Writing to the
    // slot itself would bypass set_item_slot_data.
    script::ItemSlot changed = *slot;
    Change(changed, call);
    agent->set_item_slot_data(call.ints[1], changed.word);
}

void fill_ammo(script::ItemSlot& slot, const script::OperationCall& call)
{
    // Capped at what the item holds: with a maximum of 30, a request for 45 sets 30 and a request
    // for 12 sets 12.
    slot.set_ammo_left(std::min(call.ints[2], slot.get_max_ammo()));
}
void mend_item(script::ItemSlot& slot, const script::OperationCall& call) { slot.set_hit_points(call.ints[2]); }
void change_modifier(script::ItemSlot& slot, const script::OperationCall& call) { slot.set_modifier(call.ints[2]); }

void set_slot_modifier(script::OperationCall& call)
{
    // Checked before the slot is looked up, so a bad modifier id changes nothing.
    if (script::check_item_modifier_id(call.ints[2]))
        change_slot<change_modifier>(call);
}

void store_channel_progress(script::OperationCall& call)
{
    const Agent* agent = get_agent_operand(call, 1);
    // Progress is stored in hundredths and cut off, not rounded: 0.756 gives 75.
    if (agent != nullptr && is_within(call.ints[2], 0, mission::kChannelCount))
        call.store(core::truncate_float_to_int64(agent->channels[static_cast<size_t>(call.ints[2])].progress * 100.0f));
}

void store_party_member(script::OperationCall& call)
{
    if (const Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->party_member);
}

void store_wielded_slot(script::OperationCall& call)
{
    const Agent* agent = get_agent_operand(call, 1);
    // Operand 2 names a hand, not an item slot; a hand out of range stores nothing.
    if (agent != nullptr && is_within(call.ints[2], 0, mission::kHandCount))
        call.store_int(agent->wielded[static_cast<size_t>(call.ints[2])]);
}

void store_scale(script::OperationCall& call)
{
    if (const Agent* agent = get_agent_operand(call, 1))
        call.store(operations::to_fixed_point_rounded(agent->scale));
}

// Origin at the AI's target point, forward along its direction, turned half round.
void store_ai_target_frame(script::OperationCall& call)
{
    // Fetched before the agent, so a bad register ends the operation without looking the agent up.
    core::Position* out = operations::get_position_register(call, 0);
    const Agent* agent = out ? get_agent_operand(call, 1) : nullptr;
    if (agent == nullptr)
        return;
    out->origin = agent->script_values.ai_target_point;
    out->f = agent->script_values.ai_target_direction;
    // Straight up is only a starting value: when the target direction slopes, forward and up are
    // not at right angles until orthonormalize has run. The half turn comes after that, on the
    // finished frame.
    out->u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
    out->orthonormalize();
    out->rotate_z(core::kPi);
}

// Every id is checked before anything changes: a mount that is not a live
// agent leaves both agents as they were.
void set_mount(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    // A negative mount id means "no mount" and skips the lookup, which would otherwise reject it.
    if (agent == nullptr || (call.ints[1] >= 0 && get_agent_operand(call, 1) == nullptr))
        return;
    mission::Mission& m = *operations::running_mission();
    // The old mount is released before the new link is made, since it would otherwise go on naming
    // this agent as its rider. The agent's mount may be -1 or no longer live, hence the test.
    // Naming the mount the agent already rides passes through here too, so that horse's AI is
    // reset before it is linked again.
    if (m.is_live_agent(agent->mount)) {
        Agent& old = m.get_agent(agent->mount);
        old.rider = -1;
        old.ai.behaviour = 0;
        old.ai.behaviour_period = kMountlessPeriod;
        old.ai.ai_flags = 0;
        // Restarted along with the new period, so that the period counts from the moment the rider
        // left.
        old.ai.behaviour_timer.reset();
    }
    // The old mount was released above, so only the agent's own side of the link is left to clear.
    if (call.ints[1] < 0) {
        agent->mount = -1;
        return;
    }
    m.get_agent(call.ints[1]).rider = agent->id();
    agent->mount = call.ints[1];
}

void set_behavior(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr || !is_within(call.ints[1], 0, mission::kBehaviorCount))
        return;
    agent->set_ai_behavior(call.ints[1]);
    // Restarted so that the period set below counts from this call and not from an earlier
    // behaviour.
    agent->ai.behaviour_timer.reset();
    const float seconds = static_cast<float>(call.ints[2]);
    // Anything below one second means "keep it": 0 or -5 gives the endless period, 30 gives 30
    // seconds.
    agent->ai.behaviour_period = seconds < 1.0f ? kEndlessPeriod : seconds;
}

// Off the ground with the register's origin added to the velocity change
// its next movement step applies; a fixed-point time keeps it out of its
// own control (and so off its feet) that long.
void push_agent(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    // The register is looked up only for a valid agent, so the one null test below covers both
    // operands.
    const core::Position* push = agent ? operations::get_position_register(call, 1) : nullptr;
    if (push == nullptr)
        return;
    agent->grounded = 0;
    // Added, not assigned: two pushes of 2 and 3 before the next movement step make 5.
    agent->frame_impulse[0] += push->origin.x;
    agent->frame_impulse[1] += push->origin.y;
    agent->frame_impulse[2] += push->origin.z;
    // A time of zero leaves the control timer as it is, so such a push does not cut short a delay
    // set earlier.
    if (call.values[2] != 0)
        agent->control_timer.reset_delayed(operations::from_fixed_point(call.values[2]));
}

// Actions 0..count-1 of the table the agent plays from exist for certain;
// the action check only knows the module's count.
bool check_action(const script::OperationCall& call, int32_t operand)
{
    // The module table's count also bounds an agent's own table, because that is made as a full
    // copy of it. The test must pass before an operand is used as an index.
    return script::check_animation_id(call.ints[operand]) && call.ints[operand] < mission::action_table().count();
}

// Gives the agent a private copy of the action table, so that changing an action does not affect
// other agents. The actions pointer then leads to a member of this same agent, so a plain copy of
// the Agent would still point into the old one.
void make_own_actions(Agent& agent)
{
    // Without this a second change would start from a fresh copy and lose the first.
    if (agent.has_own_actions)
        return;
    agent.own_actions = mission::action_table();
    agent.own_action_sources.clear();
    // Every action starts as its own source: action 12 maps to 12 until copy_action changes it.
    for (int32_t action = 0; action < agent.own_actions.count(); ++action)
        agent.own_action_sources[action] = action;
    agent.actions = &agent.own_actions;
    agent.has_own_actions = 1;
}

void copy_action(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr || !check_action(call, 1) || !check_action(call, 2))
        return;
    // Made only after both ids have passed, so a refused call does not leave the agent with a
    // table of its own.
    make_own_actions(*agent);
    // The source is read from the module's table, not from the agent's copy, so earlier changes do
    // not carry over. After 7 was put in place of 5, putting 5 in place of 9 still gives 9 the
    // module's own 5.
    const mission::ActionTable& module_actions = mission::action_table();
    agent->own_actions.actions[static_cast<size_t>(call.ints[1])] = module_actions.get(call.ints[2]);
    agent->own_action_sources[call.ints[1]] = call.ints[2];
}

void store_action_source(script::OperationCall& call)
{
    const Agent* agent = get_agent_operand(call, 1);
    if (agent == nullptr || !check_action(call, 2))
        return;
    const auto it = agent->own_action_sources.find(call.ints[2]);
    // An agent without its own table, or an action without an entry, answers with the action asked
    // for.
    call.store_int(agent->has_own_actions && it != agent->own_action_sources.end() ? it->second : call.ints[2]);
}

void reset_actions(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr || !agent->has_own_actions)
        return;
    // Refills the copy in place: the agent goes on playing from its own table, now equal to the
    // module's, and its actions pointer stays valid.
    agent->own_actions = mission::action_table();
    // The source is bound by reference, so the assignment writes into the map and each action is
    // its own source again.
    for (auto& [action, source] : agent->own_action_sources)
        source = action;
}

void clear_channel(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr || !is_within(call.ints[1], 0, mission::kChannelCount))
        return;
    mission::ActionChannel& channel = agent->channels[static_cast<size_t>(call.ints[1])];
    // Both fields are cleared, so that neither a current nor a requested action is left on the
    // channel.
    channel.action = -1;
    channel.requested = -1;
}

template <int32_t Factor>
void store_factor(script::OperationCall& call)
{
    // Factor is fixed at compile time by the operation table, so no script value ever indexes the
    // array here.
    if (const Agent* agent = get_agent_operand(call, 1))
        call.store(operations::factor_to_percent(agent->factors[Factor]));
}

void set_action_speed_factor(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    // The percentage is checked before it is converted; a refused one leaves the old factor in
    // force.
    if (agent != nullptr && operations::is_factor_percent(call, 1))
        agent->factors[mission::kFactorActionSpeed] = operations::percent_to_factor(call.values[1]);
}

void delay_attacks(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    // The operand is in milliseconds: 1500 delays by 1.5 seconds. Zero and negative values do
    // nothing.
    if (agent != nullptr && call.ints[1] > 0)
        agent->delay_attacks(static_cast<float>(call.ints[1]) / 1000.0f);
}

void set_sound_override(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr || !is_within(call.ints[1], 0, kSoundOverrideCount))
        return;
    // -1 skips the sound check, so that a script can set an entry back to no sound.
    if (call.ints[2] != kNoSound && !script::check_sound_id(call.ints[2]))
        return;
    agent->footstep_values[static_cast<size_t>(call.ints[1])] = call.ints[2];
}

template <auto Field>
void store_fixed_point(script::OperationCall& call)
{
    // Field is a member pointer into the script values, which lets one body serve any such field
    // that converts to fixed point.
    if (const Agent* agent = get_agent_operand(call, 1))
        call.store(operations::to_fixed_point_rounded(agent->script_values.*Field));
}

// The value every movement step shrinks by (1 - 5 dt): the turn rate.
void store_decaying_movement(script::OperationCall& call)
{
    if (const Agent* agent = get_agent_operand(call, 1))
        call.store(operations::to_fixed_point_rounded(agent->turn_rate));
}

void set_movement_factor(script::OperationCall& call)
{
    if (Agent* agent = get_agent_operand(call, 0))
        agent->script_values.movement_factor = operations::from_fixed_point(call.values[1]);
}

void store_forward_speed(script::OperationCall& call)
{
    // Stored in hundredths and rounded: a speed of 3.456 gives 346, and a negative speed stays
    // negative.
    if (const Agent* agent = get_agent_operand(call, 1))
        call.store(core::round_to_int64(agent->local_speed[1] * 100.0f));
}

// An AI-controlled human on foot that may jump and kick jumps now; a
// server tells the other players.
void make_jump(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    const core::GameContext& context = core::game_context();
    // All conditions are tested before anything is sent or set, so a refused jump causes no event
    // and starts no cooldown.
    if (agent == nullptr || context.is_client() || !agent->is_ai() || agent->melee.kicking_allowed == 0 ||
        !agent->is_human() || agent->has_mount() || !agent->can_kick())
        return;
    if (context.is_server()) {
        mission::MissionEvent event;
        event.kind = mission::MissionEventKind::agent_scripted_jump;
        event.agent = agent->id();
        mission::mission_network().send_event(event);
    }
    // With a setting of 2 seconds a server waits 1.8 and a game that is not a server the full 2.
    const float cooldown = config::settings::battle.fKickCooldown * (context.is_server() ? kServerKickShare : 1.0f);
    agent->state_timers[mission::kTimerKickCooldown].reset_delayed(cooldown);
    (void)agent->choose_movement_action(agent->local_speed[0], agent->local_speed[1]);
    // Only raises a request; the jump itself is not carried out here.
    agent->script_values.jump_requested = 1;
}

template <auto Field>
void set_prune_time(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    // A negative time is ignored and keeps the old one, while zero is accepted. The number is
    // stored as given, without the fixed-point conversion that set_movement_factor makes.
    if (agent != nullptr && call.values[1] >= 0)
        agent->*Field = static_cast<float>(call.values[1]);
}

void set_head_bone_choice(script::OperationCall& call)
{
    // Any non-zero operand counts as 1, so the field holds only 0 or 1 after this call.
    if (Agent* agent = get_agent_operand(call, 0))
        agent->script_values.head_bone_choice = call.ints[1] != 0 ? 1 : 0;
}

// The AI's switches: weapons re-chosen between the melee and ranged
// behaviours, and fighting at all.
template <uint8_t mission::AgentAi::*Flag>
void set_ai_switch(script::OperationCall& call)
{
    // Flag selects the switch at compile time, so both operations share this body and reduce the
    // operand to 0 or 1 alike.
    if (Agent* agent = get_agent_operand(call, 0))
        agent->ai.*Flag = call.ints[1] != 0 ? 1 : 0;
}

// Ties each opcode to its handler. Handlers that differ only in a reader, a change or a field are
// instances of one template, so a new operation of such a kind needs just its small function or
// member pointer and a row here.
constexpr operations::OperationEntry kAgentOperations[] = {
    {script::kOpStoreHorseModifier, store_horse_modifier},
    {script::kOpStoreItemSlotModifier, store_slot_value<slot_modifier>},
    {script::kOpStoreChannelProgress, store_channel_progress},
    {script::kOpStoreAgentPartyMember, store_party_member},
    {script::kOpSetItemSlotAmmo, change_slot<fill_ammo>},
    {script::kOpStoreItemSlotAmount, store_slot_value<slot_amount>},
    {script::kOpSetItemSlotHitPoints, change_slot<mend_item>},
    {script::kOpStoreWieldedSlot, store_wielded_slot},
    {script::kOpStoreAgentScale, store_scale},
    {script::kOpStoreItemSlotData, store_slot_value<slot_word>},
    {script::kOpStoreAiTargetFrame, store_ai_target_frame},
    {script::kOpSetAgentMount, set_mount},
    {script::kOpSetAgentBehavior, set_behavior},
    {script::kOpPushAgent, push_agent},
    {script::kOpSetItemSlotModifier, set_slot_modifier},
    {script::kOpCopyAgentAction, copy_action},
    {script::kOpStoreAgentActionSource, store_action_source},
    {script::kOpResetAgentActions, reset_actions},
    {script::kOpClearAgentChannel, clear_channel},
    {script::kOpStoreSpareFactor, store_factor<mission::kFactorRangedDamage>},
    {script::kOpDelayAgentAttacks, delay_attacks},
    {script::kOpSetAgentSoundOverride, set_sound_override},
    {script::kOpStoreDecayingMovement, store_decaying_movement},
    {script::kOpStoreForwardSpeed, store_forward_speed},
    {script::kOpSetMovementFactor, set_movement_factor},
    {script::kOpStoreMovementFactor, store_fixed_point<&mission::AgentScriptValues::movement_factor>},
    {script::kOpMakeAgentJump, make_jump},
    {script::kOpSetDroppedItemPruneTime, set_prune_time<&Agent::dropped_item_prune_time>},
    {script::kOpSetMissilePruneTime, set_prune_time<&Agent::missile_prune_time>},
    {script::kOpSetActionSpeedFactor, set_action_speed_factor},
    {script::kOpStoreActionSpeedFactor, store_factor<mission::kFactorActionSpeed>},
    {script::kOpSetHeadBoneChoice, set_head_bone_choice},
    {script::kOpSetAgentExtraFlag1, set_ai_switch<&mission::AgentAi::weapon_rechoice>},
    {script::kOpSetAgentExtraFlag2, set_ai_switch<&mission::AgentAi::fight>},
};
// Stops the build when the table and kAgentOpcodes do not match, so an operation has to be added
// to or removed from both together.
static_assert(operations::entries_match(kAgentOperations, kAgentOpcodes));

}  // namespace

// The span only refers to the table, which lives as long as the program, so callers may keep it.
std::span<const operations::OperationEntry> agent_operations() { return kAgentOperations; }

}  // namespace zyn::extension
