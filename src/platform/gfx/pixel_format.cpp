/*
 * Answers storage questions about pixel formats from one table, pixel_format_layout. The pitch,
 * row count and level size functions all derive from it, so a new format needs its entry there
 * before any of them gives a useful size. Compressed formats are measured in 4 x 4 blocks and the
 * others in pixels. The names are a separate switch that does not consult the table, and nothing
 * here holds state.
 */
#include "platform/gfx/pixel_format.h"

namespace zyn::platform {

// The values in each result are, in order, bits per pixel, bytes per block, depth and alpha.
// Formats are grouped by equal results, so one that differs in any of the four belongs in another
// group.
PixelFormatLayout pixel_format_layout(PixelFormat format)
{
    switch (format) {
    case PixelFormat::a32b32g32r32f:
        return {128, 0, false, true};
    case PixelFormat::a16b16g16r16:
    case PixelFormat::a16b16g16r16f:
    case PixelFormat::q16w16v16u16:
        return {64, 0, false, true};
    case PixelFormat::g32r32f:
        // Same size as the group above but without alpha, which is why it stands apart.
        return {64, 0, false, false};
    case PixelFormat::a8r8g8b8:
    case PixelFormat::a8b8g8r8:
    case PixelFormat::a2b10g10r10:
    case PixelFormat::a2r10g10b10:
    case PixelFormat::a2w10v10u10:
    case PixelFormat::q8w8v8u8:
        return {32, 0, false, true};
    case PixelFormat::x8r8g8b8:
    case PixelFormat::x8b8g8r8:
    case PixelFormat::g16r16:
    case PixelFormat::g16r16f:
    case PixelFormat::r32f:
    case PixelFormat::v16u16:
    case PixelFormat::x8l8v8u8:
        return {32, 0, false, false};
    case PixelFormat::d32:
    case PixelFormat::d24s8:
    case PixelFormat::d24x8:
    case PixelFormat::d24x4s4:
    case PixelFormat::d32f_lockable:
    case PixelFormat::d24fs8:
    case PixelFormat::d32_lockable:
        // Depth formats are marked in the third value, which is what is_depth_format reads.
        return {32, 0, true, false};
    case PixelFormat::r8g8b8:
        return {24, 0, false, false};
    case PixelFormat::a4r4g4b4:
    case PixelFormat::a1r5g5b5:
    case PixelFormat::a8r3g3b2:
    case PixelFormat::a8l8:
    case PixelFormat::a8p8:
        return {16, 0, false, true};
    case PixelFormat::r5g6b5:
    case PixelFormat::x1r5g5b5:
    case PixelFormat::x4r4g4b4:
    case PixelFormat::l16:
    case PixelFormat::r16f:
    case PixelFormat::v8u8:
    case PixelFormat::l6v5u5:
    case PixelFormat::cxv8u8:
        return {16, 0, false, false};
    case PixelFormat::d16:
    case PixelFormat::d16_lockable:
    case PixelFormat::d15s1:
        return {16, 0, true, false};
    case PixelFormat::a8:
    case PixelFormat::a4l4:
        return {8, 0, false, true};
    case PixelFormat::l8:
    case PixelFormat::p8:
    case PixelFormat::r3g3b2:
        return {8, 0, false, false};
    case PixelFormat::s8_lockable:
        return {8, 0, true, false};
    // Both sizes describe the same storage: 16 pixels of 4 bits fill an 8-byte block. Alpha is
    // reported because a DXT1 block can mark pixels as transparent.
    case PixelFormat::dxt1:
        return {4, 8, false, true};
    case PixelFormat::dxt2:
    case PixelFormat::dxt3:
    case PixelFormat::dxt4:
    case PixelFormat::dxt5:
        return {8, 16, false, true};
    default:
        // All zeros means not storable. Vertex and index data, yuy2, uyvy and multi2_argb8 end
        // here along with unknown values, so is_storable_format is false for them.
        return {};
    }
}

// The result is tightly packed, with no padding between rows. A device's locked pitch may be
// larger and has to be used for its own memory instead.
uint32_t format_row_pitch(PixelFormat format, uint32_t width)
{
    const PixelFormatLayout layout = pixel_format_layout(format);
    // Blocks come first because bits per pixel would give a wrong answer for them: a dxt1 row 4
    // pixels wide is 8 bytes, not 2. A partial block counts as whole, so width 5 takes 2 blocks,
    // or 16 bytes.
    if (layout.block_bytes != 0)
        return ((width + 3) / 4) * layout.block_bytes;
    // Rounds up to whole bytes. A format that cannot be stored has 0 bits and gives 7 / 8 = 0.
    return (width * layout.bits_per_pixel + 7) / 8;
}

// Counts the rows to copy, not pixels: a compressed level 5 pixels high has 2 rows of blocks. A
// format that cannot be stored still returns its height here, and only the zero pitch makes its
// level size 0.
uint32_t format_row_count(PixelFormat format, uint32_t height)
{
    return is_block_compressed(format) ? (height + 3) / 4 : height;
}

uint64_t format_level_bytes(PixelFormat format, uint32_t width, uint32_t height)
{
    // Widened before multiplying, since a large level passes 32 bits: 16384 x 16384 in
    // a32b32g32r32f is 262144 * 16384 = 2^32 bytes.
    return static_cast<uint64_t>(format_row_pitch(format, width)) * format_row_count(format, height);
}

// The longer edge decides, as the shorter one stays at 1 once it gets there. 256 x 64 halves eight
// times to reach 1, giving 9 levels. Odd edges round down as in mip_edge, so 5 goes 5, 2, 1 and
// has 3 levels; a size of 0 still counts one level.
uint32_t full_mip_chain_levels(uint32_t width, uint32_t height)
{
    uint32_t edge = width > height ? width : height;
    uint32_t levels = 1;
    while (edge > 1) {
        edge >>= 1;
        ++levels;
    }
    return levels;
}

// Returns string literals, so the caller frees nothing and may keep the pointer. A format added to
// the layout table prints as "Unknown format" until it also has a case here.
const char* d3d_format_name(PixelFormat format)
{
    switch (format) {
    case PixelFormat::unknown:
        return "UNKNOWN";
    case PixelFormat::r8g8b8:
        return "R8G8B8";
    case PixelFormat::a8r8g8b8:
        return "A8R8G8B8";
    case PixelFormat::x8r8g8b8:
        return "X8R8G8B8";
    case PixelFormat::r5g6b5:
        return "R5G6B5";
    case PixelFormat::x1r5g5b5:
        return "X1R5G5B5";
    case PixelFormat::a1r5g5b5:
        return "A1R5G5B5";
    case PixelFormat::a4r4g4b4:
        return "A4R4G4B4";
    case PixelFormat::r3g3b2:
        return "R3G3B2";
    case PixelFormat::a8:
        return "A8";
    case PixelFormat::a8r3g3b2:
        return "A8R3G3B2";
    case PixelFormat::x4r4g4b4:
        return "X4R4G4B4";
    case PixelFormat::a2b10g10r10:
        return "A2B10G10R10";
    case PixelFormat::a8b8g8r8:
        return "A8B8G8R8";
    case PixelFormat::x8b8g8r8:
        return "X8B8G8R8";
    case PixelFormat::g16r16:
        return "G16R16";
    case PixelFormat::a2r10g10b10:
        return "A2R10G10B10";
    case PixelFormat::a16b16g16r16:
        return "A16B16G16R16";
    case PixelFormat::a8p8:
        return "A8P8";
    case PixelFormat::p8:
        return "P8";
    case PixelFormat::l8:
        return "L8";
    case PixelFormat::a8l8:
        return "A8L8";
    case PixelFormat::a4l4:
        return "A4L4";
    case PixelFormat::v8u8:
        return "V8U8";
    case PixelFormat::l6v5u5:
        return "L6V5U5";
    case PixelFormat::x8l8v8u8:
        return "X8L8V8U8";
    case PixelFormat::q8w8v8u8:
        return "Q8W8V8U8";
    case PixelFormat::v16u16:
        return "V16U16";
    case PixelFormat::a2w10v10u10:
        return "A2W10V10U10";
    case PixelFormat::d16_lockable:
        return "D16_LOCKABLE";
    case PixelFormat::d32:
        return "D32";
    case PixelFormat::d15s1:
        return "D15S1";
    case PixelFormat::d24s8:
        return "D24S8";
    case PixelFormat::d24x8:
        return "D24X8";
    case PixelFormat::d24x4s4:
        return "D24X4S4";
    case PixelFormat::d16:
        return "D16";
    case PixelFormat::l16:
        return "L16";
    case PixelFormat::vertex_data:
        return "VERTEXDATA";
    case PixelFormat::index16:
        return "INDEX16";
    case PixelFormat::index32:
        return "INDEX32";
    case PixelFormat::q16w16v16u16:
        return "Q16W16V16U16";
    case PixelFormat::r16f:
        return "R16F";
    case PixelFormat::g16r16f:
        return "G16R16F";
    case PixelFormat::a16b16g16r16f:
        return "A16B16G16R16F";
    case PixelFormat::r32f:
        return "R32F";
    case PixelFormat::g32r32f:
        return "G32R32F";
    case PixelFormat::a32b32g32r32f:
        return "A32B32G32R32F";
    case PixelFormat::cxv8u8:
        return "CxV8U8";
    case PixelFormat::multi2_argb8:
        return "MULTI2_ARGB8";
    case PixelFormat::yuy2:
        return "YUY2";
    case PixelFormat::uyvy:
        return "UYVY";
    case PixelFormat::dxt1:
        return "DXT1";
    case PixelFormat::dxt2:
        return "DXT2";
    case PixelFormat::dxt3:
        return "DXT3";
    case PixelFormat::dxt4:
        return "DXT4";
    case PixelFormat::dxt5:
        return "DXT5";
    default:
        return "Unknown format";
    }
}

}  // namespace zyn::platform
