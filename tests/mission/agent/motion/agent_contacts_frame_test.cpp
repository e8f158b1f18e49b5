// Agent contacts through the mission's own frame: two soldiers of a
// started battle over a flat site walk at each other under their movement
// keys; every frame steps them, poses them (their body capsules follow into
// the scene's grid) and updates the scene, and they stop where their
// capsules meet instead of walking through each other.

#include <gtest/gtest.h>

#include <algorithm>

#include "mission/flat_site_battle_fixture.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/mission.h"

namespace zyn::mission {
namespace {

constexpr int32_t kMainParty = 3;
constexpr int32_t kEnemyParty = 5;
constexpr float kFrame = 0.02f;
constexpr float kPi = 3.14159265f;

class AgentContactFrameTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        load_flat_site_battle(two_team_battle_text("0\n"));
        m_campaign.parties = {
            {kMainParty, {{kSoldier, 1, 0, 0, 0}}},
            {kEnemyParty, {{kSoldier, 1, 0, 0, 0}}},
        };
        the_mission().prepare(0, 0, 0, 0, {-1, kEnemyParty}, 0, 1);
    }

    // The first live human of the team.
    static Agent* human_of_team(int32_t team)
    {
        Mission& m = the_mission();
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use(); m.agent_pool.next_live_index(id))
            if (m.get_agent(id).is_human() && m.get_agent(id).team == team)
                return &m.get_agent(id);
        return nullptr;
    }

    static void face(Agent& agent, float x, float y, float yaw)
    {
        agent.scale = 1.0f;  // the site's troops have no skin to give them theirs
        agent.position.x = x;
        agent.position.y = y;
        agent.snap_to_ground(false);
        agent.set_facing_yaw(yaw);
        agent.look.set_yaw(yaw);
    }
};

TEST_F(AgentContactFrameTest, TwoSoldiersWalkingIntoEachOtherStopWhereTheyMeet)
{
    Mission& m = the_mission();
    m.start();
    Agent* a = human_of_team(0);
    Agent* b = human_of_team(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    face(*a, 10.0f, 0.0f, 0.0f);   // facing +y
    face(*b, 10.0f, 4.0f, kPi);    // facing -y
    float closest = 4.0f;
    for (int32_t frame = 0; frame < 200; ++frame) {
        a->action_controls = kInputForward;
        b->action_controls = kInputForward;
        m.update(kFrame, true);
        closest = std::min(closest, b->position.y - a->position.y);
    }
    EXPECT_GT(a->position.y, 1.0f) << "they walked";
    EXPECT_GT(closest, 0.6f) << "never through each other";
    EXPECT_LT(b->position.y - a->position.y, 0.85f) << "they met";
}

}  // namespace
}  // namespace zyn::mission
