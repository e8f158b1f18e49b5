// The mission's stopwatches, its highest active team and the strength of
// its teams and sides, through the real executor on the mission tests'
// fixture: milliseconds and whole seconds rounded, a restart that reads 0 in
// the same frame, and the side table that picks whose strength is stored.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "campaign/flow/game_flow.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "operations/mission_operation_fixture.h"
#include "script/interpreter/opcodes.h"

namespace zyn::operations {
namespace {

// Reads mission timers, team counts and side strengths by running one store statement at a time
// and comparing what lands in register 0. Tests set the clock, the alive counts and the side words
// directly, then call stored, which marks the register first so that a statement that writes
// nothing shows up as a mismatch. The player's side lives in the game flow, outside the mission,
// so the fixture saves it on construction and puts it back in TearDown.
class MissionTimersTest : public MissionOperationTest {
protected:
    void TearDown() override
    {
        campaign::game_flow().player_side = m_saved_side;
        MissionOperationTest::TearDown();
    }
    int64_t stored(uint32_t opcode, std::initializer_list<int64_t> more = {})
    {
        // The destination register is always the first operand; the caller's operands follow it.
        std::vector<int64_t> operands = {test_support::reg(0)};
        operands.insert(operands.end(), more.begin(), more.end());
        reg(0) = kUntouched;
        script::StatementBlock block = test_support::make_block({test_support::TestStatement{opcode, operands}});
        // EXPECT_TRUE and not ASSERT_TRUE, because this method returns a value.
        EXPECT_TRUE(script::run_block(block)) << opcode;
        return reg(0);
    }
    static void set_alive(int32_t team, int32_t count)
    {
        // Writes the count alone and adds no agents, so the agent pool does not match it.
        the_mission().agent_counts[static_cast<size_t>(team)][mission::kAgentAlive] = count;
    }

    // Read when the fixture is constructed, before SetUp and before the test can change it.
    int32_t m_saved_side = campaign::game_flow().player_side;
};

TEST_F(MissionTimersTest, EachStopwatchReadsItsOwnTimeRoundedAndARestartReadsZero)
{
    ASSERT_TRUE(run(script::kOpResetMissionTimerA, {}));
    ASSERT_TRUE(run(script::kOpResetMissionTimerB, {}));
    ASSERT_TRUE(run(script::kOpResetMissionTimerC, {}));
    // The steps used here are exact in binary, so the millisecond values can be compared exactly.
    // B restarts at 1.75 s and C at 2.25 s, while A runs from the start.
    advance_seconds(1.75f);
    ASSERT_TRUE(run(script::kOpResetMissionTimerB, {}));
    advance_seconds(0.5f);
    ASSERT_TRUE(run(script::kOpResetMissionTimerC, {}));
    struct Case {
        uint32_t opcode;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {script::kOpStoreMissionTimerAMs, 2250}, {script::kOpStoreMissionTimerA, 2},  // 2.25 s
        {script::kOpStoreMissionTimerBMs, 500},  {script::kOpStoreMissionTimerB, 0},  // 0.5 s: a half rounds down
        {script::kOpStoreMissionTimerCMs, 0},    {script::kOpStoreMissionTimerC, 0},  // restarted this frame
    };
    for (const Case& c : cases)
        EXPECT_EQ(stored(c.opcode), c.expected) << c.opcode;
    advance_seconds(0.75f);
    EXPECT_EQ(stored(script::kOpStoreMissionTimerB), 1);  // 1.25 s
    EXPECT_EQ(stored(script::kOpStoreMissionTimerAMs), 3000);
}

TEST_F(MissionTimersTest, TheHighestActiveTeamIsTheLastWithALiveMan)
{
    EXPECT_EQ(stored(script::kOpStoreHighestActiveTeam), -1);
    // Team 0 has more men, but the highest index with anyone alive wins; the empty teams between
    // do not stop the search.
    set_alive(0, 3);
    set_alive(5, 1);
    EXPECT_EQ(stored(script::kOpStoreHighestActiveTeam), 5);
    set_alive(7, 2);
    EXPECT_EQ(stored(script::kOpStoreHighestActiveTeam), 7);
}

TEST_F(MissionTimersTest, TheSidesStrengthFollowsTheMissionsSideWordOrElseTheChosenSide)
{
    mission::Mission& m = the_mission();
    ASSERT_TRUE(run(script::kOpSetTeamRelation, {0, 1, -1}));
    m.player_agent = add_agent(mission::kAgentHuman, 0).index;
    // Set after the agent is added, so that 40 and 10 stand whatever adding it counted.
    set_alive(0, 40);
    set_alive(1, 10);
    const int64_t team0 = m.get_scaled_team_count(0);
    const int64_t team1 = m.get_scaled_team_count(1);
    // The table below can only tell the two teams apart if their strengths differ, and team 0's
    // must not be 0, the answer for a team out of range.
    ASSERT_NE(team0, team1);
    ASSERT_GT(team0, 0);
    EXPECT_EQ(stored(script::kOpStoreTeam0Strength), team0);
    EXPECT_EQ(stored(script::kOpStoreTeam1Strength), team1);

    struct Case {
        int32_t side_word;
        int32_t chosen_side;
        int64_t own, other;
    };
    // Side words 0 and 1 name the player's own team directly. Word 2 defers to the chosen side,
    // which is crossed: 0 gives team 1 and 1 gives team 0. A chosen side of 2 gives team 0 for
    // both values.
    const std::vector<Case> cases = {
        {1, 0, team1, team0}, {0, 1, team0, team1}, {2, 0, team1, team0}, {2, 1, team0, team1}, {2, 2, team0, team0},
    };
    for (const Case& c : cases) {
        m.side_mode = c.side_word;
        campaign::game_flow().player_side = c.chosen_side;
        EXPECT_EQ(stored(script::kOpStorePlayerSideStrength), c.own) << c.side_word << " " << c.chosen_side;
        EXPECT_EQ(stored(script::kOpStoreOtherSideStrength), c.other) << c.side_word << " " << c.chosen_side;
    }
    // Teams 8 and -1 store a real 0; the register does not keep its marker.
    const std::vector<std::pair<int64_t, int64_t>> teams = {{0, team0}, {1, team1}, {8, 0}, {-1, 0}};
    for (const auto& [team, expected] : teams)
        EXPECT_EQ(stored(script::kOpStoreTeamStrength, {team}), expected) << team;
}

TEST_F(MissionTimersTest, TheAiEngagementSwitchFollowsItsOperand)
{
    mission::Mission& m = the_mission();
    ASSERT_TRUE(run(script::kOpSetAiEngageSwitch, {0}));
    EXPECT_FALSE(m.ai_casualty_switch);
    // The low 32 bits of this value are all zero, so an operand cut to 32 bits would read as off.
    ASSERT_TRUE(run(script::kOpSetAiEngageSwitch, {int64_t{1} << 40}));  // all 64 bits count
    EXPECT_TRUE(m.ai_casualty_switch);
}

}  // namespace
}  // namespace zyn::operations
