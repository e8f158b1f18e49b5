/*
 * Turns camera and weather numbers into clamped results, with no state kept between calls. Only
 * map_camera_limits reads the campaign settings; its result is passed to the target and pitch
 * functions, while step_map_zoom takes its two bounds directly. For fog, map_fog_density comes
 * first and map_fog_distance inverts its result.
 */
#include "windows/map/map_camera_rules.h"

#include <algorithm>

#include "config/campaign_settings.h"

namespace zyn::windows {

namespace {

constexpr float kMapPitchPerZoom = 0.014f;
constexpr float kMapPitchBase = 0.23f;
constexpr float kMapFogScale = 0.08f;
constexpr float kMapFogHazeOffset = 0.4f;
constexpr float kMapFogZoomOffset = 10.0f;
// Heavy haze thickens the fog in three steps.
struct MapHazeStep {
    float above;
    float factor;
};
constexpr MapHazeStep kMapHazeSteps[] = {{0.9f, 1.7f}, {0.94f, 1.6f}, {0.98f, 1.5f}};
constexpr float kMapMinFogDensity = 0.0001f;
constexpr float kMapMaxFogDistance = 10000.0f;
constexpr float kMapIconZoomPerZoom = 0.07f;
constexpr float kMapIconZoomScale = 0.8f;
constexpr float kMapDampingPerSecond = 9.8f;
constexpr float kMapChannelScale = 256.0f;
constexpr uint32_t kMapChannelMax = 255;

}  // namespace

MapCameraLimits map_camera_limits()
{
    const config::settings::CampaignSettings& campaign = config::settings::campaign;
    MapCameraLimits limits;
    limits.min_zoom = campaign.fMapCameraMinZoom;
    limits.max_zoom = campaign.fMapCameraMaxZoom;
    limits.min_pitch = campaign.fMapCameraMinElevation;
    limits.max_pitch = campaign.fMapCameraMaxElevation;
    limits.min_position = campaign.vMapCameraMinPosition;
    limits.max_position = campaign.vMapCameraMaxPosition;
    return limits;
}

float step_map_zoom(float zoom, float zoom_step, float min_zoom, float max_zoom)
{
    // A maximum set below the minimum leaves the minimum: the camera never
    // comes closer than the map allows.
    return std::max(std::min(zoom + zoom_step, max_zoom), min_zoom);
}

core::Vec2 clamp_map_camera_target(core::Vec2 target, const MapCameraLimits& limits)
{
    // The minimum is applied last, so it wins if the bounds are reversed; std::clamp would be
    // undefined there.
    target.x = std::max(std::min(target.x, limits.max_position.x), limits.min_position.x);
    target.y = std::max(std::min(target.y, limits.max_position.y), limits.min_position.y);
    return target;
}

float map_camera_pitch(float zoom, const MapCameraLimits& limits)
{
    // With the default limits, zoom 50 gives 0.93, and zoom 100 gives 1.63, cut to 1.5707964.
    return std::max(std::min(zoom * kMapPitchPerZoom + kMapPitchBase, limits.max_pitch), limits.min_pitch);
}

float map_fog_density(float haze, float cloudiness, float zoom)
{
    const float h = haze + kMapFogHazeOffset;
    float density = (cloudiness + 1.0f) * h * h * kMapFogScale / (zoom + kMapFogZoomOffset);
    for (const MapHazeStep& step : kMapHazeSteps) {
        if (haze > step.above)
            density *= step.factor;
    }
    return density;
}

float map_fog_distance(float density)
{
    // The density floor prevents division by zero; 0.008 gives 125.
    return std::clamp(1.0f / std::max(density, kMapMinFogDensity), 0.0f, kMapMaxFogDistance);
}

float map_icon_zoom(float zoom) { return (zoom * kMapIconZoomPerZoom + 1.0f) * kMapIconZoomScale; }

// A frame longer than about 0.102 seconds would make the factor negative and reverse the velocity,
// so it stops at 0.
float map_camera_damping(float dt) { return std::max(0.0f, 1.0f - kMapDampingPerSecond * dt); }

uint32_t map_fog_channel(float value)
{
    const float scaled = value * kMapChannelScale;
    // Written as a negated test so that NaN also returns 0 before the unsigned conversion.
    if (!(scaled > 0.0f))
        return 0;
    // 0.5 gives 128; 1.0 gives 256, which is cut to 255.
    return std::min(static_cast<uint32_t>(scaled), kMapChannelMax);
}

}  // namespace zyn::windows
