// Device creation, reset and release on the headless device: the fixed
// sequences of the device objects, a device lost at present, resets that
// keep failing, the display switch and size changes.

#include "graphics/graphics_fixture.h"

#include <algorithm>
#include <optional>

#include "graphics/frame_timer.h"
#include "graphics/render_device.h"
#include "input/input_state.h"

namespace zyn::graphics {

namespace {

using Calls = std::vector<std::string>;

bool contains_line(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The calls expected from one device creation, whether at the start or after a release.
const Calls kInitAndRestore = {"device_created", "device_restored"};

// Joins partial sequences in order, so a case can put a release in front of the calls of a
// creation.
Calls concat(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const Calls& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class GraphicsDeviceTest : public GraphicsFixture {};

}  // namespace

TEST_F(GraphicsDeviceTest, DeviceObjectsAreReleasedAndRestoredInTheirFixedOrder)
{
    start_manager();
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table can't capture and get the manager
        // as an argument.
        void (*operation)(GraphicsManager&);
        Calls expected;
    };
    // The cases share one manager and depend on their order: reset needs the live device of the
    // start, release takes it away, create makes a new one, and recreate does both with a fresh
    // choice between. A reset keeps the created objects and so has no device_deleted; only a
    // release does.
    const Case cases[] = {
        {"reset",
         [](GraphicsManager& g) { g.reset_device(); },
         {"device_reset_begins", "device_releasing", "device_lost", "device_reset", "device_restored"}},
        {"release", [](GraphicsManager& g) { g.release_device(); }, {"device_releasing", "device_deleted"}},
        {"create", [](GraphicsManager& g) { g.create_device(); }, kInitAndRestore},
        {"recreate",
         [](GraphicsManager& g) {
             g.release_device();
             g.choose_device_settings();
             g.create_device();
         },
         concat({{"device_releasing", "device_deleted"}, kInitAndRestore})},
    };
    for (const Case& c : cases) {
        // Drops the calls of the case before, so the exact comparison sees this operation alone.
        record.clear();
        c.operation(*graphics);
        EXPECT_EQ(record.calls(), c.expected) << c.name;
        EXPECT_TRUE(device_stats().call_errors.empty()) << c.name << ": " << device_stats().call_errors.front();
    }
    // However many devices the cases made, one is left, and no surface is still held.
    EXPECT_EQ(device_stats().devices_live, 1);
    EXPECT_EQ(device_stats().surfaces_live, 0);
}

// The device has no cursor picture of the game's: after every creation and
// reset the desktop's cursor shows or hides as the game's flag says.
TEST_F(GraphicsDeviceTest, EveryRestoreShowsTheDevicesCursorAsTheGamesFlagSays)
{
    start_manager();
    EXPECT_TRUE(graphics->screen.cursor_visible);  // no game window on top: a cursor
    EXPECT_TRUE(device_stats().cursor_shown);
    struct Case {
        const char* name;
        void (*operation)(GraphicsManager&);
        bool visible;
    };
    const Case cases[] = {
        {"reset, hidden", [](GraphicsManager& g) { g.reset_device(); }, false},
        {"reset, shown", [](GraphicsManager& g) { g.reset_device(); }, true},
        {"restore, hidden", [](GraphicsManager& g) { g.restore_device_objects(); }, false},
    };
    for (const Case& c : cases) {
        // The device's cursor is first set to the opposite of the flag. Without that, a restore
        // that did nothing could pass because the cursor was already right.
        graphics->screen.cursor_visible = c.visible;
        (void)render_device().device->show_cursor(!c.visible);
        c.operation(*graphics);
        EXPECT_EQ(device_stats().cursor_shown, c.visible) << c.name;
        EXPECT_EQ(graphics->screen.cursor_visible, c.visible) << c.name;
    }
}

// The window stack leaves the top game window's cursor in the screen state:
// the device's creation takes it (a cursor when no window is open), and each
// reset takes it when a window is open and otherwise keeps the game's flag.
TEST_F(GraphicsDeviceTest, CreationAndResetTakeTheTopWindowsCursor)
{
    // Has to be set before start_manager, since the creation of the device reads it.
    graphics->screen.top_window_cursor = false;
    start_manager();
    EXPECT_FALSE(graphics->screen.cursor_visible) << "created under a window without a cursor";
    EXPECT_FALSE(device_stats().cursor_shown);
    struct Case {
        const char* name;
        // Three states: a top window with a cursor, one without, and no value when no window is
        // open.
        std::optional<bool> top_window_cursor;
        bool flag_before;
        bool expected;
    };
    // With a window open its wish replaces the flag, so both such rows start from the opposite
    // value. With no window the flag has to come through the reset unchanged, whether it was true
    // or false.
    const Case cases[] = {
        {"a window with a cursor", true, false, true},
        {"a window without one", false, true, false},
        {"no window, cursor shown", std::nullopt, true, true},
        {"no window, cursor hidden", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        graphics->screen.top_window_cursor = c.top_window_cursor;
        graphics->screen.cursor_visible = c.flag_before;
        graphics->reset_device();
        EXPECT_EQ(graphics->screen.cursor_visible, c.expected) << c.name;
        EXPECT_EQ(device_stats().cursor_shown, c.expected) << c.name;
    }
}

TEST_F(GraphicsDeviceTest, StartCreatesTheDeviceAndUnpauses)
{
    // Takes the input devices away first, so a keyboard found after the start was made by the
    // start.
    input::input_state().release_devices();
    start_manager();
    EXPECT_EQ(record.calls(), kInitAndRestore);
    // The input devices are made for the new device.
    EXPECT_EQ(game.start_ups, 1);
    EXPECT_NE(input::input_state().keyboard, nullptr);
    EXPECT_TRUE(graphics->active());
    EXPECT_TRUE(graphics->device_objects_created);
    EXPECT_TRUE(graphics->device_objects_restored);
    EXPECT_TRUE(render_device().device_is_ex);
    // One copy of the counters is taken, so both checks below look at the same moment.
    const platform::HeadlessGraphicsStats stats = device_stats();
    EXPECT_EQ(stats.devices_created, 1);
    // Hardware transform with a pure device, the FPU kept, no second thread.
    EXPECT_EQ(stats.last_create_flags,
              platform::kCreateHardwareVertexProcessing | platform::kCreatePureDevice | platform::kCreateFpuPreserve);
    const std::vector<std::string> lines = logged();
    // The lines name what really draws and the formats it keeps.
    EXPECT_TRUE(contains_line(lines, "Using the headless device"));
    EXPECT_TRUE(contains_line(lines, "Adapter: X8R8G8B8 1920x1080 60Hz"));
    EXPECT_TRUE(contains_line(lines, "Back buffer: X8R8G8B8 1024x788 0X"));
    EXPECT_TRUE(contains_line(lines, "Depth stencil: D24X8 1024x788 0X"));
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("D3D"), std::string::npos) << line;
}

TEST_F(GraphicsDeviceTest, ALostPresentMakesTheNextFrameResetTheDevice)
{
    struct Case {
        bool extended;
        int32_t lost_checks;  // state checks that still say lost before a reset may succeed
        int32_t frames_to_recover;
    };
    // The first two rows differ only in the kind of device, extended or not, and recover in one
    // frame. In the last row the device still reports lost for two checks, and the recovery takes
    // two frames.
    const Case cases[] = {{true, 0, 1}, {false, 0, 1}, {true, 2, 2}};
    for (const Case& c : cases) {
        // Read when the device is created, so it has to be set before the new manager starts.
        config::settings::graphics.bUseDirect3D9ExIfAvailable = c.extended;
        graphics = std::make_unique<GraphicsManager>();
        graphics->set_sleep_function([](uint32_t) {});
        // The render device is shared state outside the manager, so a new manager does not clear
        // it. The device of the last pass is dropped by hand before start_manager makes the next.
        render_device().device.reset();
        start_manager();
        ASSERT_EQ(render_device().device_is_ex, c.extended);
        backend->set_lost_state(platform::GfxResult::device_not_reset, c.lost_checks);
        // Counts from zero: the first present from here works and the second loses the device,
        // which is why the first frame below still ends without a loss.
        backend->lose_device_at_present(1);
        advance_ms(16);
        graphics->run_frame();
        EXPECT_FALSE(render_device().device_lost);
        advance_ms(16);
        graphics->run_frame();
        EXPECT_TRUE(render_device().device_lost);
        // The frame that sees the loss only notes it. The reset waits for a later frame.
        EXPECT_EQ(device_stats().resets, 0);
        for (int32_t frame = 0; frame < c.frames_to_recover; ++frame) {
            advance_ms(16);
            graphics->run_frame();
        }
        EXPECT_FALSE(render_device().device_lost);
        EXPECT_EQ(device_stats().resets, 1);
        EXPECT_EQ(device_stats().devices_created, 1);
        EXPECT_TRUE(graphics->device_objects_restored);
        EXPECT_TRUE(device_stats().call_errors.empty());
    }
}

TEST_F(GraphicsDeviceTest, ResetsFailingForMoreThanSevenAndAHalfSecondsRecreateTheDevice)
{
    start_manager();
    // Armed before the loss, so that the very first attempt to reset already fails.
    backend->fail_resets(-1);
    backend->lose_device_at_present(0);
    advance_ms(16);
    graphics->run_frame();
    ASSERT_TRUE(render_device().device_lost);

    record.clear();
    advance_ms(16);
    graphics->run_frame();  // first failure: remembered, unmanaged textures let go
    EXPECT_EQ(record.count("device_reset failed"), 1);
    // The time of the first failure is what the limit of 7.5 s is measured from.
    const double first_failure = graphics->reset_failure_time;
    EXPECT_GT(first_failure, 0.0);

    // 5.0 s and 2.4 s make 7.4 s, just under the limit, and the 0.2 s further down make 7.6 s,
    // just over it. Frames run in between to show that waiting alone does not recreate the device.
    advance_ms(5000);
    graphics->run_frame();
    advance_ms(2400);  // 7.4 s of application time: not yet
    graphics->run_frame();
    EXPECT_EQ(device_stats().devices_created, 1);
    EXPECT_EQ(record.count("device_reset failed"), 1);
    // Later frames must not move this time; if they did, the limit would start over and might
    // never be reached.
    EXPECT_DOUBLE_EQ(graphics->reset_failure_time, first_failure);

    advance_ms(200);
    graphics->run_frame();
    EXPECT_EQ(device_stats().devices_created, 2);
    // The second device took the place of the first, which is no longer live.
    EXPECT_EQ(device_stats().devices_live, 1);
    EXPECT_FALSE(render_device().device_lost);
    EXPECT_TRUE(graphics->device_objects_restored);
    // Zero stands for no failure pending, so a later loss gets its full 7.5 s again.
    EXPECT_EQ(graphics->reset_failure_time, 0.0);
    EXPECT_TRUE(contains_line(logged(), "WARNING: Failed to reset device from state 88760869 (88760868)"));
}

TEST_F(GraphicsDeviceTest, ARemovedDeviceIsRecreatedFromAFreshChoice)
{
    start_manager();
    // The state is set before the loss, so the next check of the device finds it removed and not
    // merely lost.
    backend->set_lost_state(platform::GfxResult::device_removed);
    backend->lose_device_at_present(0);
    advance_ms(16);
    graphics->run_frame();
    ASSERT_TRUE(render_device().device_lost);
    record.clear();
    advance_ms(16);
    graphics->run_frame();
    EXPECT_EQ(device_stats().devices_created, 2);
    // There is no device_reset_begins in the sequence: a removed device goes straight to release
    // and creation, without a try at a reset.
    EXPECT_EQ(record.calls(), concat({{"device_releasing", "device_deleted"}, kInitAndRestore}));
    EXPECT_FALSE(render_device().device_lost);
    EXPECT_TRUE(contains_line(logged(), "WARNING: Error when checking device state (88760870)"));
}

TEST_F(GraphicsDeviceTest, ACreationLostAtFirstIsRetried)
{
    config::settings::graphics.bUseDirect3D9ExIfAvailable = false;
    // Waits that go through this function take no real time in the test.
    graphics->set_sleep_function([](uint32_t) {});
    auto owned = std::make_unique<platform::HeadlessGraphicsBackend>();
    // start_manager would create the device at once, so the test does the steps by hand and arms
    // the failures first.
    owned->fail_device_creations(3, platform::GfxResult::device_lost);
    // The plain pointer is taken before the move gives the backend to the manager. It stays usable
    // only as long as the manager keeps the backend.
    backend = owned.get();
    graphics->set_graphics_backend(std::move(owned));
    // The order is that of a normal start: the graphics system, the window, the choice of
    // settings, then the device made from that choice.
    graphics->create_direct3d();
    auto owned_window = std::make_unique<platform::HeadlessWindow>();
    ASSERT_TRUE(graphics->create_window(std::move(owned_window)));
    graphics->choose_device_settings();
    graphics->create_device();
    // Three tries fail and the fourth makes the device, all inside the single call of
    // create_device.
    EXPECT_EQ(device_stats().failed_creations, 3);
    EXPECT_EQ(device_stats().devices_created, 1);
    EXPECT_FALSE(render_device().device_is_ex);
}

TEST_F(GraphicsDeviceTest, ForcedResetEndsTheFrameAfterTheReset)
{
    start_manager();
    graphics->force_reset = true;
    // Compared as a difference, since frames may have been submitted during the start.
    const int32_t submitted = ui.frames_submitted;
    advance_ms(16);
    graphics->run_frame();
    // The request clears itself, so one request gives one reset and not one in each frame.
    EXPECT_FALSE(graphics->force_reset);
    EXPECT_EQ(device_stats().resets, 1);
    EXPECT_EQ(ui.frames_submitted, submitted);  // no game frame
    EXPECT_TRUE(contains_line(logged(), "Forcing device reset..."));
}

TEST_F(GraphicsDeviceTest, AResetWhileTheTimerIsStoppedDrawsOneFrameAndKeepsApplicationTime)
{
    start_manager();
    advance_ms(100);
    // The pause goes through the window procedure as a command message, the way a menu or key
    // command would arrive.
    graphics->main_window_proc({platform::WindowMessageKind::command, kCommandPauseTimer, 0, 0});
    const double paused_at = frame_timer(FrameTimerCommand::application_time);
    // Three seconds pass during the pause. They must not show up in the application time at the
    // end.
    advance_ms(3000);
    graphics->reset_device();
    EXPECT_TRUE(graphics->single_step);
    const int32_t submitted = ui.frames_submitted;
    advance_ms(16);
    // The reset left single_step set, which lets one frame through although the timer is stopped.
    // The second call finds it used up and submits nothing, so the count rises by one and not by
    // two.
    graphics->run_frame();
    graphics->run_frame();
    EXPECT_EQ(ui.frames_submitted, submitted + 1);
    EXPECT_DOUBLE_EQ(frame_timer(FrameTimerCommand::application_time), paused_at);
}

TEST_F(GraphicsDeviceTest, TogglingOnTheSameAdapterResetsAndAnotherAdapterRecreates)
{
    platform::HeadlessGraphicsProfile two_adapters = platform::headless_desktop_profile();
    // Copied before the 16-bit modes are erased from the first adapter, so the copy still has
    // them.
    platform::HeadlessAdapterProfile second = two_adapters.adapters[0];
    // The second adapter alone has 16-bit modes, so a 16-bit fullscreen choice lands there.
    two_adapters.adapters[0].modes.erase(
        std::remove_if(two_adapters.adapters[0].modes.begin(), two_adapters.adapters[0].modes.end(),
                       [](const platform::DisplayMode& m) { return m.format == platform::PixelFormat::r5g6b5; }),
        two_adapters.adapters[0].modes.end());
    two_adapters.adapters.push_back(second);

    struct Case {
        int32_t depth;  // [Graphics] iFullscreenDisplayDepth
        int32_t devices_created;
        int32_t resets;
    };
    // At depth 32 the fullscreen mode is found on the first adapter, where the window already is,
    // and the same device is reset. At depth 16 only the second adapter fits; a device belongs to
    // one adapter, so a second one is created and no reset is counted.
    const Case cases[] = {{32, 1, 1}, {16, 2, 0}};
    for (const Case& c : cases) {
        // The wanted mode and the windowed start have to be in the settings before start_manager
        // makes its choice.
        config::settings::graphics.iFullscreenDisplayWidth = 1280;
        config::settings::graphics.iFullscreenDisplayHeight = 720;
        config::settings::graphics.iFullscreenDisplayDepth = c.depth;
        config::settings::graphics.iFullscreenDisplayRefreshRate = 60;
        config::settings::graphics.bWindowed = true;
        graphics = std::make_unique<GraphicsManager>();
        graphics->set_sleep_function([](uint32_t) {});
        render_device().device.reset();
        start_manager(two_adapters);
        ASSERT_TRUE(graphics->windowed);
        graphics->main_window_proc({platform::WindowMessageKind::command, kCommandToggleFullscreen, 0, 0});
        EXPECT_FALSE(graphics->windowed);
        // The switch writes the new state back to the settings, so they agree with the manager.
        EXPECT_FALSE(config::settings::graphics.bWindowed);
        EXPECT_EQ(device_stats().devices_created, c.devices_created) << c.depth;
        EXPECT_EQ(device_stats().resets, c.resets) << c.depth;
        EXPECT_EQ(graphics->back_buffer_desc.width, 1280u);
        EXPECT_TRUE(window->cursor_clipped());
        EXPECT_TRUE(graphics->active());
        EXPECT_TRUE(device_stats().call_errors.empty()) << device_stats().call_errors.front();
    }
}

TEST_F(GraphicsDeviceTest, SizeChangesResetOnlyWhenTheClientSizeChanges)
{
    start_manager();
    platform::WindowMessage message;
    // Empties the queue from the start, so that messages left in it can't be counted as part of
    // the size changes below.
    while (window->peek_message(message))
        graphics->main_window_proc(message);
    const int32_t resets = device_stats().resets;
    // Only the position changes here. The new place is stored in the settings, but the client size
    // is the same and no reset follows.
    window->set_position({40, 50, 0, 0}, platform::kPositionNoSize);
    graphics->handle_size_change();
    EXPECT_EQ(device_stats().resets, resets);
    EXPECT_EQ(config::settings::graphics.iWindowedDisplayX, 40);
    EXPECT_EQ(config::settings::graphics.iWindowedDisplayY, 50);

    window->user_resize(800, 600);
    // The resize reaches the manager as messages. However many there are, they lead to one reset.
    while (window->peek_message(message))
        graphics->main_window_proc(message);
    EXPECT_EQ(device_stats().resets, resets + 1);
    EXPECT_EQ(graphics->back_buffer_desc.width, 800u);
    EXPECT_EQ(graphics->back_buffer_desc.height, 600u);
    EXPECT_TRUE(graphics->active());

    graphics->maximized = true;
    window->set_position({0, 0, 900, 700}, platform::kPositionNoMove);
    graphics->handle_size_change();
    EXPECT_EQ(config::settings::graphics.iWindowedDisplayX, 40);  // a maximised window keeps the stored placement
    // Being maximised holds back only the storing of the placement; the back buffer still has to
    // follow the new size.
    EXPECT_EQ(device_stats().resets, resets + 2);
}

TEST_F(GraphicsDeviceTest, ReleaseLogsObjectsLeftOnTheDevice)
{
    start_manager();
    platform::SurfaceId held = 0;
    // The back buffer is taken and deliberately not given back, so one object is still held when
    // the device goes.
    ASSERT_EQ(render_device().device->get_back_buffer(0, held), platform::GfxResult::ok);
    graphics->release_device();
    // The release goes through even so: the device is gone, and the object left over is only
    // logged.
    EXPECT_FALSE(render_device().device);
    EXPECT_TRUE(contains_line(logged(), "WARNING: DirectX memory leaked (1 unreleased resources)"));
}

// A configuration can ask for a window larger than the device makes (a size
// stored on a larger screen, or edited by hand): the device is made at the
// default size instead, with a warning.
TEST_F(GraphicsDeviceTest, AWindowLargerThanTheDeviceTakesStartsAtTheDefaultSize)
{
    platform::HeadlessGraphicsProfile profile = platform::headless_desktop_profile();
    // The width of 3000 fits into 4096, but the height of 2500 does not fit into 2048. One side
    // too large is enough, and then both are replaced, giving 1024x768 and not 3000x768.
    profile.adapters[0].caps.max_texture_width = 4096;
    profile.adapters[0].caps.max_texture_height = 2048;
    config::settings::graphics.bWindowed = true;
    config::settings::graphics.iWindowedDisplayX = 20;
    config::settings::graphics.iWindowedDisplayY = 30;
    config::settings::graphics.iWindowedDisplayWidth = 3000;
    config::settings::graphics.iWindowedDisplayHeight = 2500;
    start_manager(profile);

    const platform::HeadlessGraphicsStats stats = device_stats();
    EXPECT_EQ(stats.devices_created, 1);
    // The oversized request must not reach the device, which would record it as a call error.
    EXPECT_TRUE(stats.call_errors.empty()) << stats.call_errors.front();
    EXPECT_TRUE(graphics->device_objects_restored);
    const platform::WindowRect client = window->client_rect();
    // The window itself is made smaller as well, so the back buffer and the client area agree.
    EXPECT_EQ(client.width(), 1024);
    EXPECT_EQ(graphics->back_buffer_desc.width, static_cast<uint32_t>(client.width()));
    EXPECT_EQ(graphics->back_buffer_desc.height, static_cast<uint32_t>(client.height()));
    const std::vector<std::string> lines = logged();
    // Only the start and the end of the line are compared, leaving open the client size printed
    // between them. The count makes sure the warning comes once.
    const int warnings = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("WARNING: The window's client area ") &&
               line.ends_with(" is larger than the device takes (4096x2048); it is made 1024x768");
    }));
    EXPECT_EQ(warnings, 1);
}

}  // namespace zyn::graphics
