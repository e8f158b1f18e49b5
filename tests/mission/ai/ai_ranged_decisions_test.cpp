// The missile decisions of AI archers and crossbowmen: an archer drawing
// and aiming stands still in the last moments before the shot and lets go
// of the key when it looses, gives the shot up when the target closes in,
// a loaded crossbow presses fire at once, and friends near the line of
// fire add up against the shot; the quick test that passes over friends
// far off the line never passes over one who weighs.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/ai_decision_fixture.h"

namespace zyn::mission {
namespace {

class AiRangedDecisionTest : public AiDecisionTest {
protected:
    // A novice archer at the origin, a bow in hand and arrows in slot 1,
    // and an enemy on foot `distance` ahead of it that it fights and walks to.
    Agent& add_archer(float distance)
    {
        Agent& archer = add_ai(0, core::Vec4{}, kNovice);
        wield(archer, 0, 0, kBow);
        archer.items[1] = script::ItemSlot(kArrows, 0);
        Agent& target = add_ai(1, core::Vec4{0.0f, distance, 0.0f, 0.0f}, kNovice);
        set_on(archer, target);
        return archer;
    }
    Agent& target_of(const Agent& agent) { return the_mission().get_agent(agent.ai.combat_target); }
};

TEST_F(AiRangedDecisionTest, AnArcherStopsWalkingToShootAndLetsGoWhenItLooses)
{
    struct Case {
        const char* what;
        int32_t state;
        float aim_left;  // seconds until the aim timer passes 0
        bool keeps_walking;
        bool presses_attack;
        int32_t state_after;
    };
    const Case cases[] = {
        {"drawing, long before the shot", kCombatPreparing, 2.0f, true, true, kCombatPreparing},
        {"drawing, the last 0.7 s", kCombatPreparing, 0.5f, false, true, kCombatPreparing},
        {"about to loose", kCombatReadying, 0.2f, false, true, kCombatReadying},
        {"loosing", kCombatReadying, -0.01f, false, false, kCombatFree},
    };
    Agent& archer = add_archer(30.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        archer.ai.combat_state = c.state;
        archer.ai.aim_timer.reset_delayed(c.aim_left);
        decide(archer);
        EXPECT_EQ((archer.ai.input_word & kInputForward) != 0, c.keeps_walking);
        EXPECT_EQ((archer.ai.decision_word & kInputAttackThrust) != 0, c.presses_attack);
        EXPECT_EQ(archer.ai.combat_state, c.state_after);
    }
}

TEST_F(AiRangedDecisionTest, AnArcherGivesUpTheShotWhenTheTargetClosesIn)
{
    Agent& archer = add_archer(1.5f);
    archer.ai.combat_state = kCombatPreparing;
    archer.ai.aim_timer.reset_delayed(2.0f);
    archer.ai.behaviour_period = 5.0f;
    decide(archer);
    EXPECT_EQ(archer.ai.combat_state, kCombatReadying);
    EXPECT_EQ(archer.ai.behaviour_period, 0.0f) << "the behaviour is chosen again";
    decide(archer);
    EXPECT_EQ(archer.ai.combat_state, kCombatFree);
    // A target 3 m away is far enough to loose at.
    target_of(archer).position.y = 3.0f;
    archer.ai.combat_state = kCombatReadying;
    archer.ai.aim_timer.reset_delayed(0.2f);
    decide(archer);
    EXPECT_EQ(archer.ai.combat_state, kCombatReadying);
}

TEST_F(AiRangedDecisionTest, ALoadedCrossbowPressesFireAtOnce)
{
    Agent& shooter = add_archer(30.0f);
    wield(shooter, 0, 0, kCrossbow);
    shooter.items[1] = script::ItemSlot(kBolts, 0);
    shooter.ai.combat_state = kCombatFree;
    decide(shooter);
    ASSERT_EQ(shooter.ai.combat_state, kCombatReleasing);
    decide(shooter);
    EXPECT_NE(shooter.ai.decision_word & kInputAttackThrust, 0u);
    EXPECT_EQ(shooter.ai.combat_state, kCombatReleasing);
    // Shot: nothing loaded any more.
    shooter.items[0].set_amount_byte(1);
    decide(shooter);
    EXPECT_EQ(shooter.ai.combat_state, kCombatFree);
    // An empty crossbow is not fired.
    decide(shooter);
    EXPECT_NE(shooter.ai.combat_state, kCombatReleasing);
}

TEST_F(AiRangedDecisionTest, FriendsNearTheLineOfFireAddUpAgainstTheShot)
{
    struct Friend {
        float x;
        float y;
        int32_t team;
        bool alive;
        int32_t held_as = 0;  // the archer's own override of his relation to him, 0 for none
    };
    struct Case {
        const char* what;
        std::vector<Friend> others;
        bool blocked;  // the sum passes 0.9
    };
    const Case cases[] = {
        {"nobody between", {}, false},
        {"a friend on the line half way", {{0.0f, 15.0f, 0, true}}, true},
        {"a friend well to the side", {{8.0f, 10.0f, 0, true}}, false},
        {"a friend behind the archer", {{0.0f, -5.0f, 0, true}}, false},
        {"an enemy on the line", {{0.0f, 15.0f, 1, true}}, false},
        {"a dead friend on the line", {{0.0f, 15.0f, 0, false}}, false},
        {"two friends on the line", {{0.0f, 10.0f, 0, true}, {0.1f, 20.0f, 0, true}}, true},
        {"a friend on the line just past the target", {{0.0f, 33.0f, 0, true}}, true},
        {"a friend 2 m off the line just past the target", {{2.0f, 33.0f, 0, true}}, false},
        {"a friend on the line far past the target", {{0.0f, 150.0f, 0, true}}, true},
        {"an enemy beside a friend on the line", {{0.0f, 15.0f, 0, true}, {0.3f, 15.0f, 1, true}}, true},
        {"a man of his team on the line whom the archer holds an enemy",
         {{0.0f, 15.0f, 0, true, kRelationHostile}},
         false},
        {"an enemy on the line whom the archer holds a friend", {{0.0f, 15.0f, 1, true, kRelationFriendly}}, true},
    };
    Agent& archer = add_archer(30.0f);
    const Agent& target = target_of(archer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Agent*> added;
        for (const Friend& f : c.others) {
            Agent& other = add_ai(f.team, core::Vec4{f.x, f.y, 0.0f, 0.0f}, kNovice);
            if (!f.alive)
                other.status = kAgentKilled;
            if (f.held_as != 0)
                archer.set_relation_override(other.id(), f.held_as);
            added.push_back(&other);
        }
        const float sum = friends_in_line_of_fire(archer, target);
        EXPECT_EQ(sum > 0.9f, c.blocked) << sum;
        archer.clear_relation_overrides();
        for (Agent* other : added)
            remove(*other);
    }
    // Two friends count twice.
    Agent& first = add_ai(0, core::Vec4{0.0f, 10.0f, 0.0f, 0.0f}, kNovice);
    const float one = friends_in_line_of_fire(archer, target);
    Agent& second = add_ai(0, core::Vec4{0.0f, 12.0f, 0.0f, 0.0f}, kNovice);
    EXPECT_NEAR(friends_in_line_of_fire(archer, target), 2.0f * one, 0.05f);
    remove(first);
    remove(second);
}

// Only the part of a friend's run that crosses the line of fire can bring
// him into the shot: a friend running beside the archer towards the target,
// or along the line behind it, leaves the shot clear; one running across it
// near the archer spoils it.
TEST_F(AiRangedDecisionTest, OnlyFriendsRunningAcrossTheLineOfFireSpoilTheShot)
{
    struct Case {
        const char* what;
        float x;  // where the friend runs, the target 30 m up the y axis
        float y;
        float vx;  // and how, m/s
        float vy;
        bool blocked;
    };
    const Case cases[] = {
        {"standing just ahead, beside the line", 1.0f, 2.0f, 0.0f, 0.0f, false},
        {"running just ahead, beside the line, towards the target", 1.0f, 2.0f, 0.0f, 3.0f, false},
        {"running just ahead, beside the line, away from the target", 1.0f, 2.0f, 0.0f, -3.0f, false},
        {"running just ahead across the line", 1.0f, 2.0f, -3.0f, 0.0f, true},
        {"standing on the line", 0.0f, 10.0f, 0.0f, 0.0f, true},
        {"running along the line towards the target", 0.0f, 10.0f, 0.0f, 4.0f, true},
    };
    Agent& archer = add_archer(30.0f);
    const Agent& target = target_of(archer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& other = add_ai(0, core::Vec4{c.x, c.y, 0.0f, 0.0f}, kNovice);
        other.smoothed_velocity[0] = c.vx;
        other.smoothed_velocity[1] = c.vy;
        const float sum = friends_in_line_of_fire(archer, target);
        EXPECT_EQ(sum > 0.9f, c.blocked) << sum;
        remove(other);
    }
}

// The quick test on a friend's place across the line decides who is
// weighed at all: it must say yes to every friend whose exact weight is
// above 0, wherever he stands (far past the target, above or below the
// shooter, running across the line), or a blocked shot would be loosed.
TEST(FriendsInLineOfFire, TheQuickTestNeverPassesOverAFriendWhoWeighs)
{
    struct Shot {
        float distance;  // to the target, straight up the y axis, metres
        float height;    // of the target over the shooter
        float speed;     // of the missile, m/s
    };
    const Shot shots[] = {{8.0f, 0.0f, 20.0f}, {40.0f, 0.0f, 60.0f}, {60.0f, 6.0f, 30.0f}, {90.0f, -8.0f, 80.0f}};
    const core::Vec4 velocities[] = {{0.0f, 0.0f, 0.0f, 0.0f}, {6.0f, 0.0f, 0.0f, 0.0f}, {-2.0f, 5.0f, 0.5f, 0.0f}};
    // A friend's lifted direction, as the shot's: its vertical part a tenth
    // of the lift and the direction's own.
    const auto lifted = [](const core::Vec4& offset, float speed) {
        const float length = std::sqrt(offset.dot3(offset));
        core::Vec3 v{offset.x / length, offset.y / length,
                     0.1f * (ballistic_lift(offset.z, length, speed) + offset.z / length)};
        v.normalize();
        return v;
    };
    int32_t weighing = 0;
    for (const Shot& shot : shots) {
        const core::Vec4 target{0.0f, shot.distance, shot.height, 0.0f};
        const float target_distance = std::sqrt(target.dot3(target));
        const core::Vec3 aim = lifted(target, shot.speed);
        for (const core::Vec4& velocity : velocities) {
            const float along = velocity.dot3(core::Vec4{aim.x, aim.y, aim.z, 0.0f});
            const core::Vec3 across_velocity{velocity.x - along * aim.x, velocity.y - along * aim.y,
                                             velocity.z - along * aim.z};
            const float speed_across = across_velocity.length();
            for (float y = -5.0f; y <= 3.0f * shot.distance + 20.0f; y += 0.5f) {
                for (float x = -6.0f; x <= 6.0f; x += 0.05f) {
                    for (const float z : {-4.0f, 0.0f, 3.0f}) {
                        const core::Vec4 offset{x, y, z, 0.0f};
                        const float friend_distance = std::sqrt(offset.dot3(offset));
                        if (friend_distance <= 0.0f)
                            continue;
                        const float weight = friend_in_line_weight(lifted(offset, shot.speed).dot(aim), speed_across,
                                                                   friend_distance, target_distance);
                        if (weight <= 0.0f)
                            continue;
                        ++weighing;
                        ASSERT_TRUE(may_weigh_against_shot(aim, offset, velocity))
                            << "shot " << shot.distance << " m, friend at " << x << ", " << y << ", " << z << " moving "
                            << velocity.x << ", " << velocity.y << " weighs " << weight;
                    }
                }
            }
        }
    }
    EXPECT_GT(weighing, 1000) << "the sweep reaches the friends who weigh";
    // And it does pass over the field away from the line.
    const core::Vec3 aim{0.0f, 1.0f, 0.0f};
    EXPECT_FALSE(may_weigh_against_shot(aim, core::Vec4{8.0f, 10.0f, 0.0f, 0.0f}, core::Vec4{}));
    EXPECT_FALSE(may_weigh_against_shot(aim, core::Vec4{-3.0f, 20.0f, 0.0f, 0.0f}, core::Vec4{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(may_weigh_against_shot(aim, core::Vec4{0.5f, 20.0f, 0.0f, 0.0f}, core::Vec4{}));
}

}  // namespace
}  // namespace zyn::mission
