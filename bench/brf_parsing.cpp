// Resource-file parsing on a large generated .brf, beside its floor in the
// same run: one plain read of the same file into memory, the least any
// reader of it must do. Parsing reads the file too, so half the floor's
// throughput means parsing costs no more than reading.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "generated_file.h"
#include "platform/fs/file_system.h"
#include "resources/files/resource_file_writer.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"

namespace {

constexpr int32_t kMeshes = 48;
constexpr int32_t kGridSide = 48;  // positions per side of a mesh's grid: 2304 vertices, 4418 faces

// A grid mesh of the size of a detailed prop, in the layout files carry today
// (version 1, tangents stored, one uv pair).
void write_mesh(zyn::resources::ResourceFileWriter& writer, int32_t index)
{
    zyn::resources::Mesh mesh;
    mesh.name = zyn::core::EngineString::format("bench_mesh_%d", index);
    mesh.flags = zyn::resources::kMeshVertexTangents | zyn::resources::kMeshNoSecondUv;
    mesh.material_name = zyn::core::EngineString::format("bench_material_%d", index % 16);
    for (int32_t y = 0; y < kGridSide; ++y) {
        for (int32_t x = 0; x < kGridSide; ++x) {
            const zyn::core::Vec3 p{static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>((x * y) % 7) * 0.1f};
            mesh.positions.push_back({p, p});
            zyn::resources::MeshVertex vertex;
            vertex.position_index = static_cast<uint16_t>(mesh.positions.size() - 1);
            vertex.color = 0xFF000000u | static_cast<uint32_t>(index * 977 + x * 31 + y);
            vertex.normal = {0.0f, 0.0f, 1.0f};
            vertex.tangent = {1.0f, 0.0f, 0.0f};
            vertex.binormal = {0.0f, 1.0f, 0.0f};
            vertex.uv[0] = static_cast<float>(x) / kGridSide;
            vertex.uv[1] = static_cast<float>(y) / kGridSide;
            mesh.vertices.push_back(vertex);
        }
    }
    for (int32_t y = 0; y + 1 < kGridSide; ++y) {
        for (int32_t x = 0; x + 1 < kGridSide; ++x) {
            const auto corner = [](int32_t cx, int32_t cy) { return static_cast<uint16_t>(cy * kGridSide + cx); };
            mesh.faces.push_back({{corner(x, y), corner(x + 1, y), corner(x + 1, y + 1)}});
            mesh.faces.push_back({{corner(x, y), corner(x + 1, y + 1), corner(x, y + 1)}});
        }
    }
    mesh.transfer(writer, 1);
}

// Sixteen textures, sixteen materials and the meshes, in one file.
std::string generated_brf()
{
    zyn::resources::ResourceFileWriter writer;
    writer.string("rfver ");
    writer.i32(1);
    writer.string("texture");
    writer.i32(16);
    for (int32_t i = 0; i < 16; ++i) {
        zyn::resources::Texture texture;
        texture.name = zyn::core::EngineString::format("bench_texture_%d.dds", i);
        texture.transfer(writer);
    }
    writer.string("material");
    writer.i32(16);
    for (int32_t i = 0; i < 16; ++i) {
        zyn::resources::Material material;
        material.name = zyn::core::EngineString::format("bench_material_%d", i);
        material.shader_name = "diffuse";
        for (zyn::core::EngineString& texture : material.texture_names)
            texture = "none";
        material.texture_names[0] = zyn::core::EngineString::format("bench_texture_%d", i);
        material.transfer(writer);
    }
    writer.string("mesh");
    writer.i32(kMeshes);
    for (int32_t i = 0; i < kMeshes; ++i)
        write_mesh(writer, i);
    writer.string("end");
    return writer.bytes();
}

const GeneratedFile& generated_file()
{
    static const GeneratedFile file("bench_props.brf", generated_brf());
    return file;
}

// The floor: the whole file into memory, as the parser's own read does.
void BM_PlainReadOfTheFile(benchmark::State& state)
{
    const GeneratedFile& file = generated_file();
    for (auto _ : state) {
        std::optional<std::string> bytes = zyn::platform::read_file(file.path());
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_PlainReadOfTheFile)->Unit(benchmark::kMillisecond);

// Reading and parsing: every record checked and filed in a fresh manager
// (its destruction left out of the time).
void BM_BrfParsing(benchmark::State& state)
{
    const GeneratedFile& file = generated_file();
    const zyn::core::EngineString path(file.path().c_str());
    for (auto _ : state) {
        auto manager = std::make_unique<zyn::resources::ResourceManager>();
        std::optional<std::string> bytes = zyn::platform::read_file(file.path());
        zyn::core::EngineString error;
        const bool ok = manager->read_resource_file(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                                                    path, error);
        if (!ok || manager->meshes.size() != kMeshes)
            state.SkipWithError(error.c_str());
        state.PauseTiming();
        manager.reset();
        bytes.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_BrfParsing)->Unit(benchmark::kMillisecond);

}  // namespace
