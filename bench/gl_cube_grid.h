#pragma once
// The GL benchmarks' scene: 10,000 small cubes (8 vertices, 12 triangles)
// on a 100 x 100 grid over a 1024 x 768 picture, and the outside anchor
// every GL benchmark runs beside its own: the same frame, unbatched, in
// plain GL calls on an EGL context of its own (the driver's cost without
// our layers), its pixels read back so the drawing is finished inside the
// timing.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/gl_context.h"

namespace gl_bench {

using platform::GlContext;
using platform::create_egl_context;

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

inline const std::vector<Vertex>& cube_vertices()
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

inline const std::vector<uint16_t>& cube_indices()
{
    static const std::vector<uint16_t> indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return indices;
}

// Where mesh i stands: a grid over the picture, at depth 0.5.
inline void mesh_offset(int i, float& x, float& y)
{
    x = -0.99f + 1.98f * static_cast<float>(i % kGrid) / (kGrid - 1);
    y = -0.99f + 1.98f * static_cast<float>(i / kGrid) / (kGrid - 1);
}

// A translation for row vectors: the offset in the last row.
inline void translation(float x, float y, float out[16])
{
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0.5f, 1};
    std::memcpy(out, matrix, sizeof matrix);
}

// The anchor: the same unbatched frame in plain GL on a context of its own.
inline void plain_gl_unbatched_frames(benchmark::State& state)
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

}  // namespace gl_bench
