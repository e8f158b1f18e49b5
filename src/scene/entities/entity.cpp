/*
 * Keeps a scene object's placement, bounds and contents, from construction to teardown. The stored
 * frame carries the scale in its axes, so the collision body is given a copy with the scale
 * divided out. Adding a mesh or calling set_frame_scaled rebuilds the box from the meshes' local
 * frames, while set_frame leaves the box alone, rescales the physics body when needed and marks
 * the entity as moved. Colour, alpha and texture requests are passed on to the meshes, the meta
 * meshes and the animator. Teardown also hands back what is registered with the physics world, the
 * scene and the resource pools.
 */
#include "scene/entities/entity.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/math/light.h"
#include "core/tasks/game_clock.h"
#include "platform/physics/physics_world.h"
#include "resources/bodies/body.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity_animator.h"
#include "scene/entities/fake_shadow.h"
#include "scene/entities/particle_system.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

// The mesh byte that turns a mesh's culling over when its entity's scale
// mirrors it; a mesh set to kMeshMirrorKept keeps whatever it was given.
constexpr uint8_t kMeshNotMirrored = 0;
constexpr uint8_t kMeshMirrored = 1;
constexpr uint8_t kMeshMirrorKept = 2;

// A scale change smaller than this leaves the physics body as it is.
constexpr float kRescaleThreshold = 0.01f;

void set_mirror(resources::Mesh& mesh, uint8_t mirror)
{
    if (mesh.extra_byte != kMeshMirrorKept)
        mesh.extra_byte = mirror;
}

core::Vec4 scaled(const core::Vec4& v, const core::Vec4& scale)
{
    // w passes through unscaled, so the scale's own w of 0 does not reach the result.
    return {v.x * scale.x, v.y * scale.y, v.z * scale.z, v.w};
}

// The frame as a parent sees it through the scale: every row and the origin
// multiplied per axis.
core::Position scaled_frame(const core::Position& local, const core::Vec4& scale)
{
    // The scale belongs to the parent's axes, so each row is multiplied component by component.
    // This differs from set_frame, where a whole axis is multiplied by one factor. The origin is
    // scaled too: a mesh 1 unit along x in an entity scaled by 2 ends up 2 units away.
    core::Position result = local;
    result.s = scaled(local.s, scale);
    result.f = scaled(local.f, scale);
    result.u = scaled(local.u, scale);
    result.origin = scaled(local.origin, scale);
    return result;
}

bool is_unit_scale(const core::Vec4& scale) { return scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f; }

}  // namespace

core::Position unscaled_frame(const core::Position& frame, const core::Vec4& scale)
{
    // The usual unit scale returns the frame bit for bit, without rounding. Any other scale must
    // be non-zero on each axis, because the code below divides by it; the origin is never scaled,
    // so it is copied as it is.
    if (is_unit_scale(scale))
        return frame;
    core::Position result = frame;
    result.s = frame.s * (1.0f / scale.x);
    result.f = frame.f * (1.0f / scale.y);
    result.u = frame.u * (1.0f / scale.z);
    return result;
}

Entity::Entity()
{
    // Both frames start equal, so the entity shows no movement before it is first placed.
    previous_frame.set_identity();
    frame.set_identity();
    bounds.reset();
    silhouette_timer.init(core::kApplicationClock);
}

Entity::~Entity()
{
    // The rigid body is registered with the physics bridge, so it is removed there rather than
    // deleted here. The physics_body belongs to the scene and is left alone.
    if (rigid_body) {
        (void)physics_bridge().remove_rigid_body(rigid_body);
        rigid_body = nullptr;
    }
    collision_body.reset();
    animator.reset();
    particle_systems.clear();
    if (light && scene)
        scene->remove_light(light);
    light = nullptr;
    clear_meshes();
    if (shadow_view) {
        // The silhouette texture is the material's: the pool must not mark it free.
        shadow_view->color_target = shadow_view->current_color_target = nullptr;
        // The view goes back before the material below, since its colour target was that
        // material's texture.
        resources::resource_manager().release_render_view(shadow_view);
        shadow_view = nullptr;
    }
    if (shadow_material) {
        // Clearing in_use is what gives the material back; it is not deleted.
        shadow_material->in_use = 0;
        shadow_material = nullptr;
    }
}

void Entity::set_frame_scaled(const core::Position& new_frame, const core::Vec3& new_scale)
{
    frame = new_frame;
    scale = {new_scale.x, new_scale.y, new_scale.z, 0.0f};
    frame.s = frame.s * new_scale.x;
    frame.f = frame.f * new_scale.y;
    frame.u = frame.u * new_scale.z;
    // This must follow the assignment of scale, which update_bounds reads.
    update_bounds();
    // An odd number of negative factors turns the frame inside out: (-1, 1, 1) gives a product of
    // -1 and mirrors, while (-1, -1, 1) gives 1 and does not.
    const uint8_t mirror = new_scale.x * new_scale.y * new_scale.z < 0.0f ? kMeshMirrored : kMeshNotMirrored;
    for (const std::unique_ptr<resources::Mesh>& mesh : meshes)
        set_mirror(*mesh, mirror);
    // Every level of detail gets the same mirror byte, so a later change of level needs no further
    // work.
    for (const std::unique_ptr<resources::MetaMesh>& meta : meta_meshes) {
        for (const std::vector<resources::Mesh*>& level : meta->lod_lists) {
            for (resources::Mesh* mesh : level)
                set_mirror(*mesh, mirror);
        }
    }
}

void Entity::set_frame(const core::Position& new_frame, const core::Vec3& new_scale)
{
    frame = new_frame;
    const bool rescaled = std::fabs(new_scale.x - scale.x) >= kRescaleThreshold ||
                          std::fabs(new_scale.y - scale.y) >= kRescaleThreshold ||
                          std::fabs(new_scale.z - scale.z) >= kRescaleThreshold;
    if (rescaled && physics_body) {
        // The body already has the old scale, so it takes the ratio of new to old: going from 2 to
        // 3 scales it by 1.5. The old scale must therefore still be in place here.
        physics_body->scale({new_scale.x / scale.x, new_scale.y / scale.y, new_scale.z / scale.z});
        // At this point the frame's axes are still unscaled. They are multiplied only after the
        // physics part, since the body carries the scale in its own shape.
        physics_body->set_frame(frame);
        PhysicsBridge& bridge = physics_bridge();
        if (rigid_body && bridge.has_world()) {
            platform::PhysicsShapeRef shape = make_shape_from_body(*bridge.kit(), *physics_body, frame);
            // If no shape could be made, the rigid body keeps the one it has.
            if (shape)
                rigid_body->set_shape(std::move(shape));
        }
    }
    scale = {new_scale.x, new_scale.y, new_scale.z, 0.0f};
    frame.s = frame.s * new_scale.x;
    frame.f = frame.f * new_scale.y;
    frame.u = frame.u * new_scale.z;
    moved = true;
    body_moved = true;
}

void Entity::update_bounds()
{
    // Starts from an empty box, so a removed or changed mesh leaves no trace. Empty boxes are
    // skipped, and an entity with nothing to bound gets a zero box and radius instead of the empty
    // box's reset values.
    bounds.reset();
    for (const std::unique_ptr<resources::Mesh>& mesh : meshes) {
        if (!mesh->bounds.is_empty())
            bounds.add_transformed_box(mesh->bounds, scaled_frame(mesh->local_frame, scale));
    }
    for (const std::unique_ptr<resources::MetaMesh>& meta : meta_meshes) {
        if (!meta->bounds.is_empty())
            bounds.add_transformed_box(meta->bounds, scaled_frame(meta->local_frame, scale));
    }
    if (bounds.is_empty()) {
        bounds.min = core::Vec4();
        bounds.max = core::Vec4();
        bounds.center = core::Vec4();
        bounds.radius = 0.0f;
    } else {
        bounds.center = (bounds.min + bounds.max) * 0.5f;
        bounds.center.w = 0.0f;
        bounds.radius = (bounds.max.to_vec3() - bounds.center.to_vec3()).length();
    }
    // The box and the radius keep the scale, but the centre has it divided out. With a scale of 2,
    // a mesh box from 0 to 1 becomes 0 to 2, its centre 1, and the stored centre 0.5.
    bounds.center.x /= scale.x;
    bounds.center.y /= scale.y;
    bounds.center.z /= scale.z;
}

void Entity::set_cube_bounds(float r)
{
    // The cube is built around the current centre; w, the centre and the radius stay as they are.
    bounds.min = {bounds.center.x - r, bounds.center.y - r, bounds.center.z - r, bounds.min.w};
    bounds.max = {bounds.center.x + r, bounds.center.y + r, bounds.center.z + r, bounds.max.w};
}

void Entity::sync_bounds_from_body()
{
    // The entity must have a collision body here. The body is placed first, because its minimum
    // and maximum are read from the new position.
    collision_body->set_frame(unscaled_frame(frame, scale));
    grid_box_min = collision_body->get_min();
    grid_box_max = collision_body->get_max();
    // The grid's links carry the box too: queries must see the new one at once.
    for (EntityCellRef* ref = cell_refs; ref != nullptr; ref = ref->next) {
        ref->link->box_min = grid_box_min.to_vec3();
        ref->link->box_max = grid_box_max.to_vec3();
    }
}

void Entity::add_mesh(std::unique_ptr<resources::Mesh> mesh)
{
    meshes.push_back(std::move(mesh));
    update_bounds();
}

void Entity::add_meta_mesh(std::unique_ptr<resources::MetaMesh> meta_mesh)
{
    meta_meshes.push_back(std::move(meta_mesh));
    update_bounds();
}

void Entity::attach_particle_system(std::unique_ptr<ParticleSystem> system)
{
    particle_systems.push_back(std::move(system));
}

void Entity::remove_particle_systems(int32_t kind_id)
{
    std::erase_if(particle_systems, [kind_id](const std::unique_ptr<ParticleSystem>& system) {
        return kind_id == -1 || system->kind_id() == kind_id;
    });
}

int32_t Entity::find_particle_system(int32_t kind_id) const
{
    for (size_t i = 0; i < particle_systems.size(); ++i) {
        if (particle_systems[i]->kind_id() == kind_id)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void Entity::attach_light(std::unique_ptr<core::Light> new_light)
{
    if (light && scene)
        scene->remove_light(light);
    // The raw pointer is kept before ownership moves to the scene. A light held earlier has
    // already left the scene by now, so an entity has one light at most; new_light must not be
    // null.
    light = new_light.get();
    light->set_position(frame.origin);
    if (scene)
        scene->add_light(std::move(new_light));
}

void Entity::set_animator(std::unique_ptr<EntityAnimator> new_animator) { animator = std::move(new_animator); }

void Entity::clear_meshes()
{
    meshes.clear();
    meta_meshes.clear();
}

void Entity::release_mesh_buffers()
{
    // The light goes only when both lists are empty; an entity that still has meshes keeps it.
    if (meshes.empty() && meta_meshes.empty()) {
        if (light && scene)
            scene->remove_light(light);
        light = nullptr;
        return;
    }
    for (const std::unique_ptr<resources::Mesh>& mesh : meshes)
        mesh->bone_matrices.reset();
    for (const std::unique_ptr<resources::MetaMesh>& meta : meta_meshes)
        for (int32_t level = 0; level < meta->lod_count; ++level)
            for (resources::Mesh* mesh : meta->lod_lists[static_cast<size_t>(level)])
                mesh->bone_matrices.reset();
}

void Entity::set_color(uint32_t argb)
{
    for (const std::unique_ptr<resources::Mesh>& mesh : meshes)
        mesh->set_color(argb);
    for (const std::unique_ptr<resources::MetaMesh>& meta : meta_meshes)
        meta->set_color(argb);
    if (animator)
        animator->set_color(argb);
}

void Entity::set_alpha(uint32_t alpha)
{
    for (const std::unique_ptr<resources::Mesh>& mesh : meshes)
        mesh->set_alpha(alpha);
    for (const std::unique_ptr<resources::MetaMesh>& meta : meta_meshes)
        meta->set_alpha(alpha);
    if (animator)
        animator->set_alpha(alpha);
}

void Entity::set_forced_lod(int32_t level)
{
    // The level is stored plus one so that 0 can mean none forced: level 2 sets the bits to 0x30,
    // and -1 clears them. Levels above 14 do not fit in the four bits, and the mask cuts off the
    // excess.
    flags = (flags & ~kEntityForcedLodMask) | (((level + 1) << kEntityForcedLodShift) & kEntityForcedLodMask);
}

int32_t Entity::count_pending_textures()
{
    if (!resources::resource_manager().ondemand_enabled)
        return 0;
    int32_t requests = 0;
    for (const std::unique_ptr<resources::Mesh>& mesh : meshes)
        requests += mesh->load_pending_textures();
    for (const std::unique_ptr<resources::MetaMesh>& meta : meta_meshes) {
        // Only the level now in use is asked for its textures; a meta mesh whose current level is
        // out of range is skipped.
        if (meta->current_lod < 0 || meta->current_lod >= resources::kMetaMeshLevels)
            continue;
        for (resources::Mesh* mesh : meta->lod_lists[static_cast<size_t>(meta->current_lod)])
            requests += mesh->load_pending_textures();
    }
    // The animator's requests are made but not counted: loading screens
    // wait only for what the entity's own meshes still miss.
    if (animator)
        animator->load_pending_textures();
    return requests;
}

void Entity::grow_radius(float radius)
{
    // The radius never shrinks here. With a radius of 1, a call with 3 makes the box reach 3 units
    // each way from the centre, while a call with 0.5 changes nothing.
    if (radius > bounds.radius) {
        bounds.radius = radius;
        set_cube_bounds(radius);
    }
}

}  // namespace zyn::scene
