// The world map's light: the ambient, sun and fog colours drift each frame
// toward the day's (brighter under a clear, clean sky) or the night's, and
// the water's textures scroll with the application clock.

#include <algorithm>

#include "campaign/clock/map_colour.h"
#include "campaign/game.h"
#include "campaign/world_map/world_map.h"
#include "config/campaign_settings.h"
#include "core/math/light.h"
#include "core/tasks/game_clock.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::campaign {

namespace {

constexpr float kBlendPerSecond = 0.9f;

// Day: the ambient scales with how clear the sky is.
constexpr core::Vec3 kDayAmbientShare{0.339f, 0.3f, 0.198f};
constexpr float kClearSkyBrightness = 3.3f;
constexpr float kCloudDimming = 2.0f;
constexpr core::Vec3 kNightAmbient{0.095f, 0.116f, 0.24f};
constexpr core::Vec3 kDayLight{0.65f, 0.68f, 0.71f};
constexpr core::Vec3 kNightLight{0.11f, 0.18f, 0.25f};
// Day fog: a blue grey that haze lightens.
constexpr core::Vec3 kDayFogBase{0.24f, 0.28f, 0.44f};
constexpr float kHazeFogWeight = 4.0f;
constexpr float kFogBrightness = 0.08f;
constexpr core::Vec3 kNightFog{0.035f, 0.04f, 0.14f};

// The water's textures: the ocean drifts, foam and rivers flow.
constexpr float kOceanDriftPerSecond = 0.02f;
constexpr float kFoamSpeedFactor = 3.0f;
constexpr float kReverseFoamSpeedFactor = 2.0f;

// Moves the colour the given share of the way to the target: 0 leaves it as it is, 1 replaces it.
// Alpha is not touched.
void blend_toward(core::Color& colour, const core::Vec3& target, float weight)
{
    colour.r = target.x * weight + colour.r * (1.0f - weight);
    colour.g = target.y * weight + colour.g * (1.0f - weight);
    colour.b = target.z * weight + colour.b * (1.0f - weight);
}

uint32_t lit_colour(const core::Color& fog, const core::Color& ambient)
{
    return pack_map_colour(fog.r + ambient.r, fog.g + ambient.g, fog.b + ambient.b);
}

// Offsets add up from frame to frame, and they advance even for an entry whose mesh is null.
void scroll(std::vector<MapWaterMesh>& meshes, const core::Vec2& by, float time)
{
    for (MapWaterMesh& water : meshes) {
        water.offsets.x += by.x;
        water.offsets.y += by.y;
        if (water.mesh)
            water.mesh->time_value = time;
    }
}

}  // namespace

void Game::update_map_lighting()
{
    // The share grows with the frame's real time, not campaign hours, so the light keeps drifting
    // while the map's time stands still. A frame of 0.02 s moves the colours 1.8% of the way.
    const float weight = kBlendPerSecond * core::clock_delta[core::kApplicationClock];
    if (is_daytime(*this)) {
        // With cloudiness and haze both kept in 0..1 by the hourly weather walk, this runs from
        // 3.3 under a clear sky down to 0.3 under full cloud and haze, so it never turns negative.
        const float brightness = kClearSkyBrightness - kCloudDimming * cloudiness - haze;
        blend_toward(map_ambient, kDayAmbientShare * brightness, weight);
        blend_toward(map_light, kDayLight, weight);
        // Adds the same grey to all three channels: 0.08 without haze, 0.4 at full haze, which
        // takes the fog's red from 0.32 to 0.64.
        const float haze_light = (kHazeFogWeight * haze + 1.0f) * kFogBrightness;
        blend_toward(map_fog, kDayFogBase + core::Vec3(haze_light, haze_light, haze_light), weight);
    } else {
        blend_toward(map_ambient, kNightAmbient, weight);
        blend_toward(map_light, kNightLight, weight);
        blend_toward(map_fog, kNightFog, weight);
    }

    // Taken after the blending, so entities and terrain get this frame's colours.
    const uint32_t colour = lit_colour(map_fog, map_ambient);
    for (scene::Entity* entity : map_lit_entities)
        if (entity)
            entity->set_color(colour);
    if (map_terrain_entity)
        map_terrain_entity->set_color(colour);
    if (map_scene_settings) {
        map_scene_settings->color = map_ambient;
        map_scene_settings->second_color = map_ambient;
    }
    // The scene's two ambient fields receive the fog colour, whereas the scene settings above
    // receive the ambient one.
    if (scene::Scene* scene = map_scene()) {
        scene->ambient_color = map_fog;
        scene->secondary_color = map_fog;
    }
}

void Game::animate_map_water()
{
    const float dt = core::clock_delta[core::kApplicationClock];
    const float time = core::get_clock_seconds_wrapped(core::kApplicationClock);
    const core::Vec2& sea = config::settings::campaign.vMapSeaSpeed;
    const core::Vec2& river = config::settings::campaign.vMapRiverSpeed;
    MapWaterMeshes& water = map_water_meshes;
    // The ocean ignores the configured sea speed and drifts along y only, one texture repeat in 50
    // seconds.
    scroll(water.ocean, core::Vec2(0.0f, -kOceanDriftPerSecond * dt), time);
    scroll(water.foam, core::Vec2(sea.x * kFoamSpeedFactor * dt, sea.y * kFoamSpeedFactor * dt), time);
    // Both foam kinds follow the sea speed with the same sign, this one at twice its rate and the
    // other at three times.
    scroll(water.reverse_foam, core::Vec2(sea.x * kReverseFoamSpeedFactor * dt, sea.y * kReverseFoamSpeedFactor * dt),
           time);
    scroll(water.river, core::Vec2(river.x * dt, river.y * dt), time);
}

}  // namespace zyn::campaign
