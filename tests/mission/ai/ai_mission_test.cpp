// The AI in a running mission: the frame's agent step runs the think
// scheduler, so an AI soldier that sees the enemy raises the alarm and
// chooses how to fight it within a few frames.

#include <gtest/gtest.h>

#include "mission/mission.h"
#include "mission/start/mission_start_fixture.h"

namespace zyn::mission {
namespace {

TEST_F(MissionStartTest, AnAiSoldierThatSeesTheEnemyIsAlarmedAndChoosesToFightThroughTheFrame)
{
    Mission& m = the_mission();
    m.start();
    int32_t soldier = -1;
    int32_t enemies = 0;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        Agent& agent = m.get_agent(id);
        agent.scale = 1.0f;  // a skin's size: the fixture loads none, so its eyes would lie on the ground
        agent.ai.ai_flags &= ~kAiFlagAlarmed;  // nobody knows of the enemy yet
        agent.ai.behaviour = kBehaviorPatrol;
        agent.ai.behaviour_timer.reset();
        agent.ai.behaviour_period = 100.0f;
        if (agent.team == 1)
            ++enemies;
        else if (agent.is_ai() && agent.is_human() && soldier < 0)
            soldier = id;
    }
    ASSERT_GE(soldier, 0) << "an AI soldier on the player's side";
    ASSERT_GT(enemies, 0);
    Agent& agent = m.get_agent(soldier);
    EXPECT_TRUE(agent.sees_any_enemy());

    for (int32_t frame = 0; frame < 20 && agent.ai.behaviour == kBehaviorPatrol; ++frame)
        m.update(0.05f, false);
    EXPECT_NE(agent.ai.ai_flags & kAiFlagAlarmed, 0);
    EXPECT_EQ(agent.ai.behaviour, kBehaviorMelee) << "an unarmed soldier facing the enemy closes in";
    EXPECT_GT(agent.ai.enemy_count, 0) << "the selection listed the enemies";
    EXPECT_GE(agent.ai.behaviour_period, 0.75f * 8.0f) << "melee's own period";
    EXPECT_LT(agent.ai.decision_timer.get_elapsed_seconds(), 0.2f) << "decisions are being taken";
}

}  // namespace
}  // namespace zyn::mission
