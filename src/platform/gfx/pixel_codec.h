#pragma once
// Colours in and out of pixel formats: a packed ARGB colour written in a
// format's layout (fills and clears), and rows of a format turned into
// 8-bit RGBA (saving surfaces to image files). Floating-point channels
// above 1 are clamped when narrowed to bytes.

#include <cstdint>
#include <vector>

#include "platform/gfx/gfx_types.h"

namespace zyn::platform {

[[nodiscard]] uint16_t float_to_half(float value);
[[nodiscard]] float half_to_float(uint16_t half);

// Writes one pixel of the colour; false for a format without a colour
// layout here (depth and compressed formats among them).
bool encode_argb(PixelFormat format, uint32_t argb, uint8_t* out);

// Converts `height` rows of `width` pixels, `pitch` bytes apart, into
// tightly packed RGBA bytes; false for a format this cannot read.
bool decode_to_rgba8(PixelFormat format, const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                     std::vector<uint8_t>& rgba);

}  // namespace zyn::platform
