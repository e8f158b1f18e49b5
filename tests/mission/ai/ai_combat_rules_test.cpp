// The numeric rules of AI aiming and fighting: aim times by level and
// distance, the misjudgement spread of the reduce-AI setting, which
// accuracy shoots how far, the firing arcs and the missile's lift.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "mission/ai/ai_decisions.h"

namespace zyn::mission {
namespace {

constexpr float kLastDraw = 15816.0f / 15817.0f;

TEST(AiCombatRules, AimTimeShortensWithLevelAndHalvesForThrownWeapons)
{
    struct Case {
        int32_t level;
        float distance;
        bool thrown;
        float shortest;  // with the lowest draw
        float longest;   // with the highest
    };
    const Case cases[] = {
        {1, 30.0f, false, 2.43f, 3.40f},                                   // factor 1.0: 35 x 2.5..3.5 / 36
        {30, 30.0f, false, 1.35f, 1.88f},                                  // / 65
        {1, 30.0f, true, 1.215f, 1.70f},  {1, 0.0f, false, 1.70f, 2.38f},  // close: the factor stays at 0.7
        {1, 300.0f, false, 2.92f, 4.08f},                                  // far: at most 1.2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(c.distance));
        EXPECT_NEAR(ranged_aim_time(c.level, c.distance, c.thrown, 0.0f), c.shortest, 0.01f);
        EXPECT_NEAR(ranged_aim_time(c.level, c.distance, c.thrown, kLastDraw), c.longest, 0.01f);
    }
}

TEST(AiCombatRules, TheErrorFactorSpreadsWithTheReduceSetting)
{
    struct Case {
        int32_t reduce;
        float low;
        float high;
    };
    const Case cases[] = {{0, 0.825f, 0.975f}, {2, 0.675f, 1.125f}, {4, 0.525f, 1.275f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reduce);
        EXPECT_NEAR(melee_error_factor(c.reduce, 0.0f), c.low, 1e-4f);
        EXPECT_NEAR(melee_error_factor(c.reduce, 1.0f), c.high, 1e-4f);
        EXPECT_NEAR(melee_error_factor(c.reduce, 0.5f), 0.9f, 1e-4f);
    }
}

TEST(AiCombatRules, PoorWeaponsShootOnlySoFar)
{
    struct Case {
        int32_t accuracy;
        float distance;
        bool too_poor;
    };
    const Case cases[] = {
        {69, 40.0f, false}, {69, 40.5f, true}, {74, 55.0f, false},  {74, 56.0f, true},   {79, 70.5f, true},
        {80, 81.0f, false}, {89, 83.0f, true}, {90, 500.0f, false}, {99, 100.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.accuracy) + " at " + std::to_string(c.distance));
        EXPECT_EQ(is_accuracy_too_poor(c.accuracy, c.distance), c.too_poor);
    }
}

TEST(AiCombatRules, FiringArcsByClassAndNothingOutsideTheTable)
{
    struct Case {
        int32_t arc_class;
        float minimum;
        float maximum;
    };
    const Case cases[] = {{0, 0.0f, 0.0f},   {1, -0.5f, 3.1416f}, {4, -3.0f, 1.0f}, {9, -0.65f, 0.75f},
                          {11, -2.0f, 2.0f}, {12, 0.0f, 0.0f},    {15, 0.0f, 0.0f}, {-1, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arc_class);
        const FiringArc arc = firing_arc(c.arc_class);
        EXPECT_FLOAT_EQ(arc.minimum, c.minimum);
        EXPECT_FLOAT_EQ(arc.maximum, c.maximum);
    }
}

TEST(AiCombatRules, TheLiftGrowsWithDistanceAndStaysWithinZeroAndOne)
{
    const float speed = 50.0f;
    EXPECT_LT(ballistic_lift(0.0f, 20.0f, speed), ballistic_lift(0.0f, 60.0f, speed));
    EXPECT_NEAR(ballistic_lift(0.0f, 20.0f, speed), 5.1f * 20.0f / std::pow(speed, 1.95f), 1e-6f);
    EXPECT_FLOAT_EQ(ballistic_lift(0.0f, 1e6f, speed), 1.0f);
    EXPECT_FLOAT_EQ(ballistic_lift(-1e6f, 1.0f, speed), 0.0f);  // far below: never aimed downwards by the lift
    EXPECT_GT(ballistic_lift(100.0f, 20.0f, speed), ballistic_lift(0.0f, 20.0f, speed));
}

// A shooter works out his lift once and applies it to every line he
// weighs: each must be the lift worked out whole for that line, to the bit,
// or a friend at the edge of the shot would count differently.
TEST(AiCombatRules, TheLiftWorkedOutOnceIsTheLiftOfEachLine)
{
    const float speeds[] = {12.0f, 37.5f, 60.8f, 91.0f};
    const float rises[] = {-40.0f, -3.3f, -0.0f, 0.0f, 0.7f, 12.5f, 300.0f};
    const float distances[] = {0.0f, 0.4f, 7.9f, 33.3f, 120.0f, 1e5f};
    for (const float speed : speeds) {
        const BallisticLift lift = ballistic_lift_for(speed);
        const float speed_squared = speed * speed;
        const float power = std::pow(speed, 1.95f);
        for (const float z : rises) {
            for (const float distance : distances) {
                const float drop = 5.1f * distance / power;
                const float whole = z > 0.0f ? std::min(z / speed_squared + drop, 1.0f)
                                             : std::clamp(0.2f * z / speed_squared + drop, 0.0f, 1.0f);
                EXPECT_EQ(lift.at(z, distance), whole) << speed << " " << z << " " << distance;
            }
        }
    }
}

TEST(AiCombatRules, AFriendCountsOnlyNearTheLineOfFire)
{
    struct Case {
        const char* what;
        float cosine;
        float speed;
        float friend_distance;
        float target_distance;
        bool counts;
    };
    const Case cases[] = {
        {"on the line, half way", 1.0f, 0.0f, 10.0f, 20.0f, true},
        {"close beside the shooter", 0.95f, 0.0f, 1.0f, 20.0f, true},
        {"well off the line", 0.8f, 0.0f, 10.0f, 20.0f, false},
        {"behind the shooter", 0.1f, 0.0f, 2.0f, 20.0f, false},
        {"far beyond the target, a little off the line", 0.995f, 0.0f, 60.0f, 20.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float weight = friend_in_line_weight(c.cosine, c.speed, c.friend_distance, c.target_distance);
        EXPECT_EQ(weight > 0.7f, c.counts) << weight;
        EXPECT_LE(weight, 1.0f);
    }
}

}  // namespace
}  // namespace zyn::mission
