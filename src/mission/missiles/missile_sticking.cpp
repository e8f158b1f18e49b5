// How a missile's flight ends stuck in something: the ground, a scene
// prop, an agent's bone or a held shield, each leaving the tip a little
// deep; and the finishing step that leaves the mesh where it stuck and
// takes the flying entity out of the scene.

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/context/game_context.h"
#include "core/random/random_draws.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "resources/files/record_lookups.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/meshes/mesh.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "script/records/scene_prop_kind.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

// Turns a hit into a resting place and later settles what remains of the missile. The stick_in
// functions share one order: state and stuck ids, then refuses_to_stick(), which may overwrite
// that state with the ended one, then stuck_frame in the space of whatever carries the missile,
// then update_entity(). stick() runs afterwards from the frame step and reads state and
// stuck_frame: the ground keeps the flying entity, a bone or an object gets a mesh copy, and a
// shield is handed the missile record.
constexpr uint32_t kStyleMask = 0xff000;
constexpr uint32_t kStoneStyle = 0x10000;
constexpr uint32_t kNeverSticksA = 0x70000;
constexpr uint32_t kNeverSticksB = 0x80000;
constexpr float kSceneDepth = 0.02f;  // the tip's depth in the ground
constexpr float kPropDepth = 0.12f;
constexpr float kBoneDepthShare = 0.08f;
constexpr float kHorseDepthFactor = 1.5f;
constexpr float kShieldReach = 0.18f;
constexpr float kShieldBack = 0.05f;
constexpr float kShieldJitter = 0.02f;
constexpr uint32_t kPropKeepsNoMeshes = 0x80000;
const core::Vec4 kShieldCentre{0.0f, 0.23f, 0.0f, 0.0f};
constexpr float kPropPushStrength = 20.0f;  // the impulse of a missile stuck in a loose prop

uint32_t style_of(const script::ItemKind* kind)
{
    // No item gives 0, which matches none of the refused styles, so a missing launcher does not
    // stop a missile from sticking.
    return kind ? static_cast<uint32_t>(kind->capabilities) & kStyleMask : 0;
}

// A frame along the direction, upright, at the point, turned as the missile sticks.
core::Position stuck_along(const core::Vec4& direction, const core::Vec4& at, const core::Rotation& turn)
{
    core::Position frame;
    frame.f = direction;
    frame.u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
    frame.orthonormalize();
    frame.origin = at;
    core::Position turned = frame.multiply(turn);
    // The turn is meant to change only the axes, so the origin is put back after the
    // multiplication.
    turned.origin = at;
    return turned;
}

}  // namespace

bool find_agent_bone_frame(const Agent& agent, int32_t bone, core::Position& frame)
{
    if (!agent.entity)
        return false;
    // Null both without an animator and with one of another type. On each false return the
    // caller's frame is left as it was.
    auto* skeleton = dynamic_cast<scene::SkeletonEntityAnimator*>(agent.entity->animator.get());
    if (!skeleton || bone < 0 || bone >= skeleton->animator().bone_count())
        return false;
    frame = agent.entity->get_frame().transform_to_global(skeleton->animator().get_bone_frame(bone));
    return true;
}

namespace {

// Whether the missile may stick at all; sets the end instead when not.
bool refuses_to_stick(Missile& missile)
{
    // Callers must have set their state beforehand, since this replaces it with the ended one;
    // update_entity() then hides the entity at once. A true result means the caller must return
    // without touching stuck_frame.
    const script::ItemKind* flying = missile.get_flying_item().find_kind();
    const uint32_t launcher = style_of(missile.launcher.find_kind());
    if (!flying || launcher == kStoneStyle || launcher == kNeverSticksA || launcher == kNeverSticksB ||
        style_of(flying) == kStoneStyle) {
        missile.state = kMissileEnded;
        missile.update_entity();
        return true;
    }
    return false;
}

// A prop whose physics body moves takes the missile's blow at the stick point.
void push_prop_body(int32_t object, const core::Vec4& direction, const core::Vec4& point)
{
    const Mission& m = *mission();
    if (!m.is_live_mission_object(object))
        return;
    const scene::Entity* entity = m.get_mission_object(object).entity;
    // Only a prop with both a collision body and a rigid body can be moved; a fixed one just holds
    // the missile.
    if (!entity || !entity->physics_body || !entity->rigid_body)
        return;
    (void)scene::physics_bridge().push_body(*entity->physics_body, direction * kPropPushStrength, point);
}

}  // namespace

void Missile::stick_in_scene(const core::Vec4& point)
{
    state = kMissileInScene;
    if (refuses_to_stick(*this))
        return;
    const core::Vec4 direction = get_direction();
    // The origin lies a length behind the tip, so it is set back from the hit by the length less
    // the depth: 0.78 m for a 0.8 m missile, which leaves the tip 0.02 m in the ground.
    stuck_frame = stuck_along(direction, point + direction * (kSceneDepth - get_length()), get_stick_rotation());
    update_entity();
}

void Missile::stick_in_prop(int32_t object, const core::Position& object_frame, const core::Vec4& point)
{
    state = kMissileInObject;
    stuck_object = object;
    if (refuses_to_stick(*this))
        return;
    const core::Vec4 direction = get_direction();
    const core::Position world = stuck_along(direction, point + direction * (kPropDepth - get_length()),
                                             get_stick_rotation());
    // Kept in the object's space, so that update_entity() can follow a prop that moves, including
    // one set moving by the push below.
    stuck_frame = object_frame.transform_to_local(world);
    push_prop_body(object, direction, point);
    update_entity();
}

void Missile::stick_in_agent(int32_t agent, int32_t bone, const core::Vec4& point)
{
    state = kMissileInBone;
    stuck_agent = agent;
    stuck_bone = bone;
    if (refuses_to_stick(*this))
        return;
    Mission& m = *mission();
    const core::Vec4 direction = get_direction();
    const float length = get_length();
    // The share also serves as the least depth in metres: 0.8 m gives 0.064, raised to 0.08, while
    // 1.5 m gives 0.12.
    float depth = std::max(kBoneDepthShare * length, kBoneDepthShare);
    core::Position bone_frame;
    if (!m.is_live_agent(agent) || !find_agent_bone_frame(m.get_agent(agent), bone, bone_frame)) {
        // Without a posed bone there is no space to store the frame in, so the flight ends and
        // nothing is left stuck.
        state = kMissileEnded;
        update_entity();
        return;
    }
    // Agents that are not human are pierced half as deep again, 0.12 m instead of 0.08.
    if (!m.get_agent(agent).is_human())
        depth *= kHorseDepthFactor;
    // The frame is left unturned here; create_stuck_mesh() turns the copy that is hung on the
    // bone.
    const core::Position world = stuck_along(direction, point + direction * (depth - length), core::Rotation{});
    stuck_frame = bone_frame.transform_to_local(world);
    update_entity();
}

void Missile::stick_in_shield(int32_t agent)
{
    state = kMissileInShield;
    stuck_agent = agent;
    stuck_bone = kMissileShieldBone;
    if (refuses_to_stick(*this))
        return;
    Mission& m = *mission();
    core::Position bone_frame;
    // The shield may have been put away or its bearer may be gone; the missile then ends instead
    // of hanging in the air.
    if (!m.is_live_agent(agent) || m.get_agent(agent).get_wielded_item(1).is_empty() ||
        !find_agent_bone_frame(m.get_agent(agent), kMissileShieldBone, bone_frame)) {
        state = kMissileEnded;
        update_entity();
        return;
    }
    // Pulled towards the shield's middle, however far off the sweep met it.
    const core::Position at = bone_frame.transform_to_local(stuck_along(get_direction(), position, core::Rotation{}));
    core::Vec4 offset = at.origin - kShieldCentre;
    offset.w = 0.0f;
    const float reach = std::sqrt(offset.dot3(offset));
    core::Position local = at;
    local.origin = kShieldCentre + offset * std::clamp(reach, 0.0f, kShieldReach);
    core::Position turned = local.multiply(get_stick_rotation());
    turned.origin = local.origin;
    // Faster missiles go in deeper: with length 0.8 and speed 50 the set-back is 0.8 - 0.05 -
    // 0.025 = 0.725 m, less a random part.
    const float back = get_length() - kShieldBack - (0.01f * core::random_unit_float() + 0.0005f * speed);
    turned.origin = turned.origin - turned.f * back;
    // Up to 0.01 m either way on x and y, so that missiles meeting the same spot do not coincide.
    turned.origin.x += (core::random_unit_float() - 0.5f) * kShieldJitter;
    turned.origin.y += (core::random_unit_float() - 0.5f) * kShieldJitter;
    stuck_frame = turned;
    update_entity();
}

resources::MetaMesh* Missile::create_stuck_mesh() const
{
    const script::ItemSlot flying = get_flying_item();
    resources::MetaMesh* source = resources::get_item_mesh(flying);
    if (!source)
        return nullptr;
    // The item's own mesh is shared, so the turn is applied to a copy.
    std::unique_ptr<resources::MetaMesh> copy = source->create_copy();
    core::Position turn = get_stick_rotation().to_position();
    copy->transform_mesh_frames(turn);
    return copy.release();
}

// Leaves a mesh behind only for a pool missile whose ammunition has one; an ended state matches no
// case and leaves nothing.
void Missile::stick()
{
    Mission& m = *mission();
    const core::GameContext& context = core::game_context();
    bool keep_entity = false;
    if (!is_local && ammunition.find_kind() && resources::get_item_mesh(ammunition)) {
        switch (state) {
        case kMissileInScene:
            keep_entity = entity != nullptr;
            break;
        case kMissileInBone:
            // Tested before the call, because create_stuck_mesh() returns a bare pointer that
            // somebody must own.
            if (m.is_live_agent(stuck_agent) && m.get_agent(stuck_agent).entity)
                m.attach_stuck_mesh_to_bone(stuck_agent, stuck_bone, stuck_frame, create_stuck_mesh());
            break;
        case kMissileInObject:
            if (m.is_live_mission_object(stuck_object))
                m.attach_stuck_mesh_to_object(stuck_object, stuck_frame, create_stuck_mesh());
            break;
        case kMissileInShield:
            if (m.is_live_agent(stuck_agent))
                m.get_agent(stuck_agent).attach_missile_to_shield(*this, stuck_frame);
            break;
        default:
            break;
        }
    }
    if (keep_entity) {
        m.keep_stuck_missile_entity(entity);
        // The mission keeps the entity from here on; clearing the pointer stops this record from
        // moving or removing it.
        entity = nullptr;
    } else if (entity) {
        if (m.scene)
            m.scene->remove_entity(entity->id);
        entity = nullptr;
    }
    // A local missile lies outside the pool, so there is no slot to release.
    if (is_local)
        return;
    // A client frees the slot at once, and the record must not be used afterwards. Elsewhere the
    // countdown starts, and only from 0, so a repeated call does not restart it.
    if (context.is_client())
        (void)m.missile_pool.free(index);
    else if (removal_countdown == 0)
        removal_countdown = 1;
}

}  // namespace zyn::mission
