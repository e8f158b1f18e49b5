/*
 * Answers where a point lies relative to a face, seen from above and in height. The outline tests
 * use x and y only, and the height tests compare z with the plane through the first corner. They
 * rely on counter-clockwise corners and an up-to-date normal.
 */
#include "scene/navigation/nav_face.h"

#include <algorithm>
#include <cmath>

namespace zyn::scene {

namespace {

// A point this close to a face's plane, above or below, stands on it.
constexpr float kStandingReach = 1.5f;
// Heights within this band around the plane count as on it.
constexpr float kBelowPlaneBand = -1.0f;
constexpr float kAbovePlaneBand = 0.1f;

}  // namespace

bool NavFace::contains_point_2d(const core::Vec3& p) const
{
    for (int32_t i = 0; i < count; ++i) {
        const core::Vec3& a = corners[static_cast<size_t>(i)]->position;
        const core::Vec3& b = corners[static_cast<size_t>((i + 1) % count)]->position;
        // The cross product is negative when p lies to the right of the edge, which is outside.
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0.0f)
            return false;
    }
    return true;
}

// Solves the plane equation for z, so it needs a first corner and a normal whose z is not 0.
float NavFace::plane_height(const core::Vec3& p) const
{
    const core::Vec3& c0 = corners[0]->position;
    return c0.z - ((p.y - c0.y) * normal.y + (p.x - c0.x) * normal.x) / normal.z;
}

bool NavFace::contains_point(const core::Vec3& p) const
{
    return contains_point_2d(p) && std::fabs(p.z - plane_height(p)) < kStandingReach;
}

float NavFace::distance_to_point(const core::Vec3& p) const
{
    float outside = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const core::Vec3& a = corners[static_cast<size_t>(i)]->position;
        const core::Vec3& b = corners[static_cast<size_t>((i + 1) % count)]->position;
        const float ex = b.x - a.x;
        const float ey = b.y - a.y;
        const float length = std::sqrt(ex * ex + ey * ey);
        if (length > 0.0f)
            outside = std::max(outside, ((p.x - a.x) * ey - (p.y - a.y) * ex) / length);
    }
    float off_plane = p.z - plane_height(p);
    // Outside the band the whole height counts: 0.3 above gives 0.3, not 0.2.
    if (off_plane > kBelowPlaneBand && off_plane < kAbovePlaneBand)
        off_plane = 0.0f;
    return std::fabs(off_plane) + outside;
}

}  // namespace zyn::scene
