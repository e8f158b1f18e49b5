// Sampling and evaluation of the animator's pose. Bones step channel by
// channel, those whose step reads their parents' last, in index order;
// frames are composed in index order, so a parent's are ready before its
// children's. The smoothing filter blends each bone from its previous
// rotation, carried on by the last frame's change, towards the sampled one.

#include <algorithm>
#include <cmath>
#include <vector>

#include "resources/animation/anim_range.h"
#include "resources/animation/key_interval.h"
#include "resources/animation/pose_lanes.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/animation/skeleton_animator.h"

namespace zyn::resources {

namespace {

constexpr float kDegenerateLength = 1e-7f;
constexpr float kSampleWeightThreshold = 0.001f;
constexpr float kFullWeight = 0.99f;
constexpr float kBlendRate = 30.0f;    // per second per unit of weight
constexpr float kCarryOnRate = 40.0f;  // how fast the carried-on change fades
constexpr float kCarryOnDamping = 0.2f;
constexpr int32_t kDrivenBones = kMaskedBones;  // the bits of a channel's bone mask

// A degenerate quaternion becomes a fixed half turn rather than a division by nothing.
[[gnu::always_inline]] inline Lanes normalized(Lanes q)
{
    const float length = std::sqrt(dot_lanes(q, q));
    if (length <= kDegenerateLength)
        return Lanes{0.0f, 1.0f, 0.0f, 0.0f};
    return q * splat(1.0f / length);
}

// Interpolates two keys without normalising; the shorter way round.
[[gnu::always_inline]] inline Lanes blend_keys(Lanes a, Lanes b, float f)
{
    const float fb = dot_lanes(a, b) < 0.0f ? -f : f;
    return a * splat(1.0f - f) + b * splat(fb);
}

core::Quaternion blend_keys(const core::Quaternion& a, const core::Quaternion& b, float f)
{
    return to_quaternion(blend_keys(load_lanes(a), load_lanes(b), f));
}

const AnimTrack* track_of(const SkeletonAnim* anim, int32_t b)
{
    if (anim == nullptr || b < 0 || static_cast<size_t>(b) >= anim->tracks.size())
        return nullptr;
    const AnimTrack& track = anim->tracks[static_cast<size_t>(b)];
    return track.frames.empty() ? nullptr : &track;
}

float channel_frame_time(const AnimChannel& channel)
{
    return channel.range ? channel.range->frame_at(channel.sample_progress) : 0.0f;
}

float sample_frame_time(const AnimChannel& channel, int32_t j)
{
    float t = channel_frame_time(channel);
    if (j == 1)
        t += static_cast<float>(channel.sample1_frame_offset);
    return t;
}

// Bone b's local frame at a rotation: the bone's origin, which for bone 0
// (the root) is its rest origin moved by the root translation. The
// animator's composition and that of a copied chain both build it here.
[[gnu::always_inline]] inline FrameLanes bone_local_lanes(int32_t b, const core::Quaternion& rotation,
                                                          const core::Vec4& origin, const core::Vec3& root_translation)
{
    FrameLanes frame;
    set_rotation_rows(frame, rotation);
    if (b == 0)
        frame.origin = Lanes{origin.x + root_translation.x, origin.y + root_translation.y,
                             origin.z + root_translation.z, origin.w};
    else
        frame.origin = load_lanes(origin);
    return frame;
}

}  // namespace

core::Quaternion SkeletonAnimator::sample_channel_rotation(int32_t c, int32_t b, int32_t j)
{
    if (c >= kAnimatorChannels)
        return core::Quaternion{};
    return to_quaternion(sample_rotation_at(c, b, j, sample_frame_time(m_channels[static_cast<size_t>(c)], j)));
}

SkeletonAnimator::SampleTimes SkeletonAnimator::sample_times(const DrivingChannels& driving)
{
    SampleTimes times;
    for (int32_t c = 0; c < kAnimatorChannels && c < channel_count(); ++c) {
        const AnimChannel& channel = m_channels[static_cast<size_t>(c)];
        const SkeletonAnim* anim = channel.anim;
        // Only a channel that drives bones is sampled, and only at the
        // samples that weigh: the other intervals are read by nobody, and
        // a search left out changes no later search's result.
        const int32_t sets = anim != nullptr && driving.owned[c] != 0 ? anim->frame_set_count() : 0;
        times.tracks[c] = anim != nullptr ? anim->tracks.data() : nullptr;
        times.track_sets[c] = anim != nullptr ? anim->masked_bone_blend_sets()
                                              : SkeletonAnim::kNoMaskedBlendSets.data();
        // sample_frame_time of each sample, the channel's frame time read once.
        static_assert(kChannelSamples == 2);
        const float frame_time = channel_frame_time(channel);
        times.t[c][0] = frame_time;
        times.t[c][1] = frame_time + static_cast<float>(channel.sample1_frame_offset);
        for (int32_t j = 0; j < kChannelSamples; ++j) {
            // The interval holding a time is the same whatever index a
            // search starts from, so one search serves every track on a set.
            if (!(channel.sample_weights[j] > kSampleWeightThreshold))
                continue;
            for (int32_t s = 0; s < sets; ++s) {
                const std::vector<int32_t>& frames = anim->frame_set(s);
                int32_t& key = m_shared_key[c][j][s];
                float factor = 0.0f;
                find_key_interval_kept(frames, times.t[c][j], key, factor);
                SharedInterval& interval = times.shared[c][j][s];
                interval.lower_share = splat(1.0f - factor);
                interval.upper_share = splat(factor);
                interval.lower_bytes = static_cast<size_t>(key) * sizeof(core::Quaternion);
                interval.upper_bytes = static_cast<size_t>(upper_key_of(frames, key)) * sizeof(core::Quaternion);
            }
        }
    }
    return times;
}

Lanes SkeletonAnimator::sample_rotation_at(int32_t c, int32_t b, int32_t j, float t)
{
    const AnimChannel& channel = m_channels[static_cast<size_t>(c)];
    // A channel without an animation (or a bone its animation lacks) adds no turn.
    const AnimTrack* track = track_of(channel.anim, b);
    if (track == nullptr)
        return load_lanes(core::Quaternion{});

    // The interval holding t is the same whatever index the bone remembers
    // (the remembered one only spares the search), so an index left from
    // another animation or bone mask does no harm. The keys are read from
    // the animation itself: many agents play the same animations, so its
    // keys stay in the cache, where copies in each bone record would be
    // fetched from memory bone by bone.
    int32_t& cached = m_bones[static_cast<size_t>(b)].cached_key[c][j];
    float f = 0.0f;
    find_key_interval_kept(track->frames, t, cached, f);
    const core::Quaternion* keys = track->rotations.data();
    return blend_keys(load_lanes(keys[static_cast<size_t>(cached)]),
                      load_lanes(keys[static_cast<size_t>(upper_key_of(track->frames, cached))]), f);
}

core::Quaternion SkeletonAnimator::channel_model_rotation(int32_t c, int32_t b)
{
    core::Quaternion q = sample_channel_rotation(c, b, 0);
    for (int32_t p = m_bones[static_cast<size_t>(b)].parent; p >= 0; p = m_bones[static_cast<size_t>(p)].parent)
        q = sample_channel_rotation(c, p, 0) * q;
    return q;
}

core::Vec3 SkeletonAnimator::sample_root_target(const AnimChannel& channel, float t)
{
    if (channel.anim == nullptr || channel.anim->root.frames.empty())
        return core::Vec3{};
    const RootTrack& root = channel.anim->root;
    float f = 0.0f;
    find_key_interval_kept(root.frames, t, root_key_cache, f);
    const core::Vec3& a = root.translations[static_cast<size_t>(root_key_cache)];
    const core::Vec3& b = root.translations[static_cast<size_t>(upper_key_of(root.frames, root_key_cache))];
    return a * (1.0f - f) + b * f;
}

SkeletonAnimator::DrivingChannels SkeletonAnimator::driving_channels() const
{
    // An animator has no channels or the two create_channels makes.
    DrivingChannels driving;
    for (int32_t c = std::min(channel_count(), kAnimatorChannels) - 1; c >= 0; --c) {
        const AnimChannel& channel = m_channels[static_cast<size_t>(c)];
        if (channel.weight > 0.0f) {
            driving.owned[c] = channel.bone_mask & ~driving.driven;
            driving.driven |= channel.bone_mask;
        }
    }
    return driving;
}

// A pass over a channel's bones holds a copy of it: the bones' stores
// (a bool among them, which may stand for any object) would otherwise make
// every bone read the channel's fields again.
struct SkeletonAnimator::ChannelBlend {
    int32_t channel = 0;
    WeighingSamples weighing = WeighingSamples::none;
    Lanes sample_weights[kChannelSamples] = {};  // each the sample's weight in every lane
    float weight = 0.0f;
    bool snap = false;
    uint64_t extra_rotation_mask = 0;
    const core::Quaternion* extra_rotations = nullptr;
    float time = 0.0f;  // the accumulated time the blend consumes, seconds
    // The channel's entries of the sample times.
    float sample_times[kChannelSamples] = {};
    const SharedInterval* shared[kChannelSamples] = {};
    const AnimTrack* tracks = nullptr;
    const int8_t* track_sets = nullptr;
};

SkeletonAnimator::WeighingSamples SkeletonAnimator::weighing_of(const AnimChannel& channel)
{
    static_assert(kChannelSamples == 2);
    const bool first = channel.sample_weights[0] > kSampleWeightThreshold;
    if (channel.sample_weights[1] > kSampleWeightThreshold)
        return first ? WeighingSamples::both : WeighingSamples::second;
    return first ? WeighingSamples::first : WeighingSamples::none;
}

inline SkeletonAnimator::ChannelBlend SkeletonAnimator::channel_blend(int32_t c, const SampleTimes& times) const
{
    const AnimChannel& channel = m_channels[static_cast<size_t>(c)];
    ChannelBlend blend;
    blend.channel = c;
    blend.weighing = weighing_of(channel);
    blend.sample_weights[0] = splat(channel.sample_weights[0]);
    blend.sample_weights[1] = splat(channel.sample_weights[1]);
    blend.weight = channel.weight;
    blend.snap = channel.snap;
    blend.extra_rotation_mask = channel.extra_rotation_mask;
    blend.extra_rotations = channel.extra_rotations.get();
    blend.time = accumulated_time;
    for (int32_t j = 0; j < kChannelSamples; ++j) {
        blend.sample_times[j] = times.t[c][j];
        blend.shared[j] = times.shared[c][j];
    }
    blend.tracks = times.tracks[c];
    blend.track_sets = times.track_sets[c];
    return blend;
}

template <SkeletonAnimator::WeighingSamples kWeighing>
inline Lanes SkeletonAnimator::summed_samples(const ChannelBlend& blend, int32_t b)
{
    const auto sample = [&](int32_t j) {
        // Only bones a channel's mask names come here, below kMaskedBones.
        const auto track = static_cast<size_t>(b);
        const int32_t set = blend.track_sets[track];
        if (set < 0) [[unlikely]]
            return sample_rotation_at(blend.channel, b, j, blend.sample_times[j]);
        // The track's neighbouring keys lie in one hemisphere (its set says
        // so): blend_keys without the hemisphere test, by the interval's shares.
        const auto* keys = reinterpret_cast<const unsigned char*>(blend.tracks[track].rotations.data());
        const SharedInterval& interval = blend.shared[j][set];
        return load_lanes_at(keys + interval.lower_bytes) * interval.lower_share +
               load_lanes_at(keys + interval.upper_bytes) * interval.upper_share;
    };
    // The sum starts from +0, which a sample's −0 does not keep.
    const Lanes zero = splat(0.0f);
    if constexpr (kWeighing == WeighingSamples::both)
        return (zero + sample(0) * blend.sample_weights[0]) + sample(1) * blend.sample_weights[1];
    else if constexpr (kWeighing == WeighingSamples::second)
        return zero + sample(1) * blend.sample_weights[1];
    else if constexpr (kWeighing == WeighingSamples::first)
        return zero + sample(0) * blend.sample_weights[0];
    else
        return zero;
}

template <class Work>
[[gnu::always_inline]] inline decltype(auto) SkeletonAnimator::with_weighing(WeighingSamples weighing, Work&& work)
{
    switch (weighing) {
    case WeighingSamples::both:
        return work(Weighing<WeighingSamples::both>{});
    case WeighingSamples::second:
        return work(Weighing<WeighingSamples::second>{});
    case WeighingSamples::first:
        // The common case: the second sample weighs nothing.
        return work(Weighing<WeighingSamples::first>{});
    case WeighingSamples::none:
        break;
    }
    return work(Weighing<WeighingSamples::none>{});
}

Lanes SkeletonAnimator::summed_samples(const ChannelBlend& blend, int32_t b)
{
    return with_weighing(blend.weighing,
                         [&](auto weighing) { return summed_samples<decltype(weighing)::value>(blend, b); });
}

namespace {

// Turns the normalised q by the channel's extra rotation of bone b, when
// it has one, on q's side of the hemisphere; true when it did.
[[gnu::always_inline]] inline bool turn_by_extra_rotation(Lanes& q, int32_t b, uint64_t mask,
                                                          const core::Quaternion* extra_rotations)
{
    if (!((mask >> b) & 1u))
        return false;
    Lanes turned = multiply_lanes(load_lanes(extra_rotations[static_cast<size_t>(b)]), q);
    if (dot_lanes(turned, q) < 0.0f)
        turned = -turned;
    q = turned;
    return true;
}

// The share of the sampled rotation in a blend at follow weight times channel weight r.
[[gnu::always_inline]] inline float follow_share(float r, bool snap, float time)
{
    return snap ? 1.0f : std::clamp(time * r * kBlendRate, 0.0f, 1.0f);
}

// What a channel's blend gives every bone it moves towards its samples:
// the damping of the carried-on change depends on the time alone, so a
// pass over the channel's bones works it out once.
struct FollowBlend {
    float weight;  // the channel's
    bool snap;
    float time;            // the accumulated time the blend consumes, seconds
    float damping;         // added to the carried-on change's w, away from 0
    bool changes_pending;  // a bone's delta_rotation holds its rotation before the last evaluation
};

[[gnu::always_inline]] inline FollowBlend follow_blend(float weight, bool snap, float time, bool changes_pending)
{
    return {weight, snap, time, time * kCarryOnRate + kCarryOnDamping, changes_pending};
}

// A bone's new local rotation from its old one towards the normalised
// sample q: q itself at (nearly) full weight, otherwise the old rotation
// carried on by its last change, blended towards q by the follow share.
[[gnu::always_inline]] inline void follow_towards(AnimatorBone& bone, float follow_weight, const core::Quaternion& old,
                                                  Lanes q, const FollowBlend& follow)
{
    const float r = follow_weight * follow.weight;
    if (r > kFullWeight) {
        bone.local_rotation = to_quaternion(q);
        return;
    }
    const float l = follow_share(r, follow.snap, follow.time);
    Lanes carry = follow.changes_pending ? change_lanes(load_lanes(bone.delta_rotation), load_lanes(old))
                                         : load_lanes(bone.delta_rotation);
    carry[0] += carry[0] > 0.0f ? follow.damping : -follow.damping;
    carry = normalized(carry);
    Lanes predicted = multiply_lanes(load_lanes(old), carry);
    if (dot_lanes(predicted, q) < 0.0f)
        predicted = -predicted;
    bone.local_rotation = to_quaternion(normalized(predicted * splat(1.0f - l) + q * splat(l)));
}

}  // namespace

template <SkeletonAnimator::WeighingSamples kWeighing>
void SkeletonAnimator::blend_channel_bones(int32_t c, const SampleTimes& times, uint64_t left, FollowStep follow_step)
{
    // Held here: the bones' stores could otherwise be the channel's or the
    // animator's fields and make each bone read them again.
    const ChannelBlend blend = channel_blend(c, times);
    AnimatorBone* const bones = m_bones.data();
    const FollowBlend follow = follow_blend(blend.weight, blend.snap, blend.time, m_changes_pending);
    const uint64_t extra_mask = blend.extra_rotation_mask;
    const core::Quaternion* const extra_rotations = blend.extra_rotations;
    const FollowStep step = follow_step;  // a copy the bones' stores cannot reach
    for (; left != 0; left &= left - 1) {
        const auto b = static_cast<int32_t>(__builtin_ctzll(left));
        AnimatorBone& bone = bones[b];
        float follow_weight = 0.0f;
        if (!start_bone_step(bone, step, follow_weight))
            continue;
        const core::Quaternion old = bone.local_rotation;
        Lanes q = normalized(summed_samples<kWeighing>(blend, b));
        (void)turn_by_extra_rotation(q, b, extra_mask, extra_rotations);
        follow_towards(bone, follow_weight, old, q, follow);
        step_bone_delta(bone, old);
    }
}

inline void SkeletonAnimator::blend_bone(int32_t b, const DrivingChannels& driving, const core::Quaternion& old,
                                         const SampleTimes& times)
{
    if (b >= kDrivenBones || !((driving.driven >> b) & 1u))
        return;
    // Some channel owns the bone, so the walk stops at it.
    int32_t s = kAnimatorChannels - 1;
    while (!((driving.owned[s] >> b) & 1u))
        --s;
    const AnimChannel& channel = m_channels[static_cast<size_t>(s)];
    AnimatorBone& bone = m_bones[static_cast<size_t>(b)];
    const ChannelBlend blend = channel_blend(s, times);

    core::Vec3 root_target = b == 0 ? sample_root_target(channel, times.t[s][0]) : core::Vec3{};
    Lanes q = summed_samples(blend, b);
    if (b == channel.aligned_bone && bone.parent >= 0) {
        // Keeps the animation's model-space rotation whatever pose the other channel gave the parents.
        q = normalized(q);
        const Lanes parent_model = load_lanes(evaluated_model_rotation(bone.parent));
        q = multiply_lanes(conjugate_lanes(parent_model),
                           multiply_lanes(load_lanes(channel_model_rotation(s, bone.parent)), q));
    }
    q = normalized(q);
    if (turn_by_extra_rotation(q, b, blend.extra_rotation_mask, blend.extra_rotations) && b == 0)
        root_target += channel.root_offset;
    follow_towards(bone, bone.follow_weight, old, q,
                   follow_blend(blend.weight, blend.snap, blend.time, m_changes_pending));
    if (b == 0) {
        const float l = follow_share(bone.follow_weight * blend.weight, blend.snap, blend.time);
        root_translation = previous_root_translation * (1.0f - l) + root_target * l;
    }
}

inline void SkeletonAnimator::evaluate_bone(int32_t b, const DrivingChannels& driving, const SampleTimes& times,
                                            const FollowStep& follow_step)
{
    AnimatorBone& bone = m_bones[static_cast<size_t>(b)];
    float follow_weight = 0.0f;  // blend_bone reads the record's
    if (!start_bone_step(bone, follow_step, follow_weight))
        return;
    const core::Quaternion old = bone.local_rotation;
    blend_bone(b, driving, old, times);
    step_bone_delta(bone, old);
}

void SkeletonAnimator::evaluate_pose(const float* follow_step, bool compose_now)
{
    previous_root_translation = root_translation;
    for (AnimChannel& channel : m_channels)
        channel.sample_progress = !channel.looping && channel.progress >= 1.0f ? 1.0f : channel.progress;
    const DrivingChannels driving = driving_channels();
    const SampleTimes times = sample_times(driving);
    const FollowStep step = follow_step != nullptr ? follow_step_of(*follow_step) : FollowStep{};
    const uint64_t masked = bone_count() >= kDrivenBones ? ~uint64_t{0} : (uint64_t{1} << bone_count()) - 1;
    // The root, and any bone a channel aligns (whichever channel drives it).
    uint64_t in_order = masked & 1u;
    for (int32_t c = 0; c < kAnimatorChannels && c < channel_count(); ++c) {
        const int32_t aligned = m_channels[static_cast<size_t>(c)].aligned_bone;
        if (aligned >= 0 && aligned < kDrivenBones)
            in_order |= masked & (uint64_t{1} << aligned);
    }
    for (int32_t c = 0; c < kAnimatorChannels && c < channel_count(); ++c) {
        const uint64_t bones = driving.owned[c] & masked & ~in_order;
        if (bones == 0)
            continue;
        with_weighing(weighing_of(m_channels[static_cast<size_t>(c)]),
                      [&](auto weighing) { blend_channel_bones<decltype(weighing)::value>(c, times, bones, step); });
    }
    // The bones no channel drives keep their rotations.
    for (uint64_t left = masked & ~driving.driven & ~in_order; left != 0; left &= left - 1)
        evaluate_bone(static_cast<int32_t>(__builtin_ctzll(left)), driving, times, step);
    for (int32_t b = kDrivenBones; b < bone_count(); ++b)
        evaluate_bone(b, driving, times, step);
    for (uint64_t left = in_order; left != 0; left &= left - 1)
        evaluate_bone(static_cast<int32_t>(__builtin_ctzll(left)), driving, times, step);
    m_changes_pending = true;
    last_step = accumulated_time;
    accumulated_time = 0.0f;
    evaluated = true;
    // Composing reads only the rotations, the root translation and what
    // a writer composes before changing, so a later composition gives the
    // frames this one would have; one skipped for a newer evaluation was
    // read by nobody.
    m_frames_pending = true;
    if (compose_now)
        compose_pending_frames();
}

inline void SkeletonAnimator::compose_model_rotation(int32_t b)
{
    AnimatorBone& bone = m_bones[static_cast<size_t>(b)];
    if (bone.parent < 0) {
        bone.model_rotation = bone.local_rotation;
        return;
    }
    const core::Quaternion& parent = m_bones[static_cast<size_t>(bone.parent)].model_rotation;
    bone.model_rotation = bone.hand_posed
                              ? parent * bone.local_rotation
                              : to_quaternion(multiply_lanes(load_lanes(parent), load_lanes(bone.local_rotation)));
}

const core::Quaternion& SkeletonAnimator::evaluated_model_rotation(int32_t b)
{
    // The bones whose frames wait were all stepped in this evaluation (a
    // parent before its child): their model rotations follow from the root
    // down, the products the composition repeats later to the same bits.
    const AnimatorBone& bone = m_bones[static_cast<size_t>(b)];
    if (bone.frame_pending) {
        if (bone.parent >= 0)
            (void)evaluated_model_rotation(bone.parent);
        compose_model_rotation(b);
    }
    return bone.model_rotation;
}

void SkeletonAnimator::compose_pending_frames()
{
    m_frames_pending = false;
    for (int32_t b = 0; b < bone_count(); ++b)
        compose_bone_frames(b);
}

void SkeletonAnimator::compose_chain(int32_t b)
{
    if (!m_frames_pending)
        return;
    // A bone's frame reads only its parents' (composed first, parents come
    // first in a skeleton), so composing a chain gives the bits composing
    // every bone gives it.
    //
    // The chain is read from the skeleton, which every animator of it
    // shares and so stays in the cache, rather than parent by parent from
    // the bone records: those are cold when a frame's first reader comes
    // (a battle's agents read their weapon bone's frame each frame), and
    // each record's parent field waited for the one below it. Every record
    // of the chain is asked for at once, then walked as before.
    int32_t chain[kMaxSkeletonBones];
    int32_t length = 0;
    const std::vector<SkeletonBone>& skeleton_bones = m_skeleton->bones;
    for (int32_t k = b; k >= 0; k = skeleton_bones[static_cast<size_t>(k)].parent) {
        if (length == kMaxSkeletonBones) {
            compose_pending_frames();  // a chain longer than any skeleton read holds
            return;
        }
        chain[length++] = k;
    }
    for (int32_t i = 0; i < length; ++i)
        prefetch_bone_record(chain[i]);
    // The walk up stops at the first bone whose frames stand.
    int32_t pending = 0;
    while (pending < length && m_bones[static_cast<size_t>(chain[pending])].frame_pending)
        ++pending;
    while (pending > 0)
        compose_bone_frames(chain[--pending]);
}

bool SkeletonAnimator::capture_chain(int32_t b, BoneChainPose& pose) const
{
    // get_bone_frame would evaluate first, or finds the frames composed;
    // or a local origin may have moved off the skeleton's.
    if (!evaluated || physics_driven || !m_frames_pending || !m_rest_origins || b < 0 || b >= bone_count())
        return false;
    const std::vector<SkeletonBone>& skeleton_bones = m_skeleton->bones;
    int32_t length = 0;
    for (int32_t k = b; k >= 0; k = skeleton_bones[static_cast<size_t>(k)].parent) {
        const AnimatorBone& bone = m_bones[static_cast<size_t>(k)];
        // What compose_bone reads and compose_bone_chain does not: a
        // standing frame, a hand-posed frame, a turn.
        if (length == BoneChainPose::kMaxBones || !bone.frame_pending || bone.hand_posed || bone.override_on)
            return false;
        pose.rotations[length++] = bone.local_rotation;
    }
    pose.skeleton = m_skeleton;
    pose.bone = b;
    pose.length = length;
    pose.root_translation = root_translation;
    return true;
}

core::Position compose_bone_chain(const BoneChainPose& pose)
{
    // The chain from the root down, as compose_chain composes it (a root
    // without a parent is placed by its local frame alone).
    const std::vector<SkeletonBone>& skeleton_bones = pose.skeleton->bones;
    int32_t chain[BoneChainPose::kMaxBones];
    int32_t k = pose.bone;
    for (int32_t i = 0; i < pose.length; ++i, k = skeleton_bones[static_cast<size_t>(k)].parent)
        chain[i] = k;
    core::Position model;
    for (int32_t i = pose.length - 1; i >= 0; --i) {
        const int32_t b = chain[i];
        const SkeletonBone& rest = skeleton_bones[static_cast<size_t>(b)];
        const FrameLanes frame = bone_local_lanes(b, pose.rotations[i], rest.local_frame.origin, pose.root_translation);
        if (rest.parent >= 0) {
            const core::Position parent = model;
            compose_frames(model, parent, frame);
        } else {
            store_frame(model, frame);
        }
    }
    return model;
}

inline void SkeletonAnimator::compose_bone_frames(int32_t b)
{
    AnimatorBone& bone = m_bones[static_cast<size_t>(b)];
    if (!bone.frame_pending)
        return;
    bone.frame_pending = false;
    compose_model_rotation(b);
    if (!bone.hand_posed)
        compose_bone(b);
    else if (bone.parent >= 0)
        bone.model_frame = m_bones[static_cast<size_t>(bone.parent)].model_frame.transform_to_global(bone.local_frame);
    else
        bone.model_frame = bone.local_frame;
    bone.skinning_stale = true;
}

inline void SkeletonAnimator::compose_bone(int32_t b)
{
    AnimatorBone& bone = m_bones[static_cast<size_t>(b)];
    // The local frame is built in lanes and composed from them: read back
    // from the record just after its stores, it would wait for them.
    const FrameLanes frame = bone_local_lanes(b, bone.local_rotation,
                                              b == 0 ? bone.skeleton_bone->local_frame.origin : bone.local_frame.origin,
                                              root_translation);
    store_frame(bone.local_frame, frame);
    if (bone.parent >= 0)
        compose_frames(bone.model_frame, m_bones[static_cast<size_t>(bone.parent)].model_frame, frame);
    else
        store_frame(bone.model_frame, frame);
    if (bone.override_on) {
        const core::Position turned = bone.override_rotation.multiply(bone.model_frame);
        bone.model_frame.s = turned.s;
        bone.model_frame.f = turned.f;
        bone.model_frame.u = turned.u;
    }
}

void SkeletonAnimator::compute_world_frames()
{
    // Local frames an evaluation left to compose are read here as composed.
    compose_model_frames();
    for (AnimatorBone& bone : m_bones) {
        if (bone.parent >= 0)
            bone.model_frame = m_bones[static_cast<size_t>(bone.parent)].model_frame.transform_to_global(
                bone.local_frame);
        else
            bone.model_frame = bone.local_frame;
        bone.skinning_stale = true;
    }
    evaluated = true;
    accumulated_time = 0.0f;
}

core::Position SkeletonAnimator::sample_bone_frame(const AnimRange& range, int32_t b, float progress) const
{
    core::Position result;
    if (b < 0 || b >= bone_count())
        return result;
    const float t = range.frame_at(progress);
    for (int32_t bone_index = b; bone_index >= 0; bone_index = m_bones[static_cast<size_t>(bone_index)].parent) {
        const AnimatorBone& bone = m_bones[static_cast<size_t>(bone_index)];
        core::Quaternion q;
        if (const AnimTrack* track = track_of(range.anim, bone_index)) {
            int32_t index = 0;
            float f = 0.0f;
            find_key_interval_cached(track->frames, t, index, f);
            q = blend_keys(track->rotations[static_cast<size_t>(index)],
                           track->rotations[static_cast<size_t>(upper_key_of(track->frames, index))], f);
        }
        core::Position frame = q.to_rotation().to_position();
        if (bone_index == 0) {
            core::Vec3 translation;
            if (range.anim != nullptr && !range.anim->root.frames.empty()) {
                int32_t lower = 0;
                int32_t upper = 0;
                float f = 0.0f;
                find_key_interval(range.anim->root.frames, t, lower, upper, f);
                const core::Vec3& a = range.anim->root.translations[static_cast<size_t>(lower)];
                const core::Vec3& c = range.anim->root.translations[static_cast<size_t>(upper)];
                translation = a * (1.0f - f) + c * f;
            }
            const core::Vec4& rest = bone.skeleton_bone->local_frame.origin;
            frame.origin = core::Vec4{rest.x + translation.x, rest.y + translation.y, rest.z + translation.z, 0.0f};
        } else {
            // The chain composes local frames, so each bone brings its local rest offset.
            frame.origin = bone.local_frame.origin;
        }
        result = frame.transform_to_global(result);
    }
    return result;
}

void SkeletonAnimator::compose_pending_changes()
{
    m_changes_pending = false;
    for (AnimatorBone& bone : m_bones) {
        // A bone posed by hand stepped to no change, which its step wrote.
        if (!bone.hand_posed)
            bone.delta_rotation = to_quaternion(
                change_lanes(load_lanes(bone.delta_rotation), load_lanes(bone.local_rotation)));
    }
}

void SkeletonAnimator::compute_handoff_velocities()
{
    compose_changes();
    const float k = last_step > 0.0f ? 1.0f / last_step : 0.0f;
    for (AnimatorBone& bone : m_bones) {
        const core::AxisAngle turn = bone.delta_rotation.to_axis_angle();
        bone.angular_velocity = turn.axis.normalized() * (turn.angle * k);
    }
    root_velocity = (root_translation - previous_root_translation) * k;
}

}  // namespace zyn::resources
