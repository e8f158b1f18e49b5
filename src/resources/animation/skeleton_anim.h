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

#include <cstdint>
#include <vector>

#include "core/math/quaternion.h"
#include "core/math/vec3.h"
#include "resources/resource.h"

namespace zyn::resources {

class ResourceFileReader;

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

    // Finds the tracks whose keys fall on exactly the first track's frames
    // (most tracks do): an animator finds the key interval of a sample once
    // for all of them. Reading calls it; call it again after changing tracks.
    void index_common_frames();
    // Whether track b's key frames are the first track's, which are not empty.
    [[nodiscard]] bool on_common_frames(int32_t b) const
    {
        return b >= 0 && static_cast<size_t>(b) < m_on_common_frames.size() && m_on_common_frames[static_cast<size_t>(b)] != 0;
    }

    std::vector<AnimTrack> tracks;
    RootTrack root;

private:
    std::vector<uint8_t> m_on_common_frames;  // one per track
};

}  // namespace zyn::resources
