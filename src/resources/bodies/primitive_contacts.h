#pragma once
// The contact tests of pairs of primitive bodies behind collide_bodies
// (body_contacts.h). Each writes its contacts through a ContactSink.

#include <cstdint>

#include "resources/bodies/body_contacts.h"

namespace zyn::resources {

class FaceBody;

// The caller's array and counter: a contact is counted always and written
// only while the counter, once incremented, is at most max.
struct ContactSink {
    int32_t max;
    Contact* contacts;
    int32_t& counter;

    void add(const core::Vec3& normal, const core::Vec3& point, float depth)
    {
        ++counter;
        if (counter <= max)
            contacts[counter - 1] = Contact{normal, point, depth};
    }
    // Negates the normals of the contacts written since the counter stood at `from`.
    void negate_normals_since(int32_t from)
    {
        for (int32_t i = from; i < counter && i < max; ++i)
            contacts[i].normal = -contacts[i].normal;
    }
};

void collide_sphere_sphere(const SphereBody& a, const SphereBody& b, ContactSink& sink);
void collide_capsule_capsule(const CapsuleBody& a, const CapsuleBody& b, ContactSink& sink);
// True only for two capsules with exactly upright axes whose plan distance
// passes the sum of their radii by a margin that rounding cannot close:
// the closest points would find no contact. collide_capsule_capsule stops
// there; false says nothing.
[[nodiscard]] bool vertical_capsules_apart(const CapsuleBody& a, const CapsuleBody& b);
void collide_capsule_sphere(const CapsuleBody& capsule, const SphereBody& sphere, ContactSink& sink);
void collide_sphere_face(const FaceBody& face, const SphereBody& sphere, ContactSink& sink);
void collide_capsule_face(const FaceBody& face, const CapsuleBody& capsule, ContactSink& sink);
void collide_face_face(const FaceBody& first, const FaceBody& second, ContactSink& sink);

}  // namespace zyn::resources
