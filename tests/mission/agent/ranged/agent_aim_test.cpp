// The aim of an agent: the spread a bow settles at while held still, the
// spread of a crossbow holding its whole load, the bounded proficiency of
// the crossbow-as-firearm rules, and a rider's twist within its limits.

#include <gtest/gtest.h>

#include <cmath>

#include "core/math/math_constants.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "config/battle_settings.h"
#include "mission/agent/ranged/ranged_control.h"
#include "script/items/item_kind.h"
#include "support/settings_guard.h"

namespace zyn::mission {
namespace {

constexpr int32_t kBow = 0;
constexpr int32_t kCrossbow = 1;
constexpr float kStepSeconds = 0.05f;
using core::kPi;

class AgentAimTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        bow.speed_rating = 100;
        bow.difficulty = 2;
        bow.thrust_damage = 20;
        bow.leg_armor = 91;  // the accuracy of a ranged weapon
        script::ItemText crossbow;
        crossbow.id = "itm_crossbow";
        crossbow.flags = script::kItemTypeCrossbow;
        crossbow.speed_rating = 100;
        crossbow.max_ammo = 1;
        crossbow.thrust_damage = 40;
        load_items({bow, crossbow});
    }

    // Smooths the spread at aim time t (held still) until it settles.
    static void settle(Agent& agent, float t)
    {
        for (int32_t i = 0; i < 200; ++i) {
            agent.state_timers[kTimerRangedRiding].set_elapsed(t);
            agent.last_step_time = kStepSeconds;
            agent.update_aim_spread();
        }
    }
};

TEST_F(AgentAimTest, AStillBowSettlesAtItsSteadySpread)
{
    Agent& agent = add_human();
    wield(agent, 0, 0, kBow);
    agent.attack.attack_phase = kRangedAiming;
    // Without a troop P = 0; D = 8 x 20 + 10 x 2 + 70; the draw lasts 1.25 / 0.89 s
    // and the steady hold until 0.3 s later.
    const float draw = 1.25f / 0.89f;
    settle(agent, draw + 0.15f);
    const float d = 250.0f;
    EXPECT_NEAR(agent.ranged.aim_spread, (1.0f - 0.91f) * 0.08f + (d + 50.0f) * 0.00006f, 1e-4f);
    EXPECT_NEAR(agent.ranged.aim_sway, 0.0f, 1e-6f) << "no movement, no sway";

    settle(agent, draw * 0.5f);
    EXPECT_GT(agent.ranged.aim_spread, 0.4f) << "half drawn, the spread is wide";
    agent.attack.attack_phase = kRangedIdle;
    settle(agent, draw + 0.15f);
    EXPECT_NEAR(agent.ranged.aim_spread, 0.0f, 1e-3f) << "not aiming: back to nothing";
}

TEST_F(AgentAimTest, ACrossbowHoldingItsWholeLoadAimsWithoutSpread)
{
    Agent& agent = add_human();
    wield(agent, 0, 0, kCrossbow);
    agent.attack.attack_phase = kRangedAiming;
    agent.ranged.aim_spread = 0.5f;
    settle(agent, 0.1f);
    EXPECT_NEAR(agent.ranged.aim_spread, 0.0f, 1e-4f);

    agent.items[0].set_amount_byte(1);  // the bolt is spent: the crossbow's terms apply
    settle(agent, 0.1f);
    EXPECT_GT(agent.ranged.aim_spread, 0.3f);
}

TEST_F(AgentAimTest, TheFirearmRulesStayBoundedForAShooterWithoutProficiency)
{
    test_support::SettingsGuard<config::settings::BattleSettings> battle{config::settings::battle};
    config::settings::battle.bUseCrossbowAsFirearm = true;
    Agent& agent = add_human();
    wield(agent, 0, 0, kCrossbow);
    agent.items[0].set_amount_byte(1);
    agent.attack.attack_phase = kRangedAiming;
    agent.smoothed_turn = 3.0f;  // turning hard
    agent.local_speed = {0.0f, 3.0f};
    settle(agent, 0.5f);
    EXPECT_TRUE(std::isfinite(agent.ranged.aim_spread));
    EXPECT_TRUE(std::isfinite(agent.ranged.aim_sway));
    EXPECT_LT(agent.ranged.aim_spread, 1000.0f);
}

TEST_F(AgentAimTest, ARiderTwistsWithinItsLimitsAtOnceAndStopsAtTheNearerOne)
{
    Agent& horse = add_agent(kAgentHorse, 0);
    Agent& rider = add_human();
    rider.mount = horse.id();
    horse.rider = rider.id();
    ASSERT_TRUE(rider.has_mount());
    rider.channels[kUpperChannel].action = 300;
    rider.channels[kUpperChannel].priority_word = 1u << 12;  // aim limit class 1: (-0.5, pi)
    rider.ranged.twist.lower = -0.5f;
    rider.ranged.twist.upper = kPi;

    struct Case {
        const char* what;
        float look;   // radians from the body
        float twist;  // after one short step
        bool within;
    };
    const float ten = 10.0f * kPi / 180.0f;
    const Case cases[] = {
        {"10 degrees inside the lower limit", -0.5f + ten, -0.5f + ten, true},
        {"straight ahead", 0.0f, 0.0f, true},
        {"10 degrees outside the lower limit", -0.5f - ten, -0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rider.riding_values.horse_turn = c.twist;  // already there
        rider.ranged.twist.catching_up = 0;
        rider.look.set_yaw(rider.facing_yaw + c.look);
        EXPECT_EQ(rider.update_rider_twist(0.001f), c.within);
        EXPECT_NEAR(rider.riding_values.horse_turn, c.twist, 1e-3f);
    }
}

TEST_F(AgentAimTest, AimLimitClassesWithoutLimitsTakeClassZeros)
{
    Agent& horse = add_agent(kAgentHorse, 0);
    Agent& rider = add_human();
    rider.mount = horse.id();
    horse.rider = rider.id();
    rider.channels[kUpperChannel].action = 300;
    rider.channels[kUpperChannel].priority_word = 13u << 12;
    rider.ranged.twist.lower = -1.0f;
    rider.ranged.twist.upper = 1.0f;
    for (int32_t i = 0; i < 100; ++i)
        (void)rider.update_rider_twist(0.05f);
    EXPECT_EQ(rider.ranged.twist.aim_class, 13);
    EXPECT_NEAR(rider.ranged.twist.lower, 0.0f, 1e-3f);
    EXPECT_NEAR(rider.ranged.twist.upper, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace zyn::mission
