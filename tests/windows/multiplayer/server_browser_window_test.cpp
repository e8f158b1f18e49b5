// The server browser through the real window stack and UI manager: each
// filter control, clicked, hides its server's row and says so in the
// filter line; a finished favourites search keeps a favourite seen lately
// however often it was missed and forgets one long dead; removing a
// favourite takes every favourite of its address and port; joining asks the
// switch or download question by module and version.

#include "windows/multiplayer/server_browser_window.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "config/game_variables.h"
#include "core/context/game_context.h"
#include "core/files/key_value_text.h"
#include "network/network_manager.h"
#include "network/profiles/player_profile.h"
#include "network/profiles/profiles_file.h"
#include "platform/clock/clock.h"
#include "platform/fs/file_system.h"
#include "platform/net/udp_socket.h"
#include "support/settings_guard.h"
#include "support/source_dir.h"
#include "support/temp_home.h"
#include "support/window_harness.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/table_widget.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/loading/module_ini.h"

namespace zyn::windows {

namespace {

constexpr float kBrowserDrawnControlHeight = 0.03f;
// At most 1500 frames with a 5 ms pause each, so about 7.5 seconds of sleeping, after which the
// connection test stops waiting and fails instead of hanging.
constexpr int32_t kBrowserConnectFrames = 1500;
constexpr uint32_t kBrowserConnectPauseMs = 5;

// Builds a server that passes every filter the tests switch on: it has players, a low ping, and
// the module and versions that SetUp gives the own server description. A test then changes a
// single field, so that only one filter control can be the reason a row disappears.
network::ServerEntry browser_server(const char* address, uint16_t port, const char* name)
{
    network::ServerEntry entry;
    entry.address = address;
    entry.port = port;
    entry.server_name = name;
    entry.module_name = "Sample";
    entry.player_count = 3;
    entry.max_players = 16;
    entry.ping = 40;
    entry.multiplayer_version = 1157;
    entry.module_version = 2;
    return entry;
}

// Runs the real browser and the real message box, while recorders stand in for the other windows.
// Profiles, server description, module versions and game variables are global state, so SetUp
// saves a copy of each before changing it and TearDown writes the copies back. Searches and web
// pages are caught by hooks, so a test supplies the search results itself through open_with().
class ServerBrowserWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved_profiles = network::player_profiles();
        network::ProfileSet set;
        set.profiles.emplace_back(core::EngineString("Tester"), 0);
        set.selected_profile = 0;
        network::player_profiles() = set;
        // The own description is given the same module and versions as browser_server(), which
        // makes an unchanged entry count as version compatible.
        m_saved_description = network::network_manager().server_description();
        network::ServerInfo& own = network::network_manager().server_description();
        own.module_name = "Sample";
        own.multiplayer_version = 1157;
        own.module_version = 2;
        m_saved_versions = module_versions();
        module_versions().module_version = 3;
        m_saved_variables = config::game_variables();
        config::game_variables().clear();
        // A failed load leaves SetUp here and the test body is skipped, but TearDown still runs.
        // All four saved copies must therefore be taken before this line, or TearDown would write
        // back empty values.
        ASSERT_TRUE(core::load_key_value_text(
            core::EngineString((test_support::source_dir() + "/game/Modules/Sample/game_variables.txt").c_str()),
            config::game_variables()));
        ui::WindowStack& stack = ui::window_stack();
        // Every id gets a recorder first, and the message and browser windows are registered over
        // theirs afterwards. In the reverse order the loop would put recorders in place of the two
        // real windows, and the cast in browser() would yield null.
        for (int32_t id = 0; id < ui::kWindowIdCount; ++id)
            stack.register_window(id, std::make_unique<test_support::OpeningRecorder>(id, opened));
        stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        auto browser = std::make_unique<ServerBrowserWindow>();
        // Stands in for the search: it notes the kind and the addresses asked for and reports
        // success. No results ever arrive from it, so open_with() hands them over through
        // list_servers().
        browser->start_search = [this](network::ServerSearchKind kind, const network::ServerSearchOptions& options) {
            searches.push_back(kind);
            searched_addresses = options.addresses;
            return true;
        };
        // Records the address instead of starting a web browser, so the join test can compare
        // which page a "yes" would open.
        browser->open_page = [this](const std::string& url) {
            opened_pages.push_back(url);
            return true;
        };
        browser->next_window = ui::window_slot(ui::WindowId::profile);
        stack.register_window(ui::WindowId::multiplayer_client, std::move(browser));
    }
    void TearDown() override
    {
        ui::WindowStack& stack = ui::window_stack();
        // The stack is emptied before its windows are deleted. The browser's hooks capture this
        // fixture, so the windows must be gone before the fixture is destroyed.
        while (!stack.ids().empty())
            stack.pop();
        stack.delete_game_windows();
        config::game_variables() = m_saved_variables;
        module_versions() = m_saved_versions;
        network::network_manager().server_description() = m_saved_description;
        network::player_profiles() = m_saved_profiles;
    }

    // Looks the window up at each call and dereferences the cast unchecked, so it is usable only
    // between SetUp and TearDown.
    static ServerBrowserWindow& browser()
    {
        return *dynamic_cast<ServerBrowserWindow*>(ui::window_stack().window(ui::WindowId::multiplayer_client));
    }
    // Refers to the one profile SetUp creates. The reference points into the vector, so it does
    // not survive replacing the profile set.
    static network::PlayerProfile& profile() { return network::player_profiles().profiles[0]; }
    // Opens the browser, which reads the stored choices and starts the recorded search, and then
    // plays the part of that search finishing with the given servers. Choices and favourites must
    // be stored in the profile before this call, because opening is when they are read.
    void open_with(std::vector<network::ServerEntry> found)
    {
        harness.switch_to(ui::WindowId::multiplayer_client);
        browser().list_servers(std::move(found));
        harness.frame();
        harness.frame();  // the first row is selected once the rows are filled
    }
    // Without the module's meshes the headless UI gives combo boxes and
    // their list rows no height: they get the height they are drawn with.
    void click(ui::Widget* widget)
    {
        // A failed ASSERT in a helper leaves only the helper, not the test that called it. The
        // caller goes on after the failure is recorded.
        ASSERT_NE(widget, nullptr);
        if (widget->extent_max.y <= widget->extent_min.y)
            widget->set_extent(core::Vec2(widget->extent_max.x, kBrowserDrawnControlHeight));
        ASSERT_EQ(widget->state & ui::Widget::kHiddenState, 0u) << widget->get_text().c_str();
        // Extents are relative to the widget's position, so half the sum of both corners gives the
        // middle: corners (0, 0) and (0.2, 0.03) add (0.1, 0.015) to the position. The frame
        // afterwards lets the window react before the test looks at it.
        harness.click(widget->position + (widget->extent_min + widget->extent_max) * 0.5f);
        harness.frame();
    }
    // Picks an item the way a player does: the first click opens the list, the second hits the
    // row. The row is a widget of its own and is found by its text, so the list has to be open
    // before the search. The combo box is left out because it may show the same text itself, and
    // if several widgets match, the last one is clicked.
    void choose_item(ui::ComboBox& combo, int32_t item)
    {
        click(&combo);
        ASSERT_LT(static_cast<size_t>(item), combo.items.size());
        const std::string text = combo.items[static_cast<size_t>(item)].c_str();
        ui::Widget* entry = nullptr;
        for (ui::Widget* widget : harness.widgets())
            if (widget != &combo && widget->get_text().c_str() == text)
                entry = widget;
        ASSERT_NE(entry, nullptr) << text;
        click(entry);
    }
    // The server names of the rows the table shows, in display order.
    static std::vector<std::string> shown_names()
    {
        std::vector<std::string> names;
        // Filtered servers keep their row in the table and only lose row_visible, so counting rows
        // alone would miss what the filter does. Cell 6 is cast to a text cell without a check; a
        // change in the column order has to be followed here.
        for (const ui::TableRow* row : browser().servers_table->rows)
            if (row->row_visible)
                names.emplace_back(static_cast<const ui::TextCell*>(row->cell(6))->value.c_str());
        return names;
    }
    // Reads the profiles back from the file, which proves that a choice was saved and not merely
    // changed in memory. The read result is ignored, but callers use at(0), so a missing profile
    // throws instead of reading past the end.
    static network::ProfileSet profiles_on_disk()
    {
        network::ProfileSet set;
        (void)network::read_profiles_file(set, network::profiles_file_path());
        return set;
    }
    // Gives the message box only while it is the topmost window, otherwise null. The empty check
    // comes first because back() on an empty list is undefined.
    static MessageWindow* top_message()
    {
        ui::WindowStack& stack = ui::window_stack();
        return stack.ids().empty() || stack.ids().back() != ui::window_slot(ui::WindowId::message)
                   ? nullptr
                   : dynamic_cast<MessageWindow*>(stack.window(ui::WindowId::message));
    }

    // Members are destroyed in reverse order, so the harness goes before the vectors that are
    // recorded into, and the temporary home goes last.
    test_support::TempHome home;
    std::vector<int32_t> opened;
    std::vector<network::ServerSearchKind> searches;
    std::vector<std::string> searched_addresses;
    std::vector<std::string> opened_pages;
    test_support::WindowHarness harness;

private:
    network::ProfileSet m_saved_profiles;
    network::ServerInfo m_saved_description;
    ModuleVersions m_saved_versions;
    core::KeyValueMap m_saved_variables;
};

TEST_F(ServerBrowserWindowTest, OpeningRestoresTheProfilesSourceAndSearchesIt)
{
    ServerBrowserChoices stored;
    stored.source = ServerListSource::local_network;
    stored.filter.ping_limit = 3;
    // Stored before the window opens, so the combo boxes can show these values only if opening
    // reads them from the profile.
    store_browser_choices(profile(), stored);
    open_with({});
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0], network::ServerSearchKind::local_network);
    EXPECT_EQ(browser().source_combo->get_int_value(), 1);
    EXPECT_EQ(browser().ping_limit_combo->get_int_value(), 3);

    // Changing the source has to do three things at once: start a second search, save the new
    // source to disk, and swap the add button for the remove button. Remove is visible yet
    // disabled, as the empty list offers no selection.
    choose_item(*browser().source_combo, static_cast<int32_t>(ServerListSource::favourites));
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(searches[1], network::ServerSearchKind::favourites);
    EXPECT_EQ(read_browser_choices(profiles_on_disk().profiles.at(0)).source, ServerListSource::favourites);
    EXPECT_NE(browser().add_favourite_button->state & ui::Widget::kHiddenState, 0u);
    EXPECT_EQ(browser().remove_favourite_button->state & ui::Widget::kHiddenState, 0u);
    EXPECT_NE(browser().remove_favourite_button->state & ui::Widget::kDisabledState, 0u) << "no row to remove";
}

// Each control, clicked with the filter on, hides exactly its server.
TEST_F(ServerBrowserWindowTest, EachFilterControlHidesItsServerAndTheLineCountsThem)
{
    network::ServerEntry empty = browser_server("10.1.0.1", 7240, "Empty");
    empty.player_count = 0;
    network::ServerEntry locked = browser_server("10.1.0.2", 7240, "Locked");
    locked.password = true;
    network::ServerEntry other = browser_server("10.1.0.3", 7240, "Other module");
    other.module_name = "Elsewhere";
    // Slow and Quick sit on either side of the 100 limit chosen later: 101 is hidden and 100
    // stays, so the limit itself still passes.
    network::ServerEntry slow = browser_server("10.1.0.4", 7240, "Slow");
    slow.ping = 101;
    network::ServerEntry quick = browser_server("10.1.0.5", 7240, "Quick");
    quick.ping = 100;
    open_with({empty, locked, other, slow, quick});
    EXPECT_EQ(shown_names().size(), 5u) << "the filter starts off";
    click(browser().filter_button);
    click(browser().filter_on_box);

    struct Case {
        const char* control;
        std::vector<std::string> shown;
        const char* info;
    };
    // The controls stay on from one case to the next, so the rows shown shrink and the hidden
    // totals add up. Empty brings 0 players, and Locked, Other module and Slow bring 3 each: 0, 3,
    // 6, then 9 players on 4 servers.
    const Case cases[] = {
        {"has players", {"Locked", "Other module", "Slow", "Quick"}, "The filter hides 1 servers with 0 players."},
        {"password free", {"Other module", "Slow", "Quick"}, "The filter hides 2 servers with 3 players."},
        {"version compatible", {"Slow", "Quick"}, "The filter hides 3 servers with 6 players."},
        {"ping limit 100", {"Quick"}, "The filter hides 4 servers with 9 players."},
    };
    ServerBrowserWindow& window = browser();
    for (const Case& c : cases) {
        const std::string control = c.control;
        if (control == "has players")
            click(window.has_players_box);
        else if (control == "password free")
            click(window.password_free_box);
        else if (control == "version compatible")
            click(window.version_compatible_box);
        else
            choose_item(*window.ping_limit_combo, 2);
        harness.frame();
        EXPECT_EQ(shown_names(), c.shown) << c.control;
        EXPECT_STREQ(window.filter_info_text->get_text().c_str(), c.info) << c.control;
    }
    // The clicks must also have reached the profile file, with the ping limit stored as the item's
    // index 2 and not as 100.
    const ServerBrowserChoices stored = read_browser_choices(profiles_on_disk().profiles.at(0));
    EXPECT_TRUE(stored.filter.enabled);
    EXPECT_TRUE(stored.filter.has_players && stored.filter.password_free && stored.filter.version_compatible);
    EXPECT_EQ(stored.filter.ping_limit, 2);

    // Only the main switch is turned off here. The single controls stay set, and all five rows
    // must come back regardless.
    click(window.filter_on_box);
    harness.frame();
    EXPECT_EQ(shown_names().size(), 5u) << "switched off, the filter hides nothing";
}

TEST_F(ServerBrowserWindowTest, AFavouritesSearchKeepsTheRecentlySeenAndForgetsTheLongDead)
{
    // Taken before the search runs, so the last_seen written for an answering favourite can be
    // compared as equal or later.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const int32_t tries = config::settings::server_list.iDeadFavoritesPurgeTries;
    // Recent is already over the permitted number of misses but was seen a minute ago, which shows
    // that misses alone do not remove a favourite.
    network::ServerEntry recent = browser_server("10.2.0.1", 7240, "Recent");
    recent.missed = tries + 1;
    recent.last_seen = now - 60;
    // Dead reaches the limit with its stored misses, and this search adds one more. It was also
    // last seen 60 seconds longer ago than the purge time allows, so both conditions for
    // forgetting it hold.
    network::ServerEntry dead = browser_server("10.2.0.2", 7240, "Dead");
    dead.missed = tries;
    dead.last_seen = now - config::settings::server_list.iDeadFavoritesPurgeTime - 60;
    network::ServerEntry found = browser_server("10.2.0.3", 7240, "Found");
    found.missed = 3;
    store_favourites(profile(), {recent, dead, found});
    ServerBrowserChoices stored;
    stored.source = ServerListSource::favourites;
    store_browser_choices(profile(), stored);

    // Only the third favourite answers, under a new name. The stranger checks that a server
    // outside the stored favourites is not listed even when the search returns it.
    network::ServerEntry answer = browser_server("10.2.0.3", 7240, "Found again");
    network::ServerEntry stranger = browser_server("10.2.0.9", 7240, "Not a favourite");
    open_with({answer, stranger});
    // The search is given each favourite as address:port, in the order stored, including the one
    // that is about to be forgotten.
    ASSERT_EQ(searched_addresses, (std::vector<std::string>{"10.2.0.1:7240", "10.2.0.2:7240", "10.2.0.3:7240"}));
    EXPECT_EQ(shown_names(), std::vector<std::string>{"Found again"}) << "only favourites stay listed";

    // Recent did not answer, so its count rises from tries + 1 to tries + 2. The server that
    // answered takes over the new name, its 3 misses go back to 0 and its last_seen is renewed.
    const std::vector<network::ServerEntry> kept = read_favourites(profiles_on_disk().profiles.at(0));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].server_name, "Recent");
    EXPECT_EQ(kept[0].missed, tries + 2);
    EXPECT_EQ(kept[1].server_name, "Found again");
    EXPECT_EQ(kept[1].missed, 0);
    EXPECT_GE(kept[1].last_seen, now);
}

TEST_F(ServerBrowserWindowTest, RemovingAFavouriteTakesEveryEntryOfItsAddressAndPort)
{
    const network::ServerEntry first = browser_server("10.3.0.1", 7240, "Twice");
    const network::ServerEntry second = browser_server("10.3.0.1", 7240, "Twice again");
    const network::ServerEntry other_port = browser_server("10.3.0.1", 7241, "Other port");
    const network::ServerEntry other_host = browser_server("10.3.0.2", 7240, "Other host");
    store_favourites(profile(), {first, other_port, second, other_host});
    ServerBrowserChoices stored;
    stored.source = ServerListSource::favourites;
    store_browser_choices(profile(), stored);
    open_with({first, other_port, other_host});
    ServerBrowserWindow& window = browser();
    ASSERT_NE(window.selected_server(), nullptr) << "the first row is selected";
    ASSERT_EQ(window.selected_server()->server_name, "Twice");
    click(window.remove_favourite_button);

    // The survivors keep their order, both in the file and in the table.
    const std::vector<network::ServerEntry> kept = read_favourites(profiles_on_disk().profiles.at(0));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].server_name, "Other port");
    EXPECT_EQ(kept[1].server_name, "Other host");
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"Other port", "Other host"}));
}

TEST_F(ServerBrowserWindowTest, AddingAFavouriteStoresTheSelectedServerSeenNow)
{
    // No source is stored for this profile, so the browser opens on its default, where the add
    // button is visible. browser_server() leaves last_seen unset, so the positive time checked
    // below has to come from the browser.
    open_with({browser_server("10.4.0.1", 7300, "Keep me")});
    click(browser().add_favourite_button);
    const std::vector<network::ServerEntry> kept = read_favourites(profiles_on_disk().profiles.at(0));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].address, "10.4.0.1");
    EXPECT_EQ(kept[0].port, 7300);
    EXPECT_EQ(kept[0].missed, 0);
    EXPECT_GT(kept[0].last_seen, 0);
}

// What connect asks before it connects, by the server's module and versions.
TEST_F(ServerBrowserWindowTest, JoiningAnotherModuleOrVersionAsksFirst)
{
    // A folder with an empty module.ini is enough for Elsewhere to count as installed, while
    // Missing has no folder at all. Modules are looked up below the working folder, which is why
    // it is moved to the temporary home and put back at the end.
    home.write_file("Modules/Elsewhere/module.ini", "");
    const std::string working_folder = platform::get_working_folder();
    ASSERT_TRUE(platform::set_working_folder(home.path()));
    struct Case {
        const char* module;
        int32_t multiplayer_version;
        int32_t module_version;
        ServerJoinQuestion question;
        const char* text;
        const char* page;  // opened on yes; null: none
    };
    const Case cases[] = {
        {"Elsewhere", 1157, 2, ServerJoinQuestion::switch_module, "The server runs the module Elsewhere. Switch to it?",
         nullptr},
        {"Missing", 1157, 2, ServerJoinQuestion::module_page,
         "The server runs the module Missing, which is not installed. Open its download page?",
         "http://www.zynthar2.example/tv_kaldrin_download_module.html"},
        {"Sample", 1157, 4, ServerJoinQuestion::module_page,
         "The server runs version 0.0.0.4 of this module, newer than yours (0.0.0.3). Open the module's download "
         "page?",
         "http://www.zynthar2.example/tv_kaldrin_download_module.html"},
        {"Sample", 1157, 1, ServerJoinQuestion::module_page,
         "The server runs version 0.0.0.1 of this module, older than yours (0.0.0.3). Open the module's download "
         "page?",
         "http://www.zynthar2.example/tv_kaldrin_download_module.html"},
        {"Sample", 1150, 2, ServerJoinQuestion::game_page,
         "The server runs version 1.1.5.0 of the game, older than yours (1.1.7.4). Open the game's download page?",
         "http://www.zynthar2.example/download.html"},
        {"Sample", 1180, 2, ServerJoinQuestion::game_page,
         "The server runs version 1.1.8.0 of the game, newer than yours (1.1.7.4). Open the game's download page?",
         "http://www.zynthar2.example/download.html"},
    };
    for (const Case& c : cases) {
        network::ServerEntry server = browser_server("10.5.0.1", 7240, c.module);
        server.module_name = c.module;
        server.multiplayer_version = c.multiplayer_version;
        server.module_version = c.module_version;
        opened_pages.clear();
        open_with({server});
        click(browser().connect_button);
        EXPECT_EQ(browser().question, c.question) << c.module << " " << c.module_version;
        MessageWindow* message = top_message();
        ASSERT_NE(message, nullptr) << c.text;
        ASSERT_NE(harness.find_text(c.text), nullptr) << c.text;
        if (c.page == nullptr) {
            // The buttons are found by their text key, so the test does not depend on the wording.
            // The module switch is only answered with "no", because a "yes" would request a
            // restart of the game.
            click(harness.find_text(ui::text_by_key(core::EngineString("ui_no")).c_str()));
            harness.frame();
            EXPECT_FALSE(core::game_context().restart_requested) << "no means no switch";
        } else {
            click(harness.find_text(ui::text_by_key(core::EngineString("ui_yes")).c_str()));
            harness.frame();
            EXPECT_EQ(opened_pages, std::vector<std::string>{c.page}) << c.text;
        }
        EXPECT_EQ(browser().join_state, ServerJoinState::idle) << "nothing is connected to";
        // Empties the stack so the next case opens the browser afresh, with no message box left on
        // top of it.
        while (!ui::window_stack().ids().empty())
            ui::window_stack().pop();
    }
    EXPECT_TRUE(platform::set_working_folder(working_folder));
}

TEST_F(ServerBrowserWindowTest, ARowClickedTwiceJoinsItsServerAsConnectDoes)
{
    network::ServerEntry other = browser_server("10.6.0.1", 7240, "Elsewhere");
    other.module_name = "Missing";
    open_with({other});
    const ui::TableRow& row = *browser().servers_table->rows.at(0);
    const core::Vec2 middle = row.position + (row.extent_min + row.extent_max) * 0.5f;
    // Both clicks go straight to the harness at the same point, without the extra frame that
    // click() would put between them.
    harness.click(middle);
    EXPECT_EQ(browser().question, ServerJoinQuestion::none) << "one click only selects";
    harness.click(middle);
    harness.frame();
    EXPECT_EQ(browser().question, ServerJoinQuestion::module_page) << "the second click joins";
}

// Connect to a port of 127.0.0.1 where nobody answers: the connection
// times out and the browser tells so in a message box.
TEST_F(ServerBrowserWindowTest, AConnectionNobodyAnswersEndsInTheUnableToConnectBox)
{
    // Port 0 lets the system choose a free port. The socket is held open but never read, so the
    // port stays taken and nothing can answer on it; it must live until the end of the test.
    std::unique_ptr<platform::UdpSocket> silent = platform::UdpSocket::open(
        platform::NetAddress{platform::kLoopbackIpv4, 0});
    ASSERT_NE(silent, nullptr);
    open_with({browser_server("127.0.0.1", silent->local_address().port, "Silent")});
    click(browser().connect_button);
    EXPECT_EQ(browser().join_state, ServerJoinState::connecting);
    network::NetworkManager& manager = network::network_manager();
    // Each turn runs the network's receiving side, then the windows, then its sending side, as the
    // timeout can only reach the browser while both are being driven. The loop ends at the first
    // message box or at the frame limit.
    for (int32_t frame = 0; frame < kBrowserConnectFrames && top_message() == nullptr; ++frame) {
        manager.tick_frame();
        harness.frame();
        manager.send_frame();
        platform::sleep_milliseconds(kBrowserConnectPauseMs);
    }
    // Comes before the ASSERT, which would otherwise leave the test with the network threads still
    // running.
    manager.stop_threads();
    ASSERT_NE(top_message(), nullptr) << "no message box after the connection failed";
    harness.frame();
    EXPECT_NE(harness.find_text(ui::text_by_key(core::EngineString("ui_unable_to_connect_to_server")).c_str()),
              nullptr);
    EXPECT_EQ(browser().join_state, ServerJoinState::idle);
}

}  // namespace
}  // namespace zyn::windows
