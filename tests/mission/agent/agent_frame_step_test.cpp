// The small states the agent's frame step keeps itself: the spring-back of
// the visual offset, the decay of the turn offsets, and the corpse that
// does nothing; and the body frame and over-head mark that follow the pose.

#include <gtest/gtest.h>

#include <cmath>

#include "config/battle_settings.h"
#include "core/math/math_constants.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/animation/agent_marker.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"
#include "resources/bodies/body.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/entity.h"

namespace zyn::mission {
namespace {

using AgentFrameStepTest = MissionTest;

// The offset shrinks by the fraction x of its length L, and the new decay is the distance covered,
// x * L. For the human at length 5, x = 0.06 / 5 = 0.012, which leaves 4.94 and a decay of 0.06.
// At length 1 with a decay of 0.5, x would be 0.56 and is held to 0.06. For the horse at length 2,
// x = 0.1 / 2 = 0.05 is held to 0.02, so the decay is 0.04. A length of exactly 5 still springs
// back.
TEST_F(AgentFrameStepTest, TheVisualOffsetSpringsBackOrIsDroppedPastFiveUnits)
{
    struct Case {
        int32_t kind;
        float length;  // along x
        float dt;
        float decay;
        float expected_length;
        float expected_decay;
    };
    const Case cases[] = {
        // A human: x = (3 dt + decay) / L, at most 3 dt.
        {kAgentHuman, 5.0f, 0.02f, 0.0f, 5.0f * (1.0f - 0.06f / 5.0f), 0.06f},
        {kAgentHuman, 1.0f, 0.02f, 0.5f, 1.0f * (1.0f - 0.06f), 0.06f},
        // A horse: x = (5 dt + decay) / L, at most dt.
        {kAgentHorse, 1.0f, 0.02f, 0.0f, 0.98f, 0.02f},
        {kAgentHorse, 2.0f, 0.02f, 0.0f, 2.0f * 0.98f, 0.04f},
        // Past 5 units: gone at once.
        {kAgentHuman, 5.01f, 0.02f, 0.3f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Agent& agent = add_agent(c.kind);
        // Keeps the slope limit for grounded agents, tested next, out of this one.
        agent.grounded = 0;
        agent.visual_offset = core::Vec4{c.length, 0.0f, 0.0f, 0.0f};
        agent.visual_offset_decay = c.decay;
        agent.spring_back_visual_offset(c.dt);
        EXPECT_NEAR(agent.visual_offset.x, c.expected_length, 1e-5f) << c.kind << " " << c.length;
        EXPECT_NEAR(agent.visual_offset_decay, c.expected_decay, 1e-5f) << c.kind << " " << c.length;
    }
}

TEST_F(AgentFrameStepTest, AGroundedOffsetRisesNoSteeperThanItSpreads)
{
    Agent& agent = add_agent();
    agent.grounded = 1;
    agent.visual_offset = core::Vec4{0.3f, 0.4f, 2.0f, 0.0f};
    // A step of zero seconds allows no spring-back, so only the slope limit acts. The horizontal
    // length of (0.3, 0.4) is 0.5, and the height is cut to that.
    agent.spring_back_visual_offset(0.0f);
    EXPECT_NEAR(agent.visual_offset.z, 0.5f, 1e-5f);
    // The first call changed the offset, so it is set again in full. A downward offset is limited
    // in the same way and keeps its sign.
    agent.visual_offset = core::Vec4{0.3f, 0.4f, -2.0f, 0.0f};
    agent.spring_back_visual_offset(0.0f);
    EXPECT_NEAR(agent.visual_offset.z, -0.5f, 1e-5f);
}

TEST_F(AgentFrameStepTest, TurnOffsetsDecayByTenTimesTheStepAndStopAtZero)
{
    struct Case {
        float dt;
        float keep;
    };
    // The share kept is 1 - 10 * dt, but never below zero: 0.02 s keeps 0.8 and 0.1 s keeps
    // nothing. At 0.25 s the formula alone would give -1.5 and turn the offsets to the other side.
    for (const Case& c :
         {Case{0.02f, 0.8f}, Case{0.05f, 0.5f}, Case{0.1f, 0.0f}, Case{0.25f, 0.0f}, Case{0.0f, 1.0f}}) {
        Agent& agent = add_agent();
        agent.turn_offsets = {0.4f, -0.2f, 1.0f};
        agent.decay_turn_offsets(c.dt);
        EXPECT_NEAR(agent.turn_offsets[0], 0.4f * c.keep, 1e-6f) << c.dt;
        EXPECT_NEAR(agent.turn_offsets[1], -0.2f * c.keep, 1e-6f) << c.dt;
        EXPECT_NEAR(agent.turn_offsets[2], 1.0f * c.keep, 1e-6f) << c.dt;
    }
}

TEST_F(AgentFrameStepTest, ACorpseInSinglePlayerDoesNothingAndStays)
{
    Agent& agent = add_agent();
    agent.death_state = kDeathCorpse;
    agent.state_timers[kTimerDeath].reset_delayed(-60.0f);
    // Values that a normal step would change: by the decay above, 0.05 s would halve the turn
    // offset to 0.25. Finding them exactly unchanged shows that the step stopped before this work.
    agent.turn_offsets = {0.5f, 0.0f, 0.0f};
    agent.platform_hold = 3;
    agent.update(0.05f);
    EXPECT_TRUE(the_mission().is_live_agent(agent.id()));
    EXPECT_EQ(agent.turn_offsets[0], 0.5f);
    EXPECT_EQ(agent.platform_hold, 3);
}

TEST_F(AgentFrameStepTest, ClientsKeepTheirEstimateWhenTheVelocityIsImplausible)
{
    Agent& agent = add_agent();
    agent.position = core::Vec4{10.0f, 0.0f, 0.0f, 0.0f};
    agent.last_position = {0.0f, 0.0f, 0.0f};
    agent.estimated_velocity = {1.0f, 2.0f, 3.0f};
    agent.estimate_velocity(0.02f);  // 500 m/s
    EXPECT_EQ(agent.estimated_velocity, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    // The last position moves on even when the estimate is refused, so the next one is measured
    // from the new place. Measured from the old one, the following step would also look far too
    // fast.
    EXPECT_EQ(agent.last_position, (std::array<float, 3>{10.0f, 0.0f, 0.0f}));
    agent.position = core::Vec4{10.1f, 0.0f, 0.0f, 0.0f};
    // With the old estimate at zero, the result is only the new sample's share: 0.1 / 0.02 = 5
    // m/s, times 0.2, gives 1.
    agent.estimated_velocity = {0.0f, 0.0f, 0.0f};
    agent.estimate_velocity(0.02f);  // 5 m/s, blended by 0.2
    EXPECT_NEAR(agent.estimated_velocity[0], 1.0f, 1e-3f);
}

// The body frame on an entity of the test's own.
class AgentBodyFrameTest : public MissionTest {
protected:
    // The agents point at an entity that belongs to the test object, so every live agent's pointer
    // is cleared before the base class takes the mission down. The clock delta is a global and
    // goes back as well.
    void TearDown() override
    {
        for (int32_t id = the_mission().agent_pool.first_live_index(); id < the_mission().agent_pool.count_in_use();
             the_mission().agent_pool.next_live_index(id))
            the_mission().get_agent(id).entity = nullptr;
        core::clock_delta[core::kMissionClock] = m_delta;
        MissionTest::TearDown();
    }
    Agent& agent_with_entity()
    {
        Agent& agent = add_agent();
        agent.entity = &m_entity;
        return agent;
    }
    scene::Entity m_entity;
    // Read when the test object is constructed, before a test body can change it.
    float m_delta = core::clock_delta[core::kMissionClock];
};

TEST_F(AgentBodyFrameTest, AnAliveAgentStandsUprightBankedAndScaledAtItsShownPlace)
{
    Agent& agent = agent_with_entity();
    agent.position = core::Vec4{1.0f, 2.0f, 3.0f, 0.0f};
    agent.visual_offset = core::Vec4{0.5f, 0.0f, 0.0f, 0.0f};
    agent.push_offset = {0.0f, 0.25f, 0.0f};
    agent.facing_yaw = 0.3f;
    agent.turn_offsets = {0.2f, 0.0f, 0.0f};
    agent.scale = 2.0f;
    agent.update_body_frame();
    // Yaw and the first turn offset add up, 0.3 + 0.2 = 0.5, and the forward row for a yaw a is
    // (-sin a, cos a).
    EXPECT_NEAR(agent.frame.f.x, -std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(agent.frame.f.y, std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(agent.frame.u.z, 1.0f, 1e-5f);
    // The shown place is the position plus both offsets: 1 + 0.5 along x from the visual offset
    // and 2 + 0.25 along y from the push.
    EXPECT_FLOAT_EQ(agent.frame.origin.x, 1.5f);
    EXPECT_FLOAT_EQ(agent.frame.origin.y, 2.25f);
    // The scale goes only into the render frame, which the entity receives; the body frame keeps
    // rows of unit length.
    EXPECT_NEAR(agent.render_frame.u.z, 2.0f, 1e-5f);
    EXPECT_TRUE(m_entity.frame.equals(agent.render_frame));
    // A bank turns the body about its forward axis.
    agent.action_state_values[0] = 0.4f;
    agent.update_body_frame();
    EXPECT_NEAR(agent.frame.u.z, std::cos(0.4f), 1e-5f);
    // The forward axis is the axis of the bank, so it stays level while the up row leans.
    EXPECT_NEAR(agent.frame.f.z, 0.0f, 1e-5f);
}

TEST_F(AgentBodyFrameTest, ADyingAgentTiltsOntoASlopeOverOneSecond)
{
    const float slope = 30.0f * core::kPi / 180.0f;
    const core::Vec4 points[3] = {{0.0f, 0.0f, 0.0f, 0.0f},
                                  {1.0f, 0.0f, std::tan(slope), 0.0f},
                                  {0.0f, 1.0f, 0.0f, 0.0f}};
    resources::FaceBody face(points, 3);
    // The normal is written by hand to match a slope rising along x, so for 30 degrees it is about
    // (-0.5, 0, 0.866).
    face.normal = core::Vec4{-std::sin(slope), 0.0f, std::cos(slope), 0.0f};
    Agent& agent = agent_with_entity();
    agent.status = kAgentKilled;
    agent.ground_face = &face;
    // The tilt grows by the mission clock's delta and takes one second, so a single update of 0.5
    // s brings it halfway.
    core::clock_delta[core::kMissionClock] = 0.5f;
    agent.update_body_frame();
    EXPECT_FLOAT_EQ(agent.ground_tilt, 0.5f);
    // Halfway between vertical and the normal, normalised.
    core::Vec3 half{0.5f * face.normal.x, 0.0f, 0.5f * face.normal.z + 0.5f};
    // The mean of the normal and the vertical is about (-0.25, 0, 0.933), which normalises to
    // (-0.259, 0, 0.966), a lean of 15 degrees and half the slope.
    half = half.normalized();
    EXPECT_NEAR(agent.frame.u.x, half.x, 1e-4f);
    EXPECT_NEAR(agent.frame.u.z, half.z, 1e-4f);
    // A steep face: the up row's z is raised to 0.65 before normalising.
    face.normal = core::Vec4{-1.0f, 0.0f, 0.0f, 0.0f};
    // A finished tilt takes the vertical out of the blend, so the horizontal normal alone would
    // lay the up row flat; the raised z prevents that.
    agent.ground_tilt = 1.0f;
    agent.update_body_frame();
    const core::Vec3 steep = core::Vec3{-1.0f, 0.0f, 0.65f}.normalized();
    EXPECT_NEAR(agent.frame.u.x, steep.x, 1e-4f);
    EXPECT_NEAR(agent.frame.u.z, steep.z, 1e-4f);
    // The face is local to this test while the agent lives on in the mission until TearDown, so
    // the pointer must not outlast it.
    agent.ground_face = nullptr;
}

TEST_F(AgentBodyFrameTest, TheBannerFadesInWithTheSquaredDistance)
{
    struct Case {
        float distance_squared;
        int32_t alpha;
    };
    // The input is the squared distance, so the fade runs from 20 units (400) to about 24.5 (600).
    // Between them alpha rises evenly: at 500, halfway, it is 165 + 90 / 2 = 210. Outside that
    // span it stays at 165 or 255.
    for (const Case& c :
         {Case{100.0f, 165}, Case{400.0f, 165}, Case{500.0f, 210}, Case{600.0f, 255}, Case{600.25f, 255}})
        EXPECT_EQ(banner_alpha(c.distance_squared), c.alpha) << c.distance_squared;
}

TEST_F(AgentBodyFrameTest, ThePlayersOwnAgentShowsNoMark)
{
    resources::Mesh banner;
    Agent& agent = agent_with_entity();
    agent.visual_flag = 1;
    agent.marker = std::make_unique<AgentMarker>();
    agent.marker->banner = &banner;
    config::settings::battle.iBannerMode = 3;
    agent.update_body_frame();
    // The mark has to be shown first with the same settings, so that its disappearance below can
    // only come from the agent becoming the player's.
    EXPECT_TRUE(agent.marker->shown);
    EXPECT_TRUE(agent.marker->banner_visible);
    EXPECT_FLOAT_EQ(agent.marker->height, 2.05f);
    the_mission().player_agent = agent.id();
    agent.update_body_frame();
    EXPECT_FALSE(agent.marker->shown);
    the_mission().player_agent = -1;
    config::settings::battle.iBannerMode = config::settings::BattleSettings{}.iBannerMode;
    // The marker points at the local banner mesh, so it is dropped before the mesh goes out of
    // scope.
    agent.marker.reset();
}

}  // namespace
}  // namespace zyn::mission
