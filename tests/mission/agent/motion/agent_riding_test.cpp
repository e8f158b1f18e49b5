// Ground and riding under scripted control words: the slope of the ground
// face slows a walker (open ground without a face counts as flat), a human
// mounts the horse ahead and dismounts a standing horse, not again within
// the 2 s countdown, and a rider's lance readiness.

#include <gtest/gtest.h>

#include <cmath>

#include "mission/agent/combat/agent_combat_fixture.h"
#include "resources/bodies/body.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

class AgentRidingTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        script::ItemText horse_kind;
        horse_kind.flags = script::kItemTypeHorse;
        load_items({horse_kind});
    }

    Agent& add_horse(const core::Vec4& at)
    {
        Agent& horse = add_agent(kAgentHorse, 0);
        horse.position = at;
        horse.horse_item = script::ItemSlot(0, 0);
        horse.grid_cell = the_mission().agent_grid.add(&horse, horse.position);
        return horse;
    }
};

// A square face rising `rise` metres over one metre along +y.
resources::FaceBody make_face(float rise)
{
    const core::Vec4 points[4] = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, rise, 0.0f},
                            {0.0f, 1.0f, rise, 0.0f}};
    resources::FaceBody face(points, 4);
    core::Position identity;
    identity.set_identity();
    face.set_frame(identity);
    return face;
}

TEST_F(AgentRidingTest, TheGroundsSlopeSlowsAWalkerAndOpenGroundCountsAsFlat)
{
    const float s = 0.5f / std::sqrt(1.25f);  // the sine of a 0.5 in 1 slope
    struct Case {
        const char* what;
        bool has_face;
        float rise;
        float factor;
    };
    const Case cases[] = {
        {"no face under the agent", false, 0.0f, 1.0f},
        {"a flat face", true, 0.0f, 1.0f},
        {"uphill", true, 0.5f, 1.0f - 0.8f * s},
        {"downhill", true, -0.5f, 1.0f - 0.5f * s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const resources::FaceBody face = make_face(c.rise);
        Agent& agent = add_human();
        agent.ground_face = c.has_face ? &face : nullptr;
        agent.action_controls = kInputForward;
        agent.update_action_state(kFrame, false);
        EXPECT_NEAR(agent.target_velocity[1], 2.875f * c.factor, 1e-4f);
    }
}

TEST_F(AgentRidingTest, AHumanMountsTheHorseAheadAndDismountsOnceItStands)
{
    script::TroopText troop;
    load_troops(troop.text(), 1);
    Agent& rider = add_human();
    rider.controller = kControllerAi;
    rider.troop = 0;
    Agent& horse = add_horse(core::Vec4{0.0f, 1.5f, 0.0f, 0.0f});
    rider.movement_controls = kCommandMount;
    step(rider);
    ASSERT_EQ(rider.mount, horse.id());
    EXPECT_EQ(horse.rider, rider.id());
    EXPECT_EQ(rider.channels[kLowerChannel].action, 140);

    // A moving horse keeps its rider.
    horse.local_speed[1] = 1.0f;
    rider.movement_controls = kCommandDismount;
    step(rider);
    EXPECT_EQ(rider.mount, horse.id());

    horse.local_speed[1] = 0.0f;
    step(rider);
    EXPECT_EQ(rider.mount, -1);
    EXPECT_EQ(horse.rider, -1);
    EXPECT_EQ(rider.channels[kLowerChannel].action, 141);
    EXPECT_EQ(rider.contact_timer_armed, 1);

    // Up again at once; the countdown keeps it from dismounting for 2 s.
    rider.channels[kLowerChannel].reset();
    rider.movement_controls = kCommandMount;
    step(rider);
    ASSERT_EQ(rider.mount, horse.id());
    rider.movement_controls = kCommandDismount;
    step(rider);
    EXPECT_EQ(rider.mount, horse.id());
    rider.movement_controls = 0;
    for (int32_t i = 0; i < 200; ++i)
        step(rider);
    EXPECT_EQ(rider.contact_timer_armed, 0);
    rider.movement_controls = kCommandDismount;
    step(rider);
    EXPECT_EQ(rider.mount, -1);
}

TEST_F(AgentRidingTest, LanceReadinessRisesForTheAiAndFallsWhileAPlayerCouches)
{
    test_support::SettingsGuard<config::settings::BattleSettings> battle{config::settings::battle};
    config::settings::battle.iLanceControl = 1;
    Agent& rider = add_human();
    rider.lance_readiness = 0.0f;
    rider.controller = kControllerAi;
    for (int32_t i = 0; i < 100; ++i)
        rider.update_lance_readiness(kFrame);
    EXPECT_NEAR(rider.lance_readiness, 0.15f, 1e-4f);
    EXPECT_EQ(rider.melee.lance_couch_allowed, 0);

    // A player in single player with control 1 readies twice as fast, and a
    // couch spends 0.11 at once from full readiness, then 0.115 a second.
    rider.controller = kControllerLocalPlayer;
    for (int32_t i = 0; i < 100; ++i)
        rider.update_lance_readiness(kFrame);
    EXPECT_NEAR(rider.lance_readiness, 0.45f, 1e-4f);
    rider.lance_readiness = 1.0f;
    rider.channels[kUpperChannel].action = 132;
    rider.update_lance_readiness(kFrame);
    EXPECT_NEAR(rider.lance_readiness, 1.0f - 0.055f, 1e-5f);
    rider.update_lance_readiness(kFrame);
    EXPECT_NEAR(rider.lance_readiness, 0.945f - 0.055f, 1e-5f);
    rider.update_lance_readiness(kFrame);
    EXPECT_NEAR(rider.lance_readiness, 0.89f - 0.23f * kFrame / 2.0f, 1e-5f);
}

}  // namespace
}  // namespace zyn::mission
