#pragma once
// MissionObject: everything placed in a mission that is neither an agent nor
// a flying missile: the scene props of the scene file and those added while
// the mission runs, items lying on the ground, flora, entry-point markers and
// passages. Each lives in the mission's object pool; its pool index is its
// id (a script's scene prop instance id). An object owns a scene entity with
// meshes and collision bodies (built by mission_object_entity.cpp), may own
// an occlusion geometry, can move along a straight path with an optional
// spin about its side axis, plays sounds at its position, runs its scene
// prop kind's code triggers at fixed moments, and may be timed to expire.
//
// Files: mission_object.cpp (record, placement, sound, triggers),
// mission_object_animation.cpp (the frame's step and the animation).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/block_pool.h"
#include "core/math/position.h"
#include "core/math/vec3.h"
#include "core/tasks/timer.h"
#include "core/text/engine_string.h"
#include "platform/audio/audio_system.h"
#include "sound/sound_channel_index.h"

namespace zyn::script {
struct ScenePropKind;
}
namespace zyn::resources {
class Body;
}
namespace zyn::scene {
class Entity;
class Scene;
struct SceneObjectRecord;
}  // namespace zyn::scene

namespace zyn::mission {

// MissionObject::type
enum MissionObjectType : int32_t {
    kObjectSceneProp = 0,   // placed by the scene file
    kObjectEntryPoint = 1,  // its frame becomes entry point number `value`
    kObjectSceneItem = 2,   // an item placed by the scene file
    kObjectFlora = 4,
    kObjectPassage = 5,
    kObjectDroppedItem = 6,   // dropped by an agent or added by a script
    kObjectSpentMissile = 7,  // a missile lying where it landed
    kObjectSpilledItem = 8,   // spilled beside a fallen agent
    kObjectBrokenShield = 9,  // broke off, with a rigid body of its own
    kObjectAddedProp = 10,    // a scene prop added while the mission runs
};

// Hit points of an object read from the scene file before its kind's, and
// of an added object whose kind has none.
constexpr float kDefaultObjectHitPoints = 100.0f;
constexpr int32_t kMaxEntryPointValue = 127;

// Trigger codes of a scene prop kind that these objects raise.
constexpr int32_t kTriggerPropCreated = -40;
constexpr int32_t kTriggerPropHit = -42;        // a hit; its result (0 or more) replaces the damage
constexpr int32_t kTriggerPropDestroyed = -43;  // a destructible prop's hit points ran out
constexpr int32_t kTriggerPropAnimating = -45;  // every step of a running animation
constexpr int32_t kTriggerPropAnimationEnded = -46;
// Scene prop kind flag: hits take the prop's hit points.
constexpr uint64_t kPropDestructible = 0x8000;
// Of an item kind.
constexpr int32_t kTriggerItemCreated = -50;

class MissionObject : public core::PoolElement {
public:
    MissionObject();  // timers on the mission clock, then reset
    ~MissionObject() override;

    // Animation none, team none, type and kind 0, identity target, scale 1,
    // duration 1, not added in mission, no spin, no slots, no sound
    // channel, no geometry, no entity. The hit points stay (init sets them).
    void reset();
    // Takes over one object of the site's scene-object file (kind already
    // resolved by name): frame into current and initial frame, hit points
    // 100, or the scene prop kind's.
    void read(const scene::SceneObjectRecord& record);
    // A new object: reset, then name and value by type, frame, type, kind,
    // and the hit points of its kind (100 for kinds without any): a slot
    // reused at run time does not keep the hit points of its last object.
    void init(int32_t type, int32_t kind, int32_t value, const core::Position& frame);

    // The frame's step (mission_object_animation.cpp): the position
    // animation with its -45 and -46 triggers, the resting link and the
    // sound channel's position. Frame time 0 only finishes or checks.
    void update(float dt);
    // Moves to the target over the duration (seconds), spinning the given
    // degrees about the side axis; starts from where the object stands now.
    void start_animation(float duration, const core::Position& target, float spin_degrees);
    void stop_animation();
    // Moves at once; agents standing on a moving prop look for their ground again.
    void set_position(const core::Position& frame);

    void set_scale(const core::Vec3& new_scale);
    // Expires the given seconds from now.
    void set_lifetime(float seconds);
    // The entity and the occlusion geometry at the current frame and scale.
    void apply_frame();
    // Full hit points from the hit points; with drop, the object comes to
    // rest 0.1 above the ground below it, linked to a flagged prop it lands on.
    void settle(bool drop);
    // Switches the bodies (physics and use body) and the occlusion geometry.
    void set_active(bool active);
    // Plays a sound at the entity; broadcast reaches clients from a server
    // when [Battle] bCanObjectsMakeSound is on. Sound -1 or no entity: nothing.
    void play_sound(bool broadcast, int32_t sound_id, uint32_t flags);
    // A scene prop of another kind: the kind and a copy of its id as the
    // name; the entity stays as it was built.
    void set_prop_kind(int32_t new_kind);

    [[nodiscard]] bool is_scene_prop() const { return type == kObjectSceneProp || type == kObjectAddedProp; }
    // Types 2 and 6 to 9: the kind is an item kind and the value an item slot word.
    [[nodiscard]] bool is_item() const
    {
        return type == kObjectSceneItem || (type >= kObjectDroppedItem && type <= kObjectBrokenShield);
    }
    // The scene prop kind record; unchecked.
    [[nodiscard]] script::ScenePropKind& get_kind() const;
    // Whether the kind field names a scene prop kind.
    [[nodiscard]] bool has_valid_prop_kind() const;
    // Runs the scene prop kind's simple triggers of that code, register 0
    // holding the id (the caller sets further registers first).
    void run_kind_trigger(int32_t code) const;
    [[nodiscard]] bool kind_has_trigger(int32_t code) const;
    // Releases the occlusion geometry (taken off the sound system's list).
    void release_sound_geometry();

    core::Position current_frame;
    core::Position initial_frame;
    core::Position animation_target;
    core::Position animation_start;
    core::Vec3 scale{1.0f, 1.0f, 1.0f};
    int32_t animation_state = -1;     // -1 none, 0 running
    float animation_duration = 1.0f;  // seconds
    core::Timer animation_timer;      // the animation's start
    float animation_fraction = 0.0f;
    float animation_spin = 0.0f;  // degrees over the running animation
    float spin_done = 0.0f;       // degrees
    bool spinning = false;
    float spin_angle = 0.0f;   // degrees
    float spin_base = 0.0f;    // degrees
    core::Timer use_cooldown;  // agents may use the object while it reads 0 s or more
    int32_t type = kObjectSceneProp;
    int32_t kind = 0;
    core::EngineString name;
    int32_t value = 0;
    int32_t second_value = 0;
    std::array<int32_t, 2> script_values{};  // two values only scripts set and read
    scene::Entity* entity = nullptr;
    float hit_points = kDefaultObjectHitPoints;
    float full_hit_points = kDefaultObjectHitPoints;
    int32_t team = -1;  // hits by agents of this team do nothing
    bool added_in_mission = false;
    bool timed = false;
    core::Timer expiry;
    core::Timer damage_timer;
    std::vector<int64_t> slots;              // script slots; a write to n grows to n + 1
    sound::SoundChannelIndex sound_channel;  // of the last sound, -1 none
    platform::GeometryHandle occlusion_geometry;
    const resources::Body* geometry_body = nullptr;  // the body the geometry was made from
    // The body that serves use and hit tests (passages, usable and
    // destructible props, items); not in the physics world.
    std::unique_ptr<resources::Body> use_body;
    // The entity this one rests on (a flagged prop it was dropped on), by
    // id so that its removal leaves nothing dangling; -1 none.
    int32_t rests_on_entity = -1;
};

// Whether the body is `whole` or one of its parts (faces of a composite or manifold).
[[nodiscard]] bool body_is_part_of(const resources::Body& part, const resources::Body* whole);
// The scene entity whose physics body holds the face; null for the static
// collision and for faces of no entity.
[[nodiscard]] scene::Entity* find_entity_of_face(const scene::Scene& scene, const resources::Body& face);

}  // namespace zyn::mission
