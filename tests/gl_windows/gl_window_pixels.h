#pragma once
// The GL window tests' pictures read in the UI's screen space, where the
// widgets are placed: x from 0 to 1 left to right, y from 0 to 0.75 bottom
// to top, over a picture of width x height pixels whose rows run from the top.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/vec2.h"
#include "gl_ui/gl_ui_fixture.h"
#include "ui/widget.h"

namespace zyn::test_support {

inline uint32_t ui_pixel(const std::vector<uint32_t>& pixels, size_t width, size_t height, core::Vec2 at)
{
    const auto x = std::min<size_t>(static_cast<size_t>(at.x * static_cast<float>(width)), width - 1);
    const auto y = std::min<size_t>(static_cast<size_t>((0.75f - at.y) / 0.75f * static_cast<float>(height)),
                                    height - 1);
    return pixels[y * width + x];
}

// Pixels of the box, one a pixel apart, whose colour is far from `color`.
inline int ui_pixels_unlike(const std::vector<uint32_t>& pixels, size_t width, size_t height, core::Vec2 min,
                            core::Vec2 max, uint32_t color)
{
    constexpr int kFarChannels = 24;
    int count = 0;
    for (float y = min.y; y < max.y; y += 0.75f / static_cast<float>(height)) {
        for (float x = min.x; x < max.x; x += 1.0f / static_cast<float>(width))
            count += ui::channel_distance(ui_pixel(pixels, width, height, core::Vec2(x, y)), color) > kFarChannels;
    }
    return count;
}

// The same over the widget's rectangle.
inline int ui_pixels_unlike(const std::vector<uint32_t>& pixels, size_t width, size_t height, const ui::Widget& widget,
                            uint32_t color)
{
    return ui_pixels_unlike(pixels, width, height, widget.position + widget.extent_min,
                            widget.position + widget.extent_max, color);
}

}  // namespace zyn::test_support
