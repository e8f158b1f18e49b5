#pragma once
// The bridge between scenes and the physics kit: the one world of a
// mission, stepped at a fixed rate, the table of its 32 collision layers,
// the kit shapes and rigid bodies made for the engine's own collision
// bodies, and the two-way association between the two. Used on the main
// thread only.
//
// The kit is Bullet unless start_with_kit hands another (tests give the
// fake). A kit that refuses a world, shape or body is reported with a
// warning and leaves the bridge usable: the caller gets null and goes on.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/math/vec3.h"
#include "core/math/vec4.h"
#include "platform/physics/physics_kit.h"
#include "platform/physics/physics_world.h"
#include "resources/bodies/body_flag_listener.h"

namespace zyn::platform {
class PhysicsBody;
class PhysicsLayerFilter;
class PhysicsSystem;
class PhysicsWorld;
}  // namespace zyn::platform
namespace zyn::core {
struct Position;
}
namespace zyn::resources {
class Body;
}

namespace zyn::scene {

class ContactFilterListener;

// Layers the bridge itself gives.
inline constexpr uint32_t kCapsuleBodyLayer = 15;
// The property flag of a rigid body's owner (its own collision body) that
// marks a body agents may not climb onto by its slanted faces.
inline constexpr uint32_t kOwnerPropertyFlag = 0x80000;
inline constexpr uint32_t kRagdollBoneLayer = 9;
// Meets ragdoll bones only: the horse under a fallen rider, the ground under a ragdoll.
inline constexpr uint32_t kRagdollGroundLayer = 14;
// The system group of every slot's system: joined bones do not collide.
inline constexpr int32_t kRagdollSystemGroup = 9;

// Listens to a ragdoll bone's contacts for the agent code: it holds the
// body and one flag of the agent code's own, and hands every contact point
// to the entities' owners (entity_owners.h).
class RagdollBodyListener final : public platform::PhysicsContactListener {
public:
    void contact_point(platform::PhysicsBody& touched, platform::PhysicsBody& other,
                       const platform::PhysicsContactPoint& point) override;

    platform::PhysicsBody* body = nullptr;
    int32_t flag = 0;
};

enum class PhysicsSlotState : int32_t { free = 0, moving = 1, at_rest = 2 };

// One ragdoll (or another system of bodies) of the agent code.
// Where a slot's bodies stood when its stillness watch began, and how many
// checks since have found them awake but all near there.
struct SlotStillness {
    std::vector<platform::PhysicsVector> places;
    float seconds_since_check = 0.0f;
    int32_t still_checks = 0;
};

struct PhysicsSlot {
    PhysicsSlotState state = PhysicsSlotState::free;
    platform::PhysicsSystem* system = nullptr;         // owned by the world
    std::vector<platform::PhysicsBody*> bodies;        // of the system, in creation order
    std::vector<platform::PhysicsBody*> loose_bodies;  // in the world on the slot's behalf
    std::vector<std::unique_ptr<RagdollBodyListener>> listeners;
    SlotStillness stillness;
};

// The joint limits of a ragdoll bone, in degrees; directions in world space.
struct RagdollBoneLimits {
    core::Vec3 socket_direction;
    float cone_min = 0.0f;
    float cone_max = 0.0f;
    core::Vec3 plane_direction;
    float plane_min = 0.0f;
    float plane_max = 0.0f;
    float twist_min = 0.0f;
    float twist_max = 0.0f;
};

class PhysicsBridge final : public resources::BodyFlagListener {
public:
    // The largest part of a second that one frame may simulate.
    static constexpr float kMaxRemainder = 0.1f;

    PhysicsBridge();
    ~PhysicsBridge() override;

    void start();  // the Bullet kit, with the report handler
    void start_with_kit(std::unique_ptr<platform::PhysicsKit> kit);
    void shut_down();  // clears the world and lets the kit go
    [[nodiscard]] platform::PhysicsKit* kit() const { return m_kit.get(); }

    // clear, then counters 0.
    void reset();
    // The world of a mission over the box (z up, gravity 9.8 down, the layer
    // table installed). False, with a warning, when the kit refuses it.
    bool create_world(const core::Vec4& min, const core::Vec4& max);
    // Forgets every association and removes the world.
    void clear();
    [[nodiscard]] bool has_world() const { return m_world != nullptr; }
    [[nodiscard]] platform::PhysicsWorld* world() const { return m_world.get(); }

    // Advances the world in fixed steps of [Physics] fMaxDeltaTimeStep (or
    // fMaxSlowMotionDeltaTimeStep in slow motion); what is left over, at
    // most kMaxRemainder in all, waits for the next frame.
    void step(float dt, bool slow_motion);
    [[nodiscard]] int32_t steps_this_frame() const { return m_steps_this_frame; }
    [[nodiscard]] float step_remainder() const { return m_step_remainder; }

    // Slots: the last freed index, else a new one at the end; state moving.
    int32_t take_slot();
    // A new empty system for the slot (its previous one released), in
    // system group kRagdollSystemGroup. False for a slot index out of range
    // or without a world.
    bool create_system(int32_t slot);
    // Removes the slot's system, listeners and loose bodies; the slot is free.
    void release_slot(int32_t slot);
    // True when no body of the slot's system is still active (state at rest).
    bool is_system_at_rest(int32_t slot);
    // Repairs the joints of the slot's system once per body moving faster
    // than 30 units or 9 radians per second.
    void stabilise_system(int32_t slot);
    // Jointed bodies lying still can tremble above the kit's sleeping
    // speeds for ever: checked every kStillCheckSeconds of simulation, a
    // slot's system that stays awake while none of its bodies strays more
    // than kStillReach from where it stood kStillChecksBeforeSleep checks
    // ago is put to sleep, every body of it.
    void watch_stillness(int32_t slot, float seconds);
    static constexpr float kStillCheckSeconds = 0.5f;
    static constexpr int32_t kStillChecksBeforeSleep = 4;
    static constexpr float kStillReach = 0.15f;  // units
    [[nodiscard]] int32_t slots_in_use() const { return m_slots_in_use; }
    [[nodiscard]] const PhysicsSlot* slot(int32_t index) const;

    // A capsule along the shape frame's x axis, `length` between its end
    // centres; dynamic with mass != 0, else keyframed. Layer 15; a loose
    // body of the slot unless the slot is -1. Null when there is no world
    // or the kit refuses.
    platform::PhysicsBody* add_capsule_body(float radius, float length, int32_t slot, float mass,
                                            const core::Position& world_frame, const core::Position& shape_frame);
    // A capsule bone of the slot's ragdoll placed by the bone frame (in the
    // parent body's frame when there is a parent), joined to the parent
    // within the limits. Layer 9. Null when the slot has no system or the kit refuses.
    platform::PhysicsBody* add_ragdoll_bone(float mass, int32_t slot, platform::PhysicsBody* parent,
                                            const core::Position& bone_frame, float radius, float length,
                                            const core::Position& shape_frame, const RagdollBoneLimits& limits,
                                            int32_t flag);
    // A fixed triangle mesh (world space) on kRagdollGroundLayer, a loose
    // body of the slot: the ground a ragdoll lies on where the scene's own
    // ground has no rigid body. Null without a world, for a free slot or
    // when the kit refuses.
    platform::PhysicsBody* add_ragdoll_ground(int32_t slot, const std::vector<platform::PhysicsVector>& vertices,
                                              const std::vector<int32_t>& indices);
    // Unregisters the body and removes it from the world; true when there
    // is no world or the removal succeeded.
    bool remove_rigid_body(platform::PhysicsBody* rigid_body);

    void register_body(resources::Body* body, platform::PhysicsBody* rigid_body);
    [[nodiscard]] platform::PhysicsBody* find_rigid_body(const resources::Body* body) const;
    [[nodiscard]] resources::Body* find_body(const platform::PhysicsBody* rigid_body) const;
    void unregister_rigid_body(platform::PhysicsBody* rigid_body);
    // True when the rigid body stands for an own body whose flags carry
    // kOwnerPropertyFlag; false for null and for bodies the bridge does not know.
    [[nodiscard]] bool owner_has_property_flag(const platform::PhysicsBody* rigid_body) const;
    // Gives an entity's rigid body the contact filter (contact_filter_listener.h)
    // unless it already has a listener; the bridge keeps the listener until
    // the body is removed through it or the world goes.
    void add_contact_filter(platform::PhysicsBody& rigid_body);
    // A blow on the rigid body standing for the body: it wakes and takes
    // the impulse (world space, kilogram metres per second) at the point.
    // False, doing nothing, without a world or a rigid body for it.
    bool push_body(const resources::Body& body, const core::Vec4& impulse, const core::Vec4& point);

    // A character proxy in the world, on the bridge's list until removed or
    // the world goes; null (with a warning) without a world or when the kit refuses.
    platform::PhysicsCharacterProxy* add_character_proxy(const platform::PhysicsCharacterInfo& info);
    // Takes a proxy of the list out of it and out of the world; others are ignored.
    void remove_character_proxy(platform::PhysicsCharacterProxy* proxy);
    [[nodiscard]] int32_t character_proxy_count() const { return static_cast<int32_t>(m_proxies.size()); }

    // A body's collision-layer flags changed: its rigid body takes the layer of the new flags.
    void collision_flags_changed(resources::Body& body) override;

private:
    std::unique_ptr<platform::PhysicsKit> m_kit;
    std::unique_ptr<platform::PhysicsWorld> m_world;
    std::unordered_map<const resources::Body*, platform::PhysicsBody*> m_rigid_bodies;
    std::unordered_map<const platform::PhysicsBody*, resources::Body*> m_bodies;
    std::vector<platform::PhysicsCharacterProxy*> m_proxies;  // owned by the world
    std::unordered_map<const platform::PhysicsBody*, std::unique_ptr<ContactFilterListener>> m_contact_filters;
    [[nodiscard]] PhysicsSlot* find_slot(int32_t index);

    std::vector<PhysicsSlot> m_slots;
    std::vector<int32_t> m_free_slots;  // last in, first out
    int32_t m_slots_in_use = 0;
    float m_step_remainder = 0.0f;  // seconds not yet simulated, [0, kMaxRemainder]
    int32_t m_steps_this_frame = 0;
};

PhysicsBridge& physics_bridge();

// The layer table: every pair collides with layer 0; among 1..31 only the
// pairs the game's bodies need.
[[nodiscard]] platform::PhysicsLayerFilter build_collision_filter();
// The layer of a rigid body standing for an own body with these flags.
[[nodiscard]] uint32_t collision_layer_for_flags(uint32_t flags);
// Gives the rigid body the layer of the flags; the world checks it again.
void set_body_collision_layer(platform::PhysicsBody& rigid_body, uint32_t flags);

// The kit shape of an own body placed by `frame` (its world box already
// there): a box for a cuboid of six faces, a triangle mesh for other
// faces, joined with the body's other shapes into a list. Null when the
// body has no shape or the kit refuses.
[[nodiscard]] platform::PhysicsShapeRef make_shape_from_body(platform::PhysicsKit& kit, const resources::Body& body,
                                                             const core::Position& frame);
// A triangle mesh: triangles from the index triples, or from consecutive
// vertex triples when `indices` is empty.
[[nodiscard]] platform::PhysicsShapeRef make_mesh_shape(platform::PhysicsKit& kit,
                                                        const std::vector<platform::PhysicsVector>& vertices,
                                                        const std::vector<int32_t>& indices);

// The kit's reports: logged as "Physics: <text>" unless they are routine chatter.
void physics_report_handler(const char* text);

}  // namespace zyn::scene
