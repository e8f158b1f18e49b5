// Collision bodies: records written and read back byte for byte, placing
// by frames, scaling and mirroring, clones, owners and flags with their
// notification, the kit shapes a body asks for, and the face queries.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/math_constants.h"
#include "core/math/position.h"
#include "platform/physics/fake_physics_kit.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_geometry.h"
#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"
#include "support/seam_guard.h"

namespace zyn::resources {

namespace {

// Exercises the life of a collision body: built from local points, placed in the world by
// set_frame, changed by scaling or flags, cloned, and written to and read from bytes. Local points
// are the source and world points, normals and boxes are derived from them, so many checks compare
// both sides before and after a placement. Most placements use moved_frame, a quarter turn plus an
// offset, whose results can be worked out by hand. Flag changes are observed through a listener
// and physics shapes through a fake kit. The face queries work on the world points, so a face
// needs a set_frame first.
core::Vec4 point4(float x, float y, float z) { return core::Vec4{x, y, z, 0.0f}; }

void expect_point(const core::Vec4& actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

// A writer reports trouble through ok() and error(), so the check here makes any test that writes
// a bad body fail with the writer's own message.
std::string bytes_of(BodyResource& resource)
{
    ResourceFileWriter writer;
    resource.write(writer);
    EXPECT_TRUE(writer.ok()) << writer.error().c_str();
    return writer.bytes();
}

// Gives null when the reader ended in an error. The error text is copied out first, because the
// reader goes away on return.
std::unique_ptr<BodyResource> read_body(const std::string& bytes, core::EngineString* error = nullptr)
{
    auto resource = std::make_unique<BodyResource>();
    ResourceFileReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                              core::EngineString("test.brf"));
    resource->read(reader);
    if (error != nullptr)
        *error = reader.error();
    return reader.ok() ? std::move(resource) : nullptr;
}

// A new face has only its local points placed for certain; the identity frame sets the world
// points equal to them, so the face can be queried at once.
std::unique_ptr<FaceBody> make_face(std::initializer_list<core::Vec4> points)
{
    std::vector<core::Vec4> list(points);
    auto face = std::make_unique<FaceBody>(list.data(), static_cast<int32_t>(list.size()));
    face->set_frame(core::kIdentityPosition);
    return face;
}

// A unit square and a triangle that share the edge between points 1 and 2. The faces hold indices
// into one list of five points. User values, indices and flags differ between the faces and the
// manifold, so a test can tell which one a copied value came from.
std::unique_ptr<ManifoldBody> make_square_manifold()
{
    auto manifold = std::make_unique<ManifoldBody>();
    manifold->local_points = {point4(0, 0, 0), point4(1, 0, 0), point4(1, 1, 0), point4(0, 1, 0), point4(2, 0, 0)};
    // Written directly in place of a set_frame; the world points must match the local ones before
    // the box is computed.
    manifold->world_points = manifold->local_points;
    ManifoldBodyFace quad;
    quad.user_value = 21;
    quad.index = 5;
    // Shares no bit with the manifold's 0x300, so flags passed down from the manifold are easy to
    // tell from the face's own.
    quad.flags = 0x40;
    quad.vertex_count = 4;
    quad.vertices[0] = 0;
    quad.vertices[1] = 1;
    quad.vertices[2] = 2;
    quad.vertices[3] = 3;
    ManifoldBodyFace triangle;
    triangle.user_value = 22;
    triangle.index = 6;
    triangle.vertex_count = 3;
    triangle.vertices[0] = 1;
    triangle.vertices[1] = 4;
    triangle.vertices[2] = 2;
    manifold->faces = {quad, triangle};
    manifold->flags = 0x300;
    manifold->update_bounds();
    return manifold;
}

// Takes (x, y, z) to (10 - y, 20 + x, 30 + z); for example (1, 0, 0) goes to (10, 21, 30). The
// expected numbers in the tests below follow from this.
core::Position moved_frame()
{
    core::Position frame;
    frame.set_identity();
    frame.rotate_z(core::kHalfPi);  // x -> y, y -> -x
    frame.origin = point4(10, 20, 30);
    return frame;
}

}  // namespace

TEST(BodyTest, EveryKindWritesWhatItReads)
{
    struct Case {
        const char* name;
        std::unique_ptr<Body> body;
    };
    // One part of each simple kind, so the composite's record contains all the others.
    auto composite = std::make_unique<CompositeBody>();
    composite->add_part(std::make_unique<SphereBody>(0.5f, point4(1, 2, 3)));
    composite->add_part(std::make_unique<CapsuleBody>(0.25f, point4(0, 0, 0), point4(0, 0, 2)));
    composite->add_part(make_face({point4(0, 0, 0), point4(1, 0, 0), point4(1, 1, 0), point4(0, 1, 0)}));
    composite->add_part(make_square_manifold());
    std::vector<Case> cases;
    cases.push_back({"sphere", std::make_unique<SphereBody>(1.5f, point4(-1, 2, 0.25f))});
    cases.push_back({"capsule", std::make_unique<CapsuleBody>(0.3f, point4(1, 1, 1), point4(-2, 0, 4))});
    cases.push_back({"face", make_face({point4(0, 0, 0), point4(2, 0, 0), point4(0, 3, 1)})});
    cases.push_back({"manifold", make_square_manifold()});
    cases.push_back({"composite", std::move(composite)});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.body->flags = c.body->type() == BodyType::composite ? Body::kDefaultFlags : 0x123u;
        BodyResource resource;
        resource.name = "bo_test";
        // The case gives its body away here; from now on it is reached through the resource.
        resource.body = std::move(c.body);
        const std::string written = bytes_of(resource);
        std::unique_ptr<BodyResource> read = read_body(written);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->name, core::EngineString("bo_test"));
        EXPECT_EQ(read->body->type(), resource.body->type());
        // Comparing a second writing with the first covers whatever the writer puts out, without a
        // list of fields. A field that is never written would not be noticed here.
        EXPECT_EQ(bytes_of(*read), written);
    }
}

TEST(BodyTest, AMovedManifoldWritesItsWorldPoints)
{
    BodyResource resource;
    resource.name = "bo_moved";
    resource.body = make_square_manifold();
    resource.body->set_frame(moved_frame());
    std::unique_ptr<BodyResource> read = read_body(bytes_of(resource));
    ASSERT_TRUE(read);
    const auto& manifold = static_cast<const ManifoldBody&>(*read->body);
    ASSERT_EQ(manifold.local_points.size(), 5u);
    // Local point (1, 0, 0) was written where it stood in the world, and that place is read back
    // as the new local point.
    expect_point(manifold.local_points[1], 10, 21, 30);
}

TEST(BodyTest, ACompositeInsideACompositeCannotBeWritten)
{
    auto inner = std::make_unique<CompositeBody>();
    inner->add_part(std::make_unique<SphereBody>(1.0f, point4(0, 0, 0)));
    auto outer = std::make_unique<CompositeBody>();
    outer->add_part(std::move(inner));
    BodyResource resource;
    resource.name = "bo_nested";
    resource.body = std::move(outer);
    ResourceFileWriter writer;
    resource.write(writer);
    // Nesting is refused through the writer's error state. The message is compared exactly, with
    // its double space and line end.
    EXPECT_FALSE(writer.ok());
    EXPECT_EQ(writer.error(), core::EngineString("unrecognized body  composite_body \n"));
}

TEST(BodyTest, SetFramePlacesTheWorldShapeAndItsBox)
{
    const core::Position frame = moved_frame();
    SphereBody sphere(1.0f, point4(1, 0, 0));
    sphere.set_frame(frame);
    expect_point(sphere.world_center, 10, 21, 30);
    // The local centre stays as it was, so a later frame starts again from it and placements do
    // not add up.
    expect_point(sphere.local_center, 1, 0, 0);
    // The box is the world centre less the radius on each axis: 10 - 1, 21 - 1, 30 - 1.
    expect_point(sphere.min, 9, 20, 29);

    CapsuleBody capsule(0.5f, point4(0, 0, 0), point4(2, 0, 0));
    capsule.set_frame(frame);
    expect_point(capsule.world_end2, 10, 22, 30);
    // The box spans both ends, y 20 to 22, widened by the radius of 0.5.
    expect_point(capsule.min, 9.5f, 19.5f, 29.5f);
    expect_point(capsule.max, 10.5f, 22.5f, 30.5f);

    // A counter-clockwise face seen from above: normal up, edge normals inward.
    std::unique_ptr<FaceBody> face = make_face({point4(0, 0, 0), point4(2, 0, 0), point4(2, 2, 0), point4(0, 2, 0)});
    expect_point(face->normal, 0, 0, 1);
    // The normal of edge i belongs to the edge from point i to the next. Edge 0 runs along +x with
    // the inside on its +y side.
    expect_point(face->edge_normals[0], 0, 1, 0);
    expect_point(face->edge_normals[1], -1, 0, 0);
    EXPECT_FLOAT_EQ(face->edge_normals[0].w, 4.0f);  // squared length before normalising
    face->set_frame(frame);
    // Point (2, 2, 0) goes to (10 - 2, 20 + 2, 30).
    expect_point(face->world_points[2], 8, 22, 30);
    expect_point(face->normal, 0, 0, 1);
    // A face has no thickness, so its box is flat, with z 30 on both sides.
    expect_point(face->min, 8, 20, 30);
    expect_point(face->max, 10, 22, 30);

    auto composite = std::make_unique<CompositeBody>();
    composite->add_part(std::make_unique<SphereBody>(1.0f, point4(0, 0, 0)));
    composite->update_bounds();
    expect_point(composite->min, -1, -1, -1);
    expect_point(composite->max, 1, 1, 1);
    composite->set_frame(frame);
    // No update_bounds is called after the move: set_frame renews the composite's box itself.
    expect_point(composite->min, 9, 19, 29);
}

// Bodies are placed through place_point, whose sums run four lanes at a
// time: each coordinate must be the float the rows' own sums give, for
// turned, scaled and far frames, points of any sign and size (a negative
// zero too), and rows whose fourth lanes hold anything; the fourth lane of
// the result is always zero.
TEST(BodyTest, PlacedPointsAreTheFramesRowSumsToTheBit)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInfinity = std::numeric_limits<float>::infinity();
    // A fixed seed repeats the same frames and points, so a failure can be run again.
    std::mt19937 random(61);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> far(-5000.0f, 5000.0f);
    std::vector<core::Position> frames;
    frames.push_back(core::kIdentityPosition);
    frames.push_back(moved_frame());
    for (int32_t i = 0; i < 40; ++i) {
        core::Position frame;
        frame.f = core::Vec4{unit(random), unit(random), unit(random), 0.0f};
        frame.u = core::Vec4{unit(random), unit(random), unit(random), 0.0f};
        // The random rows are neither of unit length nor square to each other, and s has not been
        // set yet; this makes a proper turned frame of them.
        frame.orthonormalize();
        if (i % 4 == 1)
            frame.s = frame.s * 3.7f;  // a scaled side
        // Some origins have 1 in the fourth lane, which must not reach the result.
        frame.origin = core::Vec4{far(random), far(random), unit(random) * 100.0f, i % 3 == 0 ? 1.0f : 0.0f};
        if (i % 5 == 2) {
            // These lanes take no part in a point's coordinates. If they were summed along with
            // the rest, the result's w would become NaN.
            frame.s.w = kNaN;
            frame.u.w = kInfinity;
        }
        frames.push_back(frame);
    }
    // A huge z beside tiny x and y shows rounding, the negative zeros show sign handling, and the
    // last point has NaN in its unused lane.
    std::vector<core::Vec4> points = {point4(0, 0, 0), point4(-0.0f, 0.0f, -0.0f), point4(1e-30f, -1e-30f, 1e30f),
                                      core::Vec4{0.25f, -1.5f, 1.75f, kNaN}};
    for (int32_t i = 0; i < 40; ++i)
        points.push_back(core::Vec4{unit(random) * 2.0f, unit(random) * 2.0f, unit(random) * 2.0f, unit(random)});
    for (const core::Position& frame : frames) {
        for (const core::Vec4& p : points) {
            // Float addition is not associative, so this left to right order, origin first, is
            // part of what is tested. Another grouping could differ in the last bit.
            const core::Vec4 expected = frame.origin + frame.s * p.x + frame.f * p.y + frame.u * p.z;
            const core::Vec4 placed = place_point(frame, p);
            // Bits are compared because a float comparison takes 0 and -0 as equal.
            EXPECT_EQ(std::bit_cast<uint32_t>(placed.x), std::bit_cast<uint32_t>(expected.x));
            EXPECT_EQ(std::bit_cast<uint32_t>(placed.y), std::bit_cast<uint32_t>(expected.y));
            EXPECT_EQ(std::bit_cast<uint32_t>(placed.z), std::bit_cast<uint32_t>(expected.z));
            EXPECT_EQ(std::bit_cast<uint32_t>(placed.w), 0u);
        }
    }
}

TEST(BodyTest, AnEmptyManifoldHasAnInsideOutBox)
{
    ManifoldBody manifold;
    manifold.update_bounds();
    // With min at the largest float and max at its negative, the first point merged in would set
    // both sides.
    EXPECT_EQ(manifold.min.x, FLT_MAX);
    EXPECT_EQ(manifold.max.z, -FLT_MAX);
}

TEST(BodyTest, ScalingAFaceByAnOddNumberOfNegativeFactorsTurnsItOver)
{
    struct Case {
        core::Vec3 factors;
        bool turned;
    };
    // What counts is the sign of the product: one or three negative factors mirror the face, two
    // amount to a half turn and keep its winding.
    const Case cases[] = {
        {{-1, 1, 1}, true},
        {{-1, -1, 1}, false},
        {{-1, -1, -1}, true},
        {{2, 3, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.factors.x << " " << c.factors.y << " " << c.factors.z);
        // No corner lies at the origin, so a swap of points 0 and 2 shows in the coordinates.
        std::unique_ptr<FaceBody> triangle = make_face({point4(1, 0, 0), point4(2, 0, 0), point4(1, 1, 0)});
        triangle->scale(c.factors);
        const float sx = c.factors.x;
        const float sy = c.factors.y;
        if (c.turned) {
            expect_point(triangle->local_points[0], 1 * sx, 1 * sy, 0);  // points 0 and 2 swapped
            expect_point(triangle->local_points[2], 1 * sx, 0, 0);
            expect_point(triangle->normal, 0, 0, -1);
        } else {
            expect_point(triangle->local_points[0], 1 * sx, 0, 0);
            expect_point(triangle->local_points[2], 1 * sx, 1 * sy, 0);
            expect_point(triangle->normal, 0, 0, 1);
        }
    }
    std::unique_ptr<FaceBody> quad = make_face({point4(0, 0, 0), point4(1, 0, 0), point4(1, 1, 0), point4(0, 1, 0)});
    quad->scale({1, -1, 1});
    // Scaled point 3, (0, -1), now stands in slot 1; points 0 and 2 keep their places.
    expect_point(quad->local_points[1], 0, -1, 0);  // points 1 and 3 swapped
    expect_point(quad->local_points[3], 1, 0, 0);
    // The edge normals still point inward of the turned face.
    quad->set_frame(core::kIdentityPosition);
    // The order (0, 0), (0, -1), (1, -1), (1, 0) is counter-clockwise again, so placing the face
    // gives an upward normal.
    expect_point(quad->normal, 0, 0, 1);
    // The middle of the mirrored square. This needs both the upward normal and the swapped order,
    // as every edge is tested for its left side.
    EXPECT_TRUE(quad->contains_xy(0.5f, -0.5f));
}

TEST(BodyTest, ScalingSpheresCapsulesAndComposites)
{
    SphereBody sphere(1.0f, point4(1, 2, 3));
    sphere.scale({-2, 3, 1});
    // A radius has one number to scale, so the y factor of 3 has no effect, and the sign is
    // dropped to keep the radius positive.
    EXPECT_FLOAT_EQ(sphere.radius, 2.0f);  // |x| factor
    expect_point(sphere.local_center, -2, 6, 3);
    expect_point(sphere.world_center, 1, 2, 3);  // until the next set_frame

    auto composite = std::make_unique<CompositeBody>();
    composite->add_part(std::make_unique<CapsuleBody>(1.0f, point4(0, 0, 0), point4(0, 0, 1)));
    // Factors this close to 1 count as no scaling at all. The exact comparison of the radius below
    // would fail if 1.0000005 were multiplied in.
    composite->scale({1.0000005f, 1, 0.9999995f});
    // Scaling works on the parts in place, so this reference also sees the second scaling.
    const auto& capsule = static_cast<const CapsuleBody&>(*composite->parts[0]);
    EXPECT_EQ(capsule.radius, 1.0f);
    expect_point(capsule.local_end2, 0, 0, 1);
    composite->scale({0.5f, 1, 2});
    // The radius takes the x factor of 0.5, while the end point takes the z factor of 2.
    EXPECT_FLOAT_EQ(capsule.radius, 0.5f);
    expect_point(capsule.local_end2, 0, 0, 2);
}

TEST(BodyTest, ClonesCopyWhatEachKindKeeps)
{
    SphereBody sphere(2.0f, point4(1, 1, 1));
    sphere.user_value = 7;
    sphere.index = 3;
    sphere.flags = 0x20000;
    sphere.set_frame(moved_frame());
    std::unique_ptr<Body> sphere_copy = sphere.clone();
    const auto& copied_sphere = static_cast<const SphereBody&>(*sphere_copy);
    EXPECT_EQ(copied_sphere.index, 3);
    EXPECT_EQ(copied_sphere.flags, 0x20000u);
    // A sphere's clone keeps its placement: (1, 1, 1) stands at (10 - 1, 20 + 1, 30 + 1).
    expect_point(copied_sphere.world_center, 9, 21, 31);
    expect_point(copied_sphere.max, 11, 23, 33);

    std::unique_ptr<FaceBody> face = make_face({point4(0, 0, 0), point4(1, 0, 0), point4(0, 1, 0)});
    face->user_value = 4;
    face->index = 9;
    face->flags = 0x10;
    face->set_frame(moved_frame());
    std::unique_ptr<Body> face_copy = face->clone();
    const auto& copied_face = static_cast<const FaceBody&>(*face_copy);
    EXPECT_EQ(copied_face.user_value, 4);
    // Unlike a sphere or a composite, a face does not pass its index of 9 on; the copy has -1.
    EXPECT_EQ(copied_face.index, -1);
    EXPECT_EQ(copied_face.flags, 0x10u);
    EXPECT_EQ(copied_face.point_count, 3);
    expect_point(copied_face.local_points[1], 1, 0, 0);
    expect_point(copied_face.world_points[1], 0, 0, 0);  // placed by its first set_frame

    CompositeBody composite;
    composite.index = 2;
    composite.add_part(std::make_unique<SphereBody>(1.0f, point4(0, 0, 0)));
    composite.add_part(std::make_unique<SphereBody>(1.0f, point4(4, 0, 0)));
    composite.update_bounds();
    std::unique_ptr<Body> composite_copy = composite.clone();
    const auto& copied = static_cast<const CompositeBody&>(*composite_copy);
    EXPECT_EQ(copied.index, 2);
    ASSERT_EQ(copied.parts.size(), 2u);
    // The parts are copies too, and they name the new composite as their parent, not the one they
    // were cloned from.
    EXPECT_EQ(copied.parts[1]->parent, &copied);
    expect_point(copied.max, 5, 1, 1);
}

TEST(BodyTest, AManifoldClonesIntoACompositeOfFaces)
{
    std::unique_ptr<ManifoldBody> manifold = make_square_manifold();
    manifold->user_value = 99;
    manifold->set_owner(17);
    // Placed before cloning, so the copy can show whether it took the world points or the local
    // ones.
    manifold->set_frame(moved_frame());
    std::unique_ptr<Body> copy = manifold->clone();
    ASSERT_EQ(copy->type(), BodyType::composite);
    const auto& composite = static_cast<const CompositeBody&>(*copy);
    EXPECT_EQ(composite.user_value, 99);
    EXPECT_EQ(composite.flags, 0x300u);
    EXPECT_EQ(composite.owner, 17);
    ASSERT_EQ(composite.parts.size(), 2u);
    const auto& quad = static_cast<const FaceBody&>(*composite.parts[0]);
    const auto& triangle = static_cast<const FaceBody&>(*composite.parts[1]);
    // The parent is the source manifold, not the composite that holds the faces, so the manifold
    // has to outlive any use of these pointers.
    EXPECT_EQ(quad.parent, manifold.get());
    EXPECT_EQ(triangle.parent, manifold.get());
    EXPECT_EQ(quad.point_count, 4);
    EXPECT_EQ(triangle.point_count, 3);
    // User value and index come from each manifold face, while flags and owner come from the
    // manifold.
    EXPECT_EQ(quad.user_value, 21);
    EXPECT_EQ(triangle.index, 6);
    EXPECT_EQ(quad.flags, 0x300u);  // the manifold's flags, not the face's
    EXPECT_EQ(quad.owner, 17);
    // The faces stand where the manifold stood, and are placed already.
    expect_point(quad.world_points[1], 10, 21, 30);
    // The triangle's second corner is shared point 4, (2, 0, 0), which shows that the indices were
    // followed.
    expect_point(triangle.world_points[1], 10, 22, 30);
    expect_point(quad.normal, 0, 0, 1);
}

TEST(BodyTest, OwnersReachEveryPart)
{
    CompositeBody composite;
    composite.add_part(std::make_unique<SphereBody>(1.0f, point4(0, 0, 0)));
    composite.add_part(std::make_unique<CapsuleBody>(1.0f, point4(0, 0, 0), point4(1, 0, 0)));
    // The owner is handed down at the moment of the call, so the parts are added first.
    composite.set_owner(42);
    EXPECT_EQ(composite.owner, 42);
    EXPECT_EQ(composite.parts[0]->owner, 42);
    EXPECT_EQ(composite.parts[1]->owner, 42);
}

namespace {

// Keeps the bodies in the order they were announced, repeats included, so a test sees both how
// often and for which body the listener was called.
class FlagRecorder : public BodyFlagListener {
public:
    void collision_flags_changed(Body& body) override { changed.push_back(&body); }
    std::vector<Body*> changed;
};

}  // namespace

TEST(BodyTest, FlagChangesReachThePhysicsOnlyWhenTheyTouchTheCollisionLayer)
{
    FlagRecorder recorder;
    // Declared after the recorder and so destroyed before it: the guard goes while the recorder
    // still exists.
    test_support::SeamGuard<BodyFlagListener> guard(body_flag_listener_seam(), &recorder);
    SphereBody sphere(1.0f, point4(0, 0, 0));
    sphere.add_flags(0x20000, true);  // a layer bit
    sphere.add_flags(0x1, true);      // not a layer bit
    sphere.add_flags(0x100, false);   // no notification asked
    // This bit was added quietly two lines up, yet its removal is announced: 0x100 belongs to the
    // layer, and notification is chosen per call.
    sphere.remove_flags(0x100, true);
    EXPECT_EQ(sphere.flags, Body::kDefaultFlags | 0x20000u | 0x1u);
    // Two of the four calls are heard, the first and the last.
    EXPECT_EQ(recorder.changed, (std::vector<Body*>{&sphere, &sphere}));

    recorder.changed.clear();
    CompositeBody composite;
    composite.add_part(std::make_unique<SphereBody>(1.0f, point4(0, 0, 0)));
    composite.set_flags(0x10000, true);
    // set_flags replaces the old value, so the part has exactly 0x10000 and none of its default
    // flags.
    EXPECT_EQ(composite.parts[0]->flags, 0x10000u);
    EXPECT_EQ(recorder.changed, (std::vector<Body*>{&composite}));  // the parts change quietly

    recorder.changed.clear();
    std::unique_ptr<ManifoldBody> manifold = make_square_manifold();
    manifold->remove_flags(0x100, true);
    EXPECT_EQ(manifold->faces[0].flags, 0x40u);
    // 0x300 without 0x100. The quad's own 0x40 does not contain the removed bit and stays.
    EXPECT_EQ(manifold->flags, 0x200u);
    manifold->add_flags(0x2, true);
    // Added flags are handed down to the faces, which hold them next to their own.
    EXPECT_EQ(manifold->faces[1].flags, 0x2u);
    // Both the removal and the adding of 0x2 are announced, each once and for the manifold itself.
    EXPECT_EQ(recorder.changed, (std::vector<Body*>{manifold.get(), manifold.get()}));
}

TEST(BodyTest, BodiesAskTheKitForShapesOfTheirLocalShape)
{
    using platform::FakePhysicsShape;
    using platform::PhysicsShapeKind;
    platform::FakePhysicsKit kit;
    // The fake kit made every shape in these lists, so the cast to its own shape type holds.
    auto shape = [](const PhysicsShapeList& list, size_t i) -> const FakePhysicsShape& {
        return static_cast<const FakePhysicsShape&>(*list.at(i));
    };

    PhysicsShapeList bare;
    // A centre at the origin needs no offset, so the sphere shape comes alone.
    SphereBody(0.5f, point4(0, 0, 0)).create_physics_shapes(kit, bare);
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(shape(bare, 0).kind(), PhysicsShapeKind::sphere);
    EXPECT_EQ(shape(bare, 0).radius, 0.5f);

    PhysicsShapeList moved;
    SphereBody(0.5f, point4(0, 0, 1)).create_physics_shapes(kit, moved);
    ASSERT_EQ(moved.size(), 1u);
    // A sphere shape has no place of its own, so a centre off the origin is expressed by a
    // translate shape that wraps it.
    EXPECT_EQ(shape(moved, 0).kind(), PhysicsShapeKind::translate);
    EXPECT_EQ(shape(moved, 0).offset, (platform::PhysicsVector{0, 0, 1}));
    EXPECT_EQ(shape(moved, 0).child->kind(), PhysicsShapeKind::sphere);

    CompositeBody composite;
    composite.add_part(std::make_unique<CapsuleBody>(0.25f, point4(0, 0, 0), point4(0, 0, 2)));
    composite.add_part(make_face({point4(0, 0, 0), point4(1, 0, 0), point4(1, 1, 0), point4(0, 1, 0)}));
    composite.add_part(make_square_manifold());  // manifolds make none
    // The shapes are built from the local shape, wherever the body stands.
    composite.set_frame(moved_frame());
    PhysicsShapeList parts;
    composite.create_physics_shapes(kit, parts);
    // One for the capsule, two triangles for the quad and none for the manifold.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(shape(parts, 0).kind(), PhysicsShapeKind::capsule);
    // Still the local end; placed by the frame it would be (10, 20, 32).
    EXPECT_EQ(shape(parts, 0).points[1], (platform::PhysicsVector{0, 0, 2}));
    EXPECT_EQ(shape(parts, 0).radius, 0.25f);
    EXPECT_EQ(shape(parts, 1).kind(), PhysicsShapeKind::triangle);
    // The first triangle is (P0, P1, P2).
    EXPECT_EQ(shape(parts, 1).points[2], (platform::PhysicsVector{1, 1, 0}));
    // The second triangle of a quad is (P0, P2, P3): wound like the first.
    EXPECT_EQ(shape(parts, 2).points[0], (platform::PhysicsVector{0, 0, 0}));
    EXPECT_EQ(shape(parts, 2).points[1], (platform::PhysicsVector{1, 1, 0}));
    EXPECT_EQ(shape(parts, 2).points[2], (platform::PhysicsVector{0, 1, 0}));
}

TEST(BodyTest, ContainsXyTakesUpwardFacesEdgesIncluded)
{
    // Rises 1 over a depth of 2, so its normal is tilted but still well upward. Only x and y
    // decide whether a point is inside.
    std::unique_ptr<FaceBody> square = make_face({point4(0, 0, 0), point4(2, 0, 0), point4(2, 2, 1), point4(0, 2, 1)});
    struct Case {
        float x, y;
        bool inside;
    };
    // The corner (0, 0) and the edge point (2, 1) count as inside; a hundredth beyond an edge does
    // not.
    const Case cases[] = {{1, 1, true}, {0, 0, true}, {2, 1, true}, {2.01f, 1, false}, {1, -0.01f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(square->contains_xy(c.x, c.y), c.inside) << c.x << " " << c.y;

    // Tilted until its normal's z is 0.03: never ground.
    const float z = std::sqrt(1.0f - 0.03f * 0.03f) / 0.03f;  // rise per unit of y
    std::unique_ptr<FaceBody> steep = make_face({point4(0, 0, 0), point4(2, 0, 0), point4(2, 1, z), point4(0, 1, z)});
    // A slope of sqrt(1 - n * n) / n gives a normal with z = n; for 0.03 the rise is about 33.3
    // per unit.
    EXPECT_NEAR(steep->normal.z, 0.03f, 1e-5f);
    // The point lies in the middle of the outline, so only the steepness can refuse it.
    EXPECT_FALSE(steep->contains_xy(1, 0.5f));
}

// The side test edge by edge, from each corner to the next, as the ground
// query made it before it read each corner once: the answer to match.
bool contains_xy_edge_by_edge(const FaceBody& face, float x, float y)
{
    // Also refuses faces that look down, whose corners run clockwise seen from above.
    if (face.normal.z < 0.04f)
        return false;
    for (int32_t i = 0; i < face.point_count; ++i) {
        const core::Vec4& a = face.world_points[i];
        // The remainder joins the last corner back to the first.
        const core::Vec4& b = face.world_points[(i + 1) % face.point_count];
        // Negative means right of the edge, which is outside. For the edge (0, 0) to (2, 0) and
        // the point (1, -0.01) it is 2 * -0.01 = -0.02. Zero passes, so edges are included. A NaN
        // compares false and passes as well, so such a point is inside any face that looks up.
        if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0.0f)
            return false;
    }
    return true;
}

// Triangles and quads, wound either way, flat and tilted, with points on
// their corners, on their edges, just beside them and anywhere around, and
// points that are no number: the same answer as edge by edge every time.
TEST(BodyTest, ContainsXyAnswersAsTheEdgeByEdgeTestOverATableOfFacesAndPoints)
{
    std::mt19937 random(8128);
    std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
    std::uniform_real_distribution<float> share(0.0f, 1.0f);
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    int32_t inside = 0;
    int32_t outside = 0;
    for (int32_t face_index = 0; face_index < 400; ++face_index) {
        const int32_t corners = face_index % 2 == 0 ? 3 : 4;
        std::vector<core::Vec4> points;
        // Heights are kept to 0.3 of the spread in x and y, so fewer faces are too steep to be
        // asked about their edges. The corners may form a quad that is not convex, which does no
        // harm as only the two answers are compared.
        for (int32_t k = 0; k < corners; ++k)
            points.push_back(point4(coordinate(random), coordinate(random), 0.3f * coordinate(random)));
        auto face = std::make_unique<FaceBody>(points.data(), corners);
        face->set_frame(core::kIdentityPosition);
        std::vector<std::pair<float, float>> asked{{kNaN, 0.0f}, {0.0f, kNaN}};
        for (int32_t k = 0; k < corners; ++k) {
            const core::Vec4& a = face->world_points[k];
            const core::Vec4& b = face->world_points[(k + 1) % corners];
            asked.emplace_back(a.x, a.y);
            // A point computed on the edge is rounded and may fall on either side of it, which is
            // where two ways of doing the sum would first disagree.
            const float t = share(random);
            const float on_x = a.x + (b.x - a.x) * t;
            const float on_y = a.y + (b.y - a.y) * t;
            asked.emplace_back(on_x, on_y);
            // One float step aside. The targets 10 and -10 lie outside the coordinate range of 4,
            // so the value does move.
            asked.emplace_back(std::nextafter(on_x, 10.0f), on_y);
            asked.emplace_back(on_x, std::nextafter(on_y, -10.0f));
        }
        for (int32_t k = 0; k < 20; ++k)
            asked.emplace_back(coordinate(random), coordinate(random));
        for (const auto& [x, y] : asked) {
            const bool expected = contains_xy_edge_by_edge(*face, x, y);
            ASSERT_EQ(face->contains_xy(x, y), expected) << "face " << face_index << " at " << x << " " << y;
            (expected ? inside : outside) += 1;
        }
    }
    // Guards the table itself: 400 faces with 34 or 38 points each make 14400 questions, and both
    // answers must be common for the agreement to mean much.
    EXPECT_GT(inside, 1000) << "faces facing up, points inside them";
    EXPECT_GT(outside, 1000);
}

TEST(BodyTest, IntersectSegmentMeetsThePlaneOrAnswersNoHitWhenParallel)
{
    std::unique_ptr<FaceBody> floor = make_face({point4(0, 0, 1), point4(1, 0, 1), point4(0, 1, 1)});
    core::Vec3 point(-7, -7, -7);
    // The plane is met at z = 1, one step past the second point, and (5, 5) is outside the
    // triangle too. A hit therefore speaks of the endless line and plane; a caller that needs more
    // must check the rest.
    ASSERT_TRUE(floor->intersect_segment({5, 5, 3}, {5, 5, 2}, point));  // the line, beyond the segment
    EXPECT_EQ(point, core::Vec3(5, 5, 1));
    // A marker value, to show that a miss leaves the caller's point alone.
    point = core::Vec3(-7, -7, -7);
    EXPECT_FALSE(floor->intersect_segment({0, 0, 2}, {4, 3, 2}, point));
    EXPECT_EQ(point, core::Vec3(-7, -7, -7));
    EXPECT_FALSE(floor->intersect_segment({0, 0, 1}, {1, 1, 1}, point));  // in the plane itself
}

TEST(BodyTest, CapsuleSegmentsAndCachedBoxes)
{
    CapsuleBody capsule(1.0f, point4(0, 0, 0), point4(0, 0, 1));
    capsule.set_segment(0.5f, point4(4, 0, 0), point4(5, 0, 0));
    // set_segment moves the world ends and leaves the local ones, so a later set_frame would place
    // the capsule from the old local segment.
    expect_point(capsule.local_end2, 0, 0, 1);
    // The new radius of 0.5 is used: x reaches 5 + 0.5.
    expect_point(capsule.max, 5.5f, 0.5f, 0.5f);

    CachedCapsuleBody cached;
    cached.set_segment(1.0f, point4(0, 0, 0), point4(2, 0, 0));
    // The cached kind leaves its box stale after set_segment; read the box through get_min and
    // get_max, not through the fields.
    expect_point(cached.max, 0, 0, 0);  // not computed until asked
    expect_point(cached.get_max(), 3, 1, 1);
    // Asking stored the result in the field as well.
    expect_point(cached.max, 3, 1, 1);
    expect_point(cached.get_min(), -1, -1, -1);
}

}  // namespace zyn::resources
