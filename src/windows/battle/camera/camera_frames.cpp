/*
 * Stateless arithmetic for the battle camera: frames, distances and velocities come in as
 * arguments, and nothing is kept between calls. The frame conversions only reorder and negate
 * rows, with the origin carried over. The wall rule yields the distance the ease moves towards,
 * and the ghost step yields the velocity that the ghost origin then applies.
 */
#include "windows/battle/camera/camera_frames.h"

#include <algorithm>
#include <cmath>

#include "core/math/math_constants.h"

namespace zyn::windows {

namespace {

constexpr float kCameraMinAllowedDistance = 0.25f;
constexpr float kCameraWallMargin = 0.6f;
constexpr float kCameraWallSlant = 0.075f;
constexpr float kCameraMinWallCosine = 0.1f;
constexpr float kCameraDistanceRate = 11.0f;
constexpr float kGhostMaxDampingShare = 0.95f;
constexpr float kGhostSideShare = 0.7f;
constexpr float kGhostForwardTopFactor = 2.0f;

}  // namespace

core::Position look_rotation(float yaw, float pitch)
{
    core::Position frame;
    frame.set_identity();
    frame.rotate_x(core::kHalfPi);
    frame.rotate_y(yaw);
    frame.rotate_x(pitch);
    return frame;
}

// mission_frame_from_camera undoes this exactly, so a sign changed here must change there too.
core::Position camera_frame_from_mission(const core::Position& m)
{
    core::Position c;
    c.s = -m.s;
    c.f = m.u;
    c.u = -m.f;
    c.origin = m.origin;
    return c;
}

core::Position camera_frame_from_mission_target(const core::Position& b)
{
    core::Position c;
    c.s = b.s;
    c.f = b.u;
    c.u = -b.f;
    c.origin = b.origin;
    return c;
}

core::Position mission_frame_from_camera(const core::Position& c)
{
    core::Position m;
    m.s = -c.s;
    m.f = -c.u;
    m.u = c.f;
    m.origin = c.origin;
    return m;
}

// With count 1, t of 0, 0.25, 0.5 and 1 gives 0, about 0.146, 0.5 and 1.
float camera_ease(float t, int32_t count)
{
    if (count <= 0)
        return t;
    const float n = static_cast<float>(count);
    return std::sin((t - 0.5f) * n * core::kPi) / (2.0f * std::sin(n * core::kPi / 2.0f)) + 0.5f;
}

float allowed_camera_distance(float q, float c)
{
    // A head-on face (c = 1) with q = 9 gives 3 - 0.675 = 2.325. The cosine floor limits the slant
    // term to 0.75 at grazing angles.
    return std::max(std::sqrt(q) - (kCameraWallSlant / std::max(c, kCameraMinWallCosine) + kCameraWallMargin),
                    kCameraMinAllowedDistance);
}

float ease_camera_distance(float distance, float allowed, float dt)
{
    return distance + (allowed - distance) * dt * kCameraDistanceRate;
}

void step_ghost_camera(core::Vec3& v, const GhostCameraKeys& keys, const GhostCameraTuning& tuning, float dt)
{
    float accel = tuning.acceleration;
    float top = tuning.max_speed;
    float damp = tuning.damping;
    if (keys.faster) {
        damp *= 0.5f;
        top *= 2.0f;
        accel *= 2.0f;
    } else if (keys.slower) {
        top *= 0.5f;
        accel *= 0.5f;
    }
    // The capped share keeps a long frame from reversing the velocity. At the default tuning and
    // dt 0.02, forward flight settles at 5, where the 10% loss equals the 0.5 gained below.
    v = v * (1.0f - std::min(damp * dt, kGhostMaxDampingShare));
    v.x = std::clamp(v.x, -top, top);
    v.y = std::clamp(v.y, -top, kGhostForwardTopFactor * top);
    v.z = std::clamp(v.z, -top, top);
    if (keys.forward)
        v.y += accel * dt;
    if (keys.backward)
        v.y -= accel * dt;
    if (keys.left)
        v.x -= accel * dt * kGhostSideShare;
    if (keys.right)
        v.x += accel * dt * kGhostSideShare;
    if (!keys.forward && !keys.backward && !keys.left && !keys.right)
        v = core::Vec3{};
}

core::Vec4 ghost_camera_origin(const core::Vec4& previous, const core::Position& axes, const core::Vec3& v, float dt)
{
    // The third row points back, so forward speed is subtracted.
    return previous + axes.s * (v.x * dt) - axes.u * (v.y * dt) + axes.f * (v.z * dt);
}

}  // namespace zyn::windows
