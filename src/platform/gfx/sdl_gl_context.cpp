/*
 * Creates no context: each call sets the reason and returns null.
 */
#include "platform/gfx/gl_context.h"

namespace platform {

std::unique_ptr<GlContext> create_window_gl_context(Window* window, std::string& error)
{
    error = "no SDL2 window to draw in";
    return nullptr;
}

}  // namespace platform
