#pragma once
// The GL benchmarks' scene: 10,000 small cubes (8 vertices, 12 triangles)
// on a 100 x 100 grid over a 1024 x 768 picture, and the outside anchors
// every GL benchmark runs beside its own: the same frames in plain GL calls
// on an EGL context of its own (the driver's cost without our layers),
// their pixels read back so the drawing is finished inside the timing.
//
// An anchor does the work a device frame does, no less: the same GLSL
// program (the device's own text for the family, so the shading costs the
// same), the same vertex layout, the same clear, depth and cull states set
// once as a plain GL program would, and per draw the same uniform uploads
// and draw call: unbatched a world matrix and a draw per cube, batched one
// draw of every cube from one buffer, instanced one draw of a 48-byte
// instance record per cube.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/gl/gl_context.h"
#include "platform/gfx/gl/gl_program_sources.h"

namespace gl_bench {

using zyn::platform::create_egl_context;
using zyn::platform::GlContext;

constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
constexpr int kMeshes = 10000;
constexpr int kGrid = 100;  // 100 x 100 cubes
constexpr float kCubeHalf = 0.004f;
constexpr uint32_t kInstanceRecordSize = 48;  // origin and three axes, 3 floats each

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

// The cubes' vertices moved to their places, and their indices, as one mesh.
inline void batched_cubes(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices)
{
    for (int i = 0; i < kMeshes; ++i) {
        float x = 0;
        float y = 0;
        mesh_offset(i, x, y);
        for (uint16_t index : cube_indices())
            indices.push_back(static_cast<uint32_t>(vertices.size()) + index);
        for (Vertex v : cube_vertices()) {
            v.x += x;
            v.y += y;
            v.z += 0.5f;
            vertices.push_back(v);
        }
    }
}

// An instance record per cube: its place, then unit axes.
inline std::vector<float> cube_instance_records()
{
    std::vector<float> records;
    for (int i = 0; i < kMeshes; ++i) {
        float x = 0;
        float y = 0;
        mesh_offset(i, x, y);
        const float record[12] = {x, y, 0.5f, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        records.insert(records.end(), record, record + 12);
    }
    return records;
}

enum class CubeDrawing { unbatched, batched, instanced };

// The anchor's frames: `per_draw_matrices` names the matrix uniforms a draw
// of the device's path uploads (those the program has are uploaded here
// too); batched and instanced, the cubes are drawn in `groups` draws of
// equal runs, as the path being measured splits them.
inline void plain_gl_frames(benchmark::State& state, CubeDrawing drawing,
                            const std::vector<const char*>& per_draw_matrices = {"matWorldViewProj"}, int groups = 1)
{
    std::string error;
    std::unique_ptr<GlContext> context = create_egl_context(error);
    if (!context || !context->make_current()) {
        state.SkipWithError(("no EGL context: " + error).c_str());
        return;
    }
    const zyn::platform::GlProgramSource source = zyn::platform::gl_program_source(
        zyn::platform::GlProgramFamily::plain);
    const GLuint program = glCreateProgram();
    const std::pair<GLenum, std::vector<const char*>> stages[] = {
        {GL_VERTEX_SHADER, {source.vertex_common, source.model, source.vertex}},
        {GL_FRAGMENT_SHADER, {source.fragment_common, source.fragment_part, source.fragment}},
    };
    for (const auto& [kind, parts] : stages) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    constexpr GLuint kPosition = 0, kColor = 2, kTexcoord = 3, kInstance = 9;
    glBindAttribLocation(program, kPosition, "zyn_position");
    glBindAttribLocation(program, kColor, "zyn_color");
    glBindAttribLocation(program, kTexcoord, "zyn_texcoord0");
    const char* instance_names[] = {"zyn_instance_origin", "zyn_instance_x", "zyn_instance_y", "zyn_instance_z"};
    for (GLuint i = 0; i < 4; ++i)
        glBindAttribLocation(program, kInstance + i, instance_names[i]);
    glBindFragDataLocation(program, 0, "zyn_out");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        state.SkipWithError("the anchor's program does not link");
        return;
    }
    glUseProgram(program);
    // The device's states as uniforms, set once: no alpha test, no fog, plain colour.
    for (const char* name : {"zyn_alpha_func", "zyn_alpha_ref", "zyn_fog_enable", "zyn_hdr_output"})
        glUniform1i(glGetUniformLocation(program, name), 0);
    glUniform1i(glGetUniformLocation(program, "zyn_instanced"), drawing == CubeDrawing::instanced ? 1 : 0);
    std::vector<GLint> matrices;
    for (const char* name : per_draw_matrices) {
        const GLint location = glGetUniformLocation(program, name);
        if (location >= 0)
            matrices.push_back(location);
    }
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const char* name : {"matWorldViewProj", "matViewProj"})
        glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, identity);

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
    GLuint buffers[3] = {};
    glGenVertexArrays(1, &vertex_array);
    glBindVertexArray(vertex_array);
    glGenBuffers(3, buffers);
    GLsizei index_count = 36;
    GLenum index_type = GL_UNSIGNED_SHORT;
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    if (drawing == CubeDrawing::batched) {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        batched_cubes(vertices, indices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(),
                     GL_STATIC_DRAW);
        index_count = static_cast<GLsizei>(indices.size());
        index_type = GL_UNSIGNED_INT;
    } else {
        glBufferData(GL_ARRAY_BUFFER, 8 * sizeof(Vertex), cube_vertices().data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, 36 * 2, cube_indices().data(), GL_STATIC_DRAW);
    }
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(kColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
    glVertexAttribPointer(kTexcoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
    for (GLuint location : {kPosition, kColor, kTexcoord})
        glEnableVertexAttribArray(location);
    // Instance records of a run start at its first cube's record.
    const auto point_instances = [&](int first_cube) {
        for (GLuint i = 0; i < 4; ++i) {
            const uintptr_t offset = static_cast<uintptr_t>(first_cube) * kInstanceRecordSize + 12 * i;
            glVertexAttribPointer(kInstance + i, 3, GL_FLOAT, GL_FALSE, kInstanceRecordSize,
                                  reinterpret_cast<void*>(offset));
        }
    };
    if (drawing == CubeDrawing::instanced) {
        const std::vector<float> records = cube_instance_records();
        glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(records.size() * sizeof(float)), records.data(),
                     GL_STATIC_DRAW);
        point_instances(0);
        for (GLuint i = 0; i < 4; ++i) {
            glVertexAttribDivisor(kInstance + i, 1);
            glEnableVertexAttribArray(kInstance + i);
        }
    }
    const int run = kMeshes / groups;
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    const auto draw_frame = [&] {
        glClearColor(0.125f, 0.19f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (drawing == CubeDrawing::unbatched) {
            for (int i = 0; i < kMeshes; ++i) {
                float x = 0;
                float y = 0;
                mesh_offset(i, x, y);
                float world[16];
                translation(x, y, world);
                for (const GLint location : matrices)
                    glUniformMatrix4fv(location, 1, GL_FALSE, world);
                // The draw a device's indexed draw makes: with the range of vertices it reads.
                glDrawRangeElementsBaseVertex(GL_TRIANGLES, 0, 7, 36, GL_UNSIGNED_SHORT, nullptr, 0);
            }
        } else if (drawing == CubeDrawing::batched) {
            const GLsizei count = index_count / groups;
            for (int g = 0; g < groups; ++g) {
                const uintptr_t first = static_cast<uintptr_t>(g) * static_cast<uintptr_t>(count) * 4;
                glDrawElements(GL_TRIANGLES, count, index_type, reinterpret_cast<void*>(first));
            }
        } else {
            for (int g = 0; g < groups; ++g) {
                if (groups > 1)
                    point_instances(g * run);
                glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, run);
            }
        }
        glFlush();
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    };
    draw_frame();  // the driver compiles its shader variants outside the timing
    for (auto _ : state) {
        draw_frame();
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["draws"] = drawing == CubeDrawing::unbatched ? kMeshes : groups;
    state.counters["meshes"] = kMeshes;
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &vertex_array);
    glDeleteRenderbuffers(2, renderbuffers);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteProgram(program);
    context->release_current();
}

}  // namespace gl_bench
