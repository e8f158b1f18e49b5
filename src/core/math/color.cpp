/*
 * Converts colours between float channels and packed ARGB words.
 */
#include "core/math/color.h"

#include <algorithm>

#include "core/math/numeric_helpers.h"

namespace zyn::core {

namespace {

uint32_t pack_channel(float c)
{
    // A byte k unpacked as k / 255 comes back as k + k / 255, which truncates to k; 255 reaches
    // 256 and needs the min.
    const int32_t value = std::min(truncate_float_to_int32(c * 256.0f), 255);
    return static_cast<uint32_t>(value) & 0xFFu;
}

}  // namespace

Color Color::from_argb(uint32_t argb)
{
    return Color(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
}

uint32_t Color::to_argb() const
{
    return (pack_channel(a) << 24) | (pack_channel(r) << 16) | (pack_channel(g) << 8) | pack_channel(b);
}

}  // namespace zyn::core
