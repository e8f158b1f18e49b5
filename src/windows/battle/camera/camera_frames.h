#pragma once
// The battle camera's frames and the small rules it applies each frame:
// the look rotation, the conversions between the mission camera's world
// frames and the camera frame (rows right, up, back), the scripted
// transition's ease, the wall test's allowed distance and the free
// camera's flight.

#include <cstdint>

#include "core/math/position.h"
#include "core/math/vec3.h"

namespace zyn::windows {

// The view turned by yaw and pitch: at (0, 0) it looks along world +y with +z up.
[[nodiscard]] core::Position look_rotation(float yaw, float pitch);

// A mission camera frame (side, forward, up) as a camera frame.
[[nodiscard]] core::Position camera_frame_from_mission(const core::Position& mission_frame);
// A mission camera's target frame as a camera frame, for the blend back
// into the player's view: its first row keeps its sign.
[[nodiscard]] core::Position camera_frame_from_mission_target(const core::Position& target_frame);
// A camera frame as a mission camera frame.
[[nodiscard]] core::Position mission_frame_from_camera(const core::Position& camera_frame);

// The transition's ease over t in 0..1 with `count` swings; linear for a count of 0 or less.
[[nodiscard]] float camera_ease(float t, int32_t count);

// How far the third-person camera may stand behind its focus when the
// wall test met a face: q the squared distance of the contact from the
// test's far end, c the cosine between the face's normal and the test's
// direction. Never below 0.25.
[[nodiscard]] float allowed_camera_distance(float q, float c);
// The camera distance moved towards the allowed distance over dt.
[[nodiscard]] float ease_camera_distance(float distance, float allowed, float dt);

struct GhostCameraKeys {
    bool forward = false;
    bool backward = false;
    bool left = false;
    bool right = false;
    bool faster = false;
    bool slower = false;
};
struct GhostCameraTuning {
    float acceleration = 25.0f;
    float max_speed = 10.0f;
    float damping = 5.0f;  // per second
};
// One frame of the free camera's velocity (in camera axes: x right, y
// forward, z up) under the keys; it stops at once when no move key is held.
void step_ghost_camera(core::Vec3& velocity, const GhostCameraKeys& keys, const GhostCameraTuning& tuning, float dt);
// The origin after a frame at that velocity, along the axes of the new view.
[[nodiscard]] core::Vec4 ghost_camera_origin(const core::Vec4& previous, const core::Position& axes,
                                             const core::Vec3& velocity, float dt);

}  // namespace zyn::windows
