#include <gtest/gtest.h>

#include "extension/extension_fixture.h"

namespace zyn::extension {

namespace {

class PositionVectorsTest : public ExtensionTest {};

TEST_F(PositionVectorsTest, AimFacesTheTargetFromTheStart)
{
    pos(2).origin = {1.0f, 1.0f, 1.0f, 0.0f};
    pos(3).origin = {1.0f, 4.0f, 5.0f, 0.0f};  // 3 ahead, 4 up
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
    pos(1).origin = {0.0f, 0.0f, 7.0f, 0.0f};
    EXPECT_TRUE(run(script::kOpAlignToGround, {1, 1, 1}));
    EXPECT_FLOAT_EQ(pos(1).origin.z, 7.0f);

    m_world.scene = true;
    m_world.ground_height = 2.0f;
    m_world.ground_normal = {0.0f, -0.6f, 0.8f};
    EXPECT_TRUE(run(script::kOpAlignToGround, {1, 1, 1}));
    EXPECT_FLOAT_EQ(pos(1).origin.z, 2.0f);
    EXPECT_FLOAT_EQ(pos(1).u.y, -0.6f);
    EXPECT_NEAR(pos(1).f.dot3(pos(1).u), 0.0f, 1e-6f);
    EXPECT_NEAR(pos(1).s.dot3(pos(1).u), 0.0f, 1e-6f);

    pos(2) = core::kIdentityPosition;
    pos(2).origin.z = 7.0f;
    EXPECT_TRUE(run(script::kOpAlignToGround, {2, 0, 0}));
    EXPECT_FLOAT_EQ(pos(2).f.z, 0.8f);
    EXPECT_FLOAT_EQ(pos(2).origin.z, 7.0f);
    EXPECT_NEAR(pos(2).u.dot3(pos(2).f), 0.0f, 1e-6f);
}

}  // namespace

}  // namespace zyn::extension
