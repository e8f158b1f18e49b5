// Moving platforms: where a prop's movement since its last update carries a
// point, and agents standing on such a prop moved with it by the movement
// step (unless a reposition holds the carry off) while a client's velocity
// estimate leaves the platform's own movement out.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/math/math_constants.h"
#include "core/math/position.h"
#include "mission/agent/motion/platform_carry.h"
#include "mission/physics_scene_fixture.h"
#include "mission/scene_floor.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::mission {
namespace {

constexpr float kStep = 0.02f;
constexpr float kHalfTurn = core::kPi;

core::Position frame_at(float x, float y, float z, float yaw = 0.0f)
{
    core::Position frame;
    frame.set_identity();
    frame.s = core::Vec4{std::cos(yaw), std::sin(yaw), 0.0f, 0.0f};
    frame.f = core::Vec4{-std::sin(yaw), std::cos(yaw), 0.0f, 0.0f};
    frame.origin = core::Vec4{x, y, z, 0.0f};
    return frame;
}

core::Position scaled(core::Position frame, const core::Vec4& scale)
{
    frame.s = frame.s * scale.x;
    frame.f = frame.f * scale.y;
    frame.u = frame.u * scale.z;
    return frame;
}

TEST(PlatformCarryTest, APointGoesWhereThePlatformsMovementTakesIt)
{
    struct Case {
        const char* name;
        core::Position before;
        core::Position after;
        core::Vec4 scale;
        core::Vec3 point;
        core::Vec3 expected;
    };
    const core::Vec4 unit{1.0f, 1.0f, 1.0f, 0.0f};
    const core::Vec4 big{2.0f, 3.0f, 0.5f, 0.0f};
    const Case cases[] = {
        {"still", frame_at(5, 5, 0), frame_at(5, 5, 0), unit, {6, 7, 1}, {6, 7, 1}},
        {"slid along x", frame_at(0, 0, 0), frame_at(0.1f, 0, 0), unit, {3, 4, 2}, {3.1f, 4, 2}},
        {"turned half round its origin",
         frame_at(10, 0, 0),
         frame_at(10, 0, 0, kHalfTurn),
         unit,
         {12, 1, 0},
         {8, -1, 0}},
        {"turned a quarter and lifted",
         frame_at(0, 0, 0),
         frame_at(0, 0, 1, kHalfTurn / 2),
         unit,
         {1, 0, 0},
         {0, 1, 1}},
        // The scale is taken out of both frames: a scaled deck slides a
        // point by its movement only, not by its scale.
        {"scaled and slid",
         scaled(frame_at(0, 0, 0), big),
         scaled(frame_at(0, 0.5f, 0), big),
         big,
         {4, 6, 1},
         {4, 6.5f, 1}},
    };
    for (const Case& c : cases) {
        scene::Entity entity;
        entity.previous_frame = c.before;
        entity.frame = c.after;
        entity.scale = c.scale;
        const core::Vec3 carried = carry_with_entity(entity, c.point);
        EXPECT_NEAR(carried.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(carried.y, c.expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(carried.z, c.expected.z, 1e-4f) << c.name;
    }
}

// An agent on a deck that slides 0.1 m along x each frame.
class MovingDeckTest : public PhysicsSceneTest {
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        m_floor = add_scene_floor(*the_mission().scene, -50, -50, 50, 50, 0);
        m_deck = the_mission().scene->add_entity();
        // The deck's body carries the deck's id, as a placed prop's does.
        auto* deck_body = const_cast<resources::FaceBody*>(m_floor);
        deck_body->set_owner(m_deck->id);
        m_deck->physics_body = deck_body;
        m_deck->physics_active = true;
        m_deck->previous_frame = frame_at(0, 0, 0);
        m_deck->frame = frame_at(0.1f, 0, 0);
    }
    Agent& standing_agent()
    {
        Agent& agent = add_agent();
        agent.position = core::Vec4{0, 0, 0, 0};
        agent.grounded = 1;
        agent.ground_face = m_floor;
        return agent;
    }

    const resources::FaceBody* m_floor = nullptr;
    scene::Entity* m_deck = nullptr;
};

TEST_F(MovingDeckTest, AnAgentStandingOnTheDeckIsCarriedUnlessTheCarryIsHeldOff)
{
    struct Case {
        int32_t hold;
        bool active;
        float expected_x;  // after one step: the deck's 0.1 m less the ground's damping
    };
    const Case cases[] = {{0, true, 0.1f * (1.0f - 0.4f * kStep)}, {3, true, 0.0f}, {0, false, 0.0f}};
    for (const Case& c : cases) {
        m_deck->physics_active = c.active;
        Agent& agent = standing_agent();
        agent.platform_hold = c.hold;
        ASSERT_TRUE(agent.is_under_control());
        agent.update_movement(kStep, false);
        EXPECT_NEAR(agent.position.x, c.expected_x, 2e-3f) << "hold " << c.hold << " active " << c.active;
        EXPECT_NEAR(agent.position.y, 0.0f, 1e-4f);
        the_mission().remove_agent(agent.id(), false);
    }
}

TEST_F(MovingDeckTest, AClientsVelocityEstimateLeavesTheDecksMovementOut)
{
    Agent& agent = standing_agent();
    agent.last_position = {0.0f, 0.0f, 0.0f};
    // The agent walked 0.05 m along y while the deck took it 0.1 m along x.
    agent.position = core::Vec4{0.1f, 0.05f, 0.0f, 0.0f};
    agent.estimated_velocity = {0.0f, 0.0f, 0.0f};
    agent.estimate_velocity(kStep);
    const float blend = 10.0f * kStep;
    EXPECT_NEAR(agent.estimated_velocity[0], 0.0f, 1e-4f);
    EXPECT_NEAR(agent.estimated_velocity[1], 0.05f / kStep * blend, 1e-3f);
    EXPECT_EQ(agent.last_position, (std::array<float, 3>{0.1f, 0.05f, 0.0f}));
}

}  // namespace
}  // namespace zyn::mission
