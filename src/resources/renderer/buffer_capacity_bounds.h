#pragma once
// The most a device is asked to hold in one vertex, index or instance
// buffer. The configured capacities ([Graphics] iVertexBufferSize...,
// iIndexBufferSize..., i...NumBufferedInstances) have no upper range, and a
// configuration of extreme numbers would have the renderer ask for buffers
// of gigabytes (every device keeps a copy of each buffer in memory besides
// the driver's, and a failed creation is retried smaller for minutes). A
// capacity is bounded before it is asked for: to what the device's caps let
// one draw address, and to kLargestBufferBytes; a bounded value names its
// key in one warning.

#include <cstdint>

namespace zyn::platform {
struct DeviceCaps;
}

namespace zyn::resources {

// 64 MiB: four times the largest buffer of the default settings.
constexpr uint64_t kLargestBufferBytes = 64ull << 20;

// The elements (vertices, indices or instance records) of `element_bytes`
// bytes each that one buffer may hold: at most `device_elements` (0: the
// device names no limit) and kLargestBufferBytes. `configured` above that
// becomes the bound, with the warning "[Graphics] <key> = <value> is more
// than a graphics device can hold in one buffer: <bound> used".
[[nodiscard]] int32_t bound_buffer_capacity(int32_t configured, uint32_t element_bytes, uint64_t device_elements,
                                            const char* key);

// What the caps let one buffer hold: vertices a draw can index, indices of
// the primitives one draw may have. 0 when the caps name no limit.
[[nodiscard]] uint64_t device_vertex_limit(const platform::DeviceCaps& caps);
[[nodiscard]] uint64_t device_index_limit(const platform::DeviceCaps& caps);

}  // namespace zyn::resources
