// The mission debug window's free camera: the mouse turns it while the left
// button is held, and the camera game keys fly it, faster or slower.

#include <algorithm>
#include <cmath>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "core/math/math_constants.h"
#include "graphics/graphics_manager.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "mission/mission.h"
#include "resources/renderer/render_view.h"
#include "ui/widgets/scene_view_widget.h"
#include "windows/mission_debug_window.h"

namespace zyn::windows {

namespace {

// Mouse look.
constexpr float kSensitivityExponent = 4.0f;
constexpr float kSensitivityScale = 0.04f;
constexpr float kDampingRate = 20.0f;
constexpr float kDampingLag = 0.02f;
constexpr float kDampingCurve = 8.0f;
constexpr float kMouseTurnRate = 0.000054f;
constexpr float kMinPitch = -1.3659101f;
constexpr float kMaxPitch = 1.2566371f;
constexpr int32_t kLeftMouseButton = input::InputState::kFirstMouseButtonCode;

// The free camera.
constexpr float kQuarterTurn = core::kHalfPi;
constexpr float kSpeedDecay = 5.0f;
constexpr float kMaxSideSpeed = 10.0f;
constexpr float kMaxForwardSpeed = 20.0f;
constexpr float kMaxBackwardSpeed = 10.0f;
constexpr float kMaxVerticalSpeed = 10.0f;
constexpr float kNormalAcceleration = 25.0f;
constexpr float kFastAcceleration = 75.0f;
constexpr float kSlowDivisor = 3.0f;
constexpr float kSideShare = 0.7f;
using core::kDegreesToRadians;
constexpr float kNearPlane = 0.03f;
constexpr float kDefaultAspect = 4.0f / 3.0f;
constexpr float kZoom = 1.0f;

// Game keys.
constexpr int32_t kKeyForward = 63;
constexpr int32_t kKeyBackward = 64;
constexpr int32_t kKeyLeft = 65;
constexpr int32_t kKeyRight = 66;
constexpr int32_t kKeyFaster = 67;
constexpr int32_t kKeySlower = 68;

// The w of 0 makes the result a pure offset, so adding it to an origin leaves the origin's w
// alone.
[[nodiscard]] core::Vec4 scaled(const core::Vec4& axis, float k)
{
    return core::Vec4{axis.x * k, axis.y * k, axis.z * k, 0.0f};
}

}  // namespace

// The rates are in radians per frame, not per second, since they are subtracted from the angles
// without dt. They carry over from frame to frame, which smooths the turn.
void MissionDebugWindow::mouse_look(float dt)
{
    const config::settings::InputSettings& settings = config::settings::input;
    // The setting acts exponentially: 0 gives a factor of 0.04, 1 gives about 2.18.
    const float s = std::exp(kSensitivityExponent * settings.fMouseSensitivity) * kSensitivityScale;
    // The share of the old rate that is kept: at dt = 0.01 it is 1 - 20 * 0.0292 = 0.416. The
    // lower bound of 0 stops a rate from changing sign, as at dt = 0.06.
    const float damping = std::max(0.0f, 1.0f - kDampingRate * (dt + kDampingLag - kDampingCurve * dt * dt));
    yaw_rate *= damping;
    pitch_rate *= damping;
    const input::InputState& keys = input::input_state();
    // With the button up the rates still fade, but the angles stay where they are, so the view
    // does not drift after the release.
    if (keys.is_key_down(kLeftMouseButton)) {
        auto dx = static_cast<float>(keys.mouse_dx);
        auto dy = static_cast<float>(keys.mouse_dy);
        if (settings.bInvertMouseX)
            dx = -dx;
        if (settings.bInvertMouseY)
            dy = -dy;
        yaw_rate += dx * kMouseTurnRate * s * field_of_view_degrees;
        pitch_rate += dy * kMouseTurnRate * s * field_of_view_degrees;
        yaw -= yaw_rate;
        pitch -= pitch_rate;
    }
    // Limits the pitch to about -78 to 72 degrees. It runs with the button up too, so a pitch
    // taken over from the battle window is also brought into range.
    pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
}

void MissionDebugWindow::update_camera(float dt)
{
    // The frame is rebuilt from the position and the two angles each time, so rounding errors do
    // not build up in its axes. The turns must keep this order, as rotations do not commute.
    core::Position frame;
    frame.set_identity();
    frame.origin = camera_position;
    frame.rotate_x(kQuarterTurn);
    frame.rotate_y(yaw);
    frame.rotate_x(pitch);

    // Old speed fades before the keys add to it: at dt = 0.02 a factor of 0.9 remains. The limits
    // are applied before the keys as well, so a speed can pass its limit by one frame's push.
    const float decay = 1.0f - kSpeedDecay * dt;
    side_speed = std::clamp(side_speed * decay, -kMaxSideSpeed, kMaxSideSpeed);
    forward_speed = std::clamp(forward_speed * decay, -kMaxBackwardSpeed, kMaxForwardSpeed);
    vertical_speed = std::clamp(vertical_speed * decay, -kMaxVerticalSpeed, kMaxVerticalSpeed);

    // Holding faster and slower together gives 75 / 3 = 25, the normal acceleration again; slower
    // alone gives about 8.3.
    float h = input::is_game_key_down(kKeyFaster) ? kFastAcceleration : kNormalAcceleration;
    if (input::is_game_key_down(kKeySlower))
        h /= kSlowDivisor;
    h *= dt;
    const bool forward = input::is_game_key_down(kKeyForward);
    const bool backward = input::is_game_key_down(kKeyBackward);
    if (forward)
        forward_speed += h;
    if (backward)
        forward_speed -= h;
    // Sideways flight gets 0.7 of the push, so 17.5 instead of 25 at normal speed.
    h *= kSideShare;
    const bool left = input::is_game_key_down(kKeyLeft);
    const bool right = input::is_game_key_down(kKeyRight);
    if (left)
        side_speed -= h;
    if (right)
        side_speed += h;
    // Without a direction key the camera stops at once; the decay above matters only while one is
    // held.
    if (!forward && !backward && !left && !right)
        side_speed = forward_speed = vertical_speed = 0.0f;

    frame.origin = frame.origin + scaled(frame.s, side_speed * dt) + scaled(frame.f, vertical_speed * dt) -
                   scaled(frame.u, forward_speed * dt);
    camera_position = frame.origin;

    camera.frame = frame;
    // From the first update on, these values replace the opening angle and planes that create set.
    field_of_view = field_of_view_degrees * kDegreesToRadians;
    camera.perspective = true;
    camera.near = kNearPlane;
    camera.far = config::settings::battle.fFarPlaneDistance;
    const platform::SurfaceDesc& screen = graphics::graphics_manager().back_buffer_desc;
    // A back buffer of height 0 would divide by zero, so it falls back to 4:3.
    const float aspect = screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height)
                                           : kDefaultAspect;
    // Half the height of the view at the near plane, so the angle is the vertical one: 90 degrees
    // gives 0.03, and a 16:9 screen then makes the half width about 0.053.
    const float e = std::tan(field_of_view * 0.5f) * kNearPlane;
    camera.top = e;
    camera.bottom = -e;
    camera.right = e * aspect;
    camera.left = -e * aspect;
    camera.update_frustum();
    // The view holds its own copy of the camera, so it is handed over only after the frustum is up
    // to date.
    if (scene_view)
        scene_view->view->camera = camera;
    if (mission::Mission* m = mission::mission())
        m->set_camera_frame(frame, kZoom);
}

}  // namespace zyn::windows
