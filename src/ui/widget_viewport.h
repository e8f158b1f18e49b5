#pragma once
// The pixel rectangles of the widgets that draw through views of their own
// (scene views, scroll panels): the back buffer's size, and a viewport whose
// corner and size never leave the unsigned range the device takes.

#include "core/math/vec2.h"
#include "platform/gfx/gfx_types.h"

namespace zyn::ui {

// The back buffer's width and height in pixels; the screen state's size
// while no device has given one.
[[nodiscard]] core::Vec2 back_buffer_pixels();
// A viewport of depth range 0..1; negative values become 0.
[[nodiscard]] platform::Viewport make_viewport(float x, float y, float width, float height);

}  // namespace zyn::ui
