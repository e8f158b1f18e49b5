// The Sample module's battle data as the program reads it: its actions.txt
// over its own resource files. Every action number the battle starts has
// sequences of animations that exist, made for the skeleton that plays them,
// and a swing carries the right hand along an arc in front of the body.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mission/agent/animation/action.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/sample_battle_resources.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/resource_manager.h"
#include "script/record_fixture.h"

namespace zyn::mission {
namespace {

constexpr int32_t kHumanBoneCount = 20;
constexpr int32_t kHorseBoneCount = 28;
constexpr int32_t kRightHand = 18;

class SampleBattleDataTest : public script::RecordTest {
protected:
    void SetUp() override
    {
        script::RecordTest::SetUp();
        load_sample_battle_data(m_resources);
    }
    void TearDown() override
    {
        unload_sample_battle_data(m_resources);
        script::RecordTest::TearDown();
    }

    std::unique_ptr<resources::ResourceManager> m_resources;
};

bool is_horse_action(const Action& action) { return std::string(action.name.c_str()).rfind("horse_", 0) == 0; }

TEST_F(SampleBattleDataTest, EverySequencePlaysAnAnimationOfItsSkeleton)
{
    EXPECT_FALSE(logged("Failed to get skeleton animation")) << "every animation name is found";
    for (int32_t number = 0; number < action_table().count(); ++number) {
        const Action& action = action_table().get(number);
        ASSERT_GT(action.sequence_count, 0) << number << " " << action.name.c_str();
        const int32_t bones = is_horse_action(action) ? kHorseBoneCount : kHumanBoneCount;
        for (int32_t s = 0; s < action.sequence_count; ++s) {
            const resources::AnimRange& range = action.sequence(s).animation;
            ASSERT_NE(range.anim, nullptr) << number;
            EXPECT_EQ(static_cast<int32_t>(range.anim->tracks.size()), bones) << number << " " << action.name.c_str();
            const int32_t last_key = range.anim->tracks[0].frames.back();
            EXPECT_LE(std::max(range.first_frame, range.last_frame), last_key) << number << " " << action.name.c_str();
            EXPECT_GT(range.duration, 0.0f) << number;
        }
    }
}

// The numbers the battle code starts each have an action of their own, not
// the plain stand that fills the gaps.
TEST_F(SampleBattleDataTest, EveryActionTheBattleStartsHasItsOwnPart)
{
    struct Range {
        int32_t first;
        int32_t last;
        const char* what;
    };
    const Range ranges[] = {
        {0, 19, "stands, jumps, turns"},
        {26, 121, "runs and walks"},
        {123, 142, "crouching and riding"},
        {143, 199, "wielding and ranged"},
        {200, 383, "attacks and defences"},
        {388, 442, "reactions and deaths"},
        {466, 493, "crouched stands, reloads and the last attack groups"},
        {553, 569, "the horse"},
    };
    for (const Range& range : ranges) {
        for (int32_t number = range.first; number <= range.last; ++number) {
            if (number >= 315 && number <= 318)
                continue;  // between the first two defence groups
            if (number == 471 || number == 477)
                continue;
            const std::string name = action_table().get(number).name.c_str();
            EXPECT_NE(name, "stand_" + std::to_string(number)) << range.what << ": " << number;
        }
    }
    for (const AttackGroup& group : kAttackGroups) {
        EXPECT_NE(action_table().get(group.base).channel_flags & kChannelHoldUntilReplaced, 0u) << group.base;
        EXPECT_NE(action_table().get(group.base + 1).channel_flags & kChannelHoldToEnd, 0u) << group.base + 1;
    }
}

// A block begins only over an upper body holding priority 15 or less (and
// then cancels an attack being readied or released), and the defence clears
// a block pose that lingers after the input at 15: the ready and release of
// every attack group and the raise, hold and end of every defence group
// hold no more, so that a block may cut an attack short and a first block
// lets the next one in. Their reactions to a struck blow may hold more.
TEST_F(SampleBattleDataTest, AttacksAndBlocksHoldNoMoreThanTheDefenceClearsThemAt)
{
    constexpr uint32_t kDefenceClearPriority = 15;
    std::vector<int32_t> numbers;
    for (const AttackGroup& group : kAttackGroups)
        numbers.insert(numbers.end(), {group.base, group.base + 1});
    for (const DefendGroup& group : kDefendGroups)
        numbers.insert(numbers.end(), {group.base, group.base + 1, group.base + 2});
    for (const int32_t number : numbers) {
        const Action& action = action_table().get(number);
        EXPECT_LE(action.channel_flags & kChannelPriorityMask, kDefenceClearPriority)
            << number << " " << action.name.c_str();
    }
}

// The right swing's release carries the right hand from the right side,
// through the front, to the left, at arm's length from the shoulder.
TEST_F(SampleBattleDataTest, ASwingCarriesTheRightHandAlongAnArc)
{
    const resources::Skeleton* human = m_resources->find_skeleton(core::EngineString("skel_human"));
    ASSERT_NE(human, nullptr);
    resources::SkeletonAnimator animator;
    animator.bind_skeleton(*human);
    const resources::AnimRange& release = action_table().get(201).sequence(0).animation;  // group 200: swing right
    ASSERT_EQ(release.anim, m_resources->find_skeleton_anim(core::EngineString("anim_human_swing_right")));
    std::vector<core::Vec4> hand;
    float path = 0.0f;
    for (int32_t i = 0; i <= 20; ++i) {
        hand.push_back(animator.sample_bone_frame(release, kRightHand, static_cast<float>(i) / 20.0f).origin);
        if (i > 0) {
            const core::Vec4 step = hand[static_cast<size_t>(i)] - hand[static_cast<size_t>(i - 1)];
            path += std::sqrt(step.dot3(step));
        }
    }
    const core::Vec4 shoulder = animator.sample_bone_frame(release, 16, 0.5f).origin;
    EXPECT_GT(hand.front().x, shoulder.x + 0.2f) << "starts out to the right";
    EXPECT_LT(hand.front().y, shoulder.y) << "and behind";
    EXPECT_GT(hand[10].y, shoulder.y + 0.3f) << "passes in front";
    EXPECT_LT(hand.back().x, shoulder.x) << "ends to the left";
    EXPECT_GT(path, 1.0f) << "a long sweep";
    for (const core::Vec4& point : hand) {
        const core::Vec4 reach = point - shoulder;
        EXPECT_NEAR(std::sqrt(reach.dot3(reach)), 0.5f, 0.1f) << "at arm's length";
    }
}

}  // namespace
}  // namespace zyn::mission
