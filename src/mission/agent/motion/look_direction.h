#pragma once
// LookDirection: where an agent looks and aims, as its controls and its AI
// keep it: a yaw, the unit direction it stands for (with a pitch in z), and
// how hard the direction has been turning lately.
//
// Yaws are radians in [-pi, pi]; yaw 0 looks along +y and positive yaws
// turn towards -x: direction = (-sin(yaw) c, cos(yaw) c, z) with c = sqrt(1 - z^2).

#include "core/math/vec4.h"

namespace zyn::mission {

constexpr float kMaxLookZ = 0.999f;

struct LookDirection {
    float yaw = 0.0f;                              // [-pi, pi]
    core::Vec4 direction{0.0f, 1.0f, 0.0f, 0.0f};  // unit; |z| <= 0.999
    float turn_intensity = 0.0f;                   // [0, 1]
    float last_change = 0.0f;                      // mission-clock seconds of the last change

    // Turns to the yaw (first kept within +-100 pi, then wrapped), keeping the pitch.
    void set_yaw(float angle);
    // Looks along the vector (taken as given); the yaw follows it.
    void set_vector(const core::Vec4& vector);
    // The intensity fades to nothing 0.5 s after the last change and grows
    // by 0.01 per radian turned: min(1, max(0, 2 (0.5 - t)) intensity + 0.01 |yaw - angle|).
    void update_turn_intensity(float angle);
};

// Sets the pitch of a look direction: z clamped to +-0.999, x and y scaled
// to sqrt(1 - z^2) when they differ from it by more than 1e-7 ((0, c) when
// they are shorter than 1e-9).
void set_direction_z(core::Vec4& direction, float z);

// A heading brought into [-pi, pi] by whole turns; kept within +-100 pi
// first, so a wild value cannot keep the turning going.
[[nodiscard]] float wrap_yaw(float angle);

}  // namespace zyn::mission
