/*
 * Picks the window and graphics backend for the run and reports the choice. A recognised
 * ZYN2_VIDEO value is taken without probing. Otherwise a display is looked for first, then EGL,
 * and the headless pair is what remains. The choice then decides which two objects are built, and
 * the reason gathered on the way ends up in the note.
 */
#include "platform/gfx/video_backend.h"

#include <cstdlib>

#include "platform/gfx/gl/gl_context.h"
#include "platform/gfx/gl/gl_graphics.h"
#include "platform/gfx/headless/headless_graphics.h"
#include "platform/window/sdl_window.h"
#include "platform/window/window.h"

namespace zyn::platform {

const char* video_backend_name(VideoBackend backend)
{
    switch (backend) {
    case VideoBackend::sdl:
        return "sdl";
    case VideoBackend::egl:
        return "egl";
    case VideoBackend::headless:
        return "headless";
    }
    return "headless";
}

VideoSetup create_video_setup()
{
    VideoSetup setup;
    const char* variable = std::getenv("ZYN2_VIDEO");
    // An unset variable reads as an empty string, so it leads to probing without the complaint
    // added below.
    const std::string wanted = variable ? variable : "";
    std::string why;
    if (wanted == "sdl" || wanted == "egl" || wanted == "headless") {
        setup.backend = wanted == "sdl"   ? VideoBackend::sdl
                        : wanted == "egl" ? VideoBackend::egl
                                          : VideoBackend::headless;
        why = "ZYN2_VIDEO=" + wanted;
    } else {
        std::string no_display;
        std::string no_egl;
        // Each probe that fails leaves its reason in its string, so the headless note can tell why
        // both others were passed over.
        if (SdlWindow::video_available(no_display)) {
            setup.backend = VideoBackend::sdl;
            why = "a display is present";
        } else if (egl_available(no_egl)) {
            setup.backend = VideoBackend::egl;
            why = no_display + "; drawing offscreen through EGL";
        } else {
            setup.backend = VideoBackend::headless;
            why = no_display + "; " + no_egl;
        }
        // A misspelt value such as "SDL" (the match is case-sensitive) does not stop the start; it
        // is named in front of the probed reason.
        if (!wanted.empty())
            why = "ZYN2_VIDEO=" + wanted + " is none of sdl, egl and headless; " + why;
    }
    switch (setup.backend) {
    case VideoBackend::sdl:
        setup.window = std::make_unique<SdlWindow>();
        setup.graphics = std::make_unique<GlGraphicsBackend>(GlSurfaceKind::window);
        break;
    case VideoBackend::egl:
        setup.window = std::make_unique<HeadlessWindow>();
        setup.graphics = std::make_unique<GlGraphicsBackend>(GlSurfaceKind::offscreen);
        break;
    case VideoBackend::headless:
        setup.window = std::make_unique<HeadlessWindow>();
        setup.graphics = std::make_unique<HeadlessGraphicsBackend>();
        break;
    }
    setup.note = std::string("Video: ") + video_backend_name(setup.backend) + " (" + why + ")";
    return setup;
}

}  // namespace zyn::platform
