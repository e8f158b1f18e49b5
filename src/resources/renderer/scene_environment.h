#pragma once
// SceneEnvironment: what a view's scene tells the renderer about its air and
// water (fog above and below the water line), its sun shadow map and its
// screen overlay. The scene owns the record; a view points at it (null for
// views without a scene, which draw without fog).

#include <cstdint>

#include "core/math/camera.h"

namespace zyn::resources {

class Texture;

struct SceneEnvironment {
    float fog_start = -1.0f;
    float fog_end = -100.0f;
    uint32_t fog_color = 0x00384878;  // ARGB
    bool fog_on = false;
    float fog_density = 0.1f;  // 3 / fog end, [0.001, 0.95]
    float underwater_fog_start = -1.0f;
    float underwater_fog_end = -100.0f;
    uint32_t underwater_fog_color = 0x00384878;
    float water_level = -10000000.0f;  // below any terrain until the mission sets it
    float underwater_fog_density = 0.1f;
    // The sun's shadow map: drawn this frame, its texture, the light's camera.
    bool shadow_ready = false;
    Texture* shadow_texture = nullptr;
    core::Camera shadow_camera;
    // Whether views of the scene follow how much of the sun the camera sees.
    bool sun_test_enabled = false;
    // A full-screen colour drawn over the main view.
    bool overlay_on = false;
    float overlay_color[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    // Whether a camera at `camera_z` is below the water line; the strict
    // test keeps a camera exactly at the water level above it. `invert`:
    // views that look up from below the surface see it the other way.
    [[nodiscard]] bool is_underwater(float camera_z, bool invert) const { return (water_level > camera_z) != invert; }
};

}  // namespace zyn::resources
