// Loose bodies pushed by blows: a scene body the physics world moves takes
// the blade's push along the blade's motion at the point struck (the whole
// body when a part of it was struck), and a missile that sticks in a prop
// whose physics body moves pushes it along its flight. Bodies the physics
// world does not move, and a mission without a physics world, take nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "mission/agent/combat/attack_state.h"
#include "mission/hits/hit_sweep_steps.h"
#include "mission/mission_fixture.h"
#include "platform/physics/fake_physics_kit.h"
#include "resources/bodies/body.h"
#include "scene/physics/physics_bridge.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kLooseBody = 0x20000;

class LooseBodyPushTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        scene::physics_bridge().start_with_kit(std::make_unique<platform::FakePhysicsKit>());
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-100, -100, -100, 0}, core::Vec4{100, 100, 100, 0}));
    }
    void TearDown() override
    {
        scene::physics_bridge().shut_down();
        MissionTest::TearDown();
    }

    // A dynamic rigid body in the bridge standing for `body`.
    static platform::FakePhysicsBody& stand_for(resources::Body& body)
    {
        scene::PhysicsBridge& bridge = scene::physics_bridge();
        platform::PhysicsBodyInfo info;
        info.shape = bridge.kit()->create_sphere_shape(0.5f);
        info.motion = platform::PhysicsMotion::dynamic;
        info.mass = 5.0f;
        auto* rigid = static_cast<platform::FakePhysicsBody*>(bridge.world()->add_body(info));
        bridge.register_body(&body, rigid);
        return *rigid;
    }
};

TEST_F(LooseBodyPushTest, AStruckLooseBodyIsPushedAlongTheBladesMotion)
{
    struct Case {
        const char* name;
        uint32_t flags;      // of the body registered in the world
        bool strike_a_part;  // the blade meets a part of a composite
        bool with_world;
        bool pushed;
    };
    const Case cases[] = {
        {"a loose body", kLooseBody, false, true, true},
        {"a part of a loose composite", kLooseBody, true, true, true},
        {"a fixed body", 0, false, true, false},
        {"a loose body without a physics world", kLooseBody, false, false, false},
    };
    AttackState attack;
    core::Position previous;
    core::Position current;
    previous.set_identity();
    current.set_identity();
    previous.origin = core::Vec4{2.0f, 0.0f, 1.0f, 0.0f};
    current.origin = core::Vec4{0.5f, 0.0f, 1.0f, 0.0f};  // moving along -x
    attack.set_previous_blade_frame(previous);
    attack.set_blade_frame(current);
    const core::Vec4 point{1.0f, 0.2f, 1.1f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resources::CompositeBody whole;
        whole.add_part(std::make_unique<resources::SphereBody>(0.5f, core::Vec4{1.0f, 0.0f, 1.0f, 0.0f}));
        whole.flags = c.flags;
        platform::FakePhysicsBody& rigid = stand_for(whole);
        rigid.active = false;  // asleep until struck
        if (!c.with_world)
            scene::physics_bridge().clear();
        const resources::Body& struck = c.strike_a_part ? *whole.parts[0] : static_cast<resources::Body&>(whole);
        push_struck_body(struck, point, attack);
        if (!c.with_world) {
            ASSERT_TRUE(
                scene::physics_bridge().create_world(core::Vec4{-100, -100, -100, 0}, core::Vec4{100, 100, 100, 0}));
            continue;  // the rigid body went with the world
        }
        scene::physics_bridge().unregister_rigid_body(&rigid);
        if (!c.pushed) {
            EXPECT_TRUE(rigid.impulses.empty());
            continue;
        }
        ASSERT_EQ(rigid.impulses.size(), 1u);
        const platform::PhysicsVector j = rigid.impulses[0].impulse;
        EXPECT_LT(j.x, 0.0f) << "along the blade's motion";
        EXPECT_NEAR(j.y, 0.0f, 1e-5f);
        EXPECT_NEAR(j.z, 0.0f, 1e-5f);
        EXPECT_GE(-j.x, 30.0f);
        EXPECT_LE(-j.x, 40.0f);
        EXPECT_EQ(rigid.impulses[0].point, (platform::PhysicsVector{1.0f, 0.2f, 1.1f}));
        EXPECT_TRUE(rigid.is_active());
    }
}

}  // namespace

}  // namespace zyn::mission
