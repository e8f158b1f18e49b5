// The renderer's CPU side on the headless device: a frame of 10,000
// batches (500 static meshes, each drawn 20 times) queued, copied, placed in
// the GPU buffers, sorted and drawn, beside a raw loop over the same
// records: each draw's world matrix made from the same frames, its mesh's
// material and sort key beside it, the records sorted by key and walked in
// that order, reading each one's material and matrix. And the batch sort
// beside std::stable_sort on the same keys.
//
// With materials:16 the meshes share 16 materials (of no shader, so the
// device draws nothing); with materials:0 they have none and no resource
// file is loaded, so every submission asks for the default material, which
// is missing too: it warns once ("Unable to find material default", "Unable
// to find default material") and costs nothing after.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/math/position.h"
#include "graphics/render_device.h"
#include "platform/gfx/headless/headless_graphics.h"
#include "platform/window/window.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/mesh_batch.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"

namespace {

constexpr int32_t kMeshes = 500;
constexpr int32_t kDrawsPerMesh = 20;

struct HeadlessScene {
    std::vector<std::unique_ptr<zyn::resources::Material>> materials;  // outlive the meshes that use them
    zyn::platform::HeadlessGraphicsBackend backend;
    std::unique_ptr<zyn::platform::GraphicsSystem> system;
    zyn::platform::HeadlessWindow window;
    std::vector<std::unique_ptr<zyn::resources::Mesh>> meshes;
    std::vector<zyn::core::Position> frames;

    explicit HeadlessScene(int32_t material_count)
    {
        zyn::platform::GfxResult result;
        system = backend.create_system(false, result);
        zyn::platform::PresentParams params;
        params.windowed = true;
        params.device_window = &window;
        params.back_buffer_count = 1;
        params.enable_auto_depth_stencil = true;  // as the game's device has
        params.auto_depth_stencil_format = zyn::platform::PixelFormat::d24s8;
        std::unique_ptr<zyn::platform::GraphicsDevice> device;
        (void)system->create_device(0, zyn::platform::DeviceType::hal, &window,
                                    zyn::platform::kCreateHardwareVertexProcessing, params, device);
        zyn::graphics::render_device().device = std::move(device);
        zyn::resources::renderer().init();
        zyn::resources::renderer().create_vertex_declarations();
        zyn::resources::renderer().restore_gpu_buffers();
        for (int32_t m = 0; m < material_count; ++m) {
            auto material = std::make_unique<zyn::resources::Material>();
            material->name = zyn::core::EngineString(("bench_material_" + std::to_string(m)).c_str());
            material->sort_id = m;
            materials.push_back(std::move(material));
        }
        const float uv0[2] = {0.0f, 0.0f};
        const float uv1[2] = {1.0f, 1.0f};
        for (int32_t i = 0; i < kMeshes; ++i) {
            auto mesh = std::make_unique<zyn::resources::Mesh>();
            mesh->add_quad(zyn::core::Vec3{0.0f, 0.0f, 0.0f}, zyn::core::Vec3{1.0f + i * 0.01f, 1.0f, 0.0f}, uv0, uv1,
                           0xFFFFFFFF);
            mesh->add_quad(zyn::core::Vec3{0.0f, 0.0f, 1.0f}, zyn::core::Vec3{1.0f, 1.0f + i * 0.01f, 0.0f}, uv0, uv1,
                           0xFFFFFFFF);
            mesh->render_order_base = i % 7;
            if (material_count > 0)
                mesh->set_material(materials[static_cast<size_t>(i % material_count)].get());
            meshes.push_back(std::move(mesh));
        }
        for (int32_t d = 0; d < kDrawsPerMesh; ++d) {
            zyn::core::Position frame;
            frame.origin = zyn::core::Vec4{static_cast<float>(d), 0.0f, 0.0f, 1.0f};
            frames.push_back(frame);
        }
    }
    ~HeadlessScene()
    {
        zyn::resources::renderer().clear_render_lists();
        zyn::resources::renderer().release_renderer_device_objects();
        zyn::graphics::render_device().device.reset();
    }
    void submit(zyn::resources::RenderView& view)
    {
        for (const zyn::core::Position& frame : frames) {
            for (const std::unique_ptr<zyn::resources::Mesh>& mesh : meshes)
                mesh->submit_to_view(view, frame);
        }
    }
};

void RendererFrameOfTenThousandBatches(benchmark::State& state)
{
    HeadlessScene scene(static_cast<int32_t>(state.range(0)));
    zyn::resources::RenderView view;
    for (auto _ : state) {
        zyn::resources::renderer().clear_render_lists();
        scene.submit(view);
        benchmark::DoNotOptimize(zyn::resources::renderer().render_frame());
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(RendererFrameOfTenThousandBatches)->ArgName("materials")->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);

// One draw as the raw loop keeps it.
struct RawRecord {
    const zyn::resources::Material* material = nullptr;
    zyn::core::Matrix4 world;
    uint32_t key = 0;
};

// Anchor: the same draws as raw records (the mesh's placement in each frame
// as a matrix, its material and sort key), sorted by key (ties in draw
// order) and walked in that order.
void AnchorRawSortAndWalk(benchmark::State& state)
{
    HeadlessScene scene(static_cast<int32_t>(state.range(0)));
    zyn::resources::RenderView view;
    zyn::resources::renderer().clear_render_lists();
    scene.submit(view);  // the meshes' sort keys, as the renderer computes them
    (void)zyn::resources::renderer().render_frame();
    std::vector<RawRecord> records(scene.frames.size() * scene.meshes.size());
    std::vector<uint64_t> order(records.size());
    float walked = 0.0f;
    for (auto _ : state) {
        size_t r = 0;
        for (const zyn::core::Position& frame : scene.frames) {
            for (const std::unique_ptr<zyn::resources::Mesh>& mesh : scene.meshes) {
                RawRecord& record = records[r];
                record.world = frame.transform_to_global(mesh->local_frame).to_matrix();
                record.material = mesh->material;
                record.key = mesh->sort_key;
                order[r] = static_cast<uint64_t>(record.key) << 32 | r;
                ++r;
            }
        }
        std::sort(order.begin(), order.end());
        const zyn::resources::Material* current = nullptr;
        for (const uint64_t entry : order) {
            const RawRecord& record = records[entry & 0xFFFFFFFFu];
            if (record.material != current) {
                current = record.material;
                walked += current ? static_cast<float>(current->sort_id) : 0.0f;
            }
            walked += record.world.m[3][0];
        }
        benchmark::DoNotOptimize(walked);
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(AnchorRawSortAndWalk)->ArgName("materials")->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);

// The same 10,000 batches in the order submission leaves them.
struct SortInput {
    std::vector<zyn::resources::Mesh> meshes;
    std::vector<zyn::resources::MeshBatch> records;
    std::vector<zyn::resources::MeshBatch*> batches;
    SortInput() : meshes(kMeshes), records(kMeshes * kDrawsPerMesh)
    {
        for (int32_t i = 0; i < kMeshes; ++i) {
            meshes[static_cast<size_t>(i)].sort_key = static_cast<uint32_t>((i * 2654435761u) >> 20);
            meshes[static_cast<size_t>(i)].sort_key_valid = true;
        }
        for (size_t r = 0; r < records.size(); ++r) {
            records[r].mesh = &meshes[r % meshes.size()];
            batches.push_back(&records[r]);
        }
    }
};

void BatchSort(benchmark::State& state)
{
    SortInput input;
    std::vector<zyn::resources::MeshBatch*> work;
    std::vector<zyn::resources::BatchSortEntry> scratch;
    for (auto _ : state) {
        work = input.batches;
        zyn::resources::sort_batches(work, scratch);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(input.batches.size()));
}
BENCHMARK(BatchSort);

void AnchorStdStableSort(benchmark::State& state)
{
    SortInput input;
    std::vector<zyn::resources::MeshBatch*> work;
    for (auto _ : state) {
        work = input.batches;
        std::stable_sort(work.begin(), work.end(), zyn::resources::compare_batches);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(input.batches.size()));
}
BENCHMARK(AnchorStdStableSort);

}  // namespace
