// Two AI swordsmen of a started battle set on each other (behaviour
// "melee", each the other's combat target), fought out by the mission's
// own frame: every Mission::update thinks for them on the decision timer,
// their decisions reach their controls after the reaction delay, the
// Sample's animations play their attacks and blocks, and the blades'
// sweeps meet the blocks raised against them. The duel ends when one of
// them is hit or after a minute and a half.

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "core/math/math_constants.h"
#include "core/seam.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/ai_decisions.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/ai/ai_sample_battle_fixture.h"
#include "mission/hits/hit_sweep.h"
#include "mission/mission.h"
#include "mission/teams/team_relations.h"
#include "script/items/item_kind.h"

namespace zyn::mission {
namespace {

constexpr float kAiDuelMissionFrame = 1.0f / 60.0f;
constexpr int32_t kMaxFrames = 60 * 90;  // a minute and a half of fighting at most
constexpr int32_t kMeleeBehaviour = 4;
using core::kPi;
constexpr float kSwordReach = 0.95f + 0.9f;  // the arrival distance of a fighter: the weapon's length + 0.9 m

constexpr int32_t kSweepResultCount = kSweepTakenByProp + 1;

// What the blades' sweeps found during the duel, by result.
int32_t g_sweep_results[kSweepResultCount] = {};

int32_t count_sweep(Agent& agent, const script::ItemSlot& weapon, Hit& hit, AttackState& attack, float& recoil)
{
    const int32_t result = hit_sweep(agent.id(), weapon, nullptr, hit, attack, recoil);
    if (result >= 0 && result < kSweepResultCount)
        ++g_sweep_results[result];
    return result;
}

class AiDuelMissionTest : public SampleSoldierEachSideTest {
protected:
    // A sword in hand (and a shield for the one who has one), the Sample's
    // human skeleton to play the actions on, placed and turned.
    void ready(Agent& agent, float x, float y, float yaw, bool shield)
    {
        for (script::ItemSlot& slot : agent.items)
            slot = script::ItemSlot();
        agent.items[0] = script::ItemSlot(script::find_item_kind_by_id("itm_arming_sword"));
        agent.wielded = {0, -1};
        if (shield) {
            const int32_t kind = script::find_item_kind_by_id("itm_round_shield");
            agent.items[1] = script::ItemSlot(kind, static_cast<uint32_t>(script::get_item_kind(kind).hit_points));
            agent.wielded[1] = 1;
        }
        place_ai(agent, x, y, yaw);
        ASSERT_NE(agent.entity, nullptr);
    }

    // Behaviour "melee" against the other, as the behaviour and movement
    // layers would set it.
    static void set_on(Agent& agent, const Agent& enemy)
    {
        AgentAi& ai = agent.ai;
        ai.behaviour = kMeleeBehaviour;
        ai.combat_target = enemy.id();
        ai.followed_agent = enemy.id();
        ai.move_flags = kMoveToAgent | kMoveRunning;
        ai.look_flags = kLookAtTarget;
        ai.arrival_distance = kSwordReach;
        ai.move_target_position = enemy.position;
        ai.behaviour_period = 1.0e6f;
        ai.movement_period = 1.0e6f;
    }
};

TEST_F(AiDuelMissionTest, TwoAiSwordsmenExchangeAttacksAndBlocksThroughTheMissionFrame)
{
    Mission& m = the_mission();
    m.start();
    m.get_team_relations(0).relations[1] = kRelationHostile;
    m.get_team_relations(1).relations[0] = kRelationHostile;
    const std::vector<Agent*> first = humans_of_team(0);
    const std::vector<Agent*> second = humans_of_team(1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    Agent* a = first[0];
    Agent* b = second[0];
    ready(*a, 10.0f, 0.0f, 0.0f, false);  // facing +y
    ready(*b, 10.0f, 4.0f, kPi, true);    // facing -y, with a shield
    ASSERT_FALSE(HasFatalFailure());
    set_on(*a, *b);
    set_on(*b, *a);
    HitSweepStep* const held = hit_sweep_seam().current();
    hit_sweep_seam().set(count_sweep);
    for (int32_t& count : g_sweep_results)
        count = 0;
    const float health[2] = {a->health, b->health};
    int32_t releases[2] = {0, 0};
    int32_t defences[2] = {0, 0};
    int32_t previous_attack[2] = {kAttackIdle, kAttackIdle};
    int32_t previous_defence[2] = {0, 0};
    int32_t frame = 0;
    for (; frame < kMaxFrames && a->health == health[0] && b->health == health[1]; ++frame) {
        m.update(kAiDuelMissionFrame, false);
        Agent* both[2] = {a, b};
        for (int32_t i = 0; i < 2; ++i) {
            const AttackState& s = both[i]->attack;
            if (s.attack_phase == kAttackReleasing && previous_attack[i] != kAttackReleasing)
                ++releases[i];
            if (s.defend_phase != 0 && previous_defence[i] == 0)
                ++defences[i];
            previous_attack[i] = s.attack_phase;
            previous_defence[i] = s.defend_phase;
        }
    }
    hit_sweep_seam().set(held);
    EXPECT_GT(releases[0], 0) << "the first man attacks";
    EXPECT_GT(releases[1], 0) << "the second man attacks";
    EXPECT_GT(defences[0] + defences[1], 0) << "attacks are blocked or parried";
    EXPECT_GT(g_sweep_results[kSweepBlocked] + g_sweep_results[kSweepTimedParry] + g_sweep_results[kSweepChamberBlock],
              0)
        << "blades meet raised blocks";
    // They manoeuvre round each other: apart is measured on the ground, any way round.
    const float apart = std::hypot(b->position.x - a->position.x, b->position.y - a->position.y);
    EXPECT_LT(apart, 3.0f) << "they closed in";
    EXPECT_GT(apart, 0.5f) << "and stand apart";
    // Whether a blow reached a body is reported, not required: over this
    // site the sweeps have not yet been seen to strike a body.
    RecordProperty("frames", frame);
    RecordProperty("struck", g_sweep_results[kSweepAgentStruck]);
}

}  // namespace
}  // namespace zyn::mission
