#pragma once
// Entity: one object of a scene (an agent, a horse, a missile, a scene prop,
// an item on the ground, flora, terrain, the sky): a frame with a per-axis
// scale, the meshes and meta meshes that draw it, an optional animator,
// particle systems, an optional light, an optional collision body that
// places it in the scene's object grid, and an optional physics body with a
// rigid body in the physics world.
//
// Entities are made only by Scene::add_entity and destroyed only by
// Scene::remove_entity or with the scene; owners keep them by pointer or by
// id. Ownership: meshes, meta meshes, particle systems, the animator and the
// collision body are the entity's; the light is in the scene's light list
// and goes with the entity; the physics body is the scene's.
//
// Files: entity.cpp (life, frames, bounds, contents), entity_update.cpp
// (the frame's update and the physics sync), entity_render.cpp (levels of
// detail and submission).

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/bounding_box.h"
#include "core/math/position.h"
#include "core/math/vec3.h"
#include "core/math/vec4.h"
#include "core/tasks/timer.h"

namespace zyn::platform {
class PhysicsBody;
}
namespace zyn::core {
struct Light;
}
namespace zyn::resources {
class Body;
class Material;
class Mesh;
class MetaMesh;
class RenderView;
}  // namespace zyn::resources

namespace zyn::scene {

class EntityAnimator;
struct FakeShadowState;
class ParticleSystem;
class Scene;
struct EntityCellRef;

// Owner kinds the scene side reads; owners give the other values their own meaning.
constexpr int32_t kAgentEntityKind = 11;
constexpr int32_t kMissionObjectEntityKind = 12;

// Entity flag bits.
constexpr int32_t kEntityFakeShadow = 0x1;
constexpr int32_t kEntitySilhouetteShadow = 0x2;
constexpr int32_t kEntityNoReflectionInMode2 = 0x4;
constexpr int32_t kEntityNoReflection = 0x8;
constexpr int32_t kEntityForcedLodShift = 4;  // bits 4-7: forced level + 1, 0 chosen by distance
constexpr int32_t kEntityForcedLodMask = 0xF0;

// Body flags under which a composite collision body follows its entity
// even when not every body is movable.
constexpr uint32_t kMovableCompositeFlags = 0x8e0000;
constexpr uint32_t kFlaggedBodyFlag = 0x40000;

// What the drawing of a scene's entities learns about water.
struct WaterInfo {
    bool seen = false;
    float height = 0.0f;
};

// The frame with the scale divided out of its axes (the frame itself for a scale of 1, 1, 1).
[[nodiscard]] core::Position unscaled_frame(const core::Position& frame, const core::Vec4& scale);

class Entity {
public:
    Entity();
    // The entity's teardown: its rigid body leaves the physics world, its
    // light leaves the scene, everything it owns is deleted.
    ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // Frames and bounds.
    // Copies frame and scale, scales the axes, recomputes the bounds and
    // mirrors the meshes when the scale turns the frame inside out.
    void set_frame_scaled(const core::Position& new_frame, const core::Vec3& new_scale);
    // Copies the frame; a scale change of 0.01 or more also rescales the
    // physics body (and remakes the rigid body's shape). Marks the entity
    // moved. The bounds stay.
    void set_frame(const core::Position& new_frame, const core::Vec3& new_scale);
    [[nodiscard]] const core::Position& get_frame() const { return frame; }
    [[nodiscard]] core::Vec3 origin() const { return frame.origin.to_vec3(); }
    [[nodiscard]] core::Vec3 get_scale() const { return scale.to_vec3(); }
    // The box of the meshes and meta meshes in entity space, with its sphere.
    void update_bounds();
    void set_cube_bounds(float r);
    // The collision body takes the unscaled frame; its world box becomes the grid box.
    void sync_bounds_from_body();

    // Contents.
    void add_mesh(std::unique_ptr<resources::Mesh> mesh);                // recomputes the bounds
    void add_meta_mesh(std::unique_ptr<resources::MetaMesh> meta_mesh);  // recomputes the bounds
    void attach_particle_system(std::unique_ptr<ParticleSystem> system);
    // Deletes the systems of that kind; -1 deletes all.
    void remove_particle_systems(int32_t kind_id);
    // Index of the first system of that kind; -1 when none.
    [[nodiscard]] int32_t find_particle_system(int32_t kind_id) const;
    // The light joins the scene's light list (which owns it) at the entity's origin.
    void attach_light(std::unique_ptr<core::Light> new_light);
    void set_animator(std::unique_ptr<EntityAnimator> new_animator);
    void clear_meshes();
    // Frees what each mesh keeps for drawing it posed (its skin matrices,
    // made again when it is next skinned); an entity without meshes lets
    // go of its light instead, which leaves the scene's light list.
    void release_mesh_buffers();
    void set_color(uint32_t argb);
    void set_alpha(uint32_t alpha);
    void set_forced_lod(int32_t level);
    // Requests of the missing full on-demand textures; 0 when they are off.
    int32_t count_pending_textures();

    // Per frame (entity_update.cpp).
    void follow_parent(float dt);
    void update(float dt, const core::Vec3& camera_position);
    // Asks for the lines of this record an update reads (its start to the
    // particle systems). Inline: an out-of-line function that only
    // prefetches counts as pure to the optimiser, which drops its calls.
    [[gnu::always_inline]] void prefetch_record() const
    {
        constexpr size_t kLine = 64;
        const char* const start = reinterpret_cast<const char*>(this);
        const char* const end = reinterpret_cast<const char*>(&particle_systems + 1);
        for (const char* line = start; line < end; line += kLine)
            __builtin_prefetch(line);
    }
    void sync_physics(float dt);
    [[nodiscard]] bool needs_physics_sync() const;
    [[nodiscard]] bool has_flagged_body() const;

    // Levels of detail and drawing (entity_render.cpp).
    void update_lod_size(const core::Vec3& camera_position);
    void set_detail_factor(float f);
    void render(resources::RenderView& view, WaterInfo& water, bool no_shadow);
    // The fake shadow (entity_fake_shadow.cpp): the receiver faces under the
    // entity, and its near and far shadow meshes queued into the view.
    void update_fake_shadow(resources::RenderView& view, bool near, bool far);
    void collect_shadow_receivers();
    // The entity (and its linked entity's animated meshes) seen from the
    // light, queued to be drawn into the silhouette texture.
    void render_shadow_texture();

    Scene* scene = nullptr;
    int32_t id = 0;
    int32_t owner_index = -1;  // in the owner's pool; the agent index of an agent entity
    int32_t kind = 0;          // kAgentEntityKind, kMissionObjectEntityKind or the owner's own
    // The entity's registrations in the grid (Scene::link_entity), newest first.
    EntityCellRef* cell_refs = nullptr;
    core::Position previous_frame;                    // at the end of the last update
    core::Position frame;                             // the axes carry the scale
    std::unique_ptr<resources::Body> collision_body;  // places the entity in the object grid
    // The world box that places the entity in the grid: its collision body's
    // box, or its origin when it has no body.
    core::Vec4 grid_box_min{FLT_MAX, FLT_MAX, FLT_MAX, 0.0f};
    core::Vec4 grid_box_max{-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};
    bool physics_driven = false;  // the rigid body drives the frame
    bool visible = true;
    bool moved = false;  // the frame was changed by code this frame
    bool moved_last_frame = false;
    bool body_moved = false;
    bool body_moved_last_frame = false;
    int32_t flags = 0;  // kEntity bits
    core::Vec4 scale{1.0f, 1.0f, 1.0f, 0.0f};
    Entity* parent = nullptr;                 // whose movement this entity follows
    resources::Body* physics_body = nullptr;  // in the scene's static bodies
    platform::PhysicsBody* rigid_body = nullptr;
    bool physics_active = false;  // the rigid body was active at the last update
    std::unique_ptr<EntityAnimator> animator;
    core::BoundingBox bounds;  // in entity space
    std::vector<std::unique_ptr<resources::MetaMesh>> meta_meshes;
    std::vector<std::unique_ptr<resources::Mesh>> meshes;
    float lod_size = 1.0f;  // projected-size estimate that picks levels of detail
    float detail_factor = 0.0f;
    float shadow_radius = 0.01f;
    float near_shadow_weight = 0.0f;               // [0, 1]
    float far_shadow_weight = 0.0f;                // [0, 1]
    float shadow_strength = 1.0f;                  // [0, 1]
    bool fake_shadow_drawn = false;                // this frame
    std::unique_ptr<FakeShadowState> fake_shadow;  // made when a shadow is first drawn
    // The silhouette is drawn again when this timer reaches 0 (application clock).
    core::Timer silhouette_timer;
    resources::Material* shadow_material = nullptr;  // a taken render-target material, given back at teardown
    resources::RenderView* shadow_view = nullptr;    // from the view pool, given back at teardown
    // An entity whose animated meshes join this one's silhouette (a rider's
    // horse); -1 none.
    int32_t linked_entity_id = -1;
    // The entity this one lies on (a body on a cart or a siege tower), by
    // id so that the other's removal leaves nothing dangling; -1 none.
    int32_t rests_on = -1;
    float fade_factor = 1.0f;      // [0, 1]: a running fade's share of opacity, 1 when none runs
    core::Light* light = nullptr;  // in the scene's light list
    std::vector<std::unique_ptr<ParticleSystem>> particle_systems;

private:
    // The radius grows to hold a particle system of that radius; the box becomes its cube.
    void grow_radius(float radius);
};

}  // namespace zyn::scene
