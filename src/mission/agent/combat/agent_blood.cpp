// Blood of a blow: the particles that burst from the pending hit's point,
// more and faster for a stronger blow, and the stains the blow leaves on
// the meshes of the figure around a point of the world.

#include <algorithm>
#include <array>

#include "config/battle_settings.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/items/item_kind.h"
#include "script/records/particle_system_kind.h"

namespace zyn::mission {

namespace {

constexpr float kBloodStrengthOffset = 5.0f;
constexpr float kBloodStrengthScale = 0.1f;
constexpr float kMinBurst = 1.0f;
constexpr float kMaxBurst = 50.0f;
constexpr float kBurstLift = 0.5f;        // the spray leans upward from the blow's direction
constexpr float kFirstBurstShare = 2.0f;  // particles per unit of the burst size
constexpr float kSecondBurstShare = 4.0f;
constexpr float kSpeedOffset = 10.0f;  // the spray's speed factor is (b + 10) / 10
constexpr float kSpeedScale = 0.1f;
constexpr float kMarkRadiusPerSquare = 0.036f;
constexpr float kMaxMarkRadius = 0.49f;
constexpr float kMarkIntensityPerStrength = 0.07f;
constexpr float kMaxMarkIntensity = 1.0f;

// The two particle kinds of the agent's blood: a horse's item names them,
// a human's skin does (the two values after its scale); the engine's own
// blood effects stand in for any that is -1.
std::array<int32_t, 2> blood_particle_kinds(const Agent& agent)
{
    std::array<int32_t, 2> kinds{-1, -1};
    if (!agent.is_human()) {
        if (const script::ItemKind* horse = agent.horse_item.find_kind())
            kinds = horse->hit_effect_psys;
    } else if (const resources::Skin* skin = resources::find_skin(agent.skin)) {
        kinds = skin->extra_values;
    }
    if (kinds[0] == -1)
        kinds[0] = script::engine_particle_system(script::EngineParticleSystem::blood);
    if (kinds[1] == -1)
        kinds[1] = script::engine_particle_system(script::EngineParticleSystem::blood_2);
    return kinds;
}

// A burst of the kind whose spray is sped up and scattered by the burst size.
void spawn_blood_burst(int32_t kind, const core::Position& frame, int32_t count, float size)
{
    if (kind < 0)
        return;
    scene::ParticleSystem* system = mission()->spawn_particle_burst(kind, frame, count);
    if (!system)
        return;
    // A far burst runs the cheaper kind: its own values are scaled.
    const script::ParticleSystemKind* record = script::find_particle_system_kind(system->kind);
    if (!record)
        return;
    const float speed = (size + kSpeedOffset) * kSpeedScale;
    system->emit_velocity = core::Vec4{record->emit_velocity[0] * speed, record->emit_velocity[1] * speed,
                                       record->emit_velocity[2] * speed, 0.0f};
    system->emit_velocity_randomness = record->emit_velocity_randomness * size;
}

resources::SkeletonAnimator* figure_skeleton(const Agent& agent)
{
    if (!agent.entity)
        return nullptr;
    auto* animated = dynamic_cast<scene::SkeletonEntityAnimator*>(agent.entity->animator.get());
    return animated ? &animated->animator() : nullptr;
}

// The size b of a blow's bursts, [1, 50].
float blood_burst_size(float strength)
{
    const float b = (strength + kBloodStrengthOffset) * kBloodStrengthScale *
                        config::settings::battle.fBloodMultiplier +
                    1.0f;
    return std::clamp(b, kMinBurst, kMaxBurst);
}

float blood_mark_radius(float strength)
{
    return std::clamp(strength * strength * kMarkRadiusPerSquare, 0.0f, kMaxMarkRadius);
}

float blood_mark_intensity(float strength)
{
    return std::clamp(kMarkIntensityPerStrength * strength, 0.0f, kMaxMarkIntensity);
}

}  // namespace

void Agent::spawn_blood(float strength)
{
    const float size = blood_burst_size(strength);
    core::Position frame;
    frame.set_identity();
    frame.origin = pending_hit.point;
    frame.origin.w = 0.0f;
    const core::Vec4 lean{0.0f, 0.0f, kBurstLift, 0.0f};
    frame.f = pending_hit.impact_direction + lean;
    frame.f.w = 0.0f;
    frame.u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
    frame.orthonormalize();
    const std::array<int32_t, 2> kinds = blood_particle_kinds(*this);
    spawn_blood_burst(kinds[0], frame, static_cast<int32_t>(size * kFirstBurstShare), size);
    spawn_blood_burst(kinds[1], frame, static_cast<int32_t>(size * kSecondBurstShare), size);
}

void Agent::mark_blood(const core::Vec3& point, float strength, uint32_t colour)
{
    resources::SkeletonAnimator* skeleton = figure_skeleton(*this);
    if (!skeleton)
        return;
    resources::MeshMark mark;
    mark.radius = blood_mark_radius(strength);
    mark.point = point;
    mark.intensity = blood_mark_intensity(strength);
    mark.color = colour;
    const core::Position& entity_frame = entity->frame;

    std::array<resources::MetaMesh*, resources::kMaxListedAttachments> attached{};
    int32_t count = 0;
    skeleton->collect_attachments(attached.data(), count);
    for (int32_t i = 0; i < count; ++i) {
        const resources::MetaMesh& figure = *attached[static_cast<size_t>(i)];
        if (figure.visibility_mask() == kMeshHidden)
            continue;
        for (int32_t level = 0; level < figure.lod_count; ++level) {
            for (resources::Mesh* mesh : figure.lod_lists[static_cast<size_t>(level)]) {
                // A loaded mesh is shared by every figure that shows it: a stain there would be on all.
                if (!mesh || mesh->resource_owned)
                    continue;
                mark.frame = level == figure.current_lod ? entity_frame.transform_to_global(mesh->local_frame)
                                                         : entity_frame;
                mesh->add_mark(mark);
            }
        }
    }
}

}  // namespace zyn::mission
