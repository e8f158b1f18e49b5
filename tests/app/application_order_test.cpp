// Start-up, tick and shutdown of the application shell, through the real
// subsystems they call: the order shows in the log lines the shell writes
// before each step, and each step in what it leaves behind.

#include "app/application.h"

#include "app/app_fixture.h"
#include "app/program_wiring.h"
#include "campaign/game.h"
#include "config/rendering_settings.h"
#include "core/tasks/game_clock.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "mission/mission.h"
#include "resources/renderer/renderer.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"
#include "ui/widget_container.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_stack.h"
#include "windows/game_windows.h"
#include "windows/loading/loading_window.h"
#include "windows/dialogs/message_window.h"
#include "windows/mission_debug_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zyn::app {

namespace {

// A game window that notes the frame updates it is given.
class CountingWindow final : public ui::GameWindow {
public:
    // The window holds only a reference. The vector is a local of the test body, while the window
    // lives on in the window stack, so no update may reach it once the body has returned.
    explicit CountingWindow(std::vector<float>& updates) : m_updates(updates) {}
    // Every call adds one entry, so the vector shows both how often a tick updated the window and
    // with which frame time.
    void update(float seconds) override { m_updates.push_back(seconds); }
    [[nodiscard]] bool is_top_level() const override { return true; }

private:
    std::vector<float>& m_updates;
};

constexpr ui::WindowId kCountingWindow = ui::WindowId::game_log;

// The stack, the UI manager, the game, the mission and the network mode are shared by the whole
// process. The fixture therefore puts each of them back after a test, so that the next one doesn't
// start with its leftovers.
class ApplicationOrderTest : public AppFixture {
protected:
    // The base class goes first because the game folder used below comes from it. The files are in
    // place before make_application, so the application is built on a complete folder.
    void SetUp() override
    {
        AppFixture::SetUp();
        write_game_file("Modules/Mod/module.ini", "");
        // The shared resources, the font and the effect files start-up reads, from the bundled game folder.
        for (const char* part : {"CommonRes", "Data", "Textures", "tv_2a.fxo", "tv_2b.fxo"})
            std::filesystem::copy(test_support::source_dir() + "/game/" + part, game + "/" + part,
                                  std::filesystem::copy_options::recursive);
        make_application();
        saved_mode = core::game_context().network_mode;
    }
    // Windows go before the UI manager, then the game and the mission. The base class comes last,
    // undoing SetUp in reverse.
    void TearDown() override
    {
        ui::window_stack().delete_game_windows();
        ui::ui_manager().reset();
        campaign::set_game(nullptr);
        // The shutdown test has already destroyed its mission by now, and the other tests create
        // none themselves, so there may be nothing to destroy.
        if (mission::mission_holder().has_mission())
            mission::mission_holder().destroy_mission();
        core::game_context().network_mode = saved_mode;
        AppFixture::TearDown();
    }

    // As members, the guards are constructed before SetUp and destroyed after TearDown. They span
    // all that a test does to these settings, such as shut_down leaving bThreadedRenderer off.
    test_support::SettingsGuard<config::settings::GraphicsSettings> m_graphics{config::settings::graphics};
    test_support::SettingsGuard<config::settings::ThreadsSettings> m_threads{config::settings::threads};
    // The initial value matters only if SetUp stops before it reads the real mode, because
    // TearDown writes this field back in either case.
    core::NetworkMode saved_mode = core::NetworkMode::single_player;
};

}  // namespace

TEST_F(ApplicationOrderTest, StartUpRunsItsServicesInOrderAndOpensTheLoadingWindow)
{
    // The screens start-up makes are the ones the program's wiring registers.
    test_support::AllSeamsGuard restore;
    wire_program();
    app->start_up();
    const std::vector<std::string> expected = {"Loading resource blacklist...",
                                               "Loading core resources...",
                                               "Reading resource file CommonRes\\core_shaders.brf",
                                               "Reading resource file CommonRes\\core_textures.brf",
                                               "Reading resource file CommonRes\\core_materials.brf",
                                               "Reading resource file CommonRes\\core_ui_meshes.brf",
                                               "Reading resource file CommonRes\\core_pictures.brf",
                                               "Reading resource file CommonRes\\core_physics_materials.brf",
                                               "Initializing renderer...",
                                               "Loading font...",
                                               "Initializing window manager...",
                                               "Creating game windows..."};
    // Building the application logged before; start-up's lines come first from here.
    const std::vector<std::string> lines = log_lines();
    // If the first expected line was never logged, find gives end(). The distance is then 0, less
    // than the 12 expected lines, and the assertion below stops the test before a range past the
    // end is built.
    const auto first = std::find(lines.begin(), lines.end(), expected.front());
    ASSERT_GE(lines.end() - first, static_cast<std::ptrdiff_t>(expected.size()));
    // The 12 lines must follow one another directly, so an extra line logged between two steps
    // fails the test. Whatever start-up logs after them isn't compared.
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_TRUE(ui::ui_manager().message_queue_enabled());
    ui::WindowStack& stack = ui::window_stack();
    // The casts check two things at once: the slot is filled, and it holds the real window class.
    // An empty slot gives null as well.
    EXPECT_NE(dynamic_cast<windows::MessageWindow*>(stack.window(ui::WindowId::message)), nullptr);
    EXPECT_NE(dynamic_cast<windows::LoadingWindow*>(stack.window(ui::WindowId::loading)), nullptr);
    EXPECT_NE(dynamic_cast<windows::MissionDebugWindow*>(stack.window(ui::WindowId::mission_debug)), nullptr);
    // The message and mission debug windows exist at this point but aren't open. Only the loading
    // window's slot is on the stack.
    EXPECT_EQ(stack.ids(), std::vector<int32_t>{ui::window_slot(ui::WindowId::loading)});
    // The loading window opened: its screen is the one top-level widget.
    ASSERT_EQ(ui::ui_manager().top_levels.size(), 1u);
    const auto* root = dynamic_cast<const zyn::ui::ScreenRoot*>(ui::ui_manager().top_levels.front().get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, core::EngineString(windows::LoadingWindow::kRegistryName));
}

// The program is neither wired nor started here. The counting window is the only one the test
// registers, so what it records comes from the tick alone.
TEST_F(ApplicationOrderTest, TickClampsTheFrameTimeAndRunsTheTopWindowInEveryNetworkMode)
{
    std::vector<float> updates;
    ui::window_stack().register_window(kCountingWindow, std::make_unique<CountingWindow>(updates));
    ui::window_stack().switch_to(kCountingWindow);
    for (const core::NetworkMode mode :
         {core::NetworkMode::single_player, core::NetworkMode::client, core::NetworkMode::hosted_server}) {
        updates.clear();
        core::game_context().network_mode = mode;
        // A typed character is queued by hand for each mode, since the tick is expected to empty
        // the list.
        app->typed_chars = {65};
        app->frame_time = 0.5;  // clamped to 0.1
        // The clock keeps running from one mode to the next, so only its advance over this single
        // tick is compared.
        const float clock_before = core::get_app_clock_seconds();
        app->tick();
        const int32_t number = static_cast<int32_t>(mode);
        EXPECT_TRUE(app->typed_chars.empty()) << "mode " << number;  // handed to the UI
        // One entry of exactly 0.1f means one update per tick, with the frame time cut down from
        // 0.5. The clock check below needs a tolerance because the difference of two float
        // readings is subject to rounding.
        EXPECT_EQ(updates, std::vector<float>{0.1f}) << "mode " << number;
        EXPECT_NEAR(core::get_app_clock_seconds() - clock_before, 0.1f, 1e-5) << "mode " << number;
    }
}

// Both cases run on the same application, so the second also shows that shut_down can be called
// again after the windows have been rebuilt, this time with no game or mission to delete.
TEST_F(ApplicationOrderTest, ShutDownTearsDownInOrder)
{
    struct Case {
        bool with_game_and_mission;
    };
    test_support::AllSeamsGuard restore;
    wire_program();
    for (const Case c : {Case{true}, Case{false}}) {
        core::close_log();  // a fresh log for each case
        ASSERT_TRUE(core::open_log());
        // The previous case's shutdown deleted the windows, so they are built anew. The assertion
        // below makes sure there is something to tear down, or the later null check would prove
        // nothing.
        windows::build_game_windows();
        ASSERT_NE(ui::window_stack().window(ui::WindowId::message), nullptr);
        if (c.with_game_and_mission) {
            campaign::set_game(std::make_unique<campaign::Game>());
            mission::mission_holder().create_mission();
        }
        // Read before the shutdown, because the "Exiting game at frame" line must carry the count
        // as it stood when shut_down was called.
        const int32_t frames = resources::renderer().presented_frame_count();
        app->shut_down();
        EXPECT_EQ(::zyn::campaign::game(), nullptr);
        EXPECT_EQ(mission::mission(), nullptr);
        // The window is gone from its slot, not merely closed: an empty stack alone, checked next,
        // wouldn't show that.
        EXPECT_EQ(ui::window_stack().window(ui::WindowId::message), nullptr);
        EXPECT_TRUE(ui::window_stack().ids().empty());
        EXPECT_FALSE(config::settings::threads.bThreadedRenderer);  // render calls run at once from here on
        // The list is the same for both cases: the "Deleting game..." and "Deleting mission..."
        // lines are written even when there is neither. "Exiting sound manager..." is expected
        // twice, once early and once after the game windows are deleted.
        const std::vector<std::string> expected = {"Saving configuration...",
                                                   "Exiting game at frame " + std::to_string(frames) + "...",
                                                   resources::renderer().frame_stats_line(),
                                                   "Exiting sound manager...",
                                                   "Exiting network manager...",
                                                   "Deleting game...",
                                                   "Deleting mission...",
                                                   "Deleting resources...",
                                                   "Deleting font...",
                                                   "Deleting game windows...",
                                                   "Exiting sound manager...",
                                                   "Exiting physics manager...",
                                                   "Dumping resource usage information...",
                                                   "Ondemand textures: 0",
                                                   "Render target textures: 0/0",
                                                   "Render target materials: 0/0",
                                                   "Render target stats:",
                                                   "Render target total memory usage: 0 MB"};
        // The whole log is compared, so nothing else may be logged after open_log, including by
        // the building of the windows or the creation of the game and mission.
        EXPECT_EQ(log_lines(), expected) << (c.with_game_and_mission ? "with" : "without") << " game and mission";
    }
}

}  // namespace zyn::app
