// Frame time of the OpenGL device on EGL (Mesa's llvmpipe here) for a scene
// of 10,000 small meshes (cubes of 12 triangles): unbatched, one draw a mesh
// with its matrix sent through the effect; batched, every cube moved into
// one vertex buffer and drawn at once; instanced, one draw of the cube with
// an instance record per cube on a second stream. Each has its outside
// anchor: the same frame in plain GL calls on a context of its own
// (gl_cube_grid.h: the same program, layout, states, uploads and draws),
// so ours / plain is our layer's cost. Every frame ends with the back
// buffer read back, so the drawing is finished inside the timing. The CPU
// time of the unbatched frame less the batched one, over the cubes, is the
// cost of a draw.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gl_cube_grid.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gl/gl_context.h"
#include "platform/gfx/gl/gl_graphics.h"
#include "platform/gfx/graphics_device.h"

using namespace zyn::platform;
using namespace gl_bench;

namespace {

// Measures one frame of the cube scene through the project's device layer, next to the plain GL
// frame of the same drawing. run_scene makes a Scene, calls build once, draws one untimed frame,
// then times frame in the benchmark loop. build creates the device, the effect and the buffers of
// all three drawings whichever one is measured, so the setup is the same for each. frame then uses
// only the handles and ids kept here, and the destructor gives them back while the device still
// exists. frame must not run unless build returned true.
struct Scene {
    std::unique_ptr<GlGraphicsBackend> backend;
    std::unique_ptr<GraphicsSystem> system;
    std::unique_ptr<GraphicsDevice> device;
    std::unique_ptr<Effect> effect;
    VertexDeclarationId layout = 0;
    VertexBufferId cube = 0;
    IndexBufferId cube_index = 0;
    VertexBufferId batch = 0;
    IndexBufferId batch_index = 0;
    // The elements of `layout` followed by four more read from stream 1, so the cube's own
    // vertices serve both layouts.
    VertexDeclarationId instanced_layout = 0;
    VertexBufferId instances = 0;
    // Set by the unbatched and batched drawings; the instanced one sets view_projection instead.
    EffectHandle matrix = 0;
    EffectHandle view_projection = 0;
    SurfaceId back = 0;
    // Why build returned false; run_scene passes it on as the skip message.
    std::string error;

    // Copies the whole vector into a buffer that must already exist and hold at least data.size()
    // * sizeof(T) bytes, since the size is not checked here. `index` picks the index or the vertex
    // pair of lock and unlock calls. False means that either call failed; after a failed lock
    // nothing is copied.
    template <class T>
    bool fill(bool index, uint32_t id, const std::vector<T>& data)
    {
        void* bytes = nullptr;
        const GfxResult locked = index ? device->lock_index_buffer(id, 0, 0, 0, bytes)
                                       : device->lock_vertex_buffer(id, 0, 0, 0, bytes);
        if (locked != GfxResult::ok)
            return false;
        std::memcpy(bytes, data.data(), data.size() * sizeof(T));
        return (index ? device->unlock_index_buffer(id) : device->unlock_vertex_buffer(id)) == GfxResult::ok;
    }

    // Works from the backend down to the filled buffers, as each step needs the one before. It may
    // stop halfway: the ids not reached stay 0, and the destructor still runs on what was made.
    bool build()
    {
        if (!egl_available(error))
            return false;
        backend = std::make_unique<GlGraphicsBackend>(GlSurfaceKind::offscreen);
        GfxResult result = GfxResult::ok;
        system = backend->create_system(true, result);
        PresentParams params;
        params.windowed = true;
        params.back_buffer_width = kWidth;
        params.back_buffer_height = kHeight;
        params.back_buffer_format = PixelFormat::x8r8g8b8;
        // frame clears depth together with colour, so the device needs a depth buffer.
        params.enable_auto_depth_stencil = true;
        params.auto_depth_stencil_format = PixelFormat::d24s8;
        // The null test comes first because a missing system cannot be asked for a device.
        if (!system ||
            system->create_device_ex(0, DeviceType::hal, nullptr, 0, params, nullptr, device) != GfxResult::ok) {
            error = "no OpenGL device: " + backend->last_error();
            return false;
        }
        const std::string path = "/tmp/zyn_bench_gl_effect.fxo";
        // The stream is a temporary that ends with this statement, so the text is flushed and the
        // file closed before the effect is loaded from it below.
        std::ofstream(path) << "zyn2_effect 1\ntechnique simple_shader\nparameter float4x4 matWorldViewProj\n"
                               "parameter float4x4 matViewProj\n";
        std::string errors;
        if (device->create_effect_from_file(path, {}, 0, effect, errors) != GfxResult::ok) {
            error = errors;
            return false;
        }
        matrix = effect->get_parameter_by_name("matWorldViewProj");
        view_projection = effect->get_parameter_by_name("matViewProj");
        // Byte offsets within a Vertex: position fills 0 to 11, the four-byte colour 12 to 15 and
        // the texture coordinates 16 to 23. They must follow the struct's real layout.
        std::vector<VertexElement> elements = {
            {0, 0, VertexElementType::float3, 0, VertexElementUsage::position, 0},
            {0, 12, VertexElementType::color, 0, VertexElementUsage::color, 0},
            {0, 16, VertexElementType::float2, 0, VertexElementUsage::texcoord, 0},
        };
        (void)device->create_vertex_declaration(elements, layout);
        // An instance's origin and axes as texture coordinates 1..4 of stream 1.
        for (uint8_t i = 0; i < 4; ++i) {
            // Each step adds three floats: i = 2 gives offset 24 and texture coordinate 3. The
            // last element ends at byte 48, which an instance record must cover.
            elements.push_back({1, static_cast<uint16_t>(12 * i), VertexElementType::float3, 0,
                                VertexElementUsage::texcoord, static_cast<uint8_t>(1 + i)});
        }
        (void)device->create_vertex_declaration(elements, instanced_layout);
        std::vector<Vertex> all;
        // 32-bit, because 10,000 cubes of 8 vertices make 80,000, more than a 16-bit index can
        // reach. The single cube keeps 16-bit indices.
        std::vector<uint32_t> all_indices;
        batched_cubes(all, all_indices);
        const std::vector<float> records = cube_instance_records();
        (void)device->create_vertex_buffer(BufferDesc{static_cast<uint32_t>(records.size() * sizeof(float)),
                                                      kUsageWriteOnly, MemoryPool::managed},
                                           instances);
        const uint32_t vertex_bytes = static_cast<uint32_t>(sizeof(Vertex));
        (void)device->create_vertex_buffer(BufferDesc{8 * vertex_bytes, kUsageWriteOnly, MemoryPool::managed}, cube);
        (void)device->create_index_buffer(BufferDesc{36 * 2, kUsageWriteOnly, MemoryPool::managed,
                                                     PixelFormat::index16},
                                          cube_index);
        (void)device->create_vertex_buffer(BufferDesc{static_cast<uint32_t>(all.size()) * vertex_bytes, kUsageWriteOnly,
                                                      MemoryPool::managed},
                                           batch);
        (void)device->create_index_buffer(BufferDesc{static_cast<uint32_t>(all_indices.size()) * 4, kUsageWriteOnly,
                                                     MemoryPool::managed, PixelFormat::index32},
                                          batch_index);
        // The cube's buffers were sized by hand for 8 vertices and 36 two-byte indices (72 bytes),
        // so cube_vertices and cube_indices must not return more. The other sizes come from the
        // vectors copied here.
        if (!fill(false, cube, cube_vertices()) || !fill(true, cube_index, cube_indices()) ||
            !fill(false, batch, all) || !fill(true, batch_index, all_indices) || !fill(false, instances, records)) {
            error = "buffers could not be filled";
            return false;
        }
        // Held for the scene's whole life, so that frames read back without fetching the surface
        // again.
        return device->get_back_buffer(0, back) == GfxResult::ok;
    }

    // Without a device nothing was created that needs releasing. Afterwards the members go in
    // reverse order: device, system, backend.
    ~Scene()
    {
        if (!device)
            return;
        for (VertexBufferId id : {cube, batch, instances})
            device->release_vertex_buffer(id);
        for (IndexBufferId id : {cube_index, batch_index})
            device->release_index_buffer(id);
        device->release_vertex_declaration(layout);
        device->release_vertex_declaration(instanced_layout);
        device->release_surface(back);
        effect.reset();
    }

    // The matrix goes in before begin_pass when one draw serves the whole frame; the unbatched
    // loop changes it inside the open pass and so calls commit_changes before each draw.
    void frame(CubeDrawing drawing, std::vector<uint8_t>& pixels)
    {
        (void)device->clear(kClearTarget | kClearZBuffer, 0xFF203040, 1.0f, 0);
        (void)device->begin_scene();
        const bool instanced = drawing == CubeDrawing::instanced;
        (void)device->set_vertex_declaration(instanced ? instanced_layout : layout);
        (void)effect->set_technique(effect->get_technique_by_name("simple_shader"));
        uint32_t passes = 0;
        (void)effect->begin(0, passes);
        // Batched vertices and instance records already hold each cube's place, so the shared
        // matrix must not move anything: zero offsets cover x and y, and clearing element 14
        // covers z.
        float identity[16];
        translation(0, 0, identity);
        identity[14] = 0;
        // The batched draw spans 8 * kMeshes vertices and 12 * kMeshes triangles, 80,000 and
        // 120,000 here. The instanced one names a single cube, 8 and 12, and takes the repeat
        // count from stream 0's frequency while stream 1 advances one record per instance. Both
        // frequencies and stream 1 are then reset, so the instancing state does not outlast the
        // draw.
        if (drawing == CubeDrawing::batched) {
            (void)effect->set_floats(matrix, identity, 16);
            (void)effect->begin_pass(0);
            (void)device->set_stream_source(0, batch, 0, sizeof(Vertex));
            (void)device->set_indices(batch_index);
            (void)device->draw_indexed_primitive(PrimitiveType::triangle_list, 0, 0, 8 * kMeshes, 0, 12 * kMeshes);
        } else if (instanced) {
            (void)effect->set_floats(view_projection, identity, 16);
            (void)effect->begin_pass(0);
            (void)device->set_stream_source(0, cube, 0, sizeof(Vertex));
            (void)device->set_stream_source_freq(0, kStreamIndexedData | kMeshes);
            (void)device->set_stream_source(1, instances, 0, kInstanceRecordSize);
            (void)device->set_stream_source_freq(1, kStreamInstanceData | 1u);
            (void)device->set_indices(cube_index);
            (void)device->draw_indexed_primitive(PrimitiveType::triangle_list, 0, 0, 8, 0, 12);
            (void)device->set_stream_source_freq(0, 1);
            (void)device->set_stream_source_freq(1, 1);
            (void)device->set_stream_source(1, 0, 0, 0);
        } else {
            (void)effect->begin_pass(0);
            (void)device->set_stream_source(0, cube, 0, sizeof(Vertex));
            (void)device->set_indices(cube_index);
            for (int i = 0; i < kMeshes; ++i) {
                float x = 0;
                float y = 0;
                mesh_offset(i, x, y);
                float world[16];
                // Element 14 stays as translation wrote it, unlike in `identity`.
                translation(x, y, world);
                (void)effect->set_floats(matrix, world, 16);
                (void)effect->commit_changes();
                (void)device->draw_indexed_primitive(PrimitiveType::triangle_list, 0, 0, 8, 0, 12);
            }
        }
        (void)effect->end_pass();
        (void)effect->end();
        (void)device->end_scene();
        (void)device->present();
        (void)device->read_surface(back, pixels);
    }
};

// The library may call this several times while it settles on an iteration count; each call builds
// a new scene, outside the timed loop.
void run_scene(benchmark::State& state, CubeDrawing drawing)
{
    Scene scene;
    if (!scene.build()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    // Kept outside the loop so that frames share one vector.
    std::vector<uint8_t> pixels;
    scene.frame(drawing, pixels);  // the driver compiles its shader variants outside the timing
    for (auto _ : state) {
        scene.frame(drawing, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Draw calls per frame, not a total over the iterations.
    state.counters["draws"] = drawing == CubeDrawing::unbatched ? kMeshes : 1;
    state.counters["meshes"] = kMeshes;
}

void BM_GlDeviceUnbatched(benchmark::State& state) { run_scene(state, CubeDrawing::unbatched); }
void BM_GlDeviceBatched(benchmark::State& state) { run_scene(state, CubeDrawing::batched); }
void BM_GlDeviceInstanced(benchmark::State& state) { run_scene(state, CubeDrawing::instanced); }
void BM_PlainGlUnbatched(benchmark::State& state) { plain_gl_frames(state, CubeDrawing::unbatched); }
void BM_PlainGlBatched(benchmark::State& state) { plain_gl_frames(state, CubeDrawing::batched); }
void BM_PlainGlInstanced(benchmark::State& state) { plain_gl_frames(state, CubeDrawing::instanced); }

}  // namespace

// Each device benchmark is registered just before its plain GL counterpart, so the two times to
// divide stand together in the report. For the cost of a draw, take CPU times: if unbatched took
// 30 ms and batched 10 ms, 20 ms over 10,000 cubes would be 2 microseconds each.
BENCHMARK(BM_GlDeviceUnbatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGlUnbatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlDeviceBatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGlBatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlDeviceInstanced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGlInstanced)->Unit(benchmark::kMillisecond);
