#pragma once
// Small helpers the body kinds share: per-axis boxes of four-float points,
// placing a point by a frame, and making a composite's part by kind name.

#include <algorithm>
#include <cfloat>
#include <memory>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/math/position.h"
#include "core/math/vec4.h"

namespace zyn::core {
class EngineString;
}

namespace zyn::resources {

class Body;

inline core::Vec4 min_of(const core::Vec4& a, const core::Vec4& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), 0.0f};
}
inline core::Vec4 max_of(const core::Vec4& a, const core::Vec4& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), 0.0f};
}
// The corners an empty box starts from.
inline constexpr core::Vec4 kHighestCorner{FLT_MAX, FLT_MAX, FLT_MAX, 0.0f};
inline constexpr core::Vec4 kLowestCorner{-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};

inline core::Vec4 cross3(const core::Vec4& a, const core::Vec4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// A local point in the frame's parent: origin + x·side + y·forward + z·up.
// Every body placed by a frame comes through here (the agents' capsules
// thousands of times a frame): the four lanes of each row are summed side
// by side, each lane in the order the rows' own sums take, so each
// coordinate is the same float either way.
inline core::Vec4 place_point(const core::Position& frame, const core::Vec4& p)
{
#if defined(__SSE2__)
    static_assert(sizeof(core::Vec4) == 4 * sizeof(float));
    const __m128 along_side = _mm_mul_ps(_mm_loadu_ps(&frame.s.x), _mm_set1_ps(p.x));
    const __m128 along_forward = _mm_mul_ps(_mm_loadu_ps(&frame.f.x), _mm_set1_ps(p.y));
    const __m128 along_up = _mm_mul_ps(_mm_loadu_ps(&frame.u.x), _mm_set1_ps(p.z));
    const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_loadu_ps(&frame.origin.x), along_side), along_forward),
                                  along_up);
    core::Vec4 placed;
    _mm_storeu_ps(&placed.x, sum);
#else
    core::Vec4 placed = frame.origin + frame.s * p.x + frame.f * p.y + frame.u * p.z;
#endif
    placed.w = 0.0f;
    return placed;
}

inline core::Vec4 scale_point(const core::Vec4& p, const core::Vec3& factors)
{
    return {p.x * factors.x, p.y * factors.y, p.z * factors.z, p.w};
}

// A part of a composite by its kind name ("sphere", "capsule", "face",
// "manifold"); null for a kind a composite cannot hold.
std::unique_ptr<Body> make_body_part(const core::EngineString& kind);

}  // namespace zyn::resources
