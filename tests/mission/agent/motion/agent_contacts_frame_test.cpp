// Agent contacts through the mission's own frame: two soldiers of a
// started battle over a flat site walk at each other under their movement
// keys; every frame steps them, poses them (their body capsules follow into
// the scene's grid) and updates the scene, and they stop where their
// capsules meet instead of walking through each other.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/math/math_constants.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/mission.h"

namespace zyn::mission {
namespace {

constexpr float kAgentContactsFrame = 0.02f;
using core::kPi;

class AgentContactFrameTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        prepare_soldier_against_soldier();
    }

    static void face(Agent& agent, float x, float y, float yaw)
    {
        place(agent, x, y);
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
    face(*a, 10.0f, 0.0f, 0.0f);  // facing +y
    face(*b, 10.0f, 4.0f, kPi);   // facing -y
    // Walked by the test's own keys, not by their AI.
    a->controller = kControllerRemotePlayer;
    b->controller = kControllerRemotePlayer;
    float closest = 4.0f;
    for (int32_t frame = 0; frame < 200; ++frame) {
        a->action_controls = kInputForward;
        b->action_controls = kInputForward;
        m.update(kAgentContactsFrame, true);
        closest = std::min(closest, b->position.y - a->position.y);
    }
    EXPECT_GT(a->position.y, 1.0f) << "they walked";
    EXPECT_GT(closest, 0.6f) << "never through each other";
    EXPECT_LT(b->position.y - a->position.y, 0.85f) << "they met";
}

}  // namespace
}  // namespace zyn::mission
