// A running game between a listen server and two clients, over UDP on
// 127.0.0.1 with the network threads and over the in-memory link:
// replicated agent values reach the clients but a client's own agent's
// position never goes back to it; events flow both ways; a kicked client
// ends with status 12; a client whose cable is pulled is removed after 20 s
// of silence; the host's next mission is announced to every player and
// replaces the last.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/random/crt_random.h"
#include "network/session/session_mission_network.h"
#include "network/session_world.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {
namespace {

using Kind = Told::Kind;

constexpr int32_t kPositionField = 0;
constexpr int32_t kActionField = 4;

class SessionPlayTest : public wire::NetworkClockTest, public ::testing::WithParamInterface<WorldTransport> {
protected:
    void SetUp() override
    {
        wire::NetworkClockTest::SetUp();
        world.start_server();
        world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
        alice = world.add_client("Alice");
        bob = world.add_client("Bob");
        ASSERT_TRUE(
            world.run_until([&] { return world.client(alice).has_joined() && world.client(bob).has_joined(); }));
        alice_slot = world.server_slot_of(alice);
        bob_slot = world.server_slot_of(bob);
        world.run_until([] { return false; }, 10);
    }

    FixtureSites sites;
    SessionWorld world{GetParam()};
    int32_t alice = -1;
    int32_t bob = -1;
    int32_t alice_slot = -1;
    int32_t bob_slot = -1;
};

bool near(const core::Vec3& a, const core::Vec3& b)
{
    return std::fabs(a.x - b.x) < 0.011f && std::fabs(a.y - b.y) < 0.011f && std::fabs(a.z - b.z) < 0.011f;
}

TEST_P(SessionPlayTest, AnAgentsPositionReachesTheOthersButNeverItsOwnPlayer)
{
    // Agent 0 is Alice's, agent 1 Bob's, agent 2 nobody's.
    for (int32_t agent = 0; agent < 3; ++agent)
        world.place_agent(agent, core::Vec3(10.0f + 2.0f * static_cast<float>(agent), 10.0f, 0.0f));
    world.server->set_player_agent(alice_slot, 0);
    world.server->set_player_agent(bob_slot, 1);
    const core::Vec3 moves[] = {core::Vec3(0.5f, 0.25f, 0.0f), core::Vec3(1.75f, -0.125f, 0.5f)};
    for (const core::Vec3& offset : moves) {
        for (int32_t agent = 0; agent < 3; ++agent)
            world.server->set_replicated_vector(agent, offset);
        world.server->set_replicated_int(0, kActionField, 55);
        world.run_until([] { return false; }, 12);
        for (int32_t agent = 0; agent < 3; ++agent) {
            const bool alices = agent == 0;
            const bool bobs = agent == 1;
            const std::vector<ReplicatedAgentValue> at_alice = agent_values(world.client(alice).side(), agent,
                                                                            kPositionField);
            const std::vector<ReplicatedAgentValue> at_bob = agent_values(world.client(bob).side(), agent,
                                                                          kPositionField);
            if (alices) {
                EXPECT_TRUE(at_alice.empty()) << "Alice's own agent's position never goes to Alice";
            } else {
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
    ASSERT_FALSE(agent_values(world.client(alice).side(), 0, kActionField).empty());
    EXPECT_EQ(agent_values(world.client(alice).side(), 0, kActionField).back().integer, 55);
    EXPECT_EQ(agent_values(world.client(bob).side(), 0, kActionField).back().integer, 55);
    // Each change travelled about once: nothing is resent once acknowledged.
    EXPECT_LE(agent_values(world.client(bob).side(), 0, kPositionField).size(), 4u);
}

// More changed positions than one packet holds: the first packet carries
// only agents of the nearer half (the nearest are chosen; the section then
// ends where the packet is full), and the rest follow in later packets.
TEST_P(SessionPlayTest, ManyChangedAgentsArriveNearestFirstOverSeveralPackets)
{
    constexpr int32_t kCrowd = 600;
    world.place_agent(0, core::Vec3(0.0f, 0.0f, 0.0f));  // Alice's, looking along +y
    for (int32_t i = 1; i <= kCrowd; ++i) {
        // In front of her, at distances in a shuffled id order.
        const int32_t rank = (i * 257) % kCrowd;
        world.place_agent(i, core::Vec3(static_cast<float>(rank % 7) - 3.0f, 6.0f + static_cast<float>(rank) * 0.5f,
                                        0.0f));
    }
    world.server->set_player_agent(alice_slot, 0);
    for (int32_t agent = 0; agent <= kCrowd; ++agent)
        world.server->set_replicated_vector(agent, core::Vec3(1.0f, 2.0f, 0.0f));

    // Which agents' positions Alice holds.
    const auto arrived = [&] {
        std::vector<bool> held(static_cast<size_t>(kCrowd + 1), false);
        std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
        const std::vector<IncomingEntry>& row = world.client(alice).session->incoming_row(ReplicationRow::agents);
        for (int32_t agent = 0; agent <= kCrowd; ++agent) {
            const size_t index = static_cast<size_t>(agent * kAgentFieldCount);
            held[static_cast<size_t>(agent)] = index < row.size() && row[index].sequence != 0;
        }
        return held;
    };
    const auto count = [](const std::vector<bool>& held) { return std::count(held.begin(), held.end(), true); };
    ASSERT_TRUE(world.run_until([&] { return count(arrived()) > 0; }, 30));
    const std::vector<bool> first = arrived();
    const auto distance = [&](int32_t agent) {
        const core::Vec4& place = world.server_mission.get_agent(agent).position;
        return core::Vec3(place.x, place.y, place.z).length();
    };
    std::vector<float> distances;
    for (int32_t agent = 1; agent <= kCrowd; ++agent)
        distances.push_back(distance(agent));
    std::nth_element(distances.begin(), distances.begin() + kCrowd / 2, distances.end());
    const float median = distances[static_cast<size_t>(kCrowd / 2)];
    EXPECT_LT(count(first), kCrowd / 2) << "one packet holds less than half of them";
    EXPECT_GT(count(first), kCrowd / 10);
    for (int32_t agent = 1; agent <= kCrowd; ++agent) {
        if (first[static_cast<size_t>(agent)]) {
            EXPECT_LT(distance(agent), median) << "agent " << agent << " is in the farther half";
        }
    }
    EXPECT_FALSE(first[0]) << "her own agent's position never goes to her";
    EXPECT_TRUE(world.run_until([&] { return count(arrived()) == kCrowd; }, 60)) << "the rest follow";
    EXPECT_FALSE(arrived()[0]);
}

// Once a client acknowledged the packets that carried the values, the
// server carries none of them again while they do not change: every
// acknowledged entry, of every agent and field, is known as the client's.
// (An entry the acknowledgement missed would stay out of date for the
// server and be carried again whenever a packet has room.) The crowd spans
// two whole words of 64 agents and part of a third.
TEST_P(SessionPlayTest, AcknowledgedValuesAreNotCarriedAgain)
{
    constexpr int32_t kCrowd = 150;
    for (int32_t agent = 0; agent < kCrowd; ++agent) {
        world.place_agent(agent, core::Vec3(static_cast<float>(agent % 13) * 3.0f,
                                            static_cast<float>(agent / 13) * 3.0f, 0.0f));
        world.server->set_replicated_vector(agent, core::Vec3(0.5f, 0.25f * static_cast<float>(agent % 40), 0.0f));
        world.server->set_replicated_float(agent, 6, 0.01f * static_cast<float>(agent));
    }
    // Per client, the packet that last carried each agent entry (0: none yet).
    const auto carried_by = [&](int32_t client) {
        std::lock_guard<std::recursive_mutex> hold(world.client(client).session->lock());
        const std::vector<IncomingEntry>& row = world.client(client).session->incoming_row(ReplicationRow::agents);
        std::vector<uint32_t> sequences;
        for (const IncomingEntry& entry : row)
            sequences.push_back(entry.sequence);
        return sequences;
    };
    const auto positions_arrived = [&](int32_t client) {
        const std::vector<uint32_t> sequences = carried_by(client);
        for (int32_t agent = 0; agent < kCrowd; ++agent) {
            const size_t index = static_cast<size_t>(agent * kAgentRowFields + kPositionField);
            if (index >= sequences.size() || sequences[index] == 0)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(world.run_until([&] { return positions_arrived(alice) && positions_arrived(bob); }, 120));
    world.run_until([] { return false; }, 20);  // the acknowledgements reach the server
    const std::vector<uint32_t> alice_before = carried_by(alice);
    const std::vector<uint32_t> bob_before = carried_by(bob);
    world.run_until([] { return false; }, 30);
    const std::vector<uint32_t> alice_after = carried_by(alice);
    const std::vector<uint32_t> bob_after = carried_by(bob);
    ASSERT_EQ(alice_after.size(), alice_before.size());
    ASSERT_EQ(bob_after.size(), bob_before.size());
    for (size_t index = 0; index < alice_before.size(); ++index) {
        EXPECT_EQ(alice_after[index], alice_before[index])
            << "Alice, agent " << index / kAgentRowFields << " field " << index % kAgentRowFields;
        EXPECT_EQ(bob_after[index], bob_before[index])
            << "Bob, agent " << index / kAgentRowFields << " field " << index % kAgentRowFields;
    }
}

TEST_P(SessionPlayTest, PlayerScoresAndPingsReachEveryClient)
{
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        world.server->peers().peer_at(alice_slot).score = -37;
        world.server->peers().peer_at(bob_slot).score = 1200;
    }
    world.run_until([] { return false; }, 10);
    for (int32_t client : {alice, bob}) {
        std::lock_guard<std::recursive_mutex> hold(world.client(client).session->lock());
        const wire::PeerTable& peers = world.client(client).session->peers();
        EXPECT_EQ(peers.peer_at(alice_slot).score, -37) << client;
        EXPECT_EQ(peers.peer_at(bob_slot).score, 1200) << client;
    }
}

TEST_P(SessionPlayTest, EventsFlowBothWays)
{
    EventValues chat;
    chat.type = static_cast<uint16_t>(ClientEvent::chat);
    chat.text = "hello all";
    wire::NetworkEvent to_server;
    ASSERT_TRUE(
        build_event_from_values(EventDirection::client_to_server, chat, world.server->settings().events, to_server));
    world.client(alice).session->send_to_server(to_server);

    EventValues leap;
    leap.type = static_cast<uint16_t>(ServerEvent::agent_leap);
    leap.add_int(2);
    wire::NetworkEvent to_clients;
    ASSERT_TRUE(
        build_event_from_values(EventDirection::server_to_client, leap, world.server->settings().events, to_clients));
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        world.server->peers().send_event(bob_slot, to_clients);
    }
    world.run_until([] { return false; }, 10);

    int32_t chats = 0;
    for (const Told& told : world.server_side().told()) {
        if (told.kind != Kind::client_event || told.value != static_cast<int32_t>(ClientEvent::chat))
            continue;
        ++chats;
        EXPECT_EQ(told.player, alice_slot);
        EXPECT_EQ(told.event.text, "hello all");
    }
    EXPECT_EQ(chats, 1);
    const std::vector<int32_t> at_bob = server_event_types(world.client(bob).side());
    EXPECT_EQ(std::count(at_bob.begin(), at_bob.end(), static_cast<int32_t>(ServerEvent::agent_leap)), 1);
    const std::vector<int32_t> at_alice = server_event_types(world.client(alice).side());
    EXPECT_EQ(std::count(at_alice.begin(), at_alice.end(), static_cast<int32_t>(ServerEvent::agent_leap)), 0);
}

// The server's sequence moves on with every frame it runs, sent or not: a
// server running a thousand frames between two of its packets (a dedicated
// server unthrottled, or catching up) jumps far past the window a client
// allows for the silence between them, and every later packet further. Its
// client still takes its packets: the events arrive, each once and in order.
TEST_P(SessionPlayTest, AServerRunningManyFramesBetweenItsPacketsIsStillHeard)
{
    constexpr int32_t kRounds = 10;
    constexpr int32_t kFramesBetweenPackets = 1000;
    for (int32_t round = 0; round < kRounds; ++round) {
        EventValues leap;
        leap.type = static_cast<uint16_t>(ServerEvent::agent_leap);
        leap.add_int(round);
        wire::NetworkEvent event;
        ASSERT_TRUE(
            build_event_from_values(EventDirection::server_to_client, leap, world.server->settings().events, event));
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().send_event(alice_slot, event);
        }
        for (int32_t frame = 0; frame < kFramesBetweenPackets; ++frame)
            world.server->send_frame();
        world.frame();
    }
    world.run_until([] { return false; }, 10);

    std::vector<int32_t> leaps;
    for (const Told& told : world.client(alice).side().told())
        if (told.kind == Kind::server_event && told.value == static_cast<int32_t>(ServerEvent::agent_leap))
            leaps.push_back(told.event.int_at(0));
    std::vector<int32_t> expected(kRounds);
    for (int32_t round = 0; round < kRounds; ++round)
        expected[static_cast<size_t>(round)] = round;
    EXPECT_EQ(leaps, expected);
    EXPECT_EQ(world.client(alice).session->last_status(), 0);
}

TEST_P(SessionPlayTest, ASilentClientIsRemovedAfterTwentySeconds)
{
    world.client(alice).cut_cable();
    const auto alice_in_use = [&] {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        return world.server->peers().peer_at(alice_slot).in_use();
    };
    world.run_until([] { return false; }, 19 * 30);
    EXPECT_TRUE(alice_in_use()) << "19 s of silence";
    EXPECT_TRUE(world.run_until([&] { return !alice_in_use(); }, 2 * 30)) << "past 20 s";
    EXPECT_EQ(world.server_side().count(Kind::left), 1);
    // Bob hears of it.
    EXPECT_TRUE(world.run_until(
        [&] {
            std::lock_guard<std::recursive_mutex> hold(world.client(bob).session->lock());
            return !world.client(bob).session->peers().peer_at(alice_slot).in_use();
        },
        30));
    EXPECT_TRUE(world.client(bob).has_joined());
}

TEST_P(SessionPlayTest, AKickedClientEndsWithStatus12)
{
    const ShownMessages shown;
    world.server->kick(alice_slot);
    EXPECT_TRUE(world.run_until([&] { return world.client(alice).session->last_status() != 0; }, 200));
    EXPECT_EQ(world.client(alice).session->last_status(), 12);
    EXPECT_TRUE(was_told_status(world.client(alice).side(), 12));
    EXPECT_EQ(shown.count_of("ui_kicked_from_server"), 1) << "the player is shown why, once";
    EXPECT_FALSE(world.client(alice).session->is_running());
    EXPECT_TRUE(world.run_until(
        [&] {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            return !world.server->peers().peer_at(alice_slot).in_use();
        },
        200))
        << "the server frees the slot";
    EXPECT_EQ(world.client(bob).session->last_status(), 0);
    EXPECT_TRUE(world.client(bob).has_joined());
}

// The host moves to the ford: the mission's seed is drawn from the engine's
// sequence, every player loads the announced mission and joins it again,
// one who joins meanwhile is given it, and once it starts nothing of the
// last mission's players or values remains.
TEST_P(SessionPlayTest, TheHostsNextMissionIsAnnouncedAndReplacesTheLast)
{
    const auto sites_started = [&](int32_t client) {
        std::vector<int32_t> sites;
        for (const Told& told : world.client(client).side().told())
            if (told.kind == Kind::started)
                sites.push_back(told.value);
        return sites;
    };
    const uint32_t saved_random = core::crt_rand_state();
    world.place_agent(0, core::Vec3(5.0f, 5.0f, 0.0f));
    world.server->set_player_agent(alice_slot, 0);
    world.server->set_replicated_float(0, 6, 1.25f);
    ASSERT_TRUE(world.run_until([&] { return !agent_values(world.client(bob).side(), 0, 6).empty(); }));
    const int32_t joined_before = world.server_side().count(Kind::joined);

    core::crt_set_rand_state(77);
    const uint32_t drawn_seed = static_cast<uint32_t>(core::crt_rand());
    core::crt_set_rand_state(77);
    MissionDescription next = SessionWorld::mission();
    next.site = FixtureSites::kSecondSite;
    next.mission_text = "Battle at the ford";
    const MissionDescription announced = world.server->announce_next_mission(next);
    core::crt_set_rand_state(saved_random);
    EXPECT_EQ(announced.seed, drawn_seed);
    EXPECT_EQ(announced.site_name, "scn_ford");
    EXPECT_NE(announced.site_crc, 0u);

    const int32_t carol = world.add_client("Carol");
    ASSERT_TRUE(world.run_until([&] {
        return world.client(carol).has_joined() && sites_started(alice).size() == 2 && sites_started(bob).size() == 2 &&
               world.server_side().count(Kind::joined) == joined_before + 3;
    })) << "the two players joined the ford again, and Carol";
    EXPECT_EQ(sites_started(alice), (std::vector<int32_t>{FixtureSites::kFirstSite, FixtureSites::kSecondSite}));
    EXPECT_EQ(sites_started(carol), std::vector<int32_t>{FixtureSites::kSecondSite}) << "given the announced mission";
    // Every peer varies the ford's land with the seed the host drew.
    for (const int32_t client : {alice, bob, carol}) {
        SessionMissionNetwork side(world.client(client).session.get(), nullptr);
        EXPECT_EQ(side.shared_random_value(), drawn_seed) << client;
    }

    world.server->start_announced_mission();
    EXPECT_EQ(SessionMissionNetwork(world.server.get(), nullptr).shared_random_value(), drawn_seed);
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        for (int32_t slot : {alice_slot, bob_slot}) {
            const wire::Peer& peer = world.server->peers().peer_at(slot);
            EXPECT_EQ(peer.agent, -1) << slot;
            EXPECT_EQ(peer.team, 2) << slot;
            EXPECT_TRUE(peer.joined) << slot;
        }
    }
    world.run_until([] { return false; }, 10);
    EXPECT_TRUE(world.client(bob).session->incoming_row(ReplicationRow::agents).empty())
        << "no value of the last mission's agents was sent again";
    const int32_t late = world.add_client("Dave");
    ASSERT_TRUE(world.run_until([&] { return world.client(late).has_joined(); }));
    EXPECT_EQ(sites_started(late), std::vector<int32_t>{FixtureSites::kSecondSite})
        << "the ford is the current mission";
}

std::string transport_name(const ::testing::TestParamInfo<WorldTransport>& info)
{
    return info.param == WorldTransport::memory ? "MemoryLink" : "Udp";
}

INSTANTIATE_TEST_SUITE_P(Transports, SessionPlayTest, ::testing::Values(WorldTransport::memory, WorldTransport::udp),
                         transport_name);

}  // namespace
}  // namespace zyn::network
