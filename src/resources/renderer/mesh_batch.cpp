#include "resources/renderer/mesh_batch.h"

#include <algorithm>
#include <cstring>

#include "resources/meshes/mesh.h"

namespace zyn::resources {

void MeshBatch::reset_mesh_data()
{
    vertex_slot.buffer_index = -1;
    vertex_slot.previous_buffer_index = -1;
    vertex_count = 0;
    face_count = 0;
    bone_count = 0;
    bone_mask_low = bone_mask_high = 0;
    has_bone_matrices = false;
    owns_faces = owns_geometry = false;
    skinned_on_cpu = false;
    marked = 0;
    extra_byte = 0;
    resource_flags = 0;
}

void MeshBatch::fill_from_mesh(const Mesh& source)
{
    const Mesh& geometry = source.geometry_owner();
    const Mesh& faces = source.face_owner();
    base = source.base;
    material = source.material;
    resource_flags = source.flags;
    marked = source.marked;
    extra_byte = source.extra_byte;
    color = source.color;
    color2 = source.color2;
    radius = source.bounds.radius;
    time_value = source.time_value;
    flow_value = source.flow_value;
    transform_kind = source.render_class;
    skinned_on_cpu = source.skinned_on_cpu;
    visibility_mask = source.visibility_mask();
    vertex_slot = geometry.vertex_slot;
    index_slot = faces.index_slot;
    world_matrix = source.world_matrix;
    second_matrix = source.second_matrix;
    vertex_count = static_cast<int32_t>(geometry.vertices.size());
    face_count = static_cast<int32_t>(faces.faces.size());
    bone_count = source.bone_count;
    bone_mask_low = source.bone_mask_low;
    bone_mask_high = source.bone_mask_high;
    has_bone_matrices = source.bone_matrices != nullptr;
    if (has_bone_matrices) {
        if (!bone_matrices)
            bone_matrices = std::make_unique<core::Matrix4[]>(kMaxBoneMatrices);
        const int32_t count = std::clamp(bone_count, 0, kMaxBoneMatrices);
        std::memcpy(bone_matrices.get(), source.bone_matrices.get(),
                    sizeof(core::Matrix4) * static_cast<size_t>(count));
    }
    owns_faces = source.owns_faces;
    owns_geometry = source.owns_geometry;
    applied_anim_time = source.applied_anim_time;
}

MeshBatchPools::MeshBatchPools() = default;
MeshBatchPools::~MeshBatchPools() = default;

MeshBatch* MeshBatchPools::take(Mesh* mesh)
{
    if (m_pools.empty())
        m_pools.push_back(std::make_unique<MeshBatch[]>(kPoolSize));
    MeshBatch* batch = &m_pools[static_cast<size_t>(m_pool_index)][static_cast<size_t>(m_pool_used)];
    batch->mesh = mesh;
    if (++m_pool_used == kPoolSize) {
        ++m_pool_index;
        if (m_pool_index == static_cast<int32_t>(m_pools.size()))
            m_pools.push_back(std::make_unique<MeshBatch[]>(kPoolSize));
        m_pool_used = 0;
    }
    return batch;
}

void MeshBatchPools::restart()
{
    m_pool_index = 0;
    m_pool_used = 0;
}

bool compare_batches(const MeshBatch* a, const MeshBatch* b)
{
    const uint32_t key_a = a->mesh->sort_key;
    const uint32_t key_b = b->mesh->sort_key;
    if (key_a != key_b)
        return key_a < key_b;
    return a < b;
}

// Bottom-up: runs of 8 are put in order by insertion, then merged in
// widening passes between the list and the scratch buffer.
void sort_batches(std::vector<MeshBatch*>& batches, std::vector<MeshBatch*>& scratch)
{
    constexpr size_t kRun = 8;
    const size_t n = batches.size();
    if (n < 2)
        return;
    MeshBatch** from = batches.data();
    for (size_t start = 0; start < n; start += kRun) {
        const size_t end = std::min(n, start + kRun);
        for (size_t i = start + 1; i < end; ++i) {
            MeshBatch* item = from[i];
            size_t j = i;
            for (; j > start && compare_batches(item, from[j - 1]); --j)
                from[j] = from[j - 1];
            from[j] = item;
        }
    }
    if (n <= kRun)
        return;
    scratch.resize(n);
    MeshBatch** to = scratch.data();
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t left = 0; left < n; left += 2 * width) {
            const size_t middle = std::min(n, left + width);
            const size_t right = std::min(n, left + 2 * width);
            size_t a = left, b = middle, out = left;
            while (a < middle && b < right)
                to[out++] = compare_batches(from[b], from[a]) ? from[b++] : from[a++];
            while (a < middle)
                to[out++] = from[a++];
            while (b < right)
                to[out++] = from[b++];
        }
        std::swap(from, to);
    }
    if (from != batches.data())
        std::copy(from, from + n, batches.data());
}

}  // namespace zyn::resources
