// The physics bridge against the fake kit: the layer table, the fixed step,
// the layers of body flags, shapes made from collision bodies, the
// association of bodies and rigid bodies, and refusals of the kit.

#include "core/math/math_constants.h"
#include "scene/physics/physics_bridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/campaign_settings.h"
#include "core/log/log.h"
#include "core/math/position.h"
#include "platform/physics/fake_physics_kit.h"
#include "resources/bodies/body.h"
#include "support/log_capture.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"

namespace zyn::scene {

namespace {

using platform::FakePhysicsBody;
using platform::FakePhysicsKit;
using platform::FakePhysicsShape;
using platform::FakePhysicsWorld;
using platform::PhysicsMotion;
using platform::PhysicsShapeKind;
using platform::PhysicsVector;

// The bridge owns the fake kit and the tests keep a plain pointer to it, so they can make shapes,
// order refusals and look into the world the bridge made. The fixture is built anew for each test,
// so no world, slot or association carries over from one test to the next.
class PhysicsBridgeTest : public ::testing::Test {
protected:
    // The log is opened here and not in the constructor because ASSERT_TRUE returns from the
    // function it stands in, which a constructor does not allow. A failure here also keeps the
    // test body from running.
    void SetUp() override { ASSERT_TRUE(core::open_log()); }

    PhysicsBridgeTest()
    {
        // The plain pointer has to be taken before the move, which leaves the unique_ptr empty.
        auto owned = std::make_unique<FakePhysicsKit>();
        kit = owned.get();
        bridge.start_with_kit(std::move(owned));
    }

    // Returns the world the kit made last, so the reference belongs to the latest create_world. A
    // test that resets the bridge has to call this again. EXPECT_TRUE is used because the ASSERT
    // macros need a function returning void.
    FakePhysicsWorld& make_world()
    {
        EXPECT_TRUE(bridge.create_world(core::Vec4{-100, -100, -100, 0}, core::Vec4{100, 100, 100, 0}));
        return *kit->last_world();
    }

    // The order of these members matters: the capture is built from the home's path, and members
    // are destroyed in reverse, so the home outlives the capture.
    test_support::TempHome home;
    test_support::LogCapture log{home.path()};
    // StepLengthComesFromTheSettings writes to the global physics settings; the guard keeps that
    // from reaching later tests.
    test_support::SettingsGuard<config::settings::PhysicsSettings> physics_settings{config::settings::physics};
    PhysicsBridge bridge;
    FakePhysicsKit* kit = nullptr;
};

// The cast is unchecked. It holds because the shapes in these tests come from the fake kit; the
// reference must not be null.
const FakePhysicsShape& fake(const platform::PhysicsShapeRef& shape)
{
    return static_cast<const FakePhysicsShape&>(*shape);
}

// Builds one row of the expected table, with bit n standing for layer n. For example bits({2, 11})
// is 1 + 0x4 + 0x800 = 0x805.
uint32_t bits(std::initializer_list<int> layers)
{
    uint32_t result = 1u;  // layer 0 meets everything
    for (int layer : layers)
        result |= 1u << layer;
    return result;
}

TEST_F(PhysicsBridgeTest, CollisionFilterEqualsTheLayerTable)
{
    // Rows without a line of their own below, which are 1, 10 and 18 to 31, stay at this start
    // value and are expected to meet layer 0 alone.
    std::vector<uint32_t> expected(32, bits({}));
    expected[0] = 0xFFFFFFFFu;
    // The table is symmetric: where row 2 names 4, row 4 names 2, so a changed pair has to be
    // changed in both rows. Rows 2 and 11 are equal, and so are 3 and 12. Layers 4 and 13 meet
    // themselves, while 5 does not.
    expected[2] = bits({4, 5, 6, 8, 13, 15, 16});
    expected[3] = bits({4, 5, 6, 7, 8, 13, 15, 17});
    expected[4] = bits({2, 3, 4, 5, 8, 9, 11, 12, 13});
    expected[5] = bits({2, 3, 4, 8, 9, 11, 12, 13});
    expected[6] = bits({2, 3, 11, 12, 13});
    expected[7] = bits({3, 12});
    expected[8] = bits({2, 3, 4, 5, 11, 12});
    expected[9] = bits({4, 5, 14});
    expected[11] = bits({4, 5, 6, 8, 13, 15, 16});
    expected[12] = bits({4, 5, 6, 7, 8, 13, 15, 17});
    expected[13] = bits({2, 3, 4, 5, 6, 11, 12, 13, 15});
    expected[14] = bits({9});
    expected[15] = bits({2, 3, 11, 12, 13});
    expected[16] = bits({2, 11});
    expected[17] = bits({3, 12});
    const platform::PhysicsLayerFilter filter = build_collision_filter();
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(filter.row(layer), expected[layer]) << "layer " << layer;

    // The world gets the same table when it is made.
    FakePhysicsWorld& world = make_world();
    // Checked before the rows are read, so a world made without a filter fails here and not as 32
    // wrong rows.
    ASSERT_TRUE(world.has_filter);
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(world.filter.row(layer), expected[layer]) << "layer " << layer;
    EXPECT_FLOAT_EQ(world.info.gravity.z, -9.8f);
}

TEST_F(PhysicsBridgeTest, StepRunsFixedStepsAndKeepsTheRemainder)
{
    struct Case {
        float dt;
        bool slow_motion;
        int steps;
        float remainder;
    };
    // With steps of 0.025, 0.06 gives two steps and leaves 0.01, and 0.5 is cut to 0.1, which is
    // four steps with nothing left. Slow motion shortens the step to 0.005, so 0.0125 gives two
    // steps and leaves 0.0025. A negative time counts as zero and must not leave a negative
    // remainder.
    const Case cases[] = {
        {0.06f, false, 2, 0.01f}, {0.5f, false, 4, 0.0f},                                // clamped to 0.1
        {0.02f, false, 0, 0.02f}, {0.0125f, true, 2, 0.0025f}, {-1.0f, false, 0, 0.0f},  // never below nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << (c.slow_motion ? " slow" : ""));
        // Without the reset the remainder of the case before would be added to this one: the 0.01
        // left by the first case would show up again in the second. The reset also calls for a new
        // world.
        bridge.reset();
        FakePhysicsWorld& world = make_world();
        bridge.step(c.dt, c.slow_motion);
        EXPECT_EQ(bridge.steps_this_frame(), c.steps);
        EXPECT_NEAR(bridge.step_remainder(), c.remainder, 1e-5f);
        ASSERT_EQ(world.steps.size(), static_cast<size_t>(c.steps));
        for (float h : world.steps)
            EXPECT_FLOAT_EQ(h, c.slow_motion ? 0.005f : 0.025f);
    }
    // The remainder carries over: 0.01 + 0.02 makes one more step.
    bridge.reset();
    // The first call leaves 0.01, the second raises that to 0.03, and one step of 0.025 leaves
    // 0.005. The count covers the last call alone, so it is 1 and not 3.
    make_world();
    bridge.step(0.06f, false);
    bridge.step(0.02f, false);
    EXPECT_EQ(bridge.steps_this_frame(), 1);
    EXPECT_NEAR(bridge.step_remainder(), 0.005f, 1e-5f);
}

TEST_F(PhysicsBridgeTest, StepLengthComesFromTheSettings)
{
    FakePhysicsWorld& world = make_world();
    // The setting is changed after the world was made and still has to count, so the step length
    // must not be fixed at creation. The time of 0.035 lies midway between three and four steps,
    // so float rounding cannot change the count.
    config::settings::physics.fMaxDeltaTimeStep = 0.01f;
    bridge.step(0.035f, false);
    EXPECT_EQ(bridge.steps_this_frame(), 3);
    ASSERT_EQ(world.steps.size(), 3u);
    EXPECT_FLOAT_EQ(world.steps[0], 0.01f);
}

TEST_F(PhysicsBridgeTest, BodyFlagsGiveTheFirstMatchingLayer)
{
    struct Case {
        uint32_t flags;
        uint32_t layer;
    };
    // The cases with two groups of flags fix the order of the tests: 0x100 gives way to 0x8002, so
    // the layer is 10, but wins over 0x20000, so it is 7. Either bit of 0x8002 is enough for layer
    // 10. With none of the listed flags, or with a body's default ones, the layer is 4.
    const Case cases[] = {
        {0x8002 | 0x100, 10},
        {0x2, 10},
        {0x8000, 10},
        {0x100 | 0x20000, 7},
        {0x1000000, 17},
        {0x200000, 16},
        {0x10000, 6},
        {0x100000, 15},
        {0x20000, 13},
        {0, 4},
        {resources::Body::kDefaultFlags, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(collision_layer_for_flags(c.flags), c.layer) << std::hex << c.flags;
}

TEST_F(PhysicsBridgeTest, FlagChangeOfARegisteredBodyMovesItsRigidBody)
{
    FakePhysicsWorld& world = make_world();
    resources::SphereBody body(1.0f, core::Vec4{});
    platform::PhysicsBodyInfo info;
    info.shape = kit->create_sphere_shape(1.0f);
    auto* rigid = static_cast<FakePhysicsBody*>(world.add_body(info));
    bridge.register_body(&body, rigid);
    // Writing the flags does not move the rigid body by itself; the call after it works out the
    // layer again, 7 for 0x100, and has the world recheck the body's contacts once.
    body.flags = 0x100;
    bridge.collision_flags_changed(body);
    EXPECT_EQ(rigid->collision_layer(), 7u);
    EXPECT_EQ(rigid->layer_rechecks, 1);

    resources::SphereBody stranger(1.0f, core::Vec4{});
    bridge.collision_flags_changed(stranger);  // no rigid body: nothing happens
    EXPECT_EQ(rigid->layer_rechecks, 1);
}

// The kit shape of a cuboid of six quads over [0, 2] x [0, 4] x [0, 6]
// placed by `frame`; `first_corner` turns the first face's points so its
// first point is another corner.
platform::PhysicsShapeRef cuboid_shape(platform::PhysicsKit& kit, int first_corner, const core::Position& frame)
{
    // Corners 0 to 3 go round the bottom at z = 0, and 4 to 7 lie above them in the same order at
    // z = 6.
    const core::Vec4 c[8] = {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 4, 0, 0}, {0, 4, 0, 0},
                             {0, 0, 6, 0}, {2, 0, 6, 0}, {2, 4, 6, 0}, {0, 4, 6, 0}};
    // Each quad is wound so that its normal points out of the cuboid. The first one starts at
    // corner 0, the minimum corner, which is what the box test relies on.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    resources::CompositeBody body;
    for (int q = 0; q < 6; ++q) {
        core::Vec4 points[4];
        // Only the first quad is turned, and turning keeps its winding. With first_corner 2 its
        // points run 2, 1, 0, 3, so it starts at (2, 4, 0) and the solid itself is unchanged.
        for (int i = 0; i < 4; ++i)
            points[i] = c[quads[q][(i + (q == 0 ? first_corner : 0)) % 4]];
        body.add_part(std::make_unique<resources::FaceBody>(points, 4));
    }
    body.set_frame(frame);
    // The same frame places the body and is given as the frame of the shape, so the shape should
    // come out in local coordinates wherever the body stands.
    return make_shape_from_body(kit, body, frame);
}

TEST_F(PhysicsBridgeTest, CuboidWithItsMinimumCornerFirstBecomesABox)
{
    core::Position moved;
    moved.origin = core::Vec4{10, -3, 1, 0};
    // Both frames must give the same numbers, which shows that the body's place does not leak into
    // the shape. The offset is the centre of the cuboid, and since its minimum corner is the
    // origin, the half extents happen to be equal to it.
    for (const core::Position& frame : {core::Position{}, moved}) {
        platform::PhysicsShapeRef shape = cuboid_shape(*kit, 0, frame);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->kind(), PhysicsShapeKind::translate);
        EXPECT_EQ(fake(shape).offset, (PhysicsVector{1, 2, 3}));
        // The box is centred on its own origin, so it comes wrapped in a translate shape, and the
        // box is that shape's child. The radius of 0.05 is kept beside the half extents and not
        // taken off them.
        const FakePhysicsShape& box = fake(fake(shape).child);
        ASSERT_EQ(box.kind(), PhysicsShapeKind::box);
        EXPECT_EQ(box.half_extents, (PhysicsVector{1, 2, 3}));
        EXPECT_FLOAT_EQ(box.radius, 0.05f);
    }
}

TEST_F(PhysicsBridgeTest, CuboidWithAnotherCornerFirstBecomesAMesh)
{
    // The solid is the same as in the box test; only the first point of the first face differs,
    // and that is enough to lose the box.
    platform::PhysicsShapeRef shape = cuboid_shape(*kit, 2, core::Position{});
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->kind(), PhysicsShapeKind::mesh);
    // Six quads of two triangles with three corners make 36. Vertices are not shared between
    // triangles, so the indices simply count up and the last is 35.
    EXPECT_EQ(fake(shape).vertices.size(), 36u);
    EXPECT_EQ(fake(shape).indices.size(), 36u);
    EXPECT_EQ(fake(shape).indices[35], 35);
    EXPECT_FLOAT_EQ(fake(shape).radius, 0.05f);
}

TEST_F(PhysicsBridgeTest, FacesBesideOtherShapesJoinThemInAList)
{
    resources::CompositeBody body;
    // The centre lies one unit above the body's origin, so the sphere needs a translate shape
    // around it; this is the first part checked below.
    body.add_part(std::make_unique<resources::SphereBody>(0.5f, core::Vec4{0, 0, 1, 0}));
    const core::Vec4 square[4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}};
    body.add_part(std::make_unique<resources::FaceBody>(square, 4));
    core::Position identity;
    body.set_frame(identity);
    platform::PhysicsShapeRef shape = make_shape_from_body(*kit, body, identity);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->kind(), PhysicsShapeKind::list);
    const auto& parts = fake(shape).parts;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->kind(), PhysicsShapeKind::translate);  // the sphere off its origin
    EXPECT_EQ(parts[1]->kind(), PhysicsShapeKind::mesh);
    // One quad becomes two triangles with three vertices of their own.
    EXPECT_EQ(fake(parts[1]).vertices.size(), 6u);

    // A lone face is its mesh, with no list around it.
    resources::FaceBody face(square, 4);
    face.set_frame(identity);
    EXPECT_EQ(make_shape_from_body(*kit, face, identity)->kind(), PhysicsShapeKind::mesh);
}

TEST_F(PhysicsBridgeTest, BodiesAndRigidBodiesAreFoundBothWays)
{
    FakePhysicsWorld& world = make_world();
    resources::SphereBody body(1.0f, core::Vec4{});
    platform::PhysicsBodyInfo info;
    info.shape = kit->create_sphere_shape(1.0f);
    platform::PhysicsBody* rigid = world.add_body(info);
    EXPECT_EQ(bridge.find_rigid_body(&body), nullptr);
    bridge.register_body(&body, rigid);
    EXPECT_EQ(bridge.find_rigid_body(&body), rigid);
    EXPECT_EQ(bridge.find_body(rigid), &body);

    // Removing does two things at once: the body leaves the world and the association is dropped
    // in both directions. After this the pointer serves as a key for lookups and is not read
    // through.
    EXPECT_TRUE(bridge.remove_rigid_body(rigid));
    EXPECT_EQ(bridge.find_rigid_body(&body), nullptr);
    EXPECT_EQ(bridge.find_body(rigid), nullptr);
    EXPECT_EQ(world.body_count(), 0);
    // With a world present the result tells whether the body was found in it, so a second removal
    // gives false. Without a world the result is true, as the next test shows.
    EXPECT_FALSE(bridge.remove_rigid_body(rigid));  // not in the world any more
}

TEST_F(PhysicsBridgeTest, WithoutAWorldRemovingOnlyUnregisters)
{
    resources::SphereBody body(1.0f, core::Vec4{});
    // This body lives on the stack and belongs to no world, so removing it must do no more than
    // forget the association.
    FakePhysicsBody rigid(platform::PhysicsBodyInfo{});
    bridge.register_body(&body, &rigid);
    EXPECT_FALSE(bridge.has_world());
    EXPECT_TRUE(bridge.remove_rigid_body(&rigid));
    EXPECT_EQ(bridge.find_rigid_body(&body), nullptr);
}

TEST_F(PhysicsBridgeTest, ClearForgetsEveryAssociationAndTheWorld)
{
    FakePhysicsWorld& world = make_world();
    resources::SphereBody body(1.0f, core::Vec4{});
    platform::PhysicsBodyInfo info;
    info.shape = kit->create_sphere_shape(1.0f);
    bridge.register_body(&body, world.add_body(info));
    bridge.clear();
    EXPECT_FALSE(bridge.has_world());
    EXPECT_EQ(bridge.find_rigid_body(&body), nullptr);
}

TEST_F(PhysicsBridgeTest, CharacterProxiesAreListedUntilRemovedOrTheWorldGoes)
{
    platform::PhysicsCharacterInfo info;
    info.shape = kit->create_capsule_shape({0, 0, 0.75f}, {0, 0, 1.45f}, 0.25f);
    // The proxy lives in the world, so asking before create_world gives null and must not add an
    // entry to the list.
    EXPECT_EQ(bridge.add_character_proxy(info), nullptr) << "no world yet";
    FakePhysicsWorld& world = make_world();
    platform::PhysicsCharacterProxy* first = bridge.add_character_proxy(info);
    platform::PhysicsCharacterProxy* second = bridge.add_character_proxy(info);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(bridge.character_proxy_count(), 2);
    bridge.remove_character_proxy(first);
    // The count below must stay at 1: a repeated removal may not take the second proxy along.
    bridge.remove_character_proxy(first);  // no longer listed: ignored
    EXPECT_EQ(bridge.character_proxy_count(), 1);
    EXPECT_EQ(world.proxies.size(), 1u);

    // In the fake world this switch refuses character proxies as well as bodies. The log is
    // cleared next, so that the message found can only come from the refused call.
    world.refuse_bodies = true;
    log.clear();
    EXPECT_EQ(bridge.add_character_proxy(info), nullptr);
    EXPECT_TRUE(log.logged("The physics kit could not make a character proxy"));

    bridge.clear();
    EXPECT_EQ(bridge.character_proxy_count(), 0);
    // The list was emptied by clear, so the bridge has to ignore a pointer it no longer holds.
    bridge.remove_character_proxy(second);  // its world is gone: nothing to do
}

TEST_F(PhysicsBridgeTest, CapsuleBodiesAreDynamicWithMassElseKeyframed)
{
    FakePhysicsWorld& world = make_world();
    core::Position at;
    at.origin = core::Vec4{5, 6, 7, 0};
    core::Position shape_frame;
    shape_frame.origin = core::Vec4{0, 0, 1, 0};
    // The slot of -1 leaves the capsule outside any slot. Mass decides the motion: 70 gives a
    // dynamic body, and 0 in the next call gives a keyframed one.
    auto* dynamic = static_cast<FakePhysicsBody*>(bridge.add_capsule_body(0.3f, 2.0f, -1, 70.0f, at, shape_frame));
    auto* keyframed = static_cast<FakePhysicsBody*>(bridge.add_capsule_body(0.3f, 2.0f, -1, 0.0f, at, shape_frame));
    ASSERT_NE(dynamic, nullptr);
    ASSERT_NE(keyframed, nullptr);
    EXPECT_EQ(dynamic->info.motion, PhysicsMotion::dynamic);
    EXPECT_FLOAT_EQ(dynamic->info.mass, 70.0f);
    EXPECT_EQ(keyframed->info.motion, PhysicsMotion::keyframed);
    for (FakePhysicsBody* body : {dynamic, keyframed}) {
        EXPECT_EQ(body->collision_layer(), 15u);
        EXPECT_FLOAT_EQ(body->info.restitution, 0.0f);
        EXPECT_EQ(body->info.transform.position, (PhysicsVector{5, 6, 7}));
        const FakePhysicsShape& capsule = fake(body->info.shape);
        ASSERT_EQ(capsule.kind(), PhysicsShapeKind::capsule);
        // The length of 2 runs along x, half to each side of the shape frame's origin (0, 0, 1),
        // which gives -1 and 1. The radius is not part of that length, and the body's own place
        // (5, 6, 7) stays in its transform.
        EXPECT_EQ(capsule.points[0], (PhysicsVector{-1, 0, 1}));
        EXPECT_EQ(capsule.points[1], (PhysicsVector{1, 0, 1}));
        EXPECT_FLOAT_EQ(capsule.radius, 0.3f);
    }
    EXPECT_EQ(world.body_count(), 2);
}

TEST_F(PhysicsBridgeTest, RefusalsOfTheKitAreReportedAndLeaveTheBridgeUsable)
{
    kit->refuse_worlds = true;
    EXPECT_FALSE(bridge.create_world(core::Vec4{-1, -1, -1, 0}, core::Vec4{1, 1, 1, 0}));
    EXPECT_FALSE(bridge.has_world());
    EXPECT_TRUE(log.logged("WARNING: The physics kit could not make the world: the mission runs without physics"));
    bridge.step(0.06f, false);  // steps are still counted for the agent code
    EXPECT_EQ(bridge.steps_this_frame(), 2);
    // Without a world the capsule is refused with null, so callers have to check the result.
    EXPECT_EQ(bridge.add_capsule_body(0.3f, 1.0f, -1, 1.0f, core::Position{}, core::Position{}), nullptr);

    kit->refuse_worlds = false;
    // Now the world is made but its bodies are refused, a second way to get null, and one that is
    // logged with a message of its own.
    FakePhysicsWorld& world = make_world();
    world.refuse_bodies = true;
    log.clear();
    EXPECT_EQ(bridge.add_capsule_body(0.3f, 1.0f, -1, 1.0f, core::Position{}, core::Position{}), nullptr);
    EXPECT_TRUE(log.logged("WARNING: The physics kit could not make a capsule body"));
}

TEST_F(PhysicsBridgeTest, ReportsOfTheKitAreLoggedUnlessRoutine)
{
    struct Case {
        const char* text;
        bool logged;
    };
    const Case cases[] = {
        {"Contact point Welding enabled", false},     {"Warning: Building MOPP code at runtime", false},
        {"Visual Debugger Server started", false},    {"Listening on port 25001", false},
        {"mesh shape of no triangles refused", true},
    };
    for (const Case& c : cases) {
        log.clear();
        physics_report_handler(c.text);
        EXPECT_EQ(log.logged(std::string("Physics: ") + c.text), c.logged) << c.text;
        // A routine text must leave the log wholly empty, not merely lack the prefixed line.
        EXPECT_EQ(log.lines().empty(), !c.logged) << c.text;
    }
    // The kit's own reports go through the handler the bridge installed.
    log.clear();
    // A list of no parts is refused by the kit, which reports it. That the line carries the prefix
    // shows that start_with_kit connected the handler.
    EXPECT_EQ(kit->create_list_shape({}), nullptr);
    EXPECT_TRUE(log.logged("Physics: list shape of no parts refused"));
}

TEST_F(PhysicsBridgeTest, SlotsAreReusedLastFreedFirst)
{
    make_world();
    EXPECT_EQ(bridge.take_slot(), 0);
    EXPECT_EQ(bridge.take_slot(), 1);
    EXPECT_EQ(bridge.take_slot(), 2);
    // Slots 0 and 2 are freed in that order, so 2 comes back first, then 0, and only then a new
    // slot 3. If the repeated release of 2 were counted, the same slot could be handed out twice.
    bridge.release_slot(0);
    bridge.release_slot(2);
    bridge.release_slot(2);  // twice changes nothing
    EXPECT_EQ(bridge.slots_in_use(), 1);
    EXPECT_EQ(bridge.take_slot(), 2);
    EXPECT_EQ(bridge.take_slot(), 0);
    EXPECT_EQ(bridge.take_slot(), 3);
    EXPECT_EQ(bridge.slot(3)->state, PhysicsSlotState::moving);
    // Slots 0 to 3 exist by now, so 7 is refused by create_system and has no slot to look at.
    EXPECT_FALSE(bridge.create_system(7));  // out of range
    EXPECT_EQ(bridge.slot(7), nullptr);
}

// A ragdoll of two bones in a slot: the root and a child joined to it.
struct Ragdoll {
    // The bodies belong to the world and leave it when the slot is released, so the pointers are
    // good only until then.
    int32_t slot = -1;
    FakePhysicsBody* root = nullptr;
    FakePhysicsBody* child = nullptr;
};

// Takes a slot, makes its system and then adds the bones. The order is fixed: bones go into the
// slot's system, and the child needs its parent's body for its placement and its joint.
Ragdoll build_ragdoll(PhysicsBridge& bridge, float mass)
{
    Ragdoll ragdoll;
    ragdoll.slot = bridge.take_slot();
    EXPECT_TRUE(bridge.create_system(ragdoll.slot));
    core::Position root_frame;
    root_frame.origin = core::Vec4{0, 0, 1, 0};
    core::Position child_frame;
    child_frame.origin = core::Vec4{0.5f, 0, 0, 0};
    RagdollBoneLimits limits;
    // The length of 2 is deliberate: the joint's twist axis is expected as (1, 0, 0), so the
    // direction has to be normalised on the way. The angles below are in degrees and reach the kit
    // in radians.
    limits.socket_direction = core::Vec3{2, 0, 0};
    limits.plane_direction = core::Vec3{0, 1, 0};
    limits.cone_min = -90.0f;
    limits.cone_max = 45.0f;
    limits.twist_max = 180.0f;
    ragdoll.root = static_cast<FakePhysicsBody*>(
        bridge.add_ragdoll_bone(mass, ragdoll.slot, nullptr, root_frame, 0.1f, 0.4f, core::Position{}, limits, 3));
    // The child's frame is relative to the root, so (0.5, 0, 0) under a root at (0, 0, 1) puts it
    // at (0.5, 0, 1). The last argument, 4 here and 3 for the root, is the flag its listener
    // carries.
    ragdoll.child = static_cast<FakePhysicsBody*>(bridge.add_ragdoll_bone(mass, ragdoll.slot, ragdoll.root, child_frame,
                                                                          0.1f, 0.4f, core::Position{}, limits, 4));
    return ragdoll;
}

TEST_F(PhysicsBridgeTest, RagdollBonesTakeTheirMaterialByMassAndJoinTheirParent)
{
    FakePhysicsWorld& world = make_world();
    const Ragdoll heavy = build_ragdoll(bridge, 25.0f);
    ASSERT_NE(heavy.child, nullptr);
    EXPECT_FLOAT_EQ(heavy.child->info.linear_damping, 0.63f);
    EXPECT_FLOAT_EQ(heavy.child->info.angular_damping, 0.53f);
    EXPECT_FLOAT_EQ(heavy.child->info.friction, 0.83f);
    EXPECT_FLOAT_EQ(heavy.child->info.restitution, 0.65f);
    EXPECT_EQ(heavy.child->info.deactivation_level, 2);
    EXPECT_EQ(heavy.child->collision_layer(), 9u);
    // The child's frame is placed by its parent's body.
    EXPECT_EQ(heavy.child->info.transform.position, (PhysicsVector{0.5f, 0, 1}));
    // The bridge keeps a listener in the bone's user data; the cast relies on that and would be
    // wrong for a body whose user data holds something else.
    EXPECT_EQ(static_cast<RagdollBodyListener*>(heavy.child->user_data)->flag, 4);

    ASSERT_EQ(world.systems.size(), 1u);
    const auto& joints = world.systems[0]->joints;
    ASSERT_EQ(joints.size(), 1u);
    EXPECT_EQ(joints[0].body, heavy.child);
    EXPECT_EQ(joints[0].parent, heavy.root);
    // The pivot is the child's origin in the world, not the offset of 0.5 from its parent.
    EXPECT_EQ(joints[0].limits.pivot, (PhysicsVector{0.5f, 0, 1}));
    EXPECT_EQ(joints[0].limits.twist_axis, (PhysicsVector{1, 0, 0}));
    EXPECT_NEAR(joints[0].limits.cone_min, -core::kHalfPi, 1e-5f);
    EXPECT_NEAR(joints[0].limits.twist_max, core::kPi, 1e-5f);
    EXPECT_FLOAT_EQ(joints[0].limits.friction_torque, 0.7f);

    const Ragdoll light = build_ragdoll(bridge, 5.0f);
    EXPECT_FLOAT_EQ(light.root->info.linear_damping, 0.7f);
    EXPECT_FLOAT_EQ(light.root->info.friction, 1.23f);
    EXPECT_FLOAT_EQ(light.root->info.restitution, 0.95f);

    // With more than 10 slots in use nothing bounces, and bones sleep sooner.
    for (int i = 0; i < 9; ++i)
        bridge.take_slot();
    // The two earlier ragdolls and the nine slots make 11, and this ragdoll takes the twelfth. Its
    // mass equals that of the first one, so the changed restitution and deactivation level come
    // from the crowding alone.
    const Ragdoll crowded = build_ragdoll(bridge, 25.0f);
    EXPECT_FLOAT_EQ(crowded.root->info.restitution, 0.0f);
    EXPECT_EQ(crowded.root->info.deactivation_level, 3);
}

TEST_F(PhysicsBridgeTest, SystemRestsWhenNoBodyIsActive)
{
    make_world();
    const Ragdoll ragdoll = build_ragdoll(bridge, 5.0f);
    // The question also updates the slot: its state stays moving while a bone is active and turns
    // to at_rest with the first positive answer.
    EXPECT_FALSE(bridge.is_system_at_rest(ragdoll.slot));
    EXPECT_EQ(bridge.slot(ragdoll.slot)->state, PhysicsSlotState::moving);
    ragdoll.root->active = false;
    ragdoll.child->active = false;
    EXPECT_TRUE(bridge.is_system_at_rest(ragdoll.slot));
    EXPECT_EQ(bridge.slot(ragdoll.slot)->state, PhysicsSlotState::at_rest);

    const int32_t empty = bridge.take_slot();
    ASSERT_TRUE(bridge.create_system(empty));
    // A system without bodies has nothing active and therefore counts as resting.
    EXPECT_TRUE(bridge.is_system_at_rest(empty));
}

// Joined bones that stay awake, trembling where they lie, are put to sleep
// once none has strayed from its place for two seconds of steps; bones on
// their way somewhere stay awake.
TEST_F(PhysicsBridgeTest, AnAwakeSystemTremblingInPlaceIsPutToSleep)
{
    struct Case {
        const char* name;
        float tremble;  // units to each side, every other step
        float speed;    // units per second along x
        float seconds;  // of steps watched
        bool asleep;
    };
    make_world();
    const float h = config::settings::physics.fMaxDeltaTimeStep;
    // The first two cases bracket the moment of sleep between 2.3 and 2.8 seconds. Trembling by
    // 0.12 to each side jumps 0.24 units from step to step and still ends in sleep, while a slide
    // of 0.1 per second covers about 0.6 units in six seconds and must stay awake.
    for (const Case c :
         {Case{"lying still, watched 2.3 s", 0.0f, 0.0f, 2.3f, false},
          Case{"lying still, watched 2.8 s", 0.0f, 0.0f, 2.8f, true},
          Case{"trembling in place", 0.12f, 0.0f, 2.8f, true}, Case{"sliding slowly", 0.0f, 0.1f, 6.0f, false},
          Case{"trembling while sliding", 0.05f, 0.1f, 6.0f, false}}) {
        SCOPED_TRACE(c.name);
        const Ragdoll ragdoll = build_ragdoll(bridge, 5.0f);
        ASSERT_NE(ragdoll.child, nullptr);
        // The bone keeps a real speed while it hardly moves, so sleep has to come from the watched
        // positions and not from low speed. It is still far below the 30 at which joints are
        // repaired.
        ragdoll.root->linear = PhysicsVector{1.5f, 0, 0};  // above any sleeping speed
        const int32_t steps = static_cast<int32_t>(c.seconds / h);
        for (int32_t i = 0; i < steps; ++i) {
            // Even steps go to one side and odd ones to the other, on top of the slide. With a
            // step of 0.025 the last case has x = 0.0025 + 0.05 = 0.0525 at i = 1. Both bones get
            // the same x, so the joint between them is not stretched.
            const float x = c.speed * h * static_cast<float>(i) + (i % 2 ? c.tremble : -c.tremble);
            for (FakePhysicsBody* body : {ragdoll.root, ragdoll.child}) {
                platform::PhysicsTransform at = body->info.transform;
                at.position.x += x;
                body->set_transform(at);
            }
            // The tiny excess keeps rounding from leaving the time just short of a step. Over the
            // longest case, about 240 calls, it adds up to roughly 0.024 of a step, so no extra
            // step creeps in.
            bridge.step(h * 1.0001f, false);
        }
        // Sleep means both bones are inactive; for the other cases one active bone is enough.
        EXPECT_EQ(!ragdoll.root->is_active() && !ragdoll.child->is_active(), c.asleep);
        if (c.asleep) {
            EXPECT_EQ(ragdoll.root->linear, (PhysicsVector{}));
        }
        // Frees the slot for the next case, which then starts with new bones and must not inherit
        // the time already watched.
        bridge.release_slot(ragdoll.slot);
    }
}

TEST_F(PhysicsBridgeTest, FastBodiesRepairTheirJointsBeforeEachStep)
{
    FakePhysicsWorld& world = make_world();
    const Ragdoll ragdoll = build_ragdoll(bridge, 5.0f);
    ragdoll.root->linear = PhysicsVector{30.1f, 0, 0};   // just over 30 units per second
    ragdoll.child->angular = PhysicsVector{0, 0, 9.1f};  // just over 9 radians per second
    bridge.step(0.06f, false);                           // two steps
    // Two fast bodies, one by its linear and one by its angular speed, over two steps make four
    // projections.
    EXPECT_EQ(world.systems[0]->projections, 4);
    ragdoll.root->linear = PhysicsVector{30.0f, 0, 0};
    ragdoll.child->angular = PhysicsVector{};
    // The 0.01 left over and this 0.03 make 0.04, so one step does run. The count stays at 4
    // because the bodies are slow enough, not because nothing was stepped.
    bridge.step(0.03f, false);
    EXPECT_EQ(world.systems[0]->projections, 4) << "exactly 30 is slow enough";
}

// A slot's system keeps its joined bones from colliding; the ground laid
// under a ragdoll is fixed, meets ragdoll bones alone and goes with the slot.
TEST_F(PhysicsBridgeTest, SlotSystemsAreOneSystemGroupAndTheirGroundMeetsBonesOnly)
{
    FakePhysicsWorld& world = make_world();
    const Ragdoll ragdoll = build_ragdoll(bridge, 5.0f);
    EXPECT_EQ(world.systems[0]->system_group(), kRagdollSystemGroup);
    // The corners run counterclockwise seen from above, and the two triangles given below keep
    // that winding, so the ground faces up towards the bones.
    const std::vector<PhysicsVector> corners{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    auto* ground = static_cast<FakePhysicsBody*>(bridge.add_ragdoll_ground(ragdoll.slot, corners, {0, 1, 2, 0, 2, 3}));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->motion(), PhysicsMotion::fixed);
    EXPECT_EQ(ground->collision_layer(), kRagdollGroundLayer);
    EXPECT_EQ(fake(ground->info.shape).kind(), PhysicsShapeKind::mesh);
    // This matches row 14 of the layer table, which names just layer 9, the bones' layer, beside
    // layer 0.
    const platform::PhysicsLayerFilter filter = build_collision_filter();
    for (int32_t layer = 0; layer < platform::PhysicsLayerFilter::kLayerCount; ++layer)
        EXPECT_EQ(filter.collides(static_cast<int32_t>(kRagdollGroundLayer), layer),
                  layer == 0 || layer == static_cast<int32_t>(kRagdollBoneLayer))
            << "layer " << layer;
    EXPECT_EQ(bridge.add_ragdoll_ground(ragdoll.slot + 5, corners, {}), nullptr) << "no such slot";
    bridge.release_slot(ragdoll.slot);
    EXPECT_EQ(world.body_count(), 0);
    // The slot's number is still in range after the release, so the refusal has to come from its
    // free state.
    EXPECT_EQ(bridge.add_ragdoll_ground(ragdoll.slot, corners, {}), nullptr) << "a free slot";
}

TEST_F(PhysicsBridgeTest, ReleasedSlotTakesItsBodiesOutOfTheWorld)
{
    FakePhysicsWorld& world = make_world();
    const Ragdoll ragdoll = build_ragdoll(bridge, 5.0f);
    // A mass of 0 makes this capsule keyframed. It is given the ragdoll's slot, so it has to leave
    // together with the two bones, although it is not one of them.
    ASSERT_NE(bridge.add_capsule_body(0.3f, 1.0f, ragdoll.slot, 0.0f, core::Position{}, core::Position{}), nullptr);
    EXPECT_EQ(world.body_count(), 3);
    bridge.release_slot(ragdoll.slot);
    EXPECT_EQ(world.body_count(), 0);
    EXPECT_TRUE(world.systems.empty());
    EXPECT_EQ(bridge.slots_in_use(), 0);
    // A released slot stays in the list as free, so it can still be looked at and taken again.
    EXPECT_EQ(bridge.slot(ragdoll.slot)->state, PhysicsSlotState::free);

    // The world's end frees every slot, and reset forgets them.
    build_ragdoll(bridge, 5.0f);
    // Here clear frees the slots, while reset also drops the list, so that even slot 0 is gone
    // afterwards.
    bridge.clear();
    EXPECT_EQ(bridge.slots_in_use(), 0);
    bridge.reset();
    EXPECT_EQ(bridge.slot(0), nullptr);
}

}  // namespace

}  // namespace zyn::scene
