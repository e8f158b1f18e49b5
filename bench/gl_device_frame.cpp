// Frame time of the OpenGL device on EGL (Mesa's llvmpipe here) for a scene
// of 10,000 small meshes (cubes of 12 triangles): unbatched, one draw a mesh
// with its matrix sent through the effect, and batched, every cube moved
// into one vertex buffer and drawn at once. The ratio of the two is the
// figure. The outside anchor is the unbatched loop in plain GL calls on a
// context of its own (the driver's cost without our layer). Every frame
// ends with the back buffer read back, so the drawing is finished inside
// the timing.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/effect.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_graphics.h"
#include "platform/gfx/graphics_device.h"

using namespace platform;

namespace {

constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
constexpr int kMeshes = 10000;
constexpr int kGrid = 100;  // 100 x 100 cubes
constexpr float kCubeHalf = 0.004f;

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

const std::vector<Vertex>& cube_vertices()
{
    static const std::vector<Vertex> vertices = [] {
        std::vector<Vertex> out;
        for (int i = 0; i < 8; ++i) {
            out.push_back(Vertex{(i & 1) ? kCubeHalf : -kCubeHalf, (i & 2) ? kCubeHalf : -kCubeHalf,
                                 (i & 4) ? kCubeHalf : -kCubeHalf, 0xFF000000u | (0x202020u * static_cast<uint32_t>(i)),
                                 0, 0});
        }
        return out;
    }();
    return vertices;
}

const std::vector<uint16_t>& cube_indices()
{
    static const std::vector<uint16_t> indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return indices;
}

// Where mesh i stands: a grid over the picture, at depth 0.5.
void mesh_offset(int i, float& x, float& y)
{
    x = -0.99f + 1.98f * static_cast<float>(i % kGrid) / (kGrid - 1);
    y = -0.99f + 1.98f * static_cast<float>(i / kGrid) / (kGrid - 1);
}

// A translation for row vectors: the offset in the last row.
void translation(float x, float y, float out[16])
{
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0.5f, 1};
    std::memcpy(out, matrix, sizeof matrix);
}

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
    EffectHandle matrix = 0;
    SurfaceId back = 0;
    std::string error;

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
        params.enable_auto_depth_stencil = true;
        params.auto_depth_stencil_format = PixelFormat::d24s8;
        if (!system || system->create_device_ex(0, DeviceType::hal, nullptr, 0, params, nullptr, device) != GfxResult::ok) {
            error = "no OpenGL device: " + backend->last_error();
            return false;
        }
        const std::string path = "/tmp/zyn_bench_gl_effect.fxo";
        std::ofstream(path) << "zyn2_effect 1\ntechnique simple_shader\nparameter float4x4 matWorldViewProj\n";
        std::string errors;
        if (device->create_effect_from_file(path, {}, 0, effect, errors) != GfxResult::ok) {
            error = errors;
            return false;
        }
        matrix = effect->get_parameter_by_name("matWorldViewProj");
        const std::vector<VertexElement> elements = {
            {0, 0, VertexElementType::float3, 0, VertexElementUsage::position, 0},
            {0, 12, VertexElementType::color, 0, VertexElementUsage::color, 0},
            {0, 16, VertexElementType::float2, 0, VertexElementUsage::texcoord, 0},
        };
        (void)device->create_vertex_declaration(elements, layout);
        std::vector<Vertex> all;
        std::vector<uint32_t> all_indices;
        for (int i = 0; i < kMeshes; ++i) {
            float x = 0;
            float y = 0;
            mesh_offset(i, x, y);
            for (uint16_t index : cube_indices())
                all_indices.push_back(static_cast<uint32_t>(all.size()) + index);
            for (Vertex v : cube_vertices()) {
                v.x += x;
                v.y += y;
                v.z += 0.5f;
                all.push_back(v);
            }
        }
        const uint32_t vertex_bytes = static_cast<uint32_t>(sizeof(Vertex));
        (void)device->create_vertex_buffer(BufferDesc{8 * vertex_bytes, kUsageWriteOnly, MemoryPool::managed}, cube);
        (void)device->create_index_buffer(BufferDesc{36 * 2, kUsageWriteOnly, MemoryPool::managed, PixelFormat::index16},
                                          cube_index);
        (void)device->create_vertex_buffer(
            BufferDesc{static_cast<uint32_t>(all.size()) * vertex_bytes, kUsageWriteOnly, MemoryPool::managed}, batch);
        (void)device->create_index_buffer(BufferDesc{static_cast<uint32_t>(all_indices.size()) * 4, kUsageWriteOnly,
                                                     MemoryPool::managed, PixelFormat::index32},
                                          batch_index);
        if (!fill(false, cube, cube_vertices()) || !fill(true, cube_index, cube_indices()) || !fill(false, batch, all) ||
            !fill(true, batch_index, all_indices)) {
            error = "buffers could not be filled";
            return false;
        }
        return device->get_back_buffer(0, back) == GfxResult::ok;
    }

    ~Scene()
    {
        if (!device)
            return;
        for (VertexBufferId id : {cube, batch})
            device->release_vertex_buffer(id);
        for (IndexBufferId id : {cube_index, batch_index})
            device->release_index_buffer(id);
        device->release_vertex_declaration(layout);
        device->release_surface(back);
        effect.reset();
    }

    void frame(bool batched, std::vector<uint8_t>& pixels)
    {
        (void)device->clear(kClearTarget | kClearZBuffer, 0xFF203040, 1.0f, 0);
        (void)device->begin_scene();
        (void)device->set_vertex_declaration(layout);
        (void)effect->set_technique(effect->get_technique_by_name("simple_shader"));
        uint32_t passes = 0;
        (void)effect->begin(0, passes);
        if (batched) {
            float identity[16];
            translation(0, 0, identity);
            identity[14] = 0;
            (void)effect->set_floats(matrix, identity, 16);
            (void)effect->begin_pass(0);
            (void)device->set_stream_source(0, batch, 0, sizeof(Vertex));
            (void)device->set_indices(batch_index);
            (void)device->draw_indexed_primitive(PrimitiveType::triangle_list, 0, 0, 8 * kMeshes, 0, 12 * kMeshes);
        } else {
            (void)effect->begin_pass(0);
            (void)device->set_stream_source(0, cube, 0, sizeof(Vertex));
            (void)device->set_indices(cube_index);
            for (int i = 0; i < kMeshes; ++i) {
                float x = 0;
                float y = 0;
                mesh_offset(i, x, y);
                float world[16];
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

void run_scene(benchmark::State& state, bool batched)
{
    Scene scene;
    if (!scene.build()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        scene.frame(batched, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["draws"] = batched ? 1 : kMeshes;
}

void BM_GlDeviceUnbatched(benchmark::State& state) { run_scene(state, false); }
void BM_GlDeviceBatched(benchmark::State& state) { run_scene(state, true); }

// The anchor: the same unbatched frame in plain GL on a context of its own.
void BM_PlainGlUnbatched(benchmark::State& state)
{
    std::string error;
    std::unique_ptr<GlContext> context = create_egl_context(error);
    if (!context || !context->make_current()) {
        state.SkipWithError(("no EGL context: " + error).c_str());
        return;
    }
    const char* vertex_source = "#version 330 core\nin vec3 p; in vec4 c; uniform vec2 o; out vec4 vc;\n"
                                "void main() { gl_Position = vec4(p.xy + o, p.z + 0.5, 1.0); vc = c; }\n";
    const char* fragment_source = "#version 330 core\nin vec4 vc; out vec4 f; void main() { f = vc; }\n";
    const GLuint program = glCreateProgram();
    for (auto [kind, source] : {std::pair{GL_VERTEX_SHADER, vertex_source}, std::pair{GL_FRAGMENT_SHADER, fragment_source}}) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glBindAttribLocation(program, 0, "p");
    glBindAttribLocation(program, 1, "c");
    glLinkProgram(program);
    glUseProgram(program);
    const GLint offset = glGetUniformLocation(program, "o");
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {};
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(2, renderbuffers);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    GLuint vertex_array = 0;
    GLuint buffers[2] = {};
    glGenVertexArrays(1, &vertex_array);
    glBindVertexArray(vertex_array);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, 8 * sizeof(Vertex), cube_vertices().data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 36 * 2, cube_indices().data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (auto _ : state) {
        glClearColor(0.125f, 0.19f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < kMeshes; ++i) {
            float x = 0;
            float y = 0;
            mesh_offset(i, x, y);
            glUniform2f(offset, x, y);
            glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
        }
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["draws"] = kMeshes;
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vertex_array);
    glDeleteRenderbuffers(2, renderbuffers);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteProgram(program);
    context->release_current();
}

}  // namespace

BENCHMARK(BM_GlDeviceUnbatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlDeviceBatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGlUnbatched)->Unit(benchmark::kMillisecond);
