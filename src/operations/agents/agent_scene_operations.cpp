// Agents in the scene, for scripts: the prop an agent stands on, one agent's
// own relation to another over its team's, its item slots, the AI's alert
// bit, stopping its voice, the height of a carried prop, what it can see,
// hits that obey the friendly-fire rules, missiles a script launches, and
// groups of AI-mesh faces opened and closed.

#include "core/context/game_context.h"
#include "core/math/numeric_helpers.h"
#include "core/math/position.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/hit.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "operations/agents/agent_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_kind.h"
#include "sound/sound_system.h"

namespace zyn::operations {

namespace {

constexpr int32_t kFirstRelation = -1;     // hostile
constexpr int32_t kRelationEnd = 2;        // up to 1, friendly
constexpr int32_t kReadableItemSlots = 8;  // weapons and armour
constexpr int32_t kAgentSceneOperationsLastModifier = 42;
constexpr float kAgentSceneOperationsRunNow = 10000.0f;  // seconds: a timer read this far makes its AI step run next
constexpr float kEyeHeight = 1.2f;
constexpr float kCrouchingEyeHeight = 0.6f;
constexpr float kTargetLift = 0.1f;
constexpr size_t kVoiceChannel = 0;  // the agent's first voice channel

void agent_stands_on_prop(script::OperationCall& call)
{
    if (!get_instance_operand(call.ints[0]) || !get_agent_operand(call, 1))
        return;
    call.condition = running_mission()->is_agent_standing_on(call.ints[0], call.ints[1]);
}

void clear_relations(script::OperationCall& call)
{
    if (mission::Agent* agent = get_agent_operand(call, 0))
        agent->clear_relation_overrides();
}

void set_relation(script::OperationCall& call)
{
    mission::Agent* a = get_agent_operand(call, 0);
    if (!a || !get_agent_operand(call, 1) || !is_within(call.values[2], kFirstRelation, kRelationEnd))
        return;
    a->set_relation_override(call.ints[1], call.ints[2]);
}

void store_item_slot(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 1);
    if (agent && is_within(call.values[2], 0, kReadableItemSlots))
        call.store_int(agent->items[static_cast<size_t>(call.ints[2])].kind);
}

void store_item_amount(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 1);
    if (agent && is_within(call.values[2], 0, mission::kAgentItemSlotCount))
        call.store_int(agent->items[static_cast<size_t>(call.ints[2])].get_ammo_left());
}

void set_face_group_enabled(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        m->set_face_group_enabled(call.ints[0], call.values[1] != 0);
}

void agent_is_alerted(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 0))
        call.condition = agent->is_ai() && (agent->ai.ai_flags & mission::kAiFlagAlarmed) != 0;
}

void set_agent_alerted(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (!agent || !agent->is_ai())
        return;
    if (call.values[1] != 0)
        agent->ai.ai_flags |= mission::kAiFlagAlarmed;
    else
        agent->ai.ai_flags &= ~mission::kAiFlagAlarmed;
    agent->ai.behaviour_timer.set_elapsed(kAgentSceneOperationsRunNow);
    agent->ai.movement_timer.set_elapsed(kAgentSceneOperationsRunNow);
    agent->ai.decision_timer.set_elapsed(kAgentSceneOperationsRunNow);
}

void stop_agent_voice(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (!agent)
        return;
    sound::SoundChannelIndex& channel = agent->sound_channels[kVoiceChannel];
    if (channel.get() < 0)
        return;
    (void)sound::stop_sound_channel(channel.get());
    channel.set(-1);
}

void set_attached_offset_y(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent != nullptr && is_within(call.values[2], 0, mission::kAttachedPropCount))
        agent->attached_props.offsets[static_cast<size_t>(call.ints[2])].y = static_cast<float>(call.values[1]);
}

// From the agent's eyes (lower while it crouches) to just above the point.
void agent_sees_position(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 0);
    const core::Position* target = agent ? get_position_register(call, 1) : nullptr;
    if (!target)
        return;
    core::Vec4 eyes = agent->position;
    eyes.z += agent->crouching != 0 ? kCrouchingEyeHeight : kEyeHeight;
    core::Vec4 point = target->origin;
    point.z += kTargetLift;
    call.condition = running_mission()->is_line_clear(eyes, point);
}

// A hit that the mission's friendly-fire rules may soften or refuse; b
// takes it at once and the damage they let through is stored. The store
// comes last: the hit's trigger is handed the weapon in register 0, which
// would otherwise overwrite a result a script stores there.
void store_queued_hit(script::OperationCall& call)
{
    mission::Agent* a = get_agent_operand(call, 1);
    mission::Agent* b = a ? get_agent_operand(call, 2) : nullptr;
    if (b == nullptr || !script::check_item_kind_id(call.ints[4]) || !b->is_alive())
        return;
    mission::Hit hit = make_scripted_hit(*a, *b, call.ints[3], call.ints[4]);
    const float damage = running_mission()->queue_hit(a->id(), b->id(), hit);
    b->apply_pending_hit();
    call.store(core::truncate_float_to_int64(damage));
}

script::ItemSlot launched_item(int32_t kind, int64_t modifier)
{
    script::ItemSlot slot(kind);
    if (modifier >= 0 && modifier <= kAgentSceneOperationsLastModifier)
        slot.set_modifier(static_cast<int32_t>(modifier));
    return slot;
}

void launch_missile(script::OperationCall& call)
{
    const mission::Agent* shooter = get_agent_operand(call, 0);
    const core::Position* from = shooter ? get_position_register(call, 1) : nullptr;
    if (!from || !script::check_item_kind_id(call.ints[3]) || !script::check_item_kind_id(call.ints[5]))
        return;
    const script::ItemSlot launcher = launched_item(call.ints[3], call.values[4]);
    const script::ItemSlot missile = launched_item(call.ints[5], call.values[6]);
    const float speed = from_fixed_point(call.values[2]);
    mission::Mission& m = *running_mission();
    const int32_t id = m.launch_missile(false, from->origin, from->f, launcher, missile, call.ints[0], speed, speed,
                                        -1);
    if (id < 0 || !core::game_context().is_server())
        return;
    mission::MissionEvent event;
    event.kind = mission::MissionEventKind::missile_launched;
    event.missile = id;
    mission::mission_network().send_event(event);
}

constexpr OperationEntry kAgentSceneOperations[] = {
    {script::kOpAgentStandsOnProp, agent_stands_on_prop},
    {script::kOpClearAgentRelations, clear_relations},
    {script::kOpSetAgentRelation, set_relation},
    {script::kOpStoreAgentItemSlot, store_item_slot},
    {script::kOpSetFaceGroupEnabled, set_face_group_enabled},
    {script::kOpAgentIsAlerted, agent_is_alerted},
    {script::kOpSetAgentAlerted, set_agent_alerted},
    {script::kOpStopAgentVoice, stop_agent_voice},
    {script::kOpSetAttachedPropOffsetY, set_attached_offset_y},
    {script::kOpStoreAgentItemAmount, store_item_amount},
    {script::kOpAgentSeesPosition, agent_sees_position},
    {script::kOpStoreQueuedAgentHit, store_queued_hit},
    {script::kOpLaunchMissile, launch_missile},
};
static_assert(entries_match(kAgentSceneOperations, kAgentSceneOpcodes));

}  // namespace

std::span<const OperationEntry> agent_scene_operations() { return kAgentSceneOperations; }

}  // namespace zyn::operations
