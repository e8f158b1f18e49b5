// The physics bridge's slots: one ragdoll (or another system of bodies) of
// the agent code each, reused last freed first so the vector stays short.

#include <cmath>
#include <utility>

#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "core/math/position.h"
#include "platform/physics/physics_world.h"
#include "scene/entities/entity_owners.h"
#include "scene/physics/physics_bridge.h"
#include "scene/physics/physics_transform.h"

namespace zyn::scene {

namespace {

using core::kDegreesToRadians;
// Both limits are stored squared, so squared_length can be compared with them directly and no
// square root is taken.
constexpr float kMaxStableSpeedSquared = 900.0f;     // 30 units per second
constexpr float kMaxStableTurnSpeedSquared = 81.0f;  // 9 radians per second
constexpr float kJointFrictionTorque = 0.7f;
constexpr float kHeavyBoneMass = 20.0f;      // kilograms
constexpr int32_t kManySlotsForBounce = 10;  // above this, bones do not bounce
constexpr int32_t kManySlotsForSleep = 2;    // above this, bones sleep sooner
constexpr float kGroundFriction = 1.0f;
// A bone's capsule lying on the ground rolls and spins on without end (the
// body then never sleeps); this much holds it, as a limb lying still is held.
constexpr float kBoneRollingFriction = 0.1f;

float squared_length(const platform::PhysicsVector& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
platform::PhysicsVector to_kit(const core::Vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

// Gives null for a negative index or one past the end, but a slot that has been freed is still
// returned. Callers that must not touch a free slot check its state themselves.
PhysicsSlot* PhysicsBridge::find_slot(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(m_slots.size()) ? &m_slots[index] : nullptr;
}

const PhysicsSlot* PhysicsBridge::slot(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(m_slots.size()) ? &m_slots[index] : nullptr;
}

// Hands out an index rather than a pointer because growing the vector can move the slots: a
// PhysicsSlot pointer held across this call may dangle, while the index stays good until
// release_slot. The slot starts as moving and has no system until create_system gives it one.
int32_t PhysicsBridge::take_slot()
{
    int32_t index;
    if (!m_free_slots.empty()) {
        index = m_free_slots.back();
        m_free_slots.pop_back();
    } else {
        index = static_cast<int32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    m_slots[index].state = PhysicsSlotState::moving;
    // add_ragdoll_bone reads this count to choose bounce and sleep settings, and the slot just
    // taken is already part of it.
    ++m_slots_in_use;
    return index;
}

bool PhysicsBridge::create_system(int32_t index)
{
    PhysicsSlot* slot = find_slot(index);
    if (!slot || !m_world)
        return false;
    // The world's removal of the old system ends the bodies too, so the list of raw pointers is
    // emptied with it. If the new system then fails, the slot is left with a null system, which
    // add_ragdoll_bone, stabilise_system and watch_stillness check for.
    if (slot->system) {
        m_world->remove_system(slot->system);
        slot->bodies.clear();
    }
    slot->system = m_world->create_system();
    if (!slot->system) {
        core::log_warning("The physics kit could not make a ragdoll system");
        return false;
    }
    slot->system->set_system_group(kRagdollSystemGroup);
    // Places recorded for the former bodies mean nothing for the new ones, so the watch starts
    // over.
    slot->stillness = {};
    return true;
}

platform::PhysicsBody* PhysicsBridge::add_ragdoll_ground(int32_t index,
                                                         const std::vector<platform::PhysicsVector>& vertices,
                                                         const std::vector<int32_t>& indices)
{
    PhysicsSlot* slot = find_slot(index);
    if (!slot || slot->state == PhysicsSlotState::free || !m_world)
        return nullptr;
    platform::PhysicsBodyInfo info;
    info.shape = make_mesh_shape(*m_kit, vertices, indices);
    if (!info.shape)
        return nullptr;
    info.motion = platform::PhysicsMotion::fixed;
    info.friction = kGroundFriction;
    info.restitution = 0.0f;
    info.collision_layer = kRagdollGroundLayer;
    platform::PhysicsBody* body = m_world->add_body(info);
    if (!body) {
        core::log_warning("The physics kit could not make the ground under a ragdoll");
        return nullptr;
    }
    // The ground belongs to the world and not to the slot's system, so removing the system would
    // leave it behind; release_slot finds it through this list.
    slot->loose_bodies.push_back(body);
    return body;
}

void PhysicsBridge::release_slot(int32_t index)
{
    PhysicsSlot* slot = find_slot(index);
    // A second release of the same index stops here. Otherwise the index would enter the free list
    // twice, two callers could be given one slot, and the count would drop too far.
    if (!slot || slot->state == PhysicsSlotState::free)
        return;
    // The system goes before the listeners: its bodies hold raw pointers to them in user_data and
    // contact_listener, so a listener must outlive its body.
    if (slot->system && m_world)
        m_world->remove_system(slot->system);
    slot->system = nullptr;
    slot->listeners.clear();
    for (platform::PhysicsBody* body : slot->loose_bodies)
        remove_rigid_body(body);
    slot->loose_bodies.clear();
    slot->bodies.clear();
    slot->stillness = {};
    slot->state = PhysicsSlotState::free;
    m_free_slots.push_back(index);
    --m_slots_in_use;
}

// Not a pure query: the answer is also stored as the slot's state. One active body is enough for
// moving; an unknown index counts as at rest.
bool PhysicsBridge::is_system_at_rest(int32_t index)
{
    PhysicsSlot* slot = find_slot(index);
    if (!slot)
        return true;
    slot->state = PhysicsSlotState::at_rest;
    for (platform::PhysicsBody* body : slot->bodies) {
        if (body->is_active()) {
            slot->state = PhysicsSlotState::moving;
            return false;
        }
    }
    return true;
}

void PhysicsBridge::stabilise_system(int32_t index)
{
    PhysicsSlot* slot = find_slot(index);
    if (!slot || !slot->system)
        return;
    for (platform::PhysicsBody* body : slot->bodies) {
        // Either speed alone is enough. A body moving at (20, 20, 15) has 400 + 400 + 225 = 1025,
        // above 900, so the joints are projected even if it does not turn.
        if (squared_length(body->linear_velocity()) > kMaxStableSpeedSquared ||
            squared_length(body->angular_velocity()) > kMaxStableTurnSpeedSquared)
            slot->system->project_joints();
    }
}

// Puts to sleep a ragdoll that the kit still holds active though its bodies stay near where the
// watch began. Time adds up over calls, and the bodies are compared only once per
// kStillCheckSeconds.
void PhysicsBridge::watch_stillness(int32_t index, float seconds)
{
    PhysicsSlot* slot = find_slot(index);
    if (!slot || !slot->system || slot->bodies.empty())
        return;
    SlotStillness& watch = slot->stillness;
    watch.seconds_since_check += seconds;
    if (watch.seconds_since_check < kStillCheckSeconds)
        return;
    watch.seconds_since_check = 0.0f;
    bool awake = false;
    // A differing count means the first check or a changed set of bodies. It counts as out of
    // reach, so no place is read past the end and a new watch begins below.
    bool in_reach = watch.places.size() == slot->bodies.size();
    for (size_t i = 0; i < slot->bodies.size(); ++i) {
        const platform::PhysicsBody& body = *slot->bodies[i];
        awake = awake || body.is_active();
        if (in_reach) {
            const platform::PhysicsVector at = body.transform().position;
            const platform::PhysicsVector& was = watch.places[i];
            in_reach = squared_length({at.x - was.x, at.y - was.y, at.z - was.z}) <= kStillReach * kStillReach;
        }
    }
    // The counter rises only while some body is awake and all are in reach. Returning here keeps
    // the old places, so slow drift adds up against the start of the watch instead of being
    // forgiven at each check.
    if (awake && in_reach && ++watch.still_checks < kStillChecksBeforeSleep)
        return;
    if (awake && in_reach) {
        for (platform::PhysicsBody* body : slot->bodies)
            body->put_to_sleep();
    }
    // A new watch from where the bodies are now.
    watch.still_checks = 0;
    watch.places.resize(slot->bodies.size());
    for (size_t i = 0; i < slot->bodies.size(); ++i)
        watch.places[i] = slot->bodies[i]->transform().position;
}

platform::PhysicsBody* PhysicsBridge::add_ragdoll_bone(float mass, int32_t index, platform::PhysicsBody* parent,
                                                       const core::Position& bone_frame, float radius, float length,
                                                       const core::Position& shape_frame,
                                                       const RagdollBoneLimits& limits, int32_t flag)
{
    PhysicsSlot* slot = find_slot(index);
    if (!slot || !slot->system || !m_world)
        return nullptr;
    // A child's frame is given relative to its parent's body and is brought into the world through
    // the parent's current transform; a root's frame is taken as a world frame already.
    const core::Position body_frame = parent
                                          ? from_physics_transform(parent->transform()).transform_to_global(bone_frame)
                                          : bone_frame;

    // The capsule's axis runs along the shape frame's x, centred on its origin: a length of 4
    // gives end points at x = -2 and x = 2, which the shape frame then carries into the body's
    // space.
    const core::Vec3 a = shape_frame.transform_point({-length * 0.5f, 0.0f, 0.0f});
    const core::Vec3 b = shape_frame.transform_point({length * 0.5f, 0.0f, 0.0f});
    platform::PhysicsBodyInfo info;
    info.shape = m_kit->create_capsule_shape(to_kit(a), to_kit(b), radius);
    if (!info.shape) {
        core::log_warning("The physics kit could not make a ragdoll bone shape");
        return nullptr;
    }
    info.motion = platform::PhysicsMotion::dynamic;
    info.mass = mass;
    // A mass of exactly 20 still counts as light. Heavy bones get less damping, friction and
    // bounce than light ones.
    const bool heavy = mass > kHeavyBoneMass;
    info.linear_damping = heavy ? 0.63f : 0.7f;
    info.angular_damping = heavy ? 0.53f : 0.7f;
    info.friction = heavy ? 0.83f : 1.23f;
    // With 10 slots in use bones still bounce; with 11 they do not. The count is read as the bone
    // is made, so a ragdoll built earlier keeps its values.
    info.restitution = m_slots_in_use > kManySlotsForBounce ? 0.0f : (heavy ? 0.65f : 0.95f);
    info.deactivation_level = m_slots_in_use > kManySlotsForSleep ? 3 : 2;
    info.rolling_friction = kBoneRollingFriction;
    info.transform = to_physics_transform(body_frame);
    info.collision_layer = kRagdollBoneLayer;
    platform::PhysicsBody* body = slot->system->add_body(info);
    if (!body) {
        core::log_warning("The physics kit could not make a ragdoll bone");
        return nullptr;
    }
    auto listener = std::make_unique<RagdollBodyListener>();
    listener->body = body;
    listener->flag = flag;
    // The body gets raw pointers while the slot owns the listener. Moving the unique_ptr into the
    // list, or the list growing, does not move the listener itself.
    body->user_data = listener.get();
    body->contact_listener = listener.get();
    slot->listeners.push_back(std::move(listener));

    if (parent) {
        platform::PhysicsRagdollJoint joint;
        // The joint sits at the child's own origin in the world, so the bone turns about its
        // frame's origin and not about the capsule's middle.
        joint.pivot = to_kit(body_frame.origin.to_vec3());
        joint.twist_axis = to_kit(limits.socket_direction.normalized());
        joint.plane_axis = to_kit(limits.plane_direction.normalized());
        joint.cone_min = limits.cone_min * kDegreesToRadians;
        joint.cone_max = limits.cone_max * kDegreesToRadians;
        joint.plane_min = limits.plane_min * kDegreesToRadians;
        joint.plane_max = limits.plane_max * kDegreesToRadians;
        joint.twist_min = limits.twist_min * kDegreesToRadians;
        joint.twist_max = limits.twist_max * kDegreesToRadians;
        joint.friction_torque = kJointFrictionTorque;
        if (!slot->system->add_ragdoll_joint(*body, *parent, joint))
            core::log_warning("A ragdoll bone could not be joined to a parent outside its ragdoll");
    }
    // Reached even when the joint could not be made, because follow_ragdoll_pose takes the body at
    // index i for bone i.
    slot->bodies.push_back(body);
    return body;
}

void RagdollBodyListener::contact_point(platform::PhysicsBody&, platform::PhysicsBody& other,
                                        const platform::PhysicsContactPoint& point)
{
    // The listener itself is passed on, since it carries the bone's body and flag; the first body
    // argument is therefore not needed.
    entity_owners().ragdoll_contact(*this, other, point);
}

}  // namespace zyn::scene
