#pragma once
// AnimChannel: one animation an animator plays, with its blend weight, the
// bones it drives and where it stands in its range. The agent code sets
// the fields; the animator advances and samples them.

#include <cstdint>
#include <memory>

#include "core/math/quaternion.h"
#include "core/math/vec3.h"

namespace zyn::resources {

class SkeletonAnim;
struct AnimRange;

struct AnimChannel {
    float weight = 0.0f;                // current blend weight, [0, 1]
    uint64_t bone_mask = ~uint64_t{0};  // bones this channel drives
    uint64_t extra_rotation_mask = 0;   // bones the extra rotations apply to
    float sample_progress = 0.0f;       // progress of the current evaluation
    bool snap = false;                  // take the sampled pose without smoothing
    float progress = 0.0f;              // position in the range, 0..1
    float last_step = 0.0f;             // progress added by the last advance
    float target_weight = 0.0f;         // weight the channel fades to
    float fade_out_time = 4.3f;         // seconds per unit of weight when falling
    float fade_in_time = 4.3f;          // seconds per unit of weight when rising
    int32_t aligned_bone = -1;          // keeps its animated model-space rotation
    SkeletonAnim* anim = nullptr;
    std::unique_ptr<core::Quaternion[]> extra_rotations;  // one per bone
    core::Vec3 root_offset;                               // added to the root translation
    const AnimRange* range = nullptr;                     // first and last frame
    float duration = 1.0f;                                // seconds for progress 0 to 1
    bool looping = true;
    float sample_weights[2] = {1.0f, 0.0f};
    int32_t sample1_frame_offset = 0;  // frames added to the time of sample 1
};

}  // namespace zyn::resources
