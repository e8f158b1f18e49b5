#pragma once
// The mouse look of the battle: how fast the mouse turns the view, the
// damping of the look speed, the pitch limits, the third-person camera
// distance, the zoom and the field of view it narrows.

#include <cstdint>

#include "windows/battle/battle_view_state.h"

namespace zyn::windows {

constexpr float kMinLookPitch = -1.3659101f;
constexpr float kMaxLookPitch = 1.2566371f;
constexpr float kMinCameraDistance = 0.7f;
constexpr float kMaxCameraDistance = 1.6f;
constexpr float kZoomedFieldOfView = 37.0f;  // degrees at full zoom
constexpr float kMinFieldOfView = 1.0f;

// e^(4 x sensitivity) x 0.04.
[[nodiscard]] float look_speed(float sensitivity);
// The share of the look velocity kept this frame.
[[nodiscard]] float look_velocity_kept(float dt);
// The turn that edge scrolling asks for with the cursor shown: x in 0..1,
// y in 0..0.75.
void edge_scroll(float x, float y, float dt, float& dx, float& dy);

struct MouseLook {
    float speed = 1.0f;        // look_speed, damped at an attack's start
    bool clamp_speed = false;  // network modes that limit a frame's turn
    bool invert_x = false;
    bool invert_y = false;
};
// Adds the mouse movement to the look velocity and turns the look by it.
void turn_look(BattleViewState& view, float dx, float dy, const MouseLook& mouse, float dt);
void clamp_look_pitch(BattleViewState& view);

// The camera distance after holding the closer or farther key for dt.
[[nodiscard]] float step_camera_distance(float distance, bool closer, bool farther, bool adjustable, float dt);
// The zoom after dt with the zoom key held (and allowed) or not.
[[nodiscard]] float step_zoom(float zoom, bool zooming, float dt);
// Towards the forced value, stopping on it.
[[nodiscard]] float step_forced_zoom(float zoom, float forced, float dt);
[[nodiscard]] float zoomed_field_of_view(float base, float zoom);

}  // namespace zyn::windows
