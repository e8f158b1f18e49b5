// Placing an agent on the ground in a started battle with the Sample's
// skeletons: the spawned body and its bones stand where the agent was put,
// and an agent moved by a script stands at its new place at once, before
// the mission's next frame draws it or sweeps a blow through it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mission/ai/ai_sample_battle_fixture.h"
#include "mission/mission.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"

namespace zyn::mission {
namespace {

class AgentPlacementMissionTest : public SampleSoldierEachSideTest {
protected:
    static resources::SkeletonAnimator* skeleton_of(const Agent& agent)
    {
        return agent.entity && agent.entity->animator ? agent.entity->animator->skeleton() : nullptr;
    }
    // Bone b of the posed skeleton, in the world.
    static core::Vec4 bone_in_world(const Agent& agent, int32_t b)
    {
        return agent.entity->get_frame().transform_to_global(skeleton_of(agent)->get_bone_frame(b)).origin;
    }
};

TEST_F(AgentPlacementMissionTest, ThePlacedBodyAndItsBonesStandWhereTheAgentWasPut)
{
    constexpr int32_t kHeadBone = 9;
    Mission& m = the_mission();
    m.start();
    const std::vector<Agent*> men = humans_of_team(0);
    ASSERT_EQ(men.size(), 1u);
    Agent& man = *men[0];
    resources::SkeletonAnimator* skeleton = skeleton_of(man);
    ASSERT_NE(skeleton, nullptr);
    ASSERT_GT(skeleton->bone_count(), kHeadBone);
    struct Case {
        const char* what;
        float x;
        float y;
    };
    const Case cases[] = {
        {"spawned and placed again where it stands", man.position.x, man.position.y},
        {"moved by a script across the field", 20.0f, 12.5f},
        {"and back near the other side", -15.0f, -8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        man.position.x = c.x;
        man.position.y = c.y;
        man.snap_to_ground(false);
        EXPECT_TRUE(skeleton->evaluated) << "the pose is built at once";
        const core::Vec4 origin = man.entity->get_frame().origin;
        EXPECT_NEAR(origin.x, man.position.x, 1e-4f);
        EXPECT_NEAR(origin.y, man.position.y, 1e-4f);
        EXPECT_NEAR(origin.z, man.position.z, 1e-4f);
        // The head stands over the feet, well above the ground.
        const core::Vec4 head = bone_in_world(man, kHeadBone);
        EXPECT_LT(std::hypot(head.x - man.position.x, head.y - man.position.y), 0.5f);
        EXPECT_GT(head.z - man.position.z, 1.0f);
    }
}

}  // namespace
}  // namespace zyn::mission
