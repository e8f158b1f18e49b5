// The skeleton evaluation's hot loop works on four-float lanes, caches keys
// and skips the key search while a sample stays in its interval. These tests
// hold it to the plain form, bit for bit: the lane operations against the
// core math they stand for, and whole evaluations over many frames against
// a reference written step by step with core::Quaternion and core::Position
// and an uncached key search.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "resources/animation/anim_range.h"
#include "resources/animation/key_interval.h"
#include "resources/animation/pose_lanes.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

bool same_bits(const core::Quaternion& a, const core::Quaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_bits(const core::Vec3& a, const core::Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_bits(const core::Position& a, const core::Position& b)
{
    // A row's w carries no meaning (core/math/vec4.h); x, y and z must match.
    for (const auto& [p, q] :
         {std::pair{a.s, b.s}, std::pair{a.f, b.f}, std::pair{a.u, b.u}, std::pair{a.origin, b.origin}}) {
        if (!same_bits(p.to_vec3(), q.to_vec3()))
            return false;
    }
    return true;
}

TEST(PoseLanesTest, LaneOperationsGiveTheBitsOfThePlainForm)
{
    // Signed zeros, exact and inexact values, small and large magnitudes.
    const std::vector<core::Quaternion> values = {
        {1.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, -0.0f, 0.0f, -0.0f},
        {-0.5f, 0.5f, -0.5f, 0.5f},
        {0.70710678f, 0.0f, 0.70710678f, -0.0f},
        {0.3f, -0.1f, 0.7f, 0.2f},
        {-1e-20f, 3e7f, -2.5f, 1e-3f},
        {0.123456f, -0.987654f, 0.333333f, -0.777777f},
        {1e30f, -1e-30f, 7.0f, -7.0f},
    };
    for (const core::Quaternion& a : values) {
        // The rows picked lane by lane keep a −0 and leave +0 in each row's w.
        FrameLanes rows{};
        set_rotation_rows(rows, a);
        core::Position lanes_rows;
        store_frame(lanes_rows, rows);
        EXPECT_TRUE(same_bits(lanes_rows, a.to_rotation().to_position()));
        for (const Lanes row : {rows.s, rows.f, rows.u})
            EXPECT_EQ(std::signbit(row[3]) || row[3] != 0.0f, false);
        for (const core::Quaternion& b : values) {
            EXPECT_TRUE(same_bits(to_quaternion(multiply_lanes(load_lanes(a), load_lanes(b))), a * b));
            EXPECT_TRUE(same_bits(to_quaternion(conjugate_lanes(load_lanes(a))), a.conjugate()));
            const float lanes_dot = dot_lanes(load_lanes(a), load_lanes(b));
            const float plain_dot = a.dot(b);
            EXPECT_EQ(std::memcmp(&lanes_dot, &plain_dot, sizeof lanes_dot), 0);

            core::Position parent = a.to_rotation().to_position();
            parent.origin = {b.w, b.x, b.y, 0.0f};
            core::Position child = b.to_rotation().to_position();
            child.origin = {a.x, a.z, a.w, 0.0f};
            core::Position composed;
            compose_frames(composed, parent, child);
            EXPECT_TRUE(same_bits(composed, parent.transform_to_global(child)));
        }
    }
}

TEST(PoseLanesTest, TheKeptIntervalIsTheOneTheFullSearchGives)
{
    const std::vector<int32_t> frames = {0, 4, 4, 9, 20, 21};
    // Times inside, on and between keys, outside the track, and not a number.
    for (const float t : {-3.0f, 0.0f, 1.5f, 4.0f, 5.0f, 8.999f, 9.0f, 20.5f, 21.0f, 30.0f, NAN}) {
        for (int32_t remembered = -1000; remembered <= 6; remembered += remembered < -1 ? 999 : 1) {
            int32_t kept = remembered;
            int32_t searched = remembered;
            float kept_factor = -7.0f;
            float searched_factor = -7.0f;
            find_key_interval_kept(frames, t, kept, kept_factor);
            find_key_interval_cached(frames, t, searched, searched_factor);
            EXPECT_EQ(kept, searched) << "t " << t << " remembered " << remembered;
            EXPECT_EQ(std::memcmp(&kept_factor, &searched_factor, sizeof kept_factor), 0) << "t " << t;
            // Whatever was remembered, the answer is the fresh search's: an
            // index left by another animation does no harm, and one search
            // may serve every track on the same frames.
            int32_t fresh = kNoCachedKey;
            float fresh_factor = -7.0f;
            find_key_interval_cached(frames, t, fresh, fresh_factor);
            EXPECT_EQ(kept, fresh) << "t " << t << " remembered " << remembered;
            EXPECT_EQ(std::memcmp(&kept_factor, &fresh_factor, sizeof kept_factor), 0) << "t " << t;
        }
    }
}

// A pelvis with two legs and a spine, and two animations whose keys fall on
// different frames, so the samples cross intervals at different times.
const char* const kBody = R"(
skeleton skel_body
  bone -1 pelvis 0  1 0 0  0 1 0  0 0 1  0 0 1
  bone 0 leg.L 0  1 0 0  0 1 0  0 0 1  -0.2 0 -0.1
  bone 1 foot.L 0  1 0 0  0 1 0  0 0 1  0 0 -0.8
  bone 0 leg.R 0  1 0 0  0 1 0  0 0 1  0.2 0 -0.1
  bone 0 spine 0  1 0 0  0 1 0  0 0 1  0 0 0.3
  bone 4 head 0  1 0 0  0 1 0  0 0 1  0 0.05 0.5
end
skeleton_anim anim_walk
  track
  rotation 0  0 0 0.1 0.99498744
  rotation 5  0 0 -0.1 0.99498744
  rotation 10  0 0 0.1 0.99498744
  track
  rotation 0  0.3 0 0 0.95393920
  rotation 5  -0.3 0 0 0.95393920
  rotation 10  0.3 0 0 0.95393920
  track
  rotation 0  0.1 0.1 0 0.98994949
  rotation 10  -0.1 0 0.1 0.98994949
  track
  rotation 0  -0.3 0 0 0.95393920
  rotation 5  0.3 0 0 0.95393920
  rotation 10  -0.3 0 0 0.95393920
  track
  rotation 0  0 0.05 0 0.99874922
  rotation 10  0 -0.05 0 0.99874922
  track
  rotation 0  0 0 0 1
  rotation 3  0 0 0.2 0.97979590
  rotation 7  0 0 -0.2 0.97979590
  rotation 10  0 0 0 1
  root 0  0 0 0
  root 5  0 0.4 0.05
  root 10  0 0.8 0
end
skeleton_anim anim_strike
  track
  rotation 0  0 0 0 1
  rotation 12  0 0 0.6 0.8
  track
  rotation 0  0 0 0 1
  track
  rotation 0  0 0 0 1
  track
  rotation 0  0 0 0 1
  track
  rotation 0  0.2 0 0 0.97979590
  rotation 4  -0.5 0.1 0 0.86023253
  rotation 12  -0.8 0 0.2 0.56568542
  track
  rotation 0  0 0 0 1
  rotation 6  0 0.7 0 0.71414284
  rotation 12  0 0 0 1
  root 0  0 0 0
  root 12  0.1 -0.2 0
end
skeleton_anim anim_sway
  track
  rotation 0  0 0 0 1
  rotation 4  0 0 0.3 0.95393920
  rotation 4  0 0 -0.3 0.95393920
  rotation 9  0.1 0 0 0.99498744
  rotation 12  0 0 0 1
  track
  rotation 0  0.2 0 0 0.97979590
  rotation 4  0 0.2 0 0.97979590
  rotation 4  0 0 0.2 0.97979590
  rotation 9  -0.2 0 0 0.97979590
  rotation 12  0.2 0 0 0.97979590
  track
  rotation 0  0 0 0 1
  rotation 4  0 0.4 0 0.91651514
  rotation 4  0 0.4 0 0.91651514
  rotation 9  0 -0.4 0 0.91651514
  rotation 12  0 0 0 1
  track
  rotation 0  0.1 0.1 0 0.98994949
  rotation 4  0 0 0 1
  rotation 4  0 0 0 1
  rotation 9  -0.1 0.1 0 0.98994949
  rotation 12  0.1 0.1 0 0.98994949
  track
  rotation 0  0 0 0 1
  rotation 6  0 0.3 0 0.95393920
  rotation 12  0 0 0 1
  track
  rotation 0  0 0 0.1 0.99498744
  rotation 4  0 0 0.5 0.86602540
  rotation 4  0 0 0.5 0.86602540
  rotation 9  0 0 -0.1 0.99498744
  rotation 12  0 0 0.1 0.99498744
  root 0  0 0 0
  root 6  0.2 0 0
  root 12  0 0 0
end
skeleton_anim anim_scatter
  track
  rotation 0  0 0 0 1
  rotation 12  0 0 0.3 0.95393920
  track
  rotation 0  0.2 0 0 0.97979590
  rotation 3  0 0.2 0 0.97979590
  rotation 12  0 0 0.2 0.97979590
  track
  rotation 0  0 0 0 1
  rotation 5  0 0.4 0 0.91651514
  rotation 5  0 -0.4 0 0.91651514
  rotation 12  0 0 0 1
  track
  rotation 0  0.1 0.1 0 0.98994949
  rotation 7  0 0 0 1
  rotation 12  -0.1 0.1 0 0.98994949
  track
  rotation 0  0 0 0 1
  rotation 3  0 0.3 0 0.95393920
  rotation 12  0 0 0 1
  track
  rotation 0  0 0 0.1 0.99498744
  rotation 9  0 0 0.5 0.86602540
  rotation 12  0 0 -0.1 0.99498744
  root 0  0 0 0
  root 12  0 0.1 0
end
)";

constexpr float kDegenerateLength = 1e-7f;

core::Quaternion plain_normalized(const core::Quaternion& q)
{
    const float length = std::sqrt(q.dot(q));
    if (length <= kDegenerateLength)
        return {0.0f, 1.0f, 0.0f, 0.0f};
    return q * (1.0f / length);
}

// The pose of the reference evaluation, bone by bone.
struct PlainBone {
    core::Quaternion local;
    core::Quaternion model;
    core::Quaternion delta;
    core::Position local_frame;
    core::Position model_frame;
};

// The evaluation written out plainly: every key interval searched afresh,
// every product through the core types.
class PlainPose {
public:
    explicit PlainPose(const SkeletonAnimator& animator)
    {
        for (int32_t b = 0; b < animator.bone_count(); ++b) {
            const AnimatorBone& bone = animator.bone(b);
            m_bones.push_back(
                {bone.local_rotation, bone.model_rotation, bone.delta_rotation, bone.local_frame, bone.model_frame});
        }
        m_root = animator.root_translation;
    }

    // Reads the channels, follow weights and overrides of the animator, which has not evaluated yet.
    void evaluate(const SkeletonAnimator& animator)
    {
        const core::Vec3 previous_root = m_root;
        const float time = animator.accumulated_time;
        for (int32_t b = 0; b < animator.bone_count(); ++b) {
            const AnimatorBone& source = animator.bone(b);
            PlainBone& bone = m_bones[static_cast<size_t>(b)];
            const core::Quaternion old = bone.local;
            int32_t s = -1;
            for (int32_t c = animator.channel_count() - 1; c >= 0 && s < 0; --c) {
                const AnimChannel& channel = animator.channel(c);
                if (channel.weight > 0.0f && ((channel.bone_mask >> b) & 1u) != 0)
                    s = c;
            }
            if (s >= 0) {
                const AnimChannel& channel = animator.channel(s);
                core::Vec3 target;
                if (b == 0 && channel.anim != nullptr)
                    target = root_at(channel);
                core::Quaternion q{0.0f, 0.0f, 0.0f, 0.0f};
                for (int32_t j = 0; j < 2; ++j) {
                    if (channel.sample_weights[j] > 0.001f)
                        q = q + sample(channel, b, j) * channel.sample_weights[j];
                }
                if (b == channel.aligned_bone && source.parent >= 0) {
                    q = plain_normalized(q);
                    core::Quaternion chain = sample(channel, source.parent, 0);
                    for (int32_t p = animator.bone(source.parent).parent; p >= 0; p = animator.bone(p).parent)
                        chain = sample(channel, p, 0) * chain;
                    q = m_bones[static_cast<size_t>(source.parent)].model.conjugate() * (chain * q);
                }
                q = plain_normalized(q);
                if (((channel.extra_rotation_mask >> b) & 1u) != 0) {
                    core::Quaternion turned = channel.extra_rotations[static_cast<size_t>(b)] * q;
                    q = turned.dot(q) < 0.0f ? -turned : turned;
                    if (b == 0)
                        target += channel.root_offset;
                }
                const float r = source.follow_weight * channel.weight;
                const float l = channel.snap ? 1.0f : std::clamp(time * r * 30.0f, 0.0f, 1.0f);
                if (r > 0.99f) {
                    bone.local = q;
                } else {
                    core::Quaternion carry = bone.delta;
                    const float damping = time * 40.0f + 0.2f;
                    carry.w += carry.w > 0.0f ? damping : -damping;
                    core::Quaternion predicted = old * plain_normalized(carry);
                    if (predicted.dot(q) < 0.0f)
                        predicted = -predicted;
                    bone.local = plain_normalized(predicted * (1.0f - l) + q * l);
                }
                if (b == 0)
                    m_root = previous_root * (1.0f - l) + target * l;
            }
            bone.delta = old.conjugate() * bone.local;
            const core::Rotation rows = bone.local.to_rotation();
            bone.local_frame.s = rows.s;
            bone.local_frame.f = rows.f;
            bone.local_frame.u = rows.u;
            if (b == 0) {
                const core::Vec4& rest = source.skeleton_bone->local_frame.origin;
                bone.local_frame.origin = {rest.x + m_root.x, rest.y + m_root.y, rest.z + m_root.z, rest.w};
            }
            if (source.parent >= 0) {
                const PlainBone& parent = m_bones[static_cast<size_t>(source.parent)];
                bone.model = parent.model * bone.local;
                bone.model_frame = parent.model_frame.transform_to_global(bone.local_frame);
            } else {
                bone.model = bone.local;
                bone.model_frame = bone.local_frame;
            }
            if (source.override_on) {
                const core::Position turned = source.override_rotation.multiply(bone.model_frame);
                bone.model_frame.s = turned.s;
                bone.model_frame.f = turned.f;
                bone.model_frame.u = turned.u;
            }
        }
    }

    // Advances the animator's channels by dt and evaluates both poses.
    void advance_and_evaluate(SkeletonAnimator& animator, float dt)
    {
        animator.advance_channels(dt);
        animator.accumulated_time += dt;
        evaluate(animator);
        animator.evaluate();
    }

    // The animator's pose equals this one bit for bit; the first difference is reported.
    void expect_same(const SkeletonAnimator& animator, const std::string& where) const
    {
        EXPECT_TRUE(same_bits(animator.root_translation, m_root)) << where << ": root translation";
        for (int32_t b = 0; b < animator.bone_count(); ++b) {
            const AnimatorBone& bone = animator.bone(b);
            const PlainBone& plain = m_bones[static_cast<size_t>(b)];
            const std::string at = where + ", bone " + std::to_string(b);
            EXPECT_TRUE(same_bits(bone.local_rotation, plain.local)) << at << ": local rotation";
            EXPECT_TRUE(same_bits(bone.model_rotation, plain.model)) << at << ": model rotation";
            EXPECT_TRUE(same_bits(bone.delta_rotation, plain.delta)) << at << ": delta rotation";
            EXPECT_TRUE(same_bits(bone.local_frame, plain.local_frame)) << at << ": local frame";
            EXPECT_TRUE(same_bits(bone.model_frame, plain.model_frame)) << at << ": model frame";
        }
    }

private:
    static float frame_time(const AnimChannel& channel)
    {
        const float progress = !channel.looping && channel.progress >= 1.0f ? 1.0f : channel.progress;
        return channel.range ? channel.range->frame_at(progress) : 0.0f;
    }

    static core::Quaternion sample(const AnimChannel& channel, int32_t b, int32_t j)
    {
        if (channel.anim == nullptr)
            return core::Quaternion{};
        const AnimTrack& track = channel.anim->tracks[static_cast<size_t>(b)];
        const float t = frame_time(channel) + (j == 1 ? static_cast<float>(channel.sample1_frame_offset) : 0.0f);
        int32_t index = -1;  // no remembered interval: a full search
        float f = 0.0f;
        find_key_interval_cached(track.frames, t, index, f);
        const core::Quaternion& a = track.rotations[static_cast<size_t>(index)];
        const core::Quaternion& c = track.rotations[static_cast<size_t>(upper_key_of(track.frames, index))];
        return a * (1.0f - f) + c * (a.dot(c) < 0.0f ? -f : f);
    }

    static core::Vec3 root_at(const AnimChannel& channel)
    {
        const RootTrack& root = channel.anim->root;
        int32_t index = -1;
        float f = 0.0f;
        find_key_interval_cached(root.frames, frame_time(channel), index, f);
        return root.translations[static_cast<size_t>(index)] * (1.0f - f) +
               root.translations[static_cast<size_t>(upper_key_of(root.frames, index))] * f;
    }

    std::vector<PlainBone> m_bones;
    core::Vec3 m_root;
};

class PoseEvaluationTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        ASSERT_TRUE(read_brf(brf_bytes(kBody), "Resource/body.brf"));
        skeleton = manager->find_skeleton(core::EngineString("skel_body"));
        walk = AnimRange{1.0f, manager->find_skeleton_anim(core::EngineString("anim_walk")), 0, 10};
        strike = AnimRange{1.0f, manager->find_skeleton_anim(core::EngineString("anim_strike")), 0, 12};
        sway = AnimRange{1.0f, manager->find_skeleton_anim(core::EngineString("anim_sway")), 0, 12};
        ASSERT_NE(skeleton, nullptr);
        ASSERT_NE(sway.anim, nullptr);
        ASSERT_TRUE(sway.anim->on_common_frames(5));
        ASSERT_FALSE(sway.anim->on_common_frames(4));
        scatter = AnimRange{1.0f, manager->find_skeleton_anim(core::EngineString("anim_scatter")), 0, 12};
        ASSERT_NE(scatter.anim, nullptr);
        ASSERT_EQ(scatter.anim->frame_set_of(4), 1);  // track 1's frames
        ASSERT_EQ(scatter.anim->frame_set_of(5), -1);
        // The walk with a key of two tracks on shared frames negated after
        // reading: the same turn, in the other hemisphere from its neighbours.
        crossing_anim = std::make_unique<SkeletonAnim>();
        crossing_anim->tracks = walk.anim->tracks;
        crossing_anim->root = walk.anim->root;
        for (const size_t track : {size_t{1}, size_t{2}}) {
            core::Quaternion& key = crossing_anim->tracks[track].rotations[1];
            key = -key;
        }
        crossing_anim->index_common_frames();
        crossing = AnimRange{1.0f, crossing_anim.get(), 0, 10};
        ASSERT_EQ(crossing_anim->frame_set_of(1), 0);
        ASSERT_EQ(crossing_anim->frame_set_of(2), 1);
        ASSERT_EQ(crossing_anim->track_blend_sets()[1], -1);
        ASSERT_EQ(crossing_anim->track_blend_sets()[2], -1);
        ASSERT_EQ(crossing_anim->track_blend_sets()[3], 0);
    }

    // The walk on channel 0, the strike on channel 1 over bones 4 and 5.
    void play_walk_and_strike(SkeletonAnimator& a) const
    {
        a.bind_skeleton(*skeleton);
        a.create_channels();
        a.reset_channel(0);
        a.reset_channel(1);
        a.channel(0).anim = walk.anim;
        a.channel(0).range = &walk;
        a.channel(0).duration = 0.8f;
        a.channel(1).anim = strike.anim;
        a.channel(1).range = &strike;
        a.channel(1).bone_mask = 0b110000;
    }

    const Skeleton* skeleton = nullptr;
    AnimRange walk;
    AnimRange strike;
    AnimRange sway;     // five of its six tracks on the same key frames, a doubled key among them
    AnimRange scatter;  // its tracks on five different key frames, more than are shared
    std::unique_ptr<SkeletonAnim> crossing_anim;
    AnimRange crossing;  // the walk, two of its tracks' neighbouring keys in opposite hemispheres
};

core::Quaternion turn_about(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return {std::cos(angle * 0.5f), x * s, y * s, z * s};
}

TEST_F(PoseEvaluationTest, EvaluationsGiveTheBitsOfThePlainFormFrameAfterFrame)
{
    struct Case {
        const char* name;
        void (*setup)(SkeletonAnimator&, const AnimRange& walk, const AnimRange& strike);
        // The animation channel 0 plays from frame 20 on; none keeps it.
        const AnimRange* halfway = nullptr;
    };
    const Case cases[] = {
        {"one channel at full weight",
         [](SkeletonAnimator& a, const AnimRange& walk, const AnimRange&) {
             AnimChannel& lower = a.channel(0);
             lower.anim = walk.anim;
             lower.range = &walk;
             lower.duration = 0.7f;
             a.channel(1).target_weight = 0.0f;
         }},
        {"two channels fading in over divided bones, smoothed",
         [](SkeletonAnimator& a, const AnimRange& walk, const AnimRange& strike) {
             a.channel(0).anim = walk.anim;
             a.channel(0).range = &walk;
             a.channel(0).duration = 0.9f;
             a.channel(0).fade_in_time = 0.6f;
             a.channel(1).anim = strike.anim;
             a.channel(1).range = &strike;
             a.channel(1).bone_mask = 0b110000;
             a.channel(1).looping = false;
             a.channel(1).duration = 0.5f;  // runs past its end and holds the last frame
             a.channel(1).fade_in_time = 1.5f;
         }},
        {"two samples, extra rotations and a root offset",
         [](SkeletonAnimator& a, const AnimRange& walk, const AnimRange& strike) {
             a.channel(0).anim = strike.anim;
             a.channel(0).range = &strike;
             a.channel(0).sample_weights[0] = 0.65f;
             a.channel(0).sample_weights[1] = 0.35f;
             a.channel(0).sample1_frame_offset = -3;
             a.channel(0).extra_rotation_mask = 0b010001;
             a.channel(0).extra_rotations[0] = turn_about(0.0f, 0.0f, 1.0f, 2.5f);
             a.channel(0).extra_rotations[4] = turn_about(1.0f, 0.0f, 0.0f, -0.4f);
             a.channel(0).root_offset = {0.0f, 0.3f, -0.1f};
             a.channel(1).anim = walk.anim;
             a.channel(1).range = &walk;
             a.channel(1).bone_mask = 0b001110;
         }},
        {"an aligned bone, an override and recovering follow weights",
         [](SkeletonAnimator& a, const AnimRange& walk, const AnimRange& strike) {
             a.channel(0).anim = walk.anim;
             a.channel(0).range = &walk;
             a.channel(1).anim = strike.anim;
             a.channel(1).range = &strike;
             a.channel(1).bone_mask = 0b100000;
             a.channel(1).aligned_bone = 5;
             a.channel(1).weight = 0.4f;
             a.bone(4).override_on = true;
             a.bone(4).override_rotation = turn_about(0.0f, 1.0f, 0.0f, 0.3f).to_rotation().to_position();
             a.bone(1).follow_weight = 0.0f;
             a.bone(1).follow_rate = 3.0f;
             a.bone(2).follow_weight = 0.2f;
         }},
        // Bones step channel by channel: an aligned bone reads its parents'
        // rotations of this evaluation, whichever channel steps them.
        {"aligned bones whose parents the other channel or the root's step drives",
         [](SkeletonAnimator& a, const AnimRange& walk, const AnimRange& strike) {
             a.channel(0).anim = walk.anim;
             a.channel(0).range = &walk;
             a.channel(0).aligned_bone = 5;  // the head, under the spine channel 1 drives
             a.channel(0).weight = 0.7f;
             a.channel(1).anim = strike.anim;
             a.channel(1).range = &strike;
             a.channel(1).bone_mask = 0b010110;
             a.channel(1).aligned_bone = 4;  // the spine, under the pelvis
             a.channel(1).weight = 0.5f;
             a.bone(5).follow_weight = 0.6f;
         }},
        {"snapping, and a channel without an animation",
         [](SkeletonAnimator& a, const AnimRange& walk, const AnimRange&) {
             a.channel(0).anim = walk.anim;
             a.channel(0).range = &walk;
             a.channel(0).snap = true;
             a.channel(0).weight = 0.3f;
             a.channel(1).bone_mask = 0b000110;
         }},
        // The samples are summed channel by channel before the blend: a
        // channel whose first sample weighs nothing, and one where no
        // sample weighs (its bones take the degenerate sum's fixed turn).
        {"only the second sample weighs, and no sample weighs",
         [](SkeletonAnimator& a, const AnimRange& walk, const AnimRange& strike) {
             a.channel(0).anim = walk.anim;
             a.channel(0).range = &walk;
             a.channel(0).sample_weights[0] = 0.0005f;
             a.channel(0).sample_weights[1] = 0.8f;
             a.channel(0).sample1_frame_offset = 2;
             a.channel(1).anim = strike.anim;
             a.channel(1).range = &strike;
             a.channel(1).bone_mask = 0b011000;
             a.channel(1).sample_weights[0] = 0.0f;
             a.channel(1).sample_weights[1] = 0.001f;
         }},
        // The search on the frames the tracks share starts from the interval
        // another animation left; samples land on the doubled key.
        {"tracks sharing key frames, two samples, and a change of animation",
         [](SkeletonAnimator& a, const AnimRange& walk, const AnimRange&) {
             a.channel(0).anim = walk.anim;
             a.channel(0).range = &walk;
             a.channel(0).duration = 0.8f;
             a.channel(0).sample_weights[0] = 0.5f;
             a.channel(0).sample_weights[1] = 0.5f;
             a.channel(0).sample1_frame_offset = 4;
         },
         &sway},
        // Sets of shared frames, one track on the set of another before it,
        // and a track whose frames come after the sets ran out; their
        // searches start from the intervals the walk left.
        {"tracks on several sets of key frames, two samples on each channel",
         [](SkeletonAnimator& a, const AnimRange& walk, const AnimRange& strike) {
             for (int32_t c = 0; c < kAnimatorChannels; ++c) {
                 a.channel(c).sample_weights[0] = 0.6f;
                 a.channel(c).sample_weights[1] = 0.4f;
                 a.channel(c).sample1_frame_offset = 5;
             }
             a.channel(0).anim = walk.anim;
             a.channel(0).range = &walk;
             a.channel(0).duration = 0.7f;
             a.channel(1).anim = strike.anim;
             a.channel(1).range = &strike;
             a.channel(1).bone_mask = 0b000100;
             a.channel(1).weight = 0.5f;
         },
         &scatter},
        // A track whose neighbouring keys lie in opposite hemispheres blends
        // the shorter way round, though its frames are shared.
        {"tracks on shared frames whose neighbouring keys cross hemispheres, two samples",
         [](SkeletonAnimator& a, const AnimRange& walk, const AnimRange&) {
             a.channel(0).anim = walk.anim;
             a.channel(0).range = &walk;
             a.channel(0).duration = 0.6f;
             a.channel(0).sample_weights[0] = 0.7f;
             a.channel(0).sample_weights[1] = 0.3f;
             a.channel(0).sample1_frame_offset = 3;
             a.channel(1).bone_mask = 0;
         },
         &crossing},
    };
    // Steps of one frame, a long pause, nothing at all, and a step that jumps keys.
    const float steps[] = {1.0f / 60.0f, 1.0f / 60.0f, 0.25f, 0.0f, 1.0f / 30.0f, 0.61f, 1.0f / 60.0f, 1.0f / 60.0f};
    // The plain form reads the animator after every evaluation, which works
    // each bone's change out at once; a twin read only every few frames
    // carries its changes over to the smoothing that reads them.
    constexpr int32_t kUnreadFrames = 7;
    for (const Case& test : cases) {
        SkeletonAnimator animator;
        SkeletonAnimator unread;
        for (SkeletonAnimator* a : {&animator, &unread}) {
            a->bind_skeleton(*skeleton);
            a->create_channels();
            a->reset_channel(0);
            a->reset_channel(1);
            test.setup(*a, walk, strike);
        }
        PlainPose plain(animator);
        for (int32_t frame = 0; frame < 40; ++frame) {
            if (frame == 20 && test.halfway != nullptr) {
                for (SkeletonAnimator* a : {&animator, &unread}) {
                    a->channel(0).anim = test.halfway->anim;
                    a->channel(0).range = test.halfway;
                }
            }
            const float dt = steps[frame % std::size(steps)];
            animator.advance_channels(dt);
            animator.accumulated_time += dt;
            plain.evaluate(animator);
            animator.evaluate();
            unread.advance_channels(dt);
            unread.accumulated_time += dt;
            unread.evaluate();
            const std::string at = std::string(test.name) + ", frame " + std::to_string(frame);
            plain.expect_same(animator, at);
            if (frame % kUnreadFrames == kUnreadFrames - 1)
                plain.expect_same(unread, at + ", read after frames unread");
            if (::testing::Test::HasFailure())
                return;  // the first difference says enough
        }
    }
}

// A bone follows the last channel with weight whose mask holds it, and
// keeps its rotation while none does. The weights fade in and out over the
// frames, so bones pass from one channel to the other and to none.
TEST_F(PoseEvaluationTest, EachBoneFollowsTheLastChannelWithWeightOverIt)
{
    struct Case {
        const char* name;
        uint64_t masks[kAnimatorChannels];
        float weights[kAnimatorChannels];
        float targets[kAnimatorChannels];
    };
    constexpr uint64_t kAll = ~uint64_t{0};
    const Case cases[] = {
        {"bones neither channel holds", {0b000011, 0b001100}, {0.5f, 0.5f}, {1.0f, 1.0f}},
        {"a channel without weight over bones the other holds", {kAll, 0b011100}, {1.0f, 0.0f}, {1.0f, 0.0f}},
        {"the later channel fading out over the first", {kAll, 0b110110}, {1.0f, 1.0f}, {1.0f, 0.0f}},
        {"the first channel fading out under the later", {0b111011, 0b000110}, {0.3f, 0.6f}, {0.0f, 1.0f}},
        {"both fading in from nothing, the later over bones the first lacks",
         {0b101010, 0b010101},
         {0.0f, 0.0f},
         {1.0f, 1.0f}},
        {"masks whose only bits lie past the skeleton", {kAll << 6, kAll << 8}, {1.0f, 1.0f}, {1.0f, 1.0f}},
    };
    const float steps[] = {1.0f / 60.0f, 0.25f, 1.0f / 60.0f, 0.0f, 1.0f / 30.0f};
    for (const Case& test : cases) {
        SkeletonAnimator animator;
        play_walk_and_strike(animator);
        for (int32_t c = 0; c < kAnimatorChannels; ++c) {
            animator.channel(c).bone_mask = test.masks[c];
            animator.channel(c).weight = test.weights[c];
            animator.channel(c).target_weight = test.targets[c];
            animator.channel(c).fade_in_time = 0.3f;
            animator.channel(c).fade_out_time = 0.2f;
        }
        PlainPose plain(animator);
        for (int32_t frame = 0; frame < 24 && !::testing::Test::HasFailure(); ++frame) {
            plain.advance_and_evaluate(animator, steps[frame % std::size(steps)]);
            plain.expect_same(animator, std::string(test.name) + ", frame " + std::to_string(frame));
        }
    }
}

// A follow weight steps by w + rate × step × (1 − w), clamped to [0, 1],
// whatever it is: a full one stays full only while that says so, and a
// rate or step that makes the product infinite or not a number gives what
// the formula gives. Without channels the step is the time itself.
TEST_F(PoseEvaluationTest, AFollowWeightStepsByItsFormulaEvenWhenFull)
{
    const float weights[] = {1.0f, 0.5f, 0.0f, std::nextafter(1.0f, 0.0f), -0.0f};
    const float rates[] = {3.0f, 0.0f, -2.0f, 1e30f, INFINITY, -INFINITY, NAN};
    const float steps[] = {1.0f / 60.0f, 0.0f, -0.05f, 1e10f, INFINITY};
    SkeletonAnimator a;
    a.bind_skeleton(*skeleton);
    for (const float w : weights) {
        for (const float rate : rates) {
            for (const float dt : steps) {
                a.bone(0).follow_weight = w;
                a.set_follow_rate(0, rate);
                a.advance_channels(dt);
                const float stepped = a.bone(0).follow_weight;
                const float plain = std::clamp(w + rate * dt * (1.0f - w), 0.0f, 1.0f);
                EXPECT_EQ(std::memcmp(&stepped, &plain, sizeof stepped), 0)
                    << "weight " << w << ", rate " << rate << ", step " << dt << ": " << stepped << " for " << plain;
            }
        }
    }
}

// The animator keeps a bound on the follow rates set through
// set_follow_rate and leaves full weights full without a bone's own test
// while the bound times the step is finite: a rate past it (overflowing,
// infinite, NaN) must still take a full weight where the formula does.
// Updates step the weights inside the evaluation's walk (channel by channel
// and for the bones no channel drives), or alone when no time passed.
TEST_F(PoseEvaluationTest, AFullFollowWeightStaysFullOnlyWhereItsFormulaKeepsIt)
{
    const float rates[] = {3.0f, -2.0f, 3e38f, INFINITY, -INFINITY, NAN};
    // The follow step is the frame's step at the channels' fade times.
    const float steps[] = {1.0f / 60.0f, 0.0f, 0.02f, 2.0f, 1.0f / 60.0f};
    core::Position frame;
    frame.set_identity();
    for (const float rate : rates) {
        SkeletonAnimator a;
        play_walk_and_strike(a);
        a.channel(0).weight = 1.0f;
        a.channel(1).weight = 1.0f;
        a.channel(1).bone_mask = 0b000100;  // bone 2, whose rate is under test, on the second channel
        a.channel(0).bone_mask = 0b110011;  // bone 3 on none
        a.set_follow_rate(1, 0.5f);
        a.set_follow_rate(2, rate);
        std::vector<float> plain(static_cast<size_t>(a.bone_count()), 1.0f);
        for (const float dt : steps) {
            a.update(dt, frame, core::Vec3{}, true);
            for (int32_t b = 0; b < a.bone_count(); ++b) {
                float& w = plain[static_cast<size_t>(b)];
                const float bone_rate = b == 1 ? 0.5f : b == 2 ? rate : 1.0f;
                w = std::clamp(w + bone_rate * dt * (1.0f - w), 0.0f, 1.0f);
                const float stepped = std::as_const(a).bone(b).follow_weight;  // no writer's reach
                EXPECT_EQ(std::memcmp(&stepped, &w, sizeof w), 0)
                    << "rate " << rate << ", step " << dt << ", bone " << b << ": " << stepped << " for " << w;
            }
        }
    }
}

// An update steps the bones' follow weights inside its evaluation's walk
// over the bones; it must leave every bone as advancing the channels and
// then evaluating does, follow weights included, also on steps that leave
// no time to evaluate and with a bone posed by hand.
TEST_F(PoseEvaluationTest, AnUpdateGivesTheBitsOfAdvancingThenEvaluating)
{
    SkeletonAnimator updated;
    SkeletonAnimator stepped;
    for (SkeletonAnimator* a : {&updated, &stepped}) {
        play_walk_and_strike(*a);
        a->channel(1).fade_in_time = 1.5f;
        a->channel(1).target_weight = 1.0f;
        a->bone(1).follow_weight = 0.0f;
        a->bone(1).follow_rate = 3.0f;
        a->bone(2).follow_weight = 0.2f;
        a->bone(5).follow_weight = 0.5f;
        a->bone(5).follow_rate = 40.0f;  // overshoots: the step clamps it
    }
    core::Position frame;
    frame.set_identity();
    core::Position hand = turn_about(0.0f, 0.0f, 1.0f, 0.7f).to_rotation().to_position();
    hand.origin = {0.1f, 0.2f, 0.3f, 0.0f};
    // A frame's step, nothing, a step back that leaves no time, then a long one.
    const float steps[] = {1.0f / 60.0f, 0.0f, 1.0f / 30.0f, -0.05f, 0.02f, 0.25f, 1.0f / 60.0f};
    for (int32_t f = 0; f < 30; ++f) {
        if (f == 10) {
            updated.pose_bone_by_hand(3, hand);
            stepped.pose_bone_by_hand(3, hand);
        }
        const float dt = steps[f % std::size(steps)];
        updated.update(dt, frame, core::Vec3{}, true);
        stepped.advance_channels(dt);
        stepped.accumulated_time += dt;
        if (stepped.accumulated_time > 0.0f)
            stepped.evaluate();
        const std::string where = "frame " + std::to_string(f);
        EXPECT_TRUE(same_bits(updated.root_translation, stepped.root_translation)) << where;
        EXPECT_EQ(updated.accumulated_time, stepped.accumulated_time) << where;
        for (int32_t c = 0; c < kAnimatorChannels; ++c) {
            EXPECT_EQ(updated.channel(c).weight, stepped.channel(c).weight) << where << ", channel " << c;
            EXPECT_EQ(updated.channel(c).progress, stepped.channel(c).progress) << where << ", channel " << c;
        }
        for (int32_t b = 0; b < updated.bone_count(); ++b) {
            const AnimatorBone& u = updated.bone(b);
            const AnimatorBone& s = stepped.bone(b);
            const std::string at = where + ", bone " + std::to_string(b);
            EXPECT_EQ(std::memcmp(&u.follow_weight, &s.follow_weight, sizeof u.follow_weight), 0) << at;
            EXPECT_TRUE(same_bits(u.local_rotation, s.local_rotation)) << at;
            EXPECT_TRUE(same_bits(u.model_rotation, s.model_rotation)) << at;
            EXPECT_TRUE(same_bits(u.delta_rotation, s.delta_rotation)) << at;
            EXPECT_TRUE(same_bits(u.local_frame, s.local_frame)) << at;
            EXPECT_TRUE(same_bits(u.model_frame, s.model_frame)) << at;
        }
        if (::testing::Test::HasFailure())
            return;  // the first difference says enough
    }
    // The follow weights did move: the comparison above is not between two resting skeletons.
    EXPECT_GT(updated.bone(1).follow_weight, 0.0f);
    EXPECT_EQ(updated.bone(5).follow_weight, 1.0f);
}

// However a bone came to be turned (by set_bone_override, or written into
// its record through bone()), clearing its override unturns it: the next
// frames are those of an animator never turned, and a bone never turned
// stays as it is.
TEST_F(PoseEvaluationTest, ClearingAnOverrideUnturnsTheBoneHoweverItWasTurned)
{
    const core::Position turn = turn_about(0.0f, 1.0f, 0.0f, 0.6f).to_rotation().to_position();
    const auto set = [&turn](SkeletonAnimator& a, int32_t b) { a.set_bone_override(b, turn); };
    const auto write = [&turn](SkeletonAnimator& a, int32_t b) {
        a.bone(b).override_rotation = turn;
        a.bone(b).override_on = true;
    };
    const auto clear = [](SkeletonAnimator& a, int32_t b) { a.clear_bone_override(b); };
    const auto read = [](SkeletonAnimator& a, int32_t b) { (void)a.bone(b).follow_weight; };
    using Step = std::function<void(SkeletonAnimator&, int32_t)>;
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"set, then cleared", {set, clear}},
        {"set twice, then cleared", {set, set, clear}},
        {"written into the record, then cleared", {write, clear}},
        {"read, cleared, then written and cleared", {read, clear, write, clear}},
        {"set, cleared, set again and cleared", {set, clear, set, clear}},
        {"cleared though never turned", {clear, clear}},
    };
    core::Position frame;
    frame.set_identity();
    for (const Case& c : cases) {
        for (const int32_t b : {2, 5}) {
            SkeletonAnimator plain;
            SkeletonAnimator turned;
            for (SkeletonAnimator* a : {&plain, &turned}) {
                play_walk_and_strike(*a);
                a->update(0.02f, frame, core::Vec3{}, true);
            }
            for (const Step& step : c.steps) {
                step(turned, b);
                turned.update(0.02f, frame, core::Vec3{}, true);
                plain.update(0.02f, frame, core::Vec3{}, true);
            }
            const std::string at = std::string(c.what) + ", bone " + std::to_string(b);
            EXPECT_FALSE(turned.bone(b).override_on) << at;
            turned.update(0.02f, frame, core::Vec3{}, true);
            plain.update(0.02f, frame, core::Vec3{}, true);
            for (int32_t k = 0; k < plain.bone_count(); ++k)
                EXPECT_TRUE(same_bits(turned.get_bone_frame(k), plain.get_bone_frame(k)))
                    << at << ", frame of bone " << k;
        }
    }
}

// Two animators taking the same frames: the same updates and the same
// writes between them, drawn from one seed in a fixed order. While a
// ragdoll drives them, every third frame a bone's local frame is written
// from outside; after the update, `eager` composes at once; then a turn is
// set on a bone or cleared, or (on the frames asked) a bone is posed by
// hand. The tests draw their own reads from the same seed.
struct TwinFrames {
    TwinFrames(uint32_t seed, int32_t bones) : random(seed), any_bone(0, bones - 1) { frame.set_identity(); }

    core::Position random_turn()
    {
        const float x = unit(random);
        const float y = unit(random);
        const float z = unit(random) + 0.1f;
        const float length = std::sqrt(x * x + y * y + z * z);
        return turn_about(x / length, y / length, z / length, unit(random) * 3.0f).to_rotation().to_position();
    }
    // Frame f; true when a local frame was written from outside.
    bool step(SkeletonAnimator& lazy, SkeletonAnimator& eager, int32_t f, bool ragdoll, bool pose_by_hand)
    {
        lazy.physics_driven = ragdoll;
        eager.physics_driven = ragdoll;
        const bool written = ragdoll && f % 3 == 0;
        if (written) {
            const int32_t b = any_bone(random);
            const core::Position local = random_turn();
            for (SkeletonAnimator* a : {&lazy, &eager}) {
                a->bone(b).local_frame = local;
                a->bone(b).local_rotation = local.to_quaternion();
            }
        }
        const float dt = 0.005f + 0.03f * unit(random);
        lazy.update(dt, frame, core::Vec3{}, true);
        eager.update(dt, frame, core::Vec3{}, true);
        (void)std::as_const(eager).bone(0);  // composes the frames and works the changes out
        // Writes between the update and the next read.
        const float draw = unit(random);
        const int32_t b = any_bone(random);
        if (draw < 0.3f) {
            const core::Position turn = random_turn();
            lazy.set_bone_override(b, turn);
            eager.set_bone_override(b, turn);
        } else if (draw < 0.45f) {
            lazy.clear_bone_override(b);
            eager.clear_bone_override(b);
        } else if (pose_by_hand) {
            core::Position hand = random_turn();
            hand.origin = {0.1f, 0.2f * unit(random), 0.3f, 0.0f};
            lazy.pose_bone_by_hand(b, hand);
            eager.pose_bone_by_hand(b, hand);
        }
        return written;
    }

    std::mt19937 random;
    std::uniform_real_distribution<float> unit{0.0f, 1.0f};
    std::uniform_int_distribution<int32_t> any_bone;
    core::Position frame;
};

// An update leaves the frames to be composed, and the bones' changes to be
// worked out, on their first read. Two animators take the same updates and
// the same writes between them (turn overrides set, changed and cleared, a
// bone posed by hand, local frames written from outside while physics
// driven, the hand-over velocities, a freeze at the end); one composes and
// works the changes out at once after every update, the other only when it
// is read, at points a fixed seed draws. Every read must give the bits of
// the first.
TEST_F(PoseEvaluationTest, FramesComposedOnTheirFirstReadHaveTheBitsOfThoseComposedAtOnce)
{
    SkeletonAnimator lazy;
    SkeletonAnimator eager;
    for (SkeletonAnimator* a : {&lazy, &eager}) {
        play_walk_and_strike(*a);
        a->channel(1).aligned_bone = 5;  // reads the model rotation of its parent, which has a parent
        a->channel(1).fade_in_time = 0.7f;
        a->bone(2).follow_weight = 0.3f;
    }
    const int32_t bones = lazy.bone_count();
    ASSERT_GE(bones, 6);
    TwinFrames twins(49, bones);
    std::mt19937& random = twins.random;
    std::uniform_real_distribution<float>& unit = twins.unit;
    std::uniform_int_distribution<int32_t>& any_bone = twins.any_bone;
    const auto expect_same_pose = [&](const std::string& where) {
        for (int32_t b = 0; b < bones; ++b) {
            // bone() composes first, as every outside reader does.
            const AnimatorBone& l = lazy.bone(b);
            const AnimatorBone& e = eager.bone(b);
            const std::string at = where + ", bone " + std::to_string(b);
            EXPECT_TRUE(same_bits(l.local_rotation, e.local_rotation)) << at;
            EXPECT_TRUE(same_bits(l.model_rotation, e.model_rotation)) << at;
            EXPECT_TRUE(same_bits(l.delta_rotation, e.delta_rotation)) << at;
            EXPECT_TRUE(same_bits(l.local_frame, e.local_frame)) << at;
            EXPECT_TRUE(same_bits(l.model_frame, e.model_frame)) << at;
        }
        EXPECT_TRUE(same_bits(lazy.root_translation, eager.root_translation)) << where;
    };
    int32_t reads = 0;
    for (int32_t f = 0; f < 120 && !::testing::Test::HasFailure(); ++f) {
        const std::string where = "frame " + std::to_string(f);
        (void)twins.step(lazy, eager, f, f >= 70 && f < 80, f == 40 || f == 95);
        // Reads: one bone's frame, a bone's skinning frame or the whole record.
        const float read = unit(random);
        if (read < 0.15f) {
            const int32_t r = any_bone(random);
            // Asking for the chain's records ahead (bones out of range too) changes nothing read.
            lazy.prefetch_chain_pose(r);
            lazy.prefetch_chain_pose(-1);
            lazy.prefetch_chain_pose(bones);
            EXPECT_TRUE(same_bits(lazy.get_bone_frame(r), eager.get_bone_frame(r))) << where << ", bone " << r;
            ++reads;
        } else if (read < 0.25f) {
            const int32_t r = any_bone(random);
            EXPECT_TRUE(same_bits(lazy.bone(r).skin_frame(), eager.bone(r).skin_frame())) << where << ", bone " << r;
            ++reads;
        } else if (read < 0.35f) {
            expect_same_pose(where);
            ++reads;
        }
    }
    // The hand-over velocities read the changes of an update read by nobody.
    lazy.physics_driven = false;
    eager.physics_driven = false;
    lazy.update(0.02f, twins.frame, core::Vec3{}, true);
    eager.update(0.02f, twins.frame, core::Vec3{}, true);
    (void)std::as_const(eager).bone(0);
    lazy.compute_handoff_velocities();
    eager.compute_handoff_velocities();
    for (int32_t b = 0; b < bones; ++b) {
        EXPECT_TRUE(same_bits(lazy.bone(b).angular_velocity, eager.bone(b).angular_velocity)) << "bone " << b;
    }
    EXPECT_TRUE(same_bits(lazy.root_velocity, eager.root_velocity));
    lazy.freeze_pose();
    eager.freeze_pose();
    expect_same_pose("frozen");
    EXPECT_GT(reads, 20);  // the seed reads often enough, and leaves runs of frames unread
}

// Posing a bone by hand leaves it the change its last update gave it,
// until the next update takes it to none, whether or not a reader had
// worked the changes out before the pose.
TEST_F(PoseEvaluationTest, ABonePosedByHandKeepsTheChangeOfItsLastUpdate)
{
    SkeletonAnimator read;
    SkeletonAnimator unread;
    core::Position frame;
    frame.set_identity();
    core::Position hand = turn_about(0.0f, 1.0f, 0.0f, 0.9f).to_rotation().to_position();
    hand.origin = {0.1f, 0.0f, 0.2f, 0.0f};
    constexpr int32_t kPosed = 4;
    for (SkeletonAnimator* a : {&read, &unread}) {
        play_walk_and_strike(*a);
        for (int32_t f = 0; f < 4; ++f)
            a->update(1.0f / 60.0f, frame, core::Vec3{}, true);
    }
    (void)std::as_const(read).bone(0);  // works the changes out before the pose
    read.pose_bone_by_hand(kPosed, hand);
    unread.pose_bone_by_hand(kPosed, hand);
    EXPECT_FALSE(same_bits(std::as_const(read).bone(kPosed).delta_rotation, core::Quaternion{}));
    for (int32_t step = 0; step < 2; ++step) {
        for (int32_t b = 0; b < read.bone_count(); ++b) {
            EXPECT_TRUE(
                same_bits(std::as_const(read).bone(b).delta_rotation, std::as_const(unread).bone(b).delta_rotation))
                << "step " << step << ", bone " << b;
        }
        read.update(1.0f / 60.0f, frame, core::Vec3{}, true);
        unread.update(1.0f / 60.0f, frame, core::Vec3{}, true);
    }
    EXPECT_TRUE(same_bits(std::as_const(unread).bone(kPosed).delta_rotation, core::Quaternion{}));
}

// A chain copied off a waiting evaluation is composed frames later, after
// more evaluations, turns set and cleared and ragdoll writes, to the bits
// get_bone_frame gave when it was copied (read from a twin that composes
// at once). Once the local frames have been written from outside (by the
// ragdoll, then by hand poses), no chain is copied.
TEST_F(PoseEvaluationTest, AChainCopiedOffAWaitingEvaluationComposesLaterToTheBitsReadThen)
{
    SkeletonAnimator lazy;
    SkeletonAnimator eager;
    for (SkeletonAnimator* a : {&lazy, &eager}) {
        play_walk_and_strike(*a);
        a->channel(1).aligned_bone = 5;
        a->channel(1).fade_in_time = 0.7f;
        a->set_follow_rate(2, 0.4f);
    }
    const int32_t bones = lazy.bone_count();
    TwinFrames twins(23, bones);
    std::uniform_int_distribution<int32_t> later(0, 12);
    struct Copied {
        BoneChainPose pose;
        core::Position frame;  // what get_bone_frame gave at the copy
        int32_t due;           // the frame after whose update it is composed
    };
    std::vector<Copied> copies;
    int32_t copied = 0;
    int32_t composed = 0;
    bool written_from_outside = false;
    for (int32_t f = 0; f < 140 && !::testing::Test::HasFailure(); ++f) {
        written_from_outside = twins.step(lazy, eager, f, f >= 60 && f < 70, f == 100 || f == 120) ||
                               written_from_outside;
        // The copies whose time has come, and new ones of every bone.
        for (const Copied& c : copies) {
            if (c.due == f) {
                EXPECT_TRUE(same_bits(compose_bone_chain(c.pose), c.frame))
                    << "frame " << f << ", bone " << c.pose.bone;
                ++composed;
            }
        }
        for (int32_t r = 0; r < bones; ++r) {
            Copied c;
            if (!lazy.capture_chain(r, c.pose))
                continue;
            EXPECT_FALSE(written_from_outside) << "frame " << f << ", bone " << r;
            c.frame = eager.get_bone_frame(r);
            c.due = f + later(twins.random);
            copies.push_back(c);
            ++copied;
        }
        // Now and then a read composes some of the waiting frames, whose chains are not copied then.
        if (twins.unit(twins.random) < 0.2f)
            (void)lazy.get_bone_frame(twins.any_bone(twins.random));
    }
    EXPECT_GT(copied, 50);  // the seed copies often enough, and composes copies across the ragdoll's writes
    EXPECT_GT(composed, 50);
}

void turn_bone(SkeletonAnimator& a, int32_t b)
{
    a.set_bone_override(b, turn_about(0.0f, 0.0f, 1.0f, 0.4f).to_rotation().to_position());
}

// A copy is made only where the animator's own composition would read
// nothing the copy leaves out; where one is made, it composes to the bits
// of get_bone_frame.
TEST_F(PoseEvaluationTest, AChainIsCopiedOnlyWhereItsCompositionReadsNothingMore)
{
    struct Case {
        const char* what;
        void (*change)(SkeletonAnimator&);
        bool before_update;  // else after it, before the copy
        int32_t bone;
        bool copied;
    };
    const auto none = [](SkeletonAnimator&) {};
    const Case cases[] = {
        {"a waiting chain", none, false, 5, true},
        {"the root alone", none, false, 0, true},
        {"a turn off the chain", [](SkeletonAnimator& a) { turn_bone(a, 2); }, true, 5, true},
        {"a turn on the chain", [](SkeletonAnimator& a) { turn_bone(a, 4); }, true, 5, false},
        {"a turn set since (which composes first)", [](SkeletonAnimator& a) { turn_bone(a, 2); }, false, 5, false},
        {"a follow rate set", [](SkeletonAnimator& a) { a.set_follow_rate(4, 0.2f); }, false, 5, true},
        {"the frames composed", [](SkeletonAnimator& a) { a.compose_model_frames(); }, false, 5, false},
        {"the chain read", [](SkeletonAnimator& a) { (void)a.get_bone_frame(4); }, false, 5, false},
        {"a chain sharing its root read", [](SkeletonAnimator& a) { (void)a.get_bone_frame(2); }, false, 5, false},
        {"a bone posed by hand", [](SkeletonAnimator& a) { a.pose_bone_by_hand(4, a.get_bone_frame(4)); }, true, 5,
         false},
        {"a record written from outside", [](SkeletonAnimator& a) { a.bone(2).follow_rate = 0.5f; }, true, 5, false},
        {"physics driven", [](SkeletonAnimator& a) { a.physics_driven = true; }, false, 5, false},
        {"waiting for an evaluation", [](SkeletonAnimator& a) { a.evaluated = false; }, false, 5, false},
        {"no such bone", none, false, 6, false},
        {"no bone", none, false, -1, false},
    };
    core::Position frame;
    frame.set_identity();
    for (const Case& c : cases) {
        SkeletonAnimator a;
        play_walk_and_strike(a);
        a.update(0.02f, frame, core::Vec3{}, true);
        if (c.before_update)
            c.change(a);
        a.update(0.02f, frame, core::Vec3{}, true);
        if (!c.before_update)
            c.change(a);
        BoneChainPose pose;
        EXPECT_EQ(a.capture_chain(c.bone, pose), c.copied) << c.what;
        if (c.copied) {
            EXPECT_TRUE(same_bits(compose_bone_chain(pose), a.get_bone_frame(c.bone))) << c.what;
        }
    }
}

}  // namespace

}  // namespace zyn::resources
