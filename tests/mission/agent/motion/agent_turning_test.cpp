// Heading and turning: the short way across +-pi, the turn-rate caps of
// attacks, the AI and speed, the smoothed limit and the turn damping, the
// pull towards the look, and the agents that do not turn at all.

#include <gtest/gtest.h>

#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/math/math_constants.h"
#include "mission/mission_fixture.h"
#include "script/items/item_kind.h"
#include "support/settings_guard.h"

namespace zyn::mission {
namespace {

// These numbers go straight into an agent's action channels and index the action table, so each
// must stay below kActionCount. The same holds for the bare 22, 30 and 141 used in the cases
// further down.
constexpr int32_t kReadySwingRight = 200;
constexpr int32_t kReleaseSwingRight = 201;
constexpr int32_t kReadyThrust = 215;
constexpr int32_t kReleaseThrust = 216;
constexpr int32_t kActionCount = 600;
using core::kPi;

// Shared ground for the turning tests: each makes an agent with turner(), sets its look, speed,
// status or channel actions, runs one turning step and reads back the heading or the limit kept in
// contact_smoothing. turn_towards takes the wanted turn directly, while update_turning works it
// out from the look and returns the turn made.
class AgentTurningTest : public MissionTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the table is then filled with default actions, so a test
        // needs to touch only the flags it cares about.
        MissionTest::SetUp();
        m_actions.actions.resize(kActionCount);
    }

    // The agent keeps a pointer to m_actions, not a table of its own, so a flag changed in the
    // table holds for every agent made here. A test that needs the AI or the local player must
    // pass the controller.
    Agent& turner(int32_t controller = kControllerRemotePlayer)
    {
        Agent& agent = add_agent();
        agent.actions = &m_actions;
        agent.controller = controller;
        return agent;
    }

    ActionTable m_actions;
    // The tests write to the global battle settings and do not set them back by hand, so this
    // guard must stay a member, alive for the whole test.
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
};

TEST_F(AgentTurningTest, TheHeadingTurnsTheShortWayAcrossPi)
{
    config::settings::battle.bTurnAgentAsMultiplayer = true;
    Agent& agent = turner();
    agent.set_facing_yaw(3.1f);
    // -3.083 + 2 pi is 3.2002, so the short way from 3.1 is about +0.1002, while plain subtraction
    // would give -6.183.
    agent.look.yaw = -3.083f;                          // 0.1 rad on, across pi
    const float across = -3.083f + 2.0f * kPi - 3.1f;  // about +0.1
    const float change = agent.update_turning(0.1f);
    EXPECT_NEAR(change, across, 1e-5f) << "not -6.18";
    EXPECT_NEAR(agent.facing_yaw, -3.083f, 1e-4f);
    EXPECT_NEAR(agent.facing.x, -std::sin(-3.083f), 1e-5f);
    EXPECT_NEAR(agent.facing.y, std::cos(-3.083f), 1e-5f);
    // 3.1 + 0.1002 exceeds pi, so the stored heading has to be wrapped back as well, not just the
    // difference.
    EXPECT_LE(std::fabs(agent.facing_yaw), kPi);

    // And back the other way.
    agent.look.yaw = 3.1f;
    EXPECT_NEAR(agent.update_turning(0.1f), -across, 1e-5f);
    EXPECT_NEAR(agent.facing_yaw, 3.1f, 1e-4f);
}

TEST_F(AgentTurningTest, AttacksCapTheTurnRate)
{
    struct Case {
        const char* what;
        int32_t upper_action;
        bool restrict_more;
        float cap;  // radians per second
    };
    // With a step of 0.01 s even the highest cap allows only 0.4 rad, well short of the 2 rad
    // asked for, so the cap and the damping alone decide each result.
    const Case cases[] = {
        {"no attack", -1, false, 40.0f},
        {"readying a swing", kReadySwingRight, false, 14.0f},
        {"releasing a swing", kReleaseSwingRight, false, 7.0f},
        {"readying a thrust", kReadyThrust, false, 16.0f},
        {"readying a thrust, restricted", kReadyThrust, true, 11.0f},
        {"releasing a thrust", kReleaseThrust, false, 16.0f},
    };
    for (const Case& c : cases) {
        config::settings::battle.bRestrictAttacksMoreInMultiplayer = c.restrict_more;
        Agent& agent = turner();
        agent.channels[kUpperChannel].action = c.upper_action;
        const float dt = 0.01f;
        agent.turn_towards(dt, 2.0f);
        // The limit drops to the cap at once; below 30 the damping starts at 13 dt.
        EXPECT_FLOAT_EQ(agent.contact_smoothing, c.cap) << c.what;
        const float damping = c.cap < 30.0f ? 13.0f * dt : 0.0f;
        // Readying a swing: damping is 0.13, so the turn is 14 x 0.01 x (0.87 + 0.13 x 0.1) =
        // 0.1236 rad. With no attack the damping is 0 and the full 0.4 rad is made.
        const float expected = c.cap * dt * ((1.0f - damping) + damping * 10.0f * dt);
        EXPECT_NEAR(agent.facing_yaw, expected, 1e-5f) << c.what;
        EXPECT_NEAR(agent.riding_values.smoothed_turn, expected, 1e-5f) << c.what;
        (void)the_mission().agent_pool.free(agent.id());
    }
}

TEST_F(AgentTurningTest, TheAdvancedFormulaWeighsTheWeaponOfAReleasedThrustOnNewServersOnly)
{
    // Without a joined server of version 61 or more the plain cap holds.
    config::settings::battle.bAdvancedTurnRateFormulaForMelee = true;
    Agent& agent = turner();
    agent.channels[kUpperChannel].action = kReleaseThrust;
    agent.turn_towards(0.01f, 2.0f);
    EXPECT_FLOAT_EQ(agent.contact_smoothing, 16.0f);

    // A two-handed sword of 3 kg and 100 cm, by the build of the server joined.
    script::ItemText great_sword;
    great_sword.flags = script::kItemTypeTwoHanded;
    great_sword.weight = 3.0f;
    great_sword.weapon_length = 100;
    // The sword is the only kind loaded, so it is kind 0, the one the item slot below names.
    load_item_kinds({great_sword});
    struct Case {
        int32_t server_version;
        bool advanced;  // the switch
        float cap;
    };
    // 60 and 61 sit on either side of the version limit; the last case shows that a new server is
    // not enough with the switch off.
    const Case cases[] = {
        {0, true, 16.0f}, {60, true, 16.0f}, {61, true, 9.0f}, {1136, true, 9.0f}, {1136, false, 16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server_version);
        m_network.server_version = c.server_version;
        config::settings::battle.bAdvancedTurnRateFormulaForMelee = c.advanced;
        Agent& thruster = turner();
        thruster.items[0] = script::ItemSlot(0, 0);
        // wielded holds the index of an item slot, not an item kind: here slot 0, filled on the
        // line before.
        thruster.wielded[0] = 0;
        thruster.channels[kUpperChannel].action = kReleaseThrust;
        thruster.turn_towards(0.01f, 2.0f);
        EXPECT_FLOAT_EQ(thruster.contact_smoothing, c.cap);
        (void)the_mission().agent_pool.free(thruster.id());
    }
    m_network.server_version = 0;
}

TEST_F(AgentTurningTest, TheAiSpeedAndNoTurningActionsLowerTheCap)
{
    // Only the lower channel plays action 30 below, so it is the legs' action that forbids the
    // turn.
    m_actions.actions[30].flags = kActionNoTurning;
    struct Case {
        const char* what;
        int32_t controller;
        float forward_speed;
        int32_t lower_action;
        bool grounded;
        float cap;
    };
    // Each case changes one thing from a grounded, standing remote player. At 6 m/s the cap is 60
    // / 6.1, about 9.84 rad/s.
    const Case cases[] = {
        {"an AI agent", kControllerAi, 0.0f, -1, true, 15.0f},
        {"running at 6 m/s", kControllerRemotePlayer, 6.0f, -1, true, 60.0f / 6.1f},
        {"in the air", kControllerRemotePlayer, 0.0f, -1, false, 16.0f},
        {"an action that forbids turning", kControllerRemotePlayer, 0.0f, 30, true, 0.0f},
    };
    for (const Case& c : cases) {
        Agent& agent = turner(c.controller);
        // The second component is the forward speed; the first, sideways, stays 0.
        agent.local_speed = {0.0f, c.forward_speed};
        agent.channels[kLowerChannel].action = c.lower_action;
        agent.grounded = c.grounded ? 1 : 0;
        agent.turn_towards(0.01f, 1.0f);
        EXPECT_NEAR(agent.contact_smoothing, c.cap, 1e-4f) << c.what;
        // A cap of 0 must leave the heading exactly at 0, hence no tolerance.
        if (c.cap == 0.0f) {
            EXPECT_EQ(agent.facing_yaw, 0.0f) << c.what;
        }
        (void)the_mission().agent_pool.free(agent.id());
    }
}

TEST_F(AgentTurningTest, ARisingCapIsFollowedSmoothly)
{
    Agent& agent = turner();
    agent.contact_smoothing = 10.0f;
    // No turn is asked for, yet the limit still moves: from 10 it goes half the way to 40 in this
    // 0.1 s step, reaching 25. A falling cap, as in the attack cases, is taken at once.
    agent.turn_towards(0.1f, 0.0f);
    EXPECT_NEAR(agent.contact_smoothing, 0.5f * 10.0f + 0.5f * 40.0f, 1e-4f);
}

TEST_F(AgentTurningTest, NothingTurnsForTheWoundedRidersAndTheKnockedBack)
{
    config::settings::battle.bTurnAgentAsMultiplayer = true;
    // One horse serves the whole loop; it is made outside it so that its id stays valid while the
    // men are freed one by one.
    Agent& horse = add_agent(kAgentHorse);
    struct Case {
        const char* what;
        int32_t status;
        int32_t lower_action;
        bool mounted;
        bool knocked;
    };
    const Case cases[] = {
        {"wounded", kAgentWounded, -1, false, false},    {"killed", kAgentKilled, -1, false, false},
        {"dismounting", kAgentAlive, 141, false, false}, {"kicking", kAgentAlive, 22, false, false},
        {"riding", kAgentAlive, -1, true, false},        {"knocked back", kAgentAlive, -1, false, true},
    };
    for (const Case& c : cases) {
        Agent& agent = turner();
        agent.status = c.status;
        agent.channels[kLowerChannel].action = c.lower_action;
        agent.mount = c.mounted ? horse.id() : -1;
        // The timer is set one second ahead, which is what marks the man as knocked back; the
        // other cases leave it alone.
        if (c.knocked)
            agent.control_timer.reset_delayed(1.0f);
        // A full radian to turn, so a result of 0 means the turn was refused, not that none was
        // wanted.
        agent.look.yaw = 1.0f;
        EXPECT_EQ(agent.update_turning(0.1f), 0.0f) << c.what;
        EXPECT_EQ(agent.facing_yaw, 0.0f) << c.what;
        (void)the_mission().agent_pool.free(agent.id());
    }
}

TEST_F(AgentTurningTest, TheLookPullsTheFacing)
{
    Agent& agent = turner(kControllerAi);
    agent.look.set_yaw(kPi / 2.0f);  // looking along -x
    // k = (max(F.V, 0) x 5 + 3) x dt = 0.3: facing = normalise((0, 1) + 0.3 (-1, 0)).
    agent.turn_towards_look(0.1f);
    const float length = std::sqrt(1.0f + 0.09f);
    EXPECT_NEAR(agent.facing.x, -0.3f / length, 1e-5f);
    EXPECT_NEAR(agent.facing.y, 1.0f / length, 1e-5f);
    // The heading is positive although facing.x is negative, since facing is (-sin yaw, cos yaw).
    EXPECT_NEAR(agent.facing_yaw, std::atan2(0.3f, 1.0f), 1e-5f);

    // Straight behind: the facing stays while k < 1, then flips to the look.
    agent.set_facing_yaw(0.0f);
    // Opposite vectors only shorten each other: k = 0.3 leaves (0, 0.7), which normalises back to
    // (0, 1), while k = 1.5 gives (0, -0.5) and so (0, -1).
    agent.look.set_yaw(kPi);
    agent.turn_towards_look(0.1f);
    EXPECT_NEAR(agent.facing.y, 1.0f, 1e-5f);
    agent.turn_towards_look(0.5f);  // k = 1.5
    EXPECT_NEAR(agent.facing.y, -1.0f, 1e-5f);
}

TEST_F(AgentTurningTest, AStandingSinglePlayerAgentLooksAroundWithoutTurning)
{
    // The local player's controller matters here: the remote players above turn to their look
    // without any input.
    Agent& agent = turner(kControllerLocalPlayer);
    agent.look.set_yaw(1.0f);
    EXPECT_EQ(agent.update_turning(0.1f), 0.0f);
    agent.action_controls = 0x100;  // walking alone does not turn it either
    EXPECT_EQ(agent.update_turning(0.1f), 0.0f);
    agent.action_controls = 0x1;  // any other input pulls it towards the look
    EXPECT_GT(agent.update_turning(0.1f), 0.0f);
    agent.control_extra = 1;  // first person: at once
    // The pull before has already turned him part of the way; this step must cover all the rest,
    // whatever it is, so the heading is checked and not the returned change.
    agent.update_turning(0.1f);
    EXPECT_NEAR(agent.facing_yaw, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace zyn::mission
