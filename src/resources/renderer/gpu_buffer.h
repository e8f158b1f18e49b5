#pragma once
// The renderer's shared GPU buffers: one list of vertex buffers per vertex
// kind and two index buffers (static, dynamic). A static buffer keeps its
// meshes in place across frames and appends only what is new; a dynamic
// buffer is rewritten every frame with a discard lock. Each buffer counts a
// generation that changes whenever its content is discarded or recreated, so
// a mesh slot that remembers an older generation is written again.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfx_types.h"

namespace zyn::resources {

class Mesh;
struct VertexSlot;
struct IndexSlot;

// What a fill returns besides a device result: the buffer grew, so every
// assignment of the frame must start again. No device call returns it.
constexpr uint32_t kBufferRestart = 0xFFFFFFF0u;

// How often a creation or a lock is tried and how long to wait between
// tries. Tests shorten the waits.
struct BufferRetryPolicy {
    int32_t create_tries = 90;  // after the 20th failure each try shrinks the capacity
    uint32_t create_wait_ms = 100;
    int32_t lock_tries = 90;
    uint32_t lock_wait_ms = 10;
};
BufferRetryPolicy& buffer_retry_policy();

// What both kinds of buffer keep; counts are in elements (vertices or indices).
struct GpuBufferState {
    int32_t committed = 0;  // written and valid on the device
    int32_t generation = 1;
    int32_t device_generation = -1;
    std::string name = "unknown buffer";
    int32_t capacity = 0;
    int32_t dynamic = 2;         // 0 static, 1 dynamic (2 before assignment)
    std::vector<Mesh*> meshes;   // written this frame
    int32_t write_position = 0;  // reserved (static: committed plus pending)
    int32_t frame_count = 0;     // drawn from this buffer this frame

    // Content discarded: generation + 1, counts zero, no meshes.
    void discard_content();
    // The capacity a buffer grown to hold `count` gets: count + max(32, count / 4).
    [[nodiscard]] static int32_t grown_capacity(int32_t count);
};

struct VertexBuffer : GpuBufferState {
    int32_t stride = 0;  // bytes per vertex
    int32_t kind = 0;
    platform::VertexBufferId buffer = 0;
    platform::VertexDeclarationId declaration = 0;
    platform::VertexDeclarationId instanced_declaration = 0;

    // Creates the device buffer, retrying and shrinking; fatal when it never
    // succeeds. `force_dynamic`: dynamic usage even for a static buffer.
    void create(bool force_dynamic, int32_t renderer_device_generation);
    // New capacity a + max(32, a / 4); the content is discarded and the
    // buffer created again.
    void grow(int32_t vertex_count);
    [[nodiscard]] bool must_write(const VertexSlot& slot) const;
    // 0, kBufferRestart or the failing device result.
    uint32_t fill();
    void release_device_buffer();
};

struct IndexBuffer : GpuBufferState {
    platform::IndexBufferId buffer = 0;

    void create(int32_t renderer_device_generation);
    void grow(int32_t index_count);
    [[nodiscard]] bool must_write(const IndexSlot& slot) const;
    uint32_t fill();
    void release_device_buffer();
};

// The system-memory staging area every buffer is converted into before
// the copy to the device; grown to the largest buffer ever created.
std::vector<uint8_t>& buffer_conversion_area();

}  // namespace zyn::resources
