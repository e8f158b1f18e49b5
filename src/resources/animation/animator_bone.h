#pragma once
// AnimatorBone: the live pose of one bone of a skeleton animator: its rest,
// local, model and skinning frames, the quaternions the smoothing works on,
// the key intervals each channel's two samples found last and the meta meshes
// attached to the bone.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/position.h"
#include "core/math/quaternion.h"
#include "core/math/vec3.h"

namespace zyn::resources {

class MetaMesh;
struct SkeletonBone;

// Channels and samples per channel whose keys a bone caches.
constexpr int32_t kAnimatorChannels = 2;
constexpr int32_t kChannelSamples = 2;
constexpr int32_t kNoCachedKey = -1000;

// A record starts a cache line, so that what every update reads and
// writes fills exactly the first line, and the frames composed for readers
// the next two: a battle updates tens of thousands of bones a frame,
// fetched from memory, and reads the frames of few.
struct alignas(64) AnimatorBone {
    // What every update reads and writes comes first, together: the
    // fields it does not touch would otherwise sit between them.
    core::Quaternion local_rotation;
    core::Quaternion model_rotation;
    // conj(previous local) × local of the last evaluation; the previous
    // local rotation alone while the animator's changes wait for a reader.
    core::Quaternion delta_rotation;
    int32_t parent = -1;
    float follow_weight = 1.0f;  // [0, 1]
    float follow_rate = 1.0f;
    bool skinning_stale = true;
    bool override_on = false;
    bool hand_posed = false;     // the local frame was set from outside; evaluation keeps it
    bool frame_pending = false;  // updated since its frames were composed
    // Composed from the fields above on the first read after an update.
    core::Position local_frame;  // rotation from local_rotation, origin the rest origin
    core::Position model_frame;  // parent's model frame ∘ local frame
    // Read only for tracks whose key frames differ from the rest of their
    // animation's: the shared search spares most bones this fourth line.

    // The key interval each (channel, sample) found last, where its next search starts.
    int32_t cached_key[kAnimatorChannels][kChannelSamples] = {{kNoCachedKey, kNoCachedKey},
                                                              {kNoCachedKey, kNoCachedKey}};

    core::Position override_rotation;
    core::Position model_rest_frame;     // the skeleton's rest pose in model space
    core::Position skinning_frame;       // see skin_frame
    core::Vec3 angular_velocity;         // radians per second, at a ragdoll's hand-over
    std::vector<MetaMesh*> attachments;  // owned by the animator
    std::vector<int32_t> children;
    const SkeletonBone* skeleton_bone = nullptr;

    // The skinning frame, rebuilt first when stale: rotation = the model
    // rotation applied to the transposed rest rotation, origin = the model
    // origin. Maps a rest-pose model point (less the bind origin) to its pose.
    const core::Position& skin_frame();
    // The index of the first particle system of that kind on the first mesh
    // of level 0 of the first attachment; -1 when any of these is missing.
    [[nodiscard]] int32_t find_particle_system(int32_t kind_id) const;
    // On-demand textures: asks for those of the current level of every attachment.
    int32_t load_pending_textures() const;
};

// The bytes at the start of a record that every update reads and writes:
// the fields up to the frames.
constexpr size_t kAnimatorBoneStepBytes = 64;

}  // namespace zyn::resources
