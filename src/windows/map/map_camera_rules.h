#pragma once
// The map camera's rules as plain functions of their inputs: the limits the
// settings give the zoom, the elevation and the point looked at, the
// elevation that follows from the zoom, the map fog's density, and the
// icons' scale. The map window's camera (map_camera.cpp) applies them each
// frame; tests call them directly.

#include <cstdint>

#include "core/math/vec2.h"

namespace zyn::windows {

struct MapCameraLimits {
    float min_zoom = 3.5f;
    float max_zoom = 175.0f;
    float min_pitch = 0.1f;
    float max_pitch = 1.5707964f;
    core::Vec2 min_position{-180.0f, -145.0f};
    core::Vec2 max_position{180.0f, 145.0f};
};

// [Campaign] fMapCameraMinZoom, fMapCameraMaxZoom, fMapCameraMinElevation,
// fMapCameraMaxElevation, vMapCameraMinPosition and vMapCameraMaxPosition
// (a module's module.ini sets its own map_min_x and the like into them).
[[nodiscard]] MapCameraLimits map_camera_limits();

// Whether the Ctrl-click teleport and the cheat view are allowed: in a
// campaign of one player with [General] bCheatMode on (map_camera.cpp).
[[nodiscard]] bool map_cheats_allowed();

// The cheat view lets the camera draw back this much further.
constexpr float kMapCheatZoomFactor = 1.5f;

// The zoom after a frame of `zoom_step`, within the smallest zoom and `max_zoom`.
[[nodiscard]] float step_map_zoom(float zoom, float zoom_step, float min_zoom, float max_zoom);
// The point the camera looks at, kept within the limits' rectangle.
[[nodiscard]] core::Vec2 clamp_map_camera_target(core::Vec2 target, const MapCameraLimits& limits);
// The camera looks down more steeply the further it is drawn back.
[[nodiscard]] float map_camera_pitch(float zoom, const MapCameraLimits& limits);
// The map fog's density for the weather and the zoom: thicker with cloud
// and haze, thinner the further the camera is drawn back.
[[nodiscard]] float map_fog_density(float haze, float cloudiness, float zoom);
// The fog distance of that density, 0..10000.
[[nodiscard]] float map_fog_distance(float density);
// The scale the map's icons and labels take at that zoom.
[[nodiscard]] float map_icon_zoom(float zoom);
// What a camera velocity keeps after a frame of dt seconds.
[[nodiscard]] float map_camera_damping(float dt);
// A colour's channel 0..1 as a byte.
[[nodiscard]] uint32_t map_fog_channel(float value);

}  // namespace zyn::windows
