/*
 * Turns mouse movement into the view's yaw and pitch, and steps the camera distance and the zoom
 * by the frame time. The speed from look_speed goes into MouseLook, and turn_look adds the scaled
 * movement to the velocity stored in the view, then turns by that whole velocity. It neither damps
 * the velocity nor limits the pitch: the caller has to apply look_velocity_kept and
 * clamp_look_pitch itself.
 */
#include "windows/battle/input/look_control.h"

#include <algorithm>
#include <cmath>

namespace zyn::windows {

namespace {

constexpr float kLookSensitivityExponent = 4.0f;
constexpr float kLookSensitivityScale = 0.04f;
constexpr float kLookDampingRate = 20.0f;
constexpr float kLookDampingLag = 0.02f;
constexpr float kLookDampingCurve = 8.0f;
constexpr float kLookTurnRate = 5.4e-05f;  // per mouse count, degree of view and speed
constexpr float kLookClampPerSecond = 10.0f;
constexpr float kLookClampBase = 0.3f;
constexpr float kEdgeScrollRate = 400.0f;
constexpr float kEdgeMargin = 0.01f;
constexpr float kEdgeRight = 0.99f;
constexpr float kEdgeBottom = 0.74f;
constexpr float kLookCameraDistanceRate = 2.1f;
constexpr float kZoomRate = 5.83f;

}  // namespace

// The exponential makes equal slider steps multiply the speed equally: 0 gives 0.04, 0.5 about
// 0.30 and 1 about 2.18.
float look_speed(float sensitivity) { return std::exp(kLookSensitivityExponent * sensitivity) * kLookSensitivityScale; }

float look_velocity_kept(float dt)
{
    // The share kept is 0.6 at dt 0, 0.416 at dt 0.01 and 0 at dt 0.05, where the max starts to
    // matter.
    return std::max(0.0f, 1.0f - kLookDampingRate * (dt + kLookDampingLag - kLookDampingCurve * dt * dt));
}

void edge_scroll(float x, float y, float dt, float& dx, float& dy)
{
    dx = 0.0f;
    dy = 0.0f;
    if (x <= kEdgeMargin)
        dx = -kEdgeScrollRate * dt;
    else if (x >= kEdgeRight)
        dx = kEdgeScrollRate * dt;
    if (y <= kEdgeMargin)
        dy = kEdgeScrollRate * dt;
    else if (y >= kEdgeBottom)
        dy = -kEdgeScrollRate * dt;
}

void turn_look(BattleViewState& view, float dx, float dy, const MouseLook& mouse, float dt)
{
    if (mouse.invert_x)
        dx = -dx;
    if (mouse.invert_y)
        dy = -dy;
    // Scaling by the field of view slows the turn when zoomed in: 37 degrees turns half as far as
    // 74 for the same movement.
    const float scale = kLookTurnRate * mouse.speed * view.field_of_view;
    dx *= scale;
    dy *= scale;
    if (mouse.clamp_speed) {
        // At dt 0.02 the limit is 0.5. It bounds the new movement and also the accumulated
        // velocity, so several fast frames cannot add up beyond it.
        const float limit = kLookClampPerSecond * dt + kLookClampBase;
        dx = std::clamp(dx, -limit, limit);
        dy = std::clamp(dy, -limit, limit);
        view.look_velocity.x = std::clamp(view.look_velocity.x + dx, -limit, limit);
        view.look_velocity.y = std::clamp(view.look_velocity.y + dy, -limit, limit);
    } else {
        view.look_velocity.x += dx;
        view.look_velocity.y += dy;
    }
    view.look_yaw -= view.look_velocity.x;
    view.look_pitch -= view.look_velocity.y;
}

void clamp_look_pitch(BattleViewState& view)
{
    view.look_pitch = std::clamp(view.look_pitch, kMinLookPitch, kMaxLookPitch);
}

float step_camera_distance(float distance, bool closer, bool farther, bool adjustable, float dt)
{
    if (adjustable) {
        if (closer)
            distance -= kLookCameraDistanceRate * dt;
        if (farther)
            distance += kLookCameraDistanceRate * dt;
    }
    // The clamp applies even when the distance is not adjustable.
    return std::clamp(distance, kMinCameraDistance, kMaxCameraDistance);
}

float step_zoom(float zoom, bool zooming, float dt)
{
    // A full zoom in or out takes about 0.17 seconds.
    return std::clamp(zoom + (zooming ? kZoomRate : -kZoomRate) * dt, 0.0f, 1.0f);
}

float step_forced_zoom(float zoom, float forced, float dt)
{
    const float step = kZoomRate * dt;
    // From 0.5 towards 0.55 at dt 0.02 the step is about 0.117, and the min stops it at 0.55
    // instead of overshooting.
    if (zoom < forced)
        return std::min(zoom + step, forced);
    return std::max(zoom - step, forced);
}

float zoomed_field_of_view(float base, float zoom)
{
    // With a base of 75, half zoom gives 75 - 38 x 0.5 = 56 degrees.
    return std::max(kMinFieldOfView, base - (base - kZoomedFieldOfView) * zoom);
}

}  // namespace zyn::windows
