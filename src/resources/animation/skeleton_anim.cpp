/*
 * Moves an animation between memory and its record, then groups the tracks with equal key frames,
 * so that an interval found for one serves its whole group. Reading flips rotation signs as the
 * keys arrive; the grouping tests the signs again and gives a blend set only to tracks that pass.
 * A group is held as the number of its first track, not as a copy of the frames, so it goes stale
 * when the tracks change.
 */
#include <algorithm>

#include "resources/animation/skeleton_anim.h"
#include "resources/animation/pose_lanes.h"
#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"

namespace zyn::resources {

namespace {

// A track without keys still takes its 4-byte key count. A rotation key is a frame and four
// floats, a root key a frame and three.
constexpr size_t kTrackBytes = 4;
constexpr size_t kRotationKeyBytes = 20;
constexpr size_t kRootKeyBytes = 16;

float dot(const core::Quaternion& a, const core::Quaternion& b)
{
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

// Whether every two neighbouring keys have a dot product that is not
// negative, worked out as the sampler's hemisphere test works it out.
bool in_one_hemisphere(const std::vector<core::Quaternion>& rotations)
{
    for (size_t k = 1; k < rotations.size(); ++k) {
        if (dot_lanes(load_lanes(rotations[k - 1]), load_lanes(rotations[k])) < 0.0f)
            return false;
    }
    return true;
}

}  // namespace

template <class Io>
void SkeletonAnim::transfer(Io& io)
{
    io.string(name);
    uint32_t track_count = static_cast<uint32_t>(tracks.size());
    if (!io.count(track_count, kTrackBytes))
        return;
    if constexpr (Io::kReading)
        tracks.resize(track_count);
    for (AnimTrack& track : tracks) {
        // The count comes from the frames alone, so on writing a track needs at least as many
        // rotations as frames. The root track's translations follow the same rule.
        int32_t key_count = static_cast<int32_t>(track.frames.size());
        if (!io.count(key_count, kRotationKeyBytes))
            return;
        if constexpr (Io::kReading) {
            track.frames.resize(static_cast<size_t>(key_count));
            track.rotations.resize(static_cast<size_t>(key_count));
        }
        for (int32_t k = 0; k < key_count; ++k) {
            core::Quaternion& q = track.rotations[static_cast<size_t>(k)];
            io.i32(track.frames[static_cast<size_t>(k)]);
            io.f32(q.x);
            io.f32(q.y);
            io.f32(q.z);
            io.f32(q.w);
            // q and -q are the same rotation. The previous key has already been through this test,
            // so flips carry down the track: for a, -b, -c with a·b and b·c positive, -b becomes
            // b, and -c, now compared with b, becomes c.
            if (Io::kReading && k > 0 && dot(track.rotations[static_cast<size_t>(k - 1)], q) < 0.0f)
                q = core::Quaternion{-q.w, -q.x, -q.y, -q.z};
        }
    }
    int32_t root_count = static_cast<int32_t>(root.frames.size());
    if (!io.count(root_count, kRootKeyBytes))
        return;
    if constexpr (Io::kReading) {
        root.frames.resize(static_cast<size_t>(root_count));
        root.translations.resize(static_cast<size_t>(root_count));
    }
    for (int32_t k = 0; k < root_count; ++k) {
        core::Vec3& t = root.translations[static_cast<size_t>(k)];
        io.i32(root.frames[static_cast<size_t>(k)]);
        io.f32(t.x);
        io.f32(t.y);
        io.f32(t.z);
    }
    if constexpr (Io::kReading)
        index_common_frames();
}
template void SkeletonAnim::transfer(ResourceFileReader&);
template void SkeletonAnim::transfer(ResourceFileWriter&);

void SkeletonAnim::index_common_frames()
{
    // All sets are cleared before the early return, so when the first track has no keys no track
    // gets a set, even if later ones have keys.
    m_frame_sets.assign(tracks.size(), -1);
    m_blend_sets.assign(tracks.size(), -1);
    m_masked_blend_sets = kNoMaskedBlendSets;
    m_frame_set_count = 0;
    if (tracks.empty() || tracks.front().frames.empty())
        return;
    for (size_t b = 0; b < tracks.size(); ++b) {
        const std::vector<int32_t>& frames = tracks[b].frames;
        if (frames.empty())
            continue;
        // Tracks with frames A, B, A, none, C, D, E get sets 0, 1, 0, -1, 2, 3, -1. Once the sets
        // run out the loop still goes on, as a later track on A can join set 0.
        int32_t s = 0;
        while (s < m_frame_set_count && frames != frame_set(s))
            ++s;
        if (s == m_frame_set_count) {
            if (m_frame_set_count == kSharedFrameSets)
                continue;  // searched by the track's own bone
            m_set_tracks[static_cast<size_t>(s)] = static_cast<int32_t>(b);
            ++m_frame_set_count;
        }
        m_frame_sets[b] = static_cast<int8_t>(s);
    }
    // A track that fails keeps its frame set and only its blend set stays -1. Tracks with fewer
    // than two keys pass, having no neighbours to compare.
    for (size_t b = 0; b < tracks.size(); ++b) {
        if (in_one_hemisphere(tracks[b].rotations))
            m_blend_sets[b] = m_frame_sets[b];
    }
    // Copies what the loop above settled, so it has to come after it. Bones past the last track
    // keep the -1 from the reset, and tracks past the first 64 are left out.
    std::copy_n(m_blend_sets.begin(), std::min(m_blend_sets.size(), m_masked_blend_sets.size()),
                m_masked_blend_sets.begin());
}

}  // namespace zyn::resources
