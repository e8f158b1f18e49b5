/*
 * Decides whether two triangles intersect and, if they cross, finds the shared segment. Each
 * triangle is first tested against the other's plane, which rejects most of the clearly separated
 * pairs and yields the signed values used to cut the edges. The cuts give one interval per
 * triangle along a common axis, and the overlap of the intervals gives the segment. Triangles in
 * one plane have no such line and go to a flat test of edges and containment.
 */
#include "core/math/triangle_intersection.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zyn::core {

namespace {

constexpr double kPlaneEpsilon = 1e-6;

float component(const Vec3& v, int32_t axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// Snapping makes a vertex very near the plane count as on it, so rounding noise cannot choose its
// side. The values are scaled by the normal's length, so the limit is not a fixed distance.
float snap_to_plane(float d) { return std::fabs(static_cast<double>(d)) < kPlaneEpsilon ? 0.0f : d; }

// Cuts the two edges that leave the vertex alone on its side, a.
void cut_edges(const Vec3& a, const Vec3& b, const Vec3& c, float pa, float pb, float pc, float da, float db, float dc,
               TriangleInterval& out)
{
    // k is the fraction of the edge at which the plane value reaches 0. With da = 2 and db = -6, k
    // is 2 / 8 = 0.25; projections pa = 1 and pb = 5 then give end0 = 2. The divisor needs da and
    // db to differ, which the choice of the lone vertex provides.
    float k = da / (da - db);
    out.end0 = pa + (pb - pa) * k;
    out.point0 = (b - a) * k + a;
    k = da / (da - dc);
    out.end1 = pa + (pc - pa) * k;
    out.point1 = (c - a) * k + a;
}

// Edge (p, q) against edge (r, s) in the kept axes (i, j).
bool edges_cross(const Vec3& p, const Vec3& q, const Vec3& r, const Vec3& s, int32_t i, int32_t j)
{
    const float ai = component(q, i) - component(p, i);
    const float aj = component(q, j) - component(p, j);
    const float bi = component(r, i) - component(s, i);
    const float bj = component(r, j) - component(s, j);
    const float ci = component(p, i) - component(r, i);
    const float cj = component(p, j) - component(r, j);
    // The crossing lies at d / f along (p, q) and e / f along (r, s). For (0,0)-(2,0) against
    // (1,-1)-(1,1), f = 4, d = 2 and e = 2, so both edges meet at their middle.
    const float f = aj * bi - ai * bj;
    const float d = bj * ci - bi * cj;
    // Comparing d and e with 0 and f checks that both fractions are in [0, 1] without dividing;
    // the comparisons reverse when f is negative. End points count as crossing.
    if ((f > 0.0f && d >= 0.0f && d <= f) || (f < 0.0f && d <= 0.0f && d >= f)) {
        const float e = ai * cj - aj * ci;
        if (f > 0.0f)
            return e >= 0.0f && e <= f;
        return e <= 0.0f && e >= f;
    }
    // Parallel edges, with f = 0, also end here and count as not crossing.
    return false;
}

bool edge_crosses_triangle(const Vec3& p, const Vec3& q, const Vec3& t0, const Vec3& t1, const Vec3& t2, int32_t i,
                           int32_t j)
{
    return edges_cross(p, q, t0, t1, i, j) || edges_cross(p, q, t1, t2, i, j) || edges_cross(p, q, t2, t0, i, j);
}

float edge_value(const Vec3& x, const Vec3& tm, const Vec3& tn, int32_t i, int32_t j)
{
    // a, b and c form the line through tm and tn: the value is 0 on the line, and its sign tells
    // the side.
    const float a = component(tn, j) - component(tm, j);
    const float b = -(component(tn, i) - component(tm, i));
    const float c = -a * component(tm, i) - b * component(tm, j);
    return a * component(x, i) + b * component(x, j) + c;
}

// Strictly inside: the three edge values share one sign.
bool point_in_triangle(const Vec3& x, const Vec3& t0, const Vec3& t1, const Vec3& t2, int32_t i, int32_t j)
{
    const float d0 = edge_value(x, t0, t1, i, j);
    const float d1 = edge_value(x, t1, t2, i, j);
    const float d2 = edge_value(x, t2, t0, i, j);
    // A point on an edge gives a zero product and counts as outside. Comparing signs with each
    // other makes the test work for either winding.
    return d0 * d1 > 0.0f && d0 * d2 > 0.0f;
}

}  // namespace

int32_t compute_triangle_interval(const Vec3& a0, const Vec3& a1, const Vec3& a2, float p0, float p1, float p2,
                                  float d0, float d1, float d2, float d0d1, float d0d2, TriangleInterval& out)
{
    // The caller must have ruled out all three values having one strict sign. Then two values of
    // the same sign leave the third vertex alone or on the plane. With values 0, 3 and -1 the
    // first three tests fail and vertex 1 is cut: k = 3 / 3 = 1 lands on vertex 0, and k = 3 / 4
    // cuts the edge to vertex 2.
    if (d0d1 > 0.0f)
        cut_edges(a2, a0, a1, p2, p0, p1, d2, d0, d1, out);  // vertex 2 alone
    else if (d0d2 > 0.0f)
        cut_edges(a1, a0, a2, p1, p0, p2, d1, d0, d2, out);  // vertex 1 alone
    else if (d1 * d2 > 0.0f || d0 != 0.0f)
        cut_edges(a0, a1, a2, p0, p1, p2, d0, d1, d2, out);  // vertex 0 alone
    else if (d1 != 0.0f)
        cut_edges(a1, a0, a2, p1, p0, p2, d1, d0, d2, out);
    else if (d2 != 0.0f)
        cut_edges(a2, a0, a1, p2, p0, p1, d2, d0, d1, out);
    else
        return 1;
    return 0;
}

int32_t coplanar_triangles_intersect(const Vec3& n, const Vec3& v0, const Vec3& v1, const Vec3& v2, const Vec3& u0,
                                     const Vec3& u1, const Vec3& u2)
{
    // Project onto the coordinate plane in which the triangles have the largest area.
    const float ax = std::fabs(n.x);
    const float ay = std::fabs(n.y);
    const float az = std::fabs(n.z);
    // The axis with the largest normal component is dropped, and these defaults drop y. For n =
    // (1, 3, 2) both tests below fail and x and z are kept.
    int32_t i = 0;
    int32_t j = 2;
    if (ax > ay) {
        if (ax > az) {
            i = 1;
            j = 2;
        } else {
            i = 0;
            j = 1;
        }
    } else if (az > ay) {
        i = 0;
        j = 1;
    }

    if (edge_crosses_triangle(v0, v1, u0, u1, u2, i, j) || edge_crosses_triangle(v1, v2, u0, u1, u2, i, j) ||
        edge_crosses_triangle(v2, v0, u0, u1, u2, i, j))
        return 1;
    // No edges cross: one triangle is wholly inside the other, or they are apart.
    if (point_in_triangle(v0, u0, u1, u2, i, j) || point_in_triangle(u0, v0, v1, v2, i, j))
        return 1;
    return 0;
}

int32_t intersect_triangles(const Vec3& v0, const Vec3& v1, const Vec3& v2, const Vec3& u0, const Vec3& u1,
                            const Vec3& u2, TriangleIntersection& out)
{
    // Plane of the first triangle; the second's vertices against it (the
    // values are distances scaled by |n1|).
    const Vec3 n1 = (v1 - v0).cross(v2 - v0);
    // With this offset n1.dot(x) + e1 is 0 for a point x on the first triangle's plane.
    const float e1 = -n1.dot(v0);
    const float du0 = snap_to_plane(n1.dot(u0) + e1);
    const float du1 = snap_to_plane(n1.dot(u1) + e1);
    const float du2 = snap_to_plane(n1.dot(u2) + e1);
    const float du0du1 = du0 * du1;
    const float du0du2 = du0 * du2;
    // Both products are positive only when all three vertices are strictly on one side. A vertex
    // on the plane makes a product 0, so touching triangles go on.
    if (du0du1 > 0.0f && du0du2 > 0.0f)
        return 0;

    const Vec3 n2 = (u1 - u0).cross(u2 - u0);
    const float e2 = -n2.dot(u0);
    const float dv0 = snap_to_plane(n2.dot(v0) + e2);
    const float dv1 = snap_to_plane(n2.dot(v1) + e2);
    const float dv2 = snap_to_plane(n2.dot(v2) + e2);
    const float dv0dv1 = dv0 * dv1;
    const float dv0dv2 = dv0 * dv2;
    // Passing both rejections also meets what compute_triangle_interval needs of its plane values.
    if (dv0dv1 > 0.0f && dv0dv2 > 0.0f)
        return 0;

    // Project onto the coordinate axis closest to the intersection line:
    // cheaper than projecting onto the line and orders the points the same way.
    const Vec3 line = n1.cross(n2);
    const float lx = std::fabs(line.x);
    const float ly = std::fabs(line.y);
    const float lz = std::fabs(line.z);
    int32_t axis = 0;
    if (lz > std::max(lx, ly))
        axis = 2;
    else if (ly > lx)
        axis = 1;

    TriangleInterval a;
    // The first triangle goes with the dv values, since those measure its vertices against the
    // second's plane.
    if (compute_triangle_interval(v0, v1, v2, component(v0, axis), component(v1, axis), component(v2, axis), dv0, dv1,
                                  dv2, dv0dv1, dv0dv2, a)) {
        out.coplanar = 1;
        return coplanar_triangles_intersect(n1, v0, v1, v2, u0, u1, u2);
    }
    out.coplanar = 0;

    TriangleInterval b;
    compute_triangle_interval(u0, u1, u2, component(u0, axis), component(u1, axis), component(u2, axis), du0, du1, du2,
                              du0du1, du0du2, b);

    // Cutting gives the ends in no set order. Each point must move with its end, or the segment
    // would be built from the wrong points.
    if (a.end0 > a.end1) {
        std::swap(a.end0, a.end1);
        std::swap(a.point0, a.point1);
    }
    if (b.end0 > b.end1) {
        std::swap(b.end0, b.end1);
        std::swap(b.point0, b.point1);
    }
    // The comparisons are strict, so intervals that share just one end still intersect.
    if (a.end1 < b.end0 || b.end1 < a.end0)
        return 0;

    // The segment runs from the later start to the earlier end. With a = [1, 4] and b = [2, 6] the
    // else branch takes b.point0 at 2 and, as 6 > 4, a.point1 at 4.
    if (b.end0 < a.end0) {
        out.p1 = a.point0;
        out.p2 = b.end1 < a.end1 ? b.point1 : a.point1;
    } else {
        out.p1 = b.point0;
        out.p2 = b.end1 > a.end1 ? a.point1 : b.point1;
    }
    return 1;
}

}  // namespace zyn::core
