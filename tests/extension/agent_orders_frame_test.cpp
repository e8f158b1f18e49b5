// What scripts order an AI agent, run by the script machine through both
// operation sets, and then obeyed by the agent while Mission::update steps a
// started battle over a flat site: a scripted destination walked to under
// a speed limit, the forced behaviour selection that dropping the hold
// brings, a scripted target agent and target point, a push, the fight and
// kick switches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "extension/extension_operation_executor.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/agent_ai.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "operations/base_operation_executor.h"
#include "operations/extension_operations.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/interpreter/opcodes.h"
#include "support/test_statements.h"

namespace zyn::extension {

namespace {

constexpr float kFrame = 0.05f;
constexpr int32_t kTarget = 3;  // the position register the orders take
constexpr int32_t kBones = 20;  // the weapon hand's bone is 19, the left hand's 14

class AgentOrdersFrameTest : public mission::FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        script::set_operation_executor(&operations::base_operation_executor());
        operations::set_extension_operations(&extension_operation_executor());
    }
    void TearDown() override
    {
        operations::set_extension_operations(nullptr);
        FlatSiteBattleTest::TearDown();
    }

    // A started battle of one soldier of team 0 against `enemies` of team 1;
    // the team 0 soldier stands still (nobody's AI) far off in a corner,
    // unless `near` places him beside the first enemy.
    void start_battle(int32_t enemies = 1)
    {
        if (!m_loaded)
            load_flat_site_battle(two_team_battle_text("0\n"));
        m_loaded = true;
        campaign().parties = {
            {kMainPartyId, {.stacks = {{kSoldier, 1, 0, 0, 0}}}},
            {kEnemyPartyId, {.stacks = {{kSoldier, enemies, 0, 0, 0}}}},
        };
        the_mission().prepare(0, 0, 0, 0, {-1, kEnemyPartyId}, 0, 1);
        the_mission().start();
        m_lone = human_of_team(0);
        ASSERT_NE(m_lone, nullptr);
        m_lone->controller = mission::kControllerRemotePlayer;
        place(*m_lone, -35.0f, 45.0f);
        for (mission::Agent* agent : team(1)) {
            ASSERT_TRUE(agent->is_ai());
            place(*agent, 5.0f, -15.0f);
        }
    }
    static std::vector<mission::Agent*> team(int32_t number)
    {
        std::vector<mission::Agent*> agents;
        mission::Mission& m = the_mission();
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            if (m.get_agent(id).is_human() && m.get_agent(id).team == number)
                agents.push_back(&m.get_agent(id));
        return agents;
    }
    static void run(std::initializer_list<test_support::TestStatement> statements)
    {
        script::StatementBlock block = test_support::make_block(statements);
        (void)script::run_block(block);
    }
    static core::Position& target_register() { return script::script_context().position_registers[kTarget]; }
    static void set_target(float x, float y, float z = 0.0f)
    {
        target_register().set_identity();
        target_register().origin = core::Vec4{x, y, z, 0.0f};
    }
    static float horizontal_speed(const mission::Agent& agent)
    {
        return std::hypot(agent.velocity[0], agent.velocity[1]);
    }

    mission::Agent* m_lone = nullptr;
    bool m_loaded = false;
    resources::Skeleton m_skeleton;  // outlives the mission's entities, cleared in TearDown
};

TEST_F(AgentOrdersFrameTest, AnAgentWalksToItsScriptedDestinationAndStopsUnderItsSpeedLimit)
{
    struct Case {
        const char* what;
        int64_t kilometres_per_hour;  // 0: no limit given
    };
    const Case cases[] = {{"no limit", 0}, {"5 km/h", 5}};
    float unlimited_top = 0.0f;
    for (const Case& c : cases) {
        start_battle();
        mission::Agent& walker = *team(1).front();
        const float ground = walker.position.z;
        set_target(5.0f, 20.0f);
        run({{script::kOpSetAgentScriptedTarget, {walker.id(), kTarget, 1, 0}}});
        if (c.kilometres_per_hour > 0)
            run({{script::kOpSetAgentSpeedLimit, {walker.id(), c.kilometres_per_hour}}});
        EXPECT_NEAR(target_register().origin.z, ground, 0.05f) << c.what << ": the snap puts the point on the ground";

        float top = 0.0f;
        int32_t frame = 0;
        for (; frame < 800; ++frame) {
            the_mission().update(kFrame, false);
            if (frame > 20)  // past the start-up's first steps
                top = std::max(top, horizontal_speed(walker));
            if (std::hypot(walker.position.x - 5.0f, walker.position.y - 20.0f) < 2.0f &&
                horizontal_speed(walker) < 0.1f)
                break;
        }
        EXPECT_EQ(walker.ai.behaviour, mission::kBehaviorGoToPosition) << c.what;
        EXPECT_LT(std::hypot(walker.position.x - 5.0f, walker.position.y - 20.0f), 2.0f)
            << c.what << ": arrived within " << frame << " frames";
        for (int32_t rest = 0; rest < 40; ++rest)
            the_mission().update(kFrame, false);
        EXPECT_LT(horizontal_speed(walker), 0.1f) << c.what << ": and stays there";
        EXPECT_LT(std::hypot(walker.position.x - 5.0f, walker.position.y - 20.0f), 2.0f) << c.what;
        if (c.kilometres_per_hour == 0) {
            unlimited_top = top;
        } else {
            EXPECT_LT(top, 0.75f * unlimited_top) << c.what << ": a walk, not the run";
        }
        the_mission().clear();
    }
}

// Keep 0 drops the hold: the agent chooses its behaviour again in the next
// frame; keep 1 leaves it to its own time.
TEST_F(AgentOrdersFrameTest, AScriptedDestinationWithoutKeepMakesTheAgentChooseAtOnce)
{
    struct Case {
        int64_t keep;
        bool chooses_now;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        start_battle();
        mission::Agent& walker = *team(1).front();
        for (int32_t frame = 0; frame < 10; ++frame)  // the alarm raised and its choice made
            the_mission().update(kFrame, false);
        walker.ai.behaviour = mission::kBehaviorHold;
        walker.ai.behaviour_timer.reset();
        walker.ai.behaviour_period = 100.0f;
        set_target(20.0f, 20.0f);
        run({{script::kOpSetAgentScriptedTarget, {walker.id(), kTarget, 0, c.keep}}});
        the_mission().update(kFrame, false);
        EXPECT_EQ(walker.ai.behaviour == mission::kBehaviorGoToPosition, c.chooses_now) << "keep " << c.keep;
        the_mission().clear();
    }
}

TEST_F(AgentOrdersFrameTest, AScriptedTargetAgentBecomesTheOneTheAiFights)
{
    start_battle(2);
    const std::vector<mission::Agent*> enemies = team(1);
    ASSERT_EQ(enemies.size(), 2u);
    mission::Agent& chooser = *enemies[0];
    mission::Agent& other = *enemies[1];
    // Two soldiers of team 1 beside the soldier of team 0; the chooser is
    // told to go for its own side's man, whom it would never choose itself.
    place(*m_lone, 5.0f, -13.0f);
    m_lone->no_death = 1;  // the two may knock him down, not kill him
    place(other, 6.0f, -15.0f);
    for (int32_t frame = 0; frame < 20; ++frame)
        the_mission().update(kFrame, false);
    ASSERT_EQ(chooser.ai.combat_target, m_lone->id()) << "its own choice: the enemy";

    run({{script::kOpSetAgentTargetAgent, {chooser.id(), other.id()}}});
    the_mission().update(kFrame, false);
    EXPECT_EQ(chooser.ai.combat_target, other.id());
    EXPECT_NE(chooser.ai.look_flags & mission::kLookAtTarget, 0);
    for (int32_t frame = 0; frame < 40; ++frame) {
        the_mission().update(kFrame, false);
        ASSERT_EQ(chooser.ai.combat_target, other.id()) << "frame " << frame << ": the movement layer keeps it";
    }

    // Cleared, the AI's own choice stands again.
    run({{script::kOpClearAgentTargetAgent, {chooser.id()}}});
    chooser.ai.combat_target = m_lone->id();
    for (int32_t frame = 0; frame < 40; ++frame)
        the_mission().update(kFrame, false);
    EXPECT_EQ(chooser.ai.combat_target, m_lone->id());

    // A target that died is not held to.
    run({{script::kOpSetAgentTargetAgent, {chooser.id(), other.id()}}, {script::kOpKillAgent, {other.id()}}});
    for (int32_t frame = 0; frame < 40; ++frame)
        the_mission().update(kFrame, false);
    EXPECT_EQ(chooser.ai.combat_target, m_lone->id());
}

TEST_F(AgentOrdersFrameTest, AScriptedTargetPointTurnsTheAgentTowardIt)
{
    start_battle();
    mission::Agent& watcher = *team(1).front();
    for (int32_t frame = 0; frame < 10; ++frame)
        the_mission().update(kFrame, false);
    // East of the agent: a look along +x.
    set_target(watcher.position.x + 20.0f, watcher.position.y, watcher.position.z);
    run({{script::kOpSetAgentTargetPoint, {watcher.id(), kTarget}}});
    for (int32_t frame = 0; frame < 40; ++frame)
        the_mission().update(kFrame, false);
    EXPECT_NE(watcher.ai.look_flags & mission::kLookAtPosition, 0);
    EXPECT_NEAR(watcher.ai.look_target_position.x, watcher.position.x + 20.0f, 0.5f);
    EXPECT_GT(watcher.look.direction.x, 0.9f) << "looks along +x";
}

TEST_F(AgentOrdersFrameTest, APushThrowsTheAgentAndKeepsItOffItsFeetForItsTime)
{
    start_battle();
    mission::Agent& pushed = *team(1).front();
    for (int32_t frame = 0; frame < 5; ++frame)
        the_mission().update(kFrame, false);
    const core::Vec4 before = pushed.position;
    set_target(6.0f, 0.0f, 4.0f);                                // metres per second
    run({{script::kOpPushAgent, {pushed.id(), kTarget, 150}}});  // 1.5 s
    EXPECT_EQ(pushed.grounded, 0);
    EXPECT_LT(pushed.control_timer.get_elapsed_seconds(), -1.4f);
    the_mission().update(kFrame, false);
    EXPECT_GT(pushed.velocity[2], 0.0f) << "thrown up";
    EXPECT_GT(pushed.velocity[0], 3.0f) << "and along x";
    float highest = pushed.position.z;
    for (int32_t frame = 0; frame < 10; ++frame) {
        the_mission().update(kFrame, false);
        highest = std::max(highest, pushed.position.z);
    }
    EXPECT_GT(highest, before.z + 0.3f);
    EXPECT_GT(pushed.position.x, before.x + 2.0f);
    EXPECT_FALSE(pushed.is_under_control()) << "the push's time has not run out";
}

TEST_F(AgentOrdersFrameTest, TheFightSwitchKeepsAnAgentBesideItsEnemyFromAttacking)
{
    struct Case {
        int64_t fight;
        bool attacks;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        start_battle();
        mission::Agent& fighter = *team(1).front();
        place(*m_lone, 5.0f, -14.0f);
        run({{script::kOpSetAgentExtraFlag2, {fighter.id(), c.fight}}});
        EXPECT_EQ(fighter.ai.fight, c.fight) << c.fight;
        bool attacked = false;
        for (int32_t frame = 0; frame < 120 && !attacked; ++frame) {
            the_mission().update(kFrame, false);
            attacked = fighter.attack.attack_phase != mission::kAttackIdle;
        }
        EXPECT_EQ(attacked, c.attacks) << "fight flag " << c.fight;
        the_mission().clear();
    }
}

TEST_F(AgentOrdersFrameTest, TheWeaponRechoiceSwitchIsTheAisOwn)
{
    start_battle();
    mission::Agent& agent = *team(1).front();
    run({{script::kOpSetAgentExtraFlag1, {agent.id(), 0}}});
    EXPECT_EQ(agent.ai.weapon_rechoice, 0);
    run({{script::kOpSetAgentExtraFlag1, {agent.id(), 7}}});
    EXPECT_EQ(agent.ai.weapon_rechoice, 1);
}

// The may-jump byte is the kick switch: cleared, an agent whose controls
// ask for a kick does not kick.
TEST_F(AgentOrdersFrameTest, TheMayJumpByteDecidesWhetherAnAgentKicks)
{
    struct Case {
        int64_t may;
        bool kicks;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        start_battle();
        mission::Agent& kicker = *m_lone;  // nobody's AI: its controls stay as set
        for (int32_t frame = 0; frame < 5; ++frame)
            the_mission().update(kFrame, false);
        run({{script::kOpSetAgentMayJump, {kicker.id(), c.may}}});
        bool kicked = false;
        for (int32_t frame = 0; frame < 5 && !kicked; ++frame) {
            kicker.movement_controls |= mission::kCommandKick;
            the_mission().update(kFrame, false);
            // The fixture has no action table to play the kick from: its
            // start shows in the kick request and the cooldown it restarts.
            kicked = kicker.melee.kick_request != 0 &&
                     kicker.state_timers[mission::kTimerKickCooldown].get_elapsed_seconds() < 0.0f;
        }
        EXPECT_EQ(kicked, c.kicks) << "may jump " << c.may;
        the_mission().clear();
    }
}

// The left-hand weapon flag: the blade's frame, taken by every weapon-use
// step of the agent from the weapon hand's bone, comes from the left
// hand's instead. The step runs alone here: the mission's frame would pose
// the skeleton from actions the fixture does not have.
TEST_F(AgentOrdersFrameTest, TheLeftHandWeaponFlagMovesTheBladeToTheLeftHandsBone)
{
    start_battle();
    mission::Agent& fighter = *team(1).front();
    ASSERT_NE(fighter.entity, nullptr);
    // Bone b stands b decimetres above the feet.
    resources::Skeleton& skeleton = m_skeleton;
    skeleton.bones.assign(kBones, resources::SkeletonBone{});
    for (int32_t b = 0; b < kBones; ++b) {
        resources::SkeletonBone& bone = skeleton.bones[static_cast<size_t>(b)];
        bone.parent = b == 0 ? -1 : 0;
        bone.model_frame.set_identity();
        bone.model_frame.origin = core::Vec4{0.0f, 0.0f, 0.1f * static_cast<float>(b), 1.0f};
        bone.local_frame = bone.model_frame;
    }
    auto animator = std::make_unique<resources::SkeletonAnimator>();
    animator->bind_skeleton(skeleton);
    animator->evaluated = true;
    fighter.entity->set_animator(std::make_unique<scene::SkeletonEntityAnimator>(std::move(animator)));

    struct Case {
        int64_t flag;
        int32_t bone;
    };
    for (const Case c : {Case{0, 19}, Case{1, 14}, Case{0, 19}}) {
        run({{script::kOpSetHeadBoneChoice, {fighter.id(), c.flag}}});
        fighter.update_weapon_use(kFrame);
        const float above = fighter.attack.blade_frame().origin.z - fighter.entity->get_frame().origin.z;
        EXPECT_NEAR(above, 0.1f * static_cast<float>(c.bone) * fighter.entity->get_frame().u.z, 0.02f)
            << "flag " << c.flag << ": bone " << c.bone;
    }
}

}  // namespace

}  // namespace zyn::extension
