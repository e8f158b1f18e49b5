// Where a human's coarse capsule can lie, bounded from the pose his
// animator holds without composing it.
//
// A bone's model origin is its root's origin (the root's rest origin, and
// the root translation for bone 0) plus each rest origin down the chain
// turned by the rotations of the bones above it. A rotation is built from
// its quaternion q as |q|² times the rotation of q/|q| plus (1 − |q|²)
// times the identity, so it stretches no vector by more than
// |q|² + |1 − |q|²|: the bone lies within the sum of the rest origins'
// lengths, each stretched by the bounds above it, of its root. The three
// bones the capsule runs between (the thighs' roots, whose middle is one
// end, and the head) so lie in one ball, and the agent's render frame
// places it, its stretch bounded by the largest row sum of its axes'
// products. The capsule misses a body farther from the ball's centre than
// the ball's radius, the capsule's radius and the body's own; the margins
// hold the rounding of the composition, of the frames and of the pair test
// many times over.

#include "mission/hits/coarse_capsule_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/math/quaternion.h"
#include "core/math/vec3.h"
#include "mission/agent/agent.h"
#include "mission/hits/hit_sweep_steps.h"
#include "resources/animation/bone_chain_pose.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/entities/entity_animator.h"

namespace zyn::mission {

namespace {

constexpr float kReachSlack = 1.01f;         // the ball's radius, against the rounding of its bound
constexpr float kReachMargin = 0.1f;         // metres clear beyond every radius
constexpr float kCoordinateMargin = 1e-5f;   // of the coordinates' magnitudes, for the pair test's rounding
constexpr int32_t kRootWithTranslation = 0;  // the bone the root translation moves

core::Vec3 point_of(const core::Vec4& v) { return v.to_vec3(); }

// How far q's rotation, as the animator builds it, stretches a vector at most.
float stretch_bound(const core::Quaternion& q)
{
    const float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    return n + std::fabs(1.0f - n);
}

// Where a bone's chain starts (its root's model origin) and how far from
// it the bone can lie.
struct ChainReach {
    core::Vec3 root;
    float reach = 0.0f;
};

// From the chain the animator holds waiting to be composed, copied into
// `pose` (one for every chain: each copy sets what it reads); false when
// it holds none.
bool find_chain_reach(const resources::SkeletonAnimator& animator, int32_t bone, resources::BoneChainPose& pose,
                      ChainReach& out)
{
    if (!animator.capture_chain(bone, pose))
        return false;
    const std::vector<resources::SkeletonBone>& bones = pose.skeleton->bones;
    int32_t chain[resources::BoneChainPose::kMaxBones];
    int32_t k = pose.bone;
    for (int32_t i = 0; i < pose.length; ++i, k = bones[static_cast<size_t>(k)].parent)
        chain[i] = k;
    const int32_t root = chain[pose.length - 1];
    out.root = point_of(bones[static_cast<size_t>(root)].local_frame.origin);
    if (root == kRootWithTranslation)
        out.root = out.root + pose.root_translation;
    // From the root down: each rest origin turned by the rotations above it.
    float stretch = 1.0f;
    out.reach = 0.0f;
    for (int32_t i = pose.length - 1; i > 0; --i) {
        stretch *= stretch_bound(pose.rotations[i]);
        out.reach += stretch * point_of(bones[static_cast<size_t>(chain[i - 1])].local_frame.origin).length();
    }
    return true;
}

// How far the frame's axes stretch a vector at most: the square root of
// the largest row sum of the absolute products of its axes.
float frame_stretch_bound(const core::Position& frame)
{
    const core::Vec3 s = point_of(frame.s);
    const core::Vec3 f = point_of(frame.f);
    const core::Vec3 u = point_of(frame.u);
    const float sf = std::fabs(s.dot(f));
    const float su = std::fabs(s.dot(u));
    const float fu = std::fabs(f.dot(u));
    const float rows = std::max({s.dot(s) + sf + su, f.dot(f) + sf + fu, u.dot(u) + su + fu});
    return std::sqrt(rows);
}

float distance_to_segment(const core::Vec3& p, const core::Vec3& a, const core::Vec3& b)
{
    const core::Vec3 d = b - a;
    const float length_squared = d.length_squared();
    const float t = length_squared > 0.0f ? std::clamp((p - a).dot(d) / length_squared, 0.0f, 1.0f) : 0.0f;
    return (p - (a + d * t)).length();
}

float magnitude(const core::Vec3& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); }

}  // namespace

bool coarse_capsule_surely_misses(const Agent& human, const resources::CapsuleBody& wide)
{
    if (!human.entity || !human.entity->animator)
        return false;
    const resources::SkeletonAnimator* animator = human.entity->animator->skeleton();
    if (!animator)
        return false;
    ChainReach head;
    ChainReach left;
    ChainReach right;
    resources::BoneChainPose pose;
    if (!find_chain_reach(*animator, kCoarseHeadBone, pose, head) ||
        !find_chain_reach(*animator, kCoarseLeftThighBone, pose, left) ||
        !find_chain_reach(*animator, kCoarseRightThighBone, pose, right))
        return false;
    // One ball about the head's root holds all three bones, and so the
    // capsule's axis between the thighs' middle and the head.
    const float reach = std::max(
        {head.reach, (left.root - head.root).length() + left.reach, (right.root - head.root).length() + right.reach});
    const core::Position& frame = human.render_frame;
    const core::Vec3 centre = point_of(frame.origin) + point_of(frame.s) * head.root.x +
                              point_of(frame.f) * head.root.y + point_of(frame.u) * head.root.z;
    const core::Vec3 a = point_of(wide.world_end1);
    const core::Vec3 b = point_of(wide.world_end2);
    const float clear = reach * frame_stretch_bound(frame) * kReachSlack + kCoarseHumanRadius * human.scale +
                        wide.radius + kReachMargin +
                        kCoordinateMargin * (magnitude(centre) + magnitude(a) + magnitude(b));
    // A NaN anywhere fails the test: the capsule is then made and tested.
    return distance_to_segment(centre, a, b) > clear;
}

}  // namespace zyn::mission
