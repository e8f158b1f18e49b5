/*
 * Tests points and placed boxes against a set of planes by signed distance along each normal. The
 * box test runs from cheap to costly: a bounding sphere settles most of the planes' questions
 * where it can, and the eight corners are built only if some plane cuts that sphere. The indices
 * of those planes pass from the first stage to the second.
 */
#include "core/math/plane_set.h"

#include <algorithm>
#include <cassert>

#include "core/math/bounding_box.h"
#include "core/math/position.h"

namespace zyn::core {

namespace {

float signed_distance(const Plane& plane, const Vec4& p) { return plane.normal.dot3(p - plane.point); }

Vec4 divided(const Vec4& row, float d) { return {row.x / d, row.y / d, row.z / d, row.w / d}; }

}  // namespace

bool is_point_inside_planes(const PlaneSet& planes, float tolerance, const Vec3& point)
{
    const Vec4 p = point.to_vec4();
    for (int32_t i = 0; i < planes.count; ++i) {
        // A positive tolerance accepts points slightly outside; a negative one demands a margin
        // inside.
        if (signed_distance(planes.planes[i], p) < -tolerance)
            return false;
    }
    return true;
}

bool is_box_inside_planes(const PlaneSet& planes, const BoundingBox& box, const Position& frame, const Vec3& scale)
{
    // The sphere's centre uses the frame's axes as they are; its radius
    // grows with the scale but never shrinks below the box's own.
    const Vec4 center = frame.origin + frame.s * box.center.x + frame.f * box.center.y + frame.u * box.center.z;
    const float radius = box.radius * std::max(scale.x, 1.0f);

    assert(planes.count >= 0 && planes.count <= kPlaneSetCapacity);
    int32_t cut[kPlaneSetCapacity];
    int32_t cut_count = 0;
    for (int32_t i = 0; i < planes.count; ++i) {
        // Comparing this value with a radius needs unit-length normals.
        const float d = signed_distance(planes.planes[i], center);
        if (d < -radius)
            return false;
        // Here d lies in [-radius, radius), so the sphere cannot decide and the plane is kept for
        // the corner test.
        if (d < radius)
            cut[cut_count++] = i;
    }
    // The sphere is inside every plane, or the set is empty.
    if (cut_count == 0)
        return true;

    const Vec4 s = divided(frame.s, scale.x);
    const Vec4 f = divided(frame.f, scale.y);
    const Vec4 u = divided(frame.u, scale.z);
    Vec4 corners[8];
    // The bits of c pick the corner: c = 5 (binary 101) takes max.x, min.y and max.z.
    for (int c = 0; c < 8; ++c) {
        const float x = (c & 1) ? box.max.x : box.min.x;
        const float y = (c & 2) ? box.max.y : box.min.y;
        const float z = (c & 4) ? box.max.z : box.min.z;
        corners[c] = frame.origin + s * x + f * y + u * z;
    }
    for (int32_t k = 0; k < cut_count; ++k) {
        const Plane& plane = planes.planes[cut[k]];
        bool all_outside = true;
        for (const Vec4& corner : corners) {
            // A corner exactly on the plane counts as inside, and one such corner is enough to
            // pass this plane.
            if (!(signed_distance(plane, corner) < 0.0f)) {
                all_outside = false;
                break;
            }
        }
        if (all_outside)
            return false;
    }
    return true;
}

}  // namespace zyn::core
