// The renderer's CPU side on the headless device: a frame of 10,000
// batches (500 static meshes, each drawn 20 times) queued, copied, placed in
// the GPU buffers, sorted and drawn, beside a plain copy of the frame's
// batch pointers as the anchor. And the batch sort beside std::stable_sort
// on the same keys.
//
// The meshes have no material and no resource file is loaded: every
// submission falls back to the default material, which is missing too, and
// so repeats its two once-only warnings ("Unable to find material default",
// "Unable to find default material"). What a warning repeated every frame
// costs is part of the frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/math/position.h"
#include "graphics/render_device.h"
#include "platform/gfx/headless/headless_graphics.h"
#include "platform/window/window.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/mesh_batch.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"

namespace {

constexpr int32_t kMeshes = 500;
constexpr int32_t kDrawsPerMesh = 20;

struct HeadlessScene {
    zyn::platform::HeadlessGraphicsBackend backend;
    std::unique_ptr<zyn::platform::GraphicsSystem> system;
    zyn::platform::HeadlessWindow window;
    std::vector<std::unique_ptr<zyn::resources::Mesh>> meshes;
    std::vector<zyn::core::Position> frames;

    HeadlessScene()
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
        const float uv0[2] = {0.0f, 0.0f};
        const float uv1[2] = {1.0f, 1.0f};
        for (int32_t i = 0; i < kMeshes; ++i) {
            auto mesh = std::make_unique<zyn::resources::Mesh>();
            mesh->add_quad(zyn::core::Vec3{0.0f, 0.0f, 0.0f}, zyn::core::Vec3{1.0f + i * 0.01f, 1.0f, 0.0f}, uv0, uv1,
                           0xFFFFFFFF);
            mesh->add_quad(zyn::core::Vec3{0.0f, 0.0f, 1.0f}, zyn::core::Vec3{1.0f, 1.0f + i * 0.01f, 0.0f}, uv0, uv1,
                           0xFFFFFFFF);
            mesh->render_order_base = i % 7;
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
    HeadlessScene scene;
    zyn::resources::RenderView view;
    for (auto _ : state) {
        zyn::resources::renderer().clear_render_lists();
        scene.submit(view);
        benchmark::DoNotOptimize(zyn::resources::renderer().render_frame());
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(RendererFrameOfTenThousandBatches)->Unit(benchmark::kMillisecond);

// Anchor: writing and copying 10,000 batch pointers, the least a frame of
// that many batches can cost.
void AnchorCopyTenThousandPointers(benchmark::State& state)
{
    std::vector<zyn::resources::MeshBatch> records(kMeshes * kDrawsPerMesh);
    std::vector<zyn::resources::MeshBatch*> source, target;
    for (zyn::resources::MeshBatch& record : records)
        source.push_back(&record);
    for (auto _ : state) {
        target.assign(source.begin(), source.end());
        benchmark::DoNotOptimize(target.data());
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(AnchorCopyTenThousandPointers)->Unit(benchmark::kMillisecond);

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
