// Scene prop instances for scripts: finding the props of a kind, their hit
// points and team, their frames, moving and animating them, switching their
// bodies, testing them for contact and damaging them through their kind's
// hit triggers. On a server
// every move, animation and scripted hit reaches the peers.

#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/math/position.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/objects/mission_object.h"
#include "operations/mission/mission_operands.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/entities/entity.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::operations {

namespace {

// One divisor serves both units: 250 is 2.5 seconds as a duration, and 9000 is 90 degrees as a
// turn.
constexpr float kHundredthsPerUnit = 100.0f;  // durations in hundredths of a second, turns of a degree
// This flag and the next share the value 1 but belong to different event kinds, so the flags mean
// something only together with the kind.
constexpr uint32_t kEventTurning = 1;         // prop_animation: the animation turns the prop
constexpr uint32_t kEventScriptedHit = 1;     // prop_hit: the hit came from a script
// Counted from parameter index 3, so run_hit_trigger sets the indices 3 to 6 to -1.
constexpr int32_t kHitTriggerUnsetParams = 4;
// A mask of two bits, 0x8000 and 0x2; colliding_body rules a body out when either one is set.
constexpr uint32_t kBodyFlagsOutOfCollisions =
    0x8002;  // switched off, or passed through  // parameters 4..7 of the hit trigger: no weapon, no missile

// Callers change their own prop first and then call this. Anywhere but on a server the event is
// dropped and the change stays local.
void send_to_peers(const mission::MissionEvent& event)
{
    if (core::game_context().is_server())
        mission::mission_network().send_event(event);
}

// The prop of operand i; its kind must be a scene prop kind for the rows
// that read or change prop-only state.
mission::MissionObject* get_prop(const script::OperationCall& call, int32_t operand)
{
    // Null means the instance was refused, and callers test for it. The kind is not looked at
    // here: an operation that needs a scene prop asks is_scene_prop itself, as damage_prop does.
    return get_instance_operand(call.ints[operand]);
}

// Calls f(id) for each scene prop of the kind in pool order until it answers true.
template <typename F>
void for_each_prop_of_kind(const mission::Mission& m, int32_t kind, F&& f)
{
    // The step expression moves id on to the next live index, so f sees live objects only.
    for (int32_t id = m.mission_object_pool.first_live_index(); id < m.mission_object_pool.count_in_use();
         m.mission_object_pool.next_live_index(id)) {
        const mission::MissionObject& object = m.get_mission_object(id);
        // An object of another sort with the same kind number does not count, hence the
        // is_scene_prop test first. f runs only for a match, and its true ends the walk.
        if (object.is_scene_prop() && object.kind == kind && f(id))
            return;
    }
}

void store_prop_count(script::OperationCall& call)
{
    const mission::Mission* m = running_mission();
    // The kind is checked even when no mission runs. Either failure leaves the script's
    // destination unwritten, which differs from a stored count of 0.
    if (!script::check_scene_prop_id(call.ints[1]) || !m)
        return;
    int32_t count = 0;
    for_each_prop_of_kind(*m, call.ints[1], [&count](int32_t) {
        ++count;
        // Answering false keeps the walk going; true would stop the count at 1.
        return false;
    });
    call.store_int(count);
}

void store_prop_instance(script::OperationCall& call)
{
    const mission::Mission* m = running_mission();
    if (!script::check_scene_prop_id(call.ints[1]) || !m)
        return;
    // Operand 2 is a zero-based rank among the props of the kind. If the ids 4, 9 and 12 match,
    // rank 1 passes over 4, reaches zero at 9 and stores 9.
    int32_t left = call.ints[2];
    int32_t found = -1;
    // A negative rank could not count down to zero, so the walk is skipped and the call ends in
    // the failure branch.
    if (left >= 0) {
        for_each_prop_of_kind(*m, call.ints[1], [&left, &found](int32_t id) {
            if (left-- == 0)
                found = id;
            return found >= 0;
        });
    }
    if (found < 0) {
        // A rank beyond the last match makes the condition false and stores nothing, so a script
        // has to test the condition before it uses the destination.
        call.condition = false;
        return;
    }
    call.store_int(found);
}

void set_prop_full_hit_points(script::OperationCall& call)
{
    if (mission::MissionObject* prop = get_prop(call, 0)) {
        // The current and the full hit points are set together, so this also heals a damaged prop
        // and fixes the value that restore_prop_hit_points returns to.
        prop->hit_points = static_cast<float>(call.values[1]);
        prop->full_hit_points = prop->hit_points;
    }
}

void store_prop_hit_points(script::OperationCall& call)
{
    if (const mission::MissionObject* prop = get_prop(call, 1))
        call.store_int(static_cast<int32_t>(prop->hit_points));
}

void store_prop_full_hit_points(script::OperationCall& call)
{
    if (const mission::MissionObject* prop = get_prop(call, 1))
        call.store_int(static_cast<int32_t>(prop->full_hit_points));
}

void store_prop_team(script::OperationCall& call)
{
    if (const mission::MissionObject* prop = get_prop(call, 1))
        call.store_int(prop->team);
}

void set_prop_team(script::OperationCall& call)
{
    if (mission::MissionObject* prop = get_prop(call, 0))
        prop->team = call.ints[1];
}

void set_prop_hit_points(script::OperationCall& call)
{
    // Only the number changes. Unlike damage_prop, setting 0 here neither switches the prop off
    // nor runs a trigger, and the full hit points stay as they were.
    if (mission::MissionObject* prop = get_prop(call, 0))
        prop->hit_points = static_cast<float>(call.values[1]);
}

void is_live_mission_object(script::OperationCall& call)
{
    const mission::Mission* m = running_mission();
    // The operand goes straight to the mission instead of through get_prop, because an id that is
    // not live is an ordinary false answer here and not a failed operand.
    call.condition = m && m->is_live_mission_object(call.ints[0]);
}

void store_prop_frame(script::OperationCall& call)
{
    core::Position* frame = get_position_register(call, 0);
    // The prop is looked up only when the register is valid, so a non-null prop also proves that
    // frame can be written.
    const mission::MissionObject* prop = frame ? get_prop(call, 1) : nullptr;
    if (prop)
        *frame = prop->current_frame;
}

void store_prop_start_frame(script::OperationCall& call)
{
    core::Position* frame = get_position_register(call, 0);
    const mission::MissionObject* prop = frame ? get_prop(call, 1) : nullptr;
    if (prop)
        *frame = prop->initial_frame;
}

void store_prop_kind(script::OperationCall& call)
{
    if (const mission::MissionObject* prop = get_prop(call, 1))
        call.store_int(prop->kind);
}

void set_prop_frame(script::OperationCall& call)
{
    mission::MissionObject* prop = get_prop(call, 0);
    // The frame stays null if either operand fails, so the one test below covers both the prop and
    // the register.
    const core::Position* frame = prop ? get_position_register(call, 1) : nullptr;
    if (!frame)
        return;
    prop->set_position(*frame);
    // A nonzero operand 2 keeps the move local: the prop has already been moved, but no event is
    // sent.
    if (call.values[2] != 0)
        return;
    mission::MissionEvent event;
    event.kind = mission::MissionEventKind::prop_position;
    event.object = prop->index;
    event.frame = *frame;
    send_to_peers(event);
}

// An animation over hundredths of a second, turning hundredths of a degree.
void animate_prop(script::OperationCall& call, int64_t turn, bool turning)
{
    mission::MissionObject* prop = get_prop(call, 0);
    const core::Position* target = prop ? get_position_register(call, 1) : nullptr;
    if (!target)
        return;
    const float seconds = static_cast<float>(call.values[2]) / kHundredthsPerUnit;
    const float degrees = static_cast<float>(turn) / kHundredthsPerUnit;
    // The prop takes the turn in degrees while the event below carries the raw hundredths: a turn
    // of 9000 is 90.0 here and 9000 in event.value.
    prop->start_animation(seconds, *target, degrees);
    mission::MissionEvent event;
    event.kind = mission::MissionEventKind::prop_animation;
    event.object = prop->index;
    event.frame = *target;
    event.seconds = seconds;
    event.value = static_cast<int32_t>(turn);
    // A turning animation with a turn of 0 and a plain move carry the same value, and only this
    // flag tells them apart.
    event.flags = turning ? kEventTurning : 0u;
    send_to_peers(event);
}

// Operand 3 is not read for this operation; the turn is fixed at 0.
void animate_prop_to(script::OperationCall& call) { animate_prop(call, 0, false); }

void animate_prop_turning(script::OperationCall& call) { animate_prop(call, call.values[3], true); }

void stop_prop_animation(script::OperationCall& call)
{
    mission::MissionObject* prop = get_prop(call, 0);
    if (!prop)
        return;
    prop->stop_animation();
    // The event carries only the kind and the object, with no frame of where the prop came to
    // rest.
    mission::MissionEvent event;
    event.kind = mission::MissionEventKind::prop_animation_stop;
    event.object = prop->index;
    send_to_peers(event);
}

void prop_is_animating(script::OperationCall& call)
{
    // A state of 0 already counts as animating; only a negative one stores 0.
    if (const mission::MissionObject* prop = get_prop(call, 1))
        call.store_int(prop->animation_state >= 0 ? 1 : 0);
}

void store_prop_animation_target(script::OperationCall& call)
{
    core::Position* frame = get_position_register(call, 0);
    const mission::MissionObject* prop = frame ? get_prop(call, 1) : nullptr;
    if (prop)
        *frame = prop->animation_target;
}

void set_prop_active(script::OperationCall& call)
{
    if (mission::MissionObject* prop = get_prop(call, 0))
        prop->set_active(call.values[1] != 0);
}

void restore_prop_hit_points(script::OperationCall& call)
{
    mission::MissionObject* prop = get_prop(call, 0);
    if (!prop)
        return;
    // Refilling alone would not bring back a prop that damage_prop switched off at zero hit
    // points, so it is made active as well. No event is sent for this.
    prop->hit_points = prop->full_hit_points;
    prop->set_active(true);
}

// The kind's hit trigger (-42) sees the prop, the damage and the agent, and
// may answer other damage (a result of 0 or more).
int64_t run_hit_trigger(const mission::MissionObject& prop, int64_t damage, int32_t agent)
{
    // These registers are shared script state. They are filled just before the trigger runs, and
    // what they held before is overwritten and not put back.
    core::ScriptRegisters& registers = core::script_registers();
    registers.set_trigger_param(0, prop.index);
    registers.set_trigger_param(1, damage);
    registers.set_trigger_param(2, agent);
    for (int32_t i = 0; i < kHitTriggerUnsetParams; ++i)
        registers.set_trigger_param(3 + i, -1);
    // Preset to -1 so that a result left by an earlier trigger is not taken for an answer. With a
    // damage of 50, an answer of 20 gives 20, an answer of 0 cancels the damage, and no answer
    // leaves 50.
    registers.trigger_result = -1;
    registers.position_registers[1] = prop.current_frame;
    // Only x is replaced, by the agent's number; the rest of position register 2 keeps its earlier
    // contents.
    registers.position_registers[2].origin.x = static_cast<float>(agent);
    prop.run_kind_trigger(mission::kTriggerPropHit);
    return registers.trigger_result >= 0 ? registers.trigger_result : damage;
}

// A scripted hit on a scene prop: with triggers its kind's hit trigger has
// its say and the peers hear of it; a destructible prop that runs out of
// hit points runs its kind's destruction trigger.
void damage_prop(script::OperationCall& call)
{
    mission::MissionObject* prop = get_prop(call, 0);
    if (!prop)
        return;
    const int32_t agent = call.ints[1];
    // An agent of -1 stands for a hit without an agent and skips the agent check.
    if (agent != -1 && !get_agent_operand(agent))
        return;
    int64_t damage = call.values[2];
    // A prop already at or below zero returns here, so further hits do not run its destruction
    // trigger again.
    if (damage < 0 || !prop->is_scene_prop() || prop->hit_points <= 0.0f)
        return;
    const bool triggers = call.values[3] != 0;
    // A client does not run the hit trigger and subtracts the operand's damage as given.
    if (triggers && !core::game_context().is_client())
        damage = run_hit_trigger(*prop, damage, agent);
    // The result is not held at zero: 30 hit points less 50 leaves -20, which is why the tests
    // below use <= and not equality.
    prop->hit_points -= static_cast<float>(damage);
    // The prop is switched off before the event goes out and before the destruction trigger runs,
    // so that trigger meets an inactive prop.
    if (prop->hit_points <= 0.0f)
        prop->set_active(false);
    if (triggers) {
        mission::MissionEvent event;
        event.kind = mission::MissionEventKind::prop_hit;
        event.object = prop->index;
        event.agent = agent;
        event.frame = prop->current_frame;
        // Peers receive the hit points that are left, not the damage, with the fraction dropped:
        // 12.7 is sent as 12.
        event.value = static_cast<int32_t>(prop->hit_points);
        event.flags = kEventScriptedHit;
        send_to_peers(event);
    }
    // This step does not depend on operand 3, so a hit without triggers can still destroy the
    // prop. The kind is tested for validity before its record is read for the flag.
    if (prop->hit_points <= 0.0f && prop->has_valid_prop_kind() &&
        (prop->get_kind().flags & mission::kPropDestructible) != 0) {
        core::ScriptRegisters& registers = core::script_registers();
        registers.set_trigger_param(0, prop->index);
        // Parameter 1 held the damage for the hit trigger and is now the agent, so both parameters
        // are written afresh.
        registers.set_trigger_param(1, agent);
        prop->run_kind_trigger(mission::kTriggerPropDestroyed);
    }
}

void store_prop_visible(script::OperationCall& call)
{
    // A prop without an entity reads as not visible and stores 0.
    if (const mission::MissionObject* prop = get_prop(call, 1))
        call.store_int(prop->entity != nullptr && prop->entity->visible ? 1 : 0);
}

void set_prop_visible(script::OperationCall& call)
{
    mission::MissionObject* prop = get_prop(call, 0);
    if (prop && prop->entity)
        prop->entity->visible = call.ints[1] != 0;
}

// Only an object that expires already gets a new time.
void set_prop_lifetime(script::OperationCall& call)
{
    mission::MissionObject* prop = get_prop(call, 0);
    if (prop && prop->timed && call.values[1] >= 0)
        prop->set_lifetime(static_cast<float>(call.values[1]));
}

void clear_prop_turn(script::OperationCall& call)
{
    if (mission::MissionObject* prop = get_prop(call, 0)) {
        // The three parts of the turn are cleared together, so that none keeps a remainder of the
        // old one. The entity's frame is not touched here.
        prop->spin_angle = 0.0f;
        prop->spin_base = 0.0f;
        prop->spin_done = 0.0f;
    }
}

// The body of a scene prop that takes part in collision tests: not switched
// off and not a body that other things pass through.
const resources::Body* colliding_body(const mission::MissionObject& prop)
{
    // Each pointer is tested before the next one is followed, and a null answer means that the
    // prop cannot touch anything.
    if (!prop.is_scene_prop() || !prop.entity || !prop.entity->physics_body)
        return nullptr;
    const resources::Body* body = prop.entity->physics_body;
    return (body->flags & kBodyFlagsOutOfCollisions) == 0 ? body : nullptr;
}

// Whether prop a touches prop b, or with -1 any other scene prop; false
// after a failed check too.
void props_collide(script::OperationCall& call)
{
    mission::MissionObject* a = get_prop(call, 0);
    const int32_t other = call.ints[1];
    mission::MissionObject* b = a && other != -1 ? get_prop(call, 1) : nullptr;
    call.condition = false;
    // Operand 2 is optional. The count is asked first so that a shorter call does not read an
    // operand it lacks, and the test is then not precise.
    const bool precise = call.operand_count() > 2 && call.values[2] != 0;
    const resources::Body* body = a ? colliding_body(*a) : nullptr;
    // A null b with an operand other than -1 means that the second prop was refused. Without this
    // test such a call would fall through to the search over all props. A prop compared with
    // itself also answers false.
    if (!body || (other != -1 && (!b || b == a)))
        return;
    if (b) {
        const resources::Body* touched = colliding_body(*b);
        call.condition = touched && resources::collide_bodies(*body, *touched, 0, nullptr, precise) > 0;
        return;
    }
    const mission::Mission& m = *running_mission();
    for (int32_t id = m.mission_object_pool.first_live_index(); id < m.mission_object_pool.count_in_use();
         m.mission_object_pool.next_live_index(id)) {
        // The prop is left out of its own search, since it would otherwise be tested against its
        // own body. Objects without a colliding body come back null and are passed over.
        const resources::Body* touched = id == a->index ? nullptr : colliding_body(m.get_mission_object(id));
        if (touched && resources::collide_bodies(*body, *touched, 0, nullptr, precise) > 0) {
            call.condition = true;
            // The first contact settles the answer, so the remaining objects are not tested.
            return;
        }
    }
}

constexpr OperationEntry kPropOperations[] = {
    {script::kOpStorePropCount, store_prop_count},
    {script::kOpStorePropInstance, store_prop_instance},
    {script::kOpSetPropFullHitPoints, set_prop_full_hit_points},
    {script::kOpStorePropHitPoints, store_prop_hit_points},
    {script::kOpStorePropFullHitPoints, store_prop_full_hit_points},
    {script::kOpStorePropTeam, store_prop_team},
    {script::kOpSetPropTeam, set_prop_team},
    {script::kOpSetPropHitPoints, set_prop_hit_points},
    {script::kOpIsLiveMissionObject, is_live_mission_object},
    {script::kOpStorePropFrame, store_prop_frame},
    {script::kOpStorePropStartFrame, store_prop_start_frame},
    {script::kOpStorePropKind, store_prop_kind},
    {script::kOpSetPropFrame, set_prop_frame},
    {script::kOpAnimatePropTo, animate_prop_to},
    {script::kOpStopPropAnimation, stop_prop_animation},
    {script::kOpPropIsAnimating, prop_is_animating},
    {script::kOpStorePropAnimationTarget, store_prop_animation_target},
    {script::kOpSetPropActive, set_prop_active},
    {script::kOpAnimatePropTurning, animate_prop_turning},
    {script::kOpRestorePropHitPoints, restore_prop_hit_points},
    {script::kOpDamageProp, damage_prop},
    {script::kOpStorePropVisible, store_prop_visible},
    {script::kOpSetPropVisible, set_prop_visible},
    {script::kOpSetPropLifetime, set_prop_lifetime},
    {script::kOpClearPropTurn, clear_prop_turn},
    {script::kOpPropsCollide, props_collide},
};
// Adding or removing an operation means changing this table and kPropOpcodes together; a mismatch
// stops the build.
static_assert(entries_match(kPropOperations, kPropOpcodes));

}  // namespace

// The caller gets a view of the constant table, not a copy, and it remains valid for the whole
// run.
std::span<const OperationEntry> prop_operations() { return kPropOperations; }

}  // namespace zyn::operations
