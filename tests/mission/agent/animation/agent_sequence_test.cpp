// Starting a sequence of a channel's action on the agent's skeleton, over
// the Sample module's own skeletons, animations and actions.txt: the
// blend-in and duration by the sequence's blend byte and the channel's
// speed, looping, and a walk starting at the phase whose feet match the
// pose the agent stands in.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mission/agent/animation/action.h"
#include "mission/mission_fixture.h"
#include "mission/sample_battle_resources.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"

namespace zyn::mission {
namespace {

constexpr int32_t kWalkAction = 74;  // walk forward, looped, started at the matching phase
constexpr int32_t kWalkSamplePoints = 8;

class AgentSequenceTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        load_sample_battle_data(m_resources);
        if (HasFatalFailure())
            return;
        m_skeleton = animate_sample_human(*m_resources, m_entity);
        ASSERT_NE(m_skeleton, nullptr);
        agent = &add_agent();
        agent->entity = &m_entity;
    }
    void TearDown() override
    {
        if (agent)
            agent->entity = nullptr;
        unload_sample_battle_data(m_resources);
        MissionTest::TearDown();
    }

    // The channel plays `action`, as the animation choice leaves it before a sequence starts.
    void play(int32_t channel, int32_t action, float speed)
    {
        ActionChannel& state = agent->channels[static_cast<size_t>(channel)];
        state.action = action;
        state.requested = action;
        state.speed = speed;
    }

    // The skeleton stands in the walk at `progress` on channel 0 alone.
    void pose_in_walk(float progress)
    {
        const resources::AnimRange& walk = action_table().get(kWalkAction).sequence(0).animation;
        for (int32_t c = 0; c < m_skeleton->channel_count(); ++c) {
            m_skeleton->reset_channel(c);
            m_skeleton->channel(c).weight = 0.0f;
        }
        resources::AnimChannel& channel = m_skeleton->channel(0);
        channel.range = &walk;
        channel.anim = walk.anim;
        channel.duration = walk.duration;
        channel.progress = progress;
        channel.weight = 1.0f;
        m_skeleton->evaluated = false;
        m_skeleton->evaluate();
    }

    std::unique_ptr<resources::ResourceManager> m_resources;
    scene::Entity m_entity;
    resources::SkeletonAnimator* m_skeleton = nullptr;
    Agent* agent = nullptr;
};

TEST_F(AgentSequenceTest, BlendAndDurationFollowTheBlendByteAndTheChannelSpeed)
{
    ActionTable table = action_table();
    const Action& source = table.actions[kWalkAction];
    const float duration = source.sequence(0).animation.duration;
    struct Case {
        uint32_t blend_byte;
        float speed;
        bool loops;
        float blend;  // seconds, with the 0.01 s margin
        float duration;
    };
    const Case cases[] = {
        {0, 1.0f, true, 1.51f, duration},          // 0: the long default
        {1, 1.0f, false, 0.01f, duration},         // 1: at once
        {6, 1.0f, true, 0.51f, duration},          // n: (n - 1) / 10
        {6, 2.0f, false, 0.26f, duration / 2.0f},  // both shortened by the speed
        {0, 0.5f, true, 3.01f, duration * 2.0f},
    };
    for (const Case& c : cases) {
        std::vector<ActionSequence> sequences = {source.sequence(0)};
        sequences[0].flags = c.blend_byte | (c.loops ? kSequenceLoops : 0u);  // no walk-phase match here
        table.actions[kWalkAction].sequences = std::make_shared<const std::vector<ActionSequence>>(sequences);
        agent->actions = &table;
        play(kUpperChannel, kWalkAction, c.speed);
        m_skeleton->channel(kUpperChannel).progress = 0.7f;
        agent->start_sequence(kUpperChannel, 0);
        const resources::AnimChannel& started = m_skeleton->channel(kUpperChannel);
        EXPECT_NEAR(started.fade_in_time, c.blend, 1e-5f) << c.blend_byte << " at " << c.speed;
        EXPECT_NEAR(started.duration, c.duration, 1e-5f) << c.blend_byte << " at " << c.speed;
        EXPECT_EQ(started.looping, c.loops);
        EXPECT_EQ(started.anim, source.sequence(0).animation.anim);
        EXPECT_EQ(started.progress, 0.0f) << "a sequence starts at its beginning";
        EXPECT_EQ(started.weight, 0.0f) << "and blends in from nothing";
        EXPECT_EQ(started.target_weight, 1.0f);
    }
}

TEST_F(AgentSequenceTest, AWalkStartsAtThePhaseWhoseFeetMatchThePose)
{
    struct Case {
        const char* what;
        float pose_progress;  // where in the walk the skeleton stands
        int32_t kind;
        float start;  // the progress the walk starts at
    };
    const Case cases[] = {
        {"mid-stride", 0.5f, kAgentHuman, 0.5f},
        {"a quarter in", 0.25f, kAgentHuman, 0.25f},
        {"between samples: the nearer", 0.6f, kAgentHuman, 0.625f},
        {"a horse starts at the beginning", 0.5f, kAgentHorse, 0.0f},
    };
    for (const Case& c : cases) {
        agent->kind = c.kind;
        pose_in_walk(c.pose_progress);
        play(kLowerChannel, kWalkAction, 1.0f);
        agent->start_sequence(kLowerChannel, 0);
        const resources::AnimChannel& started = m_skeleton->channel(kLowerChannel);
        EXPECT_NEAR(started.progress, c.start, 1.0f / (2 * kWalkSamplePoints)) << c.what;
        EXPECT_EQ(started.last_step, 0.0f) << c.what;
    }
}

TEST_F(AgentSequenceTest, NothingStartsWithoutASkeletonAnActionOrThatSequence)
{
    play(kLowerChannel, kWalkAction, 1.0f);
    m_skeleton->channel(kLowerChannel).duration = 42.0f;
    agent->start_sequence(kLowerChannel, 1);  // the walk has one sequence
    EXPECT_EQ(m_skeleton->channel(kLowerChannel).duration, 42.0f);
    play(kLowerChannel, -1, 1.0f);
    agent->start_sequence(kLowerChannel, 0);
    EXPECT_EQ(m_skeleton->channel(kLowerChannel).duration, 42.0f);
    agent->entity = nullptr;
    play(kLowerChannel, kWalkAction, 1.0f);
    agent->start_sequence(kLowerChannel, 0);  // no entity: nothing to start, nothing breaks
    agent->entity = &m_entity;
    EXPECT_EQ(m_skeleton->channel(kLowerChannel).duration, 42.0f);
}

}  // namespace
}  // namespace zyn::mission
