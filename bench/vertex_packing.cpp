// Packing a mesh's vertices into each of the five vertex layouts, beside two
// anchors in the same run: a plain loop writing the same records (a struct
// per layout, each vertex's position gathered by its index, the fields
// assigned one by one; checked to give the same bytes before the timing),
// and a memcpy of as many bytes as the layout writes, the floor that no
// packing can go below.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "resources/meshes/mesh.h"
#include "resources/meshes/vertex_layouts.h"

namespace {

// Vertex indices are stored in 16 bits, so the side can grow to 256 at most: 256 x 256 gives
// 65,536 positions with last index 65,535, and at 257 the cast to uint16_t would wrap.
constexpr int32_t kGridSide = 240;  // 57,600 vertices: a large mesh, under the 16-bit limit

// A grid of shared positions, skinned to four bones, with tangents: every
// field of every layout has data.
const zyn::resources::Mesh& grid_mesh()
{
    // Built on the first call and kept until the process ends, so the packing and the plain loop
    // read the same vertices whatever order the benchmarks run in.
    static const zyn::resources::Mesh* mesh = [] {
        auto* built = new zyn::resources::Mesh;
        for (int32_t y = 0; y < kGridSide; ++y) {
            for (int32_t x = 0; x < kGridSide; ++x) {
                const zyn::core::Vec3 p{static_cast<float>(x), static_cast<float>(y),
                                        static_cast<float>((x * y) % 7) * 0.1f};
                // Rest and current position start equal; plain_pack reads the current one.
                built->positions.push_back({p, p});
                zyn::resources::MeshVertex vertex;
                // Taken after the push, so it names the position just added: x = 3, y = 1 gives
                // 243. Each vertex has its own position here, and its index equals the vertex's
                // own.
                vertex.position_index = static_cast<uint16_t>(built->positions.size() - 1);
                vertex.normal = vertex.current_normal = zyn::core::Vec3{0.0f, 0.0f, 1.0f};
                vertex.tangent = zyn::core::Vec3{1.0f, 0.0f, 0.0f};
                vertex.binormal = zyn::core::Vec3{0.0f, -1.0f, 0.0f};
                vertex.uv[0] = static_cast<float>(x) / kGridSide;
                vertex.uv[1] = static_cast<float>(y) / kGridSide;
                // The low part reaches at most 239 * 977 + 239 = 233,742, which stays under 24
                // bits and leaves the top byte at FF. As y is below 977, no two vertices share a
                // color.
                vertex.color = 0xFF000000u | static_cast<uint32_t>(x * 977 + y);
                built->vertices.push_back(vertex);
                zyn::resources::SkinningData skin;
                for (int i = 0; i < 4; ++i) {
                    // Bone numbers wrap at 64, so x = 62 gets bones 62, 63, 0 and 1. The float
                    // copies below must hold the same numbers, as plain_pack writes its bones from
                    // those; the four weights add up to 1.
                    skin.bones[i] = static_cast<uint8_t>((x + i) % 64);
                    skin.bone_numbers[i] = static_cast<float>(skin.bones[i]);
                    skin.weights[i] = 0.25f;
                }
                // Skinning runs parallel to the vertices, one entry each in the same order;
                // plain_pack looks it up by vertex number, not by position index.
                built->skinning.push_back(skin);
            }
        }
        return built;
    }();
    return *mesh;
}

// Bytes one packing of the grid writes: a 40-byte stride gives 57,600 * 40 = 2,304,000. Buffers
// are sized with it before timing, so no allocation is measured.
size_t packed_bytes(int32_t kind)
{
    return grid_mesh().vertices.size() * static_cast<size_t>(zyn::resources::vertex_layout(kind).stride);
}

void BM_PackVertices(benchmark::State& state)
{
    const int32_t kind = static_cast<int32_t>(state.range(0));
    // Casting away const is legal because the mesh object itself was created non-const.
    zyn::resources::Mesh& mesh = const_cast<zyn::resources::Mesh&>(grid_mesh());
    std::vector<uint8_t> target(packed_bytes(kind));
    for (auto _ : state) {
        mesh.fill_vertex_buffer(target.data(), kind, true);
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the written bytes as read, so the stores cannot be dropped as
        // dead.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * target.size()));
    state.SetLabel(zyn::resources::vertex_layout(kind).name);
}
BENCHMARK(BM_PackVertices)->DenseRange(0, zyn::resources::kVertexKindCount - 1)->Unit(benchmark::kMicrosecond);

// The plain loop's records, field by field as the layouts place them.
struct PlainRegular {
    float position[3], normal[3];
    uint32_t color, color2;
    float uv[2];
};
struct PlainNormalMap {
    float position[3], normal[3];
    uint32_t color, color2;
    float uv[2], tangent[3], binormal[3];
};
struct PlainSkinning {
    float position[3], normal[3];
    uint32_t color;
    float uv[2], weights[4], bones[4];
};
struct PlainNormalMapSkinning {
    float position[3], normal[3];
    uint32_t color;
    float uv[2], tangent[3], binormal[3], weights[4], bones[4];
};
// Every field is four bytes wide, so there is no padding: 10, 16, 17 and 23 fields give 40, 64, 68
// and 92 bytes. plain_pack steps through the target by these sizes, so a changed field would shift
// every record after the first.
static_assert(sizeof(PlainRegular) == 40 && sizeof(PlainNormalMap) == 64 && sizeof(PlainSkinning) == 68 &&
                  sizeof(PlainNormalMapSkinning) == 92,
              "the plain records are the layouts' strides");

void copy3(float (&to)[3], const zyn::core::Vec3& from)
{
    to[0] = from.x;
    to[1] = from.y;
    to[2] = from.z;
}

// One loop serves all four records: a requires test on a field the record lacks is false at
// compile time, and that branch is discarded. The target must hold one Record per vertex.
template <class Record>
void plain_pack(const zyn::resources::Mesh& mesh, uint8_t* target)
{
    auto* out = reinterpret_cast<Record*>(target);
    const size_t count = mesh.vertices.size();
    for (size_t i = 0; i < count; ++i) {
        const zyn::resources::MeshVertex& vertex = mesh.vertices[i];
        Record& record = out[i];
        // Only the position goes through the index; the other fields come from the vertex itself
        // or, for skinning, from the same slot i.
        copy3(record.position, mesh.positions[vertex.position_index].current);
        copy3(record.normal, vertex.current_normal);
        record.color = vertex.color;
        record.uv[0] = vertex.uv[0];
        // V is flipped on the way out: row y = 60 has v = 0.25 and is written as 0.75.
        record.uv[1] = 1.0f - vertex.uv[1];
        if constexpr (requires { record.color2; })
            record.color2 = vertex.color2;
        // The tangent test answers for the binormal too, so a record must have both or neither;
        // weights and bones are paired the same way below.
        if constexpr (requires { record.tangent; }) {
            copy3(record.tangent, vertex.tangent);
            copy3(record.binormal, vertex.binormal);
        }
        if constexpr (requires { record.weights; }) {
            const zyn::resources::SkinningData& skin = mesh.skinning[i];
            for (int k = 0; k < 4; ++k) {
                record.weights[k] = skin.weights[k];
                record.bones[k] = skin.bone_numbers[k];
            }
        }
    }
}

void plain_pack_kind(const zyn::resources::Mesh& mesh, int32_t kind, uint8_t* target)
{
    switch (kind) {
    case 0:
        plain_pack<PlainRegular>(mesh, target);
        break;
    case 2:
        plain_pack<PlainSkinning>(mesh, target);
        break;
    case 3:
        plain_pack<PlainNormalMapSkinning>(mesh, target);
        break;
    default:  // the normal-map and special layouts are one record
        plain_pack<PlainNormalMap>(mesh, target);
        break;
    }
}

void BM_PlainPackingLoop(benchmark::State& state)
{
    const int32_t kind = static_cast<int32_t>(state.range(0));
    zyn::resources::Mesh& mesh = const_cast<zyn::resources::Mesh&>(grid_mesh());
    // Both buffers start zeroed, so a byte that neither side writes compares equal.
    std::vector<uint8_t> packed(packed_bytes(kind)), target(packed_bytes(kind));
    mesh.fill_vertex_buffer(packed.data(), kind, true);
    plain_pack_kind(mesh, kind, target.data());
    // The comparison is by bytes, not by float value, so even 0.0 against -0.0 counts as a
    // difference.
    if (packed != target) {
        state.SkipWithError("the plain loop and the packing write different bytes");
        return;
    }
    for (auto _ : state) {
        plain_pack_kind(mesh, kind, target.data());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * target.size()));
    state.SetLabel(zyn::resources::vertex_layout(kind).name);
}
BENCHMARK(BM_PlainPackingLoop)->DenseRange(0, zyn::resources::kVertexKindCount - 1)->Unit(benchmark::kMicrosecond);

// The floor: the same number of bytes copied whole.
void BM_MemcpySameBytes(benchmark::State& state)
{
    const int32_t kind = static_cast<int32_t>(state.range(0));
    // The kind only sets the size here. Both buffers are filled before the loop, so their memory
    // has already been touched when timing starts.
    const std::vector<uint8_t> source(packed_bytes(kind), 0x5A);
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * target.size()));
    state.SetLabel(zyn::resources::vertex_layout(kind).name);
}
BENCHMARK(BM_MemcpySameBytes)->DenseRange(0, zyn::resources::kVertexKindCount - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
