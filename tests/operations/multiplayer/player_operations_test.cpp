// The multiplayer players' records as scripts read and change them, in the
// session's peer table: the player check on every player operand, the
// events a change tells the players on the server and never on a client,
// the gold's cap, the local player's values and the network mode's sides.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "network/events/event_catalogue.h"
#include "operations/multiplayer_operation_fixture.h"
#include "core/random/crt_random.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_host.h"
#include "support/settings_guard.h"

namespace zyn::operations {

namespace {

constexpr int64_t kPlayerOpsRegister0 = test_support::reg(0);
constexpr int32_t kPlayer = 3;
constexpr int32_t kFreeSlot = 4;

using Sent = RecordingMultiplayerHost::SentEvent;

class PlayerOperationsTest : public MultiplayerOperationTest {
protected:
    void SetUp() override
    {
        MultiplayerOperationTest::SetUp();
        join(0);
        join(kPlayer);
    }
    wire::Peer& player() { return m_network.peers.peer_at(kPlayer); }
    int64_t stored(uint32_t opcode, int32_t operand)
    {
        reg(0) = kUntouched;
        (void)run(opcode, {kPlayerOpsRegister0, operand});
        return reg(0);
    }
};

// Each field a store reads, as the peer holds it; a free slot is refused.
TEST_F(PlayerOperationsTest, EveryPlayerFieldStoreReadsThePeerAndRefusesAFreeSlot)
{
    wire::Peer& p = player();
    p.team = 1;
    p.troop = 7;
    p.gold = 1234;
    p.banner = 9;
    p.score = -5;
    p.kills = 11;
    p.deaths = 12;
    p.ping = 87;
    p.skin = 2;
    p.muted = true;
    p.unique_id = 0x12345678ABCDEFull;
    const struct {
        uint32_t opcode;
        int64_t expected;
    } cases[] = {
        {script::kOpStorePlayerTeam, 1},
        {script::kOpStorePlayerTroop, 7},
        {script::kOpStorePlayerGold, 1234},
        {script::kOpStorePlayerBanner, 9},
        {script::kOpStorePlayerScore, -5},
        {script::kOpStorePlayerKills, 11},
        {script::kOpStorePlayerDeaths, 12},
        {script::kOpStorePlayerPing, 87},
        {script::kOpStorePlayerSkin, 2},
        {script::kOpStorePlayerMuted, 1},
        {script::kOpStorePlayerUniqueId, 0xABCDEF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stored(c.opcode, kPlayer), c.expected) << c.opcode;
        expect_refused({c.opcode, {kPlayerOpsRegister0, kFreeSlot}, "Invalid Player ID: 4"});
    }
}

// Single player has no players at all.
TEST_F(PlayerOperationsTest, InSinglePlayerEveryPlayerOperandIsRefused)
{
    set_mode(core::NetworkMode::single_player);
    expect_refused({script::kOpStorePlayerTeam, {kPlayerOpsRegister0, kPlayer}, "Invalid Player ID: 3"});
}

// The counters keep the value's low 16 bits, as they travel.
TEST_F(PlayerOperationsTest, CountersKeepTheLowSixteenBits)
{
    (void)run(script::kOpSetPlayerScore, {kPlayer, 0x12345});
    (void)run(script::kOpSetPlayerKills, {kPlayer, -3});
    (void)run(script::kOpSetPlayerDeaths, {kPlayer, 40000});
    EXPECT_EQ(player().score, 0x2345);
    EXPECT_EQ(player().kills, -3);
    EXPECT_EQ(player().deaths, static_cast<int16_t>(40000));
}

// 401 never reports: every failure is a plain false.
TEST_F(PlayerOperationsTest, AnActiveSlotIsConnectedJoinedAndBelowTheLimitWithoutAnyMessage)
{
    m_network.connect(5);  // connected, not joined
    config::settings::network.iNumPlayersLimit = kPlayer;
    clear_log();
    EXPECT_FALSE(run(script::kOpPlayerSlotIsActive, {kPlayer}));  // at the limit
    config::settings::network.iNumPlayersLimit = kTableSlots;
    EXPECT_TRUE(run(script::kOpPlayerSlotIsActive, {kPlayer}));
    EXPECT_FALSE(run(script::kOpPlayerSlotIsActive, {5}));
    EXPECT_FALSE(run(script::kOpPlayerSlotIsActive, {kFreeSlot}));
    EXPECT_FALSE(run(script::kOpPlayerSlotIsActive, {-1}));
    EXPECT_FALSE(run(script::kOpPlayerSlotIsActive, {1000}));
    EXPECT_TRUE(log_lines().empty());
}

// A change of team or troop tells every player on the server; the same
// value, a team out of 0..3 or a client tells nobody.
TEST_F(PlayerOperationsTest, TeamAndTroopChangesAreToldByTheServerOnly)
{
    player().team = 2;
    (void)run(script::kOpSetPlayerTeam, {kPlayer, 1});
    (void)run(script::kOpSetPlayerTeam, {kPlayer, 1});
    (void)run(script::kOpSetPlayerTeam, {kPlayer, 4});
    (void)run(script::kOpSetNetworkPlayerTroop, {kPlayer, -1});  // already none
    EXPECT_EQ(player().team, 1);
    const std::vector<Sent> told{{-1, static_cast<uint16_t>(network::ServerEvent::player_team), {kPlayer, 1}}};
    EXPECT_EQ(m_host.events, told);
    EXPECT_EQ(m_host.killed_agents_of, std::vector<int32_t>{kPlayer})
        << "the server kills the agent of a new team's player";

    expect_refused({script::kOpSetNetworkPlayerTroop, {kPlayer, 3}, "Invalid Troop ID: 3"});  // no troops loaded
    EXPECT_EQ(player().troop, -1);

    set_mode(core::NetworkMode::client);
    (void)run(script::kOpSetPlayerTeam, {kPlayer, 0});
    EXPECT_EQ(player().team, 0);
    EXPECT_EQ(m_host.events, told);
    EXPECT_EQ(m_host.killed_agents_of, std::vector<int32_t>{kPlayer}) << "a client kills nobody";
}

// Gold: capped by a positive maximum, else by a billion; an unchanged
// amount, a negative one, the server's own slot and a client send nothing.
TEST_F(PlayerOperationsTest, GoldIsCappedAndOnlyAChangeIsSentToThePlayer)
{
    const uint16_t gold_event = static_cast<uint16_t>(network::ServerEvent::player_value);
    (void)run(script::kOpSetPlayerGold, {kPlayer, 5000, 0});
    EXPECT_EQ(player().gold, 5000);
    (void)run(script::kOpSetPlayerGold, {kPlayer, 5000, 1000});
    EXPECT_EQ(player().gold, 1000);
    (void)run(script::kOpSetPlayerGold, {kPlayer, 1000, 0});
    (void)run(script::kOpSetPlayerGold, {kPlayer, -1, 0});
    (void)run(script::kOpSetPlayerGold, {kPlayer, 2000000000, 0});
    EXPECT_EQ(player().gold, 1000000000);
    (void)run(script::kOpSetPlayerGold, {0, 70, 0});
    EXPECT_EQ(m_network.peers.peer_at(0).gold, 70);
    const std::vector<Sent> sent{{kPlayer, gold_event, {5000}},
                                 {kPlayer, gold_event, {1000}},
                                 {kPlayer, gold_event, {1000000000}}};
    EXPECT_EQ(m_host.events, sent);
}

// An agent that left the mission is no longer the player's.
TEST_F(PlayerOperationsTest, AnAgentThatLeftTheMissionIsDroppedFromThePlayer)
{
    ASSERT_TRUE(the_mission().agent_pool.allocate_at(6));
    player().agent = 6;
    player().agent_link = 5;
    EXPECT_EQ(stored(script::kOpStoreNetworkPlayerAgent, kPlayer), 6);
    ASSERT_TRUE(the_mission().agent_pool.free(6));
    EXPECT_EQ(stored(script::kOpStoreNetworkPlayerAgent, kPlayer), -1);
    EXPECT_EQ(player().agent, -1);
    EXPECT_EQ(player().agent_link, 0);
}

TEST_F(PlayerOperationsTest, ChoicesKeepTheirRanges)
{
    script::script_record_counts().item_kinds = 10;
    (void)run(script::kOpSetPlayerChoice, {kPlayer, 128});
    EXPECT_FALSE(player().choice_set);
    (void)run(script::kOpSetPlayerChoice, {kPlayer, 127});
    EXPECT_TRUE(player().choice_set);
    EXPECT_EQ(player().choice_value, 127);

    (void)run(script::kOpSetPlayerItemChoice, {kPlayer, 9, 4});
    (void)run(script::kOpSetPlayerItemChoice, {kPlayer, 10, 5});
    expect_refused({script::kOpSetPlayerItemChoice, {kPlayer, 2, 10}, "Invalid Item Kind ID: 10"});
    reg(0) = kUntouched;
    (void)run(script::kOpStorePlayerItemChoice, {kPlayerOpsRegister0, kPlayer, 9});
    EXPECT_EQ(reg(0), 4);
    reg(0) = kUntouched;
    (void)run(script::kOpStorePlayerItemChoice, {kPlayerOpsRegister0, kPlayer, 10});
    EXPECT_EQ(reg(0), kUntouched);
}

// The local player's values exist only in a multiplayer game with one.
TEST_F(PlayerOperationsTest, TheLocalPlayersValuesNeedAMultiplayerGameWithALocalPlayer)
{
    set_mode(core::NetworkMode::client);
    reg(0) = kUntouched;
    (void)run(script::kOpStoreLocalPlayerId, {kPlayerOpsRegister0});
    EXPECT_EQ(reg(0), -1);
    (void)run(script::kOpStoreLocalPlayerTeam, {kPlayerOpsRegister0});
    EXPECT_EQ(reg(0), -1);

    m_network.set_local(kPlayer, 1);
    player().gold = 40;
    EXPECT_EQ(stored(script::kOpStoreLocalPlayerId, 0), kPlayer);
    EXPECT_EQ(stored(script::kOpStoreLocalPlayerTeam, 0), 1);
    EXPECT_EQ(stored(script::kOpStoreLocalPlayerGold, 0), 40);
    (void)run(script::kOpSetLocalPlayerTroop, {5});  // no such troop
    EXPECT_EQ(player().troop, -1);
    EXPECT_TRUE(m_host.events.empty());

    set_mode(core::NetworkMode::single_player);
    EXPECT_EQ(stored(script::kOpStoreLocalPlayerId, 0), -1);
}

TEST_F(PlayerOperationsTest, TheSidesFollowTheNetworkMode)
{
    const struct {
        core::NetworkMode mode;
        bool server, server_without_player, multiplayer;
    } cases[] = {
        {core::NetworkMode::single_player, false, false, false},
        {core::NetworkMode::client, false, false, true},
        {core::NetworkMode::standalone_server, true, true, true},
        {core::NetworkMode::hosted_server, true, false, true},
        {core::NetworkMode::campaign_client, false, false, true},
        {core::NetworkMode::campaign_server, true, true, true},
    };
    for (const auto& c : cases) {
        set_mode(c.mode);
        EXPECT_EQ(run(script::kOpIsServerSide, {}), c.server) << static_cast<int>(c.mode);
        EXPECT_EQ(run(script::kOpIsServerWithoutPlayer, {}), c.server_without_player) << static_cast<int>(c.mode);
        EXPECT_EQ(run(script::kOpIsMultiplayer, {}), c.multiplayer) << static_cast<int>(c.mode);
    }
}

// The host of a listen server counts as an administrator whatever it is asked about.
TEST_F(PlayerOperationsTest, AdministratorsAreMarkedByTheWholeOperandAndTheListenHostIsAlwaysOne)
{
    EXPECT_FALSE(run(script::kOpPlayerIsAdministrator, {kPlayer}));
    (void)run(script::kOpSetPlayerAdministrator, {kPlayer, int64_t{1} << 40});
    EXPECT_EQ(player().join_type, wire::JoinType::administrator);
    EXPECT_TRUE(run(script::kOpPlayerIsAdministrator, {kPlayer}));
    (void)run(script::kOpSetPlayerAdministrator, {kPlayer, 0});
    EXPECT_FALSE(run(script::kOpPlayerIsAdministrator, {kPlayer}));

    set_mode(core::NetworkMode::hosted_server);
    clear_log();
    EXPECT_TRUE(run(script::kOpPlayerIsAdministrator, {kFreeSlot}));
    EXPECT_TRUE(log_lines().empty());
}

// The server blocks the player's chat only when asked to as well.
TEST_F(PlayerOperationsTest, MutingBlocksTheServersChatOnlyWhenAskedOnTheServer)
{
    (void)run(script::kOpSetPlayerMuted, {kPlayer, 1, 0});
    EXPECT_TRUE(player().muted);
    EXPECT_FALSE(player().chat_blocked);
    (void)run(script::kOpSetPlayerMuted, {kPlayer, 1, int64_t{1} << 33});
    EXPECT_TRUE(player().chat_blocked);
    set_mode(core::NetworkMode::client);
    (void)run(script::kOpSetPlayerMuted, {kPlayer, 0, 1});
    EXPECT_FALSE(player().muted);
    EXPECT_TRUE(player().chat_blocked);
}

TEST_F(PlayerOperationsTest, TheRoundsResetIsToldByTheServer)
{
    (void)run(script::kOpResetMultiplayerRound, {});
    set_mode(core::NetworkMode::client);
    (void)run(script::kOpResetMultiplayerRound, {});
    const std::vector<Sent> told{{-1, static_cast<uint16_t>(network::ServerEvent::reset_round), {}}};
    EXPECT_EQ(m_host.events, told);
}

// The mission's spawn settings for a team: its prop kind (-1 none, else a
// kind of the module, for the mission's eight teams) and the list of 20
// prop instances the spawn choice scores.
TEST_F(PlayerOperationsTest, TeamPropKindsAndTheListedPropInstancesKeepTheirRanges)
{
    load_props("1\nspr_flag 0 0 none none 0\n");
    test_support::SettingsGuard<script::ScriptRecordCounts> counts{script::script_record_counts()};
    script::script_record_counts().scene_prop_kinds = 1;
    mission::Mission& m = the_mission();
    (void)run(script::kOpSetTeamPropKind, {1, 0});
    EXPECT_EQ(m.team_prop_kinds[1], 0);
    (void)run(script::kOpSetTeamPropKind, {7, -1});
    EXPECT_EQ(m.team_prop_kinds[7], -1);
    (void)run(script::kOpSetTeamPropKind, {8, 0});  // no ninth team: nothing
    expect_refused({script::kOpSetTeamPropKind, {0, 4}, "Invalid Scene_prop ID: 4"});
    EXPECT_EQ(m.team_prop_kinds[0], -1);

    m.marked_props.fill(3);
    (void)run(script::kOpSetListedPropInstance, {19, -1});
    EXPECT_EQ(m.marked_props[19], -1);
    (void)run(script::kOpSetListedPropInstance, {20, -1});  // past the list: nothing
    (void)run(script::kOpSetListedPropInstance, {-1, -1});
    expect_refused({script::kOpSetListedPropInstance, {0, 40}, "Invalid Scene_prop Instance ID: 40"});
    EXPECT_EQ(m.marked_props[0], 3);
    EXPECT_EQ(std::count(m.marked_props.begin(), m.marked_props.end(), -1), 1);

    // The spawn choice's own pick, from the same random draws.
    const uint32_t draws = core::crt_rand_state();
    reg(0) = kUntouched;
    (void)run(script::kOpStoreSpawnEntryPoint, {kPlayerOpsRegister0, 1, 0});
    core::crt_set_rand_state(draws);
    EXPECT_EQ(reg(0), m.choose_spawn_entry_point(1, 0));
}

}  // namespace

}  // namespace zyn::operations
