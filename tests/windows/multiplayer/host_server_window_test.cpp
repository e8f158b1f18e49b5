// The host-server window through the real window stack and UI manager: it
// runs the module's hosting presentation over a fresh hosted game, goes
// back when the presentation ends with nothing chosen, and when the chosen
// game's server cannot bind its port (another socket holds it on
// 127.0.0.1) returns to the profile window with the port in an error box,
// leaving the battle window it had opened without a server.

#include "windows/multiplayer/host_server_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/text/language_table.h"
#include "network/network_manager.h"
#include "network/session/network_session.h"
#include "operations/multiplayer/multiplayer_host.h"
#include "platform/net/udp_socket.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "support/settings_guard.h"
#include "support/source_dir.h"
#include "ui/widget_container.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/presentations/presentation_windows_fixture.h"

namespace zyn::windows {

namespace {

// Opens the host-server window on the real window stack, ends its hosting panel at will, and
// checks where the program goes next. The panel's scripts are replaced by writing the shared
// multiplayer server values directly, between opening the window and running the one frame in
// which the panel ends. That frame either goes back to the profile window or tries to host, and
// the recorded openings show which windows it passed through and in what order. Network settings,
// language, network mode and the resource manager's meshes are global, so the fixture restores
// them after each test.
constexpr int32_t kHostProfileWindow = ui::window_slot(ui::WindowId::profile);
constexpr int32_t kHostBattleWindow = ui::window_slot(ui::WindowId::battle);

// Adds to the presentation fixture what hosting needs: the message and host-server windows, a
// background mesh, the English texts and a loopback address to bind.
class HostServerWindowTest : public PresentationWindowsTest {
protected:
    void SetUp() override
    {
        PresentationWindowsTest::SetUp();
        ui::WindowStack& stack = ui::window_stack();
        stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        stack.register_window(ui::WindowId::multiplayer_server, std::make_unique<HostServerWindow>());
        auto background = std::make_unique<resources::Mesh>();
        background->name = core::EngineString("load_window");
        m_background = background.get();
        // The manager's list holds raw pointers, so ownership is released to it here; m_background
        // remembers the mesh so that TearDown can take it out of the list and delete it.
        resources::resource_manager().meshes.push_back(background.release());
        m_saved_language = core::language_table().language();
        // The error box is compared with its full English wording, so the table is emptied and
        // filled from the game's own language files.
        core::language_table().clear();
        core::language_table().set_language_code(core::EngineString("en"));
        core::language_table().load_language_files(core::EngineString((test_support::source_dir() + "/game/").c_str()));
        m_saved_mode = core::game_context().network_mode;
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        config::settings::network.sServerAddress = "127.0.0.1";
        // Port 0 lets the system pick a free port, so a server started here cannot collide with
        // one already in use. The address keeps it on the local machine.
        config::settings::network.iServerPort = 0;
    }
    void TearDown() override
    {
        // Network threads stop before anything else is taken down, so none of them runs on while
        // the state it may use goes away.
        network::network_manager().stop_threads();
        network::network_manager().set_announce_switch(false);
        operations::reset_multiplayer_server_values();
        PresentationWindowsTest::TearDown();
        resources::ResourceManager& manager = resources::resource_manager();
        // The mesh has to leave the list and the cached defaults before the delete below;
        // otherwise the manager would keep pointers to freed memory for later tests.
        manager.meshes.erase(std::remove(manager.meshes.begin(), manager.meshes.end(), m_background),
                             manager.meshes.end());
        // The message box's missing meshes made the background the default mesh.
        for (resources::Resource*& cached : manager.defaults) {
            if (cached == m_background)
                cached = nullptr;
        }
        delete m_background;
        core::game_context().network_mode = m_saved_mode;
        core::language_table().clear();
        core::language_table().set_language_code(m_saved_language);
    }

    HostServerWindow& window()
    {
        return dynamic_cast<HostServerWindow&>(*ui::window_stack().window(ui::WindowId::multiplayer_server));
    }
    // Opened from the profile window with the module's panel; the panel's time is then up.
    HostServerWindow& open_until_the_panel_ends()
    {
        read_presentations({"prsnt_other", "prsnt_game_multiplayer_admin_panel"});
        // This is where the window returns when nothing was chosen.
        ui::window_stack().window(ui::WindowId::multiplayer_server)->next_window = kHostProfileWindow;
        harness.switch_to(ui::WindowId::multiplayer_server);
        // Cleared after the switch, so the first entry a test sees is the first window opened by
        // the frame it runs.
        openings.clear();
        // With no duration left, the next frame ends the panel. Until then a test can still call
        // choose_mission to decide how it ends.
        window().presentation.duration = 0.0f;
        return window();
    }
    // What the panel's scripts leave when the player chose a game.
    static void choose_mission()
    {
        operations::MultiplayerServerValues& values = operations::multiplayer_server_values();
        values.mission_scene = 0;
        values.mission_template = 0;
        values.mission_valid = true;
    }
    [[nodiscard]] static MessageWindow& message()
    {
        return dynamic_cast<MessageWindow&>(*ui::window_stack().window(ui::WindowId::message));
    }

private:
    resources::Mesh* m_background = nullptr;
    core::EngineString m_saved_language;
    core::NetworkMode m_saved_mode = core::NetworkMode::single_player;
    // Restores all network settings when the fixture is destroyed, which is after TearDown, so the
    // address and port set in SetUp and in the tests need no restoring of their own.
    test_support::SettingsGuard<config::settings::NetworkSettings> m_network{config::settings::network};
};

}  // namespace

TEST_F(HostServerWindowTest, ItRunsTheModulesHostingPanelOverAFreshHostedGame)
{
    struct Case {
        const char* what;
        std::vector<std::string> presentations;
        int32_t running;
    };
    // The expected number is the record's index: the panel stands second, so 1, and -1 means that
    // no presentation runs.
    const Case cases[] = {
        {"the module's panel", {"prsnt_other", "prsnt_game_multiplayer_admin_panel"}, 1},
        {"a module without one", {"prsnt_other"}, -1},
    };
    for (const Case& c : cases) {
        read_presentations(c.presentations);
        // Opening the window must drop this earlier choice; if it survived, a panel that ended
        // with nothing chosen would start hosting the old game.
        choose_mission();  // left over from an earlier game
        harness.switch_to(ui::WindowId::multiplayer_server);
        HostServerWindow& host = window();
        ASSERT_NE(host.root, nullptr) << c.what;
        EXPECT_EQ(host.root->name, "multiplayer_server") << c.what;
        EXPECT_EQ(host.presentation.kind_id, c.running) << c.what;
        EXPECT_FALSE(operations::multiplayer_server_values().mission_valid) << c.what << ": nothing is chosen yet";
        ASSERT_NE(host.root->meshes[0], nullptr) << c.what;
        EXPECT_EQ(host.root->meshes[0]->name, "load_window") << c.what;
    }
}

TEST_F(HostServerWindowTest, APanelThatEndsWithNothingChosenGoesBackAndHostsNothing)
{
    open_until_the_panel_ends();
    harness.frame(0.05f);
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].id, kHostProfileWindow);
    EXPECT_FALSE(window().server_started);
    const network::NetworkSession* session = network::network_manager().session();
    // A session object may or may not exist at this point; either is accepted as long as none is
    // running.
    EXPECT_TRUE(session == nullptr || !session->is_running()) << "a server runs";
}

TEST_F(HostServerWindowTest, ABusyServerPortMakesHostingFailWithThePortInTheMessage)
{
    auto holder = platform::UdpSocket::open({platform::kLoopbackIpv4, 0});
    ASSERT_NE(holder, nullptr);
    const int32_t busy = holder->local_address().port;
    config::settings::network.iServerPort = busy;
    open_until_the_panel_ends();
    // Must follow the opening, which clears any choice made before it.
    choose_mission();
    harness.frame(0.05f);

    EXPECT_FALSE(window().server_started);
    // One frame makes both switches: the battle window opens, the bind fails, and the profile
    // window replaces it with the message box on top.
    ASSERT_EQ(openings.size(), 2u);
    EXPECT_EQ(openings[0].id, kHostBattleWindow) << "the battle opens before the server binds";
    EXPECT_EQ(openings[1].id, kHostProfileWindow) << "and is left for the profile window";
    EXPECT_EQ(network::network_manager().announce_thread(), nullptr);
    ASSERT_TRUE(ui::window_stack().is_on_top(ui::WindowId::message));
    EXPECT_STREQ(message().title.c_str(), "Error");
    EXPECT_EQ(std::string(message().text.c_str()),
              "The server could not be started on port " + std::to_string(busy) + ".");
}

}  // namespace zyn::windows
