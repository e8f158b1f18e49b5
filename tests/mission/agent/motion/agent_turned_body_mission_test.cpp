// The legs' turned-body variants in a started battle with the Sample's
// skeleton and actions, through the mission's frames: while an upper-body
// action leans the body's root to one side, a man walking or running
// forward takes the walk or run of a body turned that way, and without the
// lean the plain one.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mission/agent/animation/action.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/ai_sample_battle_fixture.h"
#include "mission/mission.h"
#include "resources/animation/skeleton_anim.h"

namespace zyn::mission {
namespace {

constexpr float kAgentTurnedBodyMissionFrame = 1.0f / 60.0f;
constexpr int32_t kCheerAction = 442;  // upper body, 1.5 s

class AgentTurnedBodyMissionTest : public SampleSoldierEachSideTest {
protected:
    // The cheer's animation with its root rolled about the forward axis by
    // `roll` radians at every key: the body leans to the side (positive:
    // its up axis towards +x).
    void lean_the_cheer(float roll)
    {
        Action& cheer = action_table().actions[static_cast<size_t>(kCheerAction)];
        auto sequences = std::make_shared<std::vector<ActionSequence>>(*cheer.sequences);
        ASSERT_FALSE(sequences->empty());
        if (!m_source)
            m_source = (*sequences)[0].animation.anim;
        ASSERT_NE(m_source, nullptr);
        ASSERT_FALSE(m_source->tracks.empty());
        auto leaning = std::make_unique<resources::SkeletonAnim>();
        leaning->tracks = m_source->tracks;
        leaning->root = m_source->root;
        for (core::Quaternion& q : leaning->tracks[0].rotations)
            q = core::Quaternion{std::cos(roll / 2.0f), 0.0f, std::sin(roll / 2.0f), 0.0f};
        leaning->index_common_frames();
        for (ActionSequence& sequence : *sequences)
            sequence.animation.anim = leaning.get();
        cheer.sequences = sequences;
        m_leaning.push_back(std::move(leaning));
    }

    resources::SkeletonAnim* m_source = nullptr;                      // the Sample's cheer
    std::vector<std::unique_ptr<resources::SkeletonAnim>> m_leaning;  // kept while actions name them
};

TEST_F(AgentTurnedBodyMissionTest, AManWhoseUpperBodyLeansToASideWalksAndRunsTurnedThatWay)
{
    struct Case {
        const char* what;
        float roll;  // radians
        uint32_t keys;
        int32_t legs;  // lower-body action a second into the cheer
    };
    const Case cases[] = {
        {"leaning to +x, walking", 0.6f, kInputForward | kInputWalk, 78},
        {"leaning to +x, running", 0.6f, kInputForward, 30},
        {"leaning to -x, walking", -0.6f, kInputForward | kInputWalk, 79},
        {"leaning to -x, running", -0.6f, kInputForward, 31},
        {"upright, walking", 0.0f, kInputForward | kInputWalk, 74},
        {"upright, running", 0.0f, kInputForward, 26},
    };
    Mission& m = the_mission();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lean_the_cheer(c.roll);
        ASSERT_FALSE(HasFatalFailure());
        Agent* soldier = start_with_players_soldier(script::ItemSlot(), 10.0f, -20.0f);
        ASSERT_NE(soldier, nullptr);
        Agent& man = *soldier;
        // Up to speed first, then the cheer for a second.
        for (int32_t frame = 0; frame < 60; ++frame) {
            man.action_controls = c.keys;
            m.update(kAgentTurnedBodyMissionFrame, false);
        }
        ASSERT_TRUE(man.set_action(kUpperChannel, kCheerAction));
        for (int32_t frame = 0; frame < 60; ++frame) {
            man.action_controls = c.keys;
            m.update(kAgentTurnedBodyMissionFrame, false);
        }
        EXPECT_EQ(man.channels[kUpperChannel].action, kCheerAction);
        EXPECT_EQ(man.channels[kLowerChannel].action, c.legs);
        m.clear();
        prepare_soldier_on_each_side();
    }
}

}  // namespace
}  // namespace zyn::mission
