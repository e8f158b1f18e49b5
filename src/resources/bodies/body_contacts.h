#pragma once
// The engine's own narrow-phase collision test between two bodies in their
// world placement, independent of the physics kit. It writes one Contact per
// touching pair of primitives into the caller's array and counts them. The
// hit sweeps, hit resolution, reach tests and the scene's ray cast call the
// recursive entry; script operations call collide_bodies, often with room
// for nothing, as a plain "do these touch" test.
//
// Normals point from the second body toward the first (the way the first
// must move to leave the second) for sphere-sphere, capsule-capsule,
// sphere-face and capsule-face pairs; for capsule-sphere pairs from the
// first toward the second. Manifold bodies take no part: their clones
// (composites of faces) do.

#include <cstdint>

#include "core/math/vec3.h"

namespace zyn::resources {

class Body;
class CapsuleBody;
class SphereBody;

struct Contact {
    core::Vec3 normal;
    core::Vec3 point;
    float depth = 0.0f;  // penetration depth; 0 for face-face crossings
};

// Resets a counter, runs collide_bodies_recursive and returns the counter.
// `contacts` may be null when `max` is 0.
int32_t collide_bodies(const Body& first, const Body& second, int32_t max, Contact* contacts, bool allow_face_face);

// Adds the contacts of the pair at `contacts[counter]`, incrementing
// `counter` once per contact found; a contact is written only while the
// incremented counter is at most `max`. The counter counts on past `max`, so
// a caller with max 0 learns whether anything touches, and composites stop
// searching at the first contact. Callers read at most `max` records.
void collide_bodies_recursive(const Body& first, const Body& second, int32_t max, Contact* contacts, int32_t& counter,
                              bool allow_face_face);

// The closest pair of points of segments a1-a2 (p) and b1-b2 (q).
void closest_points_segments(const core::Vec3& a1, const core::Vec3& a2, const core::Vec3& b1, const core::Vec3& b2,
                             core::Vec3& p, core::Vec3& q);

// Distance from the sphere's centre to the capsule's segment minus the sum
// of the radii; negative when they overlap.
float capsule_sphere_distance(const CapsuleBody& capsule, const SphereBody& sphere);

}  // namespace zyn::resources
