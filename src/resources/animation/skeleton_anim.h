#pragma once
// SkeletonAnim: a keyframed animation of every bone's rotation and a
// translation track for the root.
//
// The "skeleton_anim" record (little-endian):
//   name        string
//   T           uint32     rotation tracks, one per bone in bone order
//   T tracks:   int32 K; K × { int32 frame; 4 × float32 rotation x, y, z, w }
//   R           int32      root keys, R × { int32 frame; 3 × float32 x, y, z }
// Rotations are held (w, x, y, z); neighbouring keys are put in one
// hemisphere at load.

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/quaternion.h"
#include "core/math/vec3.h"
#include "resources/resource.h"

namespace zyn::resources {

class ResourceFileReader;

// The sets of key frames per animation whose intervals an animator finds
// once a sample for every track on them: the battle's animations put
// nearly all their tracks on two or three.
constexpr int32_t kSharedFrameSets = 4;
// The bones a channel's mask names: the first 64.
constexpr int32_t kMaskedBones = 64;

struct AnimTrack {
    std::vector<int32_t> frames;  // ascending
    std::vector<core::Quaternion> rotations;
};

struct RootTrack {
    std::vector<int32_t> frames;
    std::vector<core::Vec3> translations;
};

class SkeletonAnim final : public Resource {
public:
    [[nodiscard]] ResourceType get_type() const override { return ResourceType::skeleton_anim; }

    template <class Io>
    void transfer(Io& io);
    void read(ResourceFileReader& reader) { transfer(reader); }

    // Sorts the tracks by their key frames: the first track's (when it has
    // keys) are set 0, and the next distinct frames met in track order make
    // the sets after it, up to kSharedFrameSets. An animator finds the key
    // interval of a sample once a set for all the tracks on it. Reading
    // calls it; call it again after changing tracks.
    void index_common_frames();
    // The set track b's key frames make; -1 for a track without keys, one
    // whose frames came after the sets ran out, or one outside the tracks.
    [[nodiscard]] int32_t frame_set_of(int32_t b) const
    {
        return b >= 0 && static_cast<size_t>(b) < m_frame_sets.size() ? m_frame_sets[static_cast<size_t>(b)] : -1;
    }
    // Whether track b's key frames are the first track's, which are not empty.
    [[nodiscard]] bool on_common_frames(int32_t b) const { return frame_set_of(b) == 0; }
    // frame_set_of for every track at once: one entry per track, as indexed last.
    [[nodiscard]] const std::vector<int8_t>& track_frame_sets() const { return m_frame_sets; }
    // frame_set_of for every track as well, but -1 for a track with two
    // neighbouring keys in opposite hemispheres: a sampler that reads a
    // track's interval from its set blends the two keys without testing
    // their hemisphere, which reading put the same for nearly every track.
    [[nodiscard]] const std::vector<int8_t>& track_blend_sets() const { return m_blend_sets; }
    // track_blend_sets for bones 0 to kMaskedBones − 1, -1 past the tracks:
    // a bone below kMaskedBones reads its entry without a test of the count.
    [[nodiscard]] const int8_t* masked_bone_blend_sets() const { return m_masked_blend_sets.data(); }
    // What masked_bone_blend_sets gives where there are no sets: -1 for every bone.
    static constexpr std::array<int8_t, kMaskedBones> kNoMaskedBlendSets = [] {
        std::array<int8_t, kMaskedBones> sets{};
        sets.fill(-1);
        return sets;
    }();
    [[nodiscard]] int32_t frame_set_count() const { return m_frame_set_count; }
    // The key frames of set s, below frame_set_count.
    [[nodiscard]] const std::vector<int32_t>& frame_set(int32_t s) const
    {
        return tracks[static_cast<size_t>(m_set_tracks[static_cast<size_t>(s)])].frames;
    }

    std::vector<AnimTrack> tracks;
    RootTrack root;

private:
    std::vector<int8_t> m_frame_sets;  // one per track
    std::vector<int8_t> m_blend_sets;  // one per track
    // Until indexed, no bone reads a set.
    std::array<int8_t, kMaskedBones> m_masked_blend_sets = kNoMaskedBlendSets;
    int32_t m_set_tracks[kSharedFrameSets] = {};  // the first track of each set
    int32_t m_frame_set_count = 0;
};

}  // namespace zyn::resources
