/*
 * Checks the script operations that treat position registers as vectors or frames: aiming, length,
 * dot and cross products, and alignment to the ground. Vectors are read from a position's origin,
 * and lengths and dot products come back as integers scaled by 100. Ground alignment depends on
 * the running mission's scene, so it is tried once without a mission and once in a fixture that
 * builds a mission with a sloping face.
 */
#include <gtest/gtest.h>

#include <memory>

#include "extension/extension_fixture.h"
#include "extension/extension_operation_executor.h"
#include "operations/extension_operations.h"
#include "operations/mission/mission_operands.h"
#include "operations/mission_operation_fixture.h"
#include "resources/bodies/body.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"

namespace zyn::extension {

namespace {

class PositionVectorsTest : public ExtensionTest {};

TEST_F(PositionVectorsTest, AimFacesTheTargetFromTheStart)
{
    pos(2).origin = {1.0f, 1.0f, 1.0f, 0.0f};
    pos(3).origin = {1.0f, 4.0f, 5.0f, 0.0f};  // 3 ahead, 4 up
    // The destination starts somewhere else, so the checks on its origin prove that it was moved
    // to the start. The offset (0, 3, 4) has length 5, stored as 500, and gives the direction (0,
    // 0.6, 0.8).
    pos(1).origin = {9.0f, 9.0f, 9.0f, 0.0f};
    EXPECT_EQ(compute(script::kOpAimPosition, -1, {1, 2, 3}), 500);
    EXPECT_NEAR(pos(1).f.x, 0.0f, 1e-6f);
    EXPECT_NEAR(pos(1).f.y, 0.6f, 1e-6f);
    EXPECT_NEAR(pos(1).f.z, 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(pos(1).origin.x, 1.0f);
    EXPECT_FLOAT_EQ(pos(1).origin.z, 1.0f);

    pos(3).origin = {-1.0f, 1.0f, 1.0f, 0.0f};  // 2 to the left, level
    EXPECT_EQ(compute(script::kOpAimPosition, -1, {1, 2, 3}), 200);
    EXPECT_NEAR(pos(1).f.x, -1.0f, 1e-6f);
    EXPECT_NEAR(pos(1).u.z, 1.0f, 1e-6f);
}

TEST_F(PositionVectorsTest, LengthDotAndCross)
{
    pos(1).origin = {3.0f, 4.0f, 0.0f, 0.0f};
    pos(2).origin = {0.0f, 0.0f, 2.0f, 0.0f};
    // The length is the root of 9 + 16, so 5 is stored as 500, and the square 25 as 2500. The
    // cross product is (4 * 2, -3 * 2, 0).
    EXPECT_EQ(compute(script::kOpStoreVectorLength, -1, {1}), 500);
    EXPECT_EQ(compute(script::kOpStoreDotProduct, -1, {1, 1}), 2500);
    EXPECT_EQ(compute(script::kOpStoreDotProduct, -1, {1, 2}), 0);
    EXPECT_TRUE(run(script::kOpCrossProduct, {5, 1, 2}));
    EXPECT_FLOAT_EQ(pos(5).origin.x, 8.0f);
    EXPECT_FLOAT_EQ(pos(5).origin.y, -6.0f);
    EXPECT_FLOAT_EQ(pos(5).origin.z, 0.0f);
}

TEST_F(PositionVectorsTest, GroundAlignmentNeedsAScene)
{
    ASSERT_EQ(operations::running_mission(), nullptr);
    pos(1).origin = {0.0f, 0.0f, 7.0f, 0.0f};
    // Without a mission the operation still succeeds but changes nothing.
    EXPECT_TRUE(run(script::kOpAlignToGround, {1, 1, 1}));
    EXPECT_FLOAT_EQ(pos(1).origin.z, 7.0f);
    EXPECT_FLOAT_EQ(pos(1).u.z, 1.0f) << "the frame stays as it was";
}

// A running mission whose scene holds a slope rising along +y: height 2 at
// the origin, normal (0, -0.6, 0.8).
class GroundAlignmentTest : public operations::MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        operations::set_extension_operations(&extension_operation_executor());
        // The slope is a site prop: a body in the physics bridge's world too.
        scene::physics_bridge().start();
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-200, -200, -200, 0}, core::Vec4{200, 200, 200, 0}));
        the_mission().scene = std::make_unique<scene::Scene>();
        // The face climbs 15 over 20 units of y, a slope of 0.75, so halfway at y = 0 its height
        // is -5.5 + 7.5 = 2. The normal is (0, -0.75, 1) divided by its length 1.25.
        const core::Vec4 points[4] = {{-10, -10, -5.5f, 0}, {10, -10, -5.5f, 0}, {10, 10, 9.5f, 0}, {-10, 10, 9.5f, 0}};
        auto face = std::make_unique<resources::FaceBody>(points, 4);
        face->set_frame(core::kIdentityPosition);
        face->set_owner(0);  // ground queries skip faces that no one owns
        ASSERT_NE(the_mission().scene->add_physics_body(std::move(face), core::kIdentityPosition, false), nullptr);
    }
    void TearDown() override
    {
        // The executor is unhooked first, and the bridge shuts down after the base fixture's
        // teardown, in the reverse of the order in SetUp.
        operations::set_extension_operations(nullptr);
        MissionOperationTest::TearDown();
        scene::physics_bridge().shut_down();
    }
};

TEST_F(GroundAlignmentTest, StandsOrLaysTheFrameOnTheSlope)
{
    pos(1) = core::kIdentityPosition;
    pos(1).origin = {0.0f, 0.0f, 7.0f, 0.0f};
    // With both options at 1 the origin drops to the ground and u takes the slope's normal. With
    // both at 0, further down, f takes the normal and the height stays 7.
    EXPECT_TRUE(run(script::kOpAlignToGround, {1, 1, 1}));
    EXPECT_NEAR(pos(1).origin.z, 2.0f, 1e-5f);
    EXPECT_NEAR(pos(1).u.y, -0.6f, 1e-5f);
    EXPECT_NEAR(pos(1).u.z, 0.8f, 1e-5f);
    // The other axes must turn along with u, or the frame would be skewed.
    EXPECT_NEAR(pos(1).f.dot3(pos(1).u), 0.0f, 1e-6f);
    EXPECT_NEAR(pos(1).s.dot3(pos(1).u), 0.0f, 1e-6f);

    pos(2) = core::kIdentityPosition;
    pos(2).origin.z = 7.0f;
    EXPECT_TRUE(run(script::kOpAlignToGround, {2, 0, 0}));
    EXPECT_NEAR(pos(2).f.z, 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(pos(2).origin.z, 7.0f);
    EXPECT_NEAR(pos(2).u.dot3(pos(2).f), 0.0f, 1e-6f);
}

}  // namespace

}  // namespace zyn::extension
