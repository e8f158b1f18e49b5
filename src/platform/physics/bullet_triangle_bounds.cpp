// Bullet's triangle callback gives a capsule a point from a triangle only
// past two checks, and both are bounded here from below, in doubles:
//
// - It drops a triangle at once, before any pair algorithm is made, where
//   the shape's support point along the triangle's normal (or against it)
//   lies beyond the triangle's plane by more than the manifold's breaking
//   threshold and the closest-point distance asked for. For a capsule that
//   is its segment's ends' distance to the plane less its radius.
// - Otherwise its convex pair algorithm runs GJK between the cores (the
//   capsule's segment, where its margin is its radius, and the triangle),
//   and reports a point only where their distance less both margins is
//   under both margins, the breaking threshold and the distance asked for.
//   The distance GJK finds is that of a point of the cores' difference, no
//   shorter than the cores' true distance, and that is no shorter than the
//   gap along any axis: here the in-plane outward normal of each edge.
//
// In a sweep Bullet's per-triangle cast advances the shape along the sweep
// while the GJK distance (cores' distance less the margins, plus the
// allowed penetration) stays above its touching distance, and reports a hit
// only where it falls below that before the sweep's end. With the turn the
// same at both ends, the core stays within the hull of the segment at the
// start and at the end (but for the rounding of a turn of nothing, held by
// the turn slack), and no gap along the plane's normal or an edge's normal
// is shorter than its distance to the triangle.
//
// A triangle counts as clear only where it lies past a limit by the slack
// as well, far more than the rounding of Bullet's own floats: so Bullet
// would surely have given no point for it.

#include "platform/physics/bullet_triangle_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zyn::platform {

namespace {

// The smallest squared length of a winding normal (mesh frame) that gives a
// triangle its planes.
constexpr double kMinNormalLength2 = 1e-12;
constexpr double kClearSlack = 0.01;      // metres
constexpr double kClearSlackPart = 1e-5;  // of the largest coordinate's size
// Bullet's continuous cast stops once the distance is within this (metres).
constexpr double kCastTouching = 0.001;
// How far a sweep with no turn may still be turned by the rounding of its
// angle, in radians: far more than that rounding.
constexpr double kTurnSlack = 0.01;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double largest_size(const btVector3& v)
{
    return std::max(std::fabs(static_cast<double>(v.x())),
                    std::max(std::fabs(static_cast<double>(v.y())), std::fabs(static_cast<double>(v.z()))));
}

// The capsule's segment's ends, placed at `place`, in the frame of `mesh_place`.
void segment_in_mesh(const btCapsuleShape& capsule, const btTransform& place, const btTransform& mesh_place,
                     CapsuleBounds& bounds)
{
    const int up = capsule.getUpAxis();
    const double half = static_cast<double>(capsule.getHalfHeight());
    bounds.reach = std::max(bounds.reach,
                            std::max(largest_size(place.getOrigin()), largest_size(mesh_place.getOrigin())));
    for (int end = 0; end < 2; ++end) {
        const double along = end == 0 ? half : -half;
        double world[3];
        for (int row = 0; row < 3; ++row) {
            world[row] = static_cast<double>(place.getBasis()[row][up]) * along +
                         static_cast<double>(place.getOrigin()[row]) - static_cast<double>(mesh_place.getOrigin()[row]);
        }
        double* local = bounds.ends[bounds.end_count++];
        for (int axis = 0; axis < 3; ++axis) {
            local[axis] = 0;
            for (int row = 0; row < 3; ++row)
                local[axis] += static_cast<double>(mesh_place.getBasis()[row][axis]) * world[row];
            bounds.reach = std::max(bounds.reach, std::fabs(local[axis]));
        }
    }
}

}  // namespace

TrianglePlanes planes_of(const btVector3 corners[3])
{
    TrianglePlanes t;
    double p[3][3];
    for (int k = 0; k < 3; ++k) {
        for (int axis = 0; axis < 3; ++axis) {
            p[k][axis] = static_cast<double>(corners[k][axis]);
            t.reach = std::max(t.reach, std::fabs(p[k][axis]));
        }
    }
    double edges[3][3];
    for (int k = 0; k < 3; ++k) {
        for (int axis = 0; axis < 3; ++axis)
            edges[k][axis] = p[(k + 1) % 3][axis] - p[k][axis];
    }
    double n[3];
    cross(edges[0], edges[1], n);
    const double length2 = dot(n, n);
    t.has_plane = length2 > kMinNormalLength2 && std::isfinite(length2) && std::isfinite(t.reach);
    if (!t.has_plane)
        return t;
    const double scale = 1.0 / std::sqrt(length2);
    for (int axis = 0; axis < 3; ++axis)
        t.normal[axis] = n[axis] * scale;
    t.offset = dot(t.normal, p[0]);
    for (int k = 0; k < 3; ++k) {
        // The winding normal turns each edge outwards: the third corner lies on its inner side.
        double out[3];
        cross(edges[k], t.normal, out);
        const double edge_scale = 1.0 / std::sqrt(dot(out, out));
        for (int axis = 0; axis < 3; ++axis)
            t.edge_normals[k][axis] = out[axis] * edge_scale;
        t.edge_offsets[k] = std::max(dot(t.edge_normals[k], p[k]), dot(t.edge_normals[k], p[(k + 1) % 3]));
        t.edge_offsets[k] = std::max(t.edge_offsets[k], dot(t.edge_normals[k], p[(k + 2) % 3]));
    }
    return t;
}

namespace {

// CapsuleBounds::clear_of over its first `kEnds` ends: a pair test's two
// or a sweep's four, each with its loops laid out.
template <int kEnds>
bool clear_with_ends(const CapsuleBounds& bounds, const TrianglePlanes& t)
{
    const double slack = kClearSlack + kClearSlackPart * (bounds.reach + t.reach);
    double lowest = dot(t.normal, bounds.ends[0]) - t.offset;
    double highest = lowest;
    for (int end = 1; end < kEnds; ++end) {
        const double d = dot(t.normal, bounds.ends[end]) - t.offset;
        lowest = std::min(lowest, d);
        highest = std::max(highest, d);
    }
    const double side = bounds.side_limit + slack;
    if (lowest - bounds.radius > side || -(highest + bounds.radius) > side)
        return true;
    if (!bounds.core_on)
        return false;
    const double core = bounds.core_limit + slack;
    for (int k = 0; k < 3; ++k) {
        double gap = dot(t.edge_normals[k], bounds.ends[0]);
        for (int end = 1; end < kEnds; ++end)
            gap = std::min(gap, dot(t.edge_normals[k], bounds.ends[end]));
        if (gap - t.edge_offsets[k] > core)
            return true;
    }
    return false;
}

}  // namespace

bool CapsuleBounds::clear_of(const TrianglePlanes& t) const
{
    if (!on || !t.has_plane)
        return false;
    return end_count == kMaxEnds ? clear_with_ends<kMaxEnds>(*this, t) : clear_with_ends<2>(*this, t);
}

CapsuleBounds capsule_bounds(const btCollisionObject& convex, const btCollisionObject& mesh, btScalar breaking,
                             btScalar distance, btScalar mesh_margin)
{
    CapsuleBounds bounds;
    const btCollisionShape* shape = convex.getCollisionShape();
    if (!shape || shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE)
        return bounds;
    const auto& capsule = static_cast<const btCapsuleShape&>(*shape);
    segment_in_mesh(capsule, convex.getWorldTransform(), mesh.getWorldTransform(), bounds);
    bounds.radius = static_cast<double>(capsule.getRadius());
    const double margins = static_cast<double>(capsule.getMargin()) + static_cast<double>(mesh_margin);
    bounds.side_limit = static_cast<double>(breaking) + static_cast<double>(distance);
    bounds.core_limit = 2.0 * margins + bounds.side_limit;
    bounds.on = std::isfinite(bounds.reach) && std::isfinite(bounds.radius) && std::isfinite(bounds.core_limit) &&
                mesh_margin >= 0;
    bounds.core_on = capsule.getMargin() == capsule.getRadius();
    return bounds;
}

CapsuleBounds swept_capsule_bounds(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                   const btCollisionObject& mesh, btScalar allowed)
{
    CapsuleBounds bounds;
    if (shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE)
        return bounds;
    const auto& capsule = static_cast<const btCapsuleShape&>(shape);
    const btCollisionShape* mesh_shape = mesh.getCollisionShape();
    if (!mesh_shape || !mesh_shape->isConcave() || capsule.getMargin() != capsule.getRadius() ||
        std::memcmp(&from.getBasis(), &to.getBasis(), sizeof(btMatrix3x3)) != 0)
        return bounds;
    const btTransform& mesh_place = mesh.getWorldTransform();
    segment_in_mesh(capsule, from, mesh_place, bounds);
    segment_in_mesh(capsule, to, mesh_place, bounds);
    const double margins = static_cast<double>(capsule.getMargin()) +
                           static_cast<double>(static_cast<const btConcaveShape*>(mesh_shape)->getMargin());
    const double turn = kTurnSlack * static_cast<double>(capsule.getHalfHeight());
    bounds.radius = 0;
    bounds.core_limit = margins + kCastTouching + std::max(0.0, -static_cast<double>(allowed)) + turn;
    bounds.side_limit = bounds.core_limit;
    bounds.on = std::isfinite(bounds.reach) && std::isfinite(bounds.core_limit) &&
                static_cast<const btConcaveShape*>(mesh_shape)->getMargin() >= 0;
    bounds.core_on = true;
    return bounds;
}

}  // namespace zyn::platform
