// The melee attack machine under scripted attack bits: readying, the hold
// power, the release, the frames in which the hit sweep follows the
// weapon (a spy stands where the sweep is called) and what its outcome
// does to the machine and to the next attack.

#include <gtest/gtest.h>

#include <vector>

#include "config/battle_settings.h"
#include "core/context/game_context.h"

#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "core/context/script_registers.h"
#include "script/interpreter/script_host.h"
#include "script/triggers/trigger_context.h"
#include "support/seam_guard.h"

namespace zyn::mission {
namespace {

// The spy's record of every sweep call, and the outcome it answers.
struct SweepSpy {
    std::vector<float> progress;  // the upper channel's progress at each call
    int32_t outcome = kSweepNothing;
    float damage = 0.0f;
};
SweepSpy* g_spy = nullptr;

int32_t spy_sweep(Agent& agent, const script::ItemSlot&, Hit& hit, AttackState&, float&)
{
    g_spy->progress.push_back(agent.channels[kUpperChannel].progress);
    hit.damage = g_spy->damage;
    return g_spy->outcome;
}

class AgentMeleeTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        g_spy = &spy;
        m_previous = hit_sweep_seam().current();
        hit_sweep_seam().set(spy_sweep);
    }
    void TearDown() override
    {
        hit_sweep_seam().set(m_previous);
        g_spy = nullptr;
        AgentCombatTest::TearDown();
    }

    // Holds `bits` until the ready action is fully raised; frames taken.
    int32_t ready_fully(Agent& agent, uint32_t bits)
    {
        agent.action_controls = bits;
        int32_t frames = 0;
        while (!(agent.attack.attack_phase == kAttackReadying && agent.channels[kUpperChannel].progress >= 0.99f) &&
               frames < 500) {
            step(agent);
            ++frames;
        }
        return frames;
    }

    // Lets go and steps until the machine is idle again.
    void release(Agent& agent)
    {
        agent.action_controls = 0;
        for (int32_t i = 0; i < 200 && !(agent.attack.attack_phase == kAttackIdle && i > 0); ++i)
            step(agent);
    }

    SweepSpy spy;

private:
    HitSweepStep* m_previous = nullptr;
};

TEST_F(AgentMeleeTest, AHeldAttackReachesHoldPower13AfterThreeEighthsOfASecond)
{
    Agent& agent = add_human();
    ASSERT_LT(ready_fully(agent, kInputAttackOverswing), 500);
    EXPECT_EQ(agent.channels[kUpperChannel].action, 210);  // the fists' overswing
    EXPECT_EQ(agent.attack.direction, kDirectionOverswing);
    EXPECT_FLOAT_EQ(agent.attack.power, 1.0f);
    for (int32_t i = 0; i < 30; ++i)
        step(agent);
    EXPECT_NEAR(agent.attack.power, 1.0f + 0.8f * 0.30f, 1e-4f);
    EXPECT_LT(agent.attack.power, 1.3f);
    for (int32_t i = 0; i < 8; ++i)
        step(agent);
    EXPECT_FLOAT_EQ(agent.attack.power, 1.3f);
    for (int32_t i = 0; i < 50; ++i)
        step(agent);
    EXPECT_FLOAT_EQ(agent.attack.power, 1.3f);
    EXPECT_NEAR(agent.attack.hold_time, 0.88f, 0.011f);
    EXPECT_TRUE(spy.progress.empty());
}

TEST_F(AgentMeleeTest, ASwingIsSweptOnlyBetweenTwoAndNineTenthsOfItsReleaseAndAThrustFromItsStart)
{
    struct Case {
        const char* what;
        uint32_t bits;
        bool thrust;
    };
    const Case cases[] = {
        {"overswing", kInputAttackOverswing, false},
        {"swing right", kInputAttackRight, false},
        {"thrust", kInputAttackThrust, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spy.progress.clear();
        Agent& agent = add_human();
        ready_fully(agent, c.bits);
        release(agent);
        ASSERT_FALSE(spy.progress.empty());
        if (c.thrust) {
            EXPECT_FLOAT_EQ(spy.progress.front(), 0.0f);
        } else {
            EXPECT_GT(spy.progress.front(), 0.2f);
            EXPECT_LE(spy.progress.front(), 0.221f);
        }
        for (float p : spy.progress)
            EXPECT_LT(p, 0.9f);
        EXPECT_GT(spy.progress.back(), 0.87f);
        EXPECT_EQ(agent.attack.attack_phase, kAttackIdle);
    }
}

TEST_F(AgentMeleeTest, ABlockedAttackDelaysTheNextBy035SecondsAndAThrustBy055)
{
    struct Case {
        const char* what;
        uint32_t bits;
        float delay;
    };
    const Case cases[] = {
        {"swing", kInputAttackOverswing, 0.35f},
        {"thrust", kInputAttackThrust, 0.55f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spy.outcome = kSweepBlocked;
        Agent& agent = add_human();
        ready_fully(agent, c.bits);
        agent.action_controls = 0;
        while (spy.progress.empty())
            step(agent);
        EXPECT_EQ(agent.attack.attack_phase, kAttackIdle);
        EXPECT_EQ(agent.channels[kUpperChannel].requested,
                  attack_reaction_action_b(agent.melee.current_attack.release));
        spy.outcome = kSweepNothing;
        spy.progress.clear();
        // Press again at once and count the frames until the ready starts.
        agent.action_controls = c.bits;
        int32_t frames = 0;
        while (agent.attack.attack_phase != kAttackReadying && frames < 200) {
            step(agent);
            ++frames;
        }
        EXPECT_NEAR(static_cast<float>(frames) * kFrame, c.delay, 0.015f);
    }
}

TEST_F(AgentMeleeTest, AHitBelowTheInterruptThresholdRecoilsWithoutDelayingTheNextAttack)
{
    struct Case {
        const char* what;
        float damage;
        int32_t state;
    };
    const Case cases[] = {
        {"weak: recoil", 1.0f, kAttackRecoiling},
        {"strong: follow through", 5.0f, kAttackFollowThrough},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spy.progress.clear();
        Agent& agent = add_human();
        // Empty hands always follow through; a weapon shows the threshold.
        script::ItemText club;
        club.flags = script::kItemTypeOneHanded;
        club.capabilities = 0x2;  // overswing
        load_items({club});
        wield(agent, 0, 0, 0);
        spy.outcome = kSweepAgentStruck;
        spy.damage = c.damage;
        ready_fully(agent, kInputAttackOverswing);
        agent.action_controls = 0;
        while (spy.progress.empty())
            step(agent);
        EXPECT_EQ(agent.attack.attack_phase, c.state);
        EXPECT_GE(agent.melee_timers[2].get_elapsed_seconds(), 0.0f);
    }
}

// Stands in for an item's scripts: notes the trigger codes it runs, with
// the first trigger parameter, the trigger's subject and pos1 of that moment.
class WeaponTriggerLog final : public script::OperationExecutor {
public:
    script::OperationResult run_operation(const script::Statement&, int64_t*, int32_t trigger_code, bool) override
    {
        codes.push_back(trigger_code);
        param1 = core::script_registers().trigger_params[0];
        subject_agent = script::trigger_context().current_agent;
        subject_slot = script::trigger_context().current_weapon_slot;
        hand_origin = core::script_registers().position_registers[1].origin;
        return script::OperationResult::kTrue;
    }
    std::vector<int32_t> codes;
    int64_t param1 = -1;
    int32_t subject_agent = -1;
    int32_t subject_slot = -1;
    core::Vec4 hand_origin;
};

TEST_F(AgentMeleeTest, AWeaponsUseTriggerRunsOnceAtEachRelease)
{
    WeaponTriggerLog log;
    test_support::SeamGuard<script::OperationExecutor> executor{script::operation_executor_seam(), &log};
    script::ItemText club;
    club.flags = script::kItemTypeOneHanded;
    club.capabilities = 0x2;  // overswing
    club.triggers = "1\n-51 " + script::block_text({{script::kTestTrace, {0}}});
    load_items({club});
    Agent& agent = add_human(0, core::Vec4{3.0f, 4.0f, 0.0f, 0.0f});
    agent.frame.origin = agent.position;
    wield(agent, 0, 2, 0);
    ready_fully(agent, kInputAttackOverswing);
    EXPECT_TRUE(log.codes.empty()) << "not while readying";
    release(agent);
    ASSERT_EQ(log.codes, std::vector<int32_t>{-51});
    EXPECT_EQ(log.param1, agent.id());
    EXPECT_EQ(log.subject_agent, agent.id());
    EXPECT_EQ(log.subject_slot, 2);
    EXPECT_FLOAT_EQ(log.hand_origin.x, 3.0f) << "no pose placed the weapon: the agent's frame";
    ready_fully(agent, kInputAttackOverswing);
    release(agent);
    EXPECT_EQ(log.codes.size(), 2u);
}

TEST_F(AgentMeleeTest, HoldFactorTable)
{
    test_support::SettingsGuard<config::settings::BattleSettings> battle{config::settings::battle};
    struct Case {
        bool adjusted;
        float t;
        float factor;
    };
    const Case cases[] = {
        {false, 0.0f, 1.0f}, {false, 0.49f, 1.49f}, {false, 0.5f, 1.5f}, {false, 0.59f, 1.5f}, {false, 0.6f, 1.5f},
        {false, 1.1f, 1.2f}, {false, 5.0f, 1.2f},   {true, 2.1f, 0.9f},  {true, 3.5f, 0.5f},   {true, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.adjusted << " " << c.t);
        config::settings::battle.bAdjustedAttackHoldFactor = c.adjusted;
        AttackState state;
        state.hold_time = c.t;
        EXPECT_NEAR(state.get_hold_factor(), c.factor, 1e-5f);
    }
}

// What each outcome of the sweep does to the attack: the delay before the
// next one (a thrust adds 0.2 except when met by a counter), the reaction
// that plays, and whether the machine recoils or is idle at once.
TEST_F(AgentMeleeTest, EachSweepOutcomeHasItsDelayReactionAndState)
{
    struct Case {
        const char* what;
        int32_t outcome;
        uint32_t bits;
        float delay;
        bool reaction_a;
        int32_t state;
    };
    const Case cases[] = {
        {"scene struck", kSweepSceneStruck, kInputAttackOverswing, 0.35f, false, kAttackRecoiling},
        {"missile stuck", kSweepMissileStuck, kInputAttackOverswing, 0.35f, false, kAttackRecoiling},
        {"friend in the way", kSweepFriendInTheWay, kInputAttackOverswing, 0.35f, false, kAttackRecoiling},
        {"neutral struck", kSweepNeutralStruck, kInputAttackThrust, 0.55f, false, kAttackRecoiling},
        {"blocked", kSweepBlocked, kInputAttackOverswing, 0.35f, false, kAttackIdle},
        {"parried in time", kSweepTimedParry, kInputAttackOverswing, 0.5f, true, kAttackIdle},
        {"a thrust parried in time", kSweepTimedParry, kInputAttackThrust, 0.7f, true, kAttackIdle},
        {"met by a counter", kSweepChamberBlock, kInputAttackOverswing, 0.4f, false, kAttackIdle},
        {"a thrust met by a counter", kSweepChamberBlock, kInputAttackThrust, 0.4f, false, kAttackIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spy.outcome = c.outcome;
        spy.progress.clear();
        Agent& agent = add_human();
        ready_fully(agent, c.bits);
        agent.action_controls = 0;
        while (spy.progress.empty())
            step(agent);
        const int32_t release = agent.melee.current_attack.release;
        EXPECT_EQ(agent.attack.attack_phase, c.state);
        EXPECT_EQ(agent.channels[kUpperChannel].requested,
                  c.reaction_a ? attack_reaction_action_a(release) : attack_reaction_action_b(release));
        // The frame after the sweep has run: the delay less one frame is left.
        EXPECT_NEAR(-agent.melee_timers[2].get_elapsed_seconds(), c.delay - kFrame, 1e-3f);
    }
}

// A struck agent stops the blow below the threshold: 3 in single player,
// 1 in network games; a hit of exactly the threshold follows through.
TEST_F(AgentMeleeTest, TheInterruptThresholdIsInclusiveAndLowerInNetworkGames)
{
    script::ItemText club;
    club.flags = script::kItemTypeOneHanded;
    club.capabilities = 0x2;  // overswing
    load_items({club});
    struct Case {
        core::NetworkMode mode;
        float damage;
        int32_t state;
    };
    const Case cases[] = {
        {core::NetworkMode::single_player, 3.0f, kAttackFollowThrough},
        {core::NetworkMode::single_player, 2.0f, kAttackRecoiling},
        {core::NetworkMode::hosted_server, 2.0f, kAttackFollowThrough},
        {core::NetworkMode::hosted_server, 1.0f, kAttackFollowThrough},
        {core::NetworkMode::hosted_server, 0.5f, kAttackRecoiling},
    };
    for (const Case& c : cases) {
        core::game_context().network_mode = c.mode;
        spy.progress.clear();
        spy.outcome = kSweepAgentStruck;
        spy.damage = c.damage;
        Agent& agent = add_human();
        wield(agent, 0, 0, 0);
        ready_fully(agent, kInputAttackOverswing);
        agent.action_controls = 0;
        while (spy.progress.empty())
            step(agent);
        EXPECT_EQ(agent.attack.attack_phase, c.state) << static_cast<int32_t>(c.mode) << " " << c.damage;
    }
}

// Held below full power, an attack catches up at a further 0.6 a second.
TEST_F(AgentMeleeTest, AWeakenedHoldCatchesUp)
{
    Agent& agent = add_human();
    ready_fully(agent, kInputAttackOverswing);
    step(agent);
    agent.attack.power = 0.5f;
    for (int32_t i = 0; i < 10; ++i)
        step(agent);
    EXPECT_NEAR(agent.attack.power, 0.5f + (0.8f + 0.6f) * 0.1f, 1e-4f);
}

// A player may turn a readying attack once within the first 0.13 s of the
// press, while the ready is below 0.3 of its progress; a second turn
// waits 0.4 s from the first.
TEST_F(AgentMeleeTest, APlayerTurnsAReadyingAttackOnlyEarlyAndNotTwiceAtOnce)
{
    Agent& agent = add_human();
    for (int32_t i = 0; i < 50; ++i)
        step(agent);  // 0.5 s since the agent was made
    agent.action_controls = kInputAttackOverswing;
    step(agent);
    EXPECT_EQ(agent.channels[kUpperChannel].action, 210);
    for (int32_t i = 0; i < 4; ++i)
        step(agent);
    agent.action_controls = kInputAttackThrust;  // 0.05 s after the press
    step(agent);
    EXPECT_EQ(agent.attack.direction, kDirectionThrust);
    EXPECT_EQ(agent.channels[kUpperChannel].requested, 215);
    for (int32_t i = 0; i < 4; ++i)
        step(agent);
    agent.action_controls = kInputAttackRight;  // 0.1 s after the press, 0.05 s after the turn
    step(agent);
    EXPECT_EQ(agent.attack.direction, kDirectionThrust);
    EXPECT_EQ(agent.channels[kUpperChannel].action, 215);

    // Past 0.13 s after its press, a change of bits no longer changes the choice.
    Agent& late = add_human();
    for (int32_t i = 0; i < 50; ++i)
        step(late);
    late.action_controls = kInputAttackOverswing;
    for (int32_t i = 0; i < 15; ++i)
        step(late);
    late.action_controls = kInputAttackThrust;
    step(late);
    EXPECT_EQ(late.attack.direction, kDirectionOverswing);
    EXPECT_EQ(late.melee.chosen_direction, kDirectionOverswing);
}

// A block let go within 0.15 s of raising it is a parry, at most one a second.
TEST_F(AgentMeleeTest, ABlockLetGoQuicklyIsAParryAtMostOnceASecond)
{
    config::settings::battle.bParry = true;
    Agent& agent = add_human();
    for (int32_t i = 0; i < 110; ++i)
        step(agent);  // the parry stamp starts with the agent
    struct Step {
        int32_t held_frames;
        int32_t pause_frames;  // after letting go
        bool parry;
    };
    const Step steps[] = {
        {10, 20, true},    // 0.1 s
        {10, 110, false},  // within a second of the last parry
        {30, 20, false},   // 0.3 s: too long
        {14, 20, true},
    };
    for (const Step& s : steps) {
        agent.action_controls = kInputDefendThrust;
        for (int32_t i = 0; i < s.held_frames; ++i)
            step(agent);
        agent.action_controls = 0;
        step(agent);
        EXPECT_EQ(agent.melee.parry, s.parry ? 1 : 0) << s.held_frames;
        for (int32_t i = 0; i < s.pause_frames; ++i)
            step(agent);
    }
}

}  // namespace
}  // namespace zyn::mission
