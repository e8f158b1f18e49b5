// Agent contacts. Agents never meet each other through the physics kit, so
// once per movement step an agent's body capsule is tested against what
// stands around it in the scene's object grid: another agent takes away
// the part of the displacement that runs into it (and a turn into it), a
// horse presses through infantry or bumps it (agent_horse_contacts.cpp),
// an agent landing on another takes fall damage, a scene prop with a touch
// trigger is told once per touch, and plain entities the proxy does not
// see push the agent out.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent.h"
#include "mission/agent/motion/agent_contacts.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/wielded_items.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "resources/bodies/primitive_contacts.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::mission {

namespace {

constexpr float kQueryMargin = 0.1f;          // metres around the body's box
constexpr float kStillDisplacement = 1e-10f;  // squared metres
constexpr float kStillTurn = 1e-5f;           // radians
constexpr float kPushShrink = 0.4f;           // share of the displacement lost per metre pushed back
constexpr float kHorseTurnBlock = 0.75f;
constexpr float kHumanTurnBlock = 0.9f;
constexpr float kDismountIgnoresHorse = -1.0f;  // elapsed seconds: more than 1 s of the countdown left
constexpr float kLandingFallSpeed = -8.0f;      // metres per second
constexpr float kLandingNormalZ = 0.2f;
constexpr uint32_t kBodyNoTouch = 0x2;  // a prop's use body that touches nothing
constexpr int32_t kPropTouchTrigger = -100;
constexpr float kShoveAhead = 0.2f;
constexpr float kShoveAttackDelay = 0.6f;
constexpr uint32_t kShoveFlags = 0x82;  // always interrupts, no knockdown
constexpr int32_t kShoveBone = 8;
constexpr float kShoveDamage = 1.0f;
constexpr int32_t kDamageBlunt = 2;
constexpr int32_t kKillIconPunch = 2;
constexpr size_t kNextAttackTimer = 2;  // of Agent::melee_timers: attacks not before it
constexpr float kMillisecondsPerSecond = 1000.0f;
constexpr uint64_t kTicksPerMillisecond = static_cast<uint64_t>(core::kClockTicksPerUnit / 1000);

// Landing on another agent hurts as a landing on the ground does, from a
// little lower speeds for a horse.
constexpr FallDamageRule kHumanLandsOnAgent{10.5f, -7.5f};
constexpr FallDamageRule kHorseLandsOnAgent{9.5f, -7.0f};

bool is_human_on_foot(const Agent& agent) { return agent.is_human() && !agent.has_mount(); }

// The agents this one never meets in this step.
bool skips_agent(const Agent& agent, const Agent& other)
{
    if (core::game_context().is_client() && agent.contact_agent == other.id() && agent.is_contact_ignore_running())
        return true;
    if (!other.is_alive())
        return true;
    if (other.is_human() && other.has_mount() && agent.grounded != 0)
        return true;
    return other.control_timer.get_elapsed_seconds() < 0.0f;
}

// Two enemies on foot face each other. A readying attacker shoves an
// archer aside; otherwise both learn of the contact (a ranged attack being
// readied is interrupted by it).
void meet_enemy_face_to_face(Agent& agent, Agent& other)
{
    if (core::game_context().is_client() || !is_human_on_foot(agent) || !is_human_on_foot(other))
        return;
    if (mission()->get_relation(agent, other) != kRelationHostile)
        return;
    const core::Vec4 between = other.position - agent.position;
    if (between.dot3(agent.look.direction) <= 0.0f || -between.dot3(other.look.direction) <= 0.0f)
        return;
    const script::ItemKind* held = wielded_kind(other, 0);
    if (held && held->is_ranged_weapon() && agent.attack.attack_phase == kAttackReadying &&
        other.melee_timers[kNextAttackTimer].get_elapsed_seconds() >= 0.0f) {
        Hit hit;
        hit.reset();
        hit.kind = kHitContact;
        hit.flags |= kShoveFlags;
        hit.attacker = agent.id();
        const core::Vec4& f = agent.facing;
        hit.point = core::Vec4{agent.position.x + kShoveAhead * f.x, agent.position.y + kShoveAhead * f.y,
                               agent.position.z + kShoveAhead * f.z, hit.point.w};
        hit.swing_direction = core::Vec4{f.x, f.y, f.z, 0.0f};
        hit.impact_direction = hit.swing_direction;
        hit.bone = kShoveBone;
        hit.raw_damage = kShoveDamage;
        hit.damage_type = kDamageBlunt;
        hit.kill_icon = kKillIconPunch;
        other.apply_armour(hit);
        other.keep_strongest_hit(hit);
        other.delay_attacks(kShoveAttackDelay);
        return;
    }
    agent.melee.bumped = 1;
    other.melee.bumped = 1;
}

// The contact with one other agent: push-back, a refused turn, a landing on it.
void meet_agent(Agent& agent, Agent& other, const resources::Body& other_body, resources::CapsuleBody& body,
                AgentContactStep& step)
{
    if (skips_agent(agent, other))
        return;
    // The bodies touch, and a fresh dismount ignores its horse.
    resources::Contact contact;
    int32_t counter = 0;
    if (other_body.type() == resources::BodyType::capsule) {
        // The pair test collide_bodies_recursive comes to for two capsules,
        // without its dispatch: another agent's body is a capsule.
        resources::ContactSink sink{1, &contact, counter};
        resources::collide_capsule_capsule(body, static_cast<const resources::CapsuleBody&>(other_body), sink);
    } else {
        resources::collide_bodies_recursive(body, other_body, 1, &contact, counter, false);
    }
    if (counter == 0)
        return;
    if (agent.is_human() && !other.is_human() && agent.contact_timer_armed != 0 &&
        agent.contact_timer.get_elapsed_seconds() < kDismountIgnoresHorse)
        return;
    const core::Vec3 n = contact.normal;
    // Push-back.
    core::Vec3& d = step.displacement;
    const core::Vec3 d0 = d;
    const float k = std::max(0.0f, -n.dot(d));
    d = d + n * k;
    if (k > 0.0f)
        d = d * (1.0f - kPushShrink * k);
    // A turn into the other agent is refused.
    if (std::fabs(step.turn) > 0.0f) {
        const float sigma = n.x * step.side_direction.x + n.y * step.side_direction.y;
        const float limit = other.is_human() ? kHumanTurnBlock : kHorseTurnBlock;
        if (std::fabs(sigma) > limit && step.turn * sigma > 0.0f)
            step.turn = 0.0f;
    }
    // A horse presses through infantry or meets another horse.
    if (!agent.is_human()) {
        if (is_human_on_foot(other) && agent.local_speed[1] > 0.0f)
            press_through_infantry(agent, other, d0, step);
        else if (!other.is_human())
            meet_horse(agent, other, contact, step);
    }
    meet_enemy_face_to_face(agent, other);
    // Landing on the other agent.
    if (!core::game_context().is_client() && agent.velocity[2] < kLandingFallSpeed && n.z > kLandingNormalZ) {
        const int32_t attacker = !agent.is_human() && agent.has_rider() ? agent.rider : agent.id();
        agent.take_fall_damage(core::Vec4{n.x, n.y, n.z, 0.0f},
                               agent.is_human() ? kHumanLandsOnAgent : kHorseLandsOnAgent, attacker, agent.position);
    }
    // The next contacts see the body where the displacement now ends.
    core::Position& w = *step.frame;
    w.origin = core::Vec4{agent.position.x + d.x, agent.position.y + d.y, agent.position.z + d.z, w.origin.w};
    body.set_frame(w);
    // A horse bumps the infantry it touches.
    if (!agent.is_human() && is_human_on_foot(other))
        bump_infantry(agent, other, contact);
}

// A prop whose touch trigger wants to know.
void meet_mission_object(Agent& agent, const scene::Entity& entity, const resources::CapsuleBody& body)
{
    Mission& owner = *mission();
    if (!owner.is_live_mission_object(entity.owner_index))
        return;
    const MissionObject& object = owner.get_mission_object(entity.owner_index);
    if (!object.use_body || (object.use_body->flags & kBodyNoTouch) != 0 || !object.kind_has_trigger(kPropTouchTrigger))
        return;
    resources::Contact contact;
    int32_t counter = 0;
    resources::collide_bodies_recursive(body, *object.use_body, 1, &contact, counter, false);
    if (counter == 0)
        return;
    (void)agent.touch_scene_prop(entity.owner_index, false,
                                 core::Vec4{contact.point.x, contact.point.y, contact.point.z, 0.0f},
                                 core::Vec4{contact.normal.x, contact.normal.y, contact.normal.z, 0.0f});
}

// A plain entity the proxy does not see pushes the agent out.
void meet_plain_entity(const resources::Body& entity_body, resources::CapsuleBody& body, AgentContactStep& step)
{
    resources::Contact contact;
    int32_t counter = 0;
    resources::collide_bodies_recursive(body, entity_body, 1, &contact, counter, false);
    if (counter == 0)
        return;
    const core::Vec3 push = contact.normal * contact.depth;
    step.displacement = step.displacement + push;
    const core::Vec4 shift{push.x, push.y, push.z, 0.0f};
    body.world_end1 = body.world_end1 + shift;
    body.world_end2 = body.world_end2 + shift;
    body.update_bounds();
}

}  // namespace

void Agent::resolve_agent_contacts(resources::CapsuleBody& body, AgentContactStep& step)
{
    // A still agent has no contacts to find.
    if (step.displacement.length_squared() <= kStillDisplacement && std::fabs(step.turn) <= kStillTurn)
        return;
    Mission& owner = *mission();
    if (!owner.scene)
        return;
    const core::Vec4 margin{kQueryMargin, kQueryMargin, kQueryMargin, 0.0f};
    const core::Vec4 low = body.get_min() - margin;
    const core::Vec4 high = body.get_max() + margin;
    // One list for every step: the query is the step's only allocation,
    // and only until the list has grown to the crowd around an agent.
    static std::vector<scene::Entity*> found;
    contacts[1].clear();
    contacts_flag = 1;
    owner.scene->gather_objects_between(low, high, found);
    // The entities found, and the agents behind them, are cold: each is
    // asked for before the first is read, so that their loads overlap
    // instead of waiting one after the other. An agent's head (his live
    // flag and the fields the test below reads) is asked for by id, without
    // reading his record first. Nothing is changed.
    for (const scene::Entity* entity : found) {
        __builtin_prefetch(&entity->kind);
        __builtin_prefetch(&entity->collision_body);
        __builtin_prefetch(&entity->physics_body);
    }
    for (const scene::Entity* entity : found) {
        __builtin_prefetch(entity->collision_body ? entity->collision_body.get() : entity->physics_body);
        if (entity->kind == scene::kAgentEntityKind && entity->owner_index >= 0)
            owner.agent_pool.ask_ahead(entity->owner_index);
    }
    for (scene::Entity* entity : found) {
        const resources::Body* entity_body = entity->collision_body ? entity->collision_body.get()
                                                                    : entity->physics_body;
        if (!entity_body)
            continue;
        if (entity->kind == scene::kAgentEntityKind) {
            // Another live agent, not the agent's own horse or rider.
            const int32_t other = entity->owner_index;
            if (other == id() || other == mount || other == rider || !owner.is_live_agent(other))
                continue;
            meet_agent(*this, owner.get_agent(other), *entity_body, body, step);
        } else if (entity->kind == scene::kMissionObjectEntityKind) {
            meet_mission_object(*this, *entity, body);
        } else if (entity->kind == 0) {
            meet_plain_entity(*entity_body, body, step);
        }
    }
}

int64_t Agent::touch_scene_prop(int32_t object, bool standing, const core::Vec4& point, const core::Vec4& normal)
{
    // Once per touch: a prop touched in the last step does not fire again.
    std::vector<int32_t>& now = contacts[1];
    if (std::find(now.begin(), now.end(), object) == now.end())
        now.push_back(object);
    const std::vector<int32_t>& before = contacts[0];
    if (std::find(before.begin(), before.end(), object) != before.end())
        return 0;
    // Only a live prop with a touch trigger.
    Mission& owner = *mission();
    if (!owner.is_live_mission_object(object))
        return 0;
    const MissionObject& prop = owner.get_mission_object(object);
    if (!prop.kind_has_trigger(kPropTouchTrigger))
        return 0;
    // The trigger's parameters.
    core::ScriptRegisters& registers = core::script_registers();
    registers.registers[0] = id();
    registers.registers[1] = object;
    registers.registers[2] = standing ? 1 : 0;
    registers.registers[3] = 0;
    core::Position& at = registers.position_registers[0];
    at.f = core::Vec4{normal.x, normal.y, normal.z, 0.0f};
    at.u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
    at.orthonormalize();
    at.origin = core::Vec4{point.x, point.y, point.z, at.origin.w};
    // The trigger runs and says what happens.
    registers.trigger_result = 0;
    prop.get_kind().triggers.process(kPropTouchTrigger);
    return registers.trigger_result;
}

void Agent::ignore_contact_with(int32_t other, float seconds)
{
    contact_agent = other;
    const uint64_t now = core::clock_ticks[core::kMissionClock] / kTicksPerMillisecond;
    contact_word = static_cast<uint32_t>(now + static_cast<uint64_t>(seconds * kMillisecondsPerSecond));
}

bool Agent::is_contact_ignore_running() const
{
    const uint64_t now = core::clock_ticks[core::kMissionClock] / kTicksPerMillisecond;
    return contact_agent >= 0 && static_cast<uint32_t>(now) < contact_word;
}

scene::Entity* find_face_entity(const resources::FaceBody* face)
{
    const Mission* owner = mission();
    if (!face || !owner || !owner->scene)
        return nullptr;
    return find_entity_of_face(*owner->scene, *face);
}

}  // namespace zyn::mission
