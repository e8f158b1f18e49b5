/*
 * Creates an OpenGL context on an SDL2 window and presents finished pictures through it. The
 * factory checks the window, creates the context and wraps it in an object that owns it.
 * current_gl_context() records which wrapper is current, so repeated make_current calls cost
 * nothing; code that switches contexts directly through SDL would make that record wrong. Showing
 * a picture and setting the swap interval both act on the current context, so make_current has to
 * come first.
 */
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "platform/gfx/gl/gl_context.h"
#include "platform/window/sdl_window.h"

namespace zyn::platform {
namespace {

// The context of an SDL2 window: shows the back buffer by blitting it,
// mirrored (the window's first row is its bottom one), onto the window's
// own framebuffer scaled to the drawable, then swapping.
class SdlGlContext final : public GlContext {
public:
    SdlGlContext(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}
    ~SdlGlContext() override
    {
        // SDL's current context and the record are checked separately, because SDL makes a new
        // context current at creation, before make_current has recorded it.
        if (SDL_GL_GetCurrentContext() == m_context)
            SDL_GL_MakeCurrent(m_window, nullptr);
        if (current_gl_context() == this)
            current_gl_context() = nullptr;
        SDL_GL_DeleteContext(m_context);
    }

    bool make_current() override
    {
        if (current_gl_context() == this)
            return true;
        // On failure the record is left as it was, so the next call tries again.
        if (SDL_GL_MakeCurrent(m_window, m_context) != 0)
            return false;
        current_gl_context() = this;
        return true;
    }

    void release_current() override
    {
        if (current_gl_context() != this)
            return;
        SDL_GL_MakeCurrent(m_window, nullptr);
        current_gl_context() = nullptr;
    }

    bool show(uint32_t read_framebuffer, uint32_t width, uint32_t height) override
    {
        uint32_t drawable_width = 0;
        uint32_t drawable_height = 0;
        drawable_size(drawable_width, drawable_height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read_framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        // The destination's vertical range runs from drawable_height down to 0, which flips the
        // picture: source row 0 lands at the top of the window. Equal sizes copy pixel for pixel;
        // otherwise the scaling is filtered. Both framebuffer bindings stay changed afterwards.
        glBlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0,
                          static_cast<GLint>(drawable_height), static_cast<GLint>(drawable_width), 0,
                          GL_COLOR_BUFFER_BIT,
                          width == drawable_width && height == drawable_height ? GL_NEAREST : GL_LINEAR);
        SDL_GL_SwapWindow(m_window);
        return true;
    }

    void drawable_size(uint32_t& width, uint32_t& height) const override
    {
        int w = 0;
        int h = 0;
        // The size is in pixels, which can exceed the window's size in screen units on
        // high-density displays.
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        width = static_cast<uint32_t>(w);
        height = static_cast<uint32_t>(h);
    }

    bool has_window() const override { return true; }

    // False when the driver refuses the interval, as it may for -1, adaptive sync.
    bool set_swap_interval(int32_t frames) override { return SDL_GL_SetSwapInterval(frames) == 0; }

    void show_cursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    void move_cursor(int32_t screen_x, int32_t screen_y) override { SDL_WarpMouseGlobal(screen_x, screen_y); }

private:
    // Not owned: the window must outlive this object, whose destructor may still use it.
    SDL_Window* m_window;
    SDL_GLContext m_context;
};

}  // namespace

std::unique_ptr<GlContext> create_window_gl_context(Window* window, std::string& error)
{
    // The cast gives null for a null window as well as for another window type, so one check
    // covers both.
    auto* sdl = dynamic_cast<SdlWindow*>(window);
    if (!sdl || !sdl->sdl_window()) {
        error = "the device's window is not an SDL2 window";
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(sdl->sdl_window());
    if (!context) {
        error = std::string("no OpenGL 3.3 core context on the window: ") + SDL_GetError();
        return nullptr;
    }
    // The device sets the presentation interval it was made with.
    return std::make_unique<SdlGlContext>(sdl->sdl_window(), context);
}

}  // namespace zyn::platform
