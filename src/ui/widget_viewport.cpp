/*
 * Supplies the pixel size to draw in and turns float rectangles into device viewports.
 */
#include "ui/widget_viewport.h"

#include <algorithm>

#include "graphics/graphics_manager.h"

namespace zyn::ui {

core::Vec2 back_buffer_pixels()
{
    const platform::SurfaceDesc& back_buffer = graphics::graphics_manager().back_buffer_desc;
    // Both sides must be non-zero, otherwise neither is used.
    if (back_buffer.width > 0 && back_buffer.height > 0)
        return {static_cast<float>(back_buffer.width), static_cast<float>(back_buffer.height)};
    const graphics::ScreenState& screen = graphics::graphics_manager().screen;
    return {static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

platform::Viewport make_viewport(float x, float y, float width, float height)
{
    // Clamping comes before the cast, since converting a float of -1 or less to unsigned is
    // undefined; fractions are cut, so 10.9 becomes 10.
    const auto pixels = [](float value) { return static_cast<uint32_t>(std::max(0.0f, value)); };
    return platform::Viewport{pixels(x), pixels(y), pixels(width), pixels(height), 0.0f, 1.0f};
}

}  // namespace zyn::ui
