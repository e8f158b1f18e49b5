/*
 * Translates the device layer's pixel formats into what OpenGL needs to store, upload and sample
 * them. One switch picks the case, and small helpers start from a default GlFormat and fill in
 * only the fields that differ, so a flag no helper sets stays false. Nothing here calls GL or
 * keeps state, so the table can be asked before a context exists.
 */
#include "platform/gfx/gl/gl_formats.h"

#include <epoxy/gl.h>

namespace zyn::platform {
namespace {

GlFormat plain(uint32_t internal_format, uint32_t format, uint32_t type)
{
    GlFormat out;
    out.internal_format = internal_format;
    out.format = format;
    out.type = type;
    return out;
}

// Takes a finished format by value and adds the swizzle, so it wraps plain() in the switch below.
GlFormat swizzled(GlFormat out, int32_t r, int32_t g, int32_t b, int32_t a)
{
    out.swizzles = true;
    out.swizzle[0] = r;
    out.swizzle[1] = g;
    out.swizzle[2] = b;
    out.swizzle[3] = a;
    return out;
}

// Client format and type stay 0, because GL's compressed uploads take only the internal format and
// a byte count.
GlFormat compressed(uint32_t internal_format)
{
    GlFormat out;
    out.internal_format = internal_format;
    out.compressed = true;
    return out;
}

// The stencil flag is not derived from the internal format, so the caller must pass true exactly
// for the combined depth-stencil formats.
GlFormat depth(uint32_t internal_format, uint32_t format, uint32_t type, bool stencil)
{
    GlFormat out = plain(internal_format, format, type);
    out.depth = true;
    out.stencil = stencil;
    return out;
}

}  // namespace

// The packed formats name their channels from the most significant bit, and
// the device stores them little-endian: A8R8G8B8 is B, G, R, A in memory,
// which GL reads as BGRA bytes; the 16-bit packings use the _REV types.
GlFormat gl_format(PixelFormat format)
{
    switch (format) {
    case PixelFormat::a8r8g8b8:
        return plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
    case PixelFormat::x8r8g8b8:
        // The unused byte still lands in the texture's alpha; the GL_ONE swizzle keeps it from
        // reaching a shader.
        return swizzled(plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case PixelFormat::a8b8g8r8:
        return plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    case PixelFormat::x8b8g8r8:
        return swizzled(plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case PixelFormat::r5g6b5:
        // This packing needs no _REV type: GL_RGB with 5_6_5 already puts red in the top bits, so
        // 0xF800 is pure red.
        return plain(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    case PixelFormat::a1r5g5b5:
        // With _REV the first client channel, blue, takes the lowest bits and alpha the top one:
        // 0xFC00 is opaque full red.
        return plain(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
    case PixelFormat::x1r5g5b5:
        return swizzled(plain(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case PixelFormat::a4r4g4b4:
        return plain(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
    case PixelFormat::x4r4g4b4:
        return swizzled(plain(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case PixelFormat::a2r10g10b10:
        return plain(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV);
    case PixelFormat::a2b10g10r10:
        return plain(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    case PixelFormat::a8:
        // The one stored byte sits in red and is sampled as alpha over black: 0xFF gives (0, 0, 0,
        // 1).
        return swizzled(plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
    case PixelFormat::l8:
        return swizzled(plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_ONE);
    case PixelFormat::a8l8:
        // Luminance is the low byte, so it is first in memory and becomes red; alpha follows as
        // green.
        return swizzled(plain(GL_RG8, GL_RG, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_GREEN);
    case PixelFormat::l16:
        return swizzled(plain(GL_R16, GL_RED, GL_UNSIGNED_SHORT), GL_RED, GL_RED, GL_RED, GL_ONE);
    case PixelFormat::g16r16:
        return plain(GL_RG16, GL_RG, GL_UNSIGNED_SHORT);
    case PixelFormat::a16b16g16r16:
        return plain(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT);
    case PixelFormat::r16f:
        return plain(GL_R16F, GL_RED, GL_HALF_FLOAT);
    case PixelFormat::g16r16f:
        return plain(GL_RG16F, GL_RG, GL_HALF_FLOAT);
    case PixelFormat::a16b16g16r16f:
        return plain(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    case PixelFormat::r32f:
        return plain(GL_R32F, GL_RED, GL_FLOAT);
    case PixelFormat::g32r32f:
        return plain(GL_RG32F, GL_RG, GL_FLOAT);
    case PixelFormat::a32b32g32r32f:
        return plain(GL_RGBA32F, GL_RGBA, GL_FLOAT);
    // Premultiplied DXT2 and DXT4 store their blocks as DXT3 and DXT5 do.
    case PixelFormat::dxt1:
        // The RGBA variant keeps DXT1's transparent texels, which the RGB one would return as
        // opaque black.
        return compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
    case PixelFormat::dxt2:
    case PixelFormat::dxt3:
        return compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT);
    case PixelFormat::dxt4:
    case PixelFormat::dxt5:
        return compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    case PixelFormat::d16:
    case PixelFormat::d16_lockable:
        return depth(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false);
    case PixelFormat::d24x8:
    case PixelFormat::d24s8:
    case PixelFormat::d24x4s4:
    case PixelFormat::d15s1:
    case PixelFormat::df24:
        // These all get 24 depth and 8 stencil bits, so stencil is true even for d24x8.
        return depth(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true);
    case PixelFormat::d32:
    case PixelFormat::d32_lockable:
    case PixelFormat::d32f_lockable:
        // The integer d32 formats share the float storage, so their client data are 32-bit floats
        // as well.
        return depth(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, false);
    case PixelFormat::d24fs8:
        return depth(GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, true);
    default:
        // The zero internal format is what makes gl_supports answer false.
        return GlFormat{};
    }
}

}  // namespace zyn::platform
