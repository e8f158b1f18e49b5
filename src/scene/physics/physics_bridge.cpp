/*
 * Owns the physics kit, its one world and the contact listeners, and links the engine's collision
 * bodies to rigid bodies through one map for each direction. A kit has to be started before
 * create_world, and bodies and proxies can be added only while a world exists. Each frame step
 * turns elapsed time into fixed steps, with work on the slots before and after each. Bodies and
 * proxies are held as raw pointers, so clear empties the containers that name them before it lets
 * the world go.
 */
#include "scene/physics/physics_bridge.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "config/campaign_settings.h"
#include "core/log/log.h"
#include "core/math/position.h"
#include "platform/physics/bullet_physics_kit.h"
#include "platform/physics/physics_world.h"
#include "resources/bodies/body.h"
#include "scene/physics/contact_filter_listener.h"
#include "scene/physics/physics_transform.h"

namespace zyn::scene {

namespace {

constexpr float kStillSecondsBeforeSleep = 1.0f;

}  // namespace

PhysicsBridge& physics_bridge()
{
    static PhysicsBridge bridge;
    return bridge;
}

PhysicsBridge::PhysicsBridge() { reset(); }

// Defined here because destroying the listener map needs the complete ContactFilterListener, which
// the header only declares.
PhysicsBridge::~PhysicsBridge() = default;

void PhysicsBridge::start() { start_with_kit(platform::create_bullet_physics_kit()); }

void PhysicsBridge::start_with_kit(std::unique_ptr<platform::PhysicsKit> kit)
{
    // The old world goes while the kit that made it is still alive. The new kit must not be null,
    // since it is used at once.
    clear();
    m_kit = std::move(kit);
    m_kit->set_report_handler(physics_report_handler);
}

void PhysicsBridge::shut_down()
{
    clear();
    m_kit.reset();
}

void PhysicsBridge::reset()
{
    // Slots are released through clear before their vector is emptied. The free list has to go
    // with it, or its indices would point past the end of an empty vector.
    if (m_world)
        clear();
    m_slots.clear();
    m_free_slots.clear();
    m_slots_in_use = 0;
    m_step_remainder = 0.0f;
    m_steps_this_frame = 0;
}

bool PhysicsBridge::create_world(const core::Vec4& min, const core::Vec4& max)
{
    // The previous world is gone even when this call then fails, so a false result leaves no world
    // at all.
    clear();
    if (!m_kit) {
        core::log_warning("The physics world cannot be made before the physics kit starts");
        return false;
    }
    platform::PhysicsWorldInfo info;
    info.gravity = {0.0f, 0.0f, -9.8f};
    info.broad_phase_min = {min.x, min.y, min.z};
    info.broad_phase_max = {max.x, max.y, max.z};
    info.solver_iterations = 4;
    // A second lying still is enough: a battle's settled ragdolls then leave
    // the solver (and make room for the next) soon after they land.
    info.still_seconds_before_sleep = kStillSecondsBeforeSleep;
    m_world = m_kit->create_world(info);
    if (!m_world) {
        core::log_warning("The physics kit could not make the world: the mission runs without physics");
        return false;
    }
    m_world->set_layer_filter(build_collision_filter());
    return true;
}

void PhysicsBridge::clear()
{
    // Slots are released first, while the world that owns their systems still exists. The vector
    // keeps its size; the entries are only freed for reuse.
    for (int32_t i = 0; i < static_cast<int32_t>(m_slots.size()); ++i) {
        if (m_slots[i].state != PhysicsSlotState::free)
            release_slot(i);
    }
    m_rigid_bodies.clear();
    m_bodies.clear();
    m_proxies.clear();
    m_world.reset();
    // Rigid bodies point at these listeners without owning them, so the listeners must outlast the
    // world.
    m_contact_filters.clear();
}

platform::PhysicsCharacterProxy* PhysicsBridge::add_character_proxy(const platform::PhysicsCharacterInfo& info)
{
    if (!m_world)
        return nullptr;
    platform::PhysicsCharacterProxy* proxy = m_world->add_character_proxy(info);
    if (!proxy) {
        core::log_warning("The physics kit could not make a character proxy");
        return nullptr;
    }
    m_proxies.push_back(proxy);
    return proxy;
}

void PhysicsBridge::remove_character_proxy(platform::PhysicsCharacterProxy* proxy)
{
    // Looking the pointer up first means a proxy from an earlier world, already dropped by clear,
    // is ignored without being dereferenced.
    auto it = std::find(m_proxies.begin(), m_proxies.end(), proxy);
    if (it == m_proxies.end())
        return;
    m_proxies.erase(it);
    if (m_world)
        (void)m_world->remove_character_proxy(proxy);
}

// A fixed step keeps the simulation stable and its cost per frame bounded:
// at most kMaxRemainder / h steps (4 at the normal step, 20 in slow motion).
void PhysicsBridge::step(float dt, bool slow_motion)
{
    // Time beyond the cap is dropped, not caught up: a 0.25 s frame on an empty remainder leaves
    // 0.1 s to simulate.
    m_step_remainder = std::clamp(m_step_remainder + dt, 0.0f, kMaxRemainder);
    m_steps_this_frame = 0;
    const float h = slow_motion ? config::settings::physics.fMaxSlowMotionDeltaTimeStep
                                : config::settings::physics.fMaxDeltaTimeStep;
    // Written as a negation so that NaN is refused along with zero and negative steps; with a zero
    // step the loop below would never end.
    if (!(h > 0.0f))
        return;
    // With h at 0.025 and 0.06 s waiting, two steps run and about 0.01 s stays for the next frame.
    // A remainder equal to h also waits.
    while (m_step_remainder > h) {
        ++m_steps_this_frame;
        m_step_remainder -= h;
        for (int32_t i = 0; i < static_cast<int32_t>(m_slots.size()); ++i)
            stabilise_system(i);
        if (m_world)
            m_world->step(h);
        for (int32_t i = 0; i < static_cast<int32_t>(m_slots.size()); ++i)
            watch_stillness(i, h);
    }
}

platform::PhysicsBody* PhysicsBridge::add_capsule_body(float radius, float length, int32_t slot, float mass,
                                                       const core::Position& world_frame,
                                                       const core::Position& shape_frame)
{
    if (!m_world)
        return nullptr;
    // The ends lie half the length either side of the shape frame's origin: a length of 2 gives x
    // = -1 and x = 1 before the transform, and the radius reaches beyond both.
    const core::Vec3 a = shape_frame.transform_point({-length * 0.5f, 0.0f, 0.0f});
    const core::Vec3 b = shape_frame.transform_point({length * 0.5f, 0.0f, 0.0f});
    platform::PhysicsBodyInfo info;
    info.shape = m_kit->create_capsule_shape({a.x, a.y, a.z}, {b.x, b.y, b.z}, radius);
    if (!info.shape) {
        core::log_warning("The physics kit could not make a capsule shape");
        return nullptr;
    }
    info.transform = to_physics_transform(world_frame);
    info.restitution = 0.0f;
    info.motion = mass != 0.0f ? platform::PhysicsMotion::dynamic : platform::PhysicsMotion::keyframed;
    info.mass = mass;
    info.collision_layer = kCapsuleBodyLayer;
    platform::PhysicsBody* body = m_world->add_body(info);
    if (!body) {
        core::log_warning("The physics kit could not make a capsule body");
        return nullptr;
    }
    // If no slot is found the body is still returned, but no slot will then remove it and that is
    // left to the caller.
    if (PhysicsSlot* owner = find_slot(slot))
        owner->loose_bodies.push_back(body);
    return body;
}

bool PhysicsBridge::remove_rigid_body(platform::PhysicsBody* rigid_body)
{
    // The association is dropped even if the world then refuses the removal.
    unregister_rigid_body(rigid_body);
    if (!m_world)
        return true;
    const bool removed = m_world->remove_body(rigid_body);
    // A body still in the world keeps its raw pointer to the filter, so the filter is freed only
    // once removal has succeeded. The pointer serves here as a map key and is not dereferenced.
    if (removed)
        m_contact_filters.erase(rigid_body);
    return removed;
}

void PhysicsBridge::add_contact_filter(platform::PhysicsBody& rigid_body)
{
    if (rigid_body.contact_listener)
        return;
    auto listener = std::make_unique<ContactFilterListener>();
    rigid_body.contact_listener = listener.get();
    // Moving the unique_ptr does not move the listener itself, so the address given to the body
    // stays valid.
    m_contact_filters[&rigid_body] = std::move(listener);
}

void PhysicsBridge::register_body(resources::Body* body, platform::PhysicsBody* rigid_body)
{
    m_rigid_bodies[body] = rigid_body;
    m_bodies[rigid_body] = body;
}

platform::PhysicsBody* PhysicsBridge::find_rigid_body(const resources::Body* body) const
{
    auto it = m_rigid_bodies.find(body);
    return it == m_rigid_bodies.end() ? nullptr : it->second;
}

bool PhysicsBridge::push_body(const resources::Body& body, const core::Vec4& impulse, const core::Vec4& point)
{
    platform::PhysicsBody* rigid_body = m_world ? find_rigid_body(&body) : nullptr;
    if (!rigid_body)
        return false;
    rigid_body->activate();
    rigid_body->apply_point_impulse({impulse.x, impulse.y, impulse.z}, {point.x, point.y, point.z});
    return true;
}

resources::Body* PhysicsBridge::find_body(const platform::PhysicsBody* rigid_body) const
{
    auto it = m_bodies.find(rigid_body);
    return it == m_bodies.end() ? nullptr : it->second;
}

bool PhysicsBridge::owner_has_property_flag(const platform::PhysicsBody* rigid_body) const
{
    const resources::Body* owner = rigid_body ? find_body(rigid_body) : nullptr;
    return owner && (owner->flags & kOwnerPropertyFlag) != 0;
}

void PhysicsBridge::unregister_rigid_body(platform::PhysicsBody* rigid_body)
{
    auto it = m_bodies.find(rigid_body);
    if (it == m_bodies.end())
        return;
    // The forward entry is erased first because its key is read through the iterator, which the
    // second erase invalidates.
    m_rigid_bodies.erase(it->second);
    m_bodies.erase(it);
}

void PhysicsBridge::collision_flags_changed(resources::Body& body)
{
    // The flags are read from the body, so they must already hold their new value. Bodies without
    // a rigid body are passed over.
    if (platform::PhysicsBody* rigid_body = find_rigid_body(&body))
        set_body_collision_layer(*rigid_body, body.flags);
}

void physics_report_handler(const char* text)
{
    // Routine chatter of the kit that says nothing about the game.
    static constexpr const char* kDropped[] = {"Warning: Building MOPP code", "Welding", "Server", "Listening"};
    // The match is by substring and case-sensitive, so a report with one of these words anywhere
    // in it is dropped whole.
    for (const char* dropped : kDropped) {
        if (std::strstr(text, dropped))
            return;
    }
    core::log_message("Physics: %s", text);
}

}  // namespace zyn::scene
