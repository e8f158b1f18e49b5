// The program joins a server's battle as a client through the real window
// stack: a start told to join a server (and no server browser) joins it
// from the game-starting window, whose status follows the join; once the
// server has accepted the player, the mission is prepared on the server's
// site and template in client mode, the battle window opens three frames
// later, and the battle ends when the server goes. A server that is not
// there shows the connection error. The server is a session of this
// process on 127.0.0.1 with a mission of its own.

#include "windows/multiplayer/client_join_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "mission/mission.h"
#include "network/join/server_join_request.h"
#include "network/network_manager.h"
#include "network/session/network_session.h"
#include "platform/clock/clock.h"
#include "platform/net/net_address.h"
#include "platform/net/udp_socket.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/records/mission_template.h"
#include "support/window_harness.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/tactical_window.h"
#include "windows/dialogs/message_window.h"
#include "windows/loading/loaded_sample_fixture.h"

namespace zyn::windows {
namespace {

constexpr const char* kJoinTestSite = "scn_sample_battlefield";
constexpr const char* kJoinTestTemplate = "mt_sample_pitched_battle";
constexpr int32_t kJoinTestFrames = 3000;
constexpr int32_t kJoinPlayFrames = 300;  // frames of the battle before the server goes
constexpr int32_t kJoinStartMode = 4;     // the game-starting window's multiplayer game

int32_t join_test_site()
{
    for (int32_t i = 0; i < scene::site_count(); ++i)
        if (scene::find_site(i)->id == kJoinTestSite)
            return i;
    return -1;
}

class ClientJoinFlowTest : public LoadedSampleTest {
protected:
    void SetUp() override
    {
        LoadedSampleTest::SetUp();
        ui::WindowStack& stack = ui::window_stack();
        stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        stack.register_window(ui::WindowId::battle, std::make_unique<TacticalWindow>());
        // No server browser: the game-starting window joins by itself.
        stack.register_window(ui::WindowId::multiplayer_client, nullptr);
        harness = std::make_unique<test_support::WindowHarness>();
        mission::mission_holder().create_mission();
        // A multiplayer start without a server to join reads the records
        // both ends count (the event widths of the join), then waits in the
        // profile window.
        ui::window_stack().prepare_game_starter(kJoinStartMode, ui::window_slot(ui::WindowId::main_menu), 0);
        harness->switch_to(ui::WindowId::game_starter);
        for (int32_t i = 0; i < 20 && ui::window_stack().is_on_top(ui::WindowId::game_starter); ++i)
            harness->frame(1.0f / 60.0f);
        openings.clear();
    }
    void TearDown() override
    {
        harness.reset();
        network::network_manager().stop_threads();
        if (server)
            server->stop(0.0);
        server.reset();
        network::server_join_request() = network::ServerJoinRequest{};
        mission::mission()->clear();
        mission::mission_holder().destroy_mission();
        server_mission.clear();
        LoadedSampleTest::TearDown();
    }

    // A listen server of this process on 127.0.0.1, playing the Sample's battlefield.
    platform::NetAddress start_server()
    {
        network::MissionDescription description;
        description.site = join_test_site();
        description.mission_template = script::find_mission_template_by_id(kJoinTestTemplate);
        description.seed = 7;
        server = std::make_unique<network::NetworkSession>(network::SessionSettings::from_configuration(
                                                               core::NetworkMode::hosted_server),
                                                           &server_mission);
        network::JoinProfile host;
        host.name = "Host";
        auto socket = platform::UdpSocket::open(platform::NetAddress{platform::kLoopbackIpv4, 0});
        EXPECT_TRUE(socket);
        const platform::NetAddress address = socket->local_address();
        EXPECT_TRUE(server->start_server(std::move(socket), host, description, network::SessionThreads::network));
        return address;
    }
    // The start that was told to join the address (the command line's --address).
    void start_told_to_join(const char* address)
    {
        network::ServerJoinRequest& join = network::server_join_request();
        join.join_server_on_start = true;
        join.server_address = address;
        ui::window_stack().prepare_game_starter(kJoinStartMode, ui::window_slot(ui::WindowId::main_menu), 0);
        harness->switch_to(ui::WindowId::game_starter);
    }
    // One program frame: the session's tick, the top window, the session's send; then the server's.
    void frame()
    {
        network::network_manager().tick_frame();
        harness->frame(1.0f / 60.0f);
        network::network_manager().send_frame();
        if (server)
            server->run_frame();
        platform::sleep_milliseconds(1);
    }
    bool opened(ui::WindowId id) const
    {
        return std::any_of(openings.begin(), openings.end(),
                           [&](const Opening& o) { return o.id == ui::window_slot(id); });
    }

    std::unique_ptr<test_support::WindowHarness> harness;
    mission::Mission server_mission;
    std::unique_ptr<network::NetworkSession> server;
};

TEST_F(ClientJoinFlowTest, AClientJoinsTheServersBattleAndLeavesItWithTheServer)
{
    ASSERT_GE(join_test_site(), 0);
    const platform::NetAddress address = start_server();
    char text[platform::kNetAddressTextSize];
    platform::format_net_address(address, text);
    start_told_to_join(text);

    ui::WindowStack& stack = ui::window_stack();
    std::vector<ClientJoinState> states;
    int32_t frames_loading_after_join = 0;
    for (int32_t i = 0; i < kJoinTestFrames && !stack.is_on_top(ui::WindowId::battle); ++i) {
        frame();
        const ClientJoinState state = client_join_flow().state();
        if (state != ClientJoinState::idle && (states.empty() || states.back() != state))
            states.push_back(state);
        if (state == ClientJoinState::loading && mission::mission()->multiplayer_mission)
            ++frames_loading_after_join;
    }
    std::string seen;
    for (const ClientJoinState state : states)
        seen += " " + std::to_string(static_cast<int32_t>(state));
    for (const std::string& line : logged_lines())
        if (line.find("etwork") != std::string::npos || line.find("join") != std::string::npos)
            seen += "\n" + line;
    ASSERT_TRUE(stack.is_on_top(ui::WindowId::battle)) << "the battle window did not open; states:" << seen;
    EXPECT_EQ(client_join_flow().state(), ClientJoinState::playing);
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), ClientJoinState::connecting);
    EXPECT_NE(std::find(states.begin(), states.end(), ClientJoinState::loading), states.end());
    EXPECT_EQ(frames_loading_after_join, ClientJoinFlow::kFramesBeforeBattle)
        << "the battle opens three frames after the mission was prepared";

    // The client plays the server's mission, joined in a slot of its own.
    const mission::Mission& m = *mission::mission();
    EXPECT_TRUE(core::game_context().is_client());
    EXPECT_TRUE(m.multiplayer_mission);
    EXPECT_EQ(m.site, join_test_site());
    EXPECT_EQ(m.template_no, script::find_mission_template_by_id(kJoinTestTemplate));
    ASSERT_NE(m.scene, nullptr);
    {
        network::NetworkSession& client = *network::network_manager().session();
        std::lock_guard<std::recursive_mutex> hold(client.lock());
        EXPECT_GT(client.peers().local_player_index, 0);
    }

    // The battle goes on while the server's does.
    for (int32_t i = 0; i < kJoinPlayFrames; ++i)
        frame();
    ASSERT_TRUE(stack.is_on_top(ui::WindowId::battle)) << "the battle ended while its server played on";

    // The server goes: the client's battle ends with the connection.
    server->stop(0.0);
    for (int32_t i = 0; i < kJoinTestFrames && stack.is_on_top(ui::WindowId::battle); ++i)
        frame();
    EXPECT_FALSE(stack.is_on_top(ui::WindowId::battle)) << "the battle outlived its server";
    EXPECT_TRUE(opened(ui::WindowId::profile));
    EXPECT_EQ(client_join_flow().state(), ClientJoinState::idle);
}

TEST_F(ClientJoinFlowTest, AnAddressThatCannotBeReadFailsWithTheConnectionError)
{
    start_told_to_join("not-an-address");
    ui::WindowStack& stack = ui::window_stack();
    EXPECT_TRUE(stack.is_on_top(ui::WindowId::game_starter) || stack.is_on_top(ui::WindowId::message));
    for (int32_t i = 0; i < 20 && !stack.is_on_top(ui::WindowId::message); ++i)
        frame();
    ASSERT_TRUE(stack.is_on_top(ui::WindowId::message)) << "no connection error was shown";
    EXPECT_FALSE(network::server_join_request().join_server_on_start) << "the join was taken";
    EXPECT_FALSE(stack.is_on_top(ui::WindowId::battle));
}

TEST(ClientAddress, AnAddressIsFourNumbersAndAnOptionalPort)
{
    struct Case {
        const char* text;
        bool read;
        uint16_t port;
    };
    const Case cases[] = {
        {"127.0.0.1", true, 7240},  {"127.0.0.1:7555", true, 7555}, {"10.1.2.3:65535", true, 65535},
        {"127.0.0.1:0", false, 0},  {"127.0.0.1:65536", false, 0},  {"127.0.0.1:", false, 0},
        {"127.0.0.1:7x", false, 0}, {"localhost:7240", false, 0},   {"", false, 0},
        {"1.2.3:7240", false, 0},
    };
    for (const Case& c : cases) {
        ClientAddress address;
        ASSERT_EQ(parse_client_address(c.text, 7240, address), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(address.port, c.port) << c.text;
        }
    }
}

}  // namespace
}  // namespace zyn::windows
