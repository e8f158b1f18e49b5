// The skeleton animator: channel sampling and blending into bone frames,
// CPU skinning, the task-pool update and the attachment lists.

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "core/math/math_constants.h"
#include "core/tasks/game_clock.h"
#include "core/tasks/task_pool.h"
#include "resources/animation/anim_range.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/meshes/level_of_detail.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/counting_particle_system.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/mesh_batch.h"
#include "resources/renderer/render_view.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

// Sine and cosine of 45 degrees, which make the w and axis components of a quaternion for a
// quarter turn.
constexpr float kHalf = 0.70710678f;

// A chain of three bones one unit apart along y, and an animation that
// turns the root a quarter about z and the middle bone a quarter about x,
// moving the root from (1, 0, 0) at frame 0 to (3, 0, 0) at frame 10.
const char* const kChain = R"(
skeleton skel_chain
  bone -1 root 0  1 0 0  0 1 0  0 0 1  0 0 0
  bone 0 middle 0  1 0 0  0 1 0  0 0 1  0 1 0
  bone 1 tip 0  1 0 0  0 1 0  0 0 1  0 1 0
end
skeleton_anim anim_bend
  track
  rotation 0  0 0 0.70710678 0.70710678
  rotation 10  0 0 0.70710678 0.70710678
  track
  rotation 0  0.70710678 0 0 0.70710678
  rotation 10  0.70710678 0 0 0.70710678
  track
  rotation 0  0 0 0 1
  root 0  1 0 0
  root 10  3 0 0
end
skeleton_anim anim_sway
  track
  rotation 0  0 0 0 1
  rotation 8  0 0 0.38268343 0.92387953
  rotation 16  0 0 0 1
  track
  rotation 0  0 0 0 1
  rotation 8  0.38268343 0 0 0.92387953
  rotation 16  0 0 0 1
  track
  rotation 0  0 0 0 1
  rotation 16  0 0.38268343 0 0.92387953
  root 0  0 0 0
  root 16  0 2 0
end
)";

// Leaves w out of the comparison, so frame axes and origins can be checked against plain
// three-component values.
void expect_near(const core::Vec4& a, const core::Vec3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

void expect_near(const core::Vec3& a, const core::Vec3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Two bones one unit apart along y and a mesh of three points skinned to them.
const char* const kPair = R"(
skeleton skel_pair
  bone -1 lower 0  1 0 0  0 1 0  0 0 1  0 0 0
  bone 0 upper 0  1 0 0  0 1 0  0 0 1  0 1 0
end
mesh pair_body
  material default
  position 0 0.5 0
  position 0 1.5 0
  position 0.2 1.2 0
  vertex 0 0xFFFFFFFF  0 0 1  0 0
  vertex 1 0xFFFFFFFF  1 0 0  0 0
  vertex 2 0xFFFFFFFF  0 1 0  0 0
  face 0 1 2
  skin 0  0 1.0  2 0.5
  skin 1  1 1.0  2 0.5
end
)";

// Returns the first mesh of that name, or null. The manager still owns the result, so tests that
// skin it work on a create_copy and leave the loaded geometry as it was.
Mesh* find_mesh(ResourceManager& manager, const char* name)
{
    for (Resource* resource : manager.meshes)
        if (resource->name.equals_cstr(name))
            return static_cast<Mesh*>(resource);
    return nullptr;
}

// Loads the chain skeleton and its two animations for each test. The ranges live in the fixture
// because channels keep pointers to them.
class SkeletonAnimatorTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        ASSERT_TRUE(read_brf(brf_bytes(kChain), "Resource/chain.brf"));
        skeleton = manager->find_skeleton(core::EngineString("skel_chain"));
        // Both ranges last one second and span their animation's keys, so a progress of 0.5
        // samples frame 5 of the bend and frame 8 of the sway.
        bend = AnimRange{1.0f, manager->find_skeleton_anim(core::EngineString("anim_bend")), 0, 10};
        sway = AnimRange{1.0f, manager->find_skeleton_anim(core::EngineString("anim_sway")), 0, 16};
    }

    // An animator on the chain with both channels reset.
    std::unique_ptr<SkeletonAnimator> make_animator() const
    {
        // The skeleton is bound before the channels are made, and both channels are reset before a
        // test sets anything on them, so a test's own values are not overwritten.
        auto animator = std::make_unique<SkeletonAnimator>(7);
        animator->bind_skeleton(*skeleton);
        animator->create_channels();
        animator->reset_channel(0);
        animator->reset_channel(1);
        return animator;
    }

    // Sets what to sample, and leaves snap, target_weight, duration and bone_mask as they were.
    // Looping is switched off here, so a test that wants it must set it after this call. The
    // channel stores the address of the range, which has to outlive it.
    static void play(AnimChannel& channel, const AnimRange& range, float progress, float weight)
    {
        channel.anim = range.anim;
        channel.range = &range;
        channel.progress = progress;
        channel.weight = weight;
        channel.looping = false;
    }

    const Skeleton* skeleton = nullptr;
    AnimRange bend;
    AnimRange sway;
};

TEST_F(SkeletonAnimatorTest, ASnappedChainHasThePoseComputedByHand)
{
    auto animator = make_animator();
    play(animator->channel(0), bend, 0.5f, 1.0f);
    // Snapping takes the smoothing out of the result, so a single evaluation lands on the sampled
    // pose and the numbers below can be worked out by hand.
    animator->channel(0).snap = true;
    animator->evaluate();

    // Root: a quarter about z, at its rest origin plus the root track at frame 5, (2, 0, 0).
    const core::Position& root = animator->bone(0).model_frame;
    expect_near(root.s, {0, 1, 0}, "root side");
    expect_near(root.f, {-1, 0, 0}, "root forward");
    expect_near(root.u, {0, 0, 1}, "root up");
    // The root track runs from x = 1 at frame 0 to x = 3 at frame 10, so frame 5 gives 1 + 0.5 × 2
    // = 2.
    expect_near(root.origin, {2, 0, 0}, "root origin");
    // Middle: a quarter about its own x, one unit along the root's forward.
    const core::Position& middle = animator->bone(1).model_frame;
    expect_near(middle.s, {0, 1, 0}, "middle side");
    expect_near(middle.f, {0, 0, 1}, "middle forward");
    expect_near(middle.u, {1, 0, 0}, "middle up");
    expect_near(middle.origin, {1, 0, 0}, "middle origin");
    // Tip: unturned, one unit along the middle's forward, which now points up.
    const core::Position& tip = animator->bone(2).model_frame;
    expect_near(tip.f, {0, 0, 1}, "tip forward");
    expect_near(tip.origin, {1, 0, 1}, "tip origin");

    expect_near(animator->root_translation, {2, 0, 0}, "root translation");
    EXPECT_TRUE(animator->evaluated);
    // An evaluation uses up the accumulated time and keeps it as last_step. A new animator starts
    // with 100 seconds on the account, which is where the 100 comes from.
    EXPECT_EQ(animator->accumulated_time, 0.0f);
    EXPECT_EQ(animator->last_step, 100.0f);
}

TEST_F(SkeletonAnimatorTest, AChannelWithoutAnimationHoldsBonesAtTheIdentity)
{
    auto animator = make_animator();
    // The channel has full weight but a null animation, so the bones are still driven, by the
    // identity rotation. Each of the two lower bones adds its rest offset of 1 along y, which puts
    // the tip at y = 2.
    animator->channel(0).weight = 1.0f;
    animator->channel(0).snap = true;
    EXPECT_EQ(animator->sample_channel_rotation(0, 1, 0), core::Quaternion{});
    animator->evaluate();
    // No half turn: the bones keep their rest offsets along y.
    expect_near(animator->bone(2).model_frame.origin, {0, 2, 0}, "tip origin");
    expect_near(animator->bone(2).model_frame.s, {1, 0, 0}, "tip side");
}

TEST_F(SkeletonAnimatorTest, ABoneNoChannelDrivesKeepsItsRotationButFollowsItsParent)
{
    auto animator = make_animator();
    play(animator->channel(0), bend, 0.5f, 1.0f);
    animator->channel(0).snap = true;
    // The mask is set after play, which does not touch it. Bones 1 and 2 are left to no channel,
    // since channel 1 was given no animation or weight.
    animator->channel(0).bone_mask = 0b001;                                   // the root only
    animator->bone(1).local_rotation = core::Quaternion{kHalf, 0, 0, kHalf};  // a quarter about z
    animator->evaluate();
    const AnimatorBone& middle = animator->bone(1);
    EXPECT_EQ(middle.local_rotation, (core::Quaternion{kHalf, 0, 0, kHalf}));
    // Root turned a quarter about z, middle another: its side points along -x.
    expect_near(middle.model_frame.s, {-1, 0, 0}, "middle side");
    // The root is at (2, 0, 0) and its forward is (-1, 0, 0), so the middle bone's offset of one
    // unit lands at (1, 0, 0). Its own kept rotation does not enter into its origin.
    expect_near(middle.model_frame.origin, {1, 0, 0}, "middle origin");
}

TEST_F(SkeletonAnimatorTest, ProgressWrapsWhenLoopingAndHoldsTheLastFrameOtherwise)
{
    auto animator = make_animator();
    AnimChannel& channel = animator->channel(0);
    play(channel, sway, 2.0f, 1.0f);
    channel.looping = true;
    // The channel's own duration counts here, not the range's one second: a step of 1 second adds
    // 1 / 2 = 0.5 to the progress, which is also what last_step records.
    channel.duration = 2.0f;
    animator->channel(1).target_weight = 0.0f;  // stays out
    animator->advance_channels(1.0f);           // 2.5 continues at 0.5
    EXPECT_FLOAT_EQ(channel.progress, 0.5f);
    EXPECT_FLOAT_EQ(channel.last_step, 0.5f);

    channel.looping = false;
    // Past the end without looping, the sample is held at 1, which is frame 16 and root key (0, 2,
    // 0). Carrying 1.7 on would sample beyond the last key.
    channel.progress = 1.7f;
    channel.snap = true;
    animator->evaluate();
    EXPECT_EQ(channel.sample_progress, 1.0f);
    expect_near(animator->root_translation, {0, 2, 0}, "the last root key");
}

TEST_F(SkeletonAnimatorTest, WeightsFadeTowardsTheirTargetsAtTheirOwnRates)
{
    auto animator = make_animator();
    AnimChannel& rising = animator->channel(0);
    AnimChannel& falling = animator->channel(1);
    // The rising channel keeps the weight and target its reset gave it: it climbs from 0, and the
    // end of the test shows it stopping at 1.
    rising.fade_in_time = 0.5f;  // 2 units of weight per second
    falling.weight = 1.0f;
    falling.target_weight = 0.0f;
    falling.fade_out_time = 0.25f;  // 4 units per second
    animator->advance_channels(0.1f);
    // After 0.1 seconds the weights are 0 + 0.1 × 2 = 0.2 and 1 - 0.1 × 4 = 0.6.
    EXPECT_FLOAT_EQ(rising.weight, 0.2f);
    EXPECT_FLOAT_EQ(falling.weight, 0.6f);
    // A full second would carry them to 2.2 and -3.4. Each stops exactly at its target instead of
    // running past it.
    animator->advance_channels(1.0f);
    EXPECT_EQ(rising.weight, 1.0f);
    EXPECT_EQ(falling.weight, 0.0f);
}

TEST_F(SkeletonAnimatorTest, SmoothingApproachesTheSampledPoseButSnapReachesIt)
{
    auto animator = make_animator();
    play(animator->channel(0), bend, 0.5f, 0.5f);  // R = 0.5: smoothed
    animator->evaluate();                          // the first evaluation, 100 s accumulated: l = 1
    expect_near(animator->root_translation, {2, 0, 0}, "first evaluation");
    // The evaluation before this one set the accumulated time back to 0, so it is filled in again
    // by hand. The root then covers 0.15 of the way from 2 to 1: 2 - 0.15 = 1.85.
    animator->accumulated_time = 0.01f;    // l = 0.01 × 0.5 × 30 = 0.15
    animator->channel(0).progress = 0.0f;  // root target (1, 0, 0)
    animator->evaluate();
    expect_near(animator->root_translation, {1.85f, 0, 0}, "smoothed");
    animator->accumulated_time = 0.01f;
    // The same short time would again cover only 0.15 of the remaining way; with snap the target
    // (1, 0, 0) is reached at once.
    animator->channel(0).snap = true;
    animator->evaluate();
    expect_near(animator->root_translation, {1, 0, 0}, "snapped");
}

// Two bones: the root unturned at the origin, the second one unit up y and
// turned a quarter about z. Hand calculation: the second bone's skin matrix
// has rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) and origin (0, 1, 0) - (-1, 0, 0) = (1, 1, 0).
TEST_F(SkeletonAnimatorTest, CpuSkinningOfTwoBonesEqualsTheHandCalculation)
{
    ASSERT_TRUE(read_brf(brf_bytes(kPair), "Resource/pair.brf"));
    SkeletonAnimator animator;
    animator.bind_skeleton(*manager->find_skeleton(core::EngineString("skel_pair")));
    animator.bone(1).local_rotation = core::Quaternion{kHalf, 0, 0, kHalf};
    // No evaluation runs in this test, so the turned axes are written into the local frame by
    // hand. Its origin is left as the binding set it, one unit up y, and compute_world_frames then
    // composes the two bones.
    animator.physics_driven = true;
    const core::Rotation turned = animator.bone(1).local_rotation.to_rotation();
    animator.bone(1).local_frame.s = turned.s;
    animator.bone(1).local_frame.f = turned.f;
    animator.bone(1).local_frame.u = turned.u;
    animator.compute_world_frames();

    Mesh* loaded = find_mesh(*manager, "pair_body");
    ASSERT_NE(loaded, nullptr);
    std::unique_ptr<Mesh> mesh = loaded->create_copy();
    animator.skin_mesh(*mesh);

    // The translation sits in row 3. It is the bone's origin less its rest origin taken through
    // the turn, so a point at the bone's rest position stays where the bone is.
    const core::Matrix4& m = mesh->bone_matrices[1];
    EXPECT_NEAR(m.m[3][0], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[3][1], 1.0f, 1e-6f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    const std::vector<MeshPosition>& positions = mesh->get_positions();
    expect_near(positions[0].current, {0, 0.5f, 0}, "on the lower bone");
    // The point (0, 1.5, 0) becomes 1.5 × (-1, 0, 0) + (1, 1, 0) = (-0.5, 1, 0).
    expect_near(positions[1].current, {-0.5f, 1, 0}, "on the upper bone");
    // Half (0.2, 1.2, 0) and half 0.2 × (0, 1, 0) + 1.2 × (-1, 0, 0) + (1, 1, 0) = (-0.2, 1.2, 0).
    expect_near(positions[2].current, {0, 1.2f, 0}, "shared");
    expect_near(mesh->get_vertices()[1].current_normal, {0, 1, 0}, "turned normal");
    // Half of the unturned (0, 1, 0) and half of the turned (-1, 0, 0). The sum is not brought
    // back to unit length, so a normal shared between bones can come out shorter than 1.
    expect_near(mesh->get_vertices()[2].current_normal, {-0.5f, 0.5f, 0}, "blended normal");
    // Skinning rewrites the vertices, so it must also mark their slot as changed.
    EXPECT_TRUE(mesh->vertex_slot.dirty);
    // The loaded geometry is not touched.
    expect_near(loaded->get_positions()[1].current, {0, 1.5f, 0}, "loaded mesh");
}

// A skeleton of the most bones, 63 of them children of the root, and a mesh
// whose first position follows the last bone and whose other positions,
// without weights, follow the first (the mesh's bone mask does not hold
// bone 0: it is always skinned).
TEST_F(SkeletonAnimatorTest, SkinningReachesTheFirstAndTheLastOfTheMostBones)
{
    std::string description = "skeleton skel_wide\n  bone -1 root 0  1 0 0  0 1 0  0 0 1  0 0 0\n";
    // All bones rest at the origin with unturned axes, so each skin matrix is later just the
    // bone's own translation, and the expected positions are plain sums.
    for (int b = 1; b < kMaxSkeletonBones; ++b)
        description += "  bone 0 b" + std::to_string(b) + " 0  1 0 0  0 1 0  0 0 1  0 0 0\n";
    description += R"(end
mesh wide_body
  position 0 0 0
  position 1 0 0
  position 0 1 0
  vertex 0 0xFFFFFFFF  0 0 1  0 0
  vertex 1 0xFFFFFFFF  0 0 1  0 0
  vertex 2 0xFFFFFFFF  0 0 1  0 0
  face 0 1 2
  skin 63  0 1.0
end
)";
    ASSERT_TRUE(read_brf(brf_bytes(description), "Resource/wide.brf"));
    SkeletonAnimator animator;
    animator.bind_skeleton(*manager->find_skeleton(core::EngineString("skel_wide")));
    ASSERT_EQ(animator.bone_count(), kMaxSkeletonBones);
    animator.physics_driven = true;
    // Bone 63 is a child of the root, so it ends at (10, 0, 0) + (0, 0, 3) = (10, 0, 3). The
    // position at the origin follows it there.
    animator.bone(0).local_frame.origin = {10.0f, 0.0f, 0.0f, 0.0f};
    animator.bone(63).local_frame.origin = {0.0f, 0.0f, 3.0f, 0.0f};
    animator.compute_world_frames();

    Mesh* loaded = find_mesh(*manager, "wide_body");
    ASSERT_NE(loaded, nullptr);
    // The count reaches up to the highest bone used, 63 + 1, although a single bone has weights.
    // That bone's bit is not in the low half of the mask, which is therefore 0 and does not name
    // bone 0 either.
    ASSERT_EQ(loaded->bone_count, 64);
    ASSERT_EQ(loaded->bone_mask_low, 0u);
    std::unique_ptr<Mesh> mesh = loaded->create_copy();
    animator.skin_mesh(*mesh);
    const std::vector<MeshPosition>& positions = mesh->get_positions();
    expect_near(positions[0].current, {10, 0, 3}, "on the last bone");
    // This position has no weights, so it moves with the root: 1 + 10 = 11.
    expect_near(positions[1].current, {11, 0, 0}, "on the first bone");
    expect_near(positions[2].current, {10, 1, 0}, "on the first bone");
}

TEST_F(SkeletonAnimatorTest, TaskPoolUpdatesGiveTheSameBoneFramesAsInlineOnes)
{
    constexpr int kAnimators = 24;
    std::vector<std::unique_ptr<SkeletonAnimator>> inline_set;
    std::vector<std::unique_ptr<SkeletonAnimator>> pooled_set;
    for (int i = 0; i < kAnimators; ++i) {
        // Both sets get animators with the same starting state, one inline and one pooled for each
        // i. Any difference at the end must then come from where the updates ran.
        for (auto* set : {&inline_set, &pooled_set}) {
            auto animator = make_animator();
            // Progress starts at 0, 0.05, 0.10 and so on up to 1.15, so the animators are at
            // different points of the loop and some start past its end.
            play(animator->channel(0), sway, 0.05f * static_cast<float>(i), 0.3f);
            animator->channel(0).looping = true;
            // The second channel starts at weight 0 and fades towards 0.8 on the middle and tip
            // bones alone, so the steps cover both a single channel and a blend of two.
            play(animator->channel(1), bend, 0.0f, 0.0f);
            animator->channel(1).bone_mask = 0b110;
            animator->channel(1).target_weight = 0.8f;
            animator->channel(1).aligned_bone = 2;
            set->push_back(std::move(animator));
        }
    }
    const core::Position frame;
    const core::Vec3 camera;
    core::task_pool().start(3);
    for (int step = 0; step < 20; ++step) {
        // The step lengths cycle through 0.013, 0.015 and 0.017 seconds. Both sets get the same
        // ones in the same order, as smoothing depends on the time passed.
        const float dt = 0.013f + 0.002f * static_cast<float>(step % 3);
        config::settings::threads.bThreadedSkeletalAnimation = false;
        for (auto& animator : inline_set)
            animator->update(dt, frame, camera, false);
        config::settings::threads.bThreadedSkeletalAnimation = true;
        // The updates of one step are handed out between begin and wait_all. Waiting here keeps
        // the next step, and the comparison at the end, from touching animators that are still
        // being updated.
        core::task_pool().begin();
        for (auto& animator : pooled_set)
            animator->update(dt, frame, camera, false);
        core::task_pool().wait_all();
    }
    core::task_pool().start(0);
    for (int i = 0; i < kAnimators; ++i) {
        for (int b = 0; b < 3; ++b) {
            EXPECT_TRUE(inline_set[static_cast<size_t>(i)]->bone(b).model_frame.equals(
                pooled_set[static_cast<size_t>(i)]->bone(b).model_frame))
                << "animator " << i << " bone " << b;
        }
    }
    // Shows that the second channel did fade in. Without this the comparison could pass with a
    // single channel at work.
    EXPECT_GT(inline_set[3]->channel(1).weight, 0.0f);
}

TEST_F(SkeletonAnimatorTest, SubmissionSkinsTheChosenLevelAndPlacesBoneAttachmentsAtTheirBones)
{
    ASSERT_TRUE(read_brf(brf_bytes(kPair), "Resource/pair.brf"));
    const Mesh& loaded = *find_mesh(*manager, "pair_body");
    SkeletonAnimator animator;
    animator.bind_skeleton(*manager->find_skeleton(core::EngineString("skel_pair")));
    animator.create_channels();
    // Gives the bones their model frames before anything is submitted. With no animation playing,
    // the upper bone stays at its rest offset (0, 1, 0).
    animator.evaluate();

    auto body = std::make_unique<MetaMesh>();
    body->add_mesh(0, loaded.create_copy());
    body->add_mesh(1, loaded.create_copy());
    // The pointers are taken before the meta mesh moves into the animator, which owns it from then
    // on. The meshes stay at the same address.
    Mesh* far_mesh = body->get_mesh(1, 0);
    Mesh* near_mesh = body->get_mesh(0, 0);
    animator.add_whole_body_mesh(std::move(body));
    auto held = std::make_unique<MetaMesh>();
    held->add_mesh(0, loaded.create_copy());
    held->local_frame.origin = core::Vec4{0, 0, 1, 0};
    Mesh* held_mesh = held->get_mesh(0, 0);
    animator.attach_to_bone(1, std::move(held));
    auto hidden = std::make_unique<MetaMesh>();
    hidden->add_mesh(0, loaded.create_copy());
    // The mask shares no bit with the view's 0x1, so this attachment adds no batch: two are
    // expected below, not three.
    hidden->set_visibility_mask(0x2);
    animator.attach_to_bone(1, std::move(hidden));

    RenderView view;
    view.visibility_mask = 0x1;
    core::Position frame;
    frame.origin = core::Vec4{10, 0, 0, 0};
    // A size of 0.005 picks level 1, the same choice LevelOfDetailTest checks for it.
    animator.submit_attached_meshes(0.005f, view, frame);

    ASSERT_EQ(view.batches.size(), 2u);  // the held mesh, then level 1 of the body
    EXPECT_EQ(view.batches[0]->mesh, held_mesh);
    // Entity (10, 0, 0) ∘ bone 1 at (0, 1, 0) ∘ the attachment's (0, 0, 1).
    EXPECT_EQ(held_mesh->world_matrix.m[3][0], 10.0f);
    EXPECT_EQ(held_mesh->world_matrix.m[3][1], 1.0f);
    EXPECT_EQ(held_mesh->world_matrix.m[3][2], 1.0f);
    EXPECT_EQ(view.batches[1]->mesh, far_mesh);
    EXPECT_EQ(animator.whole_body_meshes()[0]->current_lod, 1);
    EXPECT_TRUE(far_mesh->skinned_on_cpu);  // no shader that skins
    // Level 0 was not chosen, so it is neither skinned nor given bone matrices. Work is done for
    // the level that is drawn.
    EXPECT_FALSE(near_mesh->skinned_on_cpu);
    EXPECT_NE(far_mesh->bone_matrices, nullptr);
    EXPECT_EQ(near_mesh->bone_matrices, nullptr);
}

TEST_F(SkeletonAnimatorTest, HandOffVelocitiesComeFromTheLastEvaluationsChange)
{
    auto animator = make_animator();
    // A quarter turn is pi / 2, and over the last step of 0.5 seconds that makes pi per second
    // about z. The root moved 2 units along y in the same time, which gives 4 per second.
    animator->bone(1).delta_rotation = core::Quaternion{kHalf, 0, 0, kHalf};  // a quarter about z
    animator->last_step = 0.5f;
    animator->previous_root_translation = core::Vec3{1, 0, 0};
    animator->root_translation = core::Vec3{1, 2, 0};
    animator->compute_handoff_velocities();
    expect_near(animator->bone(1).angular_velocity, {0, 0, core::kPi}, "a quarter turn in half a second");
    expect_near(animator->bone(0).angular_velocity, {0, 0, 0}, "no change");
    expect_near(animator->root_velocity, {0, 4, 0}, "root");
}

TEST_F(SkeletonAnimatorTest, AFrozenAnimatorNeitherUpdatesNorSkins)
{
    auto animator = make_animator();
    play(animator->channel(0), bend, 0.5f, 1.0f);
    // Freezing evaluates the pose one last time, so the frame saved below already holds the bend
    // at its middle.
    animator->freeze_pose();
    EXPECT_TRUE(animator->frozen);
    const core::Position before = animator->bone(2).model_frame;
    // An update that still evaluated would now sample frame 0 and pull the root from x = 2 towards
    // x = 1, and one that still advanced the channels would move the progress away from 0. Both
    // checks would notice.
    animator->channel(0).progress = 0.0f;
    animator->update(0.5f, core::Position{}, core::Vec3{}, true);
    EXPECT_TRUE(animator->bone(2).model_frame.equals(before));
    EXPECT_FLOAT_EQ(animator->channel(0).progress, 0.0f);
}

// A bone posed by hand (a corpse's arm laid on the ground) keeps that pose
// through the freeze's last evaluation, the bone below it follows it, and
// the bone above it still takes the animation.
TEST_F(SkeletonAnimatorTest, ABonePosedByHandKeepsItsPoseThroughLaterEvaluations)
{
    auto animator = make_animator();
    play(animator->channel(0), bend, 0.5f, 1.0f);
    animator->channel(0).snap = true;
    animator->evaluate();
    // Starts from the evaluated frame and replaces its axes, so the origin stays at (1, 0, 0),
    // where the root's animation puts it.
    core::Position laid = animator->bone(1).model_frame;
    laid.s = core::Vec4{1, 0, 0, 0};
    laid.f = core::Vec4{0, 1, 0, 0};
    laid.u = core::Vec4{0, 0, 1, 0};
    animator->pose_bone_by_hand(1, laid);
    EXPECT_TRUE(animator->bone(1).hand_posed);
    expect_near(animator->bone(1).model_frame.f, {0, 1, 0}, "posed forward");
    // The tip sits one unit along the middle bone's forward: (1, 0, 0) + (0, 1, 0) = (1, 1, 0).
    // Under the animation it would be at (1, 0, 1). No evaluation is needed for the bones below to
    // follow.
    expect_near(animator->bone(2).model_frame.origin, {1, 1, 0}, "the tip moves along at once");

    animator->freeze_pose();  // evaluating would turn its forward up again
    expect_near(animator->bone(1).model_frame.f, {0, 1, 0}, "kept forward");
    expect_near(animator->bone(1).model_frame.origin, laid.origin.to_vec3(), "kept origin");
    expect_near(animator->bone(2).model_frame.origin, {1, 1, 0}, "the tip still follows it");

    // The chain has bones 0 to 2, so one index is past the end and the other before the start.
    animator->pose_bone_by_hand(7, laid);  // no such bone: nothing happens
    animator->pose_bone_by_hand(-1, laid);
}

namespace {

// A meta mesh of one mesh whose vertex animation has keys up to 100.
std::unique_ptr<MetaMesh> animatable_meta_mesh()
{
    auto mesh = std::make_unique<Mesh>();
    // The count is set by hand along with the times and has to agree with them. The last key at
    // 100 leaves room for the stretch from 10 to 50 that the tests play.
    mesh->anim_keys.count = 2;
    mesh->anim_keys.times = {0, 100};
    auto meta_mesh = std::make_unique<MetaMesh>();
    meta_mesh->add_mesh(0, std::move(mesh));
    return meta_mesh;
}

// A mesh carrying a counting system, its local frame off the bone.
std::unique_ptr<Mesh> mesh_with_system(CountingParticleSystem*& system, const Mesh*& system_mesh)
{
    auto mesh = std::make_unique<Mesh>();
    mesh->local_frame.origin = core::Vec4{0.0f, 0.0f, 0.5f, 0.0f};
    auto owned = std::make_unique<CountingParticleSystem>();
    // The raw pointers are stored before ownership moves on. They stay valid as long as the mesh
    // lives, whatever meta mesh or animator comes to own it.
    system = owned.get();
    system_mesh = mesh.get();
    mesh->attach_particle_system(std::move(owned));
    return mesh;
}

}  // namespace

// Attachments a step found with nothing to do are passed over, but every way
// work can reach them (a particle system attached, a mesh or a meta mesh
// bringing one, a vertex animation started on a carried or a whole-body
// mesh) has the very next update step it as a walk of them all would: at
// the bone's frame, at the animation's time.
TEST_F(SkeletonAnimatorTest, IdleAttachmentsAreSteppedAgainTheFrameWorkArrives)
{
    // Holds what one case needs across its steps. Each case ends up with either a system or an
    // animated meta mesh, and the checks below go by which of the two is not null.
    struct Rig {
        std::unique_ptr<SkeletonAnimator> animator;
        MetaMesh* carried = nullptr;  // on bone 1
        MetaMesh* whole = nullptr;
        // Building the spare parts ahead means that nothing but the hand-over itself happens after
        // the idle frames.
        std::unique_ptr<Mesh> spare_mesh;           // made before the idle frames
        std::unique_ptr<MetaMesh> spare_meta_mesh;  // made before the idle frames
        CountingParticleSystem* system = nullptr;
        const Mesh* system_mesh = nullptr;
        int32_t system_bone = 1;
        MetaMesh* animated = nullptr;
    };
    struct Case {
        const char* what;
        std::function<void(Rig&)> prepare;  // before the idle frames
        std::function<void(Rig&)> add;      // after them
    };
    const auto start = [](MetaMesh* meta_mesh, Rig& rig) {
        // Plays from 10 to 50 in 2 seconds, 20 a second, counted from the mission clock at the
        // moment of the call.
        meta_mesh->start_vertex_anim(10.0f, 50.0f, VertexAnimMode::once, 2.0f);
        rig.animated = meta_mesh;
    };
    const Case cases[] = {
        {"a system on a carried mesh", nullptr,
         [](Rig& rig) {
             auto owned = std::make_unique<CountingParticleSystem>();
             rig.system = owned.get();
             rig.system_mesh = rig.carried->lod_lists[0].front();
             rig.carried->lod_lists[0].front()->attach_particle_system(std::move(owned));
         }},
        {"a mesh bringing a system", [](Rig& rig) { rig.spare_mesh = mesh_with_system(rig.system, rig.system_mesh); },
         [](Rig& rig) { rig.carried->add_mesh(0, std::move(rig.spare_mesh)); }},
        {"a meta mesh absorbed bringing a system",
         [](Rig& rig) {
             rig.spare_meta_mesh = std::make_unique<MetaMesh>();
             rig.spare_meta_mesh->add_mesh(0, mesh_with_system(rig.system, rig.system_mesh));
         },
         [](Rig& rig) { rig.carried->absorb(std::move(rig.spare_meta_mesh)); }},
        {"an attachment bringing a system",
         [](Rig& rig) {
             rig.spare_meta_mesh = std::make_unique<MetaMesh>();
             rig.spare_meta_mesh->add_mesh(0, mesh_with_system(rig.system, rig.system_mesh));
         },
         [](Rig& rig) {
             rig.system_bone = 2;
             rig.animator->attach_to_bone(2, std::move(rig.spare_meta_mesh));
         }},
        {"an animation on a carried mesh", nullptr, [&start](Rig& rig) { start(rig.carried, rig); }},
        {"an animation on a whole-body mesh", nullptr, [&start](Rig& rig) { start(rig.whole, rig); }},
    };

    // The mission clock is global, so its value is saved here and put back after the last case for
    // the tests that follow.
    const uint64_t saved_ticks = core::clock_ticks[core::kMissionClock];
    const auto set_mission_seconds = [](float seconds) {
        core::clock_ticks[core::kMissionClock] = static_cast<uint64_t>(seconds * core::kClockTicksPerUnit);
    };
    core::Position frame;
    frame.origin = core::Vec4{5.0f, 0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        set_mission_seconds(100.0f);
        Rig rig;
        rig.animator = make_animator();
        play(rig.animator->channel(0), bend, 0.25f, 1.0f);
        std::unique_ptr<MetaMesh> carried = animatable_meta_mesh();
        rig.carried = carried.get();
        rig.animator->attach_to_bone(1, std::move(carried));
        std::unique_ptr<MetaMesh> whole = animatable_meta_mesh();
        rig.whole = whole.get();
        rig.animator->add_whole_body_mesh(std::move(whole));
        if (c.prepare)
            c.prepare(rig);
        // Three updates with nothing to do, so the animator gets to treat the attachments as idle
        // before any work arrives.
        for (int frame_index = 0; frame_index < 3; ++frame_index)
            rig.animator->update(0.02f, frame, core::Vec3{}, true);

        // The work is added while the clock still shows 100. An animation therefore starts at 100
        // and has run for exactly one second at the next update.
        c.add(rig);
        set_mission_seconds(101.0f);
        rig.animator->update(0.02f, frame, core::Vec3{}, true);
        if (rig.system) {
            // Exactly one step: the system was not stepped while it was still apart from the
            // animator, and the first update after its arrival did not miss it.
            EXPECT_EQ(rig.system->steps, 1) << c.what;
            // The chain is entity, bone, then the mesh's own offset of the system. The bone's
            // frame is read after the update, so the system must have been stepped with the new
            // pose and not with the one before.
            const core::Position world = frame.transform_to_global(rig.animator->bone(rig.system_bone).model_frame);
            const core::Vec4 expected = world.transform_to_global(rig.system_mesh->local_frame).origin;
            EXPECT_EQ(rig.system->last_frame.origin.x, expected.x) << c.what;
            EXPECT_EQ(rig.system->last_frame.origin.y, expected.y) << c.what;
            EXPECT_EQ(rig.system->last_frame.origin.z, expected.z) << c.what;
            rig.animator->update(0.02f, frame, core::Vec3{}, true);
            EXPECT_EQ(rig.system->steps, 2) << c.what << ": a system is stepped every frame";
        }
        if (rig.animated) {
            // After 1 of 2 seconds: 10 + 0.5 × (50 - 10) = 30. At 103 the 2 seconds are over, so
            // the time is held at 50 and the animation no longer runs.
            EXPECT_FLOAT_EQ(rig.animated->get_vertex_anim_time(), 30.0f) << c.what << ": half way";
            set_mission_seconds(103.0f);
            rig.animator->update(0.02f, frame, core::Vec3{}, true);
            EXPECT_FLOAT_EQ(rig.animated->get_vertex_anim_time(), 50.0f) << c.what << ": run to its end";
            EXPECT_FALSE(rig.animated->vertex_anim_running()) << c.what;
        }
    }
    core::clock_ticks[core::kMissionClock] = saved_ticks;
}

TEST_F(SkeletonAnimatorTest, AttachmentsAreListedUpToThirtyTwoAndDetachInOrder)
{
    auto animator = make_animator();
    std::vector<MetaMesh*> attached;
    // One more than the list takes, dealt out to the three bones in turn, 11 to each: bone 0 gets
    // 0, 3, 6 and so on.
    for (int i = 0; i < 33; ++i) {
        auto meta_mesh = std::make_unique<MetaMesh>();
        attached.push_back(meta_mesh.get());
        animator->attach_to_bone(i % 3, std::move(meta_mesh));
    }
    MetaMesh* listed[kMaxListedAttachments];
    int32_t count = -1;
    // The list goes bone by bone, not in the order of attaching, and stops at 32. The one left out
    // is attached[32], the last on bone 2; the next check shows that it is attached all the same.
    animator->collect_attachments(listed, count);
    EXPECT_EQ(count, 32);
    EXPECT_EQ(listed[0], attached[0]);  // bone 0's first
    EXPECT_EQ(listed[1], attached[3]);  // bone 0's second
    EXPECT_TRUE(animator->is_attached_to_bone(2, attached[32]));

    // Detaching hands ownership back to the caller, so the mesh stays alive in taken and its
    // pointer can be used in the checks below.
    std::unique_ptr<MetaMesh> taken = animator->detach_from_bones(attached[3]);
    EXPECT_EQ(taken.get(), attached[3]);
    EXPECT_FALSE(animator->is_attached_to_bone(0, attached[3]));
    // The ones behind move up a place and keep their order; the gap is not filled with the last
    // attachment.
    EXPECT_EQ(animator->bone(0).attachments[1], attached[6]);
    // A meta mesh that is on no bone gives null, so detaching twice does no harm.
    EXPECT_EQ(animator->detach_from_bones(attached[3]), nullptr);
    // attached[6] is still on bone 0 at this point. It changes bones in one call, without being
    // detached first.
    animator->reattach_to_bone_at(1, attached[6], core::Position{});
    EXPECT_TRUE(animator->is_attached_to_bone(1, attached[6]));
    EXPECT_EQ(animator->bone(0).find_particle_system(4), -1);
}

TEST(LevelOfDetailTest, ProjectedSizesPickTheirLevelsWithinTheMeshesLevels)
{
    struct Case {
        float size;
        int32_t levels;
        int32_t level;
    };
    // The smaller the size, the higher the level, up to the last one the mesh has: 0.0001 gives
    // level 4 of five levels, 1 of two and 0 of one. With no levels at all the answer is 0, not
    // -1.
    const Case cases[] = {
        {0.02f, 5, 0}, {0.005f, 5, 1},  {0.001f, 5, 2},  {0.0003f, 5, 3}, {0.0001f, 5, 4},
        {0.01f, 5, 0}, {0.0025f, 5, 1}, {0.0001f, 1, 0}, {0.0001f, 2, 1}, {0.005f, 0, 0},
    };
    for (const Case& c : cases) {
        MetaMesh meta_mesh;
        meta_mesh.lod_count = c.levels;
        EXPECT_EQ(choose_lod(meta_mesh, c.size), c.level) << c.size << " with " << c.levels << " levels";
        // The choice is also stored on the meta mesh, and must match what was returned.
        EXPECT_EQ(meta_mesh.current_lod, c.level);
    }
}

}  // namespace

}  // namespace zyn::resources
