// Agent movement: the velocity of a step from the input, gravity, impulses
// and the animation's root motion; the character proxy carried through the
// static world with it; the agent contacts bending the result; a second
// proxy pass when they did; then the ground step, which commits.
//
// The proxy's capsule leaves the feet free (it starts 0.5 s above them),
// so steps and the ground are the ground step's alone.

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/context/game_context.h"
#include "core/math/quaternion.h"
#include "mission/agent/agent.h"
#include "mission/agent/motion/agent_contacts.h"
#include "mission/agent/motion/platform_carry.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/motion/agent_proxy.h"
#include "mission/mission.h"
#include "platform/physics/physics_world.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr float kGravity = 9.8f;  // metres per second squared
constexpr uint32_t kSlopeFollowFaceFlags = 0x80010;
constexpr float kSteepFaceNormalZ = 0.8f;
constexpr float kUpwardImpulseCap = 1.5f;    // upward speed at most this times the upward impulse
constexpr float kGroundDamping = 0.4f;       // per second
constexpr float kHumanKnockDamping = 0.75f;  // per second, while the control stamp is ahead
constexpr float kHorseKnockDamping = 0.2f;
constexpr float kAirDrag = 0.002f;           // per (metre per second) per second
constexpr float kLiftPerSecond = 4.5f;       // the proxy lifts the agent at most this fast
constexpr float kSecondPassRecovery = 4.0f;  // recovery speed factor of the second pass
constexpr float kPushOutLimit = 0.3f;
constexpr float kPushOutDeadZone = 0.001f;
constexpr float kPushOutDropRate = 5.0f;
constexpr float kPushOutDropBias = 0.7f;
// How far around its place an agent's contact query can reach: the body
// capsule's radius, its lean or length, and the query's margin.
constexpr float kHumanContactReach = 0.6f;  // metres
constexpr float kHorseContactReach = 1.2f;  // metres

struct ProxyShape {
    platform::PhysicsVector a;
    platform::PhysicsVector b;
    float radius;
    float mass;
    float max_slope;
    float max_speed;
};

ProxyShape proxy_shape(bool horse, float scale)
{
    if (horse)
        return {{0.0f, -0.3f * scale, 1.05f * scale},
                {0.0f, 0.67f * scale, 1.15f * scale},
                0.3f,
                500.0f,
                0.6981317f,
                16.0f};
    return {{0.0f, 0.0f, 0.75f * scale}, {0.0f, 0.0f, 1.45f * scale}, 0.25f, 100.0f, 1.570796f, 10.0f};
}

platform::PhysicsVector to_physics(const core::Vec4& v) { return {v.x, v.y, v.z}; }
platform::PhysicsVector to_physics(const core::Vec3& v) { return {v.x, v.y, v.z}; }
core::Vec3 from_physics(const platform::PhysicsVector& v) { return {v.x, v.y, v.z}; }
core::Vec3 to_vec3(const std::array<float, 3>& v) { return {v[0], v[1], v[2]}; }
void store(std::array<float, 3>& target, const core::Vec3& v) { target = {v.x, v.y, v.z}; }
void add(std::array<float, 3>& target, const core::Vec3& v)
{
    target[0] += v.x;
    target[1] += v.y;
    target[2] += v.z;
}

platform::PhysicsQuaternion to_physics(const core::Quaternion& q) { return {q.x, q.y, q.z, q.w}; }

// On clients the AI's agents are those no network player owns.
bool is_ai_controlled(const Agent& agent)
{
    return core::game_context().is_client() ? agent.network_player < 0 : agent.is_ai();
}

}  // namespace

bool Agent::is_under_control() const { return grounded != 0 && control_timer.get_elapsed_seconds() >= 0.0f; }

uint32_t Agent::proxy_layer() const
{
    const bool ai_controlled = is_ai_controlled(*this);
    if (kind == kAgentHorse)
        return ai_controlled ? kProxyLayerHorseAi : kProxyLayerHorse;
    if (has_mount())
        return kProxyLayerRider;
    return ai_controlled ? kProxyLayerHumanAi : kProxyLayerHuman;
}

void Agent::update_movement(float dt, bool replaying)
{
    // Gravity pulls an agent out of control.
    if (!is_under_control())
        frame_impulse[2] -= kGravity * dt;
    apply_frame_impulse();
    integrate_movement(dt, replaying);
    frame_impulse = {};
    decay_pushout_offset(dt);
}

void Agent::apply_frame_impulse()
{
    if (is_under_control())
        return;
    for (size_t i = 0; i < 3; ++i)
        velocity[i] += frame_impulse[i];
}

void Agent::ask_for_contact_cells(const core::Vec3& at) const
{
    const Mission& owner = *mission();
    if (!owner.scene)
        return;
    const float reach = kind == kAgentHorse ? kHorseContactReach : kHumanContactReach;
    owner.scene->ask_for_entity_links(core::Vec4{at.x - reach, at.y - reach, at.z, 0.0f},
                                      core::Vec4{at.x + reach, at.y + reach, at.z, 0.0f});
}

void Agent::integrate_movement(float dt, bool replaying)
{
    // The branches few agents take in a frame are marked unlikely, so the
    // compiler moves them away from the code every agent runs: that code is
    // fetched again for each agent, and fewer cache lines of it miss less.
    // Root motion of a displacement action.
    core::Vec3 root_motion;
    const ActionChannel& lower = channels[kLowerChannel];
    if (entity && lower.action >= 0 && lower.action < get_actions().count() && lower.sequence >= 0) {
        const Action& action = get_actions().get(lower.action);
        if ((action.flags & kActionDisplacement) != 0 && lower.sequence < action.sequence_count) [[unlikely]] {
            const ActionSequence& sequence = action.sequence(lower.sequence);
            const float duration = sequence.animation.duration;
            if (duration > 0.0f) {
                const core::Vec3& d = sequence.displacement;
                root_motion = (frame.s.to_vec3() * d.x + frame.f.to_vec3() * d.y + frame.u.to_vec3() * d.z) *
                              (1.0f / duration);
            }
        }
    }
    if (!proxy || !proxy->character) [[unlikely]]
        create_character_proxy();
    // The working frame: the facing in the forward row, kept through the orthonormalising.
    core::Position work = frame;
    work.f.x = facing.x;
    work.f.y = facing.y;
    work.orthonormalize();
    work.origin = position;
    // Only a horse's proxy turns with it; a walker's stays unturned.
    const core::Quaternion rotation = kind == kAgentHorse ? work.to_quaternion() : core::Quaternion{};
    const core::Vec3 side = work.s.to_vec3();
    const core::Vec3 forward = work.f.to_vec3();

    // Under control the input drives the velocity.
    const bool under_control = is_under_control();
    core::Vec3 v = to_vec3(velocity);
    if (under_control) {
        core::Vec3 along = forward;
        if (ground_face && (ground_face->flags & kSlopeFollowFaceFlags) != 0) {
            const core::Vec3 n = ground_face->normal.to_vec3();
            along = n.cross(forward.cross(n));
            if (n.z < kSteepFaceNormalZ)
                along = core::Vec3{forward.x, forward.y, along.z}.normalized();
        }
        v = side * local_speed[0] + along * local_speed[1];
        // A moving platform under the agent carries it (not while a prop that
        // carries agents was just put somewhere else: that jump is no motion).
        const scene::Entity* platform = find_face_entity(ground_face);
        if (platform && platform->physics_active && dt > 0.0f && platform_hold <= 0) [[unlikely]] {
            const core::Vec3 carried = carry_with_entity(*platform, position.to_vec3());
            v = v + (carried - position.to_vec3()) * (1.0f / dt);
        }
    }
    // An upward impulse is capped.
    if (frame_impulse[2] > 0.0f && v.z > kUpwardImpulseCap * frame_impulse[2]) [[unlikely]]
        v.z = kUpwardImpulseCap * frame_impulse[2];
    // The speed loss decays.
    speed_loss *= 1.0f - dt;
    // Damping, stronger on the ground and when knocked.
    if (grounded) {
        v = v * (1.0f - kGroundDamping * dt);
        if (control_timer.get_elapsed_seconds() < 0.0f)
            v = v * (1.0f - (kind == kAgentHorse ? kHorseKnockDamping : kHumanKnockDamping) * dt);
    } else [[unlikely]] {
        v = v * (1.0f - kAirDrag * v.length_squared() * dt);
    }
    store(velocity, v);
    // The step's velocity and the predicted place.
    const core::Vec3 step_velocity = v + root_motion;
    const core::Vec3 start = position.to_vec3();
    const core::Vec3 predicted = start + step_velocity * dt;

    // The contacts below query the grid around where the proxy leaves the
    // agent, near the predicted place: the links of the cells there are
    // asked for now, to arrive while the proxy moves.
    ask_for_contact_cells(predicted);
    // The proxy's pass.
    core::Vec3 reached = predicted;
    platform::PhysicsCharacterProxy* character = proxy ? proxy->character : nullptr;
    if (character) {
        if (kind == kAgentHorse)
            character->set_transform({to_physics(position), to_physics(rotation)});
        else
            character->set_position(to_physics(position));
        character->set_velocity(to_physics(step_velocity));
        proxy->cast_points.reset();
        proxy->start_points.reset();
        character->integrate(dt, proxy->cast_points, proxy->start_points);
        reached = from_physics(character->position());
    }
    core::Vec3 d = reached - start;
    const float lift_cap = kLiftPerSecond * dt + std::max(frame_impulse[2], 0.0f);
    if (d.z > lift_cap) [[unlikely]] {
        d.z = lift_cap;
        reached.z = start.z + lift_cap;
    }
    // The turn of the step and the side it pushes to.
    float turn = 0.0f;
    core::Vec3 side_direction;
    if (kind == kAgentHorse) {
        turn = turn_rate * dt;
        side_direction = core::Vec3{forward.y, -forward.x, 0.0f};
    }
    const float turn_before = turn;
    // The agent contacts, with the body capsule where the proxy went.
    work.origin = core::Vec4{reached.x, reached.y, reached.z, position.w};
    resources::CapsuleBody body;
    place_body_capsule(*this, work, body);
    AgentContactStep contact_step;
    contact_step.displacement = d;
    contact_step.turn = turn;
    contact_step.side_direction = side_direction;
    contact_step.frame = &work;
    resolve_agent_contacts(body, contact_step);
    turn = contact_step.turn;
    // A second pass where the contacts moved the agent.
    core::Vec3 final_position = start + contact_step.displacement;
    if (!(reached == predicted) && !(contact_step.displacement == d) && character) [[unlikely]] {
        character->set_penetration_recovery_speed(character->penetration_recovery_speed() * kSecondPassRecovery);
        character->set_position(to_physics(work.origin));
        character->set_velocity({});
        proxy->cast_points.reset();
        proxy->start_points.reset();
        character->integrate(dt, proxy->cast_points, proxy->start_points);
        character->set_penetration_recovery_speed(character->penetration_recovery_speed() / kSecondPassRecovery);
        final_position = from_physics(character->position());
        add(push_offset, work.origin.to_vec3() - final_position);
    }
    // The ground under the new place.
    const core::Vec3 correction = final_position - predicted;
    core::Vec4 new_position{final_position.x, final_position.y, final_position.z, position.w};
    update_ground(new_position, correction, turn, turn_before, contact_step.may_rear, replaying, step_velocity, dt);
    // The proxy follows the agent.
    if (character) {
        character->set_transform({to_physics(position), to_physics(rotation)});
        if (grounded)
            character->set_velocity({velocity[0], velocity[1], velocity[2]});
    }
    // Root motion never stays in the velocity.
    add(velocity, -root_motion);
    if (contacts_flag)
        contacts[0] = contacts[1];
}

void Agent::decay_pushout_offset(float dt)
{
    for (size_t i = 0; i < 3; ++i) {
        float x = std::clamp(push_offset[i], -kPushOutLimit, kPushOutLimit);
        if (x < -kPushOutDeadZone) {
            if (i == 2)
                x *= 1.0f + kPushOutDropRate * dt * (x - kPushOutDropBias);
            else
                x += dt * (1.0f - x);
            x = std::min(x, 0.0f);
        } else if (x > kPushOutDeadZone) {
            x -= dt * (x + 1.0f);
            x = std::max(x, 0.0f);
        } else {
            x = 0.0f;
        }
        push_offset[i] = x;
    }
}

void Agent::create_character_proxy()
{
    scene::PhysicsBridge& bridge = scene::physics_bridge();
    if (!bridge.has_world() || !bridge.kit())
        return;
    const bool horse = kind == kAgentHorse;
    const ProxyShape made = proxy_shape(horse, scale);
    // The capsule and the proxy's settings.
    platform::PhysicsCharacterInfo info;
    info.shape = bridge.kit()->create_capsule_shape(made.a, made.b, made.radius);
    if (!info.shape)
        return;
    info.position = to_physics(position);
    info.velocity = {velocity[0], velocity[1], velocity[2]};
    info.mass = made.mass;
    info.max_slope = made.max_slope;
    info.max_speed = made.max_speed;
    info.collision_layer = proxy_layer();
    platform::PhysicsCharacterProxy* character = bridge.add_character_proxy(info);
    if (!character)
        return;  // made again at the next step
    character->user_data = this;
    if (!proxy)
        proxy = new AgentProxy;
    proxy->character = character;
    // The point collectors learn whose proxy it is.
    for (AgentPointCollector* owner : {&proxy->cast_owner, &proxy->start_owner}) {
        owner->ai_controlled = static_cast<uint8_t>(is_ai_controlled(*this));
        owner->horse = static_cast<uint8_t>(horse);
        owner->agent = this;
    }
}

void Agent::destroy_character_proxy()
{
    if (!proxy)
        return;
    if (proxy->character)
        scene::physics_bridge().remove_character_proxy(proxy->character);
    delete proxy;
    proxy = nullptr;
}

void Agent::set_proxy_on_foot()
{
    if (!proxy || !proxy->character)
        return;
    proxy->character->set_collision_layer(is_ai_controlled(*this) ? kProxyLayerHumanAi : kProxyLayerHuman);
    proxy->character->set_position(to_physics(position));
    proxy->character->set_velocity({});
}

void Agent::set_proxy_mounted()
{
    if (!proxy || !proxy->character)
        return;
    proxy->character->set_collision_layer(kProxyLayerRider);
    proxy->character->set_velocity({});
}

}  // namespace zyn::mission
