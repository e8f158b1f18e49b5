// A ragdoll's bodies drive the skeleton animator through the physics bridge.

#include "core/math/math_constants.h"
#include "scene/physics/ragdoll_pose.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/log/log.h"
#include "platform/physics/fake_physics_kit.h"
#include "platform/physics/physics_world.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/physics/physics_bridge.h"
#include "scene/physics/physics_transform.h"
#include "scene/entity_fixture.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

namespace zyn::scene {

namespace {

// The w component is not compared, so frames may differ there. The tolerance takes up the rounding
// of the quarter turns, whose sines and cosines do not come out as exact zeros and ones.
void expect_near(const core::Vec4& a, const core::Vec4& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

void expect_same_frame(const core::Position& a, const core::Position& b, const char* what)
{
    expect_near(a.s, b.s, what);
    expect_near(a.f, b.f, what);
    expect_near(a.u, b.u, what);
    expect_near(a.origin, b.origin, what);
}

// The turn is made before the origin is set, so the origin is exactly the given point whatever the
// turn. One quarter turn points forward (f) along -x, two point it along -y.
core::Position frame_turned_at(float x, float y, float z, float quarter_turns_about_z)
{
    core::Position frame;
    frame.rotate_z(quarter_turns_about_z * core::kHalfPi);
    frame.origin = core::Vec4{x, y, z, 0.0f};
    return frame;
}

class RagdollPoseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(core::open_log());
        auto kit = std::make_unique<platform::FakePhysicsKit>();
        bridge.start_with_kit(std::move(kit));
        ASSERT_TRUE(bridge.create_world(core::Vec4{-100, -100, -100, 0}, core::Vec4{100, 100, 100, 0}));
        // A chain of three bones one unit apart along y.
        build_chain_skeleton(skeleton, 3);
        animator.bind_skeleton(skeleton);
        animator.create_channels();
    }

    test_support::TempHome home;
    // Built from the path of home, so home has to be declared first. In the same way the animator
    // stands after the skeleton it is bound to and is destroyed before it.
    test_support::LogCapture log{home.path()};
    PhysicsBridge bridge;
    resources::Skeleton skeleton;
    resources::SkeletonAnimator animator;
};

TEST_F(RagdollPoseTest, BonesTakeTheirBodiesFramesInEntitySpaceAndTheRestFollow)
{
    const int32_t slot = bridge.take_slot();
    ASSERT_TRUE(bridge.create_system(slot));
    const RagdollBoneLimits limits;
    // The last argument, 0 here and 1 for the middle body, matches the animator bone that the body
    // is checked against below.
    platform::PhysicsBody* root = bridge.add_ragdoll_bone(10.0f, slot, nullptr, frame_turned_at(4, 0, 0, 0), 0.1f, 0.4f,
                                                          core::Position{}, limits, 0);
    platform::PhysicsBody* middle = bridge.add_ragdoll_bone(5.0f, slot, root, frame_turned_at(0, 1, 0, 0), 0.1f, 0.4f,
                                                            core::Position{}, limits, 1);
    ASSERT_TRUE(root && middle);

    // The ragdoll fell: the root lies a quarter turned about z at (6, 0, 0),
    // the middle bone another quarter on, one unit along the root's forward.
    root->set_transform(to_physics_transform(frame_turned_at(6, 0, 0, 1)));
    middle->set_transform(to_physics_transform(frame_turned_at(5, 0, 0, 2)));
    // The entity is moved but not turned, so entity space is a plain subtraction: the root at x 6
    // becomes 6 - 4 = 2, the middle 5 - 4 = 1, and their turns stay as they are.
    const core::Position entity = frame_turned_at(4, 0, 0, 0);
    follow_ragdoll_pose(animator, *bridge.slot(slot), entity);
    animator.physics_driven = true;
    animator.update(0.016f, entity, core::Vec3{}, true);

    expect_same_frame(animator.bone(0).model_frame, frame_turned_at(2, 0, 0, 1), "root");
    expect_same_frame(animator.bone(1).model_frame, frame_turned_at(1, 0, 0, 2), "middle");
    // Relative to the root, the middle lies at (-1, 0, 0) in world axes, which is one unit along
    // the root's forward, so (0, 1, 0). Its turn is 2 - 1 = 1 quarter.
    expect_same_frame(animator.bone(1).local_frame, frame_turned_at(0, 1, 0, 1), "middle local");
    // The tip has no body: one unit along the middle bone's forward (-y).
    expect_same_frame(animator.bone(2).model_frame, frame_turned_at(1, -1, 0, 2), "tip");
    EXPECT_TRUE(animator.evaluated);
}

}  // namespace

}  // namespace zyn::scene
