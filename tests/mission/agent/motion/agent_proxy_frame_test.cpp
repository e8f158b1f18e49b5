// The agents' character proxies on Bullet through the mission's own frame:
// two soldiers of a started battle over the flat site walk under their
// movement keys over floors that are physics meshes (a step up onto a
// platform and off it again, and a long low one beside it). Each proxy step
// skips the queries its box checks show would find nothing and answers from
// the boxes it remembers; with every check turned off the same walk must
// keep every bit of the agents' positions, velocities and footing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/motion/agent_proxy.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "mission/scene_floor.h"
#include "platform/physics/bullet_character_proxy.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"

namespace zyn::mission {
namespace {

constexpr float kProxyFrame = 0.02f;
constexpr int32_t kFrames = 240;

class AgentProxyFrameTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        scene::physics_bridge().start();
        prepare_soldier_against_soldier();
    }
    void TearDown() override
    {
        FlatSiteBattleTest::TearDown();
        scene::physics_bridge().shut_down();
    }

    // What the walk left of both soldiers, frame after frame.
    struct Walk {
        std::vector<float> values;
        float highest = 0.0f;
        float farthest = 0.0f;
    };

    static Walk walk(bool box_checks)
    {
        Walk result;
        Mission& m = the_mission();
        m.start();
        EXPECT_TRUE(scene::physics_bridge().has_world());
        add_scene_floor(*m.scene, -20, -20, 40, 40, 0.0f);
        add_scene_floor(*m.scene, 5, 3, 9, 8, 0.3f);      // a platform across the first one's way
        add_scene_floor(*m.scene, 12, -2, 16, 20, 0.1f);  // a low step beside the second one's
        Agent* soldiers[] = {human_of_team(0), human_of_team(1)};
        for (Agent* soldier : soldiers) {
            EXPECT_NE(soldier, nullptr);
            if (!soldier)
                return result;
        }
        place(*soldiers[0], 7.0f, 0.0f);
        place(*soldiers[1], 13.0f, 1.0f);
        for (Agent* soldier : soldiers) {
            soldier->set_facing_yaw(0.0f);  // facing +y
            soldier->look.set_yaw(0.0f);
            soldier->controller = kControllerRemotePlayer;
            if (!soldier->proxy || !soldier->proxy->character)
                soldier->create_character_proxy();
            EXPECT_NE(soldier->proxy, nullptr);
            if (!box_checks && soldier->proxy && soldier->proxy->character)
                platform::set_bullet_proxy_box_checks(*soldier->proxy->character, false);
        }
        for (int32_t frame = 0; frame < kFrames; ++frame) {
            for (Agent* soldier : soldiers)
                soldier->action_controls = kInputForward;
            m.update(kProxyFrame, true);
            for (const Agent* soldier : soldiers) {
                result.values.insert(result.values.end(),
                                     {soldier->position.x, soldier->position.y, soldier->position.z,
                                      soldier->velocity[0], soldier->velocity[1], soldier->velocity[2],
                                      static_cast<float>(soldier->grounded)});
                result.highest = std::max(result.highest, soldier->position.z);
            }
        }
        result.farthest = std::min(soldiers[0]->position.y, soldiers[1]->position.y);
        return result;
    }
};

TEST_F(AgentProxyFrameTest, TheProxysBoxChecksLeaveEveryBitOfTheWalk)
{
    const Walk checked = walk(true);
    ASSERT_FALSE(HasFailure());
    TearDown();
    SetUp();
    const Walk plain = walk(false);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(checked.farthest, 9.0f) << "both walked past the floors' edges";
    EXPECT_GT(checked.highest, 0.25f) << "one stepped up onto the platform";
    ASSERT_EQ(checked.values.size(), plain.values.size());
    for (size_t i = 0; i < checked.values.size(); ++i)
        ASSERT_EQ(std::memcmp(&checked.values[i], &plain.values[i], sizeof(float)), 0)
            << "value " << i % 7 << " of soldier " << (i / 7) % 2 << " in frame " << i / 14;
}

}  // namespace
}  // namespace zyn::mission
