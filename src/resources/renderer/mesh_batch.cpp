#include "resources/renderer/mesh_batch.h"

#include <algorithm>
#include <array>
#include <functional>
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

namespace {

constexpr int32_t kRadixBits = 11;  // three passes cover the 32-bit key
constexpr uint32_t kRadixBuckets = 1u << kRadixBits;
constexpr int32_t kRadixPasses = 3;
constexpr size_t kInsertionRun = 32;  // equal-key runs up to this long are put in order by insertion

// Within a run of one key: by record address (a lambda, so that the sorts inline it).
constexpr auto record_before = [](const BatchSortEntry& a, const BatchSortEntry& b) {
    return std::less<const MeshBatch*>{}(a.batch, b.batch);
};

// Stable least-significant-digit radix sort of the entries by key.
void radix_sort_by_key(BatchSortEntry* entries, BatchSortEntry* spare, size_t n)
{
    for (int32_t pass = 0; pass < kRadixPasses; ++pass) {
        const int32_t shift = pass * kRadixBits;
        std::array<uint32_t, kRadixBuckets> counts{};
        for (size_t i = 0; i < n; ++i)
            ++counts[(entries[i].key >> shift) & (kRadixBuckets - 1)];
        if (counts[(entries[0].key >> shift) & (kRadixBuckets - 1)] == n)
            continue;  // every key has this digit: the pass would change nothing
        uint32_t offset = 0;
        for (uint32_t& count : counts) {
            const uint32_t here = count;
            count = offset;
            offset += here;
        }
        for (size_t i = 0; i < n; ++i)
            spare[counts[(entries[i].key >> shift) & (kRadixBuckets - 1)]++] = entries[i];
        std::copy(spare, spare + n, entries);
    }
}

}  // namespace

void sort_batches(std::vector<MeshBatch*>& batches, std::vector<BatchSortEntry>& scratch)
{
    const size_t n = batches.size();
    if (n < 2)
        return;
    scratch.resize(2 * n);
    BatchSortEntry* entries = scratch.data();
    for (size_t i = 0; i < n; ++i)
        entries[i] = {batches[i]->mesh->sort_key, batches[i]};
    radix_sort_by_key(entries, entries + n, n);
    for (size_t start = 0; start < n;) {
        size_t end = start + 1;
        while (end < n && entries[end].key == entries[start].key)
            ++end;
        // The records of a frame come from its pools in order, so a run is
        // mostly in address order already.
        const bool in_order = std::is_sorted(entries + start, entries + end, record_before);
        if (!in_order && end - start <= kInsertionRun) {
            for (size_t i = start + 1; i < end; ++i) {
                const BatchSortEntry item = entries[i];
                size_t j = i;
                for (; j > start && record_before(item, entries[j - 1]); --j)
                    entries[j] = entries[j - 1];
                entries[j] = item;
            }
        } else if (!in_order) {
            std::sort(entries + start, entries + end, record_before);
        }
        start = end;
    }
    for (size_t i = 0; i < n; ++i)
        batches[i] = entries[i].batch;
}

}  // namespace zyn::resources
