// The scripted blends the battle window reads each frame: the time speed,
// the scripted camera's frame and field of view, and the screen tint. A
// blend runs from its start value to its target over its duration on the
// mission clock; a duration of 0 or less means none runs.

#include <cmath>

#include "core/math/interpolation.h"
#include "core/math/math_constants.h"
#include "mission/mission.h"

namespace zyn::mission {

namespace {

using core::kPi;
constexpr float kHalf = 0.5f;

// Share of the blend done: elapsed seconds over the duration (above 0).
[[nodiscard]] float blend_share(const core::Timer& timer, float duration)
{
    return timer.get_elapsed_seconds() / duration;
}

// The straight blend from `from` to `to`: `from` while none runs, `to` once it is over.
[[nodiscard]] float blend_value(float from, float to, const core::Timer& timer, float duration)
{
    if (duration <= 0.0f)
        return from;
    const float t = blend_share(timer, duration);
    return t < 1.0f ? (1.0f - t) * from + t * to : to;
}

}  // namespace

float Mission::blended_time_speed() const
{
    return blend_value(time_speed.factor, time_speed.target_factor, time_speed.timer, time_speed.duration);
}

core::Position Mission::get_scripted_camera_frame() const
{
    const ScriptedCamera& camera = scripted_camera;
    if (camera.duration <= 0.0f || camera.followed_object >= 0)
        return camera.from_frame;
    float t = blend_share(camera.timer, camera.duration);
    if (camera.easing > 0) {
        // An S-curve whose steepness grows with the easing; it still runs 0..1.
        const auto c = static_cast<float>(camera.easing);
        t = std::atan((t - kHalf) * c * kPi) / (2.0f * std::atan(c * kPi * kHalf)) + kHalf;
    }
    if (t >= 1.0f)
        return camera.to_frame;
    core::Position frame = core::lerp_position(camera.from_frame, t, camera.to_frame);
    frame.orthonormalize();
    return frame;
}

float Mission::get_scripted_camera_fov() const
{
    const ScriptedCamera& camera = scripted_camera;
    return blend_value(camera.from_field_of_view, camera.to_field_of_view, camera.timer, camera.duration);
}

float Mission::get_scripted_camera_value2() const
{
    const ScriptedCamera& camera = scripted_camera;
    return blend_value(camera.value2, camera.target_value2, camera.value2_timer, camera.value2_duration);
}

uint32_t Mission::get_screen_tint_colour()
{
    if (screen_tint.duration <= 0.0f)
        return screen_tint.colour;
    const float t = blend_share(screen_tint.timer, screen_tint.duration);
    if (t < 1.0f)
        return core::lerp_color(screen_tint.colour, screen_tint.target_colour, t);
    screen_tint.duration = 0.0f;
    screen_tint.colour = screen_tint.target_colour;
    return screen_tint.target_colour;
}

}  // namespace zyn::mission
