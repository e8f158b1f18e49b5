/*
 * Works out a place's weather in one pass: terrain gives humidity, humidity and slow noise over
 * the clock give clouds, and these with the global cloud and haze settle fog, rain or snow and the
 * sky. Hour, precipitation and fog may be set beforehand and are then kept. The skybox is picked
 * last because it depends on the final hour and sky class. Random draws come from a sequence, so
 * adding, dropping or reordering one changes the results after it.
 */
#include "scene/lighting/weather.h"

#include <algorithm>
#include <cmath>

#include "core/math/numeric_helpers.h"
#include "core/random/noise.h"
#include "core/random/random_draws.h"
#include "scene/terrain/terrain_code.h"
#include "script/records/skybox.h"

namespace zyn::scene {

namespace {

// Humidity weights of the terrain kinds around the party; kinds without
// an entry add nothing.
constexpr std::array<float, 16> kHumidityWeights{0.1f,  0.003f, 0.0005f, 0.001f, 0.005f, 0.0f, 0.0f, 0.0f,
                                                 0.01f, 0.005f, 0.0015f, 0.002f, 0.01f,  0.0f, 0.0f, 0.0f};

constexpr float kFixedFogLimit = -0.5f;
constexpr float kMinFogDistance = 60.0f;
constexpr float kMaxHazeDensity = 0.15f;
constexpr float kRainCloudThreshold = 0.6f;
constexpr int32_t kSkyboxHdrBit = 29;

// Octave i at scale base x w_i with weight w_i (1, 0.7, then x 0.61); the
// sum of the three component averages.
float drifting_noise(const core::Vec3& point, float base_scale)
{
    constexpr int32_t kOctaves = 5;
    core::Vec3 sum;
    float weight_sum = 0.0f;
    float weight = 1.0f;
    for (int32_t i = 0; i < kOctaves; ++i) {
        const core::Vec3 n = core::gradient_noise(point, base_scale * weight);
        sum.x += n.x * weight;
        sum.y += n.y * weight;
        sum.z += n.z * weight;
        weight_sum += weight;
        // The weights run 1, 0.7, 0.427, 0.26 and 0.16, so a base of 96 gives scales of 96, 67.2,
        // 41 and so on. Dividing by their sum keeps the result in the range of a single octave.
        weight *= i == 0 ? 0.7f : 0.61f;
    }
    return (sum.x + sum.y + sum.z) / weight_sum;
}

bool is_snowy_region(int32_t region)
{
    return region == static_cast<int32_t>(TerrainRegion::kSnow) ||
           region == static_cast<int32_t>(TerrainRegion::kSnowForest);
}

bool is_valid_skybox(int32_t index, const std::vector<script::Skybox>& skyboxes)
{
    return index >= 0 && index < static_cast<int32_t>(skyboxes.size());
}

}  // namespace

void Weather::update(const WeatherInputs& in, int32_t terrain_region_type, std::vector<script::Skybox>& skyboxes)
{
    // Only a negative hour is filled from the clock: 49.5 hours give 1.5. The value then stays, so
    // a later update keeps it unless it is made negative again.
    if (hour < 0.0f)
        hour = static_cast<float>(std::fmod(in.clock_hours, 24.0));
    // Both answers are taken before the fields are written, because the defaults set below would
    // otherwise look like choices made beforehand.
    const bool precipitation_decided = precipitation != kPrecipitationUndecided;
    const bool fog_fixed = fog_distance < kFixedFogLimit;

    float humidity = 0.0f;
    for (size_t k = 0; k < kHumidityWeights.size(); ++k)
        humidity += kHumidityWeights[k] * in.terrain_weights[k];
    humidity = std::clamp(humidity, 0.0f, 1.0f);

    const float seed_axis = static_cast<float>(in.random_seed) * 0.1f;
    const float hours = static_cast<float>(in.clock_hours);
    // The seed and the clock are coordinates in the noise, so the same seed and time give the same
    // value. The 700 on the third axis sets the second noise apart from the first.
    const float noise_a = 5.0f * drifting_noise(core::Vec3{seed_axis, hours, 0.0f}, 96.0f);
    const float noise_b = 5.0f * drifting_noise(core::Vec3{seed_axis, hours, 700.0f}, 72.0f);

    map_factor_0 = in.map_factors[0];
    map_factor_2 = in.map_factors[2];
    map_factor_3 = in.map_factors[3];
    map_value2 = in.map_value2;

    // Humidity scales the noise, so dry land stays nearly clear, with at most the 0.05 of the
    // random part. Humidity 0.5 with noise_a at 0 gives 0.25 to 0.3.
    cloud_amount = std::clamp(core::random_unit_float() * 0.05f + (noise_a * 2.0f + 0.5f) * humidity, 0.0f, 1.0f);
    sky_class = core::round_to_int((humidity + 1.5f) * 1.5f * in.global_cloud);

    haze_density = (in.global_cloud + 0.3f) * (humidity + 0.5f) * 0.008f * core::square_float(in.global_haze) + 0.0001f;
    // The steps build on each other: at a global haze of 0.95, a density of 0.01 becomes 0.039 and
    // then 0.0708. The cap is applied only after rain and snow have added their share.
    if (in.global_haze > 0.9f) {
        haze_density = (haze_density + 0.02f) * 1.3f;
        if (in.global_haze > 0.94f) {
            haze_density = (haze_density + 0.02f) * 1.2f;
            if (in.global_haze > 0.98f)
                haze_density += 0.01f;
        }
    }

    if (!precipitation_decided) {
        precipitation = kPrecipitationNone;
        precipitation_strength = 0.0f;
    }
    if (!fog_fixed) {
        // Less cloud means a longer view: a cloud amount of 0.2 gives 1000 to 2000. Between hours
        // 3 and 10 the next step cuts this to between 30 and 100 percent.
        fog_distance = (core::random_unit_float() * 0.5f + 0.5f) * (1.2f - cloud_amount) * 2000.0f;
        if (hour > 3.0f && hour < 10.0f)
            fog_distance *= core::random_unit_float() * 0.7f + 0.3f;
    }

    // A dry sky draws nothing here, so clear weather leaves the sequence where it was.
    if (in.global_cloud > kRainCloudThreshold) {
        const float r = core::random_unit_float();
        if (in.global_cloud * 0.2f + noise_b + cloud_amount * 0.1f + r * 0.05f > 0.4f) {
            // Precipitation decided beforehand, even none, is kept, yet sky class, fog and haze
            // below still change, using the strength it came with.
            if (!precipitation_decided) {
                precipitation = is_snowy_region(terrain_region_type) ? kPrecipitationSnow : kPrecipitationRain;
                precipitation_strength = core::random_unit_float() * 0.5f + 0.5f;
            }
            sky_class = std::max(sky_class, precipitation_strength > 0.3f ? 3 : 2);
            // Squaring favours small values, so heavy thickening is rare. With n = 0.25 and
            // strength 0.8, the fog distance is divided by 1.6.
            const float n = core::square_float(core::random_unit_float());
            if (!fog_fixed)
                fog_distance /= n * 3.0f * precipitation_strength + 1.0f;
            haze_density += n * 0.0015f * precipitation_strength;
            if (precipitation == kPrecipitationSnow) {
                // Snow thickens the air once more with a draw of its own: at most it halves the
                // fog distance and multiplies the haze by 1.5.
                const float q = core::square_float(core::random_unit_float());
                if (!fog_fixed)
                    fog_distance *= 1.0f - q * 0.5f;
                haze_density = (precipitation_strength * 0.0025f * q + haze_density) * (q * 0.5f + 1.0f);
            }
        }
    }
    // The floor comes after all the divisions, and a fixed fog distance is left below it, since
    // its negative value is what marks it.
    if (!fog_fixed)
        fog_distance = std::max(fog_distance, kMinFogDistance);
    haze_density = std::min(haze_density, kMaxHazeDensity);

    map_value = in.map_value;
    region_type = terrain_region_type;
    skybox = 0;
    // An invalid forced index falls through to the next choice. A forced skybox also skips the
    // draws that choose_skybox makes, one for each record.
    if (in.high_dynamic_range && is_valid_skybox(in.forced_hdr_skybox, skyboxes))
        skybox = in.forced_hdr_skybox;
    else if (is_valid_skybox(in.forced_skybox, skyboxes))
        skybox = in.forced_skybox;
    else
        skybox = choose_skybox(hour, sky_class, in.high_dynamic_range, skyboxes);
}

// Scores each record and returns the index of the best, writing the scores into the table as it
// goes. An empty table also gives 0, so the result alone does not prove that a record exists.
int32_t choose_skybox(float hour, int32_t sky_class, bool high_dynamic_range, std::vector<script::Skybox>& skyboxes)
{
    const int32_t time_class = (hour <= 4.0f || hour >= 20.0f) ? 2 : (hour <= 7.0f || hour >= 17.0f) ? 1 : 0;
    int32_t best = 0;
    for (size_t i = 0; i < skyboxes.size(); ++i) {
        script::Skybox& sky = skyboxes[i];
        const uint32_t flags = static_cast<uint32_t>(sky.flags);
        // The random part, below the 0.1 that one step of sky class costs, only decides between
        // near equals. A matching time of day outweighs up to nine steps: a match two classes off
        // scores about 0.8.
        float score = core::random_unit_float() * 0.01f;
        if (static_cast<int32_t>(flags & 3u) == time_class)
            score += 1.0f;
        score -= 0.1f * static_cast<float>(std::abs(sky_class - static_cast<int32_t>((flags >> 4) & 15u)));
        if (((flags >> kSkyboxHdrBit) & 1u) != (high_dynamic_range ? 1u : 0u))
            score = 0.0f;
        sky.score = score;
        if (i > 0 && score > skyboxes[static_cast<size_t>(best)].score)
            best = static_cast<int32_t>(i);
    }
    return best;
}

}  // namespace zyn::scene
