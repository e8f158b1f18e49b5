/*
 * Chains the skeleton's local frames into model space, turns each bone into a line segment and
 * measures every mesh position against the candidate segments. The two closest bones and the gap
 * between their distances decide how a position's weight is split. Weights gather per bone while
 * the positions are walked and become records only at the end. Bone numbers are checked before all
 * this because they index the segments directly.
 */
#include "mesh_skinning.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

struct Segment {
    zyn::core::Vec3 from;
    zyn::core::Vec3 to;
};

zyn::core::Vec3 origin_of(const zyn::core::Position& frame) { return {frame.origin.x, frame.origin.y, frame.origin.z}; }

// The bones' segments in the skeleton's model space (parents come before their children).
std::vector<Segment> bone_segments(const zyn::resources::Skeleton& skeleton)
{
    const size_t count = skeleton.bones.size();
    std::vector<zyn::core::Position> model(count);
    for (size_t i = 0; i < count; ++i) {
        const zyn::resources::SkeletonBone& bone = skeleton.bones[i];
        // Reads the parent's finished frame, so a parent must have a lower index than its child;
        // otherwise the child would build on a frame not yet computed.
        model[i] = bone.parent < 0 ? bone.local_frame
                                   : model[static_cast<size_t>(bone.parent)].transform_to_global(bone.local_frame);
    }
    std::vector<Segment> segments(count);
    for (size_t i = 0; i < count; ++i) {
        const zyn::core::Vec3 from = origin_of(model[i]);
        zyn::core::Vec3 sum;
        int32_t children = 0;
        // Children can only follow their parent, so the search starts after i.
        for (size_t j = i + 1; j < count; ++j) {
            if (skeleton.bones[j].parent == static_cast<int32_t>(i)) {
                sum = sum + origin_of(model[j]);
                ++children;
            }
        }
        zyn::core::Vec3 to = from;
        if (children > 0) {
            to = sum * (1.0f / static_cast<float>(children));
        } else if (skeleton.bones[i].parent >= 0) {
            // With its parent at z 0 and itself at z 0.4, a childless bone ends at z 0.6. A bone
            // with neither parent nor children keeps `to` equal to `from` and acts as a point.
            to = from + (from - origin_of(model[static_cast<size_t>(skeleton.bones[i].parent)])) * 0.5f;
        }
        segments[i] = {from, to};
    }
    return segments;
}

float distance_to(const Segment& segment, const zyn::core::Vec3& point)
{
    const zyn::core::Vec3 along = segment.to - segment.from;
    const float length_squared = along.length_squared();
    // Clamping keeps the closest point on the segment: on one from 0 to 2, a point at 3 gives 1.5,
    // held to 1, the far end. A segment without length would divide by zero, so it uses its start.
    const float t = length_squared > 0.0f ? std::clamp((point - segment.from).dot(along) / length_squared, 0.0f, 1.0f)
                                          : 0.0f;
    return (point - (segment.from + along * t)).length();
}

}  // namespace

bool nearest_bone_skin(const zyn::resources::Mesh& mesh, const zyn::resources::Skeleton& skeleton,
                       const std::vector<int32_t>& bones, std::vector<zyn::resources::SkinRecord>& records,
                       std::string& error)
{
    std::vector<int32_t> candidates = bones;
    if (candidates.empty()) {
        for (size_t i = 0; i < skeleton.bones.size(); ++i)
            candidates.push_back(static_cast<int32_t>(i));
    }
    for (const int32_t bone : candidates) {
        // The kMaxMeshBones limit also applies when the list was filled from the whole skeleton. A
        // failure here leaves `records` as the caller passed it.
        if (bone < 0 || bone >= static_cast<int32_t>(skeleton.bones.size()) || bone >= zyn::resources::kMaxMeshBones) {
            error = "bone " + std::to_string(bone) + " is not a bone of " + skeleton.name.c_str();
            return false;
        }
    }
    const std::vector<Segment> segments = bone_segments(skeleton);
    std::map<int32_t, std::vector<zyn::resources::SkinWeight>>
        by_bone;  // ordered by bone, so records come out the same each time
    for (size_t p = 0; p < mesh.positions.size(); ++p) {
        int32_t nearest = -1;
        int32_t second = -1;
        float nearest_distance = std::numeric_limits<float>::max();
        float second_distance = std::numeric_limits<float>::max();
        for (const int32_t bone : candidates) {
            const float distance = distance_to(segments[static_cast<size_t>(bone)], mesh.positions[p].rest);
            // The displaced nearest bone becomes the second. The comparison is strict, so at equal
            // distances the earlier candidate stays nearest.
            if (distance < nearest_distance) {
                second = nearest;
                second_distance = nearest_distance;
                nearest = bone;
                nearest_distance = distance;
            } else if (distance < second_distance) {
                second = bone;
                second_distance = distance;
            }
        }
        const auto position = static_cast<uint16_t>(p);
        const float gap = second_distance - nearest_distance;
        // Distances 0.10 and 0.12 leave a gap of 0.02, so the second bone gets 0.5 * (1 - 0.4) =
        // 0.3 and the nearest 0.7. A gap above kSkinBlendDistance turns the share negative, which
        // the next test catches, and a lone candidate has no second bone to share with.
        const float shared = second < 0 ? 0.0f : 0.5f * (1.0f - gap / kSkinBlendDistance);
        if (shared < kMinSharedWeight) {
            by_bone[nearest].push_back({position, 1.0f});
            continue;
        }
        by_bone[nearest].push_back({position, 1.0f - shared});
        by_bone[second].push_back({position, shared});
    }
    records.clear();
    for (auto& [bone, weights] : by_bone)
        records.push_back({static_cast<uint8_t>(bone), std::move(weights)});
    return true;
}
