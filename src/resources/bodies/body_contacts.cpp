#include "resources/bodies/body_contacts.h"

#include <algorithm>
#include <cmath>

#include "core/log/log.h"
#include "resources/bodies/body.h"
#include "resources/bodies/primitive_contacts.h"

namespace zyn::resources {

namespace {

// Below a micrometre a segment is a point.
constexpr float kPointSegmentLengthSquared = 1e-12f;

// A composite stops trying its parts once something touched and the
// caller's room is used up.
bool room_used_up(int32_t counter, int32_t max) { return counter > 0 && counter >= max; }

// Pairs of primitive bodies (neither is a composite).
void collide_primitives(const Body& first, const Body& second, ContactSink& sink, bool allow_face_face)
{
    const BodyType second_type = second.type();
    switch (first.type()) {
    case BodyType::face: {
        const auto& face = static_cast<const FaceBody&>(first);
        if (second_type == BodyType::sphere)
            collide_sphere_face(face, static_cast<const SphereBody&>(second), sink);
        else if (second_type == BodyType::capsule)
            collide_capsule_face(face, static_cast<const CapsuleBody&>(second), sink);
        else if (second_type == BodyType::face && allow_face_face)
            collide_face_face(face, static_cast<const FaceBody&>(second), sink);
        return;
    }
    case BodyType::capsule: {
        const auto& capsule = static_cast<const CapsuleBody&>(first);
        if (second_type == BodyType::sphere) {
            collide_capsule_sphere(capsule, static_cast<const SphereBody&>(second), sink);
        } else if (second_type == BodyType::capsule) {
            collide_capsule_capsule(capsule, static_cast<const CapsuleBody&>(second), sink);
        } else if (second_type == BodyType::face) {
            const int32_t from = sink.counter;
            collide_capsule_face(static_cast<const FaceBody&>(second), capsule, sink);
            sink.negate_normals_since(from);
        }
        return;
    }
    case BodyType::sphere: {
        if (second_type == BodyType::sphere) {
            collide_sphere_sphere(static_cast<const SphereBody&>(first), static_cast<const SphereBody&>(second), sink);
            return;
        }
        const int32_t from = sink.counter;
        collide_bodies_recursive(second, first, sink.max, sink.contacts, sink.counter, allow_face_face);
        sink.negate_normals_since(from);
        return;
    }
    case BodyType::composite:
    case BodyType::manifold:
        break;
    }
    // Manifolds are cloned into composites of faces before they meet anything.
    core::fatal_error("Unknown body type %d", static_cast<int32_t>(first.type()));
}

}  // namespace

int32_t collide_bodies(const Body& first, const Body& second, int32_t max, Contact* contacts, bool allow_face_face)
{
    int32_t counter = 0;
    collide_bodies_recursive(first, second, max, contacts, counter, allow_face_face);
    return counter;
}

void collide_bodies_recursive(const Body& first, const Body& second, int32_t max, Contact* contacts, int32_t& counter,
                              bool allow_face_face)
{
    if (&first == &second)
        return;
    if (first.type() == BodyType::composite) {
        if (second.parent == &first)
            return;
        const auto& composite = static_cast<const CompositeBody&>(first);
        if (second.type() == BodyType::composite) {
            const auto& other = static_cast<const CompositeBody&>(second);
            for (const std::unique_ptr<Body>& part : composite.parts) {
                for (const std::unique_ptr<Body>& other_part : other.parts) {
                    if (room_used_up(counter, max))
                        return;
                    collide_bodies_recursive(*part, *other_part, max, contacts, counter, allow_face_face);
                }
            }
            return;
        }
        for (const std::unique_ptr<Body>& part : composite.parts) {
            if (room_used_up(counter, max))
                return;
            collide_bodies_recursive(*part, second, max, contacts, counter, allow_face_face);
        }
        return;
    }
    if (second.type() == BodyType::composite) {
        if (first.parent == &second)
            return;
        for (const std::unique_ptr<Body>& part : static_cast<const CompositeBody&>(second).parts) {
            if (room_used_up(counter, max))
                return;
            collide_bodies_recursive(first, *part, max, contacts, counter, allow_face_face);
        }
        return;
    }
    ContactSink sink{max, contacts, counter};
    collide_primitives(first, second, sink, allow_face_face);
}

void closest_points_segments(const core::Vec3& a1, const core::Vec3& a2, const core::Vec3& b1, const core::Vec3& b2,
                             core::Vec3& p, core::Vec3& q)
{
    const core::Vec3 d1 = a2 - a1;
    const core::Vec3 d2 = b2 - b1;
    const core::Vec3 r = a1 - b1;
    const float A = d1.dot(d2);
    const float B = r.dot(d1);
    const float C = r.dot(d2);
    const float E = d2.length_squared();
    const float D = d1.length_squared() * E - A * A;
    if (D >= 1e-6f) {
        const float s = std::clamp((A * C - E * B) / D, 0.0f, 1.0f);
        const float t = (s * A + C) / E;
        if (t >= 0.0f && t <= 1.0f) {
            p = a1 + d1 * s;
            q = b1 + d2 * t;
            return;
        }
        q = t < 0.0f ? b1 : b2;
        core::Vec3 u = d1;
        const float length = u.normalize();
        p = a1 + u * std::clamp(u.dot(q - a1), 0.0f, length);
        return;
    }
    // A first segment without length has only its start: the closest point
    // of b to it (the parallel frame below needs a direction along a).
    if (d1.length_squared() < kPointSegmentLengthSquared) {
        p = a1;
        q = E > 0.0f ? b1 + d2 * std::clamp(C / E, 0.0f, 1.0f) : b1;
        return;
    }
    // Parallel: a frame along segment a with its up axis toward the line of
    // b, built as Rotation::orthonormalize builds it from those two axes
    // (the same operations in the same order, so the same bits), here where
    // the compiler sees them: two men standing side by side come here.
    const core::Vec3 forward = d1.normalized();
    const core::Vec3 side = forward.cross(b1 - a1).normalized();
    const core::Vec3 up = side.cross(forward);
    const float tb1 = forward.dot(b1 - a1);
    const float tb2 = forward.dot(b2 - a1);
    const core::Vec3& b_min = tb1 <= tb2 ? b1 : b2;
    const core::Vec3& b_max = tb1 <= tb2 ? b2 : b1;
    if (d1.length() < std::min(tb1, tb2)) {
        p = a2;
        q = b_min;
    } else if (std::max(tb1, tb2) < 0.0f) {
        p = a1;
        q = b_max;
    } else if (std::min(tb1, tb2) > 0.0f || std::max(tb1, tb2) <= d1.length()) {
        q = std::min(tb1, tb2) > 0.0f ? b_min : b_max;
        p = q - up * up.dot(b1 - a1);
    } else {
        // b reaches past both ends of a: a's start and the point of b beside it.
        p = a1;
        q = b_min + (b_max - b_min) * (-std::min(tb1, tb2) / (std::max(tb1, tb2) - std::min(tb1, tb2)));
    }
}

float capsule_sphere_distance(const CapsuleBody& capsule, const SphereBody& sphere)
{
    const core::Vec3 k1 = capsule.world_end1.to_vec3();
    const core::Vec3 centre = sphere.world_center.to_vec3();
    core::Vec3 axis = capsule.world_end2.to_vec3() - k1;
    const float length = axis.normalize();
    const core::Vec3 closest = k1 + axis * std::clamp(axis.dot(centre - k1), 0.0f, length);
    return (centre - closest).length() - (capsule.radius + sphere.radius);
}

}  // namespace zyn::resources
