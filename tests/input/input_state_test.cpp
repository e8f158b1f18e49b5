// InputState over the input layer: key history across frames, the wheel
// throttle, mouse smoothing, omitted keys, lost devices and key names.

#include "config/application_settings.h"
#include "core/tasks/game_clock.h"
#include "input/input_state.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_queue.h"
#include "support/settings_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace zyn::input {

namespace {

// Each test pushes raw device events into the queue, runs frame() to advance the clock and poll,
// then reads key and mouse state back from the same InputState. A press or release is a difference
// between two polls, so every frame() call matters and an extra one ends a press. The clock ticks
// and input settings are globals shared with other tests, which is why the fixture saves the ticks
// before a test moves them and copies them back afterwards.
class InputStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::copy(std::begin(core::clock_ticks), std::end(core::clock_ticks), saved_ticks);
        // The wheel test's rows are timed against half a second, so the value is fixed here
        // instead of taken from the current settings.
        config::settings::input.fMouseScrollTime = 0.5f;
        input.init(queue);
    }
    void TearDown() override { std::copy(std::begin(saved_ticks), std::end(saved_ticks), core::clock_ticks); }

    // One application tick's worth of clock and input.
    void frame(float seconds = 0.1f)
    {
        // The clock moves before the poll, so whatever the poll reads from it already includes
        // this frame's time. The same seconds also go to poll directly.
        core::advance_clock(core::kApplicationClock, seconds);
        input.poll(seconds);
    }

    // Declared before the input state that is initialised with it, so it is destroyed after that
    // state.
    platform::InputQueue queue;
    InputState input;
    uint64_t saved_ticks[core::kClockCount] = {};
    // Constructed before SetUp runs, so it sees the settings before the scroll time is changed.
    test_support::SettingsGuard<config::settings::InputSettings> m_input{config::settings::input};
};

TEST_F(InputStateTest, AHeldKeyIsPressedInItsFirstFrameAndReleasedOnce)
{
    struct Case {
        int push;  // +1 key down, -1 key up, 0 nothing
        bool down, pressed, released;
    };
    const Case cases[] = {
        {+1, true, true, false},  {0, true, false, false},  {0, true, false, false},
        {-1, false, false, true}, {0, false, false, false},
    };
    constexpr int32_t kW = 0x11;
    int frame_number = 0;
    for (const Case& c : cases) {
        // Events are pushed only on a change. In frames 2, 3 and 5 the queue gets nothing, so the
        // result comes from the state kept since earlier polls.
        if (c.push != 0)
            queue.push_key(kW, c.push > 0);
        frame();
        ++frame_number;
        EXPECT_EQ(input.is_key_down(kW), c.down) << "frame " << frame_number;
        EXPECT_EQ(input.is_key_pressed(kW), c.pressed) << "frame " << frame_number;
        EXPECT_EQ(input.is_key_released(kW), c.released) << "frame " << frame_number;
    }
}

TEST_F(InputStateTest, MouseButtonsShareTheKeyCodesAndHighScanCodesAreNeverRead)
{
    queue.push_key(0xE0, true);  // a keyboard scan code with a mouse button's number
    queue.push_key(0xFF, true);
    frame();
    EXPECT_FALSE(input.is_key_down(0xE0));
    EXPECT_FALSE(input.is_key_down(0xFF));
    // Button n is read at code 224 + n, so button 0 lands on the first mouse code and button 7 on
    // 231. The same number pushed as a keyboard scan code above stayed up.
    queue.push_mouse_button(0, true);
    queue.push_mouse_button(7, true);
    // An ordinary scan code in the same frame as the buttons shows that both devices fill one
    // table without hiding each other.
    queue.push_key(0x1D, true);
    frame();
    EXPECT_TRUE(input.is_key_pressed(InputState::kFirstMouseButtonCode));
    EXPECT_TRUE(input.is_key_pressed(231));
    EXPECT_TRUE(input.is_key_pressed(0x1D));
}

TEST_F(InputStateTest, CodesOutsideTheTableReadAsUp)
{
    input.keys[0] = 0x80;  // what an unchecked read one before the table could see
    // -1 and 256 are the nearest codes outside the table on either side; the large values are far
    // outside it.
    for (const int32_t code : {-1, 256, 100000, -100000}) {
        EXPECT_FALSE(input.is_key_down(code)) << code;
        EXPECT_FALSE(input.is_key_pressed(code)) << code;
        EXPECT_FALSE(input.is_key_released(code)) << code;
        EXPECT_FALSE(input.omit_key(code)) << code;
    }
    // Returning false is not enough: a refused code must not be stored in the list either.
    EXPECT_TRUE(input.omitted_keys.empty());
}

TEST_F(InputStateTest, OneWheelStepIsReportedAtMostOncePerScrollTime)
{
    // One second is more than the 0.5 s scroll time, so the first wheel step of the table can be
    // reported at once.
    frame(1.0f);  // the wheel timer started with the input state
    struct Case {
        int32_t wheel;
        float seconds;
        bool up, down;
    };
    // The rows form one timeline. Only a reported step restarts the timer: had the dropped +360
    // row restarted it, the -120 row would come 0.3 s later and be dropped too. The last row is
    // reported because 0.5 + 0.1 = 0.6 s have passed since the previous report.
    const Case cases[] = {
        {+120, 0.1f, true, false},   // reported, timer restarted
        {+120, 0.2f, false, false},  // 0.2 s since
        {+360, 0.2f, false, false},  // 0.4 s: dropped, not delayed
        {0, 0.2f, false, false},     // 0.6 s but no wheel
        {-120, 0.1f, false, true},   // 0.7 s: the other direction
        {-120, 0.5f, false, false},  // exactly the scroll time is not more than it
        {-120, 0.1f, false, true},
    };
    int frame_number = 0;
    for (const Case& c : cases) {
        if (c.wheel != 0)
            queue.push_mouse_wheel(c.wheel);
        frame(c.seconds);
        ++frame_number;
        EXPECT_EQ(input.is_key_pressed(InputState::kWheelUpCode), c.up) << "frame " << frame_number;
        EXPECT_EQ(input.is_key_pressed(InputState::kWheelDownCode), c.down) << "frame " << frame_number;
        // The raw wheel amount is not throttled. It shows the full +360 in a frame where no step
        // is reported, and 0 in the frame without wheel input.
        EXPECT_EQ(input.mouse_dz, c.wheel) << "frame " << frame_number;
    }
}

TEST_F(InputStateTest, SmoothedMotionFollowsTheFrameSumsDampedAndCapped)
{
    struct Step {
        int32_t immediate_x, immediate_y, buffered_x, buffered_y;
        float seconds;
        float smoothed_x, smoothed_y;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Each frame's input is the immediate plus the buffered motion. In the second case that is
    // (60, -80); the larger axis is cut to 30 and both are scaled by 30 / 80, giving (22.5, -30),
    // so the direction is kept. At 0.01 s a sum of 5 after 10 gives 7.5, halfway between them,
    // while the first motion from rest is taken whole. In the last case 16 is halved eight times
    // to 0.0625 and then stays there.
    const Case cases[] = {
        {"capped at 30", {{40, 0, 60, 0, 0.01f, 30.0f, 0.0f}}},
        {"capped on the larger axis", {{20, -30, 40, -50, 0.01f, 22.5f, -30.0f}}},
        {"no damping from 0.02 s", {{10, 0, 0, 2, 0.02f, 10.0f, 2.0f}, {4, 0, 1, 0, 0.02f, 5.0f, 0.0f}}},
        {"half damping at 0.01 s", {{6, 0, 4, 0, 0.01f, 10.0f, 0.0f}, {0, 0, 5, 0, 0.01f, 7.5f, 0.0f}}},
        {"halved for eight still frames, then held",
         {{8, 0, 8, 0, 0.02f, 16.0f, 0.0f},
          {0, 0, 0, 0, 0.02f, 8.0f, 0.0f},
          {0, 0, 0, 0, 0.02f, 4.0f, 0.0f},
          {0, 0, 0, 0, 0.02f, 2.0f, 0.0f},
          {0, 0, 0, 0, 0.02f, 1.0f, 0.0f},
          {0, 0, 0, 0, 0.02f, 0.5f, 0.0f},
          {0, 0, 0, 0, 0.02f, 0.25f, 0.0f},
          {0, 0, 0, 0, 0.02f, 0.125f, 0.0f},
          {0, 0, 0, 0, 0.02f, 0.0625f, 0.0f},
          {0, 0, 0, 0, 0.02f, 0.0625f, 0.0f}}},
    };
    for (const Case& c : cases) {
        // Smoothed motion carries over from step to step, so each case needs a new state;
        // otherwise it would start from the last case's remainder.
        InputState fresh;
        fresh.init(queue);
        int step_number = 0;
        for (const Step& s : c.steps) {
            // The immediate half of the motion travels through the queue, while the buffered half
            // is written straight into the fields before the poll that adds them.
            queue.push_mouse_motion(s.immediate_x, s.immediate_y);
            fresh.buffered_mouse_dx = s.buffered_x;
            fresh.buffered_mouse_dy = s.buffered_y;
            // frame() would poll the fixture's own state instead of this one, so its order of
            // clock first and poll second is repeated here.
            core::advance_clock(core::kApplicationClock, s.seconds);
            fresh.poll(s.seconds);
            ++step_number;
            EXPECT_FLOAT_EQ(fresh.smoothed_mouse_x, s.smoothed_x) << c.name << ", step " << step_number;
            EXPECT_FLOAT_EQ(fresh.smoothed_mouse_y, s.smoothed_y) << c.name << ", step " << step_number;
        }
    }
}

TEST_F(InputStateTest, RawMotionIsTheImmediateStateOfTheFrame)
{
    queue.push_mouse_motion(7, -2);
    // Motions within one frame add up, 7 + 1 and -2 + 1, and the later one does not replace the
    // earlier.
    queue.push_mouse_motion(1, 1);
    frame();
    EXPECT_EQ(input.mouse_dx, 8);
    EXPECT_EQ(input.mouse_dy, -1);
    // A frame without motion events reads 0, so raw motion is not carried over as the smoothed
    // motion is.
    frame();
    EXPECT_EQ(input.mouse_dx, 0);
}

TEST_F(InputStateTest, OmittedKeysHideOnePressAndLeaveTogether)
{
    constexpr int32_t kA = 0x1E;
    constexpr int32_t kD = 0x20;
    ASSERT_TRUE(input.omit_key(kA));
    ASSERT_TRUE(input.omit_key(kD));
    frame();
    // Without a press the call returns false and keeps both entries, so the keys go on waiting for
    // a later frame.
    EXPECT_FALSE(input.consume_omitted_keys()) << "nothing pressed";
    EXPECT_EQ(input.omitted_keys.size(), 2u);

    queue.push_key(kA, true);
    frame();
    // The press has to be visible first, or its absence after the consume call would prove
    // nothing.
    ASSERT_TRUE(input.is_key_pressed(kA));
    EXPECT_TRUE(input.consume_omitted_keys());
    EXPECT_FALSE(input.is_key_pressed(kA));
    EXPECT_TRUE(input.is_key_down(kA));
    EXPECT_TRUE(input.omitted_keys.empty()) << "both leave the list";
    // Called in the same frame, before another poll, when the key still counts as newly pressed
    // once its history is restored.
    input.restore_previous_keys();
    EXPECT_TRUE(input.is_key_pressed(kA)) << "the true history is back for other readers";

    // A key that left the list can be added again, and this entry is then dropped by the clear
    // without any key being pressed.
    ASSERT_TRUE(input.omit_key(kD));
    input.clear_omitted_keys();
    EXPECT_TRUE(input.omitted_keys.empty());
}

TEST_F(InputStateTest, ALostDeviceKeepsTheLastStateAndReportsNoChange)
{
    constexpr int32_t kW = 0x11;
    queue.push_key(kW, true);
    queue.push_mouse_button(1, true);
    frame();
    ASSERT_TRUE(input.is_key_pressed(kW));

    // Focus is lost before the key and button are let go, so both releases arrive while the
    // devices cannot be read.
    queue.push({platform::InputEventKind::focus_lost});
    queue.push_key(kW, false);  // let go while another window has the focus
    queue.push_mouse_button(1, false);
    // The first poll has to end the press reported above even though no device is read; the second
    // shows that the state then stays as it is.
    frame();
    frame();
    EXPECT_TRUE(input.is_key_down(kW));
    EXPECT_FALSE(input.is_key_pressed(kW));
    EXPECT_FALSE(input.is_key_released(kW));
    EXPECT_TRUE(input.is_key_down(225));
    // Comparing the whole tables covers every code: where current and previous are equal, neither
    // a press nor a release can be reported.
    EXPECT_EQ(std::vector<int32_t>(std::begin(input.keys), std::end(input.keys)),
              std::vector<int32_t>(std::begin(input.previous_keys), std::end(input.previous_keys)));

    // No new key events follow. The releases made during the loss only now become visible, as
    // releases in this frame.
    queue.push({platform::InputEventKind::focus_gained});
    frame();
    EXPECT_TRUE(input.is_key_released(kW)) << "read again once the devices are acquired";
    EXPECT_TRUE(input.is_key_released(225));
}

TEST_F(InputStateTest, PollWithoutDevicesChangesNothing)
{
    InputState bare;
    // Written straight into the table because this state was never initialised with a queue. After
    // the poll the key is still down but is not reported as a new press.
    bare.keys[0x11] = 0x80;
    bare.poll(0.1f);
    EXPECT_TRUE(bare.is_key_down(0x11));
    EXPECT_FALSE(bare.is_key_pressed(0x11));
}

TEST(KeyNamesTest, NamesFollowTheTable)
{
    struct Case {
        int32_t code;
        const char* name;
    };
    // Many rows sit on the edges of named ranges: 84 and 212 follow a named code, 232 follows the
    // last mouse button, and 240 follows the scroll codes. Button names count from one, so code
    // 231, button index 7, is "Mouse Btn 8". Negative and too large codes give "unknown" as well.
    const Case cases[] = {
        {0, "unknown"},
        {1, "Esc"},
        {11, "0"},
        {14, "Back Space"},
        {29, "Left Ctrl"},
        {41, "~"},
        {43, "\\"},
        {55, "Numpad *"},
        {68, "F10"},
        {70, "unknown"},
        {83, "Numpad ."},
        {84, "unknown"},
        {87, "F11"},
        {156, "Numpad Enter"},
        {183, "Print Screen"},
        {200, "Up Arrow"},
        {202, "unknown"},
        {211, "Delete"},
        {212, "unknown"},
        {224, "Left Mouse Btn"},
        {231, "Mouse Btn 8"},
        {232, "unknown"},
        {238, "Scroll Up"},
        {239, "Scroll Down"},
        {240, "unknown"},
        {255, "unknown"},
        {-1, "unknown"},
        {1000, "unknown"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(get_key_name(c.code).c_str(), c.name) << c.code;
}

}  // namespace

}  // namespace zyn::input
