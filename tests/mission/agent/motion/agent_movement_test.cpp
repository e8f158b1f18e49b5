// Agents moving through a scene on the Bullet backend: ground faces that
// are physics bodies as a site's props are, a character proxy per agent,
// and the movement step from input to committed position: flat ground,
// steps absorbed into the push-out offset, a ledge that starts a fall, the
// landing's damage, and a position far outside the world left uncommitted.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "config/battle_settings.h"
#include "core/math/position.h"
#include "mission/agent/motion/agent_proxy.h"
#include "mission/physics_scene_fixture.h"
#include "mission/scene_floor.h"
#include "platform/physics/physics_world.h"
#include "resources/bodies/body.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "support/settings_guard.h"

namespace zyn::mission {
namespace {

// Drives agents through three calls: update_movement runs a whole frame, update_ground takes a
// ready target position and a velocity for the ground step alone, and decay_pushout_offset shrinks
// the offset by itself. The outcome is read from the agent's own fields, such as position,
// velocity, grounded, push_offset, the lower channel's requested action and the pending hit. The
// fixture owns the action table that walkers point to, and tests that need ground add their floors
// to the mission's scene before stepping an agent. Most table-driven tests take an agent for each
// case and free it afterwards; the decay test keeps one agent and overwrites its offset.
constexpr float kStep = 0.02f;  // seconds per frame
constexpr int32_t kActionFall = 4;
constexpr int32_t kActionLand = 5;
constexpr int32_t kActionLandHard = 6;
constexpr int32_t kActionCount = 600;

class AgentMovementTest : public PhysicsSceneTest {
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        // Walkers keep a pointer to this table, so it is a member of the fixture and lasts through
        // the test body. Its size leaves room for the action numbers 4 to 6 that the tests expect
        // to be requested.
        m_actions.actions.resize(kActionCount);
    }

    // Returns the face so that a test can compare it with the agent's ground_face.
    const resources::FaceBody* add_floor(float x0, float y0, float x1, float y1, float z)
    {
        return add_scene_floor(*the_mission().scene, x0, y0, x1, y1, z);
    }

    // The forward speed is the second component of local_speed and carries the walker along +y, so
    // a negative value walks it back. The height is used as given, with no search for the ground,
    // and a test that starts in the air must clear grounded itself.
    Agent& walker(float x, float y, float z, float forward_speed)
    {
        Agent& agent = add_agent();
        agent.actions = &m_actions;
        agent.position = core::Vec4{x, y, z, 0};
        agent.local_speed = {0.0f, forward_speed};
        return agent;
    }

    ActionTable m_actions;
};

TEST_F(AgentMovementTest, AnAgentWalkingOnFlatGroundStaysOnIt)
{
    const resources::FaceBody* floor = add_floor(-50, -50, 50, 50, 0);
    Agent& agent = walker(0, 0, 0, 3.0f);
    for (int32_t frame = 0; frame < 100; ++frame) {
        agent.update_movement(kStep, false);
        ASSERT_EQ(agent.grounded, 1) << "frame " << frame;
        ASSERT_NEAR(agent.position.z, 0.0f, 1e-4f) << "frame " << frame;
    }
    // Undamped, 100 frames of 0.02 s at 3 m/s would cover 6 m, so the bound allows a loss of up to
    // 1 m.
    EXPECT_GT(agent.position.y, 5.0f) << "about 3 m/s for 2 s, less the ground's damping";
    EXPECT_NEAR(agent.position.x, 0.0f, 1e-4f);
    EXPECT_EQ(agent.ground_face, floor);
    EXPECT_NEAR(agent.velocity[2], 0.0f, 1e-4f);
    ASSERT_NE(agent.proxy, nullptr);
    EXPECT_EQ(agent.proxy->character->collision_layer(), kProxyLayerHuman);
    // After 100 frames there is still a single proxy: it is kept from frame to frame, not added
    // anew by each step.
    EXPECT_EQ(scene::physics_bridge().character_proxy_count(), 1);
}

TEST_F(AgentMovementTest, AStepOfThirtyCentimetresIsAbsorbedIntoThePushOutOffset)
{
    // Low ground before y = 2, a 0.3 m step up from there on.
    add_floor(-50, -50, 50, 2, 0);
    add_floor(-50, 2, 50, 50, 0.3f);
    struct Case {
        const char* what;
        float start_y;
        float speed;
        float low_z;      // where the walk starts
        float high_z;     // where it ends
        // The sign is opposite to the step. Going up, the position jumps by +0.3 while the offset
        // goes to about -0.3, so the two together start from the old height and the rise shows
        // gradually.
        float push_sign;  // of the push-out's z right after the step
    };
    const Case cases[] = {
        {"up", 1.0f, 3.0f, 0.0f, 0.3f, -1.0f},
        {"down", 3.0f, -3.0f, 0.3f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Agent& agent = walker(0, c.start_y, c.low_z, c.speed);
        float extreme = 0.0f;
        int32_t frames_after = -1;
        for (int32_t frame = 0; frame < 120; ++frame) {
            agent.update_movement(kStep, false);
            ASSERT_EQ(agent.grounded, 1) << c.what << ", frame " << frame << ": a small step never falls";
            // Keeps the signed value of the largest magnitude, because the check after the loop
            // needs the direction as well as the size.
            if (std::fabs(agent.push_offset[2]) > std::fabs(extreme))
                extreme = agent.push_offset[2];
            // Counts the frames since the feet first reached the new height; -1 means they have
            // not reached it yet.
            if (frames_after < 0 && std::fabs(agent.position.z - c.high_z) < 1e-4f)
                frames_after = 0;
            else if (frames_after >= 0)
                ++frames_after;
        }
        EXPECT_NEAR(agent.position.z, c.high_z, 1e-4f) << c.what << ": the feet follow the ground";
        // More than 60 frames, or 1.2 s, must remain after the step, or the check that the offset
        // has decayed would come too early. The edge is 1 m away, about 17 frames at 3 m/s, which
        // leaves roughly 100 of the 120.
        EXPECT_GT(frames_after, 60) << c.what;
        EXPECT_GT(extreme * c.push_sign, 0.25f) << c.what << ": the step shows through the offset";
        EXPECT_LT(std::fabs(agent.push_offset[2]), 0.01f) << c.what << ": and the offset has decayed";
        (void)the_mission().agent_pool.free(agent.id());
    }
}

TEST_F(AgentMovementTest, WalkingOffATwoMetreLedgeStartsTheFallAndLands)
{
    // This floor also runs beneath the platform, so at the start there are faces at 0 and at 2 m
    // under the same spot, and the walker has to stand on the upper one.
    add_floor(-50, -50, 50, 50, 0);
    add_floor(-50, -50, 50, 0, 2.0f);  // a platform ending at y = 0
    Agent& agent = walker(0, -0.5f, 2.0f, 3.0f);
    int32_t fell_at = -1;
    int32_t landed_at = -1;
    // Stops at the landing, with 200 frames (4 s) as the limit; falling 2 m takes about 0.64 s, or
    // 32 frames.
    for (int32_t frame = 0; frame < 200 && landed_at < 0; ++frame) {
        agent.update_movement(kStep, false);
        if (fell_at < 0 && !agent.grounded) {
            fell_at = frame;
            EXPECT_EQ(agent.channels[kLowerChannel].requested, kActionFall) << "a drop of 2 m plays the fall";
            EXPECT_GT(agent.position.y, 0.0f) << "past the edge";
        }
        if (fell_at >= 0 && agent.grounded)
            landed_at = frame;
    }
    ASSERT_GE(fell_at, 0);
    ASSERT_GT(landed_at, fell_at);
    EXPECT_NEAR(agent.position.z, 0.0f, 1e-4f);
    // Falling 2 m gives about sqrt(2 x 9.8 x 2) = 6.3 m/s, well below the 10 m/s that still lands
    // softly in the next test.
    EXPECT_EQ(agent.channels[kLowerChannel].requested, kActionLand) << "a fall of 2 m lands softly";
    EXPECT_EQ(agent.has_pending_hit, 0) << "and does no harm";
}

TEST_F(AgentMovementTest, LandingHardDealsFallDamageBeforeArmour)
{
    add_floor(-50, -50, 50, 50, 0);
    struct Case {
        float speed;  // metres per second, straight down
        int32_t action;
        bool hurt;
        float damage;
    };
    // Two factors change with the speed: 5 and 6 at 12 m/s, 4 and 5 at 11 m/s, which gives 21 and
    // 14. At 10 m/s there is no hit at all, so damage does not grow from zero but sets in at a
    // sizeable value somewhere above 10 and by 11.
    const Case cases[] = {
        {12.0f, kActionLandHard, true, 21.0f},  // (1 + 1) x 5 x 0.35 x 6
        {10.0f, kActionLand, false, 0.0f},
        {11.0f, kActionLandHard, true, 2.0f * 4.0f * 0.35f * 5.0f},
    };
    for (const Case& c : cases) {
        Agent& agent = walker(0, 0, 0.5f, 0.0f);
        agent.grounded = 0;
        agent.velocity = {0.0f, 0.0f, -c.speed};
        // The same speed goes into velocity, smoothed_velocity and the vector passed to the call,
        // so the expected damage does not depend on which of them the landing reads.
        agent.smoothed_velocity = {0.0f, 0.0f, -c.speed};
        // The target lies 0.2 m under the floor, so the move from 0.5 m crosses it and has to end
        // at z = 0.
        core::Vec4 below{0.0f, 0.0f, -0.2f, 0.0f};
        // Calling the ground step directly keeps gravity and drag from changing the speed first,
        // which is why the damage can be checked to 1e-4.
        agent.update_ground(below, core::Vec3{}, 0.0f, 0.0f, true, false, core::Vec3{0, 0, -c.speed}, kStep);
        EXPECT_EQ(agent.grounded, 1) << c.speed;
        EXPECT_NEAR(agent.position.z, 0.0f, 1e-6f) << c.speed;
        EXPECT_EQ(agent.channels[kLowerChannel].requested, c.action) << c.speed;
        ASSERT_EQ(agent.has_pending_hit != 0, c.hurt) << c.speed;
        if (c.hurt) {
            const Hit& hit = agent.pending_hit;
            EXPECT_NEAR(hit.raw_damage, c.damage, 1e-4f) << c.speed;
            EXPECT_EQ(hit.kind, kHitFall);
            EXPECT_EQ(hit.damage_type, 3);
            EXPECT_NE(hit.flags & kHitFlagPhysical, 0u);
            EXPECT_EQ(hit.attacker, agent.id()) << "nobody else caused it";
            EXPECT_EQ(hit.bone, 7);
            EXPECT_NEAR(hit.point.z, 0.01f, 1e-6f);
        }
        (void)the_mission().agent_pool.free(agent.id());
    }
}

TEST_F(AgentMovementTest, AFallingAgentLandsThroughTheMovementStepWithDamage)
{
    add_floor(-50, -50, 50, 50, 0);
    // At 12 m/s one frame covers 0.24 m, just more than this height, so a single step reaches the
    // floor.
    Agent& agent = walker(0, 0, 0.2f, 0.0f);
    agent.grounded = 0;
    // After this frame's gravity the agent falls at 12 m/s, less the air's drag.
    agent.velocity = {0.0f, 0.0f, -12.0f + 9.8f * kStep};
    agent.smoothed_velocity = {0.0f, 0.0f, -12.0f};
    agent.update_movement(kStep, false);
    EXPECT_EQ(agent.grounded, 1);
    EXPECT_NEAR(agent.position.z, 0.0f, 1e-4f);
    ASSERT_EQ(agent.has_pending_hit, 1);
    // Damage rises from 14 to 21 between 11 and 12 m/s, about 7 for each m/s, so this tolerance
    // allows for drag taking a little under 0.1 m/s off the landing speed.
    EXPECT_NEAR(agent.pending_hit.raw_damage, 21.0f, 0.6f);
    EXPECT_EQ(agent.channels[kLowerChannel].requested, kActionLandHard);
}

TEST_F(AgentMovementTest, APositionFarOutsideTheWorldIsNotCommitted)
{
    const resources::FaceBody* floor = add_floor(-50, -50, 50, 50, 0);
    struct Case {
        float z;
        bool committed;
    };
    // The two heights lie on either side of the limit, which is therefore above 8999 and no higher
    // than 9500.
    const Case cases[] = {{9500.0f, false}, {8999.0f, true}};
    for (const Case& c : cases) {
        Agent& agent = walker(0, 0, 5.0f, 0.0f);
        agent.grounded = 0;
        agent.ground_face = floor;
        core::Vec4 target{1.0f, 1.0f, c.z, 0.0f};
        agent.update_ground(target, core::Vec3{}, 0.0f, 0.0f, true, false, core::Vec3{}, kStep);
        if (c.committed) {
            EXPECT_FLOAT_EQ(agent.position.z, c.z);
        } else {
            // The target had x = 1, so an unchanged x shows that the whole position is refused and
            // not just its height.
            EXPECT_FLOAT_EQ(agent.position.x, 0.0f);
            EXPECT_FLOAT_EQ(agent.position.z, 5.0f);
        }
        EXPECT_EQ(agent.ground_face, floor) << c.z;
        (void)the_mission().agent_pool.free(agent.id());
    }
}

TEST_F(AgentMovementTest, AnAiAgentRefusesADeepDropUnlessRunning)
{
    add_floor(-50, -50, 50, 50, 0);
    add_floor(-50, -50, 50, 0, 3.0f);
    struct Case {
        float speed;
        bool falls;
    };
    // Both walkers start 5 cm from the edge and would pass it in the first frame, moving 0.08 m at
    // 4 m/s and 0.1 m at 5 m/s. Ten frames are therefore enough to tell a refusal from a fall.
    const Case cases[] = {{4.0f, false}, {5.0f, true}};
    for (const Case& c : cases) {
        Agent& agent = walker(0, -0.05f, 3.0f, c.speed);
        // Set before the first movement step. The proxy's layer goes with the controller:
        // kProxyLayerHumanAi is expected below, where the first test's walker has
        // kProxyLayerHuman.
        agent.controller = kControllerAi;
        for (int32_t frame = 0; frame < 10 && agent.grounded; ++frame)
            agent.update_movement(kStep, false);
        EXPECT_EQ(agent.grounded == 0, c.falls) << c.speed;
        if (!c.falls) {
            EXPECT_LE(agent.position.y, 0.0f) << "it stays on the platform";
            EXPECT_FLOAT_EQ(agent.position.z, 3.0f);
            EXPECT_EQ(agent.proxy->character->collision_layer(), kProxyLayerHumanAi);
        }
        (void)the_mission().agent_pool.free(agent.id());
    }
}

TEST_F(AgentMovementTest, ThePushOutOffsetDecaysTowardsZero)
{
    Agent& agent = add_agent();
    struct Case {
        float start;
        float after_one_step;  // dt = 0.1, along x and along z
        float z_after_one_step;
    };
    // With dt = 0.1, a start of 0.3 or 0.5 ends at 0.17. From -0.3, x and y go to -0.17 but z to
    // -0.15. From 0.0005 the plain formula would overshoot to about -0.1, and the result must be
    // zero instead.
    const Case cases[] = {
        {0.3f, 0.3f - 0.1f * 1.3f, 0.3f - 0.1f * 1.3f},               // positive: x - dt (x + 1)
        {0.5f, 0.3f - 0.1f * 1.3f, 0.3f - 0.1f * 1.3f},               // clamped to 0.3 first
        {-0.3f, -0.3f + 0.1f * 1.3f, -0.3f * (1.0f + 0.5f * -1.0f)},  // negative: x + dt (1 - x); z shrinks by a factor
        {0.0005f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        agent.push_offset = {c.start, c.start, c.start};
        agent.decay_pushout_offset(0.1f);
        EXPECT_NEAR(agent.push_offset[0], c.after_one_step, 1e-6f) << c.start;
        EXPECT_NEAR(agent.push_offset[1], c.after_one_step, 1e-6f) << c.start;
        EXPECT_NEAR(agent.push_offset[2], c.z_after_one_step, 1e-6f) << c.start;
    }
    agent.push_offset = {0.3f, 0.0f, 0.0f};
    int32_t frames = 0;
    // The limit of 100 frames ends the loop even if the offset never reaches zero.
    while (agent.push_offset[0] > 0.0f && frames < 100) {
        agent.decay_pushout_offset(0.01f);
        ++frames;
    }
    // The offset shrinks at a rate of x + 1, so going from 0.3 to 0 takes ln(1.3), about 0.262 s;
    // the tolerance is two frames of 0.01 s.
    EXPECT_NEAR(frames * 0.01f, 0.26f, 0.02f) << "+0.3 is gone after about 0.26 s";
}

TEST_F(AgentMovementTest, AKnockedBackAgentKeepsItsVelocityUnderGravity)
{
    add_floor(-50, -50, 50, 50, 0);
    Agent& agent = walker(0, 0, 0, 3.0f);
    agent.control_timer.reset_delayed(1.0f);  // control resumes in 1 s
    agent.velocity = {0.0f, -4.0f, 0.0f};
    agent.update_movement(kStep, false);
    // Two dampings apply in turn: -4 x 0.992 x 0.985 is about -3.91. If the walker's forward input
    // of 3 m/s still counted, it would pull the velocity towards +y.
    const float damped = -4.0f * (1.0f - 0.4f * kStep) * (1.0f - 0.75f * kStep);
    EXPECT_NEAR(agent.velocity[1], damped, 1e-3f) << "the input does not drive it";
    EXPECT_LT(agent.position.y, 0.0f);
    EXPECT_EQ(agent.grounded, 1);
}

TEST_F(AgentMovementTest, AnAgentKnockedIntoTheAirFallsUnderGravity)
{
    add_floor(-50, -50, 50, 50, 0);
    Agent& agent = walker(0, 0, 5.0f, 0.0f);
    agent.grounded = 0;
    agent.control_timer.reset_delayed(10.0f);  // control stays away for the whole fall
    for (int32_t frame = 0; frame < 25; ++frame)
        agent.update_movement(kStep, false);
    // Half a second of free fall: about 9.8 x 0.5 m/s down, 1.2 m lower.
    EXPECT_LT(agent.velocity[2], -4.5f);
    // Starting from 5 m this is about 3.8 m, still far above the floor, so the agent must not be
    // grounded yet.
    EXPECT_LT(agent.position.z, 4.0f);
    EXPECT_EQ(agent.grounded, 0);
}

}  // namespace
}  // namespace zyn::mission
