// Writing a mesh into the renderer's locked (or staging) GPU buffers: its
// vertices in one of the five layouts of vertex_layouts.h, its faces as
// 16-bit indices. The fields go to the fixed offsets of the layout table,
// one instance of the loop per layout, so that the record is written with
// plain stores and no per-field tests.

#include <cstring>

#include "config/application_settings.h"
#include "core/tasks/task_pool.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/vertex_layouts.h"

namespace zyn::resources {

// pack_vertices copies floats and colors byte for byte, so the byte order of the host becomes the
// byte order of the buffer. A big-endian build would need swapping and is stopped here.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "vertex records are stored as the host writes them");

namespace {

// Stands in for a vertex that has no skinning record: one weight of 1 and zeros for everything
// else, so the weights still add up to 1.
constexpr SkinningData kUnskinned{{1.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}, {0.0f, 0.0f, 0.0f, 0.0f}};
constexpr MeshPosition kNoPosition{};

// kKind is the index into kVertexLayouts, so offsets and stride are compile-time constants. The
// target must have room for vertices.size() times the stride.
template <int32_t kKind>
void pack_vertices(uint8_t* target, const std::vector<MeshVertex>& vertices, const std::vector<MeshPosition>& positions,
                   const std::vector<SkinningData>& skinning)
{
    constexpr VertexLayout kLayout = kVertexLayouts[kKind];
    constexpr bool kSkinned = kLayout.weights != VertexLayout::kAbsent;
    const size_t count = vertices.size();
    const size_t position_count = positions.size();
    for (size_t i = 0; i < count; ++i) {
        uint8_t* const out = target + i * kLayout.stride;
        const MeshVertex& vertex = vertices[i];
        // Loaded meshes are checked; a vertex built past its positions draws at the origin.
        const MeshPosition& position = vertex.position_index < position_count ? positions[vertex.position_index]
                                                                              : kNoPosition;
        // Twelve bytes are three floats. The current position and normal are written, not the rest
        // ones, so a pose left by pose_vertex_anim is what reaches the buffer.
        std::memcpy(out + kLayout.position, &position.current, 12);
        std::memcpy(out + kLayout.normal, &vertex.current_normal, 12);
        std::memcpy(out + kLayout.color, &vertex.color, 4);
        if constexpr (kLayout.color2 != VertexLayout::kAbsent)
            std::memcpy(out + kLayout.color2, &vertex.color2, 4);
        // The second texture coordinate is flipped on the way out: a stored 0.25 is written as
        // 0.75. The mesh itself keeps its own value.
        const float uv[2] = {vertex.uv[0], 1.0f - vertex.uv[1]};
        std::memcpy(out + kLayout.uv, uv, 8);
        if constexpr (kLayout.tangent != VertexLayout::kAbsent) {
            std::memcpy(out + kLayout.tangent, &vertex.tangent, 12);
            std::memcpy(out + kLayout.binormal, &vertex.binormal, 12);
        }
        if constexpr (kSkinned) {
            // Skinning runs parallel to the vertices, not to the positions, hence the index i. A
            // list that is shorter than the vertices, or empty, falls back to kUnskinned.
            const SkinningData& skin = i < skinning.size() ? skinning[i] : kUnskinned;
            std::memcpy(out + kLayout.weights, skin.weights, 16);
            std::memcpy(out + kLayout.bones, skin.bone_numbers, 16);
        }
    }
}

// Runs on the task pool with the arguments parked in the mesh. Passing true for immediate makes
// the call write now; false would queue the job again.
void fill_vertices_job(void* argument)
{
    Mesh& mesh = *static_cast<Mesh*>(argument);
    mesh.fill_vertex_buffer(mesh.pending_fill_target, mesh.pending_fill_kind, true);
}

void fill_indices_job(void* argument)
{
    Mesh& mesh = *static_cast<Mesh*>(argument);
    mesh.fill_index_buffer(mesh.pending_index_target, true);
}

}  // namespace

void Mesh::fill_vertex_buffer(uint8_t* target, int32_t kind, bool immediate)
{
    // The job receives only the mesh pointer, so target and kind wait in its fields, which hold
    // one request at a time. Mesh and target must both outlive the job.
    if (!immediate && config::settings::threads.bThreadedVertexBufferWrites) {
        pending_fill_target = target;
        pending_fill_kind = kind;
        core::task_pool().submit(&fill_vertices_job, this);
        return;
    }
    const Mesh& owner = geometry_owner();
    // Each case number must match the position of its layout in kVertexLayouts. A kind outside the
    // five writes nothing and leaves the target as it was.
    switch (static_cast<VertexKind>(kind)) {
    case VertexKind::regular:
        pack_vertices<0>(target, owner.vertices, owner.positions, owner.skinning);
        break;
    case VertexKind::normal_map:
        pack_vertices<1>(target, owner.vertices, owner.positions, owner.skinning);
        break;
    case VertexKind::skinning:
        pack_vertices<2>(target, owner.vertices, owner.positions, owner.skinning);
        break;
    case VertexKind::normal_map_skinning:
        pack_vertices<3>(target, owner.vertices, owner.positions, owner.skinning);
        break;
    case VertexKind::special:
        pack_vertices<4>(target, owner.vertices, owner.positions, owner.skinning);
        break;
    }
}

void Mesh::fill_index_buffer(uint8_t* target, bool immediate)
{
    if (!immediate && config::settings::threads.bThreadedIndexBufferWrites) {
        pending_index_target = target;
        core::task_pool().submit(&fill_indices_job, this);
        return;
    }
    const std::vector<MeshFace>& owned = face_owner().faces;
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!owned.empty())
        std::memcpy(target, owned.data(), owned.size() * sizeof(MeshFace));
}

void Mesh::set_static_buffer_flag(int32_t slot, int32_t value)
{
    int32_t& dynamic = slot == 0 ? vertex_slot.dynamic : index_slot.dynamic;
    // Only a real change drops the sort key, so setting the same value again costs no new key.
    if (dynamic == value)
        return;
    dynamic = value;
    sort_key_valid = false;
}

}  // namespace zyn::resources
