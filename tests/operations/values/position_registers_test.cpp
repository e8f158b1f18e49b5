#include <gtest/gtest.h>

#include <cmath>

#include "core/math/math_constants.h"
#include "core/math/position.h"
#include "operations/mission/mission_operands.h"
#include "operations/operation_fixture.h"
#include "operations/interface/top_window.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::operations {

namespace {

class PositionRegistersTest : public OperationTest {
protected:
    // A frame turned about its side axis: forward pitched up by `degrees`.
    static core::Position pitched(float degrees)
    {
        core::Position p = core::kIdentityPosition;
        p.rotate_x(degrees / core::kRadiansToDegrees);
        return p;
    }
    static core::Position with_forward(float x, float y, float z)
    {
        core::Position p = core::kIdentityPosition;
        p.f = {x, y, z, 0.0f};
        p.s = {y, -x, 0.0f, 0.0f};
        return p;
    }
};

TEST_F(PositionRegistersTest, DistancesBetweenOrigins)
{
    pos(1).origin = {1.0f, 2.0f, 3.0f, 0.0f};
    pos(2).origin = {1.0f, 2.0f, 3.0f, 0.0f};
    EXPECT_EQ(compute(script::kOpStoreDistanceCm, -1, {1, 2}), 0);
    pos(2).origin = {1.0f, 2.0f + 1.234f, 3.0f, 0.0f};
    EXPECT_EQ(compute(script::kOpStoreDistanceCm, -1, {1, 2}), 123);
    pos(2).origin = {4.0f, 6.0f, 3.0f, 0.0f};  // 3-4-5 apart
    struct Case {
        uint32_t opcode;
        int64_t expected;
    };
    const Case cases[] = {
        {script::kOpStoreDistanceCm, 500},
        {script::kOpStoreDistance, 5},
        {script::kOpStoreSquaredDistanceScaled, 2500},
        {script::kOpStoreSquaredDistance, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compute(c.opcode, -1, {1, 2}), c.expected) << c.opcode;
    pos(2).origin.z = 5.0f;
    EXPECT_EQ(compute(script::kOpStoreSquaredHeightDifference, -1, {1, 2}), 400);
}

TEST_F(PositionRegistersTest, BadRegistersFailTheBehindTestAndStoreZeroHeight)
{
    EXPECT_FALSE(run(script::kOpIsBehindPosition, {1, 128}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Register ID: 128"));
    EXPECT_EQ(compute(script::kOpStoreSquaredHeightDifference, 7, {-1, 2}), 0);
    EXPECT_EQ(compute(script::kOpStoreDistanceCm, 7, {1, 200}), 7);

    pos(2).origin = {0.0f, 10.0f, 0.0f, 0.0f};
    pos(1).origin = {0.0f, 9.0f, 0.0f, 0.0f};
    EXPECT_TRUE(run(script::kOpIsBehindPosition, {1, 2}));
    pos(1).origin = {0.0f, 11.0f, 0.0f, 0.0f};
    EXPECT_FALSE(run(script::kOpIsBehindPosition, {1, 2}));
}

TEST_F(PositionRegistersTest, Headings)
{
    struct Case {
        float fx, fy;
        int64_t heading;
    };
    const Case cases[] = {{0.0f, 1.0f, 0}, {-1.0f, 0.0f, 90}, {1.0f, 0.0f, 270}, {0.0f, -1.0f, 180}};
    for (const Case& c : cases) {
        pos(3) = with_forward(c.fx, c.fy, 0.0f);
        EXPECT_EQ(compute(script::kOpStoreHeading, -1, {3}), c.heading) << c.fx << " " << c.fy;
    }

    pos(1) = core::kIdentityPosition;
    pos(2) = core::kIdentityPosition;
    pos(2).origin = {0.0f, 5.0f, 0.0f, 0.0f};
    EXPECT_EQ(compute(script::kOpStoreRelativeHeading, -1, {1, 2}), 0) << "straight ahead";
    pos(2) = with_forward(-1.0f, 0.0f, 0.0f);
    EXPECT_EQ(compute(script::kOpStoreRelativeHeading, -1, {1, 2}), 9000) << "90 degrees left, fixed point";
}

TEST_F(PositionRegistersTest, PitchAndRollInWholeDegrees)
{
    struct Case {
        float pitch;
        int64_t expected;
    };
    const Case cases[] = {{0.0f, 0}, {30.0f, 30}, {-30.0f, 330}, {120.0f, 120}};
    for (const Case& c : cases) {
        pos(5) = pitched(c.pitch);
        EXPECT_EQ(compute(script::kOpStorePitch, -1, {5}), c.expected) << c.pitch;
    }
    // Rolling about the forward axis so that the side axis dips: positive
    // degrees; past 90 the up axis points down and the roll goes on past 90.
    const Case rolls[] = {{0.0f, 0}, {30.0f, 30}, {-30.0f, 330}, {150.0f, 150}, {-150.0f, 210}};
    for (const Case& c : rolls) {
        core::Position rolled = core::kIdentityPosition;
        rolled.rotate_y(c.pitch / core::kRadiansToDegrees);
        pos(5) = rolled;
        EXPECT_EQ(compute(script::kOpStoreRoll, -1, {5}), c.expected) << "roll " << c.pitch;
    }
}

TEST_F(PositionRegistersTest, NormaliseOriginKeepsTheDirection)
{
    pos(6).origin = {3.0f, 4.0f, 0.0f, 0.0f};
    EXPECT_EQ(compute(script::kOpNormalizeOrigin, -1, {6}), 500);
    EXPECT_FLOAT_EQ(pos(6).origin.x, 0.6f);
    EXPECT_FLOAT_EQ(pos(6).origin.y, 0.8f);
    pos(6).origin = {0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(compute(script::kOpNormalizeOrigin, -1, {6}), 0);
    EXPECT_FLOAT_EQ(pos(6).origin.y, 1.0f);
}

TEST_F(PositionRegistersTest, MovesAlongWorldOrFrameAxes)
{
    pos(1) = core::kIdentityPosition;
    EXPECT_TRUE(run(script::kOpMoveX, {1, 150, 0}));
    EXPECT_FLOAT_EQ(pos(1).origin.x, 1.5f);

    pos(1) = with_forward(-1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(run(script::kOpMoveY, {1, 200, 0}));
    EXPECT_FLOAT_EQ(pos(1).origin.x, -2.0f);
    EXPECT_FLOAT_EQ(pos(1).origin.y, 0.0f);
    EXPECT_TRUE(run(script::kOpMoveY, {1, 200, 1}));
    EXPECT_FLOAT_EQ(pos(1).origin.y, 2.0f);
    EXPECT_TRUE(run(script::kOpMoveZ, {1, -50, 0}));
    EXPECT_FLOAT_EQ(pos(1).origin.z, -0.5f);
}

TEST_F(PositionRegistersTest, RotationsTurnTheAxesNotTheOrigin)
{
    pos(1) = core::kIdentityPosition;
    pos(1).origin = {1.0f, 2.0f, 3.0f, 0.0f};
    EXPECT_TRUE(run(script::kOpRotateZ, {1, 90, 0}));
    EXPECT_NEAR(pos(1).f.x, -1.0f, 1e-6f);
    EXPECT_EQ(compute(script::kOpStoreHeading, -1, {1}), 90);
    EXPECT_FLOAT_EQ(pos(1).origin.x, 1.0f);

    EXPECT_TRUE(run(script::kOpRotateZFixedPoint, {1, 9000, 0}));  // a further 90 degrees in fixed point
    EXPECT_EQ(compute(script::kOpStoreHeading, -1, {1}), 180);

    pos(1) = core::kIdentityPosition;
    EXPECT_TRUE(run(script::kOpRotateXFixedPoint, {1, 3000, 0}));
    EXPECT_EQ(compute(script::kOpStorePitch, -1, {1}), 30);

    // About the world's y axis a pitched frame's forward axis tilts sideways.
    pos(1) = pitched(90.0f);
    EXPECT_TRUE(run(script::kOpRotateY, {1, 90, 1}));
    EXPECT_NEAR(pos(1).f.x, 1.0f, 1e-6f);
}

TEST_F(PositionRegistersTest, ComposingFramesRoundTrips)
{
    pos(1) = with_forward(-1.0f, 0.0f, 0.0f);
    pos(1).origin = {10.0f, 0.0f, 0.0f, 0.0f};
    pos(2) = core::kIdentityPosition;
    pos(2).origin = {0.0f, 3.0f, 0.0f, 0.0f};  // 3 m ahead of frame 1, given in it
    EXPECT_TRUE(run(script::kOpTransformToGlobal, {3, 1, 2}));
    EXPECT_FLOAT_EQ(pos(3).origin.x, 7.0f);
    EXPECT_NEAR(pos(3).origin.y, 0.0f, 1e-6f);
    EXPECT_TRUE(run(script::kOpTransformToLocal, {4, 1, 3}));
    EXPECT_NEAR(pos(4).origin.y, 3.0f, 1e-6f);
    EXPECT_NEAR(pos(4).origin.x, 0.0f, 1e-6f);

    EXPECT_TRUE(run(script::kOpCopyRotation, {2, 1}));
    EXPECT_FLOAT_EQ(pos(2).f.x, -1.0f);
    EXPECT_FLOAT_EQ(pos(2).origin.y, 3.0f);
    EXPECT_TRUE(run(script::kOpCopyOrigin, {2, 1}));
    EXPECT_FLOAT_EQ(pos(2).origin.x, 10.0f);
    EXPECT_TRUE(run(script::kOpCopyPosition, {5, 1}));
    EXPECT_TRUE(pos(5).equals(pos(1)));
    EXPECT_TRUE(run(script::kOpSetPositionIdentity, {5}));
    EXPECT_TRUE(pos(5).equals(core::kIdentityPosition));
}

TEST_F(PositionRegistersTest, CoordinatesInFixedPoint)
{
    EXPECT_TRUE(run(script::kOpSetPositionX, {1, 1234}));
    EXPECT_TRUE(run(script::kOpSetPositionY, {1, -250}));
    EXPECT_TRUE(run(script::kOpSetPositionZ, {1, 5}));
    EXPECT_FLOAT_EQ(pos(1).origin.x, 12.34f);
    EXPECT_EQ(compute(script::kOpStorePositionX, -1, {1}), 1234);
    EXPECT_EQ(compute(script::kOpStorePositionY, -1, {1}), -250);
    EXPECT_EQ(compute(script::kOpStorePositionZ, -1, {1}), 5);
    EXPECT_TRUE(run(script::kOpSetSideX, {1, 50}));
    EXPECT_TRUE(run(script::kOpSetForwardY, {1, 75}));
    EXPECT_TRUE(run(script::kOpSetUpZ, {1, -100}));
    EXPECT_EQ(compute(script::kOpStoreSideX, -1, {1}), 50);
    EXPECT_EQ(compute(script::kOpStoreForwardY, -1, {1}), 75);
    EXPECT_EQ(compute(script::kOpStoreUpZ, -1, {1}), -100);
    pos(1).origin.x = 0.125f;  // 12.5 rounds down
    EXPECT_EQ(compute(script::kOpStorePositionX, -1, {1}), 12);
}

TEST_F(PositionRegistersTest, SceneQueriesWithoutAMissionChangeNothing)
{
    ASSERT_EQ(running_mission(), nullptr);
    EXPECT_TRUE(run(script::kOpSegmentIsClear, {1, 2})) << "no mission scene: succeeds without testing";
    pos(1).origin = {1.0f, 1.0f, 5.0f, 0.0f};
    EXPECT_EQ(compute(script::kOpStoreHeightAboveTerrain, -1, {1}), -1);
    EXPECT_EQ(compute(script::kOpStoreHeightAboveGround, -1, {1}), -1);
    EXPECT_TRUE(run(script::kOpSetZToGround, {1}));
    EXPECT_FLOAT_EQ(pos(1).origin.z, 5.0f);
}

TEST_F(PositionRegistersTest, PlayerFrameAndViewQueriesLeaveTheirRegisters)
{
    // The campaign keeps no frame of the player's, even with a Game.
    install_game();
    pos(3).origin = {7.0f, 8.0f, 9.0f, 0.0f};
    EXPECT_TRUE(run(script::kOpCopyPlayerLastFrame, {3}));
    EXPECT_FLOAT_EQ(pos(3).origin.y, 8.0f);

    // The window stack's tactical and map windows give no scene view to
    // project into or cast the mouse ray from, on top or not.
    ui::WindowStack& stack = ui::window_stack();
    ASSERT_TRUE(stack.ids().empty());
    pos(2).origin = {300.0f, 400.0f, 1.0f, 0.0f};
    pos(4).origin = {9.0f, 9.0f, 9.0f, 0.0f};
    pos(5).origin = {5.0f, 5.0f, 5.0f, 0.0f};
    for (const int32_t top : {-1, kTacticalWindow, kMapBarWindow}) {
        if (top >= 0)
            stack.push(top);
        EXPECT_EQ(top_window_id(), top);
        EXPECT_TRUE(run(script::kOpProjectToScreen, {4, 2}));
        EXPECT_TRUE(run(script::kOpStoreMouseRay, {5, 6}));
        EXPECT_FLOAT_EQ(pos(4).origin.x, 9.0f) << top;
        EXPECT_FLOAT_EQ(pos(5).origin.z, 5.0f) << top;
    }
    stack.delete_game_windows();
}

}  // namespace

}  // namespace zyn::operations
