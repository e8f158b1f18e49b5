// Packing a mesh's vertices into each of the five vertex layouts, beside its
// outside anchor in the same run: a plain memcpy of as many bytes as the
// layout writes. Packing gathers positions by index and writes fields at
// fixed offsets, so the copy of the finished bytes is the floor it can
// approach.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "resources/meshes/mesh.h"
#include "resources/meshes/vertex_layouts.h"

namespace {

constexpr int32_t kGridSide = 240;  // 57,600 vertices: a large mesh, under the 16-bit limit

// A grid of shared positions, skinned to four bones, with tangents: every
// field of every layout has data.
const zyn::resources::Mesh& grid_mesh()
{
    static const zyn::resources::Mesh* mesh = [] {
        auto* built = new zyn::resources::Mesh;
        for (int32_t y = 0; y < kGridSide; ++y) {
            for (int32_t x = 0; x < kGridSide; ++x) {
                const zyn::core::Vec3 p{static_cast<float>(x), static_cast<float>(y),
                                        static_cast<float>((x * y) % 7) * 0.1f};
                built->positions.push_back({p, p});
                zyn::resources::MeshVertex vertex;
                vertex.position_index = static_cast<uint16_t>(built->positions.size() - 1);
                vertex.normal = vertex.current_normal = zyn::core::Vec3{0.0f, 0.0f, 1.0f};
                vertex.tangent = zyn::core::Vec3{1.0f, 0.0f, 0.0f};
                vertex.binormal = zyn::core::Vec3{0.0f, -1.0f, 0.0f};
                vertex.uv[0] = static_cast<float>(x) / kGridSide;
                vertex.uv[1] = static_cast<float>(y) / kGridSide;
                vertex.color = 0xFF000000u | static_cast<uint32_t>(x * 977 + y);
                built->vertices.push_back(vertex);
                zyn::resources::SkinningData skin;
                for (int i = 0; i < 4; ++i) {
                    skin.bones[i] = static_cast<uint8_t>((x + i) % 64);
                    skin.bone_numbers[i] = static_cast<float>(skin.bones[i]);
                    skin.weights[i] = 0.25f;
                }
                built->skinning.push_back(skin);
            }
        }
        return built;
    }();
    return *mesh;
}

size_t packed_bytes(int32_t kind)
{
    return grid_mesh().vertices.size() * static_cast<size_t>(zyn::resources::vertex_layout(kind).stride);
}

void BM_PackVertices(benchmark::State& state)
{
    const int32_t kind = static_cast<int32_t>(state.range(0));
    zyn::resources::Mesh& mesh = const_cast<zyn::resources::Mesh&>(grid_mesh());
    std::vector<uint8_t> target(packed_bytes(kind));
    for (auto _ : state) {
        mesh.fill_vertex_buffer(target.data(), kind, true);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * target.size()));
    state.SetLabel(zyn::resources::vertex_layout(kind).name);
}
BENCHMARK(BM_PackVertices)->DenseRange(0, zyn::resources::kVertexKindCount - 1)->Unit(benchmark::kMicrosecond);

// The anchor: the same number of bytes copied whole.
void BM_MemcpySameBytes(benchmark::State& state)
{
    const int32_t kind = static_cast<int32_t>(state.range(0));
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
