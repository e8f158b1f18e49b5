#pragma once
// Small helpers the body kinds share: per-axis boxes of four-float points,
// placing a point by a frame, and making a composite's part by kind name.

#include <algorithm>
#include <cfloat>
#include <memory>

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
inline core::Vec4 place_point(const core::Position& frame, const core::Vec4& p)
{
    core::Vec4 placed = frame.origin + frame.s * p.x + frame.f * p.y + frame.u * p.z;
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
