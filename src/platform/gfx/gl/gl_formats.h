#pragma once
// How each pixel format of the device layer lives in OpenGL: the internal
// format of its texture or renderbuffer, the client format and type its
// bytes are uploaded and read back in (so a locked level holds exactly the
// bytes the original device would: B, G, R, A for A8R8G8B8), and the
// swizzle that gives one-channel and alpha-less formats their meaning.

#include <cstdint>

#include "platform/gfx/gfx_types.h"

namespace zyn::platform {

struct GlFormat {
    uint32_t internal_format = 0;  // 0: not a format this backend stores
    uint32_t format = 0;           // client format (0 for compressed formats)
    uint32_t type = 0;             // client type (0 for compressed formats)
    bool compressed = false;
    bool depth = false;
    bool stencil = false;
    // GL_TEXTURE_SWIZZLE_RGBA of sampled textures when `swizzles` (GL_ZERO
    // is itself 0, so the values cannot say whether there is one).
    bool swizzles = false;
    int32_t swizzle[4] = {0, 0, 0, 0};
};

[[nodiscard]] GlFormat gl_format(PixelFormat format);
[[nodiscard]] inline bool gl_supports(PixelFormat format) { return gl_format(format).internal_format != 0; }

}  // namespace zyn::platform
