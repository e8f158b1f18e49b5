// The AI's think scheduler and the hand-over of its decisions: how often
// an agent decides and how late its decisions arrive by its troop's level
// and the reduce-AI setting, the queue that holds decisions until they are
// due, the look it turns to, and the attacks and defences scripts ask for.

#include <gtest/gtest.h>

#include <cmath>

#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/ai_think_fixture.h"

namespace zyn::mission {
namespace {

// Clock ticks in one second: a due tick minus now(), divided by this, gives a delay in seconds, so
// 30000 ticks are 0.3 s.
constexpr float kTicks = 100000.0f;

// Two calls share the work under test: think() adds decisions to the back of ai.delayed_actions,
// and apply_ai_controls() takes the due ones from the front and turns them into action_controls.
// Most tests drive one call alone by filling in the fields it reads.
class AgentThinkTest : public AiThinkTest {};

// Decision period 0.2 / (level + 10) + 0.05 + 0.02 a + 0.03 r; reaction delay
// (0.1 a + 0.1 + 0.1 r) x 40 / (level + 30); without a troop the level
// factor is 1 and the delay is not scaled.
TEST_F(AgentThinkTest, DecisionPeriodAndReactionDelayFollowLevelAndReduceAi)
{
    struct Case {
        const char* what;
        int32_t troop;
        int32_t reduce;
        float period_low, period_high;
        float delay_low, delay_high;
    };
    // In the formulas a is the reduce-AI setting and r a random share from 0 to 1, so each row
    // holds the results for r = 0 and r = 1. At level 30 with a = 2 the period runs from 0.005 +
    // 0.09 = 0.095 s to 0.125 s, and the delay from 0.3 x 40 / 60 = 0.2 s to about 0.267 s.
    const Case cases[] = {
        {"level 30, default", kVeteran, 2, 0.2f / 40 + 0.09f, 0.2f / 40 + 0.12f, 0.3f * 40 / 60, 0.4f * 40 / 60},
        {"level 1, default", kRecruit, 2, 0.2f / 11 + 0.09f, 0.2f / 11 + 0.12f, 0.3f * 40 / 31, 0.4f * 40 / 31},
        {"level 30, no reduction", kVeteran, 0, 0.2f / 40 + 0.05f, 0.2f / 40 + 0.08f, 0.1f * 40 / 60, 0.2f * 40 / 60},
        {"level 1, no reduction", kRecruit, 0, 0.2f / 11 + 0.05f, 0.2f / 11 + 0.08f, 0.1f * 40 / 31, 0.2f * 40 / 31},
        {"no troop", -1, 2, 0.2f + 0.09f, 0.2f + 0.12f, 0.3f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config::settings::battle_ai.iReduceBattleAi = c.reduce;
        Agent& agent = place(0.0f, 0.0f);
        agent.troop = c.troop;
        // Period and delay hold a random part, so one decision would prove little; twenty draws
        // must all stay within the bounds.
        for (int32_t decision = 0; decision < 20; ++decision) {
            // Each decision draws the period for the next one, so the wait is read afresh every
            // time. The extra 0.0001 s is 10 ticks, enough that rounding cannot leave the clock
            // just short of the period.
            advance(agent.ai.decision_period + 0.0001f);
            // Nothing here applies the decisions, so the queue keeps growing; compare with its
            // size before the think, not with 1.
            const size_t queued = agent.ai.delayed_actions.size();
            agent.think();
            ASSERT_EQ(agent.ai.delayed_actions.size(), queued + 1) << "one decision queued";
            // The clock stands still during think(), so the newest entry's due tick less now() is
            // the whole reaction delay.
            const float delay = static_cast<float>(agent.ai.delayed_actions.back().due_tick - now()) / kTicks;
            EXPECT_GE(agent.ai.decision_period, c.period_low - 1e-5f);
            EXPECT_LT(agent.ai.decision_period, c.period_high + 1e-5f);
            EXPECT_GE(delay, c.delay_low - 1e-4f);
            EXPECT_LT(delay, c.delay_high + 1e-4f);
        }
    }
}

TEST_F(AgentThinkTest, NoDecisionBeforeItsPeriodHasPassed)
{
    Agent& agent = place(0.0f, 0.0f);
    agent.ai.decision_period = 0.1f;
    // Half the period, 5000 of 10000 ticks; the second half below lands exactly on the period,
    // which must already count as passed.
    advance(0.05f);
    agent.think();
    EXPECT_TRUE(agent.ai.delayed_actions.empty());
    advance(0.05f);
    agent.think();
    EXPECT_EQ(agent.ai.delayed_actions.size(), 1u) << "a period reached to the tick decides";
}

TEST_F(AgentThinkTest, AnAgentThatIsNotAliveReleasesItsInputAndRunsNoLayer)
{
    Agent& agent = place(0.0f, 0.0f);
    agent.status = kAgentKilled;
    // Bits left over from when he was alive: they must be cleared, or a dead agent would go on
    // pressing them.
    agent.ai.input_word = kInputForward | kInputAttackThrust;
    agent.ai.command_word = kCommandDismount;
    // A behaviour that would show a change if selection ran; the 20 s below do the same for its
    // timer, which would read near 0 if restarted.
    agent.ai.behaviour = kBehaviorMelee;
    advance(20.0f);
    agent.think();
    EXPECT_EQ(agent.ai.input_word, 0u);
    EXPECT_EQ(agent.ai.command_word, 0u);
    EXPECT_TRUE(agent.ai.delayed_actions.empty());
    EXPECT_EQ(agent.ai.behaviour, kBehaviorMelee) << "no selection";
    EXPECT_GT(agent.ai.behaviour_timer.get_elapsed_seconds(), 19.0f) << "no timer restarted";
}

TEST_F(AgentThinkTest, EachLayerRunsOnItsOwnTimer)
{
    Agent& agent = place(0.0f, 0.0f);
    // The periods are spread so that after 2 s only movement (1 s) is due, while selection (3 s)
    // and decisions (5 s) are not. A decision found in the queue then can only have been asked for
    // by the movement update.
    agent.ai.behaviour = kBehaviorRace;
    agent.ai.behaviour_period = 3.0f;
    agent.ai.movement_period = 1.0f;
    agent.ai.decision_period = 5.0f;
    advance(2.0f);
    agent.think();
    EXPECT_EQ(agent.ai.behaviour, kBehaviorRace) << "selection waits for its period";
    EXPECT_LT(agent.ai.movement_timer.get_elapsed_seconds(), 0.001f) << "movement ran";
    EXPECT_GE(agent.ai.movement_period, 0.5f);
    EXPECT_LT(agent.ai.movement_period, 1.5f);
    EXPECT_FALSE(agent.ai.delayed_actions.empty()) << "a movement update asks for a decision in the same think";
    // Brings the behaviour timer to 3.5 s, past its 3 s period; it was not restarted by the first
    // think.
    advance(1.5f);
    agent.think();
    EXPECT_EQ(agent.ai.behaviour, kBehaviorPatrol) << "a calm human selects patrol";
    EXPECT_LT(agent.ai.behaviour_timer.get_elapsed_seconds(), 0.001f);
    EXPECT_GE(agent.ai.behaviour_period, 0.75f * 10.0f) << "patrol's own period replaces the scheduler's";
    EXPECT_LT(agent.ai.behaviour_period, 1.25f * 10.0f);
}

// A decision waiting for its due time leaves the previously applied bits
// pressed; once applied its bits replace them.
TEST_F(AgentThinkTest, AWaitingDecisionKeepsThePreviousBitsPressed)
{
    Agent& agent = place(0.0f, 0.0f);
    // The applied controls join two sources: the AI's input word, here the forward key, and the
    // bits of queued decisions that are due. An entry due at the present tick counts as due.
    agent.ai.input_word = kInputForward;
    agent.ai.delayed_actions.push_back({kInputAttackThrust, now()});
    agent.apply_ai_controls();
    EXPECT_EQ(agent.action_controls, kInputForward | kInputAttackThrust);
    EXPECT_EQ(agent.ai.last_applied.input_word, kInputForward | kInputAttackThrust);

    // Forward is dropped from the AI's word, yet it must stay pressed until the waiting decision
    // comes due 0.3 s later. The steps of 0.1 s and 0.2 s check the queue before that tick and on
    // it.
    agent.ai.input_word = 0;
    agent.ai.delayed_actions.push_back({kInputDefendHold, now() + 30000});
    advance(0.1f);
    agent.apply_ai_controls();
    EXPECT_EQ(agent.action_controls, kInputForward | kInputAttackThrust) << "still the last applied";
    advance(0.2f);
    agent.apply_ai_controls();
    EXPECT_EQ(agent.action_controls, kInputDefendHold) << "the new decision replaces it";
    EXPECT_TRUE(agent.ai.delayed_actions.empty());
    advance(0.1f);
    agent.apply_ai_controls();
    EXPECT_EQ(agent.action_controls, kInputDefendHold) << "an empty queue keeps the last applied";
}

TEST_F(AgentThinkTest, DecisionsDueInOneFrameApplyTogetherInTheirOrder)
{
    Agent& agent = place(0.0f, 0.0f);
    // Entries 0.02 s and 0.01 s overdue are joined into one set of bits, so neither attack is lost
    // when a frame spans several due times; the third, still 0.01 s ahead, stays queued.
    agent.ai.delayed_actions.push_back({kInputAttackThrust, now() - 2000});
    agent.ai.delayed_actions.push_back({kInputAttackLeft, now() - 1000});
    agent.ai.delayed_actions.push_back({kInputDefendHold, now() + 1000});
    agent.apply_ai_controls();
    EXPECT_EQ(agent.action_controls, kInputAttackThrust | kInputAttackLeft);
    ASSERT_EQ(agent.ai.delayed_actions.size(), 1u);
    EXPECT_EQ(agent.ai.delayed_actions.front().input_bits, kInputDefendHold);

    // First in, first out: an entry due earlier waits behind one that is not due.
    Agent& other = place(1.0f, 0.0f);
    other.ai.delayed_actions.push_back({kInputAttackThrust, now() + 5000});
    other.ai.delayed_actions.push_back({kInputAttackLeft, now() - 1000});
    other.apply_ai_controls();
    EXPECT_EQ(other.action_controls, 0u);
    EXPECT_EQ(other.ai.delayed_actions.size(), 2u);
}

TEST_F(AgentThinkTest, ThinkQueuesTheDecisionAndAppliesItAfterTheDelay)
{
    Agent& agent = place(0.0f, 0.0f);
    agent.troop = kVeteran;
    advance(agent.ai.decision_period + 0.0001f);
    agent.think();
    ASSERT_EQ(agent.ai.delayed_actions.size(), 1u);
    // Fixing the bits keeps the test on the delay alone, whatever this think decided.
    agent.ai.delayed_actions.back().input_bits = kInputAttackRight;  // what the action layer would decide
    const int64_t due = agent.ai.delayed_actions.back().due_tick;
    agent.apply_ai_controls();
    EXPECT_EQ(agent.action_controls & kInputAttackRight, 0u);
    // Setting the clock to the due tick itself, rather than advancing by seconds, avoids rounding
    // and shows that the tick is inclusive.
    core::clock_ticks[core::kMissionClock] = static_cast<uint64_t>(due);
    agent.apply_ai_controls();
    EXPECT_NE(agent.action_controls & kInputAttackRight, 0u);
}

TEST_F(AgentThinkTest, TheAgentTurnsToTheAisLookAndKeepsTheTurnAsAnOffset)
{
    Agent& agent = place(0.0f, 0.0f);
    // The look jumps from 0.5 to -0.25 at once, and the 0.75 turned (old yaw less new) is added to
    // the offset already there, giving 0.85. Replacing the offset instead of adding would lose the
    // earlier 0.1.
    agent.look.set_yaw(0.5f);
    agent.turn_offsets[1] = 0.1f;
    agent.ai.look.set_yaw(-0.25f);
    agent.ai.look.direction.z = 1.5f;  // steeper than an agent may look
    agent.apply_ai_controls();
    EXPECT_NEAR(agent.look.yaw, -0.25f, 1e-5f);
    EXPECT_NEAR(agent.turn_offsets[1], 0.1f + 0.75f, 1e-5f);
    EXPECT_NEAR(agent.look.direction.z, 0.999f, 1e-6f);
    // With z capped at 0.999 the horizontal part must shrink to about 0.045, so that the direction
    // keeps unit length.
    const float horizontal = std::hypot(agent.look.direction.x, agent.look.direction.y);
    EXPECT_NEAR(horizontal, std::sqrt(1.0f - 0.999f * 0.999f), 1e-4f);
}

TEST_F(AgentThinkTest, ScriptedAttacksAndDefencesOverrideTheAisCombatBits)
{
    struct Case {
        const char* what;
        // From 0 up a direction is being scripted, -1 means none and -2 asks to let go, which is
        // used up in one call and becomes -1. The numbers differ between the two fields: 1 is a
        // right attack but a left defence.
        int32_t attack_direction;
        uint8_t hold;
        int32_t defence_direction;
        // Seconds on the defend timer, against the duration of 0.5 set below. It counts only once
        // the agent is defending: the row at 9.0 with defend phase 0 still starts its defence.
        float defence_elapsed;
        int32_t attack_phase;
        int32_t defend_phase;
        uint32_t expected;  // the combat bits 0x3fe00 afterwards
        int32_t attack_after;
        int32_t defence_after;
    };
    // An active script replaces both the AI's attack and its defence bits, while letting go clears
    // only its own kind and leaves the other. A readied attack without hold presses nothing, which
    // looses the blow, but the direction stays until the releasing phase is seen; that phase ends
    // the script even with hold set.
    const Case cases[] = {
        {"attack readies", 1, 0, -1, 0.0f, kAttackIdle, 0, kInputAttackRight, 1, -1},
        {"readied without hold releases", 1, 0, -1, 0.0f, kAttackReadying, 0, 0u, 1, -1},
        {"readied with hold stays", 3, 1, -1, 0.0f, kAttackReadying, 0, kInputAttackOverswing, 3, -1},
        {"released ends the scripted attack", 0, 1, -1, 0.0f, kAttackReleasing, 0, 0u, -1, -1},
        {"defence starts", -1, 0, 1, 9.0f, kAttackIdle, 0, kInputDefendLeft, -1, 1},
        {"defence held within its duration", -1, 0, 2, 0.4f, kAttackIdle, 2, kInputDefendRight, -1, 2},
        {"defence ends after its duration", -1, 0, 2, 0.6f, kAttackIdle, 1, 0u, -1, -1},
        {"attack let go", -2, 0, -1, 0.0f, kAttackIdle, 0, kInputDefendHold, -1, -1},
        {"defence let go", -1, 0, -2, 0.0f, kAttackIdle, 0, kInputAttackThrust, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& agent = place(0.0f, 0.0f);
        // The AI asks for movement, an attack and a defence together, so whatever survives shows
        // which of them the script overrode.
        agent.ai.input_word = kInputForward | kInputAttackThrust | kInputDefendHold;
        agent.ai.scripted_attack_direction = c.attack_direction;
        agent.ai.scripted_attack_hold = c.hold;
        agent.ai.scripted_defence_direction = c.defence_direction;
        agent.ai.scripted_defence_duration = 0.5f;
        agent.scripted_defend_timer.set_elapsed(c.defence_elapsed);
        agent.attack.attack_phase = c.attack_phase;
        agent.attack.defend_phase = c.defend_phase;
        agent.apply_ai_controls();
        EXPECT_EQ(agent.action_controls & 0x3fe00u, c.expected);
        EXPECT_NE(agent.action_controls & kInputForward, 0u) << "movement untouched";
        EXPECT_EQ(agent.ai.scripted_attack_direction, c.attack_after);
        EXPECT_EQ(agent.ai.scripted_defence_direction, c.defence_after);
    }
    Agent& agent = place(0.0f, 0.0f);
    agent.ai.scripted_defence_direction = 0;
    // A stale 9 s would end the new defence at the next check if starting it did not reset the
    // timer.
    agent.scripted_defend_timer.set_elapsed(9.0f);
    agent.apply_ai_controls();
    EXPECT_LT(agent.scripted_defend_timer.get_elapsed_seconds(), 0.001f) << "a defence starting restarts its timer";
}

}  // namespace
}  // namespace zyn::mission
