/*
 * Makes a throwaway OpenGL context, copies its renderer and version strings into a GlRendererInfo
 * and tears the context down again. An offscreen query goes through EGL, the other kind through a
 * hidden SDL window, and both fill the record with the same string reader. The public query keeps
 * one result per kind in function statics, failures included. A separate lookup turns internal
 * format numbers into printable names and needs no context.
 */
#include "platform/gfx/gl/gl_renderer_probe.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>

#include "platform/gfx/gl/gl_context.h"
#include "platform/window/sdl_window.h"

namespace zyn::platform {
namespace {

// Needs a current context, since glGetString answers for that one. An empty renderer string counts
// as a failure even though a context exists.
void read_strings(GlRendererInfo& info)
{
    // glGetString may return null, which std::string must not be built from, so null becomes an
    // empty string.
    const auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value ? value : "");
    };
    info.renderer = text(GL_RENDERER);
    info.version = text(GL_VERSION);
    if (info.renderer.empty())
        info.error = "the context names no renderer";
}

GlRendererInfo probe_offscreen()
{
    GlRendererInfo info;
    std::unique_ptr<GlContext> context = create_egl_context(info.error);
    if (!context)
        return info;
    if (!context->make_current()) {
        info.error = "the EGL context could not be made current";
        return info;
    }
    read_strings(info);
    // The strings are already copied into info, so the context can be let go here, before the
    // unique_ptr destroys it on return.
    context->release_current();
    return info;
}

// A window's context needs a window: a hidden one of a pixel, gone again at once.
GlRendererInfo probe_window()
{
    GlRendererInfo info;
    if (!SdlWindow::hold_video(info.error))
        return info;
    // SDL reads the context attributes when the window is created, so they have to be requested
    // before SDL_CreateWindow.
    SdlWindow::request_gl_context_attributes();
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        info.error = std::string("no window for an OpenGL context: ") + SDL_GetError();
        return info;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // SDL_GL_CreateContext also makes the new context current, so the strings can be read at once.
    // The context is unbound and deleted before its window is destroyed.
    if (context) {
        read_strings(info);
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    } else {
        info.error = std::string("no OpenGL 3.3 core context on a window: ") + SDL_GetError();
    }
    SDL_DestroyWindow(window);
    return info;
}

}  // namespace

const GlRendererInfo& probe_gl_renderer(GlSurfaceKind kind)
{
    static std::unique_ptr<GlRendererInfo> offscreen;
    static std::unique_ptr<GlRendererInfo> window;
    std::unique_ptr<GlRendererInfo>& known = kind == GlSurfaceKind::offscreen ? offscreen : window;
    // A null pointer means this kind was not asked yet. A failed probe is stored too, so its error
    // text is returned again without another try.
    if (!known)
        known = std::make_unique<GlRendererInfo>(kind == GlSurfaceKind::offscreen ? probe_offscreen() : probe_window());
    return *known;
}

std::string gl_internal_format_name(uint32_t internal_format)
{
    switch (internal_format) {
    case GL_RGBA8:
        return "GL_RGBA8";
    case GL_RGB565:
        return "GL_RGB565";
    case GL_RGB5_A1:
        return "GL_RGB5_A1";
    case GL_RGBA4:
        return "GL_RGBA4";
    case GL_RGB10_A2:
        return "GL_RGB10_A2";
    case GL_RGBA16:
        return "GL_RGBA16";
    case GL_RGBA16F:
        return "GL_RGBA16F";
    case GL_RGBA32F:
        return "GL_RGBA32F";
    case GL_R8:
        return "GL_R8";
    case GL_R16:
        return "GL_R16";
    case GL_R16F:
        return "GL_R16F";
    case GL_R32F:
        return "GL_R32F";
    case GL_RG8:
        return "GL_RG8";
    case GL_RG16:
        return "GL_RG16";
    case GL_RG16F:
        return "GL_RG16F";
    case GL_RG32F:
        return "GL_RG32F";
    case GL_DEPTH_COMPONENT16:
        return "GL_DEPTH_COMPONENT16";
    case GL_DEPTH24_STENCIL8:
        return "GL_DEPTH24_STENCIL8";
    case GL_DEPTH32F_STENCIL8:
        return "GL_DEPTH32F_STENCIL8";
    case GL_DEPTH_COMPONENT32F:
        return "GL_DEPTH_COMPONENT32F";
    case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
        return "GL_COMPRESSED_RGBA_S3TC_DXT1_EXT";
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
        return "GL_COMPRESSED_RGBA_S3TC_DXT3_EXT";
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
        return "GL_COMPRESSED_RGBA_S3TC_DXT5_EXT";
    default:
        break;
    }
    // The longest text is 12 characters of prefix, 8 hex digits and the terminator, 21 bytes in
    // all. GL_RGB8, which has no case above, prints as "GL format 0x8051".
    char text[32];
    std::snprintf(text, sizeof text, "GL format 0x%X", internal_format);
    return text;
}

}  // namespace zyn::platform
