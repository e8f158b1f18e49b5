/*
 * Adds two directional lights to a scene and settles their colours in layers: the skybox record or
 * the fixed dark values first, the campaign's overrides last. The helpers turn elevation and hour
 * into unit vectors along which the light travels, and each light's position is derived from its
 * vector. The scene owns both lights; the caller receives plain pointers. The hour is read once
 * per call, and a second call adds another pair, since nothing is removed.
 */
#include "scene/lighting/scene_sun_lights.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/log/log.h"
#include "core/math/light.h"
#include "core/math/math_constants.h"
#include "core/math/vec3.h"
#include "core/tasks/game_clock.h"
#include "scene/lighting/campaign_lighting.h"
#include "scene/scene.h"
#include "script/records/skybox.h"

namespace zyn::scene {

namespace {

constexpr float kDegreesPerHour = -15.0f;
constexpr int64_t kHoursPerDay = 24;
constexpr int64_t kNoonHour = 12;
constexpr float kLightDistance = 10000.0f;  // a directional light's position lies this far back
constexpr float kLightRadius = 20000.0f;
constexpr float kFillTurn = 3.5f;     // radians from the sun's heading
constexpr float kFillDrop = 0.9f;     // the fill light's downward share before normalising
constexpr float kCloudScale = 60.0f;  // cloud values of 1/60 and more are a full overcast
constexpr float kCloudTint = 0.2f;
constexpr float kDarkSkyThreshold = 0.01f;  // a sun dimmer than this (squared) casts no fake shadows
constexpr int32_t kSkyboxNoFakeShadows = 0x10000000;

// The position is set back against the direction of travel, so code that works from a light's
// position still sees it on the right side.
core::Light* append_light(Scene& scene, const core::Vec3& direction)
{
    auto light = std::make_unique<core::Light>();
    light->kind = core::kLightDirectional;
    const core::Vec3 position = direction * -kLightDistance;
    light->direction = core::Vec4{direction.x, direction.y, direction.z, 0.0f};
    light->position = core::Vec4{position.x, position.y, position.z, 0.0f};
    light->radius = kLightRadius;
    return scene.add_light(std::move(light));
}

void set_colours(core::Light& light, const core::Color& color)
{
    light.color = color;
    light.second_color = color;
}

// The campaign's whole hour of the day, [0, 24).
int64_t hour_of_day()
{
    // The division drops the part of an hour, so the sun moves in steps of 15 degrees. The second
    // modulo brings negative hours into range: -1 becomes 23.
    const int64_t hours = campaign_lighting().campaign_ticks() / core::kClockTicksPerUnit;
    return ((hours % kHoursPerDay) + kHoursPerDay) % kHoursPerDay;
}

// Gives the direction of travel, not the one towards the sun. An elevation of 60 degrees at hour
// 18 makes phi -90 degrees and yields about (-0.5, 0, -0.87).
core::Vec3 sun_direction(float elevation_degrees, int64_t hour)
{
    const float theta = elevation_degrees * core::kDegreesToRadians;
    const float phi = static_cast<float>(hour - kNoonHour) * kDegreesPerHour * core::kDegreesToRadians;
    return {std::cos(theta) * std::sin(phi), -std::cos(theta) * std::cos(phi), -std::sin(theta)};
}

// Turned from the sun's heading and tilted down; straight from the north
// when the sun stands overhead.
core::Vec3 fill_direction(const core::Vec3& sun)
{
    float u = 0.0f;
    float v = 1.0f;
    const float heading = std::sqrt(sun.x * sun.x + sun.y * sun.y);
    if (heading != 0.0f) {
        u = sun.x / heading;
        v = sun.y / heading;
    }
    // Rotates the unit heading by kFillTurn, a little over half a turn, so the fill comes from
    // nearly opposite the sun. A noon heading of (0, -1) ends as about (-0.26, 0.70, -0.67). The
    // constant drop keeps the length above zero.
    const float g = std::cos(kFillTurn) * u - std::sin(kFillTurn) * v;
    const float k = std::sin(kFillTurn) * u + std::cos(kFillTurn) * v;
    const float length = std::sqrt(g * g + k * k + kFillDrop * kFillDrop);
    return {g / length, k / length, -kFillDrop / length};
}

float packed_channel(uint32_t packed, int shift) { return static_cast<float>((packed >> shift) & 0xFFu) / 255.0f; }

}  // namespace

void create_scene_sun_lights(Scene& scene, core::Light*& sun, core::Light*& fill, bool dark, int32_t skybox_index,
                             float cloud)
{
    const std::vector<script::Skybox>& table = script::skyboxes();
    static const script::Skybox kEmptySkybox;
    // Points at the empty record until a valid index replaces it, so the reads below need no null
    // check.
    const script::Skybox* sky = &kEmptySkybox;
    if (skybox_index >= 0 && static_cast<size_t>(skybox_index) < table.size())
        sky = &table[static_cast<size_t>(skybox_index)];
    else
        core::log_warning("No skybox %d for the sun lights; the scene is lit without one", skybox_index);
    const float cover = std::clamp(cloud * kCloudScale, 0.0f, 1.0f);

    const core::Vec3 towards = sun_direction(sky->values_a[1], hour_of_day());
    sun = append_light(scene, towards);
    fill = append_light(scene, fill_direction(towards));
    fill->flags = core::kLightFill;
    set_colours(*fill, core::Color(sky->ambient_color[0] * 0.5f, sky->ambient_color[1] * 0.5f,
                                   sky->ambient_color[2] * 0.5f, sky->value_b));

    core::Color ambient;
    if (!dark) {
        // The sun fades faster than the cover grows: half cover leaves about 0.35 of its colour,
        // full cover none.
        const float f = std::pow(1.0f - cover, 1.5f);
        const core::Color light(sky->light_color[0] * f, sky->light_color[1] * f, sky->light_color[2] * f,
                                sky->light_alpha);
        set_colours(*sun, light);
        // The test uses the colour after clouds have dimmed it: (0.06, 0.05, 0.06) sums to 0.0097
        // and sets the flag. A colour forced further down does not change the flag.
        if ((sky->flags & kSkyboxNoFakeShadows) ||
            light.r * light.r + light.g * light.g + light.b * light.b < kDarkSkyThreshold)
            sun->flags |= core::kLightNoFakeShadows;
        // Full cover adds a fifth of the packed colour, half cover a tenth.
        const float tint = kCloudTint * cover;
        ambient = core::Color(sky->ambient_color[0] + tint * packed_channel(sky->packed_color, 16),
                              sky->ambient_color[1] + tint * packed_channel(sky->packed_color, 8),
                              sky->ambient_color[2] + tint * packed_channel(sky->packed_color, 0), sky->value_b);
    } else {
        set_colours(*sun, core::Color(0.0f, 0.0f, 0.0f, 1.0f));
        set_colours(*fill, core::Color(0.06f, 0.05f, 0.04f, 1.0f));
        ambient = core::Color(0.03f, 0.03f, 0.03f, 1.0f);
    }
    scene.ambient_color = ambient;
    scene.secondary_color = ambient;

    // Comes last so that forced colours also win in a dark scene. Each is tested by itself, and a
    // red of exactly 0 counts as forced, so black can be imposed. The fill light has no override.
    const SunLightOverrides forced = campaign_lighting().overrides();
    if (forced.sun.r >= 0.0f)
        set_colours(*sun, forced.sun);
    if (forced.ambient.r >= 0.0f)
        scene.ambient_color = forced.ambient;
    if (forced.ground_ambient.r >= 0.0f)
        scene.secondary_color = forced.ground_ambient;
}

}  // namespace zyn::scene
