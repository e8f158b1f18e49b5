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

namespace zyn::resources {

class Material;
class Mesh;

// Where a batch's mesh sits in the renderer's buffers, as drawing reads it:
// a copy of the owners' slots without what only the buffer fill keeps.
struct BatchVertexRange {
    int32_t kind = 0;           // vertex layout 0..4 (vertex_layouts.h)
    int32_t buffer_index = -1;  // in the renderer's list of buffers of the kind
    int32_t base_vertex = 0;
};

struct BatchIndexRange {
    int32_t dynamic = 0;
    int32_t start_index = 0;
};

// The fields are laid out in the order the frame touches them: the copy
// from the mesh and the draw read the first lines of the record, the rest
// (instance list, bones, motion blur) only when a batch uses them, so that
// a frame of many batches moves few cache lines per batch.
struct MeshBatch {
    static constexpr int32_t kMaxBoneMatrices = 64;

    Mesh* mesh = nullptr;

    // Copied from the mesh by fill_from_mesh.
    Material* material = nullptr;
    // The mesh's base link: copies of one mesh share it, so while a copy
    // draws its base's geometry and faces, a batch with a base may take the
    // following batches of the same base into one instanced draw (null:
    // never; instancing_base below).
    Mesh* base = nullptr;
    int32_t vertex_count = 0;
    int32_t face_count = 0;
    BatchVertexRange vertex_slot;  // of the geometry owner
    BatchIndexRange index_slot;    // of the face owner
    int32_t transform_kind = 0;    // 0 frame, 1 billboard, 2 camera-aligned, 3 sun flare: the mesh's render class
    uint32_t color = 0xFFFFFFFF;
    uint32_t color2 = 0xFFFFFFFF;
    float radius = 0.0f;
    uint32_t visibility_mask = 0;
    int32_t bone_count = 0;
    uint32_t bone_mask_low = 0;
    uint32_t bone_mask_high = 0;
    bool has_bone_matrices = false;
    bool owns_faces = false;
    bool owns_geometry = false;

    // What the renderer sets per draw.
    bool blend_override = false;
    bool motion_blur = false;
    bool merge_blocked[2] = {false, false};
    int32_t texture_frame = 0;
    int32_t cull_mode = 0;  // 0 default, 1 flip, 2 none
    float instancing_key = 0.0f;
    float texture_offset[2] = {0.0f, 0.0f};

    core::Matrix4 world_matrix;  // copied from the mesh
    // The renderer's instance records this batch draws (indices into its
    // staging records, consecutive): its own first, then those of the
    // batches it took in. Indices, not pointers, so that the staging
    // records may grow while the list is filled.
    std::vector<int32_t> instances;
    std::unique_ptr<core::Matrix4[]> bone_matrices;  // room for kMaxBoneMatrices, made on first need
    core::Matrix4 motion_blur_matrix;                // the previous frame's placement, while motion blur is on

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
// The same order for entries whose keys the caller gathered already (the
// renderer does it while it fills the records): the n entries are sorted,
// with `spare` as room for n more, and their batches written to `batches`.
void sort_gathered_batches(BatchSortEntry* entries, BatchSortEntry* spare, size_t n, MeshBatch** batches);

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
    MeshBatch* take(Mesh* mesh)
    {
        if (m_current && m_pool_used + 1 < kPoolSize) {
            MeshBatch* batch = m_current + m_pool_used++;
            batch->mesh = mesh;
            return batch;
        }
        return take_opening_pool(mesh);
    }
    // The next frame starts with the first record of the first pool.
    void restart();
    [[nodiscard]] int32_t pool_count() const { return static_cast<int32_t>(m_pools.size()); }
    [[nodiscard]] int32_t pool_index() const { return m_pool_index; }
    [[nodiscard]] int32_t pool_used() const { return m_pool_used; }

private:
    // take() for the first record of all and the last of a pool, after
    // which the next pool is opened (made when there is none yet).
    MeshBatch* take_opening_pool(Mesh* mesh);

    std::vector<std::unique_ptr<MeshBatch[]>> m_pools;
    MeshBatch* m_current = nullptr;  // the pool at m_pool_index, once made
    int32_t m_pool_index = 0;
    int32_t m_pool_used = 0;
};

}  // namespace zyn::resources
