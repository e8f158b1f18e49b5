/*
 * Supplies the renderer with batch records and puts them in drawing order. Records come from
 * fixed-size pools that are kept and handed out again after a restart, and each is filled with a
 * snapshot of its mesh's draw state. Sorting works on small entries holding a key and a record
 * pointer: a radix sort orders them by key, then runs of equal keys are put in address order, so
 * the result does not depend on the order of the input.
 */
#include "resources/renderer/mesh_batch.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cstring>

#include "resources/meshes/mesh.h"

namespace zyn::resources {

// The bone matrix array stays allocated, so a later fill can use it again.
void MeshBatch::reset_mesh_data()
{
    vertex_slot.buffer_index = -1;
    vertex_count = 0;
    face_count = 0;
    bone_count = 0;
    bone_mask_low = bone_mask_high = 0;
    has_bone_matrices = false;
    owns_faces = owns_geometry = false;
}

void MeshBatch::fill_from_mesh(const Mesh& source)
{
    // Vertices and faces may belong to other meshes than the source, so counts and buffer
    // positions are read from the owners, while material, colors and transform come from the
    // source itself.
    const Mesh& geometry = source.geometry_owner();
    const Mesh& faces = source.face_owner();
    material = source.material;
    base = source.base;
    vertex_count = static_cast<int32_t>(geometry.vertices.size());
    face_count = static_cast<int32_t>(faces.faces.size());
    vertex_slot.kind = geometry.vertex_slot.kind;
    vertex_slot.buffer_index = geometry.vertex_slot.buffer_index;
    vertex_slot.base_vertex = geometry.vertex_slot.base_vertex;
    index_slot.dynamic = faces.index_slot.dynamic;
    index_slot.start_index = faces.index_slot.start_index;
    transform_kind = source.render_class;
    color = source.color;
    color2 = source.color2;
    radius = source.bounds.radius;
    visibility_mask = source.visibility_mask();
    bone_count = source.bone_count;
    bone_mask_low = source.bone_mask_low;
    bone_mask_high = source.bone_mask_high;
    owns_faces = source.owns_faces;
    owns_geometry = source.owns_geometry;
    world_matrix = source.world_matrix;
    has_bone_matrices = source.bone_matrices != nullptr;
    if (has_bone_matrices) {
        // Allocated at full size once, so a record reused for a mesh with more bones needs no new
        // array.
        if (!bone_matrices)
            bone_matrices = std::make_unique<core::Matrix4[]>(kMaxBoneMatrices);
        // Bounds the copy to the array for negative or oversized counts; bone_count itself keeps
        // the source's value.
        const int32_t count = std::clamp(bone_count, 0, kMaxBoneMatrices);
        std::memcpy(bone_matrices.get(), source.bone_matrices.get(),
                    sizeof(core::Matrix4) * static_cast<size_t>(count));
    }
}

MeshBatchPools::MeshBatchPools() = default;
MeshBatchPools::~MeshBatchPools() = default;

// Sets only the mesh pointer; a reused record still holds its earlier values in the other fields.
// The next pool is opened as soon as the last record of the current one is taken, so m_current has
// a free record on return. Growing m_pools moves the owning pointers but not the arrays, so
// records already handed out keep their addresses.
MeshBatch* MeshBatchPools::take_opening_pool(Mesh* mesh)
{
    if (m_pools.empty())
        m_pools.push_back(std::make_unique<MeshBatch[]>(kPoolSize));
    m_current = m_pools[static_cast<size_t>(m_pool_index)].get();
    MeshBatch* batch = m_current + m_pool_used;
    batch->mesh = mesh;
    if (++m_pool_used == kPoolSize) {
        ++m_pool_index;
        if (m_pool_index == static_cast<int32_t>(m_pools.size()))
            m_pools.push_back(std::make_unique<MeshBatch[]>(kPoolSize));
        m_current = m_pools[static_cast<size_t>(m_pool_index)].get();
        m_pool_used = 0;
    }
    return batch;
}

// Keeps the pools for reuse, so records handed out before must no longer be in use.
void MeshBatchPools::restart()
{
    m_pool_index = 0;
    m_pool_used = 0;
    m_current = m_pools.empty() ? nullptr : m_pools.front().get();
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
    // std::less orders pointers into different pools too, which the built-in comparison does not
    // promise.
    return std::less<const MeshBatch*>{}(a.batch, b.batch);
};

// Stable least-significant-digit radix sort of the entries by key: the
// digits' counts taken in one read, each pass moving the entries between
// the two arrays; a digit all keys share is skipped. Returns the array that
// holds the sorted entries.
BatchSortEntry* radix_sort_by_key(BatchSortEntry* entries, BatchSortEntry* spare, size_t n)
{
    std::array<std::array<uint32_t, kRadixBuckets>, kRadixPasses> counts{};
    for (size_t i = 0; i < n; ++i) {
        const uint32_t key = entries[i].key;
        // Key 6149 has the digits 5, 3 and 0, since 6149 = 3 * 2048 + 5. The counts hold for all
        // passes because moving entries does not change them.
        for (int32_t pass = 0; pass < kRadixPasses; ++pass)
            ++counts[static_cast<size_t>(pass)][(key >> (pass * kRadixBits)) & (kRadixBuckets - 1)];
    }
    for (int32_t pass = 0; pass < kRadixPasses; ++pass) {
        const int32_t shift = pass * kRadixBits;
        std::array<uint32_t, kRadixBuckets>& offsets = counts[static_cast<size_t>(pass)];
        // Reads the first entry, so n must not be 0; the caller returns early for fewer than two
        // entries.
        if (offsets[(entries[0].key >> shift) & (kRadixBuckets - 1)] == n)
            continue;  // every key has this digit: the pass would change nothing
        // Turns counts into start positions: 2, 0, 3 become 0, 2, 2.
        uint32_t offset = 0;
        for (uint32_t& count : offsets) {
            const uint32_t here = count;
            count = offset;
            offset += here;
        }
        // Reading forwards keeps entries with equal digits in their order, which the later passes
        // depend on.
        for (size_t i = 0; i < n; ++i)
            spare[offsets[(entries[i].key >> shift) & (kRadixBuckets - 1)]++] = entries[i];
        // Swaps only the local pointers; after an odd number of executed passes the result lies in
        // the caller's spare array.
        std::swap(entries, spare);
    }
    return entries;
}

}  // namespace

// Both arrays need room for n entries and both may be overwritten.
void sort_gathered_batches(BatchSortEntry* entries, BatchSortEntry* spare, size_t n, MeshBatch** batches)
{
    if (n < 2) {
        if (n == 1)
            batches[0] = entries[0].batch;
        return;
    }
    // From here on entries may point at the spare array, so the caller's arrays must not be
    // assumed sorted.
    entries = radix_sort_by_key(entries, spare, n);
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

void sort_batches(std::vector<MeshBatch*>& batches, std::vector<BatchSortEntry>& scratch)
{
    const size_t n = batches.size();
    if (n < 2)
        return;
    // The first half holds the entries and the second half is the spare array; a scratch vector
    // kept between calls saves the allocation.
    scratch.resize(2 * n);
    BatchSortEntry* entries = scratch.data();
    // Copying the key lets the sort compare without following two pointers per record.
    for (size_t i = 0; i < n; ++i)
        entries[i] = {batches[i]->mesh->sort_key, batches[i]};
    sort_gathered_batches(entries, entries + n, n, batches.data());
}

}  // namespace zyn::resources
