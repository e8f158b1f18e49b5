#pragma once
// An OpenGL 3.3 core context for the GL device, with where its pictures go:
// an EGL context without any surface (Mesa's llvmpipe renders there, with
// no display and no GPU), or the context of an SDL2 window, which shows the
// back buffer at present. The device draws into framebuffers of its own in
// either case; a context only makes itself current and shows a finished
// back buffer.

#include <cstdint>
#include <memory>
#include <string>

namespace zyn::platform {

class Window;

class GlContext {
public:
    virtual ~GlContext() = default;
    // Makes the context current on the calling thread; false when it cannot.
    virtual bool make_current() = 0;
    // Lets the calling thread go of it, so that another thread may take it.
    virtual void release_current() = 0;
    // Shows the back buffer: framebuffer `read_framebuffer`, width x height,
    // whose first row in memory is the picture's top row. False on failure;
    // a context without a window shows nothing and succeeds.
    virtual bool show(uint32_t read_framebuffer, uint32_t width, uint32_t height) = 0;
    // The size of what `show` shows into (the window's drawable); 0 x 0 without a window.
    virtual void drawable_size(uint32_t& width, uint32_t& height) const = 0;
    [[nodiscard]] virtual bool has_window() const = 0;
    // Makes each show wait for `frames` vertical blanks (0: none); false when
    // the window cannot. A context without a window waits for nothing.
    virtual bool set_swap_interval(int32_t frames) { return true; }
    // The window's mouse cursor: shown or hidden, and moved to a point of the
    // screen. A context without a window has no cursor.
    virtual void show_cursor(bool show) {}
    virtual void move_cursor(int32_t screen_x, int32_t screen_y) {}
};

// The vertical blanks a show waits for under a presentation interval
// (kPresentInterval values; the default waits for one, as one does).
[[nodiscard]] int32_t gl_swap_interval(uint32_t presentation_interval);

// The context current on the calling thread, of those made here (each
// context's make_current and release_current keep it).
const GlContext*& current_gl_context();

// An EGL context without a surface on the first EGL display that offers
// one (Mesa's surfaceless platform, then an EGL device, then the default
// display). Null with the reason in `error` when there is none.
std::unique_ptr<GlContext> create_egl_context(std::string& error);

// Whether an EGL context can be made here; `error` says why not. Made once
// a process and remembered.
bool egl_available(std::string& error);

// The context of an SDL2 window (`window` must be an SdlWindow); null with
// the reason in `error` otherwise.
std::unique_ptr<GlContext> create_window_gl_context(Window* window, std::string& error);

}  // namespace zyn::platform
