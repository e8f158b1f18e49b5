// Start-up, tick and shutdown of the application shell, through the real
// subsystems they call: the order shows in the log lines the shell writes
// before each step, and each step in what it leaves behind.

#include "app/application.h"

#include "app/app_fixture.h"
#include "app/loading_window.h"
#include "campaign/game.h"
#include "config/rendering_settings.h"
#include "core/game_clock.h"
#include "core/game_context.h"
#include "core/log.h"
#include "mission/mission.h"
#include "resources/renderer.h"
#include "ui/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "windows/game_window.h"
#include "windows/message_window.h"
#include "support/settings_guard.h"
#include "windows/window_stack.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A game window that notes the frame updates it is given.
class CountingWindow final : public GameWindow {
public:
    explicit CountingWindow(std::vector<float>& updates) : m_updates(updates) {}
    void update(float seconds) override { m_updates.push_back(seconds); }

private:
    std::vector<float>& m_updates;
};

constexpr int32_t kCountingWindow = 20;

class ApplicationOrderTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        write_game_file("Modules/Mod/module.ini", "");
        // The shared resources, the font and the effect files start-up reads, from the bundled game folder.
        for (const char* part : {"CommonRes", "Data", "Textures", "tv_2a.fxo", "tv_2b.fxo"})
            std::filesystem::copy(source_dir() + "/game/" + part, game + "/" + part,
                                  std::filesystem::copy_options::recursive);
        make_application();
        saved_mode = game_context().network_mode;
    }
    void TearDown() override
    {
        window_stack().delete_game_windows();
        ui_manager().reset();
        set_game(nullptr);
        if (mission_holder().has_mission())
            mission_holder().destroy_mission();
        game_context().network_mode = saved_mode;
        AppFixture::TearDown();
    }

    SettingsGuard<settings::GraphicsSettings> m_graphics{settings::graphics};
    SettingsGuard<settings::ThreadsSettings> m_threads{settings::threads};
    NetworkMode saved_mode = NetworkMode::single_player;
};

}  // namespace

TEST_F(ApplicationOrderTest, StartUpRunsItsServicesInOrderAndOpensTheLoadingWindow)
{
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
    const auto first = std::find(lines.begin(), lines.end(), expected.front());
    ASSERT_GE(lines.end() - first, static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_TRUE(ui_manager().message_queue_enabled());
    WindowStack& windows = window_stack();
    EXPECT_NE(dynamic_cast<MessageWindow*>(windows.window(MessageWindow::kRegistrySlot)), nullptr);
    EXPECT_NE(dynamic_cast<LoadingWindow*>(windows.window(LoadingWindow::kRegistrySlot)), nullptr);
    EXPECT_EQ(windows.ids(), std::vector<int32_t>{LoadingWindow::kRegistrySlot});
    // The loading window opened: its screen is the one top-level widget.
    ASSERT_EQ(ui_manager().top_levels.size(), 1u);
    const auto* root = dynamic_cast<const zyn::ui::ScreenRoot*>(ui_manager().top_levels.front().get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, EngineString(LoadingWindow::kRegistryName));
}

TEST_F(ApplicationOrderTest, TickClampsTheFrameTimeAndRunsTheTopWindowInEveryNetworkMode)
{
    std::vector<float> updates;
    window_stack().register_window(kCountingWindow, std::make_unique<CountingWindow>(updates));
    window_stack().switch_to(kCountingWindow);
    for (const NetworkMode mode : {NetworkMode::single_player, NetworkMode::client, NetworkMode::hosted_server}) {
        updates.clear();
        game_context().network_mode = mode;
        app->typed_chars = {65};
        app->frame_time = 0.5;  // clamped to 0.1
        const float clock_before = get_app_clock_seconds();
        app->tick();
        const int32_t number = static_cast<int32_t>(mode);
        EXPECT_TRUE(app->typed_chars.empty()) << "mode " << number;  // handed to the UI
        EXPECT_EQ(updates, std::vector<float>{0.1f}) << "mode " << number;
        EXPECT_NEAR(get_app_clock_seconds() - clock_before, 0.1f, 1e-5) << "mode " << number;
    }
}

TEST_F(ApplicationOrderTest, ShutDownTearsDownInOrder)
{
    struct Case {
        bool with_game_and_mission;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        close_log();  // a fresh log for each case
        ASSERT_TRUE(open_log());
        window_stack().create_game_windows();
        if (c.with_game_and_mission) {
            set_game(std::make_unique<Game>());
            mission_holder().create_mission();
        }
        const int32_t frames = renderer().presented_frame_count();
        app->shut_down();
        EXPECT_EQ(::game(), nullptr);
        EXPECT_EQ(mission(), nullptr);
        EXPECT_EQ(window_stack().window(MessageWindow::kRegistrySlot), nullptr);
        EXPECT_TRUE(window_stack().ids().empty());
        EXPECT_FALSE(settings::threads.bThreadedRenderer);  // render calls run at once from here on
        const std::vector<std::string> expected = {
            "Saving configuration...", "Exiting game at frame " + std::to_string(frames) + "...",
            renderer().frame_stats_line(),
            "Exiting sound manager...", "Exiting network manager...", "Deleting game...", "Deleting mission...",
            "Deleting resources...", "Deleting font...", "Deleting game windows...", "Exiting sound manager...",
            "Exiting physics manager...", "Dumping resource usage information...", "Ondemand textures: 0",
            "Render target textures: 0/0", "Render target materials: 0/0", "Render target stats:",
            "Render target total memory usage: 0 MB"};
        EXPECT_EQ(log_lines(), expected) << (c.with_game_and_mission ? "with" : "without") << " game and mission";
    }
}
