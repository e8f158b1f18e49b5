#pragma once
// Sets of planes with inward normals, and the tests of points and boxes
// against them that visibility and culling rest on. A point p is on the
// inner side of a plane when normal . (p - point) >= 0 (x, y, z only).

#include <cstdint>

#include "core/math/vec4.h"

namespace zyn::core {

struct BoundingBox;
struct Position;

struct Plane {
    Vec4 point;   // a point on the plane
    Vec4 normal;  // inward normal
};

// Room for a camera's frustum: top, bottom, right, left, far, near.
constexpr int32_t kPlaneSetCapacity = 6;

struct PlaneSet {
    int32_t count = 0;  // [0, kPlaneSetCapacity]; a set of 0 planes lets everything through
    Plane planes[kPlaneSetCapacity];
};

// The point is within tolerance of the inner side of every plane.
bool is_point_inside_planes(const PlaneSet& planes, float tolerance, const Vec3& point);

// False when the box, placed by the frame and scale, lies wholly outside
// one plane. Conservative: true means it may be visible. Decides by the
// box's bounding sphere first and looks at the corners only for the planes
// that cut the sphere.
bool is_box_inside_planes(const PlaneSet& planes, const BoundingBox& box, const Position& frame, const Vec3& scale);

}  // namespace zyn::core
