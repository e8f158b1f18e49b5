#pragma once
// Missile: an arrow, bolt, thrown weapon or bullet in flight, a record of
// the mission's missile pool addressed by its id (network events and
// script operations use it). The whole flight path of the next 10 s is
// computed at launch in fixed steps of 0.02 s (gravity and quadratic air
// drag); every frame the missile is put on that path by its age and the
// stretch it covered since the last frame is swept for hits. A missile
// ends at the end of its path or by striking something, and then vanishes,
// becomes a pick-up item, or leaves its mesh stuck in the ground, an
// agent's bone, a shield or a mission object.
//
// Files: missile.cpp (the record, the path, the small queries),
// missile_flight.cpp (the frame's step, the terrain test, the entity),
// missile_sticking.cpp (the ends stuck in something), mission_missiles.cpp
// (launching, shooting with the shooter's motion, the frame's missile step).

#include <array>
#include <cstdint>

#include "core/containers/block_pool.h"
#include "core/math/position.h"
#include "core/math/vec4.h"
#include "core/tasks/timer.h"
#include "mission/agent/combat/attack_state.h"
#include "script/items/item_slot.h"
#include "sound/sound_channel_index.h"

namespace zyn::resources {
class CapsuleBody;
class MetaMesh;
}  // namespace zyn::resources
namespace zyn::scene {
class Entity;
}

namespace zyn::mission {

// Missile::state
enum MissileState : int32_t {
    kMissileFlying = 0,
    kMissileEnded = 1,
    kMissileInScene = 2,
    kMissileInBone = 3,
    kMissileInObject = 4,
    kMissileInShield = 5,
};

// Missile::sound_mode
constexpr int32_t kMissileSilent = 0;
constexpr int32_t kMissileApproaching = 1;  // flying towards the camera
constexpr int32_t kMissilePassed = 3;       // has passed the camera

constexpr int32_t kMissilePathSamples = 500;
constexpr float kMissilePathStep = 0.02f;          // seconds between samples
constexpr int32_t kMissileRemovalFrames = 5;       // the slot is freed when the countdown reaches it
constexpr float kMissileLengthWithoutItem = 0.8f;  // metres
constexpr int32_t kMissileShieldBone = 12;

class Agent;

// The world frame of one of the agent's skeleton bones as last posed; false
// without an entity, a skeleton or that bone.
bool find_agent_bone_frame(const Agent& agent, int32_t bone, core::Position& frame);

class Missile final : public core::PoolElement {
public:
    Missile();
    // Every field, the path included; the copy is not live in any pool.
    Missile(const Missile& other);
    Missile& operator=(const Missile&) = delete;
    ~Missile() override = default;

    // The pool's hand-out: back to the state of a new record.
    void on_allocate() override { reset(); }
    // Not local, above water, no items, no removal countdown, no entity, no spin.
    void reset();

    // Stores the slots, the damage, sounds and spin, and makes the hidden
    // flying entity at the launch position (missile_flight.cpp).
    void create_entity(const script::ItemSlot& launcher_slot, const script::ItemSlot& ammunition_slot);
    // Resets the flight state and computes the path.
    void setup();
    // One frame of the missile (missile_flight.cpp).
    void update_flight(float dt);
    // Whether the capsule reaches below the terrain; sticks the missile
    // where it crosses the ground.
    bool sweep_terrain(const resources::CapsuleBody& capsule, const core::Vec4& direction);
    // Places the flying entity from the state.
    void update_entity();

    // The ends (missile_sticking.cpp). Each first sets the state and the
    // stuck ids; items that never stick end the flight instead.
    void stick_in_scene(const core::Vec4& point);
    void stick_in_prop(int32_t object, const core::Position& object_frame, const core::Vec4& point);
    void stick_in_agent(int32_t agent, int32_t bone, const core::Vec4& point);
    void stick_in_shield(int32_t agent);
    // Finishes an ended missile: its mesh stays or goes, the flying entity
    // leaves the scene and the slot's release begins.
    void stick();
    // A copy of the flying item's mesh turned as it sticks; owned by the caller, null when none.
    [[nodiscard]] resources::MetaMesh* create_stuck_mesh() const;
    [[nodiscard]] core::Rotation get_stick_rotation() const;

    // (next sample - previous sample) x 50.
    [[nodiscard]] core::Vec4 get_velocity() const;
    // The velocity normalised; (0, 1, 0) when shorter than 1e-10.
    [[nodiscard]] core::Vec4 get_direction() const;
    // Of the ammunition in metres, 0.8 without ammunition.
    [[nodiscard]] float get_length() const;
    // The launcher when there is none or it is a thrown weapon, else the ammunition.
    [[nodiscard]] script::ItemSlot get_flying_item() const;
    // Radius 0.01 from the previous position to the tip.
    void build_capsule(resources::CapsuleBody& capsule) const;
    // Seconds since launch on the mission clock.
    [[nodiscard]] float get_age() const;

    int32_t previous_sample = 0;  // 0..499: the sample at or before the age
    int32_t next_sample = 1;      // at most 499
    uint8_t is_local = 0;         // a client's copy of its own shot, outside the pool
    uint8_t above_water = 1;      // until it first goes below the water level
    int32_t state = kMissileFlying;
    int32_t stuck_object = -1;   // kMissileInObject
    int32_t stuck_agent = -1;    // kMissileInBone, kMissileInShield
    int32_t stuck_bone = -1;     // kMissileInBone; 12 in a shield
    core::Position stuck_frame;  // world (scene), bone (agent, shield) or object entity space
    core::Vec4 visual_start;
    core::Vec4 launch_position;
    core::Vec4 position;
    core::Vec4 previous_position;
    core::Vec4 launch_direction;  // unit
    core::Vec4 visual_start_velocity;
    std::array<core::Vec4, kMissilePathSamples> path{};  // sample i lies i x 0.02 s after launch
    int32_t shooter = -1;                                // agent id; may be no longer live
    float speed = 0.0f;                                  // launch speed, metres per second
    float reference_speed = 0.0f;                        // the speed the damage is scaled against
    float base_damage = 0.0f;
    core::Timer launch_timer;     // mission clock
    script::ItemSlot launcher;    // kind -1: none
    script::ItemSlot ammunition;  // a thrown weapon is its own ammunition
    uint8_t struck_horse = 0;
    float pass_by_start = 0.0f;     // application clock seconds
    int32_t removal_countdown = 0;  // 0 in use; counts frames after the end
    AttackState attack;             // the sweep's record: direction -1, power 1
    float spin_speed = 0.0f;        // radians per second of a tumbling thrown weapon
    int32_t sound_mode = kMissileSilent;
    int32_t pass_by_sound = -1;  // engine sound indices
    int32_t incoming_hit_sound = -1;
    int32_t outgoing_hit_sound = -1;
    scene::Entity* entity = nullptr;           // the flying entity; null once removed
    sound::SoundChannelIndex pass_by_channel;  // the pass-by sound's channel while it plays, else -1
};

}  // namespace zyn::mission
