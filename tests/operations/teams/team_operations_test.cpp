/*
 * Drives the team, division, entry point and mission-end operations through the script machine and
 * checks the mission records they read or change. A test typically sets fields of an agent,
 * division or entry point directly, runs an opcode, then looks at register 0, a position register
 * or the condition that run returns. Bad agents are reported as script errors, while bad entry
 * points and order numbers are refused in silence. Since run can return true for a refused
 * operation, the tests also check the records, registers or log afterwards.
 */
#include <gtest/gtest.h>

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/teams/team.h"
#include "operations/mission_operation_fixture.h"

namespace zyn::operations {
namespace {

using test_support::kNeg;
using test_support::reg;

// At namespace scope reg is test_support's operand encoder. Inside the tests the fixture's own reg
// hides it and gives the register's value.
constexpr int64_t kTeamOperationsDestination = reg(0);
// A plain number, not an encoded operand: the entry-point frame is stored in position register 0
// and read back through pos(0).
constexpr int64_t kRegister0 = 0;

class TeamOperationTest : public MissionOperationTest {
protected:
    static mission::Division& division(int32_t team, int32_t d) { return the_mission().get_team(team).get_division(d); }
};

TEST_F(TeamOperationTest, TeamNumberReadsCappedAtSevenAndSetsOnlyWithinTheTeams)
{
    mission::Agent& agent = add_agent(mission::kAgentHuman, 3);
    const int32_t id = agent.index;
    struct Case {
        int32_t team;
        int32_t reads;
    };
    // A team of -1 reads as 7, the same as 7 itself, so a script cannot tell the two apart by this
    // number.
    for (const Case c : {Case{-1, 7}, Case{3, 3}, Case{7, 7}}) {
        agent.team = c.team;
        ASSERT_TRUE(run(script::kOpStoreAgentTeamNumber, {kTeamOperationsDestination, id}));
        EXPECT_EQ(reg(0), c.reads) << c.team;
    }

    agent.team = 3;
    ASSERT_TRUE(run(script::kOpSetAgentTeamNumber, {id, 2}));
    EXPECT_EQ(agent.team, 2);
    EXPECT_EQ(agent.command_group, 2);
    EXPECT_EQ(division(2, agent.get_division()).commander, id) << "the first of the team leads";

    ASSERT_TRUE(run(script::kOpSetAgentTeamNumber, {id, 9}));
    EXPECT_EQ(agent.team, 2) << "team 9 leaves the number";
    EXPECT_EQ(agent.command_group, 9) << "but the team record follows it";
}

// A mark lasts its milliseconds on the mission clock; 0 keeps it 100,000 s;
// re-marking moves the expiry.
TEST_F(TeamOperationTest, TimedMarksExpireOnTheMissionClock)
{
    const int32_t a = add_agent().index;
    const int32_t b = add_agent().index;
    const int32_t c = add_agent().index;
    EXPECT_FALSE(run(script::kOpAgentHasMark, {a, b}));
    ASSERT_TRUE(run(script::kOpMarkAgentFor, {a, b, 1500}));
    ASSERT_TRUE(run(script::kOpMarkAgentFor, {a, c, 0}));
    EXPECT_TRUE(run(script::kOpAgentHasMark, {a, b}));
    EXPECT_FALSE(run(script::kOpAgentHasMark, {b, a})) << "marks are one way";
    // 1.4 s is short of the 1500 ms, and 0.2 s more makes 1.6 s, past it.
    advance_seconds(1.4f);
    EXPECT_TRUE(run(script::kOpAgentHasMark, {a, b}));
    advance_seconds(0.2f);
    EXPECT_FALSE(run(script::kOpAgentHasMark, {a, b}));
    EXPECT_TRUE(run(script::kOpAgentHasMark | kNeg, {a, b})) << "a negated test of an expired mark";
    ASSERT_TRUE(run(script::kOpMarkAgentFor, {a, b, 1000}));
    EXPECT_TRUE(run(script::kOpAgentHasMark, {a, b})) << "marked again";
    // Counted from the first marks, the clock now stands near 99,001.6 s. The mark on c ends at
    // 100,000 s, which the next 1001 s pass.
    advance_seconds(99000.0f);
    EXPECT_TRUE(run(script::kOpAgentHasMark, {a, c})) << "a mark without a time lasts 100,000 s";
    advance_seconds(1001.0f);
    EXPECT_FALSE(run(script::kOpAgentHasMark, {a, c}));
}

TEST_F(TeamOperationTest, EntryPointFramesAreReadAndSetAboveTheDepthLimit)
{
    mission::Mission& m = the_mission();
    mission::EntryPoint& entry = m.entry_points[5];
    entry.placed_frame = frame_at(3.0f, 4.0f, -150.0f);
    entry.origin_frame = frame_at(3.0f, 4.0f, 1.0f);
    // The last operand picks the frame: 0 for placed_frame, 1 for origin_frame. Reading a placed
    // frame below the limit also writes the corrected height back to the entry point.
    ASSERT_TRUE(run(script::kOpStoreEntryPointFrame, {kRegister0, 5, 0}));
    EXPECT_FLOAT_EQ(pos(0).origin.z, 0.0f) << "a frame below -100 stands at 0";
    EXPECT_FLOAT_EQ(entry.placed_frame.origin.z, 0.0f) << "in the entry point too";
    EXPECT_FLOAT_EQ(pos(0).origin.x, 3.0f);
    ASSERT_TRUE(run(script::kOpStoreEntryPointFrame, {kRegister0, 5, 1}));
    EXPECT_FLOAT_EQ(pos(0).origin.z, 1.0f) << "the second frame is the levelled one";

    pos(1) = frame_at(7.0f, 8.0f, -101.0f);
    // The entry point comes first here and the position register second, the reverse of the store.
    // The height of -101 is under the limit, so it becomes 0.
    ASSERT_TRUE(run(script::kOpSetEntryPointFrame, {5, 1}));
    EXPECT_FLOAT_EQ(entry.placed_frame.origin.x, 7.0f);
    EXPECT_FLOAT_EQ(entry.placed_frame.origin.z, 0.0f);

    entry.missing = 1;
    EXPECT_TRUE(run(script::kOpEntryPointIsDefault, {5}));
    entry.missing = 0;
    EXPECT_FALSE(run(script::kOpEntryPointIsDefault, {5}));

    // A known frame in register 0: the refused stores must leave its x at 1, and the refused
    // default test must leave the condition true.
    pos(0) = frame_at(1.0f, 1.0f, 1.0f);
    for (const int64_t outside : {-1, 128}) {
        EXPECT_TRUE(run(script::kOpStoreEntryPointFrame, {kRegister0, outside, 0})) << outside;
        EXPECT_TRUE(run(script::kOpSetEntryPointFrame, {outside, 0})) << outside;
        EXPECT_TRUE(run(script::kOpEntryPointIsDefault, {outside})) << "keeps the condition " << outside;
    }
    EXPECT_FLOAT_EQ(pos(0).origin.x, 1.0f);
    EXPECT_TRUE(log_lines().empty()) << "entry points outside 0..127 are refused silently";
}

TEST_F(TeamOperationTest, DivisionOrdersReadBackAsTheOrdersThatGiveThem)
{
    struct Case {
        int32_t movement;
        int32_t order;
    };
    // Movement 3 reads back as order 11, the order that the next test gives to get movement 3.
    // Movement 5 has no order and reads -1.
    for (const Case c : {Case{0, 2}, Case{1, 0}, Case{2, 1}, Case{3, 11}, Case{4, 14}, Case{5, -1}}) {
        division(1, 4).movement_order = c.movement;
        ASSERT_TRUE(run(script::kOpStoreDivisionMovementOrder, {kTeamOperationsDestination, 1, 4}));
        EXPECT_EQ(reg(0), c.order) << "movement " << c.movement;
    }
    division(1, 8).riding_order = 2;
    division(1, 0).weapon_order = 4;
    // Division numbers are clamped to 0..8 on these reads, so 12 lands on 8 and -3 on 0.
    ASSERT_TRUE(run(script::kOpStoreDivisionRidingOrder, {kTeamOperationsDestination, 1, 12}));
    EXPECT_EQ(reg(0), 2) << "division 12 reads division 8";
    ASSERT_TRUE(run(script::kOpStoreDivisionWeaponOrder, {kTeamOperationsDestination, 1, -3}));
    EXPECT_EQ(reg(0), -1) << "division -3 reads division 0, whose weapon order no order gives";

    // An invalid team is reported but run still returns true, so the untouched 55 is what shows
    // that nothing was stored.
    reg(0) = 55;
    EXPECT_TRUE(run(script::kOpStoreDivisionMovementOrder, {kTeamOperationsDestination, 8, 0}));
    EXPECT_EQ(reg(0), 55);
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Group ID: 8"));
}

// Stand ground (order 11) gives movement 3: to one division, or to all nine
// from division 9 on; the player agent of the team orders in its name.
TEST_F(TeamOperationTest, AnOrderReachesOneDivisionOrAllNine)
{
    for (int32_t d = 0; d < mission::kTeamDivisionCount; ++d)
        division(0, d).movement_order = mission::kMoveCharge;
    ASSERT_TRUE(run(script::kOpGiveDivisionOrder, {0, 4, 11}));
    for (int32_t d = 0; d < mission::kTeamDivisionCount; ++d)
        EXPECT_EQ(division(0, d).movement_order, d == 4 ? mission::kMoveStandGround : mission::kMoveCharge) << d;

    the_mission().player_agent = add_agent(mission::kAgentHuman, 0).index;
    ASSERT_TRUE(run(script::kOpGiveDivisionOrder, {0, 9, 11}));
    for (int32_t d = 0; d < mission::kTeamDivisionCount; ++d)
        EXPECT_EQ(division(0, d).movement_order, mission::kMoveStandGround) << d;
    EXPECT_EQ(division(1, 0).movement_order, mission::kMoveCharge) << "another team's divisions keep theirs";

    // -1 and 27 are the nearest numbers outside 0..26. Team 1 is used because its divisions still
    // charge, so a change would show.
    for (const int64_t refused : {-1, 27}) {
        ASSERT_TRUE(run(script::kOpGiveDivisionOrder, {1, 0, refused}));
        EXPECT_EQ(division(1, 0).movement_order, mission::kMoveCharge) << refused;
    }
    EXPECT_FALSE(logged("SCRIPT ERROR")) << "orders outside 0..26 are refused silently";
}

TEST_F(TeamOperationTest, TheTeamLeaderIsTheFirstLiveCommander)
{
    mission::Mission& m = the_mission();
    for (int32_t d = 0; d < mission::kTeamDivisionCount; ++d)
        division(2, d).commander = -1;
    // A commander number that names no live agent is passed over, not returned: division 1 stays
    // stale below while the leader comes from division 3.
    division(2, 1).commander = 60;  // no such agent
    ASSERT_TRUE(run(script::kOpStoreTeamLeader, {kTeamOperationsDestination, 2}));
    EXPECT_EQ(reg(0), -1) << "every commander dead";

    const int32_t leader = add_agent(mission::kAgentHuman, 2).index;
    division(2, 3).commander = leader;
    ASSERT_TRUE(run(script::kOpStoreTeamLeader, {kTeamOperationsDestination, 2}));
    EXPECT_EQ(reg(0), leader);
    EXPECT_TRUE(m.is_live_agent(leader));
}

TEST_F(TeamOperationTest, RelationsAreSetBothWaysWithinTeamsZeroToSeven)
{
    // A friendly relation is set first, so the enmity found afterwards must come from the second
    // call.
    ASSERT_TRUE(run(script::kOpSetTeamRelation, {2, 5, 1}));
    EXPECT_FALSE(run(script::kOpTeamsAreEnemies, {2, 5}));
    ASSERT_TRUE(run(script::kOpSetTeamRelation, {2, 5, -1}));
    EXPECT_TRUE(run(script::kOpTeamsAreEnemies, {2, 5}));
    EXPECT_TRUE(run(script::kOpTeamsAreEnemies, {5, 2}));
    struct Case {
        int64_t a, b, relation;
    };
    // Two cases with a team outside 0..7, then two with a relation outside -1..1. The enmity
    // between 2 and 5 must survive each of them.
    for (const Case c : {Case{8, 2, 1}, Case{2, -1, 1}, Case{2, 5, 2}, Case{2, 5, -2}}) {
        ASSERT_TRUE(run(script::kOpSetTeamRelation, {c.a, c.b, c.relation}));
        EXPECT_TRUE(run(script::kOpTeamsAreEnemies, {2, 5})) << c.a << " " << c.b << " " << c.relation;
    }
    EXPECT_FALSE(run(script::kOpTeamsAreEnemies, {9, 5})) << "teams above 7 are neutral";
}

TEST_F(TeamOperationTest, SceneBoundsAreTheMovementArea)
{
    the_mission().inner_bounds = {-20.0f, -30.0f, 40.0f, 50.0f};
    pos(3) = frame_at(9.0f, 9.0f, 9.0f);
    ASSERT_TRUE(run(script::kOpStoreSceneBounds, {3, 4}));
    EXPECT_FLOAT_EQ(pos(3).origin.x, -20.0f);
    EXPECT_FLOAT_EQ(pos(3).origin.y, -30.0f);
    EXPECT_FLOAT_EQ(pos(3).origin.z, 0.0f);
    EXPECT_FLOAT_EQ(pos(4).origin.x, 40.0f);
    EXPECT_FLOAT_EQ(pos(4).origin.y, 50.0f);
}

// The two operations a template's trigger ends a battle with.
TEST_F(TeamOperationTest, TheBattleEndsWhenTeamsRunOutOfLivingAgents)
{
    mission::Mission& m = the_mission();
    add_agent(mission::kAgentHuman, 0);
    mission::Agent& last = add_agent(mission::kAgentHuman, 1);
    add_agent(mission::kAgentHorse, 1);
    // The operation relies on counts kept by the mission, so they are refreshed after the agents
    // are added and again after the status is set by hand; without that they would be out of date.
    m.update_agent_counts();
    EXPECT_FALSE(run(script::kOpTeamsWithAliveAgentsAtMost, {1})) << "two teams fight on";
    EXPECT_TRUE(run(script::kOpTeamsWithAliveAgentsAtMost, {2}));
    last.status = mission::kAgentKilled;
    m.update_agent_counts();
    EXPECT_TRUE(run(script::kOpTeamsWithAliveAgentsAtMost, {1})) << "horses do not count";

    EXPECT_FALSE(m.is_end_time_reached());
    ASSERT_TRUE(run(script::kOpScheduleMissionEnd, {3}));
    // The end is 3 s away: 2.9 s is too early, 3.1 s is past it.
    advance_seconds(2.9f);
    EXPECT_FALSE(m.is_end_time_reached());
    advance_seconds(0.2f);
    EXPECT_TRUE(m.is_end_time_reached());
}

// An agent operand that names no live agent reports it and changes nothing.
TEST_F(TeamOperationTest, ADeadOrOutOfRangeAgentIsAScriptErrorAndChangesNothing)
{
    mission::Agent& agent = add_agent(mission::kAgentHuman, 3);
    const int32_t gone = add_agent().index;
    // Freeing the agent leaves a number that was valid a moment ago but names nobody now, a
    // different case from -1 and 4096, which are out of range.
    ASSERT_TRUE(the_mission().agent_pool.free(gone));
    const auto bad_agent = [](int32_t id) { return "Invalid Agent ID: " + std::to_string(id); };
    const RefusedCase cases[] = {
        {script::kOpStoreAgentTeamNumber, {kTeamOperationsDestination, gone}, bad_agent(gone)},
        {script::kOpSetAgentTeamNumber, {-1, 2}, bad_agent(-1)},
        {script::kOpStoreAgentDivision, {kTeamOperationsDestination, 4096}, bad_agent(4096)},
        {script::kOpMarkAgentFor, {agent.index, gone, 100}, bad_agent(gone)},
        {script::kOpAgentHasMark, {gone, agent.index}, bad_agent(gone)},
    };
    for (const RefusedCase& c : cases)
        expect_refused(c);
    EXPECT_EQ(agent.team, 3);
    // The marking agent was a valid operand, yet the refused mark must leave nothing on it.
    EXPECT_FALSE(agent.has_timed_mark(gone));
}

}  // namespace
}  // namespace zyn::operations
