/*
 * Blends frames row by row and packed colours byte by byte, with weights 1 - t and t.
 */
#include "core/math/interpolation.h"

#include "core/math/position.h"

namespace zyn::core {

namespace {

void lerp_row(Vec4& row, const Vec4& a, const Vec4& b, float t)
{
    const float keep = 1.0f - t;
    row.x = a.x * keep + b.x * t;
    row.y = a.y * keep + b.y * t;
    row.z = a.z * keep + b.z * t;
}

}  // namespace

Position lerp_position(const Position& a, float t, const Position& b)
{
    // Starting from a copy of a supplies the w values, which lerp_row leaves untouched.
    Position result = a;
    lerp_row(result.s, a.s, b.s, t);
    lerp_row(result.f, a.f, b.f, t);
    lerp_row(result.u, a.u, b.u, t);
    lerp_row(result.origin, a.origin, b.origin, t);
    return result;
}

uint32_t lerp_color(uint32_t a, uint32_t b, float t)
{
    uint32_t result = 0;
    // Visits blue, green, red, then alpha, each blended separately so that nothing carries into
    // the next byte.
    for (int shift = 0; shift < 32; shift += 8) {
        const float from = static_cast<float>((a >> shift) & 0xFF);
        const float to = static_cast<float>((b >> shift) & 0xFF);
        float channel = from * (1.0f - t) + to * t;
        // A t outside [0, 1] could leave the channel's range; converting such
        // a float to an unsigned channel would be undefined.
        if (!(channel > 0.0f))
            channel = 0.0f;
        else if (channel > 255.0f)
            channel = 255.0f;
        // The negated test above also turns a NaN into 0. Blending 0 and 255 at t = 0.5 gives
        // 127.5, stored as 127.
        result |= static_cast<uint32_t>(channel) << shift;
    }
    return result;
}

}  // namespace zyn::core
