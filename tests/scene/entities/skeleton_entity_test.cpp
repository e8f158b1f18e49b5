// An entity posed by a skeleton animator: the scene's threaded update and
// the entity's drawing reach the animator, its meshes and its bones.

#include "scene/entities/skeleton_entity_animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "core/tasks/task_pool.h"
#include "resources/animation/anim_range.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/counting_particle_system.h"
#include "resources/renderer/mesh_batch.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "support/settings_guard.h"
#include "scene/entity_fixture.h"

namespace zyn::scene {

namespace {

// A mesh of one quad, so that drawing it queues a batch.
std::unique_ptr<resources::Mesh> quad_mesh()
{
    auto mesh = std::make_unique<resources::Mesh>();
    const float uv0[2] = {0.0f, 0.0f};
    const float uv1[2] = {1.0f, 1.0f};
    mesh->add_quad_white(core::Vec3{0, 0, 0}, core::Vec3{1, 1, 0}, uv0, uv1);
    return mesh;
}

class SkeletonEntityTest : public EntityTest {
protected:
    SkeletonEntityTest()
    {
        // Three bones one unit apart along y, and a sway of the two lower ones about x.
        build_chain_skeleton(skeleton, 3);
        for (int b = 0; b < 3; ++b) {
            resources::AnimTrack track;
            for (int k = 0; k < 5; ++k) {
                const float half = 0.2f * std::sin(static_cast<float>(k + b));
                track.frames.push_back(k * 10);
                track.rotations.push_back(core::Quaternion{std::cos(half), std::sin(half), 0.0f, 0.0f});
            }
            sway.tracks.push_back(track);
        }
        sway.root.frames = {0, 40};
        sway.root.translations = {core::Vec3{}, core::Vec3{0.0f, 2.0f, 0.0f}};
        range = resources::AnimRange{1.5f, &sway, 0, 40};
    }

    std::unique_ptr<resources::SkeletonAnimator> make_animator() const
    {
        auto animator = std::make_unique<resources::SkeletonAnimator>();
        animator->bind_skeleton(skeleton);
        animator->create_channels();
        animator->reset_channel(0);
        resources::AnimChannel& channel = animator->channel(0);
        channel.anim = range.anim;
        channel.range = &range;
        channel.duration = range.duration;
        channel.weight = 0.5f;
        return animator;
    }

    resources::Skeleton skeleton;
    resources::SkeletonAnim sway;
    resources::AnimRange range;
    test_support::SettingsGuard<config::settings::ThreadsSettings> threads{config::settings::threads};
};

// Agents reach the pose through the entity's animator alone: a skeleton
// animator answers with itself, any other kind with nothing.
TEST_F(SkeletonEntityTest, TheEntitysAnimatorNamesTheSkeletonItPoses)
{
    Scene scene;
    Entity& posed = *scene.add_entity();
    auto owned = std::make_unique<SkeletonEntityAnimator>(make_animator());
    resources::SkeletonAnimator* skeleton = &owned->animator();
    posed.set_animator(std::move(owned));
    EXPECT_EQ(posed.animator->skeleton(), skeleton);

    Entity& other = *scene.add_entity();
    other.set_animator(std::make_unique<RecordingAnimator>());
    EXPECT_EQ(other.animator->skeleton(), nullptr);
}

TEST_F(SkeletonEntityTest, TheScenesThreadedUpdateGivesTheInlinePose)
{
    Scene scene;
    Entity& entity = *scene.add_entity();
    auto owned = std::make_unique<SkeletonEntityAnimator>(make_animator());
    resources::SkeletonAnimator& pooled = owned->animator();
    entity.set_animator(std::move(owned));
    std::unique_ptr<resources::SkeletonAnimator> twin = make_animator();

    config::settings::threads.bThreadedSkeletalAnimation = true;
    core::task_pool().start(2);
    for (int frame = 0; frame < 12; ++frame) {
        const float dt = 0.02f + 0.005f * static_cast<float>(frame % 2);
        scene.update(dt);
        twin->update(dt, entity.frame, core::Vec3{}, true);
    }
    core::task_pool().start(0);

    EXPECT_GT(pooled.channel(0).progress, 0.0f);
    for (int b = 0; b < 3; ++b)
        EXPECT_TRUE(pooled.bone(b).model_frame.equals(twin->bone(b).model_frame)) << "bone " << b;
}

// The scene's inline update asks for the entities a few places ahead of the
// one it updates; rows of every length up to past that distance, mixing
// skeletons, another kind of animator, a frozen skeleton and no animator,
// give each entity the pose a direct update gives, once a frame.
TEST_F(SkeletonEntityTest, TheScenesInlineUpdatePosesEachEntityOfARowAsADirectUpdate)
{
    enum class Kind { skeleton, recording, frozen, none };
    const Kind pattern[] = {Kind::skeleton, Kind::none,     Kind::skeleton, Kind::recording,
                            Kind::frozen,   Kind::skeleton, Kind::skeleton};
    for (size_t length = 1; length <= std::size(pattern); ++length) {
        Scene scene;
        std::vector<resources::SkeletonAnimator*> posed;
        std::vector<std::unique_ptr<resources::SkeletonAnimator>> twins;
        std::vector<RecordingAnimator*> recorders;
        for (size_t e = 0; e < length; ++e) {
            Entity& entity = *scene.add_entity();
            entity.frame = frame_at(static_cast<float>(e), 0.0f, 0.0f);
            if (pattern[e] == Kind::recording) {
                recorders.push_back(&give_animator(entity));
            } else if (pattern[e] != Kind::none) {
                auto owned = std::make_unique<SkeletonEntityAnimator>(make_animator());
                owned->animator().frozen = pattern[e] == Kind::frozen;
                posed.push_back(&owned->animator());
                twins.push_back(make_animator());
                twins.back()->frozen = owned->animator().frozen;
                entity.set_animator(std::move(owned));
            }
        }
        for (int frame = 0; frame < 6; ++frame) {
            const float dt = 0.02f + 0.005f * static_cast<float>(frame % 2);
            scene.update(dt);
            for (const auto& twin : twins)
                twin->update(dt, core::Position{}, core::Vec3{}, true);
        }
        const std::string row = "a row of " + std::to_string(length);
        for (const RecordingAnimator* recorder : recorders)
            EXPECT_EQ(recorder->updates, 6) << row;
        for (size_t a = 0; a < posed.size(); ++a) {
            EXPECT_EQ(posed[a]->channel(0).progress, twins[a]->channel(0).progress) << row << ", animator " << a;
            for (int b = 0; b < 3; ++b)
                EXPECT_TRUE(posed[a]->bone(b).model_frame.equals(twins[a]->bone(b).model_frame))
                    << row << ", animator " << a << ", bone " << b;
        }
    }
}

// The scene's update leaves each skeleton's frames to its first reader: an
// entity read every frame and its twin read every third frame, with their
// turn overrides changed between updates, read the same bits.
TEST_F(SkeletonEntityTest, FramesReadOnlySomeFramesAfterTheScenesUpdateAreThoseReadEveryFrame)
{
    Scene scene;
    resources::SkeletonAnimator* animators[2] = {};
    for (resources::SkeletonAnimator*& animator : animators) {
        Entity& entity = *scene.add_entity();
        auto owned = std::make_unique<SkeletonEntityAnimator>(make_animator());
        animator = &owned->animator();
        entity.set_animator(std::move(owned));
    }
    resources::SkeletonAnimator& every = *animators[0];
    resources::SkeletonAnimator& some = *animators[1];
    for (int frame = 0; frame < 15; ++frame) {
        scene.update(0.02f + 0.005f * static_cast<float>(frame % 2));
        for (int b = 0; b < 3; ++b)
            (void)every.get_bone_frame(b);
        // A turn that changes every other frame, set after the update as an agent's animation does.
        core::Position turn = core::Quaternion{std::cos(0.1f * static_cast<float>(frame / 2)), 0.0f, 0.0f,
                                               std::sin(0.1f * static_cast<float>(frame / 2))}
                                  .to_rotation()
                                  .to_position();
        every.set_bone_override(1, turn);
        some.set_bone_override(1, turn);
        if (frame % 3 != 2)
            continue;
        for (int b = 0; b < 3; ++b) {
            EXPECT_TRUE(some.get_bone_frame(b).equals(every.get_bone_frame(b))) << "frame " << frame << ", bone " << b;
            EXPECT_TRUE(some.bone(b).skin_frame().equals(every.bone(b).skin_frame()))
                << "frame " << frame << ", bone " << b;
        }
    }
}

TEST_F(SkeletonEntityTest, DrawingSubmitsTheAnimatorsMeshesAtTheEntitysLevelAndItsBoneAttachments)
{
    Scene scene;
    Entity& entity = *scene.add_entity();
    entity.frame = frame_at(5, 0, 0);
    entity.add_meta_mesh(std::make_unique<resources::MetaMesh>());  // sizes are estimated for entities with meta meshes
    auto owned = std::make_unique<SkeletonEntityAnimator>(make_animator());
    resources::SkeletonAnimator& animator = owned->animator();
    entity.set_animator(std::move(owned));

    auto body = std::make_unique<resources::MetaMesh>();
    auto near_mesh = quad_mesh();
    auto far_mesh = quad_mesh();
    resources::Mesh* far = far_mesh.get();
    body->add_mesh(0, std::move(near_mesh));
    body->add_mesh(1, std::move(far_mesh));
    animator.add_whole_body_mesh(std::move(body));
    auto sword = std::make_unique<resources::MetaMesh>();
    auto blade = quad_mesh();
    resources::Mesh* held = blade.get();
    sword->add_mesh(0, std::move(blade));
    animator.attach_to_bone(2, std::move(sword));
    animator.evaluate();

    entity.set_forced_lod(1);
    entity.update_lod_size(core::Vec3{});
    WaterInfo water;
    entity.render(view, water, true);

    ASSERT_EQ(view.batches.size(), 2u);
    EXPECT_EQ(view.batches[0]->mesh, held);
    // At the tip bone as the sway posed it, moved with the entity.
    const core::Vec4& tip = animator.bone(2).model_frame.origin;
    EXPECT_FLOAT_EQ(held->world_matrix.m[3][0], 5.0f + tip.x);
    EXPECT_FLOAT_EQ(held->world_matrix.m[3][1], tip.y);
    EXPECT_GT(tip.y, 1.5f);
    EXPECT_EQ(view.batches[1]->mesh, far);
    EXPECT_EQ(animator.whole_body_meshes()[0]->current_lod, 1);
}

// A sword carried for frames with nothing to step catches fire: from the
// next scene frame on, inline or on the task pool, the fire moves with the
// tip bone it hangs on.
TEST_F(SkeletonEntityTest, AParticleSystemLitOnACarriedMeshFollowsItsBoneFromTheNextFrame)
{
    for (const bool threaded : {false, true}) {
        Scene scene;
        Entity& entity = *scene.add_entity();
        entity.frame = frame_at(5, 0, 0);
        auto owned = std::make_unique<SkeletonEntityAnimator>(make_animator());
        resources::SkeletonAnimator& animator = owned->animator();
        entity.set_animator(std::move(owned));
        auto sword = std::make_unique<resources::MetaMesh>();
        sword->add_mesh(0, quad_mesh());
        resources::Mesh& blade = *sword->lod_lists[0].front();
        animator.attach_to_bone(2, std::move(sword));

        config::settings::threads.bThreadedSkeletalAnimation = threaded;
        core::task_pool().start(threaded ? 2 : 0);
        for (int frame = 0; frame < 4; ++frame)
            scene.update(0.02f);
        auto fire = std::make_unique<resources::CountingParticleSystem>();
        resources::CountingParticleSystem& lit = *fire;
        blade.attach_particle_system(std::move(fire));
        for (int frame = 0; frame < 3; ++frame)
            scene.update(0.02f);
        core::task_pool().start(0);

        EXPECT_EQ(lit.steps, 3) << "threaded " << threaded;
        const core::Position tip = entity.frame.transform_to_global(animator.bone(2).model_frame);
        EXPECT_TRUE(lit.last_frame.equals(tip.transform_to_global(blade.local_frame))) << "threaded " << threaded;
        EXPECT_GT(tip.origin.y, 1.5f) << "threaded " << threaded;
    }
}

}  // namespace

}  // namespace zyn::scene
