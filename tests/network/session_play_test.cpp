// A running game between a listen server and two clients: replicated agent
// values reach the clients but a client's own agent's position never goes
// back to it; events flow both ways; a silent client is removed after 20 s;
// a kicked client ends with status 12.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "network/network_clock_fixture.h"
#include "network/session_world.h"

namespace zyn::network {
namespace {

using Kind = RecordingNetworkGame::Told::Kind;

// Indices into an agent's row of replicated fields. A vector set on an agent is read back at index
// 0, and the integer used below at index 4.
constexpr int32_t kPositionField = 0;
constexpr int32_t kActionField = 4;

// Fields from index 3 on start at the row's defaults. The first three keep whatever AgentSnapshot
// gives them, and the place is passed in position instead.
AgentSnapshot live_agent(float x, float y)
{
    AgentSnapshot agent;
    agent.live = true;
    agent.alive = true;
    agent.position = Vec3(x, y, 0.0f);
    for (int32_t field = 3; field < kAgentFieldCount; ++field) agent.fields[field] = default_value(ReplicationRow::agents, field).integer;
    return agent;
}

// Each test body starts with both players joined. Two numberings are in play: alice and bob index
// the world's clients, while alice_slot and bob_slot index the peer tables, so world.client()
// takes the former and peer_at(), kick() and send_event() the latter.
class SessionPlayTest : public NetworkClockTest {
protected:
    void SetUp() override
    {
        NetworkClockTest::SetUp();
        world.start_server();
        world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
        alice = world.add_client("Alice");
        bob = world.add_client("Bob");
        // A failure here returns from SetUp with both slots still -1, and gtest then skips the
        // test body, so no test uses a slot of -1.
        ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined() && world.client(bob).has_joined(); }));
        alice_slot = world.server_slot_of(alice);
        bob_slot = world.server_slot_of(bob);
        // The condition never holds, so the call uses up its whole budget of 10 frames. The tests
        // use the same idiom wherever they need time to pass rather than an event to happen.
        world.run_until([] { return false; }, 10);
    }

    // Declared before the world, so it is built first and destroyed last.
    FixtureSites sites;
    SessionWorld world{WorldTransport::memory};
    int32_t alice = -1;
    int32_t bob = -1;
    int32_t alice_slot = -1;
    int32_t bob_slot = -1;
};

bool near(const Vec3& a, const Vec3& b) { return std::fabs(a.x - b.x) < 0.011f && std::fabs(a.y - b.y) < 0.011f && std::fabs(a.z - b.z) < 0.011f; }

TEST_F(SessionPlayTest, AnAgentsPositionReachesTheOthersButNeverItsOwnPlayer)
{
    // Agent 0 is Alice's, agent 1 Bob's, agent 2 nobody's.
    world.server_game.agents = {live_agent(10.0f, 10.0f), live_agent(12.0f, 10.0f), live_agent(14.0f, 10.0f)};
    world.server->set_player_agent(alice_slot, 0);
    world.server->set_player_agent(bob_slot, 1);
    const Vec3 moves[] = {Vec3(0.5f, 0.25f, 0.0f), Vec3(1.75f, -0.125f, 0.5f)};
    // The second offset differs on all three axes, so a client still holding the first one fails
    // the comparison.
    for (const Vec3& offset : moves) {
        for (int32_t agent = 0; agent < 3; ++agent) world.server->set_replicated_vector(agent, offset);
        world.server->set_replicated_int(0, kActionField, 55);
        world.run_until([] { return false; }, 12);
        for (int32_t agent = 0; agent < 3; ++agent) {
            const bool alices = agent == 0;
            const bool bobs = agent == 1;
            // The recorded values pile up over both rounds. An empty list therefore means that
            // nothing has arrived since the start, and back() is the latest arrival.
            const std::vector<ReplicatedAgentValue> at_alice = world.client(alice).game->agent_values(agent, kPositionField);
            const std::vector<ReplicatedAgentValue> at_bob = world.client(bob).game->agent_values(agent, kPositionField);
            if (alices) {
                EXPECT_TRUE(at_alice.empty()) << "Alice's own agent's position never goes to Alice";
            } else {
                // Has to be an ASSERT: back() on an empty vector further down would be undefined.
                ASSERT_FALSE(at_alice.empty()) << agent;
            }
            if (bobs) {
                EXPECT_TRUE(at_bob.empty()) << "nor Bob's to Bob";
            } else {
                ASSERT_FALSE(at_bob.empty()) << agent;
            }
            if (!alices) {
                EXPECT_TRUE(near(at_alice.back().vector, offset)) << agent;
            }
            if (!bobs) {
                EXPECT_TRUE(near(at_bob.back().vector, offset)) << agent;
            }
        }
    }
    // A field that goes to an agent's own player too.
    ASSERT_FALSE(world.client(alice).game->agent_values(0, kActionField).empty());
    // Alice gets this field of agent 0 although its position is withheld from her, so the
    // exclusion goes by field and not by agent.
    EXPECT_EQ(world.client(alice).game->agent_values(0, kActionField).back().integer, 55);
    EXPECT_EQ(world.client(bob).game->agent_values(0, kActionField).back().integer, 55);
    // Each change travelled about once: nothing is resent once acknowledged.
    EXPECT_LE(world.client(bob).game->agent_values(0, kPositionField).size(), 4u);
}

TEST_F(SessionPlayTest, PlayerScoresAndPingsReachEveryClient)
{
    {
        // The peer table is touched only under the session's lock, and the block releases it
        // before the frames run.
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        // One score is negative and the other too large for a byte, so both sign and width must
        // survive the trip.
        world.server->peers().peer_at(alice_slot).score = -37;
        world.server->peers().peer_at(bob_slot).score = 1200;
    }
    world.run_until([] { return false; }, 10);
    for (int32_t client : {alice, bob}) {
        std::lock_guard<std::recursive_mutex> hold(world.client(client).session->lock());
        const PeerTable& peers = world.client(client).session->peers();
        // Clients number the players as the server does, so a server slot is valid in a client's
        // table.
        EXPECT_EQ(peers.peer_at(alice_slot).score, -37) << client;
        EXPECT_EQ(peers.peer_at(bob_slot).score, 1200) << client;
    }
}

TEST_F(SessionPlayTest, EventsFlowBothWays)
{
    EventValues chat;
    chat.type = static_cast<uint16_t>(ClientEvent::chat);
    chat.text = "hello all";
    NetworkEvent to_server;
    ASSERT_TRUE(build_event_from_values(EventDirection::client_to_server, chat, world.server->settings().events, to_server));
    world.client(alice).session->send_to_server(to_server);

    EventValues leap;
    leap.type = static_cast<uint16_t>(ServerEvent::agent_leap);
    leap.add_int(2);
    NetworkEvent to_clients;
    ASSERT_TRUE(build_event_from_values(EventDirection::server_to_client, leap, world.server->settings().events, to_clients));
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        // Queued for Bob's slot alone, which is why Alice's count must be 0 at the end.
        world.server->peers().send_event(bob_slot, to_clients);
    }
    world.run_until([] { return false; }, 10);

    int32_t chats = 0;
    for (const RecordingNetworkGame::Told& told : world.server_game.told()) {
        if (told.kind != Kind::client_event || told.value != static_cast<int32_t>(ClientEvent::chat)) continue;
        ++chats;
        // The server names the sender by slot, not by the client's index in the world.
        EXPECT_EQ(told.player, alice_slot);
        EXPECT_EQ(told.event.text, "hello all");
    }
    // Exactly one, so a lost chat and a repeated one both fail.
    EXPECT_EQ(chats, 1);
    const std::vector<int32_t> at_bob = world.client(bob).game->server_event_types();
    EXPECT_EQ(std::count(at_bob.begin(), at_bob.end(), static_cast<int32_t>(ServerEvent::agent_leap)), 1);
    const std::vector<int32_t> at_alice = world.client(alice).game->server_event_types();
    EXPECT_EQ(std::count(at_alice.begin(), at_alice.end(), static_cast<int32_t>(ServerEvent::agent_leap)), 0);
}

TEST_F(SessionPlayTest, ASilentClientIsRemovedAfterTwentySeconds)
{
    world.client(alice).silent = true;
    // Takes the lock anew on each call, so it is not held while frames run between two checks.
    const auto alice_in_use = [&] {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        return world.server->peers().peer_at(alice_slot).in_use();
    };
    // At 30 frames a second this is 570 frames, or 19 s. The next wait allows 60 more, so the
    // removal must fall between 19 s and 21 s.
    world.run_until([] { return false; }, 19 * 30);
    EXPECT_TRUE(alice_in_use()) << "19 s of silence";
    EXPECT_TRUE(world.run_until([&] { return !alice_in_use(); }, 2 * 30)) << "past 20 s";
    EXPECT_EQ(world.server_game.count(Kind::left), 1);
    // Bob hears of it.
    EXPECT_TRUE(world.run_until([&] {
        // Bob's own table is read here, under his session's lock. It changes only once the news
        // has travelled from the server, hence a wait of its own.
        std::lock_guard<std::recursive_mutex> hold(world.client(bob).session->lock());
        return !world.client(bob).session->peers().peer_at(alice_slot).in_use();
    }, 30));
    EXPECT_TRUE(world.client(bob).has_joined());
}

TEST_F(SessionPlayTest, AKickedClientEndsWithStatus12)
{
    world.server->kick(alice_slot);
    // A status of 0 means the session has not ended, so the first other value is the one checked
    // against 12.
    EXPECT_TRUE(world.run_until([&] { return world.client(alice).session->last_status() != 0; }, 200));
    EXPECT_EQ(world.client(alice).session->last_status(), 12);
    EXPECT_TRUE(world.client(alice).game->was_told_status(12));
    EXPECT_FALSE(world.client(alice).session->is_running());
    // The client's end and the server's release of the slot are separate steps, so the slot gets
    // its own wait.
    EXPECT_TRUE(world.run_until([&] {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        return !world.server->peers().peer_at(alice_slot).in_use();
    }, 200)) << "the server frees the slot";
    // The kick must leave the other player's session untouched.
    EXPECT_EQ(world.client(bob).session->last_status(), 0);
    EXPECT_TRUE(world.client(bob).has_joined());
}

}  // namespace
}  // namespace zyn::network
