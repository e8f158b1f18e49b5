/*
 * Keeps the state of one thing placed in the mission, such as a prop, an item or a plant, and
 * brings its scene entity and sound geometry into line with it. An object is filled from a scene
 * record or from a type and kind; both start with the same reset, which drops the entity link, so
 * the entity has to be attached afterwards. Settling then fixes the full hit points and can lower
 * the object to the ground, where the owner of the physics face found there tells whether it rides
 * on a prop. Prop kinds supply names and script triggers.
 */
#include "mission/objects/mission_object.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/mission_timer.h"
#include "mission/network/mission_network.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "scene/sites/scene_object_file.h"
#include "script/interpreter/script_context.h"
#include "script/items/item_kind.h"
#include "script/records/flora_kind.h"
#include "script/records/scene_prop_kind.h"
#include "sound/sound_system.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kBodyDisabled = 2;
constexpr float kSettleLift = 1.0f;  // the ground is looked for from this far above the origin
constexpr float kSettleClearance = 0.1f;
// A scale axis of 0 could never be undone: the entity divides by the old
// scale to rescale its body and to take the scale out of its frame. The
// smallest scale keeps such a prop as good as gone and restorable.
constexpr float kSmallestScale = 0.001f;

float usable_scale(float value)
{
    // The sign survives, so a mirrored axis stays mirrored: 0 becomes 0.001, -0.0004 becomes
    // -0.001 and 0.5 is unchanged.
    if (std::fabs(value) >= kSmallestScale)
        return value;
    return value < 0.0f ? -kSmallestScale : kSmallestScale;
}

core::EngineString item_kind_name(int32_t kind)
{
    const script::ItemKind* item = script::find_item_kind(kind);
    return item != nullptr ? item->id : core::EngineString();
}

core::EngineString flora_kind_name(int32_t kind)
{
    const std::vector<script::FloraKind>& kinds = script::flora_kinds();
    if (kind < 0 || kind >= static_cast<int32_t>(kinds.size()))
        return core::EngineString();
    return kinds[static_cast<size_t>(kind)].id;
}

// The audio side takes the frame's columns as its axes.
void place_geometry_rotation(platform::GeometryHandle geometry, const core::Position& frame)
{
    platform::AudioSystem* audio = sound::sound_system().audio();
    if (!geometry || audio == nullptr)
        return;
    const core::Vec3 origin = frame.origin.to_vec3();
    (void)audio->set_geometry_position(geometry, sound::to_audio_vector(origin));
    // Each audio axis takes the same component from s, f and u, not one whole vector of the frame.
    // For an unrotated frame forward is (0, 0, 1) and up is (0, 1, 0).
    const platform::AudioVector forward{frame.s.z, frame.f.z, frame.u.z};
    const platform::AudioVector up{frame.s.y, frame.f.y, frame.u.y};
    (void)audio->set_geometry_rotation(geometry, forward, up);
}

void switch_body(resources::Body* body, bool active, bool notify)
{
    if (body == nullptr)
        return;
    if (active)
        body->remove_flags(kBodyDisabled, notify);
    else
        body->add_flags(kBodyDisabled, notify);
}

}  // namespace

// Walks from the part up its parents. A body is part of itself, and a null whole matches nothing
// because the walk stops before comparing null.
bool body_is_part_of(const resources::Body& part, const resources::Body* whole)
{
    for (const resources::Body* b = &part; b != nullptr; b = b->parent)
        if (b == whole)
            return true;
    return false;
}

scene::Entity* find_entity_of_face(const scene::Scene& scene, const resources::Body& face)
{
    // An entity's physics body is placed with the entity's id as its owner,
    // so the owner of the face's outermost body names the only candidate
    // (every agent asks this of its ground face each frame: a scan of the
    // scene's entities would grow with agents times entities).
    const resources::Body* root = &face;
    while (root->parent != nullptr)
        root = root->parent;
    // The owner must fit an entity id before the cast, or a larger value could be cut down to the
    // id of an unrelated entity.
    if (root->owner < 0 || root->owner > std::numeric_limits<int32_t>::max())
        return nullptr;
    scene::Entity* candidate = scene.find_entity(static_cast<int32_t>(root->owner));
    // A matching id is not enough: the face also has to lie in that entity's own physics body, or
    // null is returned.
    if (candidate == nullptr || candidate->physics_body == nullptr || !body_is_part_of(face, candidate->physics_body))
        return nullptr;
    return candidate;
}

MissionObject::MissionObject()
{
    animation_timer = mission_timer();
    use_cooldown = mission_timer();
    expiry = mission_timer();
    damage_timer = mission_timer();
    reset();
}

MissionObject::~MissionObject() = default;

// Leaves the name, both frames, the hit points and the timers as they are; read and init set the
// first three themselves. The sound geometry handle is only forgotten, so release_sound_geometry
// has to run first for an object that holds one.
void MissionObject::reset()
{
    animation_state = -1;
    team = -1;
    type = kObjectSceneProp;
    kind = 0;
    value = 0;
    second_value = 0;
    script_values.fill(0);
    entity = nullptr;
    animation_target.set_identity();
    scale = core::Vec3{1.0f, 1.0f, 1.0f};
    animation_duration = 1.0f;
    added_in_mission = false;
    spinning = false;
    spin_angle = 0.0f;
    spin_base = 0.0f;
    spin_done = 0.0f;
    slots.clear();
    sound_channel.set(-1);
    occlusion_geometry = platform::GeometryHandle();
    geometry_body = nullptr;
    use_body.reset();
    rests_on_entity = -1;
    timed = false;
}

void MissionObject::read(const scene::SceneObjectRecord& record)
{
    reset();
    type = record.kind;
    kind = record.kind_id;
    current_frame = record.frame;
    initial_frame = record.frame;
    name = record.name;
    value = record.variation_1;
    second_value = record.variation_2;
    scale = record.scale;
    added_in_mission = false;
    // The scene resolved the kind by name; its value is a prop's hit points.
    hit_points = kDefaultObjectHitPoints;
    if (type == kObjectSceneProp)
        hit_points = static_cast<float>(record.value);
}

// Fills the object from a type and kind instead of a scene record. An unknown kind leaves the name
// empty but is still stored, and a prop then has the default hit points.
void MissionObject::init(int32_t new_type, int32_t new_kind, int32_t new_value, const core::Position& frame)
{
    reset();
    name.clear();
    hit_points = kDefaultObjectHitPoints;
    if (new_type == kObjectSceneProp || new_type == kObjectAddedProp) {
        // Set ahead of the common assignment at the end because has_valid_prop_kind and get_kind
        // read the member.
        kind = new_kind;
        if (has_valid_prop_kind()) {
            name = get_kind().id;
            hit_points = static_cast<float>(get_kind().hit_points);
        }
    } else if (new_type == kObjectSceneItem || (new_type >= kObjectDroppedItem && new_type <= kObjectBrokenShield)) {
        name = item_kind_name(new_kind);
        value = new_value;
    } else if (new_type == kObjectFlora) {
        name = flora_kind_name(new_kind);
        value = new_value;
    } else {
        // The remaining types hold a bounded value: a negative one becomes 0 and one above
        // kMaxEntryPointValue becomes that limit.
        value = std::clamp(new_value, 0, kMaxEntryPointValue);
    }
    current_frame = frame;
    initial_frame = frame;
    type = new_type;
    kind = new_kind;
}

void MissionObject::set_scale(const core::Vec3& new_scale)
{
    scale = {usable_scale(new_scale.x), usable_scale(new_scale.y), usable_scale(new_scale.z)};
    if (entity != nullptr)
        entity->set_frame(current_frame, scale);
    platform::AudioSystem* audio = sound::sound_system().audio();
    if (occlusion_geometry && audio != nullptr)
        (void)audio->set_geometry_scale(occlusion_geometry, sound::to_audio_vector(scale));
}

void MissionObject::set_lifetime(float seconds)
{
    timed = true;
    expiry.reset_delayed(seconds);
}

void MissionObject::apply_frame()
{
    if (entity != nullptr)
        entity->set_frame(current_frame, scale);
    place_geometry_rotation(occlusion_geometry, current_frame);
}

void MissionObject::settle(bool drop)
{
    // Full hit points are taken from the current ones, so settle has to come after read or init.
    // An object with 0 hit points gets the default as its full value while hit_points itself stays
    // 0.
    full_hit_points = hit_points > 0.0f ? hit_points : kDefaultObjectHitPoints;
    if (drop && entity != nullptr && entity->scene != nullptr) {
        scene::Scene& scene = *entity->scene;
        core::Vec3 probe = entity->origin();
        probe.z += kSettleLift;
        float height = 0.0f;
        resources::FaceBody* face = nullptr;
        scene.find_ground_below(probe, height, face);
        // Without ground below, the height stays as it was. With the origin at 5.0 the search
        // starts at 6.0; ground at 5.6 puts the object at 5.7, so one sunk by less than a metre is
        // lifted out too. Only current_frame moves; initial_frame keeps the placed height.
        if (face != nullptr) {
            // A face of a flagged prop's body: the object rides on that prop.
            scene::Entity* below = find_entity_of_face(scene, *face);
            if (below != nullptr && below != entity && below->has_flagged_body()) {
                // The scene carries the entity along when that prop moves.
                rests_on_entity = below->id;
                entity->parent = below;
            }
            current_frame.origin.z = height + kSettleClearance;
        }
    }
    apply_frame();
}

void MissionObject::set_active(bool active)
{
    if (entity != nullptr)
        switch_body(entity->physics_body, active, true);
    switch_body(use_body.get(), active, false);
    platform::AudioSystem* audio = sound::sound_system().audio();
    if (occlusion_geometry && audio != nullptr)
        (void)audio->set_geometry_active(occlusion_geometry, active);
}

void MissionObject::play_sound(bool broadcast, int32_t sound_id, uint32_t flags)
{
    if (sound_id == -1 || entity == nullptr)
        return;
    sound::SoundPlayRequest request;
    request.channel_out = &sound_channel;
    request.flags = flags;
    request.position = entity->origin();
    sound::sound_system().play_sound(sound_id, request, 0);
    // The sound has already been played here; only a server with the setting on sends it further.
    // The event names the object by its index and is given no position.
    if (broadcast && core::game_context().is_server() && config::settings::battle.bCanObjectsMakeSound) {
        MissionEvent event;
        event.kind = MissionEventKind::object_sound;
        event.object = index;
        event.sound = sound_id;
        event.flags = flags;
        mission_network().send_event(event);
    }
}

// Changes kind and name only; the hit points and the entity stay those of the old kind until the
// caller replaces them.
void MissionObject::set_prop_kind(int32_t new_kind)
{
    kind = new_kind;
    name = has_valid_prop_kind() ? get_kind().id : core::EngineString();
}

bool MissionObject::has_valid_prop_kind() const { return kind >= 0 && kind < script::scene_prop_kind_count(); }

// Requires has_valid_prop_kind; the kind is passed on unchecked.
script::ScenePropKind& MissionObject::get_kind() const { return script::get_scene_prop_kind(kind); }

bool MissionObject::kind_has_trigger(int32_t code) const
{
    return is_scene_prop() && has_valid_prop_kind() && get_kind().triggers.has_trigger(code);
}

void MissionObject::run_kind_trigger(int32_t code) const
{
    if (!is_scene_prop() || !has_valid_prop_kind())
        return;
    script::SimpleTriggerList& triggers = get_kind().triggers;
    for (int32_t i = 0; i < triggers.count(); ++i) {
        script::SimpleTrigger& trigger = triggers.get(i);
        if (!trigger.is_code_trigger())
            continue;
        // Set again for each trigger, so that one which changed register 0 does not hide the
        // object from the next.
        script::script_context().registers[0] = index;
        trigger.run(code);
    }
}

void MissionObject::release_sound_geometry()
{
    if (geometry_body != nullptr)
        sound::sound_system().release_body_sound_geometry(geometry_body);
    // Both members are cleared even when there was no body, so a second call releases nothing and
    // later moves no longer reach the released geometry.
    occlusion_geometry = platform::GeometryHandle();
    geometry_body = nullptr;
}

}  // namespace zyn::mission
