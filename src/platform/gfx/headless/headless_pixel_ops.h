#pragma once
// Small helpers the texture and surface files of the device backends
// share (the headless and the OpenGL one). Private to the backends.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/gfx_types.h"

namespace zyn::platform::headless {

inline bool contains(const std::vector<PixelFormat>& list, PixelFormat format)
{
    return std::find(list.begin(), list.end(), format) != list.end();
}

// Repeats a pixel of `size` bytes over the bytes, doubling what is done.
inline void fill_pattern(uint8_t* bytes, size_t count, const uint8_t* pixel, uint32_t size)
{
    if (count < size || size == 0)
        return;
    std::memcpy(bytes, pixel, size);
    size_t done = size;
    while (done < count) {
        const size_t step = std::min(done, count - done);
        std::memcpy(bytes + done, bytes, step);
        done += step;
    }
}

// The rectangle clipped to the size; the whole size when null. False when nothing is left.
inline bool clip_rect(const Rect* rect, uint32_t width, uint32_t height, Rect& out)
{
    out = rect ? *rect : Rect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    out.left = std::max(out.left, 0);
    out.top = std::max(out.top, 0);
    out.right = std::min(out.right, static_cast<int32_t>(width));
    out.bottom = std::min(out.bottom, static_cast<int32_t>(height));
    return out.left < out.right && out.top < out.bottom;
}

}  // namespace zyn::platform::headless
