// The server browser drawn by the real renderer on the OpenGL device (EGL
// offscreen), opened through the window stack with the Sample's layout and
// texts: its background, the table of three servers under its column
// headers (the dedicated and password columns headed by their icons), the
// filter panel opened by its button, and the filter line. The picture is
// saved in the test's folder and, with ZYN2_UI_PICTURES set to a folder,
// there too.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gl_ui/gl_ui_fixture.h"
#include "gl_windows/gl_sample_screen_data.h"
#include "input/input_state.h"
#include "network/network_manager.h"
#include "network/profiles/player_profile.h"
#include "platform/input/input_queue.h"
#include "resources/resource_manager.h"
#include "support/file_text.h"
#include "support/window_harness.h"
#include "ui/manager/ui_manager.h"
#include "ui/widgets/table_widget.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/multiplayer/server_browser_window.h"

namespace zyn::windows {

namespace {

// Draws the server browser at a fixed 800 by 600 and checks a few pixels of the result. The
// fixture loads layout, texts and meshes, puts a test profile and module name into the
// process-wide tables, and registers the windows. The test then feeds three made-up servers to the
// browser, runs frames through the harness, and takes one picture of the list and one after a
// click has opened the filter panel. Since the tables and the window stack outlive the test, SetUp
// keeps copies of what it replaces and TearDown puts them back.
constexpr uint32_t kBrowserScreenWidth = 800;
constexpr uint32_t kBrowserScreenHeight = 600;
constexpr uint32_t kBrowserBackgroundBottom = 0xFF181C22;  // mp_ui_bg's lower corners

// The parameters are the values that differ between rows; the rest is the same for each entry, so
// 3 players reads as 3 of 16.
network::ServerEntry drawn_server(const char* address, const char* name, int32_t players, int32_t ping, bool dedicated,
                                  bool password)
{
    network::ServerEntry entry;
    entry.address = address;
    entry.port = 7240;
    entry.server_name = name;
    entry.module_name = "Sample";
    entry.game_type_name = "Battle";
    entry.map_name = "Eastford Field";
    entry.player_count = players;
    entry.max_players = 16;
    entry.ping = ping;
    entry.multiplayer_version = 1157;
    entry.module_version = 2;
    entry.dedicated = dedicated;
    entry.password = password;
    return entry;
}

class GlServerBrowserWindowTest : public ui::GlUiTest {
protected:
    // The size is set in the constructor so that it is in place before GlUiTest::SetUp runs.
    GlServerBrowserWindowTest()
    {
        screen_width = kBrowserScreenWidth;
        screen_height = kBrowserScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // This comes before the windows are made because it replaces the game variables that hold
        // the screens' layout.
        ASSERT_TRUE(m_sample_screen.load(source_game_folder()));
        const std::string sample = source_game_folder() + "/Modules/Sample/";
        for (const char* file : {"sample_screens.brf", "sample_options.brf", "sample_map.brf"}) {
            const std::optional<std::string> bytes = test_support::read_file_bytes(sample + "Resource/" + file);
            // A failed ASSERT here leaves SetUp at once, and GoogleTest then skips the test body
            // but still runs TearDown.
            ASSERT_TRUE(bytes.has_value()) << file;
            ASSERT_TRUE(read_brf(*bytes, file)) << file;
        }
        // Binding and sorting follow the loop so that they cover the meshes of all three files.
        manager->bind_mesh_materials();
        manager->sort_meshes();
        renew_renderer_objects();
        draw_as_the_game_does();
        platform::main_window_input().clear();
        input::input_state().init(platform::main_window_input());
        // The current profiles are copied before a set with the single profile "Tester" at index 0
        // takes their place.
        m_saved_profiles = network::player_profiles();
        network::ProfileSet set;
        set.profiles.emplace_back(core::EngineString("Tester"), 0);
        set.selected_profile = 0;
        network::player_profiles() = set;
        m_saved_description = network::network_manager().server_description();
        network::network_manager().server_description().module_name = "Sample";
        ui::WindowStack& stack = ui::window_stack();
        stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        auto browser = std::make_unique<ServerBrowserWindow>();
        browser->start_search = [](network::ServerSearchKind, const network::ServerSearchOptions&) { return true; };
        stack.register_window(ui::WindowId::multiplayer_client, std::move(browser));
        m_harness = std::make_unique<test_support::WindowHarness>();
    }
    void TearDown() override
    {
        // A skipped test left SetUp before any copy was made, so restoring would overwrite the
        // live tables with empty ones.
        if (!IsSkipped()) {
            m_harness.reset();
            ui::window_stack().delete_game_windows();
            ui::ui_manager().reset();
            input::input_state().release_devices();
            platform::main_window_input().clear();
            network::network_manager().server_description() = m_saved_description;
            network::player_profiles() = m_saved_profiles;
            m_sample_screen.restore();
        }
        GlUiTest::TearDown();
    }
    // Looks the window up on each call, as the stack owns it. It can be used only after SetUp has
    // registered the window, since a null result is dereferenced.
    static ServerBrowserWindow& browser()
    {
        return *dynamic_cast<ServerBrowserWindow*>(ui::window_stack().window(ui::WindowId::multiplayer_client));
    }
    // Turns UI coordinates, with y upwards to 0.75, into an index in rows that run from the top.
    // For (0.96, 0.28), x is about 768 and y about 0.47 / 0.75 * 600 = 376. The clamps matter at
    // the edges: y = 0 gives row 600, which becomes 599. Points left of 0 or above 0.75 must not
    // be passed, as a negative float has no defined conversion to size_t.
    [[nodiscard]] static uint32_t pixel_at(const std::vector<uint32_t>& pixels, core::Vec2 screen)
    {
        const auto x = static_cast<size_t>(screen.x * kBrowserScreenWidth);
        const auto y = static_cast<size_t>((0.75f - screen.y) / 0.75f * kBrowserScreenHeight);
        return pixels[std::min<size_t>(y, kBrowserScreenHeight - 1) * kBrowserScreenWidth +
                      std::min<size_t>(x, kBrowserScreenWidth - 1)];
    }

    std::unique_ptr<test_support::WindowHarness> m_harness;

private:
    test_support::SampleScreenData m_sample_screen;
    network::ProfileSet m_saved_profiles;
    network::ServerInfo m_saved_description;
};

TEST_F(GlServerBrowserWindowTest, TheTableOfServersAndTheFilterPanelAreDrawn)
{
    m_harness->switch_to(ui::WindowId::multiplayer_client);
    // The three entries cover dedicated alone, password alone and both together.
    browser().list_servers({drawn_server("127.0.0.1", "Eastford skirmish", 3, 12, true, false),
                            drawn_server("10.9.0.2", "Westmarch siege", 0, 85, false, true),
                            drawn_server("10.9.0.3", "Riverside duel", 7, 140, true, true)});
    m_harness->frame();
    m_harness->frame();
    ASSERT_EQ(browser().servers_table->rows.size(), 3u);
    const std::vector<uint32_t> list = draw_ui_picture("server_browser_list");
    // The point lies near the lower left corner, about column 8 of row 592; a distance of up to 12
    // still counts as the same colour.
    EXPECT_LE(ui::channel_distance(pixel_at(list, core::Vec2(0.01f, 0.01f)), kBrowserBackgroundBottom), 12)
        << "the background mesh covers the screen";

    // The extents are relative to the widget's position, so half their sum added to it is the
    // button's centre.
    m_harness->click(browser().filter_button->position +
                     (browser().filter_button->extent_min + browser().filter_button->extent_max) * 0.5f);
    m_harness->frame();
    ASSERT_EQ(browser().filter_panel.front()->state & ui::Widget::kHiddenState, 0u) << "the panel opened";
    const std::vector<uint32_t> filter = draw_ui_picture("server_browser_filter");
    // Comparing the same point in both pictures needs no known panel colour; it only shows that
    // the click changed what is drawn there.
    EXPECT_NE(pixel_at(filter, core::Vec2(0.96f, 0.28f)), pixel_at(list, core::Vec2(0.96f, 0.28f)))
        << "the panel covers the table's right side";
}

}  // namespace
}  // namespace zyn::windows
