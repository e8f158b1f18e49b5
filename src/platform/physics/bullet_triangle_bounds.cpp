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
// A triangle counts as clear only where it lies past a limit by the slack
// as well, far more than the rounding of Bullet's own floats: so Bullet
// would surely have given no point for it.

#include "platform/physics/bullet_triangle_bounds.h"

#include <algorithm>
#include <cmath>

namespace zyn::platform {

namespace {

// The smallest squared length of a winding normal (mesh frame) that gives a
// triangle its planes.
constexpr double kMinNormalLength2 = 1e-12;
constexpr double kClearSlack = 0.01;      // metres
constexpr double kClearSlackPart = 1e-5;  // of the largest coordinate's size

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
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

bool CapsuleBounds::clear_of(const TrianglePlanes& t) const
{
    if (!on || !t.has_plane)
        return false;
    const double slack = kClearSlack + kClearSlackPart * (reach + t.reach);
    const double d0 = dot(t.normal, ends[0]) - t.offset;
    const double d1 = dot(t.normal, ends[1]) - t.offset;
    const double side = side_limit + slack;
    if (std::min(d0, d1) - radius > side || -(std::max(d0, d1) + radius) > side)
        return true;
    if (!core_on)
        return false;
    const double core = core_limit + slack;
    for (int k = 0; k < 3; ++k) {
        const double gap = std::min(dot(t.edge_normals[k], ends[0]), dot(t.edge_normals[k], ends[1])) -
                           t.edge_offsets[k];
        if (gap > core)
            return true;
    }
    return false;
}

CapsuleBounds capsule_bounds(const btCollisionObject& convex, const btCollisionObject& mesh, btScalar breaking,
                             btScalar distance, btScalar mesh_margin)
{
    CapsuleBounds bounds;
    const btCollisionShape* shape = convex.getCollisionShape();
    if (!shape || shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE)
        return bounds;
    const auto* capsule = static_cast<const btCapsuleShape*>(shape);
    const btTransform& place = convex.getWorldTransform();
    const btTransform& mesh_place = mesh.getWorldTransform();
    const int up = capsule->getUpAxis();
    const double half = static_cast<double>(capsule->getHalfHeight());
    for (int axis = 0; axis < 3; ++axis) {
        bounds.reach = std::max(bounds.reach, std::fabs(static_cast<double>(place.getOrigin()[axis])));
        bounds.reach = std::max(bounds.reach, std::fabs(static_cast<double>(mesh_place.getOrigin()[axis])));
    }
    for (int end = 0; end < 2; ++end) {
        const double along = end == 0 ? half : -half;
        double world[3];
        for (int row = 0; row < 3; ++row) {
            world[row] = static_cast<double>(place.getBasis()[row][up]) * along +
                         static_cast<double>(place.getOrigin()[row]) - static_cast<double>(mesh_place.getOrigin()[row]);
        }
        for (int axis = 0; axis < 3; ++axis) {
            double local = 0;
            for (int row = 0; row < 3; ++row)
                local += static_cast<double>(mesh_place.getBasis()[row][axis]) * world[row];
            bounds.ends[end][axis] = local;
            bounds.reach = std::max(bounds.reach, std::fabs(local));
        }
    }
    bounds.radius = static_cast<double>(capsule->getRadius());
    const double margins = static_cast<double>(capsule->getMargin()) + static_cast<double>(mesh_margin);
    bounds.side_limit = static_cast<double>(breaking) + static_cast<double>(distance);
    bounds.core_limit = 2.0 * margins + bounds.side_limit;
    bounds.on = std::isfinite(bounds.reach) && std::isfinite(bounds.radius) && std::isfinite(bounds.core_limit) &&
                mesh_margin >= 0;
    bounds.core_on = capsule->getMargin() == capsule->getRadius();
    return bounds;
}

}  // namespace zyn::platform
