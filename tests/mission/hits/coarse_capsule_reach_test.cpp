// The first look at a human near a blade against the coarse test it lets
// the sweep pass over: wherever it says a blade misses a posed man, the
// coarse capsule made from his composed bones misses it too, over poses
// with turned bones and a moved root, turned and scaled render frames and
// blades on every side, many at the edge of his reach; it passes over a
// blade far off, and says nothing once the frames are composed or without
// a posed skeleton.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "mission/agent/combat/agent_combat_fixture.h"
#include "mission/hits/coarse_capsule_reach.h"
#include "mission/hits/hit_sweep.h"
#include "mission/hits/hit_sweep_steps.h"
#include "mission/hits/stick_figure.h"
#include "resources/animation/anim_range.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/entities/skeleton_entity_animator.h"

namespace zyn::mission {

namespace {

constexpr int32_t kKeyFrames = 10;
constexpr float kStep = 0.02f;  // seconds an update
constexpr int32_t kBladesPerPose = 400;
constexpr float kWideRadius = 1.0f;

core::Quaternion random_turn(std::mt19937& random, float largest)
{
    std::uniform_real_distribution<float> axis(-1.0f, 1.0f);
    std::uniform_real_distribution<float> angle(-largest, largest);
    core::Vec3 a{axis(random), axis(random), axis(random)};
    if (a.length_squared() < 1e-4f)
        a = core::Vec3{0.0f, 0.0f, 1.0f};
    a = a.normalized();
    const float half = angle(random) * 0.5f;
    const float s = std::sin(half);
    return core::Quaternion{std::cos(half), a.x * s, a.y * s, a.z * s};
}

class CoarseCapsuleReachTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        build_stick_figure(m_skeleton);
        m_human = &add_human(1, core::Vec4{3.0f, -2.0f, 0.5f, 0.0f});
        m_human->entity = &m_entity;
    }
    void TearDown() override
    {
        m_human->entity = nullptr;
        AgentCombatTest::TearDown();
    }

    // A pose of every bone turned up to `largest` radians and the root moved
    // up to `root_shift` metres, played until its frames wait for a reader.
    void pose(uint32_t seed, float largest, float root_shift)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> shift(-root_shift, root_shift);
        m_anim = std::make_unique<resources::SkeletonAnim>();
        m_anim->tracks.resize(m_skeleton.bones.size());
        for (resources::AnimTrack& track : m_anim->tracks) {
            track.frames = {0, kKeyFrames};
            track.rotations = {random_turn(random, largest), random_turn(random, largest)};
        }
        m_anim->root.frames = {0, kKeyFrames};
        m_anim->root.translations = {core::Vec3{shift(random), shift(random), shift(random)},
                                     core::Vec3{shift(random), shift(random), shift(random)}};
        m_anim->index_common_frames();
        m_range = resources::AnimRange{1.0f, m_anim.get(), 0, kKeyFrames};
        auto animator = std::make_unique<resources::SkeletonAnimator>();
        animator->bind_skeleton(m_skeleton);
        animator->create_channels();
        animator->reset_channel(0);
        resources::AnimChannel& channel = animator->channel(0);
        channel.anim = m_anim.get();
        channel.range = &m_range;
        channel.weight = 1.0f;
        channel.target_weight = 1.0f;
        channel.progress = std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
        m_animator = animator.get();
        m_entity.set_animator(std::make_unique<scene::SkeletonEntityAnimator>(std::move(animator)));
        core::Position frame;
        frame.set_identity();
        m_animator->update(kStep, frame, core::Vec3{}, true);
        m_animator->update(kStep, frame, core::Vec3{}, true);
    }

    // A blade's wide capsule about the man: one end around him, the other a
    // blade's length on, at distances that cross the edge of his reach.
    struct Blade {
        core::Vec4 a;
        core::Vec4 b;
    };
    Blade random_blade(std::mt19937& random) const
    {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> distance(0.0f, 7.0f);
        std::uniform_real_distribution<float> length(0.1f, 2.5f);
        core::Vec3 d{unit(random), unit(random), unit(random) * 0.5f};
        if (d.length_squared() < 1e-4f)
            d = core::Vec3{1.0f, 0.0f, 0.0f};
        d = d.normalized();
        const core::Vec4& at = m_human->render_frame.origin;
        const float r = distance(random);
        const core::Vec4 a{at.x + d.x * r, at.y + d.y * r, at.z + 1.2f + d.z * r, 0.0f};
        core::Vec3 e{unit(random), unit(random), unit(random)};
        if (e.length_squared() < 1e-4f)
            e = core::Vec3{0.0f, 1.0f, 0.0f};
        e = e.normalized() * length(random);
        return Blade{a, core::Vec4{a.x + e.x, a.y + e.y, a.z + e.z, 0.0f}};
    }

    resources::Skeleton m_skeleton;
    std::unique_ptr<resources::SkeletonAnim> m_anim;
    resources::AnimRange m_range;
    resources::SkeletonAnimator* m_animator = nullptr;
    scene::Entity m_entity;
    Agent* m_human = nullptr;
};

}  // namespace

TEST_F(CoarseCapsuleReachTest, ABladeItPassesOverMissesTheCoarseCapsuleOfTheComposedBones)
{
    struct Case {
        const char* what;
        float largest_turn;  // radians
        float root_shift;    // metres
        float yaw;           // of the render frame, radians
        float frame_scale;   // of the render frame's axes
        float agent_scale;
        float hip_width = 0.1f;  // metres from the root to the left thigh's root (the right one's is at -0.1)
    };
    const Case cases[] = {
        {"standing still", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
        {"bones turned a little", 0.5f, 0.1f, 0.7f, 1.0f, 1.0f},
        {"bones turned every way", 3.1f, 0.3f, -2.0f, 1.0f, 1.0f},
        {"the root moved far", 1.0f, 1.5f, 1.3f, 1.0f, 1.0f},
        {"a tall man", 1.5f, 0.3f, 2.9f, 1.0f, 1.15f},
        {"a scaled render frame", 1.5f, 0.3f, -0.4f, 1.2f, 1.0f},
        {"a shrunk render frame", 2.0f, 0.5f, 0.2f, 0.8f, 0.9f},
        {"a thigh far off to one side", 1.5f, 0.3f, 0.9f, 1.0f, 1.0f, 4.0f},
    };
    int32_t passed_over = 0;
    int32_t looked_at = 0;
    for (const Case& c : cases) {
        m_skeleton.bones[static_cast<size_t>(kCoarseLeftThighBone)].local_frame.origin.x = c.hip_width;
        m_skeleton.bones[static_cast<size_t>(kCoarseLeftThighBone)].model_frame.origin.x = c.hip_width;
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            pose(seed * 7919u, c.largest_turn, c.root_shift);
            m_human->scale = c.agent_scale;
            core::Position& frame = m_human->render_frame;
            frame.set_identity();
            const float cs = std::cos(c.yaw) * c.frame_scale;
            const float sn = std::sin(c.yaw) * c.frame_scale;
            frame.s = core::Vec4{cs, sn, 0.0f, 0.0f};
            frame.f = core::Vec4{-sn, cs, 0.0f, 0.0f};
            frame.u = core::Vec4{0.0f, 0.0f, c.frame_scale, 0.0f};
            frame.origin = core::Vec4{3.0f, -2.0f, 0.5f, 1.0f};
            // Every look first, while the frames wait; then the bones composed.
            std::mt19937 random(seed);
            Blade blades[kBladesPerPose];
            bool misses[kBladesPerPose];
            for (int32_t i = 0; i < kBladesPerPose; ++i) {
                blades[i] = random_blade(random);
                resources::CapsuleBody wide;
                wide.set_segment(kWideRadius, blades[i].a, blades[i].b);
                misses[i] = coarse_capsule_surely_misses(*m_human, wide);
            }
            resources::CapsuleBody coarse;
            get_coarse_capsule(*m_human, coarse);
            for (int32_t i = 0; i < kBladesPerPose; ++i) {
                ++looked_at;
                if (!misses[i])
                    continue;
                ++passed_over;
                resources::CapsuleBody wide;
                wide.set_segment(kWideRadius, blades[i].a, blades[i].b);
                EXPECT_EQ(resources::collide_bodies(coarse, wide, 0, nullptr, false), 0)
                    << c.what << ", seed " << seed << ", blade " << i;
            }
        }
    }
    // Most blades far off are passed over; many near ones are not.
    EXPECT_GT(passed_over, looked_at / 4);
    EXPECT_LT(passed_over, looked_at);
}

TEST_F(CoarseCapsuleReachTest, ABladeFarOffIsPassedOverOnlyWhileThePoseWaits)
{
    resources::CapsuleBody far;
    far.set_segment(kWideRadius, core::Vec4{9.0f, -2.0f, 1.5f, 0.0f}, core::Vec4{9.0f, -1.0f, 1.5f, 0.0f});
    stand_at_position(*m_human);
    pose(11u, 1.0f, 0.2f);
    EXPECT_TRUE(coarse_capsule_surely_misses(*m_human, far)) << "a waiting pose";
    (void)m_animator->get_bone_frame(kCoarseHeadBone);
    EXPECT_FALSE(coarse_capsule_surely_misses(*m_human, far)) << "the head's chain composed";
    pose(12u, 1.0f, 0.2f);
    m_animator->physics_driven = true;
    EXPECT_FALSE(coarse_capsule_surely_misses(*m_human, far)) << "a pose written from outside";
    m_human->entity = nullptr;
    EXPECT_FALSE(coarse_capsule_surely_misses(*m_human, far)) << "no entity";
}

}  // namespace zyn::mission
