#pragma once
// What OpenGL draws with, for the start-up log, before any device exists:
// a context of the kind the devices will get is made once, asked for its
// renderer and version strings, and let go.

#include <string>

#include "platform/gfx/gl/gl_graphics.h"

namespace zyn::platform {

struct GlRendererInfo {
    std::string renderer;  // GL_RENDERER ("llvmpipe (LLVM 15.0.6, 256 bits)"); empty when no context was made
    std::string version;   // GL_VERSION
    std::string error;     // why no context could be made
};

// Asked once a process per kind; later calls answer from memory. Main thread.
const GlRendererInfo& probe_gl_renderer(GlSurfaceKind kind);

// The name of an internal format of OpenGL ("GL_RGBA8"), or "GL format 0x..."
// for one this backend does not store.
std::string gl_internal_format_name(uint32_t internal_format);

}  // namespace zyn::platform
