#pragma once
// MeshBatch: one draw of one mesh in a view. Submission takes a record from
// the renderer's pools (MeshBatchPools) and points it at the mesh; when the
// renderer fills its buffers it copies what drawing needs from the mesh
// into the record (fill_from_mesh), so that drawing on the render thread
// reads only the record while the game thread goes on changing the mesh.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/matrix4.h"
#include "resources/renderer/gpu_buffer_slots.h"

namespace zyn::resources {

class Material;
class Mesh;

struct MeshBatch {
    static constexpr int32_t kMaxBoneMatrices = 64;

    // What the renderer sets per draw.
    int32_t transform_kind = 0;  // 0 frame, 1 billboard, 2 camera-aligned, 3 sun flare: the mesh's render class
    bool blend_override = false;
    float light_radius = 0.0f;
    int32_t texture_frame = 0;
    int32_t cull_mode = 0;  // 0 default, 1 flip, 2 none
    bool motion_blur = false;
    int32_t base_vertex = 0;
    int32_t start_index = 0;
    int32_t primitive_count = 0;
    bool merge_blocked[2] = {false, false};
    float instancing_key = 0.0f;
    float texture_offset[2] = {0.0f, 0.0f};
    Mesh* mesh = nullptr;
    // The renderer's instance records this batch draws (indices into its
    // staging records, consecutive): its own first, then those of the
    // batches it took in. Indices, not pointers, so that the staging
    // records may grow while the list is filled.
    std::vector<int32_t> instances;
    core::Matrix4 motion_blur_matrix;  // the previous frame's placement, while motion blur is on

    // Copied from the mesh by fill_from_mesh.
    // The mesh's base link: copies of one mesh share it, so while a copy
    // draws its base's geometry and faces, a batch with a base may take the
    // following batches of the same base into one instanced draw (null:
    // never; instancing_base below).
    Mesh* base = nullptr;
    Material* material = nullptr;
    uint32_t resource_flags = 0;
    int32_t marked = 0;
    uint8_t extra_byte = 0;
    uint32_t color = 0xFFFFFFFF;
    uint32_t color2 = 0xFFFFFFFF;
    float radius = 0.0f;
    float time_value = 0.0f;  // the mesh's shader time (water)
    float flow_value = 0.0f;  // the mesh's river flow
    bool skinned_on_cpu = false;
    uint32_t visibility_mask = 0;
    VertexSlot vertex_slot;  // of the geometry owner
    IndexSlot index_slot;    // of the face owner
    core::Matrix4 world_matrix;
    core::Matrix4 second_matrix;
    int32_t vertex_count = 0;
    int32_t face_count = 0;
    int32_t bone_count = 0;
    uint32_t bone_mask_low = 0;
    uint32_t bone_mask_high = 0;
    bool has_bone_matrices = false;
    std::unique_ptr<core::Matrix4[]> bone_matrices;  // room for kMaxBoneMatrices, made on first need
    bool owns_faces = false;
    bool owns_geometry = false;
    float applied_anim_time = -1.0f;

    void reset_mesh_data();
    void fill_from_mesh(const Mesh& source);
    // What lets equal batches merge into one instanced draw: the base link
    // while the batch draws its base's geometry and faces (a copy that took
    // geometry of its own draws it alone); null otherwise.
    [[nodiscard]] const Mesh* instancing_base() const { return owns_geometry || owns_faces ? nullptr : base; }
};

// Draw order of a view's batches: by their meshes' sort keys, ties by
// record address (a strict order, so the sort is deterministic).
[[nodiscard]] bool compare_batches(const MeshBatch* a, const MeshBatch* b);
// A batch with its mesh's sort key beside it, so that sorting reads the key
// without following two pointers for every comparison.
struct BatchSortEntry {
    uint32_t key = 0;
    MeshBatch* batch = nullptr;
};

// The order of compare_batches (a strict order, so any correct sort gives
// the same list): the keys gathered once, then sorted by a stable radix
// sort on the key, each run of equal keys put in record-address order.
// `scratch` is reused between calls so that sorting allocates nothing in the
// steady state.
void sort_batches(std::vector<MeshBatch*>& batches, std::vector<BatchSortEntry>& scratch);

// The batch records of a frame, in pools of 256 that are reused from the
// start every frame and freed only with the renderer.
class MeshBatchPools {
public:
    static constexpr int32_t kPoolSize = 256;

    MeshBatchPools();
    ~MeshBatchPools();
    MeshBatchPools(const MeshBatchPools&) = delete;
    MeshBatchPools& operator=(const MeshBatchPools&) = delete;

    // The next record of the frame, pointing at the mesh.
    MeshBatch* take(Mesh* mesh);
    // The next frame starts with the first record of the first pool.
    void restart();
    [[nodiscard]] int32_t pool_count() const { return static_cast<int32_t>(m_pools.size()); }
    [[nodiscard]] int32_t pool_index() const { return m_pool_index; }
    [[nodiscard]] int32_t pool_used() const { return m_pool_used; }

private:
    std::vector<std::unique_ptr<MeshBatch[]>> m_pools;
    int32_t m_pool_index = 0;
    int32_t m_pool_used = 0;
};

}  // namespace zyn::resources
