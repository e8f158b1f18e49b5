// Humans and horses under scripted control words: the speed a human on
// foot reaches (running start, walking, water, rain), the legs' walking
// and running actions with the gait's hysteresis, a horse's gaits, and the
// jump's cooldown.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mission/agent/motion/horse_motion.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "mission/network/mission_network.h"
#include "scene/lighting/weather.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

constexpr float kFullRun = 2.875f;  // no load, agility 0, skill 0: 2.5 x 1.15

class AgentLocomotionTest : public AgentCombatTest {
protected:
    // Steps the agent for `seconds` of scripted frames.
    void run_for(Agent& agent, float seconds)
    {
        // Rounding matters here: a quotient such as 0.6 / kFrame may come out just below a whole
        // number, and plain truncation would then lose a frame.
        const int32_t frames = static_cast<int32_t>(std::lround(seconds / kFrame));
        for (int32_t i = 0; i < frames; ++i)
            step(agent);
    }

    static float speed(const Agent& agent) { return std::hypot(agent.local_speed[0], agent.local_speed[1]); }

    // Troop 0: agility 30 and the pathfinding level given.
    void load_fit_troop(int32_t pathfinding)
    {
        // Loaded as troop 0, the one kind of troop there is. Agents take it on when a test sets
        // their troop to 0; those with troop -1 count as agility 0 and skill 0 whatever is loaded
        // here.
        script::TroopText fit;
        fit.attributes[script::kAttributeAgility] = 30;
        fit.skills = {{script::kSkillPathfinding, pathfinding}};
        set_all_skill_max_levels(10);
        load_troops(fit.text(), 1);
    }
};

TEST_F(AgentLocomotionTest, AHumanRunsAtFullSpeedThenGainsAFifthAfterThreeSecondsOfRunning)
{
    Agent& agent = add_human();
    agent.action_controls = kInputForward;
    run_for(agent, 1.0f);
    EXPECT_NEAR(agent.local_speed[1], kFullRun, 1e-3f);
    EXPECT_FLOAT_EQ(agent.local_speed[0], 0.0f);
    run_for(agent, 1.5f);  // 2.5 s: the running start adds 10 %
    // The speed is still climbing at this moment, from 2.875 towards 3.45 m/s with 3.1625 expected
    // here. A frame more or less shifts it, hence a wider tolerance than on the level parts before
    // and after.
    EXPECT_NEAR(agent.local_speed[1], kFullRun * 1.1f, 0.02f);
    run_for(agent, 0.6f);  // past 3 s: 20 %, and no more
    EXPECT_NEAR(agent.local_speed[1], kFullRun * 1.2f, 1e-3f);
    run_for(agent, 2.0f);
    EXPECT_NEAR(agent.local_speed[1], kFullRun * 1.2f, 1e-3f);

    // Stopping: the run flag drops and the bonus with it.
    agent.action_controls = 0;
    // After a full stop a new run of 1 s gives 2.875 m/s again and not 3.45, so the time spent
    // running is counted from the new start and not carried over.
    run_for(agent, 1.0f);
    EXPECT_FLOAT_EQ(speed(agent), 0.0f);
    agent.action_controls = kInputForward;
    run_for(agent, 1.0f);
    EXPECT_NEAR(agent.local_speed[1], kFullRun, 1e-3f);
}

TEST_F(AgentLocomotionTest, TheSpeedLimitFollowsKeysWalkingWaterAndRain)
{
    load_fit_troop(10);
    // The height z decides the water case, as the level is 0: z 1 is dry and z -1 is one metre
    // deep. The limits are checked both as the target and as the forward speed actually reached.
    struct Case {
        const char* what;
        uint32_t keys;
        int32_t troop;
        float z;  // the water level is 0
        int32_t precipitation;
        float side;  // expected limit
        float forward;
    };
    // Pathfinding 10 and agility 30 give (30 + 21 + 25 + 90) / 100 = 1.66, so the fit runner
    // reaches 4.15 m/s. With both at 0 the same sum gives the 1.15 in kFullRun. Walking takes 0.6
    // of the run: 1.725 m/s without a troop, but 2.49 for the fit troop, which is over the bound
    // and is held at 2.25.
    const float fit_c = (3.0f * 10.0f + 0.7f * 30.0f + 25.0f + 90.0f) / 100.0f;
    // The forward part of a diagonal run is 0.85 x 0.7071 x 2.875, about 1.73 m/s. The side part
    // is another 5 % lower, about 1.64.
    const float diagonal = 0.85f * std::sqrt(0.5f) * 2.5f * 1.15f;
    const Case cases[] = {
        {"no keys", 0, -1, 1.0f, 0, 0.0f, 0.0f},
        {"forward", kInputForward, -1, 1.0f, 0, 0.0f, kFullRun},
        {"walking", kInputForward | kInputWalk, -1, 1.0f, 0, 0.0f, 0.6f * kFullRun},
        {"a fit walker is held at 2.25", kInputForward | kInputWalk, 0, 1.0f, 0, 0.0f, 2.25f},
        {"a fit runner", kInputForward, 0, 1.0f, 0, 0.0f, 2.5f * fit_c},
        {"diagonal", kInputForward | kInputRight, -1, 1.0f, 0, diagonal * 0.95f, diagonal},
        {"backward", kInputBackward, -1, 1.0f, 0, 0.0f, -0.75f * kFullRun},
        {"1 m deep halves it", kInputForward, -1, -1.0f, 0, 0.0f, 0.5f * kFullRun},
        {"2 m deep keeps 40 %", kInputForward, -1, -2.0f, 0, 0.0f, 0.4f * kFullRun},
        {"rain", kInputForward, -1, 1.0f, scene::Weather::kPrecipitationRain, 0.0f, 0.9f * kFullRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& agent = add_human();
        agent.troop = c.troop;
        agent.position.z = c.z;
        the_mission().water_level = 0.0f;
        the_mission().weather.precipitation = c.precipitation;
        agent.action_controls = c.keys;
        // Long enough to reach the limit, since an agent without a troop needs about half a second
        // for 2.875 m/s, and short enough that the running bonus has not begun.
        run_for(agent, 1.5f);
        EXPECT_NEAR(agent.target_velocity[0], c.side, 1e-3f);
        EXPECT_NEAR(agent.target_velocity[1], c.forward, 1e-3f);
        EXPECT_NEAR(agent.local_speed[1], c.forward, 1e-3f);
    }
}

TEST_F(AgentLocomotionTest, ASpeedChangesByAtMostTheStepLimitEachFrame)
{
    // The troop's pathfinding and agility raise the limit; no load.
    load_fit_troop(9);
    // Without a troop the gain is (2/15 + 1) x 5, about 5.67 m/s in a second. With pathfinding 9
    // and agility 30 it is (1.5 + 32/15 + 1) x 5, about 23.2; the 32 is the agility plus 2.
    struct Case {
        const char* what;
        int32_t troop;
        float limit;  // metres per second gained in a frame
    };
    const Case cases[] = {
        {"no troop: agility 0, skill 0", -1, (2.0f / 15.0f + 1.0f) * 5.0f * kFrame},
        {"a fit troop", 0, (9.0f / 6.0f + 32.0f / 15.0f + 1.0f) * 5.0f * kFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& agent = add_human();
        agent.troop = c.troop;
        agent.action_controls = kInputForward;
        step(agent);
        EXPECT_NEAR(agent.local_speed[1], c.limit, 1e-5f);
        // The second frame adds the same amount as the first. The gain is a fixed step and not a
        // share of what is still missing to the target, which is far away in both cases.
        step(agent);
        EXPECT_NEAR(agent.local_speed[1], 2.0f * c.limit, 1e-5f);
    }
}

TEST_F(AgentLocomotionTest, TheLegsPlayTheWalkingAndRunningTables)
{
    script::ItemText sword;
    sword.flags = script::kItemTypeOneHanded;
    script::ItemText great_sword;
    great_sword.flags = script::kItemTypeTwoHanded | 0x200000;
    load_items({sword, great_sword});
    // In the walking rows the directions are 6 actions apart: forward 74, backward 80, the two
    // sides 86 and 92, diagonals from 98. The weapon picks the place within a row, 75 for
    // one-handed and 77 for two-handed going forward. A side speed of 1.0 with 0.4 forward still
    // counts as sideways, with 1.0 forward as diagonal.
    struct Case {
        const char* what;
        int32_t weapon;  // item kind, -1 none
        float side;
        float forward;
        int32_t action;
        uint32_t gait;
    };
    const Case cases[] = {
        {"unarmed walk forward: the agent's own walk", -1, 0.0f, 1.0f, 74, 1},
        {"unarmed walk backward", -1, 0.0f, -1.0f, 80, 1},
        {"forward diagonal, positive side", -1, 1.0f, 1.0f, 98, 1},
        {"sideways, positive side", -1, 1.0f, 0.4f, 86, 1},
        {"sideways, other side", -1, -1.0f, 0.4f, 92, 1},
        {"backward diagonal, other side", -1, -1.0f, -1.0f, 110, 1},
        {"one-handed walk forward", 0, 0.0f, 1.0f, 75, 1},
        {"two-handed walk forward", 1, 0.0f, 1.0f, 77, 1},
        {"unarmed run forward", -1, 0.0f, 3.0f, 26, 2},
        {"one-handed run backward", 0, 0.0f, -3.0f, 45, 2},
        {"two-handed run sideways", 1, 3.0f, 0.0f, 64, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& agent = add_human();
        if (c.weapon >= 0)
            wield(agent, 0, 0, c.weapon);
        // With the gait cleared, the choice depends on the speeds of the case alone and not on a
        // gait held over by hysteresis.
        agent.movement_flags = 0;  // standing
        EXPECT_TRUE(agent.choose_movement_action(c.side, c.forward));
        EXPECT_EQ(agent.channels[kLowerChannel].requested, c.action);
        EXPECT_EQ(agent.movement_flags & 0x7u, c.gait);
    }
}

TEST_F(AgentLocomotionTest, AHumansGaitChangesWithHysteresis)
{
    Agent& agent = add_human();
    agent.movement_flags = 0;
    // The order of the rows matters: one agent runs through them, each starting with the gait the
    // row before left. Walking starts between 0.29 and 0.31 m/s and ends between 0.28 and 0.26;
    // running starts between 2.31 and 2.33 and ends between 2.28 and 2.26. The last two rows show
    // that standing and running can follow each other without a walk between.
    struct Case {
        float speed;
        uint32_t gait;
    };
    const Case sequence[] = {
        {0.29f, 0}, {0.31f, 1}, {2.31f, 1}, {2.33f, 2}, {2.28f, 2},
        {2.26f, 1}, {0.28f, 1}, {0.26f, 0}, {3.0f, 2},  {0.0f, 0},
    };
    for (const Case& c : sequence) {
        SCOPED_TRACE(c.speed);
        agent.choose_movement_action(0.0f, c.speed);
        EXPECT_EQ(agent.movement_flags & 0x7u, c.gait);
    }
}

TEST_F(AgentLocomotionTest, AWalkTowardsARunningTargetUsesTheRunningTable)
{
    Agent& agent = add_human();
    // At 2.0 m/s a walker would keep walking, as running starts above 2.3. The target of 3.0 m/s
    // is what selects the running action 26. The move value then uses the running reference of
    // 2.1, giving about 0.95.
    agent.movement_flags = 1;
    agent.target_velocity = {0.0f, 3.0f};
    agent.choose_movement_action(0.0f, 2.0f);
    EXPECT_EQ(agent.channels[kLowerChannel].requested, 26);
    EXPECT_FLOAT_EQ(agent.move_value, 2.0f / (30.0f * 2.1f / 30.0f));
}

// A run's move value is its speed over a reference that grows with the
// troop's pathfinding level (level 0 without a troop): the same whether the
// frame's step hands the level it read for the foot speed or the legs'
// choice reads it alone.
TEST_F(AgentLocomotionTest, TheRunsMoveValueFollowsThePathfindingLevel)
{
    constexpr float kRunReferencePerLevel = 2.1f / 30.0f;
    // At scale 1 the reference grows from 2.1 at level 0 to 2.8 at level 10, where a run of 4.15
    // m/s gives about 1.48. The first row loads a troop with level 6 but leaves the agent without
    // one, so level 0 has to be used.
    struct Case {
        int32_t troop;
        int32_t pathfinding;
    };
    const Case cases[] = {{-1, 6}, {0, 0}, {0, 4}, {0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "troop " << c.troop << ", pathfinding " << c.pathfinding);
        load_fit_troop(c.pathfinding);
        Agent& agent = add_human();
        agent.troop = c.troop;
        const float level = c.troop >= 0 ? static_cast<float>(c.pathfinding) : 0.0f;
        const float reference = (level + 30.0f) * agent.scale * kRunReferencePerLevel;
        agent.action_controls = kInputForward;
        run_for(agent, 1.0f);
        // Fatal, because the reference used below belongs to running; a move value taken from
        // another gait could not be compared with it.
        ASSERT_EQ(agent.movement_flags & 0x7u, 2u) << "running";
        EXPECT_FLOAT_EQ(agent.move_value, std::min(speed(agent) / reference, 1.8f)) << "the frame's step";
        // Called outside the frame's step, so no level is handed in and the method has to look it
        // up. The same reference must come out, now for 2.5 m/s.
        agent.choose_movement_action(0.0f, 2.5f);
        EXPECT_FLOAT_EQ(agent.move_value, std::min(2.5f / reference, 1.8f)) << "asked alone";
    }
}

TEST_F(AgentLocomotionTest, AHorsesGaitChangesWithHysteresis)
{
    // Gait 3 is left upwards between 3.8 and 3.95 and gait 4 downwards between 3.85 and 3.79, so
    // near 3.8 the horse keeps the gait it has. A call moves by one gait at most: 7.0 m/s takes
    // gait 2 to 3 and no further. The ends hold, with 5 staying at 100 m/s and 0 staying at -5.
    struct Case {
        int32_t gait;
        float speed;
        int32_t next;
    };
    const Case cases[] = {
        {3, 3.8f, 3}, {3, 3.95f, 4}, {4, 3.85f, 4},  {4, 3.79f, 3}, {1, 0.0f, 1},
        {1, 0.5f, 2}, {2, 7.0f, 3},  {5, 100.0f, 5}, {0, -5.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gait << " at " << c.speed);
        EXPECT_EQ(next_horse_gait(c.gait, c.speed), c.next);
    }
}

TEST_F(AgentLocomotionTest, AHorseSpurredOnClimbsTheGaitsOneAFrameWithTheirActions)
{
    script::ItemText horse_kind;
    horse_kind.flags = script::kItemTypeHorse;
    horse_kind.speed_rating = 40;   // maneuver
    horse_kind.missile_speed = 45;  // speed
    load_items({horse_kind});
    Agent& horse = add_agent(kAgentHorse, 0);
    horse.horse_item = script::ItemSlot(0, 0);
    horse.action_controls = kInputFaster;
    std::vector<int32_t> gaits;
    for (int32_t i = 0; i < 2000; ++i) {
        step(horse);
        const int32_t gait = static_cast<int32_t>(horse.movement_flags & 0x7);
        // A gait is noted when it differs from the last one, and its action is checked in that
        // same frame. The list compared below therefore fails on a skipped gait as well as on one
        // that flickers back.
        if (gaits.empty() || gaits.back() != gait) {
            gaits.push_back(gait);
            EXPECT_EQ(horse.channels[kLowerChannel].requested, kHorseGaits[gait].action);
        }
    }
    EXPECT_EQ(gaits, (std::vector<int32_t>{2, 3, 4, 5}));
    // The speed rating counts plus one: 46 x 0.19 x 1.1 is about 9.61 m/s.
    const float cap = 46.0f * 0.19f * (1.0f + 0.02f * 5.0f);
    EXPECT_NEAR(horse.local_speed[1], cap, 1e-3f);

    // Let go: the horse slows through gait 4, whose lower bound is 3.8.
    horse.action_controls = 0;
    horse.local_speed[1] = 3.85f;
    // The gait sits in the low three bits. The mask clears just those, so the other movement flags
    // stay as the ride left them.
    horse.movement_flags = (horse.movement_flags & ~0x7u) | 4u;
    step(horse);
    EXPECT_EQ(horse.movement_flags & 0x7u, 4u);
    horse.local_speed[1] = 3.79f;
    step(horse);
    EXPECT_EQ(horse.movement_flags & 0x7u, 3u);
}

TEST_F(AgentLocomotionTest, RainAndNightEachTakeATenthOffAHorsesTopSpeed)
{
    script::ItemText horse_kind;
    horse_kind.flags = script::kItemTypeHorse;
    horse_kind.speed_rating = 40;
    horse_kind.missile_speed = 45;
    load_items({horse_kind});
    // The two factors multiply rather than add: 0.9 x 0.9 leaves 0.81, so the cap of about 9.61
    // m/s drops to 8.65 with one of them and to 7.79 with both.
    struct Case {
        bool rain;
        bool night;
        float factor;
    };
    const float clear_day_cap = 46.0f * 0.19f * (1.0f + 0.02f * 5.0f);
    for (const Case& c :
         {Case{false, false, 1.0f}, Case{true, false, 0.9f}, Case{false, true, 0.9f}, Case{true, true, 0.81f}}) {
        // Weather and daytime belong to the mission and the campaign, not to the horse, so both
        // are written for each case and set back to a clear day after the loop.
        the_mission().weather.precipitation = c.rain ? scene::Weather::kPrecipitationRain : 0;
        campaign().daytime = !c.night;
        Agent& horse = add_agent(kAgentHorse, 0);
        horse.horse_item = script::ItemSlot(0, 0);
        horse.action_controls = kInputFaster;
        for (int32_t i = 0; i < 2000; ++i)
            step(horse);
        EXPECT_NEAR(horse.local_speed[1], clear_day_cap * c.factor, 1e-3f)
            << "rain " << c.rain << ", night " << c.night;
        // The horse is marked as having left before the next one is added, since the horses are
        // all added without a place of their own.
        horse.status = kAgentLeft;
    }
    the_mission().weather.precipitation = 0;
    campaign().daytime = true;
}

TEST_F(AgentLocomotionTest, AStepSlowsAWalkerByTheRuleOfTheServerBuildJoined)
{
    // Climbing costs 0.2 of the speed per metre: 0.5 m leaves 0.9, and 6 m would leave 1 - 1.2 =
    // -0.2. The older rule lets that negative share through, so the walker is sent backwards,
    // while the newer one stops at 0. Going down 0.2 m costs 0.4 under the older rule and 0.1
    // under the newer. Having no server joined counts as the older rule.
    struct Case {
        const char* what;
        int32_t server_version;  // 0: none joined
        float step;              // height of the step just taken, metres
        float share;             // of the speed on flat ground
    };
    const Case cases[] = {
        {"down a step, no server", 0, -0.2f, 0.6f},
        {"down a step, an older server", 60, -0.2f, 0.6f},
        {"down a step, a newer server", 61, -0.2f, 0.9f},
        {"up a step, a newer server", 61, 0.5f, 0.9f},
        {"up a very high step, an older server", 60, 6.0f, -0.2f},
        {"up a very high step, a newer server", 61, 6.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_network.server_version = c.server_version;
        Agent& agent = add_human();
        agent.action_controls = kInputForward;
        // The foot velocity is asked for directly, with no step run in between, so the forward
        // input is set by hand next to the control word.
        agent.movement_input[1] = 1;
        const float flat = agent.get_foot_velocity().y;
        // The cases are measured as a share of this value. If it were 0, most of them would
        // compare 0 with 0 and pass without testing anything.
        ASSERT_GT(flat, 0.0f);
        agent.push_offset[2] = c.step;
        EXPECT_NEAR(agent.get_foot_velocity().y, c.share * flat, 1e-5f);
    }
    m_network.server_version = 0;
}

TEST_F(AgentLocomotionTest, ASlowHorseBacksNoFasterThanItsCapOnANewerServer)
{
    script::ItemText nag;
    nag.flags = script::kItemTypeHorse;
    nag.speed_rating = 40;
    nag.missile_speed = 0;  // speed 0: a cap of 0.19 x 1.1
    load_items({nag});
    const float cap = 0.19f * (1.0f + 0.02f * 5.0f);
    // The cap is (0 + 1) x 0.19 x 1.1 = 0.209 m/s. With no server or version 60 the first frame of
    // reining back goes straight to -0.9, beyond the cap; from version 61 on it is held at -0.209.
    struct Case {
        int32_t server_version;
        float backing;  // speed after the first frame of reining back
    };
    for (const Case& c : {Case{0, -0.9f}, Case{60, -0.9f}, Case{61, -cap}}) {
        SCOPED_TRACE(c.server_version);
        m_network.server_version = c.server_version;
        Agent& horse = add_agent(kAgentHorse, 0);
        horse.horse_item = script::ItemSlot(0, 0);
        horse.action_controls = kInputSlower;
        step(horse);
        EXPECT_NEAR(horse.local_speed[1], c.backing, 1e-5f);
        horse.status = kAgentLeft;
    }
    m_network.server_version = 0;
}

TEST_F(AgentLocomotionTest, AJumpWaitsForItsCooldown)
{
    Agent& agent = add_human();
    agent.movement_controls = kCommandJump;
    step(agent);
    EXPECT_EQ(agent.grounded, 0);
    EXPECT_FLOAT_EQ(agent.frame_impulse[2], 4.5f);
    EXPECT_EQ(agent.channels[kLowerChannel].action, 3);

    // Landed; pressed again 1.5 s later (the cooldown is 2 s): nothing.
    auto land = [&]() {
        agent.grounded = 1;
        agent.frame_impulse = {};
        agent.channels[kLowerChannel].reset();
    };
    land();
    agent.movement_controls = 0;
    // 149 frames and the one with the key make 150, or 1.5 s after the jump. The control word is
    // empty meanwhile, so the command comes as a new press.
    for (int32_t i = 0; i < 149; ++i)
        step(agent);
    agent.movement_controls = kCommandJump;
    step(agent);
    EXPECT_EQ(agent.grounded, 1);
    EXPECT_FLOAT_EQ(agent.frame_impulse[2], 0.0f);
    EXPECT_NE(agent.channels[kLowerChannel].action, 3);

    agent.movement_controls = 0;
    // These 50 frames and the next bring the total to 201 since the first jump, just past the 2 s.
    // The refused press in between did not restart the cooldown, or this jump would be refused as
    // well.
    for (int32_t i = 0; i < 50; ++i)
        step(agent);
    agent.movement_controls = kCommandJump;
    step(agent);
    EXPECT_EQ(agent.grounded, 0);
    EXPECT_FLOAT_EQ(agent.frame_impulse[2], 4.5f);
}

TEST_F(AgentLocomotionTest, ARunningJumpPushesAlongTheRunAtMostSixTenths)
{
    Agent& agent = add_human();
    agent.local_speed = {0.0f, 3.0f};
    agent.movement_controls = kCommandJump;
    // The action state is updated alone, without the rest of the step, so the impulse is seen as
    // the jump leaves it. A run of 3.0 m/s gives the full 0.6 forward and nothing sideways.
    agent.update_action_state(kFrame, false);
    EXPECT_NEAR(agent.frame_impulse[1], 0.6f, 1e-5f);
    EXPECT_NEAR(agent.frame_impulse[0], 0.0f, 1e-5f);
}

TEST_F(AgentLocomotionTest, ServersTellThePeersOfJumpsKicksAndAHorsesSpeed)
{
    script::ItemText horse_kind;
    horse_kind.flags = script::kItemTypeHorse;
    load_items({horse_kind});
    struct Case {
        const char* what;
        core::NetworkMode mode;
        bool told;
    };
    const Case cases[] = {
        {"single player tells nobody", core::NetworkMode::single_player, false},
        {"a server tells the peers", core::NetworkMode::hosted_server, true},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::game_context().network_mode = c.mode;
        // The recorder is shared by both cases. It is emptied here so that the counts below belong
        // to the current one.
        m_network.events.clear();
        m_network.replicated_floats.clear();
        // The agents of the first case remain, so the second stands 10 m further on; within a case
        // the three are 5 m apart in y.
        x += 10.0f;
        // A jumper of network player 3, a kicker, and a horse at a trot.
        Agent& jumper = add_human(0, core::Vec4{x, 0.0f, 0.0f, 0.0f});
        jumper.network_player = 3;
        jumper.movement_controls = kCommandJump;
        step(jumper);
        Agent& kicker = add_human(0, core::Vec4{x, 5.0f, 0.0f, 0.0f});
        advance(kFrame);  // a kick waits for the cooldown the spawn restarted
        kicker.movement_controls = kCommandKick;
        step(kicker);
        Agent& horse = add_agent(kAgentHorse, 0);
        horse.position = core::Vec4{x, 10.0f, 0.0f, 0.0f};
        horse.horse_item = script::ItemSlot(0, 0);
        horse.local_speed[1] = 2.5f;
        horse.update_action_state(kFrame, false);

        std::vector<MissionEvent> jumps;
        std::vector<MissionEvent> kicks;
        // Other kinds of events may be recorded as well, so the two kinds are picked out before
        // they are counted.
        for (const MissionEvent& event : m_network.events) {
            if (event.kind == MissionEventKind::agent_jump)
                jumps.push_back(event);
            if (event.kind == MissionEventKind::agent_kick)
                kicks.push_back(event);
        }
        if (!c.told) {
            EXPECT_TRUE(jumps.empty());
            EXPECT_TRUE(kicks.empty());
            EXPECT_TRUE(m_network.replicated_floats.empty());
            continue;
        }
        ASSERT_EQ(jumps.size(), 1u);
        EXPECT_EQ(jumps[0].agent, jumper.id());
        EXPECT_EQ(jumps[0].except_player, 3) << "the jumper's own player predicted it";
        ASSERT_EQ(kicks.size(), 1u);
        EXPECT_EQ(kicks[0].agent, kicker.id());
        bool horse_speed_sent = false;
        for (const RecordingNetwork::ReplicatedFloat& value : m_network.replicated_floats) {
            // The flag is overwritten by each matching entry, so if the horse's speed was sent
            // more than once, the last value sent is the one that has to agree with its speed.
            if (value.agent == horse.id() && value.field == kReplicatedHorseSpeed)
                horse_speed_sent = std::fabs(value.value - horse.local_speed[1]) < 1e-6f;
            // A human's entry need not be there, but if one was sent for the jumper its value must
            // be exactly 0.
            if (value.agent == jumper.id() && value.field == kReplicatedHorseSpeed) {
                EXPECT_EQ(value.value, 0.0f) << "a human's is 0";
            }
        }
        EXPECT_TRUE(horse_speed_sent);
    }
}

}  // namespace
}  // namespace zyn::mission
