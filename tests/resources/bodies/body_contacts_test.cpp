// Body contacts: the pair tests with their points, normals and depths,
// composites and the counting rule, and the closest points of two segments.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/position.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"

namespace zyn::resources {

namespace {

// Checks whether two bodies touch, where, how deep and along which normal. Each collision test
// builds its bodies in world space and calls collide_bodies with the room in the contact array,
// then compares the returned count and the contacts written. The normal depends on the order of
// the two bodies, so several tests repeat a pair swapped. Faces need a set_frame and composites an
// update_bounds before they are tested, which the helpers here take care of. The last argument
// lets two faces touch each other.
core::Vec4 p4(float x, float y, float z) { return core::Vec4{x, y, z, 0.0f}; }

void expect_vec(const core::Vec3& actual, const core::Vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The corners run counter-clockwise seen from above, so the normal is +z. The identity frame fills
// the world points from the local ones.
std::unique_ptr<FaceBody> square_floor(float half, float z = 0.0f)
{
    const core::Vec4 points[] = {p4(-half, -half, z), p4(half, -half, z), p4(half, half, z), p4(-half, half, z)};
    auto face = std::make_unique<FaceBody>(points, 4);
    face->set_frame(core::kIdentityPosition);
    return face;
}

std::unique_ptr<CompositeBody> composite_of_spheres(std::initializer_list<core::Vec4> centres)
{
    auto composite = std::make_unique<CompositeBody>();
    for (const core::Vec4& centre : centres)
        composite->add_part(std::make_unique<SphereBody>(1.0f, centre));
    // The box is derived from the parts, so it is computed after the last one is added.
    composite->update_bounds();
    return composite;
}

}  // namespace

TEST(BodyContactsTest, SpheresTouchUpToTheSumOfTheirRadii)
{
    struct Case {
        float distance;
        int32_t contacts;
    };
    // The limit is inclusive: at distance 2 the spheres touch with depth 0. Distance 0 has no
    // direction between the centres and needs the fixed normal checked below.
    const Case cases[] = {{2.0f, 1}, {2.0001f, 0}, {1.5f, 1}, {0.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        const SphereBody a(1.0f, p4(c.distance, 0, 0));
        const SphereBody b(1.0f, p4(0, 0, 0));
        Contact contact;
        ASSERT_EQ(collide_bodies(a, b, 1, &contact, false), c.contacts);
        if (c.contacts == 0)
            continue;
        EXPECT_FLOAT_EQ(contact.depth, 2.0f - c.distance);
        // From the second toward the first; straight up for coincident centres.
        expect_vec(contact.normal, c.distance > 0.0f ? core::Vec3(1, 0, 0) : core::Vec3(0, 1, 0));
        expect_vec(contact.point, core::Vec3(c.distance / 2, 0, 0));
    }
}

TEST(BodyContactsTest, WithNoRoomTheCountSaysWhetherAnythingTouches)
{
    // Every sphere of one composite overlaps every sphere of the other.
    std::unique_ptr<CompositeBody> a = composite_of_spheres({p4(0, 0, 0), p4(0.1f, 0, 0), p4(0.2f, 0, 0)});
    std::unique_ptr<CompositeBody> b = composite_of_spheres({p4(0.5f, 0, 0), p4(0.6f, 0, 0)});
    // All six pairs overlap, but without room the answer is only yes or no, so the count stays at
    // 1.
    EXPECT_EQ(collide_bodies(*a, *b, 0, nullptr, false), 1);
    // With room for two, the search stops once two were written.
    Contact contacts[2];
    EXPECT_EQ(collide_bodies(*a, *b, 2, contacts, false), 2);
    // A pair of primitives writes nothing past the room but still counts.
    int32_t counter = 0;
    // The counter is the caller's and is added to, so it has to start at zero.
    collide_bodies_recursive(*a->parts[0], *b->parts[0], 0, nullptr, counter, false);
    EXPECT_EQ(counter, 1);
}

TEST(BodyContactsTest, ACompositeAndItsOwnPartDoNotCollide)
{
    std::unique_ptr<CompositeBody> a = composite_of_spheres({p4(0, 0, 0), p4(1, 0, 0)});
    // The spheres are 1 apart with radii of 1, so by shape alone they would touch; it is the link
    // between a composite and its part that rules the pair out.
    EXPECT_EQ(collide_bodies(*a, *a->parts[1], 0, nullptr, false), 0);
    EXPECT_EQ(collide_bodies(*a->parts[1], *a, 0, nullptr, false), 0);
    EXPECT_EQ(collide_bodies(*a, *a, 0, nullptr, false), 0);
    // Two parts of one composite are still tested against each other.
    EXPECT_EQ(collide_bodies(*a->parts[0], *a->parts[1], 0, nullptr, false), 1);
}

TEST(BodyContactsTest, SphereAgainstAFace)
{
    std::unique_ptr<FaceBody> floor = square_floor(1.0f);
    struct Case {
        const char* what;
        core::Vec4 centre;
        bool touches;
        core::Vec3 point;
        float depth;
    };
    // Depth is the radius less the distance. Over the face that is the signed height: 0.5 - 0.4 =
    // 0.1 above, 0.5 + 0.2 = 0.7 below. Beside an edge it is the distance to the edge: about 0.316
    // touches, while (0.45, 0.3) is about 0.541 away and misses.
    const Case cases[] = {
        {"above the middle", p4(0.2f, 0.3f, 0.4f), true, {0.2f, 0.3f, 0}, 0.1f},
        {"too high", p4(0, 0, 0.6f), false, {}, 0},
        {"beside an edge, within reach", p4(1.3f, 0, 0.1f), true, {1, 0, 0}, 0.5f - std::sqrt(0.09f + 0.01f)},
        {"beside an edge, out of reach", p4(1.45f, 0, 0.3f), false, {}, 0},
        {"below, within reach", p4(0, 0, -0.2f), true, {0, 0, 0}, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SphereBody sphere(0.5f, c.centre);
        Contact contact;
        ASSERT_EQ(collide_bodies(*floor, sphere, 1, &contact, false), c.touches ? 1 : 0);
        if (!c.touches)
            continue;
        // The normal follows the plane of the face, not the line to the sphere, so it is the same
        // for the edge case and for the sphere below.
        expect_vec(contact.normal, core::Vec3(0, 0, -1));
        expect_vec(contact.point, c.point);
        EXPECT_NEAR(contact.depth, c.depth, 1e-5f);
        // The sphere first: the same contact facing the other way.
        Contact flipped;
        ASSERT_EQ(collide_bodies(sphere, *floor, 1, &flipped, false), 1);
        expect_vec(flipped.normal, core::Vec3(0, 0, 1));
    }
}

TEST(BodyContactsTest, ACapsuleAcrossAFaceTouchesWhereItsAxisMeetsThePlane)
{
    std::unique_ptr<FaceBody> floor = square_floor(2.0f);
    // The axis climbs from z -0.5 to 1.5 and meets the plane a quarter of the way along, at x = -1
    // + 0.25 * 2 = -0.5.
    const CapsuleBody capsule(0.25f, p4(-1, 0, -0.5f), p4(1, 0, 1.5f));
    Contact contact;
    ASSERT_EQ(collide_bodies(*floor, capsule, 1, &contact, false), 1);
    expect_vec(contact.point, core::Vec3(-0.5f, 0, 0));
    expect_vec(contact.normal, core::Vec3(0, 0, -1));
    EXPECT_FLOAT_EQ(contact.depth, 0.25f + 0.5f);  // r - min(o1, o2)
    // The capsule first: the normals turn round.
    ASSERT_EQ(collide_bodies(capsule, *floor, 1, &contact, false), 1);
    expect_vec(contact.normal, core::Vec3(0, 0, 1));

    // Lying above the face, within reach: the end nearer the plane, projected.
    const CapsuleBody lying(0.25f, p4(-1, 0, 0.2f), p4(1, 0, 0.1f));
    ASSERT_EQ(collide_bodies(*floor, lying, 1, &contact, false), 1);
    expect_vec(contact.point, core::Vec3(1, 0, 0));
    // The lower end is at height 0.1: 0.25 - 0.1.
    EXPECT_FLOAT_EQ(contact.depth, 0.15f);

    // Beside the face, beyond an edge by more than its radius: nothing.
    const CapsuleBody outside(0.25f, p4(2.5f, -1, 0), p4(2.5f, 1, 0));
    // The axis is 0.5 from the edge, twice the radius.
    EXPECT_EQ(collide_bodies(*floor, outside, 0, nullptr, false), 0);
    // Just over the edge: an edge contact at the edge.
    const CapsuleBody over_edge(0.25f, p4(2.1f, -1, 0.1f), p4(2.1f, 1, 0.1f));
    ASSERT_EQ(collide_bodies(*floor, over_edge, 1, &contact, false), 1);
    // Only x is checked: the axis runs parallel to the edge, so many points along y are equally
    // near.
    EXPECT_NEAR(contact.point.x, 2.0f, 1e-5f);
    EXPECT_NEAR(contact.depth, 0.25f - std::sqrt(0.02f), 1e-5f);
}

TEST(BodyContactsTest, CapsuleAgainstSphere)
{
    const CapsuleBody capsule(0.5f, p4(0, 0, 0), p4(10, 0, 0));
    // The axis passes through the sphere: the point is where the axis enters it.
    const SphereBody through(1.0f, p4(5, 0.6f, 0));
    Contact contact;
    ASSERT_EQ(collide_bodies(capsule, through, 1, &contact, false), 1);
    // The centre is 0.6 off the axis, so half the chord is sqrt(1 - 0.36) = 0.8 and the axis
    // enters at 5 - 0.8.
    expect_vec(contact.point, core::Vec3(4.2f, 0, 0));
    EXPECT_NEAR(contact.depth, 1.5f - 0.6f, 1e-5f);
    // The normal runs from the contact point to the sphere's centre, (5, 0.6) - (4.2, 0), so it is
    // not square to the axis.
    expect_vec(contact.normal, core::Vec3(0.8f, 0.6f, 0));  // from the first toward the second

    // Beside the axis: the point stays on the axis, toward end 1 by the tangent length.
    const SphereBody beside(1.0f, p4(5, 1.25f, 0));
    ASSERT_EQ(collide_bodies(capsule, beside, 1, &contact, false), 1);
    // The tangent length is sqrt(1.25 * 1.25 - 1) = 0.75.
    expect_vec(contact.point, core::Vec3(5.0f - 0.75f, 0, 0));
    EXPECT_NEAR(contact.depth, 0.25f, 1e-5f);
    // The distance is signed: the contact depth negated when they overlap, the gap when apart.
    EXPECT_NEAR(capsule_sphere_distance(capsule, beside), -0.25f, 1e-5f);

    const SphereBody apart(1.0f, p4(12, 0, 0));
    EXPECT_EQ(collide_bodies(capsule, apart, 0, nullptr, false), 0);
    // Measured from the end at x = 10: 2 - (0.5 + 1).
    EXPECT_NEAR(capsule_sphere_distance(capsule, apart), 0.5f, 1e-5f);

    // The sphere first: the capsule-sphere normal, negated.
    Contact flipped;
    ASSERT_EQ(collide_bodies(through, capsule, 1, &flipped, false), 1);
    ASSERT_EQ(collide_bodies(capsule, through, 1, &contact, false), 1);
    expect_vec(flipped.normal, -contact.normal);
    expect_vec(flipped.point, contact.point);
}

TEST(BodyContactsTest, CapsulesTouchAtTheirClosestPoints)
{
    const CapsuleBody a(0.5f, p4(0, 0, 0.6f), p4(0, 4, 0.6f));
    const CapsuleBody b(0.5f, p4(-2, 2, 0), p4(2, 2, 0));
    Contact contact;
    ASSERT_EQ(collide_bodies(a, b, 1, &contact, false), 1);
    expect_vec(contact.normal, core::Vec3(0, 0, 1));
    // The axes pass closest at (0, 2, 0.6) and (0, 2, 0); with equal radii the point is halfway.
    // The depth is 1 - 0.6.
    expect_vec(contact.point, core::Vec3(0, 2, 0.3f));
    EXPECT_NEAR(contact.depth, 0.4f, 1e-5f);
    const CapsuleBody far_away(0.5f, p4(-2, 2, 2), p4(2, 2, 2));
    EXPECT_EQ(collide_bodies(a, far_away, 0, nullptr, false), 0);
}

TEST(BodyContactsTest, ClosestPointsOfSegments)
{
    struct Case {
        const char* what;
        core::Vec3 a1, a2, b1, b2;
        core::Vec3 p, q;
    };
    // p lies on segment a and q on b. Parallel segments have many closest pairs, and these rows
    // fix which one is returned: the first along a, whichever way b runs. Rows with a point for a
    // segment cover zero lengths, which must not be divided by.
    const Case cases[] = {
        {"crossing", {0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, {1, 0, 0}, {1, 0, 1}},
        {"b beyond a's end", {0, 0, 0}, {2, 0, 0}, {3, -1, 1}, {3, 1, 1}, {2, 0, 0}, {3, 0, 1}},
        {"b's start past its line", {0, 0, 0}, {2, 0, 0}, {1, 1, 1}, {1, 3, 1}, {1, 0, 0}, {1, 1, 1}},
        {"parallel, overlapping", {0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {3, 1, 0}, {1, 0, 0}, {1, 1, 0}},
        {"parallel, b ahead", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {2, 1, 0}, {1, 0, 0}, {2, 1, 0}},
        {"parallel, b behind", {0, 0, 0}, {1, 0, 0}, {-3, 1, 0}, {-2, 1, 0}, {0, 0, 0}, {-2, 1, 0}},
        {"parallel, b past both ends of a", {0, 0, 0}, {1, 0, 0}, {-1, 1, 0}, {5, 1, 0}, {0, 0, 0}, {0, 1, 0}},
        {"parallel, b reversed past both ends", {0, 0, 0}, {1, 0, 0}, {5, 1, 0}, {-1, 1, 0}, {0, 0, 0}, {0, 1, 0}},
        {"upright, b taller from the same foot", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 2}, {0, 0, 0}, {1, 0, 0}},
        {"a is a point beside b", {1, 3, 0}, {1, 3, 0}, {0, 0, 0}, {2, 0, 0}, {1, 3, 0}, {1, 0, 0}},
        {"a is a point past b's end", {4, 1, 0}, {4, 1, 0}, {0, 0, 0}, {2, 0, 0}, {4, 1, 0}, {2, 0, 0}},
        {"both are points", {0, 0, 1}, {0, 0, 1}, {3, 0, 1}, {3, 0, 1}, {0, 0, 1}, {3, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Vec3 p;
        core::Vec3 q;
        closest_points_segments(c.a1, c.a2, c.b1, c.b2, p, q);
        expect_vec(p, c.p);
        expect_vec(q, c.q);
    }
}

TEST(BodyContactsTest, CrossingFacesTouchOnlyWhenFaceContactsAreAllowed)
{
    std::unique_ptr<FaceBody> floor = square_floor(1.0f);
    const core::Vec4 wall_points[] = {p4(0, -2, -1), p4(0, 2, -1), p4(0, 2, 1), p4(0, -2, 1)};
    FaceBody wall(wall_points, 4);
    wall.set_frame(core::kIdentityPosition);
    // The faces do cross, but face contacts are switched off.
    EXPECT_EQ(collide_bodies(*floor, wall, 0, nullptr, false), 0);
    Contact contacts[4];
    const int32_t found = collide_bodies(*floor, wall, 4, contacts, true);
    ASSERT_GE(found, 1);
    // The array has four slots, so the count is capped before it is used to read them.
    for (int32_t i = 0; i < std::min(found, 4); ++i) {
        expect_vec(contacts[i].normal, core::Vec3(0, 0, -1));
        EXPECT_EQ(contacts[i].depth, 0.0f);
        // The planes z = 0 and x = 0 meet along the y axis, so y is free and left unchecked.
        EXPECT_NEAR(contacts[i].point.x, 0.0f, 1e-5f);
        EXPECT_NEAR(contacts[i].point.z, 0.0f, 1e-5f);
    }
    // Faces in one plane: the centroid of the first face's triangle.
    std::unique_ptr<FaceBody> overlapping = square_floor(0.5f);
    ASSERT_GE(collide_bodies(*floor, *overlapping, 4, contacts, true), 1);
    // The floor's first triangle is (-1, -1), (1, -1), (1, 1): x sums to 1 and y to -1, each
    // divided by 3.
    expect_vec(contacts[0].point, core::Vec3(1.0f / 3.0f, -1.0f / 3.0f, 0));
}

}  // namespace zyn::resources
