// Frame time of the renderer on the OpenGL device (EGL, Mesa's llvmpipe
// here) for the 10,000-cube scene of gl_cube_grid.h: each frame submits the
// cubes to the main view, Renderer::render_frame draws them with the game
// folder's main effect, and the back buffer is read back. Unbatched, every
// cube is a batch of its own (10,000 draws); batched, the view is a full
// scene and the cubes' materials are always batched, so they are moved into
// one batch mesh per material (four draws); instanced (the cubes' shader
// has an instanced form and instancing is on), the copies of each cube
// merge into one draw of instance records (four draws). Each has its
// outside anchor in plain GL (gl_cube_grid.h): the same program, the matrix
// uploads of a draw that the program reads, and the same draws.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "brf_description.h"
#include "brf_writer.h"
#include "config/rendering_settings.h"
#include "core/files/current_module.h"
#include "core/math/position.h"
#include "gl_cube_grid.h"
#include "graphics/render_device.h"
#include "platform/gfx/gl/gl_graphics.h"
#include "resources/effects/main_effect.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"

using namespace gl_bench;

namespace {

constexpr int kMaterials = 4;                 // a batch mesh per material stays within 16-bit indices
constexpr float kDistance = 1.5f;             // the grid's distance from the camera
constexpr uint32_t kAlwaysBatched = 0x40000;  // material flag
constexpr uint32_t kNoFog = 0x1;

// The cube of gl_cube_grid.h scaled to lie at kDistance as the anchor's
// lies in clip space, one mesh per material.
enum class Drawing { unbatched, batched, instanced };

constexpr uint32_t kShaderValid = 0x20000000;
constexpr uint32_t kShaderInstanced = 0x2000;

std::string scene_description(Drawing drawing)
{
    std::ostringstream out;
    const uint32_t shader_flags = kShaderValid | (drawing == Drawing::instanced ? kShaderInstanced : 0);
    out << "shader plain\n  flags " << shader_flags << "\n  technique simple_shader\nend\n";
    for (int m = 0; m < kMaterials; ++m)
        out << "material paint" << m << "\n  flags " << (kAlwaysBatched | kNoFog) << "\n  shader plain\nend\n";
    for (int m = 0; m < kMaterials; ++m) {
        out << "mesh cube" << m << "\n  material paint" << m << "\n";
        for (const Vertex& v : cube_vertices())
            out << "  position " << v.x * kDistance << " " << v.y * kDistance << " " << v.z * kDistance << "\n";
        for (size_t i = 0; i < cube_vertices().size(); ++i)
            out << "  vertex " << i << " " << cube_vertices()[i].color << " 0 0 1 0 0\n";
        const std::vector<uint16_t>& indices = cube_indices();
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
            out << "  face " << indices[i] << " " << indices[i + 2] << " " << indices[i + 1] << "\n";
        out << "end\n";
    }
    return out.str();
}

struct RendererScene {
    std::unique_ptr<zyn::platform::GlGraphicsBackend> backend;
    std::unique_ptr<zyn::resources::ResourceManager> manager;
    zyn::config::settings::GraphicsSettings saved_graphics = zyn::config::settings::graphics;
    std::vector<zyn::core::Position> frames;
    std::vector<std::unique_ptr<zyn::resources::Mesh>> cubes;  // the copies the game would draw, one a cube
    zyn::resources::RenderView view;
    std::string error;

    bool build(Drawing drawing)
    {
        const bool batched = drawing == Drawing::batched;
        if (!zyn::platform::egl_available(error))
            return false;
        // The game folder holds the main effect the renderer loads.
        std::filesystem::current_path(std::string(ZYN_SOURCE_DIR) + "/game");
        zyn::core::module_selection().module_path = "Modules\\Sample\\";
        backend = std::make_unique<zyn::platform::GlGraphicsBackend>(zyn::platform::GlSurfaceKind::offscreen);
        zyn::platform::GfxResult result = zyn::platform::GfxResult::ok;
        std::unique_ptr<zyn::platform::GraphicsSystem> system = backend->create_system(true, result);
        zyn::platform::PresentParams params;
        params.windowed = true;
        params.back_buffer_width = kWidth;
        params.back_buffer_height = kHeight;
        params.back_buffer_format = zyn::platform::PixelFormat::x8r8g8b8;
        params.back_buffer_count = 1;
        params.enable_auto_depth_stencil = true;
        params.auto_depth_stencil_format = zyn::platform::PixelFormat::d24s8;
        std::unique_ptr<zyn::platform::GraphicsDevice> device;
        if (!system || system->create_device_ex(0, zyn::platform::DeviceType::hal, nullptr,
                                                zyn::platform::kCreateHardwareVertexProcessing, params, nullptr,
                                                device) != zyn::platform::GfxResult::ok) {
            error = "no OpenGL device: " + backend->last_error();
            return false;
        }
        zyn::graphics::render_device().device = std::move(device);
        zyn::graphics::render_device().device_is_ex = true;
        zyn::graphics::render_device().direct3d = std::move(system);
        zyn::graphics::render_device().init_after_create();
        zyn::config::settings::graphics.bDynamicMeshBatching = batched;
        zyn::config::settings::graphics.bInstancing = drawing == Drawing::instanced;
        zyn::config::settings::graphics.iMaxNumBatchedMeshVertices = 65536 - 8;
        manager = std::make_unique<zyn::resources::ResourceManager>();
        zyn::resources::replace_resource_manager(manager.get());
        BrfDocument document;
        if (!parse_brf_description(scene_description(drawing), "bench", document, error))
            return false;
        const std::string bytes = write_brf(document);
        zyn::core::EngineString message;
        if (!manager->read_resource_file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                         zyn::core::EngineString("bench.brf"), message)) {
            error = message.c_str();
            return false;
        }
        manager->resolve_material_shaders();
        manager->bind_mesh_materials();
        zyn::resources::load_main_effect();
        manager->create_technique_records();
        manager->resolve_shader_techniques();
        zyn::resources::renderer().init();
        zyn::resources::renderer().create_vertex_declarations();
        zyn::resources::renderer().restore_gpu_buffers();
        for (int i = 0; i < kMeshes; ++i) {
            float x = 0;
            float y = 0;
            mesh_offset(i, x, y);
            zyn::core::Position frame;
            frame.origin = zyn::core::Vec4{x * kDistance, y * kDistance, -kDistance, 1.0f};
            frames.push_back(frame);
            const std::string name = "cube" + std::to_string(i % kMaterials);
            cubes.push_back(manager->find_mesh(zyn::core::EngineString(name.c_str()))->create_copy());
        }
        view.is_main_view = true;
        view.viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
        view.flags = zyn::resources::kViewClearColor | zyn::resources::kViewClearDepth;
        view.clear_color = 0xFF203040;
        view.dynamic_lights = batched;  // a full scene takes small meshes into batch meshes
        view.camera.update_frustum();
        return true;
    }

    ~RendererScene()
    {
        zyn::resources::renderer().clear_render_lists();
        cubes.clear();
        zyn::resources::renderer().set_instancing(false);
        zyn::resources::renderer().release_renderer_device_objects();
        zyn::resources::release_effect_state_manager_and_main_effect();
        zyn::resources::replace_resource_manager(nullptr);
        manager.reset();
        zyn::graphics::render_device().free_render_state_objects();
        zyn::graphics::render_device().device.reset();
        zyn::graphics::render_device().direct3d.reset();
        zyn::config::settings::graphics = saved_graphics;
    }

    // One frame; the number of batches it drew.
    int64_t frame(std::vector<uint8_t>& pixels)
    {
        const int64_t before = zyn::resources::renderer().frame_stats().batches;
        zyn::resources::renderer().clear_render_lists();
        for (size_t i = 0; i < cubes.size(); ++i)
            cubes[i]->submit_to_view(view, frames[i]);
        zyn::resources::renderer().queue_view(&view);
        (void)zyn::resources::renderer().render_frame();
        zyn::platform::GraphicsDevice& device = *zyn::graphics::render_device().device;
        zyn::platform::SurfaceId back = 0;
        (void)device.get_back_buffer(0, back);
        (void)device.read_surface(back, pixels);
        device.release_surface(back);
        return zyn::resources::renderer().frame_stats().batches - before;
    }
};

void run_renderer(benchmark::State& state, Drawing drawing)
{
    RendererScene scene;
    if (!scene.build(drawing)) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    std::vector<uint8_t> pixels;
    int64_t batches = scene.frame(pixels);  // the driver compiles its shader variants outside the timing
    for (auto _ : state) {
        batches = scene.frame(pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["batches"] = static_cast<double>(batches);
    // The cubes' pixels of the last frame (not the clear colour): batched
    // and unbatched frames draw the same picture.
    int64_t drawn = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        drawn += (pixels[i] != 0x40 || pixels[i + 1] != 0x30 || pixels[i + 2] != 0x20) ? 1 : 0;
    state.counters["drawn_pixels"] = static_cast<double>(drawn);
}

void BM_GlRendererUnbatched(benchmark::State& state) { run_renderer(state, Drawing::unbatched); }
void BM_GlRendererBatched(benchmark::State& state) { run_renderer(state, Drawing::batched); }
void BM_GlRendererInstanced(benchmark::State& state) { run_renderer(state, Drawing::instanced); }
// The renderer sends a batch's world, world-view and world-view-projection matrices.
void BM_PlainGlUnbatched(benchmark::State& state)
{
    plain_gl_frames(state, CubeDrawing::unbatched, {"matWorld", "matWorldView", "matWorldViewProj"});
}
void BM_PlainGlBatched(benchmark::State& state) { plain_gl_frames(state, CubeDrawing::batched, {}, kMaterials); }
void BM_PlainGlInstanced(benchmark::State& state) { plain_gl_frames(state, CubeDrawing::instanced, {}, kMaterials); }

}  // namespace

BENCHMARK(BM_GlRendererUnbatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGlUnbatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlRendererBatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGlBatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlRendererInstanced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGlInstanced)->Unit(benchmark::kMillisecond);
