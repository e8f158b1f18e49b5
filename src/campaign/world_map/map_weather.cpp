#include <cmath>

#include "campaign/game.h"
#include "campaign/world_map/world_map.h"
#include "core/math/vec3.h"
#include "core/random/noise.h"

namespace zyn::campaign {

namespace {

constexpr double kWeatherTicksPerHour = 100000.0;
constexpr int32_t kNoiseOctaves = 5;
constexpr float kOctaveFalloff = 0.61f;

constexpr int32_t kWeatherSampleCount = 4;
constexpr int32_t kWeatherValueCount = 4;
// The Game's block: four values per sample, then each sample's x and y.
constexpr size_t kWeatherPointsAt = kWeatherSampleCount * kWeatherValueCount;

// Height lowers the first value and widens the last two.
constexpr float kHeightCooling = 10.0f;
constexpr float kHeightWithoutGround = 1.0f;

// Octave k at scale base × w_k, weighted by w_k: w_0 = 1, w_1 = second,
// then × 0.61 for each further octave. The weighted mean of the noise.
core::Vec3 octave_noise(const core::Vec3& at, float base_scale, float second_weight)
{
    core::Vec3 sum{0.0f, 0.0f, 0.0f};
    float weights = 0.0f;
    float weight = 1.0f;
    for (int32_t k = 0; k < kNoiseOctaves; ++k) {
        sum = sum + core::gradient_noise(at, base_scale * weight) * weight;
        weights += weight;
        weight = k == 0 ? second_weight : weight * kOctaveFalloff;
    }
    return sum * (1.0f / weights);
}

}  // namespace

std::array<float, 4> get_weather_noise(int64_t campaign_ticks)
{
    const auto h = static_cast<float>(static_cast<double>(campaign_ticks) / kWeatherTicksPerHour);
    const core::Vec3 first = octave_noise({h, 0.0f, 0.0f}, 96.0f, 0.65f);
    const core::Vec3 second = octave_noise({713.0f, h, 973.0f}, 72.0f, 0.63f);
    const core::Vec3 third = octave_noise({-125.0f, 6337.0f, h}, 24.0f, 0.63f);
    return {first.x, second.x, third.x, third.y};
}

std::array<float, 4> get_map_weather_at(const Game& game, float x, float y)
{
    const std::array<float, 24>& samples = game.map_weather_samples;
    std::array<float, kWeatherValueCount> mean{};
    float weights = 0.0f;
    for (int32_t i = 0; i < kWeatherSampleCount; ++i) {
        const size_t point = kWeatherPointsAt + static_cast<size_t>(i) * 2;
        const float distance = std::hypot(x - samples[point], y - samples[point + 1]);
        const size_t values = static_cast<size_t>(i * kWeatherValueCount);
        // On a sample the inverse distance has no value: the point takes that sample's values.
        if (distance == 0.0f) {
            for (size_t j = 0; j < mean.size(); ++j)
                mean[j] = samples[values + j];
            weights = 1.0f;
            break;
        }
        const float weight = 1.0f / distance;
        for (size_t j = 0; j < mean.size(); ++j)
            mean[j] += samples[values + j] * weight;
        weights += weight;
    }
    const std::array<float, 4> noise = get_weather_noise(campaign_ticks(game));
    std::array<float, kWeatherValueCount> weather{};
    for (size_t j = 0; j < weather.size(); ++j)
        weather[j] = mean[j] / weights + noise[j];
    float height = kHeightWithoutGround;
    float ground = 0.0f;
    if (map_scene() && get_map_ground_height(x, y, ground))
        height = ground;
    weather[0] -= kHeightCooling * height;
    weather[2] *= 1.0f + height;
    weather[3] *= 1.0f + height;
    return weather;
}

}  // namespace zyn::campaign
