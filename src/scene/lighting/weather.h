#pragma once
// The weather of a mission or of the world map's scene: time of day, cloud
// amount, sky class, rain or snow, fog distance, haze and the chosen skybox.
// It is derived from the campaign clock, the terrain around the player's
// party, two noise fields that drift slowly with time, the campaign's global
// cloud and haze amounts and the region type of the terrain. Every peer and
// every reload must reach the same weather, so the draws from the C runtime
// random sequence happen in a fixed order: a branch that is not taken draws
// nothing.

#include <array>
#include <cstdint>
#include <vector>

namespace zyn::script {
struct Skybox;
}

namespace zyn::scene {

// What the campaign knows at the moment of the update.
struct WeatherInputs {
    double clock_hours = 0.0;   // whole campaign time in game hours
    int32_t random_seed = 0;    // the campaign's seed
    float global_cloud = 0.0f;  // [0, 1]
    float global_haze = 0.0f;   // [0, 1]
    // The terrain-type weights around the main party (16 kinds).
    std::array<float, 16> terrain_weights{};
    // The map's regional query at the party's position (four values).
    std::array<float, 4> map_factors{};
    int32_t map_value = 0;  // copied from the world-map object
    int32_t map_value2 = 0;
    int32_t forced_skybox = -1;      // a valid index wins over the scores
    int32_t forced_hdr_skybox = -1;  // the same with high dynamic range on
    bool high_dynamic_range = false;
};

struct Weather {
    float hour = -1.0f;  // time of day [0, 24); negative: taken from the clock
    int32_t map_value = 0;
    float map_factor_0 = 0.0f;
    float cloud_amount = 0.0f;  // [0, 1]
    int32_t map_value2 = 0;
    int32_t sky_class = 0;                // cloudiness class the skyboxes are matched against
    float precipitation_strength = 0.0f;  // [0.5, 1] while it rains or snows
    int32_t precipitation = -1;           // kPrecipitation*
    int32_t region_type = 0;
    int32_t skybox = 0;
    float fog_distance = 0.0f;  // metres; below -0.5 it is fixed and never recomputed
    float haze_density = 0.0f;  // [0.0001, 0.15]
    float map_factor_2 = 0.0f;
    float map_factor_3 = 0.0f;

    static constexpr int32_t kPrecipitationUndecided = -1;
    static constexpr int32_t kPrecipitationNone = 0;
    static constexpr int32_t kPrecipitationRain = 1;
    static constexpr int32_t kPrecipitationSnow = 2;

    // Recomputes the record; the skyboxes' score slots are written.
    void update(const WeatherInputs& inputs, int32_t terrain_region_type, std::vector<script::Skybox>& skyboxes);
};

// The first skybox with the highest score; used when no forced index is valid.
int32_t choose_skybox(float hour, int32_t sky_class, bool high_dynamic_range, std::vector<script::Skybox>& skyboxes);

}  // namespace zyn::scene
