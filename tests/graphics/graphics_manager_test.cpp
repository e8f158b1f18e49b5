// The graphics manager's frame, pause, frame timer commands, frame limit,
// frame statistics and window procedure.

#include "graphics/graphics_fixture.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/context/game_context.h"
#include "graphics/frame_timer.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"
#include "platform/window/accelerators.h"
#include "support/scoped_env.h"

namespace zyn::graphics {

namespace {

using platform::WindowMessage;
using platform::WindowMessageKind;

class GraphicsManagerTest : public GraphicsFixture {
protected:
    // The manager started on the fixture's microsecond clock below, with a
    // frame limit of 20 ms.
    void start_on_microsecond_clock();
    int64_t send(WindowMessageKind kind, uint64_t wparam = 0, int64_t lparam = 0)
    {
        return graphics->main_window_proc({kind, wparam, lparam, 0});
    }
    int64_t command(uint32_t id) { return send(WindowMessageKind::command, id); }
    double application_time() { return frame_timer(FrameTimerCommand::application_time); }
    // One frame after ms milliseconds; whether it ran a game frame.
    bool frame_after(int64_t ms)
    {
        const int32_t before = ui.frames_submitted;
        advance_ms(ms);
        graphics->run_frame();
        return ui.frames_submitted != before;
    }
};

}  // namespace

TEST_F(GraphicsManagerTest, PauseCommandTwiceLeavesThePausedSpanOutOfApplicationTime)
{
    start_manager();
    advance_ms(1000);
    const double before = application_time();
    EXPECT_EQ(command(kCommandPauseTimer), 0);
    EXPECT_FALSE(graphics->timer_running);
    advance_ms(5000);
    EXPECT_DOUBLE_EQ(application_time(), before);
    EXPECT_FALSE(frame_after(16));  // frames go on but the game does not
    command(kCommandPauseTimer);
    EXPECT_TRUE(graphics->timer_running);
    advance_ms(250);
    EXPECT_DOUBLE_EQ(application_time(), before + 0.25);
    EXPECT_TRUE(frame_after(16));
}

TEST_F(GraphicsManagerTest, SingleStepRunsOneGameFrameOfATenth)
{
    start_manager();
    advance_ms(500);
    const double before = application_time();
    command(kCommandSingleStep);  // running: stops the timer
    EXPECT_FALSE(graphics->timer_running);
    EXPECT_TRUE(graphics->single_step);
    EXPECT_TRUE(frame_after(16));
    EXPECT_DOUBLE_EQ(game.frame_seconds, 0.0);
    EXPECT_FALSE(graphics->single_step);
    EXPECT_FALSE(frame_after(16));

    command(kCommandSingleStep);  // stopped: advances a tenth
    EXPECT_TRUE(frame_after(16));
    EXPECT_NEAR(game.frame_seconds, 0.1, 1e-6);  // handed over as a float
    EXPECT_NEAR(application_time(), before + 0.1, 1e-9);
    EXPECT_FALSE(frame_after(16));
}

// ZYN2_FRAME_SECONDS gives every game frame its step however long the frame
// took, so scripted keys by frame meet the same game time on any machine;
// the single step keeps its tenth.
TEST_F(GraphicsManagerTest, AScriptedFrameStepReplacesTheMeasuredTimeOfEveryFrame)
{
    test_support::ScopedEnv step("ZYN2_FRAME_SECONDS", "0.04");
    start_manager();
    for (const int64_t ms : {16, 90, 3}) {
        EXPECT_TRUE(frame_after(ms));
        EXPECT_NEAR(game.frame_seconds, 0.04, 1e-7) << ms << " ms";
    }
    command(kCommandSingleStep);
    EXPECT_TRUE(frame_after(16));
    command(kCommandSingleStep);
    EXPECT_TRUE(frame_after(16));
    EXPECT_NEAR(game.frame_seconds, 0.1, 1e-6);
}

TEST_F(GraphicsManagerTest, PausesNestAndZeroElapsedFramesRunNoGame)
{
    start_manager();
    graphics->set_paused(true);
    graphics->set_paused(true);
    graphics->set_paused(true);
    EXPECT_EQ(graphics->pause_count(), 3);
    graphics->set_paused(false);
    graphics->set_paused(false);
    EXPECT_FALSE(graphics->active());
    graphics->set_paused(false);
    EXPECT_TRUE(graphics->active());
    EXPECT_FALSE(frame_after(0));
    EXPECT_TRUE(frame_after(16));
    EXPECT_NEAR(game.frame_seconds, 0.016, 1e-9);
}

TEST_F(GraphicsManagerTest, FrameLimitFollowsVsyncAndTheRefreshRate)
{
    struct Case {
        bool force_vsync;
        uint32_t refresh;
        int32_t max_frame_rate;
        double expected_min;
        double expected_budget;
    };
    const Case cases[] = {
        {true, 60, 90, 1.0 / 60, 0.0},  // the refresh rate wins
        {true, 30, 90, 1.0 / 90, static_cast<float>(1.0 / 90 - 1.0 / 450)},
        {false, 60, 120, 1.0 / 120, static_cast<float>(1.0 / 120 - 1.0 / 600)},
        {false, 60, 0, 0.0, 0.0},  // no limit rather than an endless wait
    };
    for (const Case& c : cases) {
        config::settings::graphics.bForceVSync = c.force_vsync;
        config::settings::general.iMaxFrameRate = c.max_frame_rate;
        graphics->display_mode.refresh_rate = c.refresh;
        graphics->load_time_budget = 0.0;
        graphics->set_min_frame_time(c.max_frame_rate > 0 ? 1.0 / c.max_frame_rate : 0.0);
        EXPECT_DOUBLE_EQ(graphics->min_frame_time, c.expected_min) << c.refresh << " " << c.max_frame_rate;
        EXPECT_DOUBLE_EQ(graphics->load_time_budget, c.expected_budget) << c.refresh << " " << c.max_frame_rate;
    }
}

namespace {

// A clock in microseconds for the frame limit: every reading moves it on
// by kReadMicros (the spin's own cost), and a sleep wakes g_late_micros
// after its deadline (30 as an idle system does).
constexpr int64_t kReadMicros = 7;
constexpr int64_t kLateWakeMicros = 30;
constexpr int64_t kLeastSpinMicros = 50;
int64_t g_micros = 0;
int64_t g_late_micros = kLateWakeMicros;
int32_t g_reads = 0;
std::vector<int64_t> g_sleep_deadlines;

int64_t spinning_micros()
{
    ++g_reads;
    const int64_t now = g_micros;
    g_micros += kReadMicros;
    return now;
}

void late_sleep(int64_t deadline)
{
    g_sleep_deadlines.push_back(deadline);
    g_micros = std::max(g_micros, deadline + g_late_micros);
    g_reads = 0;
}

}  // namespace

void GraphicsManagerTest::start_on_microsecond_clock()
{
    start_manager();
    g_micros = 5000000;
    set_frame_timer_counter(&spinning_micros, &late_sleep);
    frame_timer_state().frequency = 1000000;
    frame_timer(FrameTimerCommand::reset);
    graphics->set_min_frame_time(0.020);
}

TEST_F(GraphicsManagerTest, FrameLimitSleepsToJustBeforeTheDeadlineAndSpinsOnlyTheRest)
{
    start_on_microsecond_clock();
    g_late_micros = kLateWakeMicros;

    struct Case {
        int64_t work_micros;  // spent since the last frame before the frame starts
        bool sleeps;
    };
    const Case cases[] = {
        {5000, true},    // 15 ms left: asleep to the least spin before the end
        {19960, false},  // within the least spin: spinning only
        {25000, false},  // already over the limit: neither
    };
    for (const Case& c : cases) {
        g_sleep_deadlines.clear();
        g_reads = 0;
        const int64_t frame_start = frame_timer_state().last_elapsed;
        g_micros = frame_start + c.work_micros;
        graphics->run_frame();
        ASSERT_EQ(g_sleep_deadlines.size(), c.sleeps ? 1u : 0u) << c.work_micros;
        const float limit = 0.020f;
        EXPECT_GE(game.frame_seconds, limit) << c.work_micros << ": never shorter than the limit";
        if (c.work_micros < 20000) {
            // Ended by the first reading past the limit.
            EXPECT_LE(game.frame_seconds, limit + 2.0f * kReadMicros * 1e-6f) << c.work_micros;
        }
        if (!c.sleeps)
            continue;
        // The deadline lies the least spin before the frame's end, give or take the readings on the way.
        EXPECT_NEAR(static_cast<double>(g_sleep_deadlines[0] - frame_start), 20000.0 - kLeastSpinMicros,
                    3.0 * kReadMicros);
        // What is left after the late wake is spun away in a few readings.
        EXPECT_LE(g_reads, (kLeastSpinMicros - kLateWakeMicros) / kReadMicros + 6);
    }
}

namespace {

struct LimitedFrames {
    int64_t lead = 0;             // how long before the frame's end the last sleep's deadline was
    int64_t deadline = 0;         // the last sleep's deadline after its frame's start
    float longest_seconds = 0.0;  // the longest frame
    int32_t most_reads = 0;       // the most readings after a wake: the spin
};

// `count` frames of 5 ms of work under the fixture's clock.
LimitedFrames run_limited_frames(GraphicsManager& graphics, const float& frame_seconds, int32_t count)
{
    LimitedFrames frames;
    for (int32_t i = 0; i < count; ++i) {
        g_sleep_deadlines.clear();
        const int64_t frame_start = frame_timer_state().last_elapsed;
        g_micros = frame_start + 5000;
        graphics.run_frame();
        frames.longest_seconds = std::max(frames.longest_seconds, frame_seconds);
        frames.most_reads = std::max(frames.most_reads, g_reads);
        frames.lead = g_sleep_deadlines.empty() ? 0 : frame_timer_state().last_elapsed - g_sleep_deadlines.back();
        frames.deadline = g_sleep_deadlines.empty() ? 0 : g_sleep_deadlines.back() - frame_start;
    }
    return frames;
}

}  // namespace

// Wakes that lag 150 us: the spin grows until the sleep ends early enough
// for the frame to end on time again; when wakes are prompt again, it
// falls back to the least.
TEST_F(GraphicsManagerTest, FrameLimitSpinFollowsHowLateTheSleepsWake)
{
    start_on_microsecond_clock();

    g_late_micros = 150;
    run_limited_frames(*graphics, game.frame_seconds, 1);
    EXPECT_GT(game.frame_seconds, 0.0200900f) << "the first late wake lengthens its frame";
    const LimitedFrames settled = run_limited_frames(*graphics, game.frame_seconds, 40);
    EXPECT_GE(settled.lead, 150) << "the sleep now ends at least a lag before the frame's end";
    EXPECT_LE(game.frame_seconds, 0.020f + 2.0f * kReadMicros * 1e-6f);
    EXPECT_GE(game.frame_seconds, 0.020f);

    g_late_micros = kLateWakeMicros;
    run_limited_frames(*graphics, game.frame_seconds, 300);
    EXPECT_NEAR(static_cast<double>(run_limited_frames(*graphics, game.frame_seconds, 1).lead),
                static_cast<double>(kLeastSpinMicros), 3.0 * kReadMicros)
        << "back to the least spin";
}

// Wakes that lag 1.5 ms, as on a busy system: the spin stops at a
// hundredth of the frame (200 us of 20 ms), so the waiting costs about 1%
// of a core, and each frame is late by the lag past the spin, less than a
// plain sleep to the deadline would make it.
TEST_F(GraphicsManagerTest, FrameLimitSpinsAtMostAHundredthOfTheFrameHoweverLateWakesAre)
{
    start_on_microsecond_clock();

    g_late_micros = 1500;
    run_limited_frames(*graphics, game.frame_seconds, 40);
    const LimitedFrames late = run_limited_frames(*graphics, game.frame_seconds, 100);
    EXPECT_NEAR(static_cast<double>(late.deadline), 20000.0 - 200.0, 3.0 * kReadMicros) << "a hundredth of the frame";
    EXPECT_LE(late.most_reads, 6) << "the wake is past the frame's end: nothing left to spin";
    EXPECT_LE(late.longest_seconds, 0.020f + (1500 - 200 + 3 * kReadMicros) * 1e-6f);
    EXPECT_GE(game.frame_seconds, 0.020f);
    g_late_micros = kLateWakeMicros;
}

// The real clock and its sleep: every frame lasts at least the limit.
TEST_F(GraphicsManagerTest, FramesOnThePlatformClockLastAtLeastTheirLimit)
{
    start_manager();
    set_frame_timer_counter(nullptr);
    init_frame_timer();
    frame_timer(FrameTimerCommand::reset);
    graphics->set_min_frame_time(1.0 / 400);
    for (int32_t i = 0; i < 5; ++i) {
        graphics->run_frame();
        EXPECT_GE(game.frame_seconds, static_cast<float>(1.0 / 400)) << "frame " << i;
    }
}

TEST_F(GraphicsManagerTest, FrameStatisticsOnceASecondWithHalvesRoundingDown)
{
    config::settings::general.bShowFrameRate = true;
    start_manager();
    graphics->update_frame_stats();  // starts the first span
    record.clear();
    for (int32_t i = 0; i < 118; ++i) {
        graphics->update_frame_stats();
    }
    advance_ms(2000);
    graphics->update_frame_stats();  // 119 frames in 2 s
    EXPECT_FLOAT_EQ(graphics->frames_per_second, 59.5f);
    EXPECT_EQ(record.calls(), std::vector<std::string>{"show_frame_rate 59"});

    record.clear();
    for (int32_t i = 0; i < 5950; ++i)
        graphics->update_frame_stats();
    advance_ms(99990);  // 5951 frames in 99.99 s: 59.516 per second
    graphics->update_frame_stats();
    EXPECT_EQ(record.calls(), std::vector<std::string>{"show_frame_rate 60"});

    record.clear();
    advance_ms(1000);  // exactly a second is not more than a second
    graphics->update_frame_stats();
    EXPECT_TRUE(record.calls().empty());
}

TEST_F(GraphicsManagerTest, PingSamplesRingOfTwentyFive)
{
    start_manager();
    core::game_context().network_mode = core::NetworkMode::client;
    graphics->local_player_ping = 40;
    graphics->update_frame_stats();
    for (int16_t second = 0; second < 26; ++second) {
        graphics->local_player_ping = static_cast<int16_t>(100 + second);
        advance_ms(1001);
        graphics->update_frame_stats();
    }
    const std::vector<std::string> calls = record.calls();
    ASSERT_FALSE(calls.empty());
    std::string expected = "ping graph 125";  // the 26th sample wrapped to the start
    for (int16_t i = 1; i < 25; ++i)
        expected += " " + std::to_string(100 + i);
    EXPECT_EQ(calls.back(), expected);
    core::game_context().network_mode = core::NetworkMode::single_player;
}

TEST_F(GraphicsManagerTest, AcceleratorTableMapsItsKeysToCommands)
{
    struct Case {
        WindowMessageKind kind;
        uint32_t key;
        uint32_t modifiers;
        bool matches;
        uint32_t command;
        int64_t lparam = 0;
    };
    const Case cases[] = {
        {WindowMessageKind::sys_key_down, platform::kVirtualKeyEnter, platform::kModifierAlt, true,
         kCommandToggleFullscreen},
        {WindowMessageKind::sys_key_down, platform::kVirtualKeyEnter,
         platform::kModifierAlt | platform::kModifierControl, true, kCommandPauseTimer},
        {WindowMessageKind::sys_key_down, platform::kVirtualKeySpace,
         platform::kModifierAlt | platform::kModifierControl, true, kCommandSingleStep},
        {WindowMessageKind::sys_key_down, platform::kVirtualKeyF4, platform::kModifierAlt, true, kCommandClose},
        {WindowMessageKind::key_down, platform::kVirtualKeyEnter, 0, false, 0},
        {WindowMessageKind::key_up, platform::kVirtualKeyF4, platform::kModifierAlt, false, 0},
        {WindowMessageKind::sys_key_down, platform::kVirtualKeyF4, platform::kModifierAlt | platform::kModifierShift,
         false, 0},
        // A held alt-enter toggles once: its auto-repeats are no commands.
        {WindowMessageKind::sys_key_down, platform::kVirtualKeyEnter, platform::kModifierAlt, false, 0,
         platform::kKeyWasDown},
    };
    for (const Case& c : cases) {
        uint32_t command = 0;
        EXPECT_EQ(platform::translate_accelerator(main_accelerator_table(), {c.kind, c.key, c.lparam, c.modifiers},
                                                  command),
                  c.matches)
            << c.key << " " << c.modifiers;
        if (c.matches) {
            EXPECT_EQ(command, c.command);
        }
    }
}

TEST_F(GraphicsManagerTest, AltF4ClosesOnlyWhenEnabledAndTheLoopEndsAfterTheClose)
{
    start_manager();
    config::settings::general.bEnableAltF4 = false;
    command(kCommandClose);
    EXPECT_TRUE(graphics->window_exists());
    config::settings::general.bEnableAltF4 = true;
    window->post_message({WindowMessageKind::sys_key_down, platform::kVirtualKeyF4, 0, platform::kModifierAlt});
    EXPECT_EQ(graphics->run_message_loop(), 0);
    EXPECT_FALSE(graphics->window_exists());
    EXPECT_FALSE(render_device().device);
    EXPECT_FALSE(render_device().direct3d);
}

// Auto-repeats queued behind a held alt-enter while the device resets would
// toggle back and forth once per repeat; the mode changes once.
TEST_F(GraphicsManagerTest, AHeldAltEnterTogglesTheModeOnce)
{
    start_manager();
    config::settings::general.bEnableAltF4 = true;
    ASSERT_TRUE(graphics->windowed);
    const platform::WindowMessage press{WindowMessageKind::sys_key_down, platform::kVirtualKeyEnter, 0,
                                        platform::kModifierAlt};
    platform::WindowMessage repeat = press;
    repeat.lparam = platform::kKeyWasDown;
    window->post_message(press);
    for (int i = 0; i < 3; ++i)
        window->post_message(repeat);
    window->post_message({WindowMessageKind::sys_key_down, platform::kVirtualKeyF4, 0, platform::kModifierAlt});
    EXPECT_EQ(graphics->run_message_loop(), 0);
    EXPECT_FALSE(graphics->windowed);
}

TEST_F(GraphicsManagerTest, QuitRequestedByTheGameClosesAfterTheNextMessage)
{
    start_manager();
    game.quit_in_next_frame = true;
    EXPECT_TRUE(frame_after(16));
    EXPECT_TRUE(graphics->quit_requested);
    EXPECT_EQ(game.shut_downs, 0);
    window->post_message({WindowMessageKind::mouse_move, 0, 0, 0});
    EXPECT_EQ(graphics->run_message_loop(), 0);
    EXPECT_FALSE(graphics->window_exists());
    EXPECT_EQ(game.shut_downs, 1);  // the exit sequence shut the game down
}

TEST_F(GraphicsManagerTest, WindowProcedureAnswers)
{
    start_manager();
    struct Case {
        WindowMessageKind kind;
        uint64_t wparam;
        bool windowed;
        int64_t expected;
    };
    const Case cases[] = {
        {WindowMessageKind::sys_key_down, 0x41, true, 0},
        {WindowMessageKind::sys_char, 'a', true, 0},
        {WindowMessageKind::set_cursor, 0, true, 1},
        {WindowMessageKind::nc_hit_test, 0, false, 1},
        {WindowMessageKind::sys_command, platform::kSysCommandMaximize, false, 1},
        {WindowMessageKind::sys_command, platform::kSysCommandMove, false, 1},
        {WindowMessageKind::sys_command, platform::kSysCommandMaximize, true, 0},
        {WindowMessageKind::power_broadcast, platform::kPowerQuerySuspend, true, 1},
        {WindowMessageKind::power_broadcast, platform::kPowerResumeSuspend, true, 1},
        {WindowMessageKind::power_broadcast, 4, true, 0},
        {WindowMessageKind::unichar, platform::kNoCharacter, true, 1},
    };
    for (const Case& c : cases) {
        graphics->windowed = c.windowed;
        EXPECT_EQ(send(c.kind, c.wparam), c.expected) << static_cast<int>(c.kind) << " " << c.wparam;
    }
    graphics->windowed = true;
    send(WindowMessageKind::character, 'x');
    EXPECT_EQ(game.last_char, 'x');
    send(WindowMessageKind::unichar, 0x263A);
    EXPECT_EQ(game.last_char, 0x263A);
}

TEST_F(GraphicsManagerTest, MinimisingPausesOnlyWhenConfigured)
{
    start_manager();
    struct Case {
        bool pause_when_minimized;
        bool active_while_minimized;
    };
    const Case cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        config::settings::general.bPauseWhenMinimized = c.pause_when_minimized;
        send(WindowMessageKind::size, platform::kSizeMinimized);
        EXPECT_TRUE(graphics->minimized);
        EXPECT_EQ(graphics->active(), c.active_while_minimized);
        send(WindowMessageKind::size, platform::kSizeRestored);
        EXPECT_FALSE(graphics->minimized);
        EXPECT_TRUE(graphics->active());
    }
}

TEST_F(GraphicsManagerTest, SizingKeepsTheWindowAtLeast640By480AndPausesWhileItMoves)
{
    start_manager();
    send(WindowMessageKind::get_min_max_info);
    send(WindowMessageKind::enter_size_move);
    EXPECT_FALSE(graphics->active());
    send(WindowMessageKind::enter_size_move);  // counted once
    send(WindowMessageKind::capture_changed);
    EXPECT_TRUE(graphics->active());
    window->user_resize(300, 200);
    platform::WindowMessage message;
    while (window->peek_message(message))
        graphics->main_window_proc(message);
    EXPECT_EQ(window->window_rect().width(), 640);
    EXPECT_EQ(window->window_rect().height(), 480);
    EXPECT_TRUE(graphics->active());
}

TEST_F(GraphicsManagerTest, ActivationClipsTheCursorOnlyInFullscreen)
{
    start_manager();
    send(WindowMessageKind::activate_app, 1);
    EXPECT_FALSE(window->cursor_clipped());
    graphics->windowed = false;
    send(WindowMessageKind::activate_app, 1);
    EXPECT_TRUE(window->cursor_clipped());
    EXPECT_EQ(window->cursor_clip(), window->window_rect());
    send(WindowMessageKind::activate_app, 0);
    EXPECT_FALSE(window->cursor_clipped());
}

TEST_F(GraphicsManagerTest, CompositionStringKeepsRoomForTheTerminatingZero)
{
    start_manager();
    EXPECT_EQ(send(WindowMessageKind::ime_composition, 0, platform::kCompositionResult), 1);  // no context attached
    window->attach_input_context(graphics->saved_ime_context);
    const std::u16string long_text(60, u'\u4e2d');
    window->set_composition(long_text, u"ni");
    send(WindowMessageKind::ime_composition, 0, platform::kCompositionResult);
    EXPECT_EQ(std::u16string(graphics->screen.composition), std::u16string(49, u'\u4e2d'));
    send(WindowMessageKind::ime_composition, 0, platform::kCompositionString);
    EXPECT_EQ(std::u16string(graphics->screen.composition), u"ni");
    send(WindowMessageKind::ime_composition, 0, 0);  // neither kind: emptied
    EXPECT_EQ(graphics->screen.composition[0], u'\0');
}

// Mouse messages carry their point as two signed 16-bit halves; the UI
// reads the last one from the screen state.
TEST_F(GraphicsManagerTest, MouseMessagesLeaveTheirPointInTheScreenState)
{
    start_manager();
    struct Case {
        WindowMessageKind kind;
        int64_t lparam;  // y in the high, x in the low 16 bits
        int32_t x;
        int32_t y;
    };
    const Case cases[] = {
        {WindowMessageKind::mouse_move, (20 << 16) | 10, 10, 20},
        {WindowMessageKind::mouse_button_down, (767 << 16) | 1023, 1023, 767},
        {WindowMessageKind::mouse_button_up, (0xFFFE << 16) | 0xFFF6, -10, -2},  // left of and above the client area
    };
    for (const Case& c : cases) {
        send(c.kind, 0, c.lparam);
        EXPECT_EQ(graphics->screen.cursor_x, c.x) << static_cast<int>(c.kind);
        EXPECT_EQ(graphics->screen.cursor_y, c.y) << static_cast<int>(c.kind);
    }
}

// The window asks for its cursor whenever the mouse moves over it: the
// device's cursor shows again while the game shows one, and a hidden one
// stays hidden.
TEST_F(GraphicsManagerTest, TheCursorRequestShowsTheDevicesCursorOnlyWhileTheGameShowsOne)
{
    start_manager();
    for (const bool visible : {true, false}) {
        graphics->screen.cursor_visible = visible;
        (void)render_device().device->show_cursor(false);
        EXPECT_EQ(send(WindowMessageKind::set_cursor), 1);
        EXPECT_EQ(device_stats().cursor_shown, visible) << visible;
    }
}

// The back buffer's size and aspect reach the screen state at every draw;
// a change of size into or out of the wide-screen layout shows a message in
// the running language (here none: the key's miss marker).
TEST_F(GraphicsManagerTest, TheScreenStateFollowsTheBackBufferAndAWideScreenIsAnnounced)
{
    start_manager();
    struct Case {
        uint32_t width;
        uint32_t height;
        bool auto_adjust;  // the UI's [Graphics] bAutoAdjustAspectRatio
        bool forced_wide;
        const char* message;  // shown by this size on screen; null for none
    };
    const Case cases[] = {
        {1000, 750, true, false, nullptr},
        {2000, 750, true, false, "STR NOT FOUND: ui_widescreen_mode_on"},
        {2400, 750, true, false, nullptr},  // still wide
        {1000, 750, true, false, "STR NOT FOUND: ui_widescreen_mode_off"},
        // Forced wide, every aspect takes the wide layout: a change of size
        // passes into none, and the flag itself is no change of the screen.
        {1000, 750, true, true, nullptr},
        {2000, 750, true, true, nullptr},
        {2000, 750, false, false, nullptr},  // no layout for the aspect: nothing to announce
        {1000, 750, false, false, nullptr},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        graphics->screen.auto_adjust_aspect = c.auto_adjust;
        graphics->screen.forced_wide_screen = c.forced_wide;
        graphics->back_buffer_desc.width = c.width;
        graphics->back_buffer_desc.height = c.height;
        const size_t shown_before = log->screen().size();
        execute_render_calls(false);  // a draw
        const std::vector<test_support::ScreenMessage>& shown = log->screen();
        ASSERT_EQ(shown.size() - shown_before, c.message ? 1u : 0u) << name;
        if (c.message) {
            EXPECT_EQ(shown.back().text, c.message) << name;
            EXPECT_EQ(shown.back().argb, 0xFFFFFFFFu) << name;
        }
        EXPECT_EQ(graphics->screen.width, static_cast<int32_t>(c.width)) << name;
        EXPECT_EQ(graphics->screen.height, static_cast<int32_t>(c.height)) << name;
        const float ratio = static_cast<float>(c.height) / static_cast<float>(c.width);
        EXPECT_FLOAT_EQ(graphics->screen.aspect_ratio, ratio / 0.75f) << name;
        EXPECT_FLOAT_EQ(graphics->screen.root_aspect * graphics->screen.inverse_root_aspect, 1.0f) << name;
        EXPECT_FLOAT_EQ(graphics->screen.root_aspect * graphics->screen.root_aspect, ratio) << name;
    }
}

// While the game builds its frame the frame reads as unfinished, so a
// hand-over the main thread lets happen in the middle of it takes none of
// its views; the frame is whole once the UI is submitted.
TEST_F(GraphicsManagerTest, TheFrameReadsAsUnfinishedOnlyWhileTheGameBuildsIt)
{
    start_manager();
    ASSERT_TRUE(frame_after(16));
    EXPECT_FALSE(game.frame_built_during_frame);
    EXPECT_TRUE(render_thread().frame_built);
}

TEST_F(GraphicsManagerTest, MouseMovesRecentreAHiddenCursor)
{
    start_manager();
    graphics->screen.cursor_visible = false;
    graphics->screen.recentre_cursor = true;
    send(WindowMessageKind::mouse_move);
    const platform::HeadlessGraphicsStats stats = device_stats();
    EXPECT_EQ(stats.cursor_x, static_cast<int32_t>(graphics->back_buffer_desc.width / 2) + graphics->window_rect.left);
    EXPECT_EQ(stats.cursor_y, static_cast<int32_t>(graphics->back_buffer_desc.height / 2) + graphics->window_rect.top);
}

}  // namespace zyn::graphics
