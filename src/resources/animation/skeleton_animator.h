#pragma once
// SkeletonAnimator: the live pose of one skinned object (an agent, a horse,
// a corpse). Each frame it advances its two channels, samples and blends
// their animations into local bone rotations through a smoothing filter,
// composes the model-space bone frames and skins its meshes on the
// processor where the shader cannot. A ragdoll drives it instead by
// writing local frames (physics driven); a corpse freezes it.
//
// An update steps only what the next frame's blend reads (the local
// rotations, their change and the root translation); the model rotations
// and the local and model frames are composed from them on the first read
// after it. In a large battle most skeletons are updated every frame but
// read in few, and composing every frame wrote two more cache lines per
// bone for nobody. Every way to the frames (bone, get_bone_frame,
// skinning, submission, the attachments' step) composes first, and every
// writer of what the composition reads (a hand pose, an override, a
// ragdoll's local frames) composes before it writes, so a reader sees the
// bits an update composing at once gave.
//
// The change of each bone's rotation over an update waits in the same way:
// only the next update's smoothing reads it, for the bones it does not
// take straight to their samples (most bones at full weight are), so an
// update keeps each bone's rotation from before it in the change's field
// and the change (conj(before) × after) is worked out by the smoothing that
// reads it, or for every bone by the first reader through bone() or the
// hand-over velocities; every writer of a rotation goes through those first.
//
// With [Threads] bThreadedSkeletalAnimation, update becomes a task-pool
// job that touches this animator alone; the caller joins the batch before
// anything reads bone frames.
//
// Files: skeleton_animator.cpp (life, channels, update, attachments),
// skeleton_animator_pose.cpp (sampling and evaluation),
// skeleton_skinning.cpp (skin matrices, CPU skinning, submission),
// bone_attachments.cpp (per-bone lists and levels of detail).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/math/position.h"
#include "core/math/vec3.h"
#include "resources/animation/anim_channel.h"
#include "resources/animation/animator_bone.h"
#include "resources/animation/bone_chain_pose.h"
#include "resources/animation/pose_lanes.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"

namespace zyn::core {
class Light;
}

namespace zyn::resources {

class MeshParticleSystem;
class MetaMesh;
class Mesh;
class RenderView;
struct AnimRange;

// Attachments collect_attachments lists at most.
constexpr int32_t kMaxListedAttachments = 32;

class SkeletonAnimator {
public:
    explicit SkeletonAnimator(int32_t owner = 0);
    ~SkeletonAnimator();  // clears the attachments
    SkeletonAnimator(const SkeletonAnimator&) = delete;
    SkeletonAnimator& operator=(const SkeletonAnimator&) = delete;

    // Bone records from the skeleton in its rest pose.
    void bind_skeleton(const Skeleton& skeleton);
    // Exactly two channels at their reset values.
    void create_channels();
    // Weight 0, target 1, progress 0, no extra rotations, no root offset.
    void reset_channel(int32_t c);

    // One frame: advances the channels (unless physics driven) and, once
    // time has passed, evaluates the pose and steps the attachments. Not
    // inline and threaded: stores the arguments and submits itself to the task pool.
    void update(float dt, const core::Position& frame, const core::Vec3& camera_position, bool run_inline);
    void advance_channels(float dt);
    // Evaluates the pose and composes its frames at once.
    void evaluate() { evaluate_pose(nullptr, true); }
    // Composes the frames the last evaluation left to the first reader; nothing when they stand.
    void compose_model_frames()
    {
        if (m_frames_pending)
            compose_pending_frames();
    }
    // Turns bone b's model frame rows by the rows of `turn` from the next
    // evaluation on; the frames already evaluated keep the turn they had.
    void set_bone_override(int32_t b, const core::Position& turn);
    // Inline: most calls find no turn on the bone and change nothing, and
    // learn it from the animator's own record, without reaching the bone's.
    void clear_bone_override(int32_t b)
    {
        if (b < 0 || b >= bone_count() || !may_have_override(b))
            return;
        if (m_bones[static_cast<size_t>(b)].override_on)
            drop_bone_override(b);
        else
            forget_possible_override(b);  // a writer reached it and left it unturned
    }
    // The lines of this record that prefetch_pose and an update read first.
    // Inline, like prefetch_pose: an out-of-line function that only
    // prefetches counts as pure to the optimiser, which drops its calls.
    [[gnu::always_inline]] void prefetch_record() const
    {
        __builtin_prefetch(&frozen);
        __builtin_prefetch(&m_bones);
        __builtin_prefetch(&m_channels);
    }
    // Asks for the channels and the bones' pose lines the next update reads
    // (nothing for a frozen animator, which is not updated). A caller that
    // updates many animators asks for the next one's while it updates this
    // one, so that its bones arrive during that work rather than one miss at
    // a time.
    [[gnu::always_inline]] void prefetch_pose() const
    {
        if (frozen)
            return;
        constexpr size_t kLine = 64;
        const char* channels = reinterpret_cast<const char*>(m_channels.data());
        for (size_t offset = 0; offset < m_channels.size() * sizeof(AnimChannel); offset += kLine)
            __builtin_prefetch(channels + offset);
        for (const AnimatorBone& bone : m_bones) {
            const char* start = reinterpret_cast<const char*>(&bone);
            for (size_t offset = 0; offset < kAnimatorBoneStepBytes; offset += kLine)
                __builtin_prefetch(start + offset, 1);
        }
    }
    // Asks for what capture_chain(b) reads: the first line of the records
    // of b and its parents, while the last evaluation's frames wait. A
    // caller that takes the pose later in its step asks at its start, so
    // that the records arrive during the work between. Nothing is changed.
    // The chain comes from the skeleton, which its animators share.
    [[gnu::always_inline]] void prefetch_chain_pose(int32_t b) const
    {
        if (!m_frames_pending || b < 0 || b >= bone_count())
            return;
        const std::vector<SkeletonBone>& bones = m_skeleton->bones;
        for (int32_t k = b, length = 0; k >= 0 && length < kMaxSkeletonBones;
             k = bones[static_cast<size_t>(k)].parent, ++length)
            __builtin_prefetch(&m_bones[static_cast<size_t>(k)]);
    }
    // Copies into `pose` what get_bone_frame(b) would compose now, when the
    // whole chain of b waits on the last evaluation and the animation alone
    // posed it (no turn set on a bone, none posed by hand, no local frame
    // written from outside); false, with `pose` of no use, when not (the
    // frame stands, a read would evaluate first, or the chain is unusual):
    // get_bone_frame is then the way. Nothing of the animator is changed.
    [[nodiscard]] bool capture_chain(int32_t b, BoneChainPose& pose) const;
    // Composes the model frames from the local frames as they stand (physics driven).
    void compute_world_frames();
    // The model frame of bone b, evaluated first when stale.
    const core::Position& get_bone_frame(int32_t b);
    // Puts bone b at a model frame by hand (a corpse's weapon laid on the
    // ground): its local frame follows from its parent's and later
    // evaluations keep it; the bones below it move along.
    void pose_bone_by_hand(int32_t b, const core::Position& model_frame);

    // Sample j of channel c at bone b, not normalised.
    [[nodiscard]] core::Quaternion sample_channel_rotation(int32_t c, int32_t b, int32_t j);
    // Bone b's model-space rotation in channel c's animation alone.
    [[nodiscard]] core::Quaternion channel_model_rotation(int32_t c, int32_t b);
    // Where bone b is, in model space, at a progress of the range; the pose is untouched.
    [[nodiscard]] core::Position sample_bone_frame(const AnimRange& range, int32_t b, float progress) const;

    // Evaluates once more, skins every whole-body mesh and stops for good.
    void freeze_pose();
    // Angular velocities per bone and the root velocity of the last evaluation.
    void compute_handoff_velocities();

    void submit_attached_meshes(float screen_size, RenderView& view, const core::Position& frame);
    void skin_mesh(Mesh& mesh);
    void skin_meta_mesh(MetaMesh& meta_mesh);
    void load_pending_textures();

    // Attachments; the animator owns what is attached.
    void add_whole_body_mesh(std::unique_ptr<MetaMesh> meta_mesh);
    void attach_to_bone(int32_t b, std::unique_ptr<MetaMesh> meta_mesh);
    void attach_to_bone_at(int32_t b, std::unique_ptr<MetaMesh> meta_mesh, const core::Position& frame);
    // Detaches it first wherever it is.
    void reattach_to_bone_at(int32_t b, MetaMesh* meta_mesh, const core::Position& frame);
    // The caller takes it back; null when it is not attached.
    std::unique_ptr<MetaMesh> detach_from_bones(MetaMesh* meta_mesh);
    [[nodiscard]] bool is_attached_to_bone(int32_t b, const MetaMesh* meta_mesh) const;
    // The whole-body meshes, then each bone's attachments; at most 32.
    void collect_attachments(MetaMesh** out, int32_t& count) const;
    void clear_attachments();
    void set_color(uint32_t argb);
    void set_alpha(uint32_t alpha);

    // On the first mesh of level 0 of bone b's first attachment.
    void add_bone_particle_system(int32_t b, std::unique_ptr<MeshParticleSystem> system);
    void set_bone_light(int32_t b, std::unique_ptr<struct MeshLight> light);
    [[nodiscard]] MeshParticleSystem* find_bone_particle_system(int32_t b, int32_t kind_id) const;

    [[nodiscard]] int32_t bone_count() const { return static_cast<int32_t>(m_bones.size()); }
    // A bone record whose frames are composed: whoever reads or writes them
    // through here sees (or replaces) those of the last evaluation.
    [[nodiscard]] AnimatorBone& bone(int32_t b)
    {
        compose_model_frames();
        compose_changes();
        note_possible_override(b);                                     // the writer may turn the bone
        m_rest_origins = false;                                        // or move its local frame
        m_follow_rate_bound = std::numeric_limits<float>::infinity();  // or set its follow rate
        return m_bones[static_cast<size_t>(b)];
    }
    // The writers of a bone's step fields, which no composition reads: they
    // leave the frames waiting as they are.
    void set_follow_rate(int32_t b, float rate)
    {
        m_bones[static_cast<size_t>(b)].follow_rate = rate;
        if (!(std::abs(rate) <= m_follow_rate_bound))
            m_follow_rate_bound = std::abs(rate);  // NaN too, which no step's test passes
    }
    // Channel c's searches on bone b start afresh.
    void forget_cached_keys(int32_t b, int32_t c)
    {
        for (int32_t& key : m_bones[static_cast<size_t>(b)].cached_key[c])
            key = kNoCachedKey;
    }
    // The frames are a cache of the pose: composing them through a const
    // view changes nothing a reader can tell (animators are never defined const).
    [[nodiscard]] const AnimatorBone& bone(int32_t b) const
    {
        const_cast<SkeletonAnimator&>(*this).compose_model_frames();
        const_cast<SkeletonAnimator&>(*this).compose_changes();
        return m_bones[static_cast<size_t>(b)];
    }
    [[nodiscard]] AnimChannel& channel(int32_t c) { return m_channels[static_cast<size_t>(c)]; }
    [[nodiscard]] const AnimChannel& channel(int32_t c) const { return m_channels[static_cast<size_t>(c)]; }
    [[nodiscard]] int32_t channel_count() const { return static_cast<int32_t>(m_channels.size()); }
    [[nodiscard]] const Skeleton* skeleton() const { return m_skeleton; }
    [[nodiscard]] const std::vector<std::unique_ptr<MetaMesh>>& whole_body_meshes() const { return m_whole_body; }

    core::Vec3 root_translation;
    core::Vec3 previous_root_translation;
    int32_t root_key_cache = 0;
    bool evaluated = false;
    float accumulated_time = 100.0f;  // seconds since the last evaluation
    float last_step = 0.0f;           // accumulated time the last evaluation consumed
    bool frozen = false;
    bool physics_driven = false;  // local frames are written from outside
    int32_t owner = 0;
    core::Vec3 root_velocity;

private:
    // Asks for what composing bone k's frames reads and writes: the record's
    // first line and the two lines of composed frames after it.
    [[gnu::always_inline]] void prefetch_bone_record(int32_t k) const
    {
        constexpr size_t kLine = 64;
        const char* record = reinterpret_cast<const char*>(&m_bones[static_cast<size_t>(k)]);
        __builtin_prefetch(record, 1);
        __builtin_prefetch(record + kAnimatorBoneStepBytes, 1);
        __builtin_prefetch(record + kAnimatorBoneStepBytes + kLine, 1);
    }
    static void run_pending_update(void* animator);
    void update_inline(float dt, const core::Position& frame, const core::Vec3& camera_position);
    // The attachments' particle systems and vertex animations; notes the
    // attachments idle at work_count when none had any.
    void step_attachments(float dt, const core::Position& frame, const core::Vec3& camera_position,
                          uint64_t work_count);
    // The frame time each channel's samples take in this evaluation, and
    // the key interval (lower key and factor) of that time on each set of
    // key frames the tracks of the channel's animation share.
    // Each channel's tracks and the sets they are on are read here, once an
    // evaluation, rather than through the channel and its animation for
    // every sample of every bone. The upper key of a shared interval is the
    // same for every track on the set, whose key frames are the set's.
    // Only the entries of channels and sets that exist are written.
    // An interval's two shares come splatted, as its blend of two keys
    // multiplies them, and its keys as the byte offsets of their rotations
    // in a track: each bone on the set reads them as they stand.
    struct SharedInterval {
        Lanes lower_share;   // 1 − factor in every lane
        Lanes upper_share;   // the factor in every lane
        size_t lower_bytes;  // the lower key × sizeof(core::Quaternion)
        size_t upper_bytes;  // the upper key's
    };
    struct SampleTimes {
        float t[kAnimatorChannels][kChannelSamples];
        SharedInterval shared[kAnimatorChannels][kChannelSamples][kSharedFrameSets];
        const AnimTrack* tracks[kAnimatorChannels];   // the animation's; null without one
        const int8_t* track_sets[kAnimatorChannels];  // SkeletonAnim::masked_bone_blend_sets, or its kNoMaskedBlendSets
    };
    struct DrivingChannels;
    [[nodiscard]] SampleTimes sample_times(const DrivingChannels& driving);
    // Sample j of channel c (below kAnimatorChannels) at bone b at frame time t, as (w, x, y, z) lanes.
    [[nodiscard]] Lanes sample_rotation_at(int32_t c, int32_t b, int32_t j, float t);
    // Steps the channels' progress and weights; returns the step of the
    // bones' follow weights, which step_follow_weight takes.
    float advance_channel_weights(float dt);
    // The follow weights' step of one evaluation: none, or `step`, whose
    // product with every bone's follow rate is finite when full_stays_full
    // (never without a step).
    struct FollowStep {
        bool stepping = false;
        float step = 0.0f;
        bool full_stays_full = false;
    };
    [[nodiscard]] FollowStep follow_step_of(float step) const
    {
        // |rate × step| is at most bound × |step|, rounded alike.
        return {true, step, std::abs(m_follow_rate_bound * step) <= std::numeric_limits<float>::max()};
    }
    // The bone's follow weight stepped; returns it.
    [[gnu::always_inline]] static float step_follow_weight(AnimatorBone& bone, const FollowStep& follow)
    {
        // A full weight stays full while rate × step is finite: 1 + that × (1 − 1)
        // is 1 again, so most bones, which rest at full weight, skip the clamp.
        const float weight = bone.follow_weight;
        if (weight == 1.0f &&
            (follow.full_stays_full || std::abs(bone.follow_rate * follow.step) <= std::numeric_limits<float>::max()))
            return 1.0f;
        bone.follow_weight = std::clamp(weight + bone.follow_rate * follow.step * (1.0f - weight), 0.0f, 1.0f);
        return bone.follow_weight;
    }
    void step_follow_weights(float follow_step);
    // The evaluation; with a follow step, each bone's follow weight steps
    // first, as advance_channels would have done just before. Composing
    // now, the frames are composed once every bone has stepped; otherwise
    // they wait for their first reader.
    //
    // The bones step channel by channel, not in bone order: a bone's step
    // reads only its own record, the channel and the animation (a key
    // cache's index never changes what a search finds), so any order gives
    // the same bits, and a pass over the bones of one channel reads what the
    // channel gives them once. Only the bones whose step reads more wait for
    // a last pass in bone order: the root (it moves the root translation)
    // and the channels' aligned bones (they read their parents' rotations of
    // this evaluation, which the passes before have all stepped).
    void evaluate_pose(const float* follow_step, bool compose_now);
    // The per-bone steps below are inlined into the walks over the bones
    // (all in skeleton_animator_pose.cpp): as calls, every evaluation paid
    // for each of them on every bone (the blend's call alone, with its
    // saved registers, cost as much as choosing the bone's channel).
    // The channel that drives each bone: the last one with weight whose
    // mask holds the bone. The masks cover 64 bones, so one pass over the
    // channels finds it for all of them and a bone only looks its bit up.
    struct DrivingChannels {
        uint64_t driven = 0;                     // bones some channel drives
        uint64_t owned[kAnimatorChannels] = {};  // those each channel drives, disjoint
    };
    [[nodiscard]] DrivingChannels driving_channels() const;
    // Which of a channel's two samples weigh in its bones' sums.
    enum class WeighingSamples : uint8_t { none, first, second, both };
    template <WeighingSamples kWeighing>
    using Weighing = std::integral_constant<WeighingSamples, kWeighing>;
    // Calls `work` with the weighing as a Weighing, a constant the loops it picks need not test.
    template <class Work>
    static decltype(auto) with_weighing(WeighingSamples weighing, Work&& work);
    // What one channel gives every bone it drives in this evaluation, read
    // once for a pass over them (skeleton_animator_pose.cpp).
    struct ChannelBlend;
    [[nodiscard]] static WeighingSamples weighing_of(const AnimChannel& channel);
    [[nodiscard, gnu::always_inline]] inline ChannelBlend channel_blend(int32_t c, const SampleTimes& times) const;
    // Bone b's samples of the blend's channel summed by their weights, not normalised.
    template <WeighingSamples kWeighing>
    [[nodiscard, gnu::always_inline]] inline Lanes summed_samples(const ChannelBlend& blend, int32_t b);
    [[nodiscard]] Lanes summed_samples(const ChannelBlend& blend, int32_t b);
    // The steps of `bones`, all driven by channel c (whose weighing_of is
    // kWeighing) and none the root or an aligned bone, each blended towards
    // its samples.
    template <WeighingSamples kWeighing>
    void blend_channel_bones(int32_t c, const SampleTimes& times, uint64_t bones, FollowStep follow_step);
    // Bone b's whole step: its follow weight, its blend by the channel that
    // drives it (none leaves its rotation) and its change.
    [[gnu::always_inline]] inline void evaluate_bone(int32_t b, const DrivingChannels& driving,
                                                     const SampleTimes& times, const FollowStep& follow_step);
    // One bone's blend of its channel's summed samples into its local
    // rotation; a bone no channel drives keeps its rotation.
    [[gnu::always_inline]] inline void blend_bone(int32_t b, const DrivingChannels& driving,
                                                  const core::Quaternion& old, const SampleTimes& times);
    // What every bone's step does first: its follow weight (with a step),
    // left in follow_weight, and its mark; false for a bone posed from
    // outside, which only its parent carries along and which so has no change.
    [[gnu::always_inline]] static bool start_bone_step(AnimatorBone& bone, const FollowStep& follow_step,
                                                       float& follow_weight)
    {
        // Only this bone's blend reads its follow weight. A weight of 1
        // (which has no other bits) that the step leaves full is kept at
        // one integer comparison.
        const float weight = bone.follow_weight;
        if (follow_step.full_stays_full && std::bit_cast<uint32_t>(weight) == std::bit_cast<uint32_t>(1.0f))
            follow_weight = 1.0f;
        else
            follow_weight = follow_step.stepping ? step_follow_weight(bone, follow_step) : weight;
        bone.frame_pending = true;
        if (!bone.hand_posed)
            return true;
        bone.delta_rotation = core::Quaternion{};
        return false;
    }
    // What the next evaluation's blend reads of the change since `old`:
    // `old` itself, from which and the bone's rotation change_lanes works
    // the change out when it is read.
    [[gnu::always_inline]] static void step_bone_delta(AnimatorBone& bone, const core::Quaternion& old)
    {
        bone.delta_rotation = old;
    }
    // Works the changes of the last evaluation out of the rotations it
    // kept; nothing when they stand.
    void compose_changes()
    {
        if (m_changes_pending)
            compose_pending_changes();
    }
    void compose_pending_changes();
    // Bone b's model rotation from its parent's, composed with its frames.
    [[gnu::always_inline]] inline void compose_model_rotation(int32_t b);
    // Bone b's model rotation in the evaluation under way, worked out along
    // its chain when its composition waits (an aligned bone's blend reads
    // its parent's).
    const core::Quaternion& evaluated_model_rotation(int32_t b);
    // The local and model frames of bone b from its rotation, parents first.
    [[gnu::always_inline]] inline void compose_bone(int32_t b);
    // Composes bone b's frames when they wait, and so marks them.
    [[gnu::always_inline]] inline void compose_bone_frames(int32_t b);
    void compose_pending_frames();
    // Takes the turn off bone b, which has one: the frames already evaluated keep it.
    void drop_bone_override(int32_t b);
    // Composes what bone b's model frame needs: the frames of it and its
    // parents that wait. The others wait on for their own readers.
    void compose_chain(int32_t b);
    [[nodiscard]] core::Vec3 sample_root_target(const AnimChannel& channel, float t);
    MetaMesh* first_attachment(int32_t b) const;
    // Lists the bones that carry attachments, in bone order, after the lists changed.
    void index_attached_bones();

    // The bones (of the first 64) whose override may be on: every bone a
    // turn was set on, or a writer reached, since its override was last
    // dropped. A bone outside it has none; the bones past 64 are looked at.
    [[nodiscard]] bool may_have_override(int32_t b) const
    {
        return b >= kOverrideBitCount || ((m_override_bits >> b) & 1u) != 0;
    }
    void note_possible_override(int32_t b)
    {
        if (b >= 0 && b < kOverrideBitCount)
            m_override_bits |= uint64_t{1} << b;
    }
    void forget_possible_override(int32_t b)
    {
        if (b < kOverrideBitCount)
            m_override_bits &= ~(uint64_t{1} << b);
    }
    static constexpr int32_t kOverrideBitCount = 64;

    std::vector<AnimatorBone> m_bones;
    uint64_t m_override_bits = 0;
    // The last evaluation's frames are not composed yet.
    bool m_frames_pending = false;
    // The bones' delta_rotation fields hold their rotations before the last
    // evaluation (but for the bones posed by hand, whose change stands).
    bool m_changes_pending = false;
    // No bone's follow rate is larger in size (+inf, or NaN, when one may be).
    float m_follow_rate_bound = AnimatorBone{}.follow_rate;
    // Every bone's local origin is still its skeleton's rest origin: no
    // writer has reached the local frames (a ragdoll, a hand pose), so a
    // copied chain finds the origins in the skeleton.
    bool m_rest_origins = true;
    const Skeleton* m_skeleton = nullptr;
    std::vector<std::unique_ptr<MetaMesh>> m_whole_body;
    std::vector<std::unique_ptr<MetaMesh>> m_attached;  // what the bone lists point at
    std::vector<int32_t> m_attached_bones;              // bones whose lists are not empty, ascending
    // The count of mesh_step_work_added at which the last step of the
    // attachments (whole-body ones too) found nothing to do; while the count
    // stays there and no attachment joins, a step would do nothing again.
    static constexpr uint64_t kAttachmentsBusy = ~uint64_t{0};
    uint64_t m_attachments_idle_at = kAttachmentsBusy;
    std::vector<AnimChannel> m_channels;
    // Where each (channel, sample)'s search on each shared set of key frames starts.
    int32_t m_shared_key[kAnimatorChannels][kChannelSamples][kSharedFrameSets];
    // The arguments of a pending task-pool update.
    float m_pending_dt = 0.0f;
    core::Position m_pending_frame;
    core::Vec3 m_pending_camera;
};

}  // namespace zyn::resources
