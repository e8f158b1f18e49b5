// A man with a sword in a started battle with the Sample's skeletons and
// actions, put into the couch (action 476) by a script between frames; or
// first made to flinch (an upper-body action of priority 80, which stops
// his weapon steps while it plays) by a script that runs between his step
// and his animation pass. His couched weapon sweeps from the weapon frame
// his last weapon step took, which that step left owed and which is
// composed only after his pose has been evaluated again; the frame taken
// before the flinch waits, owed, through every evaluation of the flinch
// until the first step after it reads it. Every read must give, bit for
// bit, the frame the weapon step composed at once from its pose before
// frames were owed: the agent's frame applied to the weapon bone's model
// frame, taken after each of his steps while his pose and frame are still
// the ones the step read.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/random/crt_random.h"
#include "core/seam.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/ai/ai_sample_battle_fixture.h"
#include "mission/mission.h"
#include "mission/mission_update_steps.h"
#include "operations/base_operation_executor.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/interpreter/opcodes.h"
#include "script/script_fixture.h"
#include "support/test_statements.h"

namespace zyn::operations {

namespace {

constexpr float kCouchFrame = 1.0f / 60.0f;
constexpr uint32_t kCouchBattleSeed = 5;
constexpr int32_t kCouchOnFoot = 476;  // a couched action whose priority leaves the weapon step running
constexpr int32_t kFlinch = 384;       // an upper-body action that stops the weapon step while it plays
constexpr int32_t kStoppingPriority = 64;
constexpr int32_t kStandFrames = 150;  // a couched weapon strikes two seconds into the battle
constexpr int32_t kFlinchFrames = 60;  // the flinch plays out within them
constexpr int32_t kCouchedFrames = 60;
constexpr int32_t kWeaponBone = 19;  // the weapon hand's, which the blade follows

using Bits = std::array<unsigned char, sizeof(core::Position)>;

Bits bits_of(const core::Position& frame)
{
    Bits bits{};
    std::memcpy(bits.data(), &frame, sizeof frame);
    return bits;
}

// What each sweep of the mission's own step reads, watched.
mission::HitSweepStep* g_couch_sweep = nullptr;
std::vector<Bits>* g_couch_swept = nullptr;
const mission::Agent* g_couch_man = nullptr;

int32_t watch_couch_sweep(mission::Agent& agent, const script::ItemSlot& weapon, mission::Hit& hit,
                          mission::AttackState& attack, float& recoil)
{
    if (g_couch_swept != nullptr && &agent == g_couch_man) {
        g_couch_swept->push_back(bits_of(attack.previous_blade_frame()));
        g_couch_swept->push_back(bits_of(attack.blade_frame()));
    }
    return g_couch_sweep(agent, weapon, hit, attack, recoil);
}

class AgentCouchWeaponFrameTest : public mission::SampleSoldierEachSideTest {
protected:
    void SetUp() override
    {
        mission::SampleSoldierEachSideTest::SetUp();
        script::set_operation_executor(&base_operation_executor());
        m_random_state = core::crt_rand_state();
        g_couch_sweep = mission::hit_sweep_seam().current();
        mission::hit_sweep_seam().set(watch_couch_sweep);
    }
    void TearDown() override
    {
        the_mission().update_listener = nullptr;
        mission::hit_sweep_seam().set(g_couch_sweep);
        g_couch_swept = nullptr;
        g_couch_man = nullptr;
        core::crt_set_rand_state(m_random_state);
        script::set_operation_executor(nullptr);
        mission::SampleSoldierEachSideTest::TearDown();
    }

    static void set_action(const mission::Agent& man, int32_t action, int32_t channel)
    {
        script::StatementBlock block = test_support::make_block(
            {{script::kOpSetAgentAction, {man.id(), action, channel}}});
        (void)script::run_block(block);
    }

    uint32_t m_random_state = 0;
};

TEST_F(AgentCouchWeaponFrameTest, ACouchedSweepReadsTheWeaponFramesTheStepsTookFromTheirPoses)
{
    for (const bool flinching : {false, true}) {
        SCOPED_TRACE(flinching ? "a flinch stops the weapon steps first" : "couched between frames");
        core::crt_srand(kCouchBattleSeed);
        mission::Agent* soldier = start_with_players_soldier(script::ItemSlot(
                                                                 script::find_item_kind_by_id("itm_arming_sword")),
                                                             10.0f, -20.0f);
        ASSERT_NE(soldier, nullptr);
        mission::Agent& man = *soldier;
        mission::Mission& m = the_mission();
        resources::SkeletonAnimator* skeleton = man.entity->animator->skeleton();
        ASSERT_GT(skeleton->bone_count(), kWeaponBone);
        std::vector<Bits> swept;
        g_couch_swept = &swept;
        g_couch_man = &man;
        const int32_t couch_at = kStandFrames + (flinching ? kFlinchFrames : 0);
        int32_t frame = 0;
        int32_t sweeps = 0;
        int32_t stopped_steps = 0;
        bool stopped = false;
        bool read_after_stop = false;
        Bits stored{};  // what the last weapon step that ran stored
        m.update_listener = [&](mission::MissionUpdateStep step) {
            if (step == mission::MissionUpdateStep::humans) {
                stopped = man.channels[mission::kUpperChannel].priority() >= kStoppingPriority;
                stopped_steps += stopped ? 1 : 0;
                if (!stopped && stopped_steps > 0 && !read_after_stop) {
                    // The first step after the flinch: the frame it would sweep from was taken before it.
                    EXPECT_TRUE(bits_of(man.attack.previous_blade_frame()) == stored) << "frame " << frame;
                    read_after_stop = true;
                }
                swept.clear();
            } else if (step == mission::MissionUpdateStep::horses) {
                // His step is done; his pose and frame are still the ones it read.
                const Bits at_once = bits_of(
                    man.entity->get_frame().transform_to_global(skeleton->get_bone_frame(kWeaponBone)));
                if (stopped) {
                    EXPECT_TRUE(swept.empty()) << "frame " << frame << ": a stopped step sweeps nothing";
                } else if (!swept.empty()) {
                    ASSERT_EQ(swept.size(), 2u);
                    EXPECT_TRUE(swept[0] == stored) << "frame " << frame << ": the frame a frame ago";
                    EXPECT_TRUE(swept[1] == at_once) << "frame " << frame << ": the frame now";
                    ++sweeps;
                }
                if (!stopped)
                    stored = at_once;
            } else if (step == mission::MissionUpdateStep::animation && flinching && frame == kStandFrames) {
                set_action(man, kFlinch, mission::kUpperChannel);  // after his step, before his pass
            }
        };
        for (; frame < couch_at + kCouchedFrames && !HasFailure(); ++frame) {
            if (frame == couch_at)
                set_action(man, kCouchOnFoot, mission::kUpperChannel);  // between two frames
            m.update(kCouchFrame, false);
        }
        m.update_listener = nullptr;
        g_couch_swept = nullptr;
        g_couch_man = nullptr;
        EXPECT_EQ(man.channels[mission::kUpperChannel].action, kCouchOnFoot);
        EXPECT_GT(sweeps, kCouchedFrames / 2) << "the couch blends in and sweeps every frame";
        EXPECT_EQ(stopped_steps > 1, flinching) << "the flinch stops the weapon steps for frames";
        EXPECT_EQ(read_after_stop, flinching);
        m.clear();
        prepare_soldier_on_each_side();
    }
}

}  // namespace

}  // namespace zyn::operations
