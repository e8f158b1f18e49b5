#pragma once
// Triangle-triangle intersection by the interval method: each triangle cuts
// the line where the two planes meet in an interval, and the triangles
// intersect when the intervals overlap. Plane values below 1e-6 count as 0.

#include <cstdint>

#include "core/math/vec3.h"

namespace zyn::core {

// The segment where two crossing triangles meet, and whether the first lies
// in the second's plane.
struct TriangleIntersection {
    int32_t coplanar = 0;  // written once both plane tests pass
    Vec3 p1;               // written only for a crossing found by the interval test
    Vec3 p2;
};

// 1 when triangles (v0, v1, v2) and (u0, u1, u2) intersect, else 0. The
// fields of `out` are written as noted above and left alone otherwise.
int32_t intersect_triangles(const Vec3& v0, const Vec3& v1, const Vec3& v2, const Vec3& u0, const Vec3& u1,
                            const Vec3& u2, TriangleIntersection& out);

// One triangle's interval on the intersection line.
struct TriangleInterval {
    float end0 = 0.0f;
    float end1 = 0.0f;
    Vec3 point0;  // the point of end0
    Vec3 point1;  // the point of end1
};

// The interval of triangle (a0, a1, a2) given its projections p0..p2 on the
// line and its plane values d0..d2 for the other triangle's plane, with the
// products d0*d1 and d0*d2. Returns 1 when all three values are 0
// (coplanar; `out` untouched), else 0.
int32_t compute_triangle_interval(const Vec3& a0, const Vec3& a1, const Vec3& a2, float p0, float p1, float p2,
                                  float d0, float d1, float d2, float d0d1, float d0d2, TriangleInterval& out);

// Whether two triangles in one plane, with normal n of the first, overlap.
int32_t coplanar_triangles_intersect(const Vec3& n, const Vec3& v0, const Vec3& v1, const Vec3& v2, const Vec3& u0,
                                     const Vec3& u1, const Vec3& u2);

}  // namespace zyn::core
