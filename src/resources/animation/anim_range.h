#pragma once
// AnimRange: the stretch of a skeleton animation that one animation
// sequence of an action plays, as the actions file gives it.

#include <cstdint>

namespace zyn::core {
class FileStreamBase;
}

namespace zyn::resources {

class SkeletonAnim;

struct AnimRange {
    float duration = 0.0f;  // seconds
    SkeletonAnim* anim = nullptr;
    int32_t first_frame = 0;
    int32_t last_frame = 0;

    // Duration, animation name, first frame, last frame. An unknown name
    // warns once and binds the first animation loaded (null only when none is).
    void read(core::FileStreamBase& reader);

    // The frame time at progress p: (last - first) × p + first.
    [[nodiscard]] float frame_at(float progress) const
    {
        return static_cast<float>(last_frame - first_frame) * progress + static_cast<float>(first_frame);
    }
};

}  // namespace zyn::resources
