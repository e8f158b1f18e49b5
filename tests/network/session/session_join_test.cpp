// The join between a listen server and its clients: join request, join
// reply, mission_ready and player_joined, over UDP on 127.0.0.1 with the
// network threads running and over the in-memory link; and the refusals,
// each of which the client reports as its status.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/context/script_registers.h"
#include "core/files/text_file_reader.h"
#include "network/session/network_session_parts.h"
#include "network/session_world.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "script/records/mission_template.h"
#include "support/seam_guard.h"
#include "support/temp_home.h"
#include "support/test_statements.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {
namespace {

constexpr int32_t kPlacedAgents = 2;

class SessionJoinTest : public wire::NetworkClockTest, public ::testing::WithParamInterface<WorldTransport> {
protected:
    FixtureSites sites;
};

// Everything both clients should know once they joined: their own slot,
// the host and the other player by name, the mission they loaded.
void expect_joined_view(WorldClient& client, const char* own_name, const char* other_name, int32_t other_slot)
{
    std::lock_guard<std::recursive_mutex> hold(client.session->lock());
    const wire::PeerTable& peers = client.session->peers();
    const int32_t own = peers.local_player_index;
    ASSERT_GT(own, 0);
    EXPECT_TRUE(peers.peer_at(own).joined);
    EXPECT_EQ(peers.peer_at(own).name, own_name);
    EXPECT_EQ(peers.peer_at(0).name, "Host") << "player 0 is the host";
    EXPECT_EQ(peers.peer_at(0).state, wire::PeerState::connecting) << "slot 0 stays the server's connection";
    EXPECT_EQ(peers.peer_at(other_slot).name, other_name);
    EXPECT_EQ(peers.peer_at(other_slot).state, wire::PeerState::connected);
    EXPECT_EQ(client.side().count(Told::Kind::started), 1) << "the announced mission started";
    EXPECT_EQ(client.session->team_record(0).faction, 1);
    EXPECT_EQ(client.session->team_record(1).faction, 2);
}

TEST_P(SessionJoinTest, TwoClientsJoinAListenServer)
{
    SessionWorld world(GetParam());
    for (int32_t agent = 0; agent < kPlacedAgents; ++agent)
        world.place_agent(agent, core::Vec3(3.0f * static_cast<float>(agent), 4.0f, 0.0f));
    world.start_server();
    const int32_t alice = world.add_client("Alice");
    const int32_t bob = world.add_client("Bob");
    ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined() && world.client(bob).has_joined(); }));
    const int32_t alice_slot = world.server_slot_of(alice);
    const int32_t bob_slot = world.server_slot_of(bob);
    ASSERT_GT(alice_slot, 0);
    ASSERT_GT(bob_slot, 0);
    EXPECT_EQ(world.client(alice).local_slot(), alice_slot) << "the join reply named the server's slot";
    // The other's player_joined follows its mission_ready.
    ASSERT_TRUE(world.run_until([&] {
        std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
        return world.client(alice).session->peers().peer_at(bob_slot).name == core::EngineString("Bob");
    }));
    world.run_until([] { return false; }, 10);

    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        const wire::PeerTable& peers = world.server->peers();
        for (int32_t slot : {alice_slot, bob_slot}) {
            EXPECT_EQ(peers.peer_at(slot).state, wire::PeerState::connected) << slot;
            EXPECT_TRUE(peers.peer_at(slot).joined) << "its mission_ready matched";
            EXPECT_TRUE(peers.peer_at(slot).proven) << "it acknowledged the server's packets";
            EXPECT_EQ(peers.peer_at(slot).version, kBuildNumber);
        }
        EXPECT_EQ(peers.peer_at(alice_slot).name, "Alice");
        EXPECT_EQ(peers.peer_at(bob_slot).name, "Bob");
    }
    EXPECT_EQ(world.server_side().count(Told::Kind::joined), 3) << "the host and both clients";
    EXPECT_EQ(world.server_side().count(Told::Kind::full_state), 2);
    // The full state carried the server mission's agents to each of them.
    for (int32_t client : {alice, bob}) {
        const std::vector<int32_t> types = server_event_types(world.client(client).side());
        EXPECT_EQ(std::count(types.begin(), types.end(), static_cast<int32_t>(ServerEvent::agent_spawn)), kPlacedAgents)
            << client;
    }
    expect_joined_view(world.client(alice), "Alice", "Bob", bob_slot);
    expect_joined_view(world.client(bob), "Bob", "Alice", alice_slot);
}

// A hosted game whose panel chose no faction for a team runs with faction
// -1 there. The client sends back the factions it was told in mission_ready;
// they must match the server's for the server to take the player in, send
// it the battle and run the mission's player-joined triggers for it.
TEST_P(SessionJoinTest, APlayerJoinsAServerWhoseTeamsHaveNoFaction)
{
    constexpr int32_t kNoFaction = -1;
    constexpr int32_t kHighestFaction = 5;  // of the world's six
    const std::array<std::array<int32_t, 2>, 3> cases = {{
        {kNoFaction, kNoFaction},
        {kHighestFaction, kNoFaction},
        {kNoFaction, 0},
    }};
    for (const std::array<int32_t, 2>& factions : cases) {
        SCOPED_TRACE(testing::Message() << "factions " << factions[0] << ", " << factions[1]);
        SessionWorld world(GetParam());
        for (int32_t agent = 0; agent < kPlacedAgents; ++agent)
            world.place_agent(agent, core::Vec3(3.0f * static_cast<float>(agent), 4.0f, 0.0f));
        MissionDescription hosted = SessionWorld::mission();
        hosted.factions = factions;
        world.start_server(SessionWorld::settings(core::NetworkMode::hosted_server), nullptr, hosted);
        const int32_t alice = world.add_client("Alice");
        const auto spawned = [&] {
            const std::vector<int32_t> types = server_event_types(world.client(alice).side());
            return std::count(types.begin(), types.end(), static_cast<int32_t>(ServerEvent::agent_spawn));
        };
        EXPECT_TRUE(world.run_until([&] { return spawned() == kPlacedAgents; })) << "the battle's agents reached her";
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            const int32_t slot = world.server_slot_of(alice);
            ASSERT_GT(slot, 0);
            EXPECT_TRUE(world.server->peers().peer_at(slot).joined) << "her mission_ready matched";
        }
        EXPECT_EQ(world.server_side().count(Told::Kind::joined), 2) << "the host and Alice";
        EXPECT_EQ(world.server_side().count(Told::Kind::full_state), 1);
        EXPECT_EQ(world.client(alice).session->announced_mission().factions, factions);
    }
}

// As many clients as the server has slots ask to join in the same frame, as
// after a server's restart. Only half the table may wait unproven, so the
// later half gets no answer at first and asks again; the first half,
// answered and sending every 0.1 s as a joining client does, keeps its slots
// meanwhile, and every client gets in, none stranded by a slot given away.
TEST_F(SessionJoinTest, AFullTableOfClientsAskingAtOnceAllJoin)
{
    constexpr int32_t kClients = kWorldPlayerLimit - 1;  // and the host's slot
    SessionWorld world(WorldTransport::memory);
    world.start_server();
    world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
    std::vector<int32_t> clients;
    for (int32_t i = 0; i < kClients; ++i)
        clients.push_back(world.add_client(("Player" + std::to_string(i)).c_str()));
    const auto all_joined = [&] {
        return std::all_of(clients.begin(), clients.end(), [&](int32_t c) { return world.client(c).has_joined(); });
    };
    EXPECT_TRUE(world.run_until(all_joined, 600));
    for (int32_t c : clients) {
        EXPECT_TRUE(world.client(c).has_joined()) << "client " << c;
        EXPECT_TRUE(world.client(c).session->is_running()) << "client " << c;
        EXPECT_FALSE(was_told_status(world.client(c).side(), kStatusConnectionLost)) << "client " << c;
    }
}

// The server's mission hears of every player who joins it, the host first:
// its template's player-joined triggers run with the player's slot.
TEST_F(SessionJoinTest, EachJoiningPlayerRunsTheMissionsPlayerJoinedTriggers)
{
    constexpr int32_t kPlayerJoinedCode = -15;
    DuelTemplate duel;
    ASSERT_EQ(script::mission_template_count(), 1);
    // The trigger of another event code stays silent.
    duel.add_trigger(kPlayerJoinedCode, 1);
    duel.add_trigger(kPlayerJoinedCode - 1, 2);
    TriggeredPlayers operations;
    test_support::SeamGuard<script::OperationExecutor> running{script::operation_executor_seam(), &operations};

    SessionWorld world(WorldTransport::memory);
    world.server_mission.template_no = 0;
    world.start_server();
    const int32_t alice = world.add_client("Alice");
    const int32_t bob = world.add_client("Bob");
    ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined() && world.client(bob).has_joined(); }));
    world.run_until([] { return false; }, 10);
    const std::vector<int64_t> expected = {0, world.server_slot_of(alice), world.server_slot_of(bob)};
    EXPECT_EQ(operations.players, expected) << "the host, then each client once";
}

// A server that locks the field of view or names a fast-download address
// tells each joining player so; one that does neither tells nothing.
TEST_F(SessionJoinTest, AJoiningPlayerHearsOfTheFieldOfViewLockAndTheFastDownloadAddress)
{
    struct Case {
        bool lock_fov;
        const char* url;
    };
    const Case cases[] = {{true, "http://maps.example.org/sample"},
                          {false, "http://maps.example.org/sample"},
                          {true, ""},
                          {false, ""}};
    for (const Case& c : cases) {
        SessionWorld world(WorldTransport::memory);
        SessionSettings settings = SessionWorld::settings(core::NetworkMode::hosted_server);
        settings.lock_fov = c.lock_fov;
        settings.fast_download_url = core::EngineString(c.url);
        world.start_server(settings);
        const int32_t alice = world.add_client("Alice");
        ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined(); })) << c.lock_fov << " " << c.url;
        world.run_until([] { return false; }, 10);
        std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
        const ServerOffers& offers = world.client(alice).session->server_offers();
        EXPECT_EQ(offers.fov_locked, c.lock_fov) << c.url;
        EXPECT_EQ(offers.fov_low, c.lock_fov ? 75.0f : 0.0f) << c.url;
        EXPECT_EQ(offers.fov_high, c.lock_fov ? 75.0f : 0.0f) << c.url;
        EXPECT_EQ(offers.fast_download, *c.url != '\0') << c.lock_fov;
        EXPECT_EQ(offers.fast_download_url, c.url) << c.lock_fov;
        EXPECT_TRUE(world.client(alice).session->is_running()) << "the offers leave the join whole";
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, SessionJoinTest, ::testing::Values(WorldTransport::memory, WorldTransport::udp),
                         [](const ::testing::TestParamInfo<WorldTransport>& info) {
                             return info.param == WorldTransport::memory ? "MemoryLink" : "Udp";
                         });

}  // namespace
}  // namespace zyn::network
