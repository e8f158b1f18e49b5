// Network players entering a server's mission: each gets its agent at its
// template group's entry point with the items it chose, and what it chose is
// held to what exists: the template's groups, the module's items and what
// its troop may use.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/network/network_players.h"
#include "script/items/item_kind.h"
#include "support/seam_guard.h"
#include "wire/peers/peer_table.h"

namespace zyn::mission {
namespace {

// Drives spawn_joining_players and set_player_agent on a small two-team battle, with a peer table
// standing in for the session. The fixture installs JoiningNetwork in the mission network seam, so
// the mission reads requests from that table and writes agents back to it. A test fills a slot
// through wait, runs the spawn, then looks at the slot and at the agent it names. The network mode
// is global state: SetUp makes it a hosted server, and tests switch it to see who may spawn or
// change the campaign's player troop.
constexpr int32_t kMissionNetworkPlayersSword = 0;
constexpr int32_t kHelmet = 1;

// A server's peer table of 8 slots whose players wait to enter; the
// mission reads their requests and writes back what it spawned.
class JoiningNetwork final : public MissionNetwork {
public:
    JoiningNetwork() { peers.reset_peer_table(8, wire::NetworkSide::server); }
    // The null is the session's mutex: the tests hand over the table without a lock.
    [[nodiscard]] wire::SessionPeers session_peers() override { return {nullptr, &peers}; }

    // The player of the slot is connected, in the mission and asks for `joining`.
    void wait(int32_t player, const JoiningPlayer& joining)
    {
        // Resetting the whole table drops the agent and choices of the previous case, so agent_of
        // is -1 again until the mission spawns someone.
        peers.reset_peer_table(8, wire::NetworkSide::server);
        wire::Peer& peer = peers.peer_at(player);
        peer.state = wire::PeerState::connected;
        peer.joined = true;
        // This flag marks the request as pending; without it the slot is not read as a joining
        // player.
        peer.choice_set = true;
        peer.team = joining.team;
        peer.troop = joining.troop;
        peer.choice_value = joining.group;
        // Every slot is copied, including those not chosen, so the peer holds exactly the request
        // given.
        for (size_t slot = 0; slot < joining.items.size(); ++slot) {
            peer.selected_items[slot] = joining.items[slot];
            peer.selected_item_flags[slot] = joining.item_values[slot];
        }
    }
    // The request was used up (the mission spawned the player, or tried to).
    [[nodiscard]] bool used_up(int32_t player) const { return !peers.peer_at(player).choice_set; }
    [[nodiscard]] int32_t agent_of(int32_t player) const { return peers.peer_at(player).agent; }

    wire::PeerTable peers;
};

class MissionNetworkPlayersTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        script::ItemText helmet;
        helmet.id = "itm_helmet";
        helmet.flags = script::kItemTypeHeadArmor;
        // The order of this list gives the item kinds: the sword is 0 and the helmet 1, as the
        // constants above expect.
        load_item_kinds({sword, helmet});
        load_flat_site_battle(two_team_battle_text("0\n"));
        Mission& m = the_mission();
        m.template_no = 0;
        // Entry 0 lies at x = -20 and entry 1 at -20 + 30 = 10, far enough apart for a tolerance
        // of 1 to tell which one was used.
        for (int32_t entry = 0; entry < 2; ++entry) {
            m.entry_points[static_cast<size_t>(entry)].cursor.set_identity();
            m.entry_points[static_cast<size_t>(entry)].cursor.origin = core::Vec4{-20.0f +
                                                                                      30.0f * static_cast<float>(entry),
                                                                                  5.0f, 0.0f, 0.0f};
        }
        core::game_context().network_mode = core::NetworkMode::hosted_server;
    }

    // A valid request for team 0 with the items left at their defaults, so a test changes only
    // what it is about.
    static JoiningPlayer soldier(int32_t group)
    {
        JoiningPlayer joining;
        joining.team = 0;
        joining.troop = kSoldier;
        joining.group = group;
        return joining;
    }

    JoiningNetwork m_players;
    // Declared after m_players so that it is destroyed first, while the network it was given still
    // exists.
    test_support::SeamGuard<MissionNetwork> m_players_guard{mission_network_seam(), &m_players};
};

TEST_F(MissionNetworkPlayersTest, APlayerEntersAtItsGroupAndAGroupPastTheTemplateAtItsLast)
{
    struct Case {
        const char* name;
        int32_t group;
        float x;  // the entry point's place
    };
    // The template has groups 0 and 1, so 200 is held to 1 and lands at x = 10, while -5 is held
    // to 0 and lands at x = -20.
    const Case cases[] = {
        {"the first group", 0, -20.0f},
        {"the second group", 1, 10.0f},
        {"a group past the template's two", 200, 10.0f},
        {"a group below the first", -5, -20.0f},
    };
    Mission& m = the_mission();
    for (const Case& c : cases) {
        m_players.wait(3, soldier(c.group));
        // Both entry points are put back before each spawn, so the expected x does not depend on
        // what an earlier case did to them.
        for (int32_t entry = 0; entry < 2; ++entry)
            m.entry_points[static_cast<size_t>(entry)].cursor.origin.x = -20.0f + 30.0f * static_cast<float>(entry);
        m.spawn_joining_players();
        ASSERT_TRUE(m_players.used_up(3)) << c.name;
        const int32_t agent = m_players.agent_of(3);
        ASSERT_TRUE(m.is_live_agent(agent)) << c.name;
        EXPECT_NEAR(m.get_agent(agent).position.x, c.x, 1.0f) << c.name;
        EXPECT_EQ(m.get_agent(agent).network_player, 3) << c.name;
        // The command group is the player's slot, 3, in every case, whatever template group was
        // asked for.
        EXPECT_EQ(m.get_agent(agent).command_group, 3) << c.name;
        EXPECT_TRUE(m_players.peers.peer_at(3).selected_item_flags == (std::array<int32_t, kJoiningItemSlots>{}))
            << c.name << ": the chosen items are used up";
    }
}

TEST_F(MissionNetworkPlayersTest, OnlyChosenItemsThatExistAndFitTheTroopAreGiven)
{
    struct Case {
        const char* name;
        int32_t slot;
        int32_t kind;
        bool given;
    };
    // The kinds loaded are 0 and 1, so 9999 and -7 name no item. The helmet appears twice to show
    // that an existing item is still refused in a slot it does not fit.
    const Case cases[] = {
        {"a sword in a weapon slot", 0, kMissionNetworkPlayersSword, true},
        {"a helmet on the head", 4, kHelmet, true},
        {"a helmet in a weapon slot", 1, kHelmet, false},
        {"an item past the module's items", 2, 9999, false},
        {"a negative item", 3, -7, false},
    };
    Mission& m = the_mission();
    for (const Case& c : cases) {
        JoiningPlayer joining = soldier(0);
        joining.items[static_cast<size_t>(c.slot)] = c.kind;
        // A value of 1 marks the slot as chosen, the same value a peer's set_item_choice leaves.
        joining.item_values[static_cast<size_t>(c.slot)] = 1;
        m_players.wait(2, joining);
        m.spawn_joining_players();
        const int32_t agent = m_players.agent_of(2);
        // A refused item does not refuse the player: the agent is spawned in all five cases.
        ASSERT_TRUE(m.is_live_agent(agent)) << c.name;
        const script::ItemSlot& item = m.get_agent(agent).items[static_cast<size_t>(c.slot)];
        if (c.given) {
            EXPECT_EQ(item.kind, c.kind) << c.name;
            // Zero here tells the chosen item from one taken from the troop's own equipment.
            EXPECT_EQ(m.get_agent(agent).item_from_troop[static_cast<size_t>(c.slot)], 0) << c.name;
        } else {
            EXPECT_TRUE(item.is_empty()) << c.name;
        }
    }
}

TEST_F(MissionNetworkPlayersTest, SpectatorsAndClientsSpawnNobody)
{
    Mission& m = the_mission();
    JoiningPlayer spectator = soldier(0);
    // The battle has teams 0 and 1, so team 2 is on neither side. The request is left pending
    // rather than used up.
    spectator.team = 2;
    m_players.wait(1, spectator);
    m.spawn_joining_players();
    EXPECT_FALSE(m_players.used_up(1));
    EXPECT_EQ(m_players.agent_of(1), -1);
    core::game_context().network_mode = core::NetworkMode::client;
    // The same soldier that a server would spawn, so only the client mode can be what stops it.
    m_players.wait(1, soldier(0));
    m.spawn_joining_players();
    EXPECT_FALSE(m_players.used_up(1));
    EXPECT_EQ(m_players.agent_of(1), -1);
}

// In a network game the campaign's player troop follows the troop of the
// agent the local player gets, whether spawned for the player or handed over.
TEST_F(MissionNetworkPlayersTest, TheCampaignsPlayerTroopIsTheTroopOfTheLocalPlayersAgent)
{
    Mission& m = the_mission();
    m_players.wait(3, soldier(0));
    // Set after wait, because wait resets the table.
    m_players.peers.local_player_index = 3;
    // Starts as the captain so that the change to the soldier's troop can be seen.
    campaign().player_troop = kCaptain;
    m.spawn_joining_players();
    ASSERT_EQ(m.player_agent, m_players.agent_of(3));
    EXPECT_EQ(campaign().player_troop, kSoldier) << "the hosting player entered as a soldier";

    struct Case {
        const char* what;
        core::NetworkMode mode;
        int32_t player;  // who is handed the captain's agent
        int32_t troop;   // the campaign's player troop after
    };
    // The local player is still 3 here, since nothing resets the table after the spawn. Player 5
    // is therefore someone else, and single player ignores the handover even for 3.
    const Case cases[] = {
        {"a client's own player", core::NetworkMode::client, 3, kCaptain},
        {"a hosting server's own player", core::NetworkMode::hosted_server, 3, kCaptain},
        {"another player", core::NetworkMode::client, 5, kSoldier},
        {"single player keeps the campaign's troop", core::NetworkMode::single_player, 3, kSoldier},
    };
    for (const Case& c : cases) {
        core::game_context().network_mode = c.mode;
        // Put back to the soldier each time, or the captain left by an earlier case would hide
        // whether this one changed it.
        campaign().player_troop = kSoldier;
        Agent& captain = add_agent();
        // The troop must be set before the handover, which copies it to the campaign.
        captain.troop = kCaptain;
        m.set_player_agent(c.player, captain.id());
        EXPECT_EQ(campaign().player_troop, c.troop) << c.what;
    }
}

}  // namespace
}  // namespace zyn::mission
