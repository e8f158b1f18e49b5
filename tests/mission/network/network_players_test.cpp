// The network players as the mission reads them from a session's peer
// table: which slots answer for their players, what a client answers from
// its server's slot, and a joining player's request read and used up.

#include "mission/network/network_players.h"

#include <gtest/gtest.h>

#include <mutex>

#include "mission/network/mission_network.h"
#include "support/seam_guard.h"
#include "wire/peers/peer_table.h"

namespace zyn::mission {
namespace {

// Checks what NetworkPlayers answers from a peer table, and what it writes back when a player is
// spawned or loses its agent. The fixture owns the lock and the table, place fills a slot, and
// players wraps both in a fresh reader. The reader works on the live table, so tests change a slot
// after making it and expect the new answer. Reads that find no player give an empty name, zero,
// -1 or null instead of failing.
constexpr int32_t kSlots = 6;

class NetworkPlayersTest : public ::testing::Test {
protected:
    void SetUp() override { table.reset_peer_table(kSlots, wire::NetworkSide::server); }

    // Writes the same recognisable values whatever the state, so a free slot holds leftovers that
    // would show if they leaked out. The reference points into the table, so the caller can adjust
    // the slot afterwards.
    wire::Peer& place(int32_t slot, wire::PeerState state, bool joined)
    {
        wire::Peer& peer = table.peer_at(slot);
        peer.state = state;
        peer.joined = joined;
        peer.name = core::EngineString("Aldric");
        peer.score = -12;
        peer.team = 1;
        peer.agent = 4;
        peer.ping = 80;
        peer.view_position.origin = core::Vec4{3.0f, 4.0f, 5.0f, 0.0f};
        return peer;
    }
    [[nodiscard]] NetworkPlayers players() { return NetworkPlayers(wire::SessionPeers{&lock, &table}); }

    std::recursive_mutex lock;
    wire::PeerTable table;
};

TEST_F(NetworkPlayersTest, WithoutASessionEveryPlayerIsAbsent)
{
    // A null network in the seam leaves network_players without a session to read.
    test_support::SeamGuard<MissionNetwork> none{mission_network_seam(), nullptr};
    const NetworkPlayers absent = network_players();
    EXPECT_FALSE(absent.is_peer_connected(0));
    EXPECT_FALSE(absent.is_peer_in_mission(0));
    EXPECT_TRUE(absent.player_name(0).empty());
    EXPECT_EQ(absent.player_ping(0), 0);
    EXPECT_EQ(absent.player_score(0), 0);
    EXPECT_EQ(absent.player_team(0), -1);
    EXPECT_EQ(absent.local_player(), -1);
    EXPECT_EQ(absent.local_player_team(), -1);
    EXPECT_EQ(absent.peer_agent(0), -1);
    EXPECT_EQ(absent.random_sequence(0), nullptr);
    EXPECT_EQ(absent.player_slot_count(), 0);
    JoiningPlayer joining;
    EXPECT_FALSE(absent.joining_player(0, joining));
    absent.joining_player_spawned(0, 3);  // nothing to write: no crash
    absent.release_player_agent(0, 3);
}

// A slot that is not connected keeps what its last player left, but the
// mission must not see it: only the agent is read from any slot.
TEST_F(NetworkPlayersTest, OnlyAConnectedSlotAnswersForItsPlayer)
{
    place(1, wire::PeerState::free, false);
    place(2, wire::PeerState::connecting, false);
    place(3, wire::PeerState::connected, false);
    place(4, wire::PeerState::connected, true);
    struct Case {
        int32_t player;
        bool connected;
        bool in_mission;
        int32_t agent;
    };
    // The valid slots are 0 to 5, so -1 and 6 test both sides of the range; there even the agent
    // is -1. Slot 3 is connected but has not joined, which separates the two questions.
    const Case cases[] = {
        {1, false, false, 4}, {2, false, false, 4},   {3, true, false, 4},
        {4, true, true, 4},   {-1, false, false, -1}, {kSlots, false, false, -1},
    };
    const NetworkPlayers p = players();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        EXPECT_EQ(p.is_peer_connected(c.player), c.connected);
        EXPECT_EQ(p.is_peer_in_mission(c.player), c.in_mission);
        EXPECT_EQ(p.peer_agent(c.player), c.agent);
        EXPECT_EQ(p.player_name(c.player), c.connected ? core::EngineString("Aldric") : core::EngineString());
        EXPECT_EQ(p.player_score(c.player), c.connected ? -12 : 0);
        EXPECT_EQ(p.player_team(c.player), c.connected ? 1 : -1);
        EXPECT_EQ(p.player_ping(c.player), c.connected ? 80 : 0);
        const core::Vec3 at = p.peer_position(c.player);
        EXPECT_EQ(at.x, c.connected ? 3.0f : 0.0f);
        EXPECT_EQ(at.z, c.connected ? 5.0f : 0.0f);
    }
    EXPECT_EQ(p.player_slot_count(), kSlots);
    // Slot 2 is still connecting, so the random sequence, like the agent, does not need a
    // connected player, only a slot in range.
    EXPECT_EQ(p.random_sequence(2), &table.peer_at(2).random_sequence) << "a server draws from the player's own slot";
    EXPECT_EQ(p.random_sequence(kSlots), nullptr);
    EXPECT_EQ(p.local_player_team(), -1) << "no local player";
    // The reader made earlier sees this change at once, as it keeps no copy of the table.
    table.local_player_index = 4;
    EXPECT_EQ(p.local_player(), 4);
    EXPECT_EQ(p.local_player_team(), 1);
}

TEST_F(NetworkPlayersTest, AClientAnswersItsPingAndDrawsFromItsServersSlot)
{
    // The side is fixed by the reset, so it comes before the slots are filled.
    table.reset_peer_table(kSlots, wire::NetworkSide::client);
    // Slot 0 is the server's on a client. Its 1500 is cut to 1000, and the 40 in the player's own
    // slot is not used.
    place(0, wire::PeerState::connected, true).ping = 1500;
    place(3, wire::PeerState::connected, true).ping = 40;
    table.local_player_index = 3;
    const NetworkPlayers p = players();
    EXPECT_EQ(p.player_ping(3), 1000) << "the server's round trip, at most a second";
    EXPECT_EQ(p.random_sequence(3), &table.peer_at(0).random_sequence);
    EXPECT_EQ(p.player_slot_count(), 0) << "a client spawns nobody";
    // The lower end of the same range: a negative round trip reads as 0.
    table.peer_at(0).ping = -5;
    EXPECT_EQ(p.player_ping(3), 0);
}

TEST_F(NetworkPlayersTest, AJoiningPlayersRequestIsReadOnceAndItsAgentReleased)
{
    wire::Peer& peer = place(2, wire::PeerState::connected, true);
    // The agent that place wrote is cleared, so the player waits without a body.
    peer.agent = -1;
    peer.troop = 7;
    peer.team = 0;
    peer.choice_value = 3;
    // Only slot 4 gets a choice: it is read back as kind 11 with value 1, while slot 0 reads as
    // -1.
    ASSERT_TRUE(peer.set_item_choice(4, 11));
    const NetworkPlayers p = players();
    JoiningPlayer joining;
    EXPECT_FALSE(p.joining_player(2, joining)) << "no spawn asked for yet";
    // Everything else was already filled in, so this flag alone turns the refusal into a request.
    peer.choice_set = true;
    ASSERT_TRUE(p.joining_player(2, joining));
    EXPECT_EQ(joining.troop, 7);
    EXPECT_EQ(joining.team, 0);
    EXPECT_EQ(joining.group, 3);
    EXPECT_EQ(joining.items[4], 11);
    EXPECT_EQ(joining.item_values[4], 1);
    EXPECT_EQ(joining.items[0], -1);

    // One call stores the agent, clears the pending flag and empties the item choices, so the same
    // request cannot spawn a second agent.
    p.joining_player_spawned(2, 9);
    EXPECT_EQ(peer.agent, 9);
    EXPECT_FALSE(peer.choice_set);
    EXPECT_EQ(peer.item_choice(4), -1);
    EXPECT_FALSE(p.joining_player(2, joining)) << "the request is used up";

    // The agent given must match the one the player controls: 5 is not 9, so nothing changes. This
    // keeps a late release of an old agent from taking the current one away.
    p.release_player_agent(2, 5);
    EXPECT_EQ(peer.agent, 9) << "another agent left: the player keeps its own";
    p.release_player_agent(2, 9);
    EXPECT_EQ(peer.agent, -1);
    // Given an agent again so that the release with -1 has something to clear.
    peer.agent = 9;
    p.release_player_agent(2, -1);
    EXPECT_EQ(peer.agent, -1) << "-1 releases whatever it controls";
}

}  // namespace
}  // namespace zyn::mission
