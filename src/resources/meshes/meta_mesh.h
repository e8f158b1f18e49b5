#pragma once
// MetaMesh: the meshes of one drawable object in up to five levels of detail
// (0 the finest), built by name from the resource meshes: "shield" and
// "shield.<suffix>" belong to the meta mesh "shield", and the suffixes lod1 to
// lod4 (any letter case in "lod") put a mesh on levels 1 to 4. Levels a name
// set leaves out repeat the next finer one. A meta mesh carries a bounding
// box, a local frame, a visibility mask and a timed vertex animation that
// drives the animation time of its meshes (and, for a scene prop, its
// scene-prop triggers).
//
// Ownership: a meta mesh owns the meshes of its lists that are not resource
// meshes; resource meshes placed by reference are never deleted by it. Meta
// meshes made through get_meta_mesh belong to the resource manager.
//
// Files: meta_mesh.cpp (building by name, levels, bounds, merging,
// per-mesh operations), meta_mesh_anim.cpp (vertex animation),
// mesh_lists.cpp (lists of meshes as entities hold them).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/bounding_box.h"
#include "core/math/position.h"
#include "core/text/engine_string.h"
#include "resources/meshes/mesh_step_work.h"

namespace zyn::script {
struct ScenePropKind;
}

namespace zyn::resources {

class Material;
class Mesh;
class RenderView;

constexpr int32_t kMetaMeshLevels = 5;

enum class VertexAnimMode : int32_t { stopped = 0, once = 1, looping = 2 };

// The scene prop an entity's meta mesh stands for (null for any other
// entity): its animation runs the prop kind's triggers -76 (ended or
// wrapped) and -108 (every update).
struct ScenePropInstance {
    int32_t instance_id = -1;
    script::ScenePropKind* kind = nullptr;
};

class MetaMesh {
public:
    MetaMesh();
    ~MetaMesh();  // clears, then frees the lists
    MetaMesh(const MetaMesh&) = delete;
    MetaMesh& operator=(const MetaMesh&) = delete;

    // Same name, bounds, levels, current level, mask and frame; copies of
    // every mesh; the animation is not copied (stopped).
    [[nodiscard]] std::unique_ptr<MetaMesh> create_copy() const;

    // Appends; the level count grows to level + 1. A mesh that is not a
    // resource mesh becomes the meta mesh's. Levels outside 0..4 take nothing.
    void add_mesh(int32_t level, Mesh* mesh);
    void add_mesh(int32_t level, std::unique_ptr<Mesh> mesh);
    // Null for a level or an index the meta mesh does not have.
    [[nodiscard]] Mesh* get_mesh(int32_t level, int32_t index) const
    {
        if (level < 0 || level >= kMetaMeshLevels || index < 0)
            return nullptr;
        const std::vector<Mesh*>& list = lod_lists[static_cast<size_t>(level)];
        return static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : nullptr;
    }
    // Deletes the meshes of the used levels that are not resource meshes and
    // empties those lists (the level count stays).
    void clear();
    void compute_bounds();
    // min and max start at ±3.4028235e38 and widen by every mesh's box.
    void get_bounding_box(core::Vec3& min, core::Vec3& max) const;
    // Widens min and max by every mesh's box.
    void widen_bounding_box(core::Vec3& min, core::Vec3& max) const;
    // Copies (mode -1) or merges (other modes) the other's meshes into the
    // same levels, placed at frame.
    void append_copies(const MetaMesh& other, int32_t mode, const core::Position& frame);
    // Moves the other's meshes into the same levels, then clears and deletes it.
    void absorb(std::unique_ptr<MetaMesh> other);

    // Applied to every mesh of the used levels, as the single-mesh operation.
    void set_color(uint32_t argb);
    void set_color_rgb(uint32_t rgb);
    void set_alpha(uint32_t alpha);
    void set_vertex_colors(uint32_t argb);
    void set_material(Material* material);
    // Sets the meta mesh's mask and every mesh's of the used levels; a call
    // that finds them all still carrying that mask returns at once.
    void set_visibility_mask(uint32_t mask);
    [[nodiscard]] uint32_t visibility_mask() const { return m_visibility_mask; }
    void set_static_vertex_buffer_flag(int32_t flag);
    void mark_meshes();
    void set_vertex_anim_time(float time);
    void bake_vertex_anim_frame(float time);
    void scale(float factor);
    void scale_axes(const core::Vec3& scales);
    void transform(const core::Position& frame);
    void reset_mesh_frames();
    void transform_mesh_frames(const core::Position& frame);
    void remove_particle_systems(int32_t id);  // -1: all

    // Vertex animation on the mission clock (meta_mesh_anim.cpp).
    void start_vertex_anim(float from, float to, VertexAnimMode mode, float duration);
    void update_vertex_anim();
    [[nodiscard]] bool vertex_anim_running() const;
    // The entity's update: the animation (with the prop's triggers when the
    // entity stands for a scene prop), then the particle systems of the
    // drawn level at frame ∘ each mesh's local frame.
    void update_for_entity(float dt, const ScenePropInstance* prop, const core::Position& frame,
                           const core::Vec3& camera);
    // True while no mesh of any level has carried a particle system since
    // update_for_entity last found none: there is nothing to step or to make room for.
    [[nodiscard]] bool particle_systems_absent() const { return m_particles_absent_at == mesh_step_work_added(); }
    [[nodiscard]] float get_vertex_anim_progress() const;
    [[nodiscard]] float get_vertex_anim_time() const;

    float anim_from = 0.0f;
    float anim_to = 0.0f;
    float anim_duration = 0.0f;  // seconds
    // Started only through start_vertex_anim, which counts the new work
    // (mesh_step_work_added); the animation stops itself.
    VertexAnimMode anim_mode = VertexAnimMode::stopped;
    float anim_start = 0.0f;  // mission-clock seconds
    core::BoundingBox bounds;
    std::array<std::vector<Mesh*>, kMetaMeshLevels> lod_lists;
    int32_t lod_count = 0;
    int32_t current_lod = 0;  // the level drawn, chosen by the level-of-detail code
    core::Position local_frame;
    core::EngineString name;

private:
    // Agents set their wielded item's mask every frame, and walking every
    // level's meshes for it cost a cache miss per mesh. After a walk every
    // mesh of the first m_masks_levels levels carries m_visibility_mask;
    // that stays so while no mesh's mask changes anywhere (the count of
    // mesh_visibility_changes stays at m_masks_set_at) and no mesh joins a
    // list (meshes join only through this class, which forgets the walk).
    // Taking meshes out or using fewer levels keeps it true.
    static constexpr uint64_t kMasksUnknown = ~uint64_t{0};
    void forget_mesh_walks()
    {
        m_masks_set_at = kMasksUnknown;
        m_particles_absent_at = kMasksUnknown;
    }
    uint32_t m_visibility_mask = 0xFFFF;
    uint64_t m_masks_set_at = kMasksUnknown;
    int32_t m_masks_levels = 0;
    // In the same way, the entity update walked every level and found no
    // particle system, with mesh_step_work_added at this count: the scene's
    // stuck arrows, dropped items and props have none, and their meshes
    // were a cache miss each for nothing.
    uint64_t m_particles_absent_at = kMasksUnknown;
    [[nodiscard]] bool any_particle_systems() const;
    // The animation's step of update_vertex_anim and update_for_entity.
    void advance_vertex_anim(const ScenePropInstance* prop);
    template <class Operation>
    void for_each_mesh(Operation operation) const;
    // The first step of append_copies and absorb: new levels take copies of the level below.
    void extend_levels(int32_t count, bool keep_frames);
};

// A new meta mesh of the resource meshes named prefix or prefix.<suffix>:
// the meshes themselves (by reference) or copies. Uses the sorted mesh list
// as it stands: meshes filed after the last sort are not found.
[[nodiscard]] std::unique_ptr<MetaMesh> create_meta_mesh(const core::EngineString& prefix, bool by_reference);
// The resource manager's meta mesh of that exact name; null when absent.
[[nodiscard]] MetaMesh* find_meta_mesh(const core::EngineString& name);
// The same, made by reference and kept by the manager when absent.
MetaMesh* get_meta_mesh(const core::EngineString& name);

}  // namespace zyn::resources
