// The hosted game's records and options as scripts change them: the team
// records, the removal of players (never the server's own slot or an
// administrator), the queued ban, the limits, the password and name with
// their character sets, the mission options and the hit switches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/multiplayer_operation_fixture.h"
#include "script/interpreter/script_host.h"
#include "support/settings_guard.h"

namespace zyn::operations {

namespace {

constexpr int64_t kServerOpsRegister0 = test_support::reg(0);
// The slot of the ordinary player that the tests kick and ban; it is neither the server's slot 0
// nor an administrator.
constexpr int32_t kServerOpsPlayer = 5;

// Every test starts as a standalone server, set by the base fixture, with two joined players: slot
// 0, which kicks must spare, and slot 5, an ordinary player with a known unique id.
class ServerOptionOperationsTest : public MultiplayerOperationTest {
protected:
    void SetUp() override
    {
        MultiplayerOperationTest::SetUp();
        join(0);
        // The low 24 bits of this id are 0x112233, the shorter id that the queued ban is expected
        // to hand to the host beside the full one.
        join(kServerOpsPlayer).unique_id = 0x7700112233ull;
    }
    // Runs a storing operation and returns what it left in register 0. The register is filled with
    // kUntouched first, so an operation that declines to write shows up as kUntouched and not as
    // an old value. The operands must name register 0 as the destination, and the operation's own
    // success result is dropped.
    int64_t stored(uint32_t opcode, std::initializer_list<int64_t> operands)
    {
        reg(0) = kUntouched;
        (void)run(opcode, operands);
        return reg(0);
    }
};

TEST_F(ServerOptionOperationsTest, TeamRecordValuesAreReadAndSetAndValueTwoStaysAtLeastZero)
{
    // Distinct numbers per field, so a read or write that reaches the wrong value cannot pass
    // unnoticed.
    m_host.teams[1].values = {10, 20, 30, 40};
    EXPECT_EQ(stored(script::kOpStoreTeamValue0, {kServerOpsRegister0, 1}), 10);
    (void)run(script::kOpSetTeamValue1, {1, -900});
    (void)run(script::kOpSetTeamValue2, {1, -1});
    (void)run(script::kOpSetTeamValue3, {1, 44});
    EXPECT_EQ(stored(script::kOpStoreTeamValue1, {kServerOpsRegister0, 1}), -900);
    // The -1 was dropped and not clamped: a clamp to zero would read 0 here, while the 30 from the
    // start is still in place. Value one has no such floor and keeps its -900.
    EXPECT_EQ(stored(script::kOpStoreTeamValue2, {kServerOpsRegister0, 1}), 30);
    EXPECT_EQ(stored(script::kOpStoreTeamValue3, {kServerOpsRegister0, 1}), 44);
    EXPECT_EQ(stored(script::kOpStoreTeamValue0, {kServerOpsRegister0, 9}), kUntouched);  // no such team
}

TEST_F(ServerOptionOperationsTest, OnlyTeamsZeroAndOneHaveConfiguredFactions)
{
    // With four factions the valid ids are 0 to 3, so 3 is taken below and 4 is the first one
    // refused.
    script::script_record_counts().factions = 4;
    (void)run(script::kOpSetTeamFaction, {1, 3});
    (void)run(script::kOpSetTeamFaction, {2, 2});
    expect_refused({script::kOpSetTeamFaction, {0, 4}, "Invalid Faction ID: 4"});
    EXPECT_EQ(m_host.teams[1].faction, 3);
    // Setting team 2 raises no error, it just writes nothing: the record still holds -1 and not
    // the 2 that was asked for.
    EXPECT_EQ(m_host.teams[2].faction, -1);
    EXPECT_EQ(stored(script::kOpStoreTeamFaction, {kServerOpsRegister0, 1}), 3);
    EXPECT_EQ(stored(script::kOpStoreTeamFaction, {kServerOpsRegister0, 2}), kUntouched);
    // Team 1 still has faction 3 in the host's record, but outside multiplayer the operation
    // leaves the register alone.
    set_mode(core::NetworkMode::single_player);
    EXPECT_EQ(stored(script::kOpStoreTeamFaction, {kServerOpsRegister0, 1}), kUntouched);
}

// The server's own slot and administrators stay; a client removes nobody.
TEST_F(ServerOptionOperationsTest, KicksAndBansSpareTheServersSlotAndAdministrators)
{
    // Slot 6 differs from slot 5 only in its join type, so that alone must protect it from the
    // kick and the ban below.
    join(6).join_type = wire::JoinType::administrator;
    (void)run(script::kOpKickPlayer, {0});
    (void)run(script::kOpKickPlayer, {6});
    (void)run(script::kOpBanPlayer, {6, 1, 0});
    (void)run(script::kOpKickPlayer, {kServerOpsPlayer});
    (void)run(script::kOpBanPlayer, {kServerOpsPlayer, 1, 0});
    // A value of at most 0 names a second player, who must be one.
    expect_refused({script::kOpBanPlayer, {kServerOpsPlayer, 0, 9}, "Invalid Player ID: 9"});
    // Player 5 could be kicked a moment ago as the server; the same statement run as a client must
    // add no second entry to the kicks.
    set_mode(core::NetworkMode::client);
    (void)run(script::kOpKickPlayer, {kServerOpsPlayer});
    EXPECT_EQ(m_host.kicks, std::vector<int32_t>{kServerOpsPlayer});
    // One ban of 3600 seconds, an hour, is all that may be recorded: the one on the administrator
    // was skipped, and the one naming player 9 stopped before it reached the host.
    const std::vector<std::pair<int32_t, double>> bans{{kServerOpsPlayer, 3600.0}};
    EXPECT_EQ(m_host.peer_bans, bans);
}

// The queued ban holds the id even when its player left; the slot is
// kicked only while the same player holds it.
TEST_F(ServerOptionOperationsTest, AQueuedBanBansTheIdAndKicksOnlyTheSamePlayer)
{
    (void)run(script::kOpCarryOutQueuedBan, {});
    // With nothing queued, carrying out is a harmless no-op and not a ban of id 0.
    EXPECT_TRUE(m_host.id_bans.empty());

    (void)run(script::kOpQueueBanOfPlayer, {kServerOpsPlayer});
    (void)run(script::kOpCarryOutQueuedBan, {});
    const RecordingMultiplayerHost::IdBan first{0x7700112233ull, 0x112233, 3600.0};
    EXPECT_EQ(m_host.id_bans, std::vector<RecordingMultiplayerHost::IdBan>{first});
    EXPECT_EQ(m_host.kicks, std::vector<int32_t>{kServerOpsPlayer});
    (void)run(script::kOpCarryOutQueuedBan, {});  // carried out once
    // Carrying out empties the queue, so the second call must not add another ban of the same id.
    EXPECT_EQ(m_host.id_bans.size(), 1u);

    (void)run(script::kOpQueueBanOfPlayer, {kServerOpsPlayer});
    // Joining slot 5 again with a new id stands for the first player leaving between the queuing
    // and the carrying out.
    join(kServerOpsPlayer).unique_id = 99;  // another player took the slot
    (void)run(script::kOpCarryOutQueuedBan, {});
    // The ban count rises from one to two, yet the kick count stays at one, because slot 5 now
    // belongs to id 99.
    EXPECT_EQ(m_host.id_bans.size(), 2u);
    EXPECT_EQ(m_host.kicks.size(), 1u);
}

// The hosted mission is taken only with a scene and a template of the
// module, and draws the next mission's seed then.
TEST_F(ServerOptionOperationsTest, AHostedMissionIsStoredAndRollsTheNextSeed)
{
    // No scene is counted yet, so even id 0 is out of range. The refusal has to come before the
    // seed is rolled, hence the zero below.
    expect_refused({script::kOpSetHostedMission, {0, 0, 1}, "Invalid Scene ID: 0"});
    EXPECT_EQ(m_host.seed_rolls, 0);
    // The counts are shared by the whole program, so the guard puts them back when this test ends.
    // With a count of one, 0 is the only valid id.
    test_support::SettingsGuard<script::ScriptRecordCounts> counts{script::script_record_counts()};
    script::script_record_counts().scenes = 1;
    script::script_record_counts().mission_templates = 1;
    (void)run(script::kOpSetHostedMission, {0, 0, 7});
    const MultiplayerServerValues& v = multiplayer_server_values();
    EXPECT_EQ(v.mission_scene, 0);
    EXPECT_EQ(v.mission_template, 0);
    // The third operand is reduced to a truth value: 7 is stored as true.
    EXPECT_TRUE(v.mission_flag);
    EXPECT_TRUE(v.mission_valid);
    EXPECT_EQ(m_host.seed_rolls, 1);
}

TEST_F(ServerOptionOperationsTest, PlayerLimitsNeedTwoToTheSettingAndOneOperandSetsBoth)
{
    (void)run(script::kOpSetPlayerLimits, {10});
    // The single operand 10 becomes both the public and the total limit.
    EXPECT_EQ(m_host.limits, std::make_pair(10, 10));
    (void)run(script::kOpSetPlayerLimits, {1});
    (void)run(script::kOpSetPlayerLimits, {8, 7});
    (void)run(script::kOpSetPlayerLimits, {8, kTableSlots + 1});
    // None of the three calls changes anything: 1 is below the minimum of two, a total of 7 is
    // below the public 8, and the last total is one above the setting.
    EXPECT_EQ(m_host.limits, std::make_pair(10, 10));
    (void)run(script::kOpSetPlayerLimits, {4, kTableSlots});
    // A total equal to the setting is still allowed; the public limit may be lower.
    EXPECT_EQ(m_host.limits, std::make_pair(4, kTableSlots));
    // Only the public half of the pair is stored, so 4 is read and not the total.
    EXPECT_EQ(stored(script::kOpStorePublicPlayerLimit, {kServerOpsRegister0}), 4);
}

// A password is an identifier shorter than 50; a name may also hold * - [ ] ~.
TEST_F(ServerOptionOperationsTest, PasswordAndNameKeepTheirCharacterSetsAndLength)
{
    // Each row gives an operation, the text put in string register 1 and whether it is taken.
    // "[x]" fails as a password although brackets are allowed in a name, which shows that the two
    // character sets are separate.
    const struct {
        uint32_t opcode;
        const char* text;
        bool taken;
    } cases[] = {
        {script::kOpSetServerPassword, "secret_1", true}, {script::kOpSetServerPassword, "two words", false},
        {script::kOpSetServerPassword, "[x]", false},     {script::kOpSetServerName, "[Keep]~fort-1*", true},
        {script::kOpSetServerName, "My Server", false},   {script::kOpSetServerName, "<b>", false},
    };
    for (const auto& c : cases) {
        // Without the reset, a text taken in an earlier row could still be there when a later one
        // is checked.
        reset_multiplayer_server_values();
        string_register(1) = core::EngineString(c.text);
        (void)run(c.opcode, {1});
        const MultiplayerServerValues& v = multiplayer_server_values();
        const std::string now = c.opcode == script::kOpSetServerName ? v.server_name.c_str()
                                                                     : v.server_password.c_str();
        // One comparison covers both outcomes: a taken text must be stored unchanged, and a
        // rejected one must not appear at all.
        EXPECT_EQ(now == c.text, c.taken) << c.text;
    }
    // The host heard of the accepted password, and the two rejected after it did not replace it.
    EXPECT_EQ(m_host.passwords[0], "secret_1");

    reset_multiplayer_server_values();
    // 49 characters is the longest password taken; after the attempt with 50 the stored length is
    // still 49.
    string_register(1) = core::EngineString(std::string(49, 'a').c_str());
    (void)run(script::kOpSetServerPassword, {1});
    EXPECT_EQ(multiplayer_server_values().server_password.get_length(), 49);
    string_register(1) = core::EngineString(std::string(50, 'b').c_str());
    (void)run(script::kOpSetServerPassword, {1});
    EXPECT_EQ(multiplayer_server_values().server_password.get_length(), 49);

    // With the switch off, even a name of permitted characters is not stored.
    multiplayer_server_values().rename_switch = false;
    string_register(1) = core::EngineString("Other");
    (void)run(script::kOpSetServerName, {1});
    EXPECT_STREQ(multiplayer_server_values().server_name.c_str(), "");
}

TEST_F(ServerOptionOperationsTest, MissionOptionsAndHitValuesKeepTheirRangesInMultiplayerOnly)
{
    // The bad value lies just outside the range. In the two hit switch rows the good value is at
    // the opposite end, so clamping would be noticed: 2 clamped to 1 would not read back as 0.
    const struct {
        uint32_t set, store;
        int64_t good, bad;
    } cases[] = {
        {script::kOpSetMissionOption1, script::kOpStoreMissionOption1, 1, 2},
        {script::kOpSetMissionOption2, script::kOpStoreMissionOption2, 3, 4},
        {script::kOpSetMissionOption3, script::kOpStoreMissionOption3, 4, 5},
        {script::kOpSetHitSwitch1, script::kOpStoreHitSwitch1, 0, 2},
        {script::kOpSetHitSwitch2, script::kOpStoreHitSwitch2, 1, -1},
        {script::kOpSetHitPercentage1, script::kOpStoreHitPercentage1, 100, 101},
        {script::kOpSetHitPercentage2, script::kOpStoreHitPercentage2, 0, -1},
    };
    for (const auto& c : cases) {
        (void)run(c.set, {c.good});
        (void)run(c.set, {c.bad});
        EXPECT_EQ(stored(c.store, {kServerOpsRegister0}), c.good) << c.set;
    }
    // The first three entries are the good values from the table; the loop sets nothing in the
    // last two.
    EXPECT_EQ(m_host.multiplayer_mission_options(), (MultiplayerMissionOptions{1, 3, 4, 0, 0}));
    set_mode(core::NetworkMode::single_player);
    (void)run(script::kOpSetMissionOption3, {1});
    EXPECT_EQ(stored(script::kOpStoreMissionOption3, {kServerOpsRegister0}), kUntouched);
    // The host is asked directly as well, because the untouched register alone would not prove
    // that the write of 1 was ignored.
    EXPECT_EQ(m_host.multiplayer_mission_options()[2], 4);
}

}  // namespace

}  // namespace zyn::operations
