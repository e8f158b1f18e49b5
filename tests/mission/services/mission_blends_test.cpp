// The scripted blends on the mission clock: the scripted camera's eased
// frame and its field of view, the screen tint settling on its target, and
// the time speed read without settling.

#include <gtest/gtest.h>

#include "core/tasks/game_clock.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"

namespace zyn::mission {
namespace {

// Drives each blend by the same steps: write its start, target and duration into the shared
// mission, reset its timer, push the mission clock forward by hand and read the blended value. No
// frame runs in between, so the answer rests on the fields written and the seconds pushed. The
// clock is shared state, so the fixture saves it before a test and puts it back afterwards.
class MissionBlendsTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        m_saved_clock = core::clock_ticks[core::kMissionClock];
    }
    void TearDown() override
    {
        core::clock_ticks[core::kMissionClock] = m_saved_clock;
        MissionTest::TearDown();
    }
    static void advance_seconds(float seconds) { core::advance_clock(core::kMissionClock, seconds); }
    static core::Position frame_at(float x)
    {
        core::Position frame;
        frame.set_identity();
        frame.origin = core::Vec4{x, 0.0f, 0.0f, 0.0f};
        return frame;
    }

    uint64_t m_saved_clock = 0;
};

TEST_F(MissionBlendsTest, TheScriptedCameraEasesFromItsFrameToItsTarget)
{
    struct Case {
        const char* what;
        int32_t easing;
        int32_t followed;
        float duration;
        float elapsed;
        float expected_x;  // from 0 to 10 along x
    };
    const Case cases[] = {
        {"no easing is a straight blend", 0, -1, 4.0f, 1.0f, 2.5f},
        {"easing 1 starts slowly", 1, -1, 4.0f, 1.0f, 1.6840133f},
        {"easing 1 ends slowly", 1, -1, 4.0f, 3.0f, 8.3159867f},
        {"easing 3 is steeper", 3, -1, 4.0f, 1.0f, 0.7059926f},
        {"every easing passes the middle at half time", 3, -1, 4.0f, 2.0f, 5.0f},
        {"a finished move stands at its target", 1, -1, 4.0f, 5.0f, 10.0f},
        {"a move of no duration stays at its start", 0, -1, 0.0f, 1.0f, 0.0f},
        {"a camera following an object answers its start", 0, 3, 4.0f, 1.0f, 0.0f},
        {"a negative easing is none", -2, -1, 4.0f, 1.0f, 2.5f},
    };
    for (const Case& c : cases) {
        ScriptedCamera& camera = the_mission().scripted_camera;
        camera.from_frame = frame_at(0.0f);
        camera.to_frame = frame_at(10.0f);
        camera.easing = c.easing;
        camera.followed_object = c.followed;
        camera.duration = c.duration;
        // Earlier cases have already moved the clock, so the reset makes only this case's seconds
        // count. With 1 of 4 seconds gone the share is 0.25, and without easing x is 0.25 x 10 =
        // 2.5.
        camera.timer.reset();
        advance_seconds(c.elapsed);
        const core::Position frame = the_mission().get_scripted_camera_frame();
        EXPECT_NEAR(frame.origin.x, c.expected_x, 1e-4f) << c.what;
        EXPECT_NEAR(frame.s.x, 1.0f, 1e-5f) << c.what;
        EXPECT_NEAR(frame.u.z, 1.0f, 1e-5f) << c.what;
    }
}

TEST_F(MissionBlendsTest, ABlendedFrameBetweenTurnedAxesIsMadeOrthonormal)
{
    ScriptedCamera& camera = the_mission().scripted_camera;
    camera.from_frame = frame_at(0.0f);
    camera.to_frame = frame_at(0.0f);
    // A quarter turn about z: the straight blend of the axes is shorter than 1.
    camera.to_frame.s = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    // At half time s would blend to (0.5, 0.5, 0) and f to (-0.5, 0.5, 0): still perpendicular,
    // but only about 0.707 long. The length checks below therefore fail unless the blended axes
    // are normalised.
    camera.to_frame.f = core::Vec4{-1.0f, 0.0f, 0.0f, 0.0f};
    camera.easing = 0;
    camera.followed_object = -1;
    camera.duration = 2.0f;
    camera.timer.reset();
    advance_seconds(1.0f);
    const core::Position frame = the_mission().get_scripted_camera_frame();
    EXPECT_NEAR(frame.s.to_vec3().length(), 1.0f, 1e-5f);
    EXPECT_NEAR(frame.f.to_vec3().length(), 1.0f, 1e-5f);
    EXPECT_NEAR(frame.s.to_vec3().dot(frame.f.to_vec3()), 0.0f, 1e-5f);
}

TEST_F(MissionBlendsTest, TheFieldOfViewBlendsWithoutEasingEvenWhenFollowing)
{
    struct Case {
        float duration;
        float elapsed;
        float expected;
    };
    // A quarter of the way gives 50 + 0.25 x 40 = 60. Nine seconds of four is held at 90, and a
    // zero duration answers the start, 50.
    const Case cases[] = {{4.0f, 1.0f, 60.0f}, {4.0f, 4.0f, 90.0f}, {4.0f, 9.0f, 90.0f}, {0.0f, 2.0f, 50.0f}};
    for (const Case& c : cases) {
        ScriptedCamera& camera = the_mission().scripted_camera;
        camera.from_field_of_view = 50.0f;
        camera.to_field_of_view = 90.0f;
        // For the camera's frame, easing 3 would bend the share and a followed object would hold
        // it at its start; the field of view must ignore both.
        camera.easing = 3;
        camera.followed_object = 2;
        camera.duration = c.duration;
        camera.timer.reset();
        advance_seconds(c.elapsed);
        EXPECT_FLOAT_EQ(the_mission().get_scripted_camera_fov(), c.expected) << c.duration << " " << c.elapsed;
    }
}

TEST_F(MissionBlendsTest, AScreenTintEndsOnItsTargetAndStaysThere)
{
    Mission& m = the_mission();
    m.screen_tint.colour = 0xFF000000;
    m.screen_tint.target_colour = 0x80FF4020;
    m.screen_tint.duration = 2.0f;
    m.screen_tint.timer.reset();
    EXPECT_EQ(m.get_screen_tint_colour(), 0xFF000000u);
    advance_seconds(1.0f);
    // Alpha is (255 + 128) / 2 = 191.5, cut to 0xBF, and red is 127.5, cut to 0x7F; green and blue
    // land exactly on 0x20 and 0x10.
    EXPECT_EQ(m.get_screen_tint_colour(), 0xBF7F2010u) << "half way, each channel truncated";
    EXPECT_EQ(m.screen_tint.duration, 2.0f) << "a running tint keeps going";
    advance_seconds(1.5f);
    // This read is what settles the tint: past the end it stores the target as the colour and
    // zeroes the duration, as the next two checks show.
    EXPECT_EQ(m.get_screen_tint_colour(), 0x80FF4020u);
    EXPECT_EQ(m.screen_tint.duration, 0.0f);
    EXPECT_EQ(m.screen_tint.colour, 0x80FF4020u);
    // Restarting the timer no longer matters: the tint has settled.
    m.screen_tint.timer.reset();
    EXPECT_EQ(m.get_screen_tint_colour(), 0x80FF4020u);

    m.screen_tint.colour = 0x11223344;
    m.screen_tint.duration = -1.0f;
    // The target is still 0x80FF4020, so this shows that it has no say once the duration is not
    // positive.
    EXPECT_EQ(m.get_screen_tint_colour(), 0x11223344u) << "no duration: the colour as it is";
}

TEST_F(MissionBlendsTest, TheBlendedTimeSpeedLeavesTheBlendRunning)
{
    Mission& m = the_mission();
    m.time_speed.factor = 1.0f;
    m.time_speed.target_factor = 0.2f;
    m.time_speed.duration = 2.0f;
    m.time_speed.timer.reset();
    advance_seconds(0.5f);
    // A quarter of the way: 1 + 0.25 x (0.2 - 1) = 0.8.
    EXPECT_FLOAT_EQ(m.blended_time_speed(), 0.8f);
    advance_seconds(2.0f);
    EXPECT_FLOAT_EQ(m.blended_time_speed(), 0.2f);
    // Unlike the tint, a read past the end stores nothing. The factor is therefore still 1, which
    // is what a zero duration answers below, not the target 0.2.
    EXPECT_EQ(m.time_speed.duration, 2.0f);
    EXPECT_EQ(m.time_speed.factor, 1.0f);
    m.time_speed.duration = 0.0f;
    EXPECT_FLOAT_EQ(m.blended_time_speed(), 1.0f);
}

}  // namespace
}  // namespace zyn::mission
