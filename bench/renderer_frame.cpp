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

#include "core/position.h"
#include "graphics/render_device.h"
#include "platform/gfx/headless_graphics.h"
#include "platform/window/window.h"
#include "resources/mesh.h"
#include "resources/mesh_batch.h"
#include "resources/render_view.h"
#include "resources/renderer.h"

namespace {

constexpr int32_t kMeshes = 500;
constexpr int32_t kDrawsPerMesh = 20;

struct HeadlessScene {
    platform::HeadlessGraphicsBackend backend;
    std::unique_ptr<platform::GraphicsSystem> system;
    platform::HeadlessWindow window;
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<Position> frames;

    HeadlessScene()
    {
        platform::GfxResult result;
        system = backend.create_system(false, result);
        platform::PresentParams params;
        params.windowed = true;
        params.device_window = &window;
        params.back_buffer_count = 1;
        params.enable_auto_depth_stencil = true;  // as the game's device has
        params.auto_depth_stencil_format = platform::PixelFormat::d24s8;
        std::unique_ptr<platform::GraphicsDevice> device;
        (void)system->create_device(0, platform::DeviceType::hal, &window, platform::kCreateHardwareVertexProcessing,
                                    params, device);
        render_device().device = std::move(device);
        renderer().init();
        renderer().create_vertex_declarations();
        renderer().restore_gpu_buffers();
        const float uv0[2] = {0.0f, 0.0f};
        const float uv1[2] = {1.0f, 1.0f};
        for (int32_t i = 0; i < kMeshes; ++i) {
            auto mesh = std::make_unique<Mesh>();
            mesh->add_quad(Vec3{0.0f, 0.0f, 0.0f}, Vec3{1.0f + i * 0.01f, 1.0f, 0.0f}, uv0, uv1, 0xFFFFFFFF);
            mesh->add_quad(Vec3{0.0f, 0.0f, 1.0f}, Vec3{1.0f, 1.0f + i * 0.01f, 0.0f}, uv0, uv1, 0xFFFFFFFF);
            mesh->render_order_base = i % 7;
            meshes.push_back(std::move(mesh));
        }
        for (int32_t d = 0; d < kDrawsPerMesh; ++d) {
            Position frame;
            frame.origin = Vec4{static_cast<float>(d), 0.0f, 0.0f, 1.0f};
            frames.push_back(frame);
        }
    }
    ~HeadlessScene()
    {
        renderer().clear_render_lists();
        renderer().release_renderer_device_objects();
        render_device().device.reset();
    }
    void submit(RenderView& view)
    {
        for (const Position& frame : frames) {
            for (const std::unique_ptr<Mesh>& mesh : meshes)
                mesh->submit_to_view(view, frame);
        }
    }
};

void RendererFrameOfTenThousandBatches(benchmark::State& state)
{
    HeadlessScene scene;
    RenderView view;
    for (auto _ : state) {
        renderer().clear_render_lists();
        scene.submit(view);
        benchmark::DoNotOptimize(renderer().render_frame());
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(RendererFrameOfTenThousandBatches)->Unit(benchmark::kMillisecond);

// Anchor: writing and copying 10,000 batch pointers, the least a frame of
// that many batches can cost.
void AnchorCopyTenThousandPointers(benchmark::State& state)
{
    std::vector<MeshBatch> records(kMeshes * kDrawsPerMesh);
    std::vector<MeshBatch*> source, target;
    for (MeshBatch& record : records)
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
    std::vector<Mesh> meshes;
    std::vector<MeshBatch> records;
    std::vector<MeshBatch*> batches;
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
    std::vector<MeshBatch*> work, scratch;
    for (auto _ : state) {
        work = input.batches;
        sort_batches(work, scratch);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(input.batches.size()));
}
BENCHMARK(BatchSort);

void AnchorStdStableSort(benchmark::State& state)
{
    SortInput input;
    std::vector<MeshBatch*> work;
    for (auto _ : state) {
        work = input.batches;
        std::stable_sort(work.begin(), work.end(), compare_batches);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(input.batches.size()));
}
BENCHMARK(AnchorStdStableSort);

}  // namespace
