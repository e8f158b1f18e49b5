// The multiplayer tab through the real window stack and UI manager: the
// switches and the kill-message combo write their [Messages] keys in the
// frame of the click, the randomize switch decides whether the client binds
// port 0 or its own port (and whether that port can be edited), and the port
// boxes' arrows change the ports the next client and server bind.

#include "windows/options/multiplayer_options_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "network/network_manager.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/number_box.h"
#include "windows/options/options_tabs_fixture.h"

namespace zyn::windows {

namespace {

namespace ms = config::settings;

class MultiplayerOptionsWindowTest : public OptionsTabsTest {
protected:
    static constexpr int32_t kMultiplayerTab = ui::window_slot(ui::WindowId::multiplayer_options);

    // The base SetUp fills the shared window stack with the message window, the return windows and
    // the video, sound and input tabs, but not this tab, so it is added afterwards. No TearDown is
    // needed here, because the base one deletes the stack's game windows.
    void SetUp() override
    {
        OptionsTabsTest::SetUp();
        ui::window_stack().register_window(ui::WindowId::multiplayer_options,
                                           std::make_unique<MultiplayerOptionsWindow>());
    }
    // Sets the main menu as the window to return to. Read the widget pointers from the returned
    // tab after each call instead of keeping them across openings.
    MultiplayerOptionsWindow& open_multiplayer()
    {
        return open_tab<MultiplayerOptionsWindow>(kMultiplayerTab, kMainMenu);
    }

private:
    // The base fixture guards neither the messages nor the network section, so these two do. As
    // members they are built before SetUp and destroyed after TearDown, which spans all the writes
    // a test makes.
    test_support::SettingsGuard<ms::MessagesSettings> m_messages{ms::messages};
    test_support::SettingsGuard<ms::NetworkSettings> m_network{ms::network};
};

struct MultiplayerSwitchCase {
    const char* what;
    // A pointer to a member that is itself a pointer: `tab.*c.box` reads the check box the tab
    // holds at that moment, so the static table needs no tab to exist.
    ui::CheckBox* MultiplayerOptionsWindow::*box;
    bool ms::MessagesSettings::*key;
};

const MultiplayerSwitchCase kMultiplayerSwitchCases[] = {
    {"chat", &MultiplayerOptionsWindow::chat_check, &ms::MessagesSettings::bShowMultiplayerChat},
    {"team chat", &MultiplayerOptionsWindow::team_chat_check, &ms::MessagesSettings::bShowMultiplayerTeamChat},
};

}  // namespace

TEST_F(MultiplayerOptionsWindowTest, EachChatSwitchShowsAndWritesItsKeyInTheFrameOfTheClick)
{
    for (const MultiplayerSwitchCase& c : kMultiplayerSwitchCases) {
        for (const bool start : {false, true}) {
            // The key is set before the tab opens, because the next check expects the box to show
            // it from the start. Trying both values proves the box reads the key instead of having
            // a fixed state.
            ms::messages.*c.key = start;
            MultiplayerOptionsWindow& tab = open_multiplayer();
            ui::CheckBox* box = tab.*c.box;
            ASSERT_NE(box, nullptr) << c.what;
            EXPECT_EQ(box->get_bool_value(), start) << c.what << " shown";
            click_box(*box);
            // No further frame is run between the click and this check, so a write put off to a
            // later frame or to Done would fail.
            EXPECT_EQ(ms::messages.*c.key, !start) << c.what << " written";
        }
    }
}

TEST_F(MultiplayerOptionsWindowTest, TheKillMessagesComboOffersFiveChoicesAndWritesTheChosenOne)
{
    ms::messages.iMultiplayerKills = 2;
    MultiplayerOptionsWindow& tab = open_multiplayer();
    ASSERT_NE(tab.kills_combo, nullptr);
    // Stops the test here on a shorter list, since items[4] is read next.
    ASSERT_EQ(tab.kills_combo->items.size(), 5u);
    EXPECT_STREQ(tab.kills_combo->items[4].c_str(), "Own kills and player deaths");
    EXPECT_EQ(tab.kills_combo->get_int_value(), 2);
    // Item 4 is the last index and 0 the first, and the key takes the index unchanged: 2 at the
    // start, then 4, then 0.
    choose_item(*tab.kills_combo, 4);
    EXPECT_EQ(ms::messages.iMultiplayerKills, 4);
    choose_item(*tab.kills_combo, 0);
    EXPECT_EQ(ms::messages.iMultiplayerKills, 0);
}

TEST_F(MultiplayerOptionsWindowTest, RandomizeDisablesTheClientPortAndBindsPortZeroAndClearingItRestoresThePort)
{
    ms::network.bAutoSelectClientPort = false;
    ms::network.iClientPort = 7301;
    MultiplayerOptionsWindow& tab = open_multiplayer();
    ASSERT_NE(tab.randomize_check, nullptr);
    ASSERT_NE(tab.client_port_box, nullptr);
    EXPECT_FALSE(tab.randomize_check->get_bool_value());
    EXPECT_FALSE(tab.client_port_box->is_disabled());
    EXPECT_EQ(tab.client_port_box->get_int_value(), 7301);
    EXPECT_EQ(network::client_bind_port(), 7301);

    click_box(*tab.randomize_check);
    EXPECT_TRUE(ms::network.bAutoSelectClientPort);
    EXPECT_TRUE(tab.client_port_box->is_disabled());
    EXPECT_EQ(network::client_bind_port(), 0) << "a randomized client lets the system pick its port";
    // The click leaves the stored port alone and only the bind result changes. That is what lets
    // the second click bring back 7301 without anyone typing it again.
    EXPECT_EQ(ms::network.iClientPort, 7301) << "the client's own port is kept";

    click_box(*tab.randomize_check);
    EXPECT_FALSE(ms::network.bAutoSelectClientPort);
    EXPECT_FALSE(tab.client_port_box->is_disabled());
    EXPECT_EQ(network::client_bind_port(), 7301);

    // Reopened while randomized, the box opens disabled.
    click_box(*tab.randomize_check);
    // The third click left the switch on. This opening therefore has to disable the box from the
    // setting, with no click on the switch to do it.
    MultiplayerOptionsWindow& again = open_multiplayer();
    EXPECT_TRUE(again.randomize_check->get_bool_value());
    EXPECT_TRUE(again.client_port_box->is_disabled());
}

TEST_F(MultiplayerOptionsWindowTest, ThePortArrowsChangeThePortsTheNextClientAndServerBind)
{
    // The switch must be off here: with it on, the client box is disabled and client_bind_port
    // gives 0, whatever the arrows do.
    ms::network.bAutoSelectClientPort = false;
    ms::network.iClientPort = 7301;
    ms::network.iServerPort = 7240;
    MultiplayerOptionsWindow& tab = open_multiplayer();
    ASSERT_NE(tab.server_port_box, nullptr);
    EXPECT_EQ(tab.server_port_box->get_int_value(), 7240);
    ASSERT_NE(tab.client_port_box->up_arrow, nullptr);
    ASSERT_NE(tab.server_port_box->down_arrow, nullptr);
    // One click is one step. The client goes up from 7301 to 7302 and the server down from 7240 to
    // 7239, so swapped boxes or swapped arrows would show.
    click(*tab.client_port_box->up_arrow);
    EXPECT_EQ(ms::network.iClientPort, 7302);
    EXPECT_EQ(network::client_bind_port(), 7302);
    click(*tab.server_port_box->down_arrow);
    EXPECT_EQ(ms::network.iServerPort, 7239);
    EXPECT_EQ(network::server_bind_port(), 7239);
}

}  // namespace zyn::windows
