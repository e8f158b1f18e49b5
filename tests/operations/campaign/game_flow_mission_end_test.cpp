// The game flow's two tests of a mission's end through the real script
// machine: the enemies of the player's team gone for a while, and the
// player's agent fallen.

#include <gtest/gtest.h>

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/teams/team_relations.h"
#include "operations/mission_operation_fixture.h"
#include "script/interpreter/opcodes.h"

namespace zyn::operations {
namespace {

constexpr int32_t kPlayerTeam = 0;
constexpr int32_t kEnemyTeam = 1;

// Makes the two teams hostile to each other. Relations are kept per team, so both directions are
// set.
class GameFlowMissionEndTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        mission::Mission& m = the_mission();
        m.team_relations[kPlayerTeam].relations[kEnemyTeam] = mission::kRelationHostile;
        m.team_relations[kEnemyTeam].relations[kPlayerTeam] = mission::kRelationHostile;
    }
    // Moves the mission clock by hand, so that waiting takes no real time.
    static void advance_seconds(float seconds) { core::advance_clock(core::kMissionClock, seconds); }
};

TEST_F(GameFlowMissionEndTest, TheEnemiesAreGoneOnceNoHostileTeamLivesForTheGivenSeconds)
{
    mission::Mission& m = the_mission();
    mission::Agent& player = add_agent(mission::kAgentHuman, kPlayerTeam);
    mission::Agent& enemy = add_agent(mission::kAgentHuman, kEnemyTeam);
    // The counts are not updated by adding an agent or by changing his status, so the test
    // refreshes them after both.
    m.update_agent_counts();
    // Without a player's agent the test is false even for zero seconds.
    EXPECT_FALSE(run(script::kOpEnemiesGoneFor, {0})) << "no player agent";
    m.player_agent = player.index;
    EXPECT_FALSE(run(script::kOpEnemiesGoneFor, {0})) << "the enemy lives";

    enemy.status = mission::kAgentKilled;
    m.update_agent_counts();
    EXPECT_TRUE(run(script::kOpEnemiesGoneFor, {0}));
    // Zero seconds are satisfied at once but five are not. After the clock has moved exactly 5
    // seconds the same question is true, so the limit itself counts.
    EXPECT_FALSE(run(script::kOpEnemiesGoneFor, {5}));
    advance_seconds(5.0f);
    EXPECT_TRUE(run(script::kOpEnemiesGoneFor, {5}));
}

TEST_F(GameFlowMissionEndTest, ThePlayerHasFallenOnlyWhenHisAgentIsThereAndNotAlive)
{
    mission::Mission& m = the_mission();
    mission::Agent& player = add_agent(mission::kAgentHuman, kPlayerTeam);
    m.player_agent = -1;
    EXPECT_FALSE(run(script::kOpPlayerAgentFell, {})) << "no player agent";
    m.player_agent = player.index;
    EXPECT_FALSE(run(script::kOpPlayerAgentFell, {})) << "alive";
    // Only the status changes and the agent keeps his slot, which sets this case apart from having
    // no agent at all.
    player.status = mission::kAgentKilled;
    EXPECT_TRUE(run(script::kOpPlayerAgentFell, {})) << "dead, his slot still live";
}

}  // namespace
}  // namespace zyn::operations
