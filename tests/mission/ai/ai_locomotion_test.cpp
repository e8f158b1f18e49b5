// AI locomotion: the stuck sequence of an agent walking into a wall, the
// movement keys on foot (with their hysteresis) and the walk key, a
// fighter stepping back inside its reach unless a friend stands behind
// it, a rider turning and pacing its horse, and the heading of an archer
// leading a running target.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/ai_decision_fixture.h"

namespace zyn::mission {
namespace {

// Drives single AI decisions and reads back the keys, stride flags, steering and heading they
// leave in the agent's AI state. No simulation step moves anyone: positions, speeds and timers are
// written by hand before decide(), so each result follows from the state set up just above it.
// Only the stuck test lets time pass, advancing the clock by this many seconds after each
// decision. The table tests take their agents out after each row, because the next row puts a new
// one on the same spot.
constexpr float kDecision = 0.1f;

// Adds to the decision fixture a lone walker with a goal but no combat target, so that movement
// can be checked without melee or aiming.
class AiLocomotionTest : public AiDecisionTest {
protected:
    // An AI human at the origin, facing +y, walking to the point.
    Agent& add_walker(const core::Vec4& goal)
    {
        Agent& agent = add_ai(0, core::Vec4{}, kNovice);
        // Running is left out, so this agent walks by default; a test that wants a runner adds the
        // flag afterwards.
        agent.ai.move_flags = kMoveToPosition;
        agent.ai.move_target_position = goal;
        return agent;
    }
};

TEST_F(AiLocomotionTest, AnAgentStuckAgainstAWallReplansOnceThenOnlySteersForSixtySeconds)
{
    Agent& agent = add_walker(core::Vec4{0.0f, 20.0f, 0.0f, 0.0f});
    // Starts the AI timer from now, so the -60 s read later can only come from the re-plan.
    agent.state_timers[kTimerAi].reset();
    // It never moves: its smoothed velocity stays 0.
    int32_t replans = 0;
    float first_replan = -1.0f;
    float second_replan = -1.0f;
    float previous_progress = agent.ai.progress;
    int32_t sign_flips = 0;
    float previous_bias = 0.0f;
    float largest_bias = 0.0f;
    // 70 s at 0.1 s a decision: long enough for a second re-plan near 64 s, too short for a third.
    const int32_t decisions = static_cast<int32_t>(70.0f / kDecision);
    for (int32_t i = 0; i < decisions; ++i) {
        const float now = static_cast<float>(i) * kDecision;
        decide(agent);
        const float p = agent.ai.progress;
        // A re-plan shows as progress jumping from below zero back to exactly 1, which the steady
        // fall can't produce.
        if (previous_progress < 0.0f && p == 1.0f) {
            ++replans;
            EXPECT_EQ(agent.ai.repath, 1);
            EXPECT_EQ(agent.ai.path_valid, 0);
            // A negative elapsed time is time still to run: the re-plan sets the timer 60 s ahead,
            // and that holds off the next one.
            EXPECT_NEAR(agent.state_timers[kTimerAi].get_elapsed_seconds(), -60.0f, 0.01f);
            (first_replan < 0.0f ? first_replan : second_replan) = now;
        } else if (previous_progress > -0.1f && previous_progress < 1.0f && replans == 0) {
            EXPECT_NEAR(p, previous_progress - 0.03f, 1e-4f) << "the progress falls by 0.03 a decision";
        }
        // Watches the steering only between the two re-plans, leaving out the decision that made
        // the first.
        if (first_replan >= 0.0f && second_replan < 0.0f && now > first_replan) {
            // A bias that was zero has no side yet, so leaving zero is not counted as a flip.
            if (previous_bias != 0.0f && (previous_bias > 0.0f) != (agent.ai.steering_bias > 0.0f))
                ++sign_flips;
            largest_bias = std::max(largest_bias, std::fabs(agent.ai.steering_bias));
        }
        previous_bias = agent.ai.steering_bias;
        previous_progress = p;
        advance(kDecision);
    }
    // From 1 down by 0.03 a decision, below -0.1 after 37 decisions.
    EXPECT_NEAR(first_replan, 3.8f, 0.25f);
    EXPECT_EQ(replans, 2) << "one re-plan, and the next only when the 60 s are over";
    // Still stuck when the window closes: the next re-plan comes at once.
    EXPECT_NEAR(second_replan - first_replan, 60.0f, 0.15f);
    EXPECT_GT(largest_bias, 0.9f) << "being stuck steers ever harder";
    EXPECT_GT(sign_flips, 0) << "now and then it tries the other side";
    // The window holds about 600 decisions, so fewer than 40 flips means it keeps to one side for
    // a while instead of jittering.
    EXPECT_LT(sign_flips, 40);
}

TEST_F(AiLocomotionTest, MovementKeysOnFootFollowTheWayPointWithHysteresis)
{
    struct Case {
        const char* what;
        float x;
        float y;
        int32_t held;  // stride flags from the decision before
        uint32_t keys;
    };
    // The direction to the goal is compared per axis. (4, 10) normalizes to about (0.37, 0.93),
    // too little sideways to press right; (9.165, 4) gives (0.92, 0.40), where forward is not
    // newly pressed but stays if already held. The last three rows show the same hysteresis for
    // distance: at 0.8 m a standing agent stays put and a moving one goes on.
    const Case cases[] = {
        {"ahead", 0.0f, 10.0f, 0, kInputForward},
        {"behind", 0.0f, -10.0f, 0, kInputBackward},
        {"to the right", 10.0f, 0.0f, 0, kInputRight},
        {"to the left", -10.0f, 0.0f, 0, kInputLeft},
        {"ahead and right", 10.0f, 10.0f, 0, kInputForward | kInputRight},
        {"ahead, a little right: forward only", 4.0f, 10.0f, 0, kInputForward},
        {"ahead at 0.4: nothing yet", 9.165f, 4.0f, kStrideMoving, kInputRight},
        {"ahead at 0.4, forward held: kept", 9.165f, 4.0f, kStrideMoving | kStrideForward, kInputForward | kInputRight},
        {"within the arrival distance: stand", 0.0f, 0.5f, 0, 0},
        {"just outside it, standing: stand", 0.0f, 0.8f, 0, 0},
        {"just outside it, moving: go on", 0.0f, 0.8f, kStrideMoving, kInputForward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& agent = add_walker(core::Vec4{c.x, c.y, 0.0f, 0.0f});
        agent.ai.stride_flags = c.held;
        decide(agent);
        EXPECT_EQ(agent.ai.input_word & kInputFootMovement, c.keys);
        // The moving flag must agree with the keys, since the next decision reads it as its
        // hysteresis state.
        EXPECT_EQ((agent.ai.stride_flags & kStrideMoving) != 0, c.keys != 0);
        remove(agent);
    }
}

TEST_F(AiLocomotionTest, ASlowSpeedLimitMakesTheAgentWalkEvenWhenToldToRun)
{
    struct Case {
        bool running;
        float speed_limit;
        bool walks;
    };
    // The run flag alone isn't enough: the last two rows place the limit below which a runner
    // walks between 2.6 and 2.7.
    const Case cases[] = {{false, 15.0f, true}, {true, 15.0f, false}, {true, 2.6f, true}, {true, 2.7f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.running ? "running" : "walking") + " at " + std::to_string(c.speed_limit));
        Agent& agent = add_walker(core::Vec4{0.0f, 10.0f, 0.0f, 0.0f});
        if (c.running)
            agent.ai.move_flags |= kMoveRunning;
        agent.ai.speed_limit = c.speed_limit;
        decide(agent);
        EXPECT_EQ((agent.ai.input_word & kInputWalk) != 0, c.walks);
        remove(agent);
    }
}

TEST_F(AiLocomotionTest, AFighterInsideItsReachStepsBackAfterWalkingUnlessAFriendStandsBehind)
{
    struct Case {
        const char* what;
        float walked;  // seconds since it last walked forward
        bool friend_behind;
        bool steps_back;
    };
    // Stepping back depends on the walking timer in two separate spans: allowed at 1 s, refused at
    // 5 s, allowed again at 25 s.
    const Case cases[] = {
        {"just walked in", 1.0f, false, true},
        {"a while ago", 5.0f, false, false},
        {"long ago: again", 25.0f, false, true},
        {"just walked in, a friend behind", 1.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& fighter = add_ai(0, core::Vec4{}, kNovice);
        wield(fighter, 0, 0, kSword);
        Agent& enemy = add_ai(1, core::Vec4{0.0f, 0.6f, 0.0f, 0.0f}, kNovice);
        set_on(fighter, enemy);
        // The enemy stands at 0.6 m, well inside this distance, so the fighter is too close in
        // every row.
        fighter.ai.arrival_distance = 1.5f;
        Agent* behind = c.friend_behind ? &add_ai(0, core::Vec4{0.0f, -0.7f, 0.0f, 0.0f}, kNovice) : nullptr;
        fighter.ai.walking_timer.set_elapsed(c.walked);
        decide(fighter);
        EXPECT_EQ((fighter.ai.input_word & kInputBackward) != 0, c.steps_back);
        // Whether or not it steps back, it must not press closer.
        EXPECT_EQ(fighter.ai.input_word & kInputForward, 0u);
        if (behind)
            remove(*behind);
        remove(enemy);
        remove(fighter);
    }
}

TEST_F(AiLocomotionTest, ARiderTurnsItsHorseAndAsksForTheSpeedItWants)
{
    struct Case {
        const char* what;
        float x;
        float y;
        float horse_speed;
        uint32_t checked;  // the keys the case is about
        uint32_t keys;
    };
    constexpr uint32_t kPace = kInputFaster | kInputSlower;
    constexpr uint32_t kTurn = kInputTurnLeft | kInputTurnRight;
    // Each row compares only the keys in its mask, so the two plain turning rows say nothing about
    // pace. A goal at (20, 10) lies about 63 degrees off the facing: at speed 5 only the turn is
    // checked, at 12 the rider must also slow down.
    const Case cases[] = {
        {"far ahead, standing: faster", 0.0f, 30.0f, 0.0f, kPace | kTurn, kInputFaster},
        {"far ahead, at speed: nothing", 0.0f, 30.0f, 15.0f, kPace | kTurn, 0},
        {"to the left: turn left", -20.0f, 10.0f, 5.0f, kTurn, kInputTurnLeft},
        {"to the right: turn right", 20.0f, 10.0f, 5.0f, kTurn, kInputTurnRight},
        {"sharply to the side at speed: slow down for the turn", 20.0f, 10.0f, 12.0f, kPace, kInputSlower},
        {"arrived at speed: slower", 0.0f, 0.5f, 5.0f, kPace | kTurn, kInputSlower},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& rider = add_walker(core::Vec4{c.x, c.y, 0.0f, 0.0f});
        Agent& horse = add_agent(kAgentHorse, 0);
        rider.mount = horse.id();
        horse.rider = rider.id();
        horse.local_speed[1] = c.horse_speed;
        decide(rider);
        EXPECT_EQ(rider.ai.input_word & c.checked, c.keys);
        // Both links are cut before either agent goes, so neither is left pointing at a freed id.
        rider.mount = -1;
        horse.rider = -1;
        remove(rider);
        // The horse is freed from the pool directly, without the grid removal that remove() does
        // for the rider.
        horse.status = kAgentLeft;
        (void)the_mission().agent_pool.free(horse.id());
    }
}

TEST_F(AiLocomotionTest, AnArcherLeadsARunningTargetByTheFlightTime)
{
    Agent& archer = add_ai(0, core::Vec4{}, kVeteran);
    wield(archer, 0, 0, kBow);
    Agent& target = add_ai(1, core::Vec4{0.0f, 30.0f, 0.0f, 0.0f}, kNovice);
    set_on(archer, target);
    // Must follow set_on(), which overwrites the look flags without the aiming one.
    archer.ai.look_flags = kLookAtTarget | kLookAiming;
    // Standing: the heading points at the target's head, raised a little by the lift.
    decide(archer);
    EXPECT_NEAR(archer.ai.heading.x, 0.0f, 1e-4f);
    EXPECT_GT(archer.ai.heading.y, 0.9f);
    // Running across at 5 m/s: aimed ahead of it, on its side of the line.
    target.smoothed_velocity = {5.0f, 0.0f, 0.0f};
    // The target's position is unchanged, so any sideways shift in the heading comes from its
    // velocity.
    decide(archer);
    // Dividing x by y cancels the heading's length and gives the sideways offset in metres at the
    // target's 30 m.
    const float lead = archer.ai.heading.x / archer.ai.heading.y * 30.0f;
    const float flight = 30.0f / archer.get_missile_speed();
    // Level 30: 0.6 + 0.02 x 30 = 1.2, capped at 1; a spread of 0.1 about it.
    EXPECT_NEAR(lead, 5.0f * flight, 5.0f * flight * 0.06f);
    EXPECT_GT(lead, 0.0f);
}

}  // namespace
}  // namespace zyn::mission
