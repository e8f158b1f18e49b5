#pragma once
// What the device layer knows about each pixel format: its storage (bits per
// pixel, or bytes per 4 x 4 block for the compressed ones), whether it holds
// depth, and its name as the logs print it.

#include <cstdint>

#include "platform/gfx/gfx_types.h"

namespace zyn::platform {

struct PixelFormatLayout {
    uint32_t bits_per_pixel = 0;  // 0: not a pixel format this layer can store
    uint32_t block_bytes = 0;     // compressed formats: bytes per 4 x 4 block; 0 otherwise
    bool depth = false;           // a depth or stencil format
    bool alpha = false;           // carries alpha
};

[[nodiscard]] PixelFormatLayout pixel_format_layout(PixelFormat format);
[[nodiscard]] inline bool is_depth_format(PixelFormat format) { return pixel_format_layout(format).depth; }
[[nodiscard]] inline bool is_block_compressed(PixelFormat format)
{
    return pixel_format_layout(format).block_bytes != 0;
}
[[nodiscard]] inline bool is_storable_format(PixelFormat format)
{
    const PixelFormatLayout layout = pixel_format_layout(format);
    return layout.bits_per_pixel != 0 || layout.block_bytes != 0;
}

// Bytes of one row of pixels (of one row of blocks for compressed formats)
// and of a whole width x height level; 0 for a format that cannot be stored.
[[nodiscard]] uint32_t format_row_pitch(PixelFormat format, uint32_t width);
[[nodiscard]] uint32_t format_row_count(PixelFormat format, uint32_t height);
[[nodiscard]] uint64_t format_level_bytes(PixelFormat format, uint32_t width, uint32_t height);

// Levels of a full mip chain for the size (down to 1 x 1).
[[nodiscard]] uint32_t full_mip_chain_levels(uint32_t width, uint32_t height);
// The edge of level `level` of a texture whose level 0 has `edge` (at least 1).
[[nodiscard]] inline uint32_t mip_edge(uint32_t edge, uint32_t level)
{
    const uint32_t shifted = level >= 32 ? 0 : edge >> level;
    return shifted == 0 ? 1 : shifted;
}

// The format's enumerator name without its prefix ("A8R8G8B8", "DXT5"), or
// "Unknown format" for a value the list does not hold.
[[nodiscard]] const char* d3d_format_name(PixelFormat format);

}  // namespace zyn::platform
