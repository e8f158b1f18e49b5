// The mission's script camera through the real executor and the mission's
// own blends: moves with and without ease, the field of view clamped to
// 9..149, the mode's blend back to the player's camera, the second value
// (single player only), the follow agent that holds the frame, and the
// screen tint's fade.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/context/game_context.h"
#include "mission/mission.h"
#include "operations/mission_operation_fixture.h"
#include "script/interpreter/opcodes.h"

namespace zyn::operations {
namespace {

// Drives the mission's script camera with opcodes, lets mission time pass with advance_seconds,
// and reads the result through the store opcodes or straight from the mission's scripted_camera.
// The tests share three position registers: a start at the origin, a target 100 along x, and one
// that receives the frames read back. SetUp places the camera at the start, so x reads as the
// percentage of the move that is done. A move or blend starts from wherever the camera stands, so
// the order of the statements within a test matters.
constexpr int32_t kCameraStartRegister = 5;
constexpr int32_t kCameraTargetRegister = 6;
constexpr int32_t kCameraReadRegister = 7;
constexpr float kCameraTravel = 100.0f;

class ScriptCameraTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        pos(kCameraStartRegister).set_identity();
        pos(kCameraTargetRegister).set_identity();
        pos(kCameraTargetRegister).origin = core::Vec4{kCameraTravel, 0.0f, 0.0f, 1.0f};
        ASSERT_TRUE(run(script::kOpSetScriptCameraFrame, {kCameraStartRegister}));
    }
    void TearDown() override
    {
        // The network mode is global and one test switches to a server; the second value can be
        // set in single player only, so the mode is put back here.
        core::game_context().network_mode = core::NetworkMode::single_player;
        MissionOperationTest::TearDown();
    }
    // The camera's x as the script reads it back.
    float camera_x()
    {
        // A fatal ASSERT returns without a value and cannot stand in a function that returns
        // float, so a failed read is recorded and the test goes on.
        EXPECT_TRUE(run(script::kOpStoreScriptCameraFrame, {kCameraReadRegister}));
        return pos(kCameraReadRegister).origin.x;
    }
    // The field of view comes back as a whole number: a blend standing at 104.5 reads as 104.
    int64_t camera_fov()
    {
        EXPECT_TRUE(run(script::kOpStoreScriptCameraFov, {test_support::reg(0)}));
        return reg(0);
    }
};

// The share of the move done at a share of its time with the S-curve of ease e.
float eased(float t, float e)
{
    // The arctangent is divided by its own span, so the curve runs from exactly 0 at t = 0 through
    // 0.5 at t = 0.5 to 1 at t = 1. With e = 1 and t = 0.1 it gives about 0.052, or x 5.2 where a
    // straight move has 10. An ease of 0 would divide 0 by 0, which is why the linear cases spell
    // out their numbers.
    const float pi = 3.14159265f;
    return std::atan((t - 0.5f) * e * pi) / (2.0f * std::atan(e * pi * 0.5f)) + 0.5f;
}

TEST_F(ScriptCameraTest, AMoveWithEaseOneStartsAndEndsSlowlyAndPassesTheMidpointAtHalfTheDuration)
{
    struct Case {
        int32_t ease;
        float seconds;  // of a 1 s move
        float expected_x;
    };
    const std::vector<Case> cases = {
        {0, 0.25f, 25.0f},  // linear
        {0, 0.5f, 50.0f},         {1, 0.1f, kCameraTravel * eased(0.1f, 1.0f)},
        {1, 0.5f, 50.0f},         {1, 0.9f, kCameraTravel * eased(0.9f, 1.0f)},
        {1, 1.5f, kCameraTravel},  // over: the target
    };
    for (const Case& c : cases) {
        // The previous case left the camera on its way or at the target; without this the next
        // move would start from there.
        ASSERT_TRUE(run(script::kOpSetScriptCameraFrame, {kCameraStartRegister}));
        ASSERT_TRUE(run(script::kOpMoveScriptCamera, {kCameraTargetRegister, 1000, c.ease}));
        advance_seconds(c.seconds);
        EXPECT_NEAR(camera_x(), c.expected_x, 0.05f) << "ease " << c.ease << " at " << c.seconds << " s";
    }
    // Ease 1 lags behind the straight move early and leads it late.
    EXPECT_LT(eased(0.1f, 1.0f), 0.1f);
    EXPECT_GT(eased(0.9f, 1.0f), 0.9f);
}

TEST_F(ScriptCameraTest, TheFieldOfViewIsClampedToNineUpTo149)
{
    // Pairs of the value given and the value read back, with both limits and values beyond them.
    // 75 is also the camera's value before any is set, but here it follows 149, so reading it
    // still proves the set.
    const std::vector<std::pair<int64_t, int64_t>> cases = {
        {200, 149}, {150, 149}, {149, 149}, {75, 75}, {9, 9}, {0, 9}, {-30, 9},
    };
    for (const auto& [given, expected] : cases) {
        ASSERT_TRUE(run(script::kOpSetScriptCameraFov, {given}));
        EXPECT_EQ(camera_fov(), expected) << given;
    }
}

TEST_F(ScriptCameraTest, AFovBlendAndAMoveWithFovRunFromTheCurrentValues)
{
    ASSERT_TRUE(run(script::kOpSetScriptCameraFov, {60}));
    // The clamp comes before the blend: towards an unclamped 300 the half-way value would be 180.
    ASSERT_TRUE(run(script::kOpBlendScriptCameraFov, {300, 1000, 0}));  // clamped to 149
    advance_seconds(0.5f);
    EXPECT_EQ(camera_fov(), 104);  // 60 + (149 - 60) / 2
    EXPECT_NEAR(camera_x(), 0.0f, 1e-4f);
    // Half way, a move with a new FOV starts from where the blend stands.
    ASSERT_TRUE(run(script::kOpMoveScriptCameraWithFov, {kCameraTargetRegister, 20, 2000, 0}));
    EXPECT_EQ(camera_fov(), 104);
    advance_seconds(1.0f);
    // The move starts from the unrounded 104.5, and half of its 2 s gives 62.25, read as 62.
    EXPECT_EQ(camera_fov(), 62);  // 104.5 + (20 - 104.5) / 2
    EXPECT_NEAR(camera_x(), 50.0f, 0.05f);
}

TEST_F(ScriptCameraTest, AMoveWithoutAPositiveDurationChangesNothing)
{
    mission::ScriptedCamera& camera = the_mission().scripted_camera;
    // Neither zero nor a negative duration means an instant jump: the frame, the field of view and
    // the stored duration all keep their first values.
    for (const int64_t duration : {int64_t{0}, int64_t{-5}}) {
        ASSERT_TRUE(run(script::kOpMoveScriptCamera, {kCameraTargetRegister, duration, 1}));
        ASSERT_TRUE(run(script::kOpBlendScriptCameraFov, {30, duration, 0}));
        ASSERT_TRUE(run(script::kOpMoveScriptCameraWithFov, {kCameraTargetRegister, 30, duration, 0}));
        EXPECT_EQ(camera.duration, 0.0f) << duration;
        EXPECT_NEAR(camera_x(), 0.0f, 1e-4f) << duration;
        EXPECT_EQ(camera_fov(), 75) << duration;
    }
}

TEST_F(ScriptCameraTest, TheModeIsClampedAndModeZeroWithADurationBlendsBackFromTheCurrentFrame)
{
    mission::ScriptedCamera& camera = the_mission().scripted_camera;
    struct Case {
        int64_t mode;
        int64_t duration_ms;
        int32_t expected_mode;
        float expected_duration;
    };
    const std::vector<Case> cases = {
        {5, 800, 1, 0.0f}, {-2, 0, 0, 0.0f}, {1, 800, 1, 0.0f}, {0, 0, 0, 0.0f}, {0, 800, 0, 0.8f},
    };
    for (const Case& c : cases) {
        // A leftover duration shows that the statement writes the field in each case: only mode 0
        // with a positive duration stores one, and the others reset it to 0. Mode 5 becomes 1, so
        // its 800 ms are dropped too.
        camera.duration = 3.0f;
        ASSERT_TRUE(run(script::kOpSetScriptCameraMode, {c.mode, c.duration_ms, 2}));
        EXPECT_EQ(camera.mode, c.expected_mode) << c.mode;
        EXPECT_FLOAT_EQ(camera.duration, c.expected_duration) << c.mode << " " << c.duration_ms;
    }
    EXPECT_EQ(camera.easing, 2);
    EXPECT_NEAR(camera.to_frame.origin.x, 0.0f, 1e-4f);
}

TEST_F(ScriptCameraTest, AFollowAgentHoldsTheStartFrame)
{
    ASSERT_TRUE(run(script::kOpMoveScriptCamera, {kCameraTargetRegister, 1000, 0}));
    // The move is already under way when the agent is set; without the agent x would be 50 after
    // the half second.
    ASSERT_TRUE(run(script::kOpSetScriptCameraFollowAgent, {0}));
    advance_seconds(0.5f);
    EXPECT_NEAR(camera_x(), 0.0f, 1e-4f);
    // A new move lets go of the agent.
    ASSERT_TRUE(run(script::kOpMoveScriptCamera, {kCameraTargetRegister, 1000, 0}));
    EXPECT_EQ(the_mission().scripted_camera.followed_object, -1);
    advance_seconds(0.5f);
    EXPECT_NEAR(camera_x(), 50.0f, 0.05f);
}

TEST_F(ScriptCameraTest, TheSecondValueBlendsInSinglePlayerOnlyAndTheSecondFlagInANetworkedGameOnly)
{
    ASSERT_TRUE(run(script::kOpSetScriptCameraValue2, {250}));
    ASSERT_TRUE(run(script::kOpBlendScriptCameraValue2, {450, 1000}));
    advance_seconds(0.5f);
    ASSERT_TRUE(run(script::kOpStoreScriptCameraValue2, {test_support::reg(0)}));
    // Half way from 250 to 450. No time passes after this, so the later read still finds 350
    // unless a set got through.
    EXPECT_EQ(reg(0), 350);
    ASSERT_TRUE(run(script::kOpSetScriptCameraValue2, {0}));  // not positive: ignored
    ASSERT_TRUE(run(script::kOpSetScriptCameraSecondFlag, {1}));
    EXPECT_FALSE(the_mission().scripted_camera.second_flag);

    set_server();
    // On a server the set still succeeds as a statement but the value stays, while the second
    // flag, ignored above, is now taken.
    ASSERT_TRUE(run(script::kOpSetScriptCameraValue2, {900}));
    ASSERT_TRUE(run(script::kOpStoreScriptCameraValue2, {test_support::reg(0)}));
    EXPECT_EQ(reg(0), 350);
    ASSERT_TRUE(run(script::kOpSetScriptCameraSecondFlag, {1}));
    EXPECT_TRUE(the_mission().scripted_camera.second_flag);
}

TEST_F(ScriptCameraTest, TheTintFadesFromItsCurrentColour)
{
    mission::Mission& m = the_mission();
    ASSERT_TRUE(run(script::kOpSetScreenTint, {0xFF000000}));
    EXPECT_EQ(m.get_screen_tint_colour(), 0xFF000000u);
    ASSERT_TRUE(run(script::kOpFadeScreenTint, {0x00000000, 1000}));
    // Twice the fade's length, so the tint must stop at its end colour and not run past it.
    advance_seconds(2.0f);
    EXPECT_EQ(m.get_screen_tint_colour(), 0x00000000u);
}

TEST_F(ScriptCameraTest, TheLookAgentIsCheckedAndCleared)
{
    // The refused agent must not be stored: -1 stands for no object, and clearing is accepted even
    // when none is set.
    expect_refused({script::kOpSetScriptCameraLookAgent, {42, 3}, "Invalid Agent ID: 42"});
    EXPECT_EQ(the_mission().scripted_camera.second_object, -1);
    ASSERT_TRUE(run(script::kOpClearScriptCameraLookAgent, {}));
    EXPECT_EQ(the_mission().scripted_camera.second_object, -1);
}

}  // namespace
}  // namespace zyn::operations
