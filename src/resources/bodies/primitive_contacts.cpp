#include "resources/bodies/primitive_contacts.h"

#include <algorithm>
#include <cmath>

#include "core/math/triangle_intersection.h"
#include "resources/bodies/body.h"

namespace zyn::resources {

namespace {

core::Vec3 point_of(const core::Vec4& p) { return p.to_vec3(); }

// Upright capsules found apart by their plan distance: the shortest first
// axis (metres) whose direction normalises to straight up or down, and the
// margins by which the plan distance must pass the sum of the radii (a
// share of the sum, a share of the coordinates' size, metres).
constexpr float kUprightAxisMinLength = 1e-3f;
constexpr float kApartRadiusMargin = 1e-5f;
constexpr float kApartCoordinateMargin = 1e-6f;
constexpr float kApartAbsoluteMargin = 1e-6f;

// Sphere-sphere and capsule-capsule alike: the closest points p (first) and
// q (second) of two cores with radii ra and rb.
void collide_cores(const core::Vec3& p, const core::Vec3& q, float ra, float rb, ContactSink& sink)
{
    const core::Vec3 d = p - q;
    const float length = d.length();
    const float depth = ra + rb - length;
    if (depth < 0.0f)
        return;
    const core::Vec3 normal = length <= core::kNormalizeThreshold ? core::Vec3(0.0f, 1.0f, 0.0f) : d * (1.0f / length);
    sink.add(normal, q + d * (rb / (ra + rb)), depth);
}

}  // namespace

void collide_sphere_sphere(const SphereBody& a, const SphereBody& b, ContactSink& sink)
{
    collide_cores(point_of(a.world_center), point_of(b.world_center), a.radius, b.radius, sink);
}

bool vertical_capsules_apart(const CapsuleBody& a, const CapsuleBody& b)
{
    const core::Vec4& a1 = a.world_end1;
    const core::Vec4& a2 = a.world_end2;
    const core::Vec4& b1 = b.world_end1;
    const core::Vec4& b2 = b.world_end2;
    // Both axes exactly upright, the first long enough that its direction
    // normalises without the fallback. A NaN end fails these tests.
    if (!(a1.x == a2.x && a1.y == a2.y && b1.x == b2.x && b1.y == b2.y))
        return false;
    if (!(std::fabs(a2.z - a1.z) >= kUprightAxisMinLength))
        return false;
    // The closest points of two upright axes lie a plan distance apart that
    // every branch of closest_points_segments reproduces: to the bit where
    // both points are axis points, and where one is moved across from the
    // other axis (near-parallel axes), to within a few units in the last
    // place of the coordinates and the distance. The margins below hold
    // many times that error, so the test that follows would find the cores
    // apart too.
    const float dx = a1.x - b1.x;
    const float dy = a1.y - b1.y;
    const float plan_distance = std::sqrt(dx * dx + dy * dy);
    const float coordinates = std::fabs(a1.x) + std::fabs(a1.y) + std::fabs(b1.x) + std::fabs(b1.y);
    const float reach = (a.radius + b.radius) * (1.0f + kApartRadiusMargin) + coordinates * kApartCoordinateMargin +
                        kApartAbsoluteMargin;
    return plan_distance > reach;
}

void collide_capsule_capsule(const CapsuleBody& a, const CapsuleBody& b, ContactSink& sink)
{
    // Two men standing upright, the commonest pair, are mostly apart: their
    // plan distance tells that without the closest points.
    if (vertical_capsules_apart(a, b))
        return;
    core::Vec3 p;
    core::Vec3 q;
    closest_points_segments(point_of(a.world_end1), point_of(a.world_end2), point_of(b.world_end1),
                            point_of(b.world_end2), p, q);
    collide_cores(p, q, a.radius, b.radius, sink);
}

// The point is where the capsule's axis enters the sphere when the axis
// passes through it; otherwise it lies on the axis, moved from the closest
// point toward end 1 by the tangent length, sqrt(t - rS²).
void collide_capsule_sphere(const CapsuleBody& capsule, const SphereBody& sphere, ContactSink& sink)
{
    const core::Vec3 k1 = point_of(capsule.world_end1);
    const core::Vec3 centre = point_of(sphere.world_center);
    core::Vec3 u = point_of(capsule.world_end2) - k1;
    const float length = u.normalize();
    const float v = (centre - k1).dot(u);
    const core::Vec3 closest = v < 0.0f ? k1 : (v > length ? point_of(capsule.world_end2) : k1 + u * v);
    const float t = (closest - centre).length_squared();
    const float reach = capsule.radius + sphere.radius;
    if (reach * reach - t < 0.0f)
        return;
    const core::Vec3 point = closest - u * std::sqrt(std::fabs(sphere.radius * sphere.radius - t));
    sink.add((centre - point).normalized(), point, reach - std::sqrt(t));
}

void collide_sphere_face(const FaceBody& face, const SphereBody& sphere, ContactSink& sink)
{
    const core::Vec3 n = point_of(face.normal);
    const core::Vec3 centre = point_of(sphere.world_center);
    const float r = sphere.radius;
    const float offset = n.dot(centre - point_of(face.world_points[0]));
    if (offset > r || offset < -r)
        return;
    core::Vec3 point = centre - n * offset;
    float depth = r - offset;
    for (int32_t i = 0; i < face.point_count; ++i) {
        const core::Vec3 pi = point_of(face.world_points[i]);
        core::Vec3 e = point_of(face.world_points[(i + 1) % face.point_count]) - pi;
        const float length = e.normalize();
        const core::Vec3 side = e.cross(centre - pi);
        if (n.dot(side) >= 0.0f)
            continue;
        // The centre lies outside this edge: only the edge itself can touch.
        const float b = (centre - pi).dot(e);
        if (side.length_squared() > r * r || b <= -r || b >= r + length)
            return;
        point = pi + e * b;
        depth = r - (point - centre).length();
        break;
    }
    sink.add(-n, point, depth);
}

void collide_capsule_face(const FaceBody& face, const CapsuleBody& capsule, ContactSink& sink)
{
    const core::Vec3 n = point_of(face.normal);
    const core::Vec3 p0 = point_of(face.world_points[0]);
    const core::Vec3 k1 = point_of(capsule.world_end1);
    const core::Vec3 k2 = point_of(capsule.world_end2);
    const float r = capsule.radius;
    const float o1 = n.dot(k1 - p0);
    const float o2 = n.dot(k2 - p0);
    if ((o1 < -r && o2 < -r) || (o1 > r && o2 > r))
        return;
    bool inside = true;
    bool edge_contact = false;
    core::Vec3 edge_point;
    float depth = r - std::min(o1, o2);
    for (int32_t i = 0; i < face.point_count; ++i) {
        const core::Vec4& edge_normal = face.edge_normals[i];
        bool last_edge = false;
        if (edge_normal.w == 0.0f) {
            inside = false;
            last_edge = true;
        }
        const core::Vec3 pi = point_of(face.world_points[i]);
        const core::Vec3 pj = point_of(face.world_points[(i + 1) % face.point_count]);
        const float s1 = edge_normal.dot3(k1 - pi);
        const float s2 = edge_normal.dot3(k2 - pi);
        if (s1 > 0.0f && s2 > 0.0f) {
            if (last_edge)
                break;
            continue;
        }
        if (s1 < -r && s2 < -r) {
            inside = false;
            break;
        }
        core::Vec3 p;
        core::Vec3 q;
        closest_points_segments(k1, k2, pi, pj, p, q);
        const core::Vec3 d = p - q;
        if (n.dot(d.cross((pj - pi).normalized())) > 0.0f) {
            last_edge = true;
            if (d.length_squared() > r * r) {
                inside = false;
            } else {
                inside = true;
                edge_contact = true;
                edge_point = q;
                depth = r - d.length();
            }
        }
        if (last_edge)
            break;
    }
    if (!inside)
        return;
    core::Vec3 point;
    if (edge_contact) {
        point = edge_point;
    } else if ((o1 >= 0.0f && o2 > 0.0f) || (o1 < 0.0f && o2 < 0.0f)) {
        point = std::fabs(o1) < std::fabs(o2) ? k1 - n * o1 : k2 - n * o2;
    } else {
        const core::Vec3 u = (k2 - k1).normalized();
        const float along = n.dot(u);
        point = along == 0.0f ? (k1 + k2) * 0.5f : k1 + u * (n.dot(p0 - k1) / along);
    }
    sink.add(-n, point, depth);
}

void collide_face_face(const FaceBody& first, const FaceBody& second, ContactSink& sink)
{
    struct Triangle {
        core::Vec3 a, b, c;
    };
    auto split = [](const FaceBody& face, Triangle* triangles) {
        const core::Vec3 p0 = point_of(face.world_points[0]);
        triangles[0] = {p0, point_of(face.world_points[1]), point_of(face.world_points[2])};
        if (face.point_count < 4)
            return 1;
        triangles[1] = {p0, point_of(face.world_points[2]), point_of(face.world_points[3])};
        return 2;
    };
    Triangle ours[2];
    Triangle theirs[2];
    const int32_t our_count = split(first, ours);
    const int32_t their_count = split(second, theirs);
    const core::Vec3 normal = -point_of(first.normal);
    for (int32_t i = 0; i < our_count; ++i) {
        const Triangle& f = ours[i];
        for (int32_t j = 0; j < their_count; ++j) {
            const Triangle& g = theirs[j];
            core::TriangleIntersection crossing;
            if (core::intersect_triangles(f.a, f.b, f.c, g.a, g.b, g.c, crossing) == 0)
                continue;
            const core::Vec3 point = crossing.coplanar != 0 ? (f.a + f.b + f.c) * (1.0f / 3.0f)
                                                            : (crossing.p1 + crossing.p2) * 0.5f;
            sink.add(normal, point, 0.0f);
        }
    }
}

}  // namespace zyn::resources
