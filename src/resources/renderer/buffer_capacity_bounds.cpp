/*
 * Cuts a configured element count down to what the byte limit, the device limit and a signed
 * 32-bit count allow, and turns device caps into such element limits.
 */
#include "resources/renderer/buffer_capacity_bounds.h"

#include <algorithm>
#include <limits>

#include "core/log/log.h"
#include "platform/gfx/gfx_types.h"

namespace zyn::resources {

namespace {

constexpr uint64_t kIndicesPerPrimitive = 3;

}  // namespace

int32_t bound_buffer_capacity(int32_t configured, uint32_t element_bytes, uint64_t device_elements, const char* key)
{
    uint64_t bound = kLargestBufferBytes / std::max<uint32_t>(element_bytes, 1);
    if (device_elements > 0)
        bound = std::min(bound, device_elements);
    // Keeps the narrowing to int32_t below from overflowing.
    bound = std::min<uint64_t>(bound, std::numeric_limits<int32_t>::max());
    // Zero and negative settings pass through unchanged; testing the sign first keeps the cast
    // from turning them into huge numbers.
    if (configured <= 0 || static_cast<uint64_t>(configured) <= bound)
        return configured;
    const int32_t used = static_cast<int32_t>(bound);
    core::log_warning("[Graphics] %s = %d is more than a graphics device can hold in one buffer: %d used", key,
                      configured, used);
    return used;
}

uint64_t device_vertex_limit(const platform::DeviceCaps& caps)
{
    // Indices start at 0, so a highest index of 65535 means 65536 vertices; widening comes before
    // the addition so that it cannot wrap.
    return caps.max_vertex_index == 0 ? 0 : static_cast<uint64_t>(caps.max_vertex_index) + 1;
}

uint64_t device_index_limit(const platform::DeviceCaps& caps)
{
    return static_cast<uint64_t>(caps.max_primitive_count) * kIndicesPerPrimitive;
}

}  // namespace zyn::resources
