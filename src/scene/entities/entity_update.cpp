// The entity's frame: following a parent, the per-frame update of its
// animator, meshes and particle systems, and the exchange of frames with
// its physics body and rigid body.

#include <algorithm>

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "core/math/light.h"
#include "platform/physics/physics_world.h"
#include "resources/bodies/body.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/entities/entity_animator.h"
#include "scene/entities/entity_owners.h"
#include "scene/entities/particle_system.h"
#include "scene/physics/physics_bridge.h"
#include "scene/physics/physics_transform.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

// The shortest time a hard keyframe may take: shorter ones give the kit
// velocities it cannot settle.
constexpr float kMinKeyframeSeconds = 0.025f;

// The world is asked about first, so is_active() is not called when there is no world.
bool rigid_body_active(const platform::PhysicsBody* rigid_body)
{
    return rigid_body && physics_bridge().has_world() && rigid_body->is_active();
}

// The radius of a scene particle system carried by a mesh; 0 for others.
float particle_radius(const resources::MeshParticleSystem& system)
{
    const auto* particles = dynamic_cast<const ParticleSystem*>(&system);
    return particles ? particles->radius : 0.0f;
}

}  // namespace

// Carries the entity along with its parent: the frame is expressed in the parent's previous frame
// and placed again by the current one. A parent that goes from x = 10 to x = 12 unturned takes an
// entity at 11 to 13. The parent's update() ends by making both frames equal, so only changes
// written after that count as motion.
void Entity::follow_parent(float dt)
{
    if (!parent || !parent->physics_body || !(dt > 0.0f))
        return;
    if (!parent->moved && !parent->moved_last_frame && !rigid_body_active(parent->rigid_body))
        return;
    const core::Position before = unscaled_frame(parent->previous_frame, parent->scale);
    const core::Position now = unscaled_frame(parent->frame, parent->scale);
    const core::Position placed = now.transform_to_global(before.transform_to_local(frame));
    // Only the origin is taken over: a turning parent swings the entity round but leaves its axes
    // alone. The exact comparison keeps an unchanged entity from being flagged as moved.
    if (placed.origin.x != frame.origin.x || placed.origin.y != frame.origin.y || placed.origin.z != frame.origin.z) {
        frame.origin = placed.origin;
        moved = true;
        body_moved = true;
    }
}

// Advances whatever the entity carries, then settles physics, then rolls the movement flags over.
// The flags must be cleared last, since the bounds and sync_physics() read them.
void Entity::update(float dt, const core::Vec3& camera_position)
{
    // The scaled time is used for all that follows, the physics keyframe included.
    if (kind == kAgentEntityKind && owner_index >= 0)
        dt *= entity_owners().agent_time_scale(owner_index);

    if (body_moved && collision_body &&
        (collision_body->type() != resources::BodyType::composite || config::settings::physics.bAllBodiesAreMoveable ||
         (collision_body->flags & kMovableCompositeFlags)))
        sync_bounds_from_body();

    if (animator && !animator->is_frozen()) {
        if (config::settings::threads.bThreadedSkeletalAnimation)
            animator->submit_update(dt, frame, camera_position);
        else
            animator->update(dt, frame, camera_position);
    }

    for (const std::unique_ptr<resources::Mesh>& mesh : meshes) {
        mesh->update_particle_systems(dt, frame, camera_position);
        for (const std::unique_ptr<resources::MeshParticleSystem>& system : mesh->particle_systems)
            grow_radius(particle_radius(*system));
    }

    const resources::ScenePropInstance* prop = kind == kMissionObjectEntityKind && owner_index >= 0
                                                   ? entity_owners().scene_prop_of_object(owner_index)
                                                   : nullptr;
    for (const std::unique_ptr<resources::MetaMesh>& meta : meta_meshes) {
        meta->update_for_entity(dt, prop, frame, camera_position);
        if (meta->lod_count > 1 && !meta->particle_systems_absent()) {
            for (resources::Mesh* mesh : meta->lod_lists[0]) {
                for (const std::unique_ptr<resources::MeshParticleSystem>& system : mesh->particle_systems)
                    grow_radius(particle_radius(*system));
            }
        }
    }

    for (const std::unique_ptr<ParticleSystem>& system : particle_systems) {
        system->update(dt, frame, camera_position);
        grow_radius(system->radius);
    }

    // Refreshed only while the entity is not being moved by code, and before needs_physics_sync(),
    // which reads it.
    if (physics_driven && rigid_body && !moved && !moved_last_frame && physics_bridge().has_world())
        physics_active = rigid_body->is_active();
    if (needs_physics_sync())
        sync_physics(dt);

    // A single move thus causes a sync in two frames: this one, and the next through
    // moved_last_frame, in which the rigid body is brought to rest.
    moved_last_frame = moved;
    body_moved_last_frame = body_moved;
    previous_frame = frame;
    moved = false;
    body_moved = false;
    fake_shadow_drawn = false;
}

// Picks which side leads. An active physics-driven body that was not moved by code gives its
// transform to the entity; otherwise the entity's frame is pushed to the bodies.
void Entity::sync_physics(float dt)
{
    PhysicsBridge& bridge = physics_bridge();
    core::Position target;
    bool driven_by_physics = false;
    if (physics_driven && !moved && !moved_last_frame && rigid_body_active(rigid_body)) {
        target = from_physics_transform(rigid_body->transform());
        // The physics transform carries no scale, so it is put back on the axes here, while target
        // stays unscaled for the collision body.
        frame = target;
        frame.s = frame.s * scale.x;
        frame.f = frame.f * scale.y;
        frame.u = frame.u * scale.z;
        driven_by_physics = true;
    } else {
        target = unscaled_frame(frame, scale);
        target.orthonormalize();
    }

    if (physics_body) {
        physics_body->set_frame(target);
        if (scene)
            scene->rebin_body(*physics_body);
    }

    if (!driven_by_physics && rigid_body && bridge.has_world() &&
        rigid_body->motion() != platform::PhysicsMotion::fixed) {
        const platform::PhysicsTransform transform = to_physics_transform(target);
        // The frame after a move ends sets the transform exactly and clears the velocity that the
        // keyframe left, which would otherwise carry the body on.
        if (!(dt > 0.0f) || (moved_last_frame && !moved)) {
            rigid_body->set_transform(transform);
            rigid_body->set_velocities({}, {});
        } else {
            // At dt = 0.016 the keyframe is given 0.025 seconds, so the velocity is lower than an
            // exact arrival would need.
            rigid_body->apply_hard_keyframe(transform, std::max(dt, kMinKeyframeSeconds));
        }
    }

    if (light)
        light->set_position(frame.origin);
}

bool Entity::needs_physics_sync() const { return physics_body && (moved || moved_last_frame || physics_active); }

bool Entity::has_flagged_body() const { return physics_body && (physics_body->flags & kFlaggedBodyFlag); }

}  // namespace zyn::scene
