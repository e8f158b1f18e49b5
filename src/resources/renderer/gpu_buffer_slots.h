#pragma once
// Where a mesh's vertices and faces sit in the renderer's shared GPU buffers.
// The renderer assigns buffers and ranges each frame; the mesh sets the
// vertex kind, the dynamic flags and the dirty flags. A mesh whose data is
// unchanged and still in place is not written again.

#include <cstdint>

namespace zyn::resources {

struct VertexSlot {
    int32_t kind = 0;  // vertex layout 0..4 (vertex_layouts.h)
    int32_t previous_kind = -1;
    int32_t buffer_index = -1;  // in the renderer's list of buffers of the kind
    int32_t dynamic = 0;        // 1: rewritten every frame into the dynamic buffer
    int32_t previous_buffer_index = -1;
    int32_t previous_dynamic = -1;
    int32_t buffer_generation = 0;
    int32_t device_generation = -1;
    bool dirty = true;  // the data changed since it was written
    int32_t base_vertex = 0;
    uint64_t assigned_in_fill = 0;  // the renderer's fill that gave it a buffer (its count of fills)
};

struct IndexSlot {
    int32_t dynamic = 0;
    int32_t previous_dynamic = -1;
    int32_t buffer_generation = 0;
    int32_t device_generation = -1;
    bool dirty = true;
    int32_t start_index = 0;
    uint64_t assigned_in_fill = 0;  // as VertexSlot's
};

}  // namespace zyn::resources
