/*
 * Keeps a heading and its unit direction in step, whichever of the two is set, and scores how much
 * each change turns. Both setters call update_turn_intensity while yaw still holds the old
 * heading, because the turn is measured against it. set_yaw then has set_direction_z fit x and y
 * to the pitch it kept.
 */
#include "mission/agent/motion/look_direction.h"

#include <algorithm>
#include <cmath>

#include "core/math/math_constants.h"
#include "core/tasks/game_clock.h"
#include "scene/mission_lookups.h"

namespace zyn::mission {

namespace {

using core::kPi;
constexpr float kMaxWindingYaw = 100.0f * kPi;
constexpr float kIntensityFadeSeconds = 0.5f;
constexpr float kIntensityPerRadian = 0.01f;
constexpr float kLengthTolerance = 1e-7f;
constexpr float kLookDirectionZeroLength = 1e-9f;

}  // namespace

float wrap_yaw(float angle) { return scene::wrap_angle_repeated(std::clamp(angle, -kMaxWindingYaw, kMaxWindingYaw)); }

void set_direction_z(core::Vec4& direction, float z)
{
    direction.z = std::clamp(z, -kMaxLookZ, kMaxLookZ);
    // The clamp leaves x and y a length of at least about 0.045, so even a steep look keeps its
    // heading.
    const float wanted = std::sqrt(1.0f - direction.z * direction.z);
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (std::fabs(length - wanted) <= kLengthTolerance)
        return;
    if (length < kLookDirectionZeroLength) {
        direction.x = 0.0f;
        direction.y = wanted;
    } else {
        direction.x *= wanted / length;
        direction.y *= wanted / length;
    }
}

void LookDirection::update_turn_intensity(float angle)
{
    const float now = core::get_clock_seconds(core::kMissionClock);
    const float since = now - last_change;
    // The share of the old intensity that survives: 1 at once, 0.5 after 0.25 s, 0 from 0.5 s on.
    const float kept = std::max(0.0f, 2.0f * (kIntensityFadeSeconds - since));
    turn_intensity = std::min(1.0f, kept * turn_intensity + kIntensityPerRadian * std::fabs(yaw - angle));
    last_change = now;
}

void LookDirection::set_yaw(float angle)
{
    angle = std::clamp(angle, -kMaxWindingYaw, kMaxWindingYaw);
    // Measured before the wrap: from 3.1 to 3.2 counts as 0.1 radians, not the 6.18 to the wrapped
    // -3.08.
    update_turn_intensity(angle);
    angle = scene::wrap_angle_repeated(angle);
    direction.x = -std::sin(angle);
    direction.y = std::cos(angle);
    direction.w = 0.0f;
    set_direction_z(direction, direction.z);
    yaw = angle;
}

void LookDirection::set_vector(const core::Vec4& vector)
{
    direction = vector;
    const float angle = std::atan2(-vector.x, vector.y);
    update_turn_intensity(angle);
    yaw = angle;
}

}  // namespace zyn::mission
