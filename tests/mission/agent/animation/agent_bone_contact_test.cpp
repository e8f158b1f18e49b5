// Which bone a weapon's capsule touches, and where along the capsule: the
// first hit capsule in bone order, the touching points nearest each end
// found by halving to the resolution of the search (an interval of at most
// sqrt(0.001) m, so within 0.016 m of the true boundary); ragdoll-only
// capsules are not struck. Bone frames and origins go through the agent's
// render frame.

#include <gtest/gtest.h>

#include "mission/mission_fixture.h"
#include "mission/hits/stick_figure.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"

namespace zyn::mission {
namespace {

constexpr float kResolution = 0.016f;  // half the last interval of the halving
constexpr float kReach = 0.25f;        // body radius 0.15 plus the sweep's 0.1

class AgentBoneContactTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        build_stick_figure(m_skeleton);
        pose_stick_figure(m_entity, m_skeleton);
        agent = &add_agent();
        agent->position = core::Vec4{10.0f, 5.0f, 0.0f, 0.0f};
        agent->entity = &m_entity;
        stand_at_position(*agent);
    }
    void TearDown() override
    {
        agent->entity = nullptr;
        MissionTest::TearDown();
    }

    resources::Skeleton m_skeleton;
    scene::Entity m_entity;
    Agent* agent = nullptr;
};

TEST_F(AgentBoneContactTest, HalvingFindsTheTouchingStretchWithinItsResolution)
{
    struct Case {
        const char* name;
        core::Vec4 a;
        core::Vec4 b;
        bool touches;
        int32_t bone;
        core::Vec4 near_point;
        core::Vec4 far_point;
    };
    const Case cases[] = {
        {"across the body",
         {8.0f, 5.0f, 1.2f, 0.0f},
         {12.0f, 5.0f, 1.2f, 0.0f},
         true,
         1,
         {10.0f - kReach, 5.0f, 1.2f, 0.0f},
         {10.0f + kReach, 5.0f, 1.2f, 0.0f}},
        {"across the body the other way",
         {12.0f, 5.0f, 1.2f, 0.0f},
         {8.0f, 5.0f, 1.2f, 0.0f},
         true,
         1,
         {10.0f + kReach, 5.0f, 1.2f, 0.0f},
         {10.0f - kReach, 5.0f, 1.2f, 0.0f}},
        {"starting inside the body",
         {10.0f, 5.0f, 1.2f, 0.0f},
         {12.0f, 5.0f, 1.2f, 0.0f},
         true,
         1,
         {10.0f, 5.0f, 1.2f, 0.0f},
         {10.0f + kReach, 5.0f, 1.2f, 0.0f}},
        {"across the head",
         {10.0f, 3.0f, 1.7f, 0.0f},
         {10.0f, 7.0f, 1.7f, 0.0f},
         true,
         9,
         {10.0f, 5.0f - 0.22f, 1.7f, 0.0f},
         {10.0f, 5.0f + 0.22f, 1.7f, 0.0f}},
        // Down through head and body: the body is the first bone in order,
        // and the stretch is the body's, not the head's above it.
        {"down through head and body",
         {10.0f, 5.0f, 2.0f, 0.0f},
         {10.0f, 5.0f, 0.95f, 0.0f},
         true,
         1,
         {10.0f, 5.0f, 1.4f + kReach, 0.0f},
         {10.0f, 5.0f, 0.95f, 0.0f}},
        {"past the body's side", {8.0f, 5.3f, 1.2f, 0.0f}, {12.0f, 5.3f, 1.2f, 0.0f}, false, 0, {}, {}},
        {"through the ragdoll-only capsule", {8.0f, 5.0f, 2.55f, 0.0f}, {12.0f, 5.0f, 2.55f, 0.0f}, false, 0, {}, {}},
    };
    for (const Case& c : cases) {
        resources::CapsuleBody sweep;
        sweep.set_segment(0.1f, c.a, c.b);
        core::Vec4 near_point;
        core::Vec4 far_point;
        resources::Contact contact;
        int32_t bone = -1;
        ASSERT_EQ(agent->find_bone_contact(sweep, near_point, far_point, contact, bone), c.touches) << c.name;
        if (!c.touches)
            continue;
        EXPECT_EQ(bone, c.bone) << c.name;
        for (const auto& [found, expected] : {std::pair{near_point, c.near_point}, std::pair{far_point, c.far_point}}) {
            EXPECT_NEAR(found.x, expected.x, kResolution) << c.name;
            EXPECT_NEAR(found.y, expected.y, kResolution) << c.name;
            EXPECT_NEAR(found.z, expected.z, kResolution) << c.name;
        }
    }
}

TEST_F(AgentBoneContactTest, NoSkeletonOrNoHitCapsulesTouchesNothing)
{
    resources::CapsuleBody sweep;
    sweep.set_segment(0.1f, core::Vec4{8.0f, 5.0f, 1.2f, 0.0f}, core::Vec4{12.0f, 5.0f, 1.2f, 0.0f});
    core::Vec4 near_point;
    core::Vec4 far_point;
    resources::Contact contact;
    int32_t bone = -1;
    for (resources::SkeletonBone& definition : m_skeleton.bones) {
        for (resources::BoneCapsule& capsule : definition.capsules)
            capsule.flags = resources::kCapsuleRagdollOnly;
        definition.split_capsules();
    }
    EXPECT_FALSE(agent->find_bone_contact(sweep, near_point, far_point, contact, bone));
    agent->entity = nullptr;
    EXPECT_FALSE(agent->find_bone_contact(sweep, near_point, far_point, contact, bone));
}

TEST_F(AgentBoneContactTest, BoneFramesGoThroughTheRenderFrame)
{
    // Turned a quarter to the left: the skeleton's forward (+y) faces -x.
    agent->render_frame.s = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    agent->render_frame.f = core::Vec4{-1.0f, 0.0f, 0.0f, 0.0f};
    m_skeleton.bones[9].model_frame.origin = core::Vec4{0.2f, 0.5f, 1.6f, 1.0f};
    pose_stick_figure(m_entity, m_skeleton);
    const core::Vec4 head = agent->get_bone_position(9);
    EXPECT_NEAR(head.x, 10.0f - 0.5f, 1e-5f);
    EXPECT_NEAR(head.y, 5.0f + 0.2f, 1e-5f);
    EXPECT_NEAR(head.z, 1.6f, 1e-5f);
    const core::Position frame = agent->get_bone_frame(9);
    EXPECT_NEAR(frame.f.x, -1.0f, 1e-5f);
    // A bone the skeleton lacks, or no skeleton: the agent's own frame.
    EXPECT_NEAR(agent->get_bone_position(40).x, 10.0f, 1e-5f);
    agent->entity = nullptr;
    EXPECT_NEAR(agent->get_bone_position(9).y, 5.0f, 1e-5f);
}

}  // namespace
}  // namespace zyn::mission
