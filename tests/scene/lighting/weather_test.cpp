/*
 * Runs the weather update on chosen inputs and checks the precipitation, fog, haze and skybox it
 * settles on. Two seeds steer a run: the one in the inputs varies the weather, and the one given
 * to the C runtime's random sequence fixes the draws. A helper seeds that sequence, runs the
 * update and returns the sequence's state, from which tests tell how much was drawn. Values
 * already in the weather record matter too, since some are kept by the update, so the runs start
 * from new records. Tests that need rain or snow first search for a seed that brings it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/random/crt_random.h"
#include "scene/lighting/weather.h"
#include "scene/terrain/terrain_code.h"
#include "script/records/skybox.h"

namespace zyn::scene {

namespace {

constexpr int32_t kPlain = static_cast<int32_t>(TerrainRegion::kPlain);
constexpr int32_t kSnow = static_cast<int32_t>(TerrainRegion::kSnow);
constexpr int32_t kSnowForest = static_cast<int32_t>(TerrainRegion::kSnowForest);

// Humid ground (open water weighs most), a clock at midday on day 3.
WeatherInputs humid_inputs(float global_cloud, int32_t seed)
{
    WeatherInputs in;
    // Hour 84 in all, which is hour 12 of the day.
    in.clock_hours = 3 * 24 + 12;
    in.random_seed = seed;
    in.global_cloud = global_cloud;
    in.global_haze = 0.5f;
    in.terrain_weights[0] = 6.0f;
    in.map_factors = {0.25f, 0.5f, 0.75f, 1.0f};
    in.map_value = 7;
    in.map_value2 = 9;
    return in;
}

script::Skybox skybox_with(int32_t flags)
{
    script::Skybox sky;
    sky.flags = flags;
    return sky;
}

// Runs an update from a fresh sequence; returns the sequence state after it.
uint32_t run_update(Weather& weather, const WeatherInputs& in, int32_t region, std::vector<script::Skybox>& skies,
                    uint32_t sequence_seed = 1234)
{
    // Seeding right before the update makes the returned state depend only on the seed and the
    // number of draws, so two runs that draw equally often end in the same state.
    core::crt_srand(sequence_seed);
    weather.update(in, region, skies);
    return core::crt_rand_state();
}

// A seed whose weather turns wet with a full global cloud (the noise decides).
int32_t find_wet_seed()
{
    // Tries seeds in rising order and returns the first that rains on the plain, or -1 if none of
    // the 2000 does, which callers must check. The runs use the default sequence seed, as the
    // callers' own runs do, so the seed found stays wet for them.
    std::vector<script::Skybox> none;
    for (int32_t seed = 0; seed < 2000; ++seed) {
        Weather w;
        run_update(w, humid_inputs(1.0f, seed), kPlain, none);
        if (w.precipitation == Weather::kPrecipitationRain)
            return seed;
    }
    return -1;
}

TEST(WeatherTest, CloudOfAtMostSixTenthsNeverRainsAndDrawsNothingForIt)
{
    std::vector<script::Skybox> none;
    // The limit of 0.6 itself is among the dry values.
    for (const float cloud : {0.0f, 0.3f, 0.6f}) {
        for (int32_t seed = 0; seed < 200; ++seed) {
            Weather w;
            const uint32_t after = run_update(w, humid_inputs(cloud, seed), kSnow, none);
            EXPECT_EQ(w.precipitation, Weather::kPrecipitationNone) << cloud << " " << seed;
            EXPECT_EQ(w.precipitation_strength, 0.0f);
            // The cloud and the fog draw, and at midday nothing else.
            core::crt_srand(1234);
            // Replays the expected draws from the same seed. A third draw inside the update would
            // leave another state and fail the comparison.
            core::crt_rand();
            core::crt_rand();
            ASSERT_EQ(after, core::crt_rand_state()) << cloud << " " << seed;
        }
    }
}

TEST(WeatherTest, SnowyRegionsSnowOnlyWhenUndecided)
{
    const int32_t seed = find_wet_seed();
    ASSERT_GE(seed, 0);
    std::vector<script::Skybox> none;
    struct Case {
        int32_t region;
        int32_t before;
        int32_t expected;
    };
    // Only an undecided record takes its kind from the region. The last row starts with rain,
    // which stays rain even on snow.
    const Case cases[] = {
        {kSnow, Weather::kPrecipitationUndecided, Weather::kPrecipitationSnow},
        {kSnowForest, Weather::kPrecipitationUndecided, Weather::kPrecipitationSnow},
        {kPlain, Weather::kPrecipitationUndecided, Weather::kPrecipitationRain},
        {kSnow, Weather::kPrecipitationRain, Weather::kPrecipitationRain},
    };
    for (const Case& c : cases) {
        Weather w;
        w.precipitation = c.before;
        w.precipitation_strength = 0.8f;
        run_update(w, humid_inputs(1.0f, seed), c.region, none);
        EXPECT_EQ(w.precipitation, c.expected) << c.region << " " << c.before;
        // The strength starts at 0.8, and wet weather must leave it at half or more.
        EXPECT_GE(w.precipitation_strength, 0.5f);
        EXPECT_GE(w.sky_class, 2);
    }
}

TEST(WeatherTest, FixedFogStaysWhileHazeIsStillComputed)
{
    const int32_t seed = find_wet_seed();
    ASSERT_GE(seed, 0);
    std::vector<script::Skybox> none;
    // Covers both kinds of weather: 0.2 is under the limit of 0.6 and stays dry, while 1.0 with
    // the seed found above is wet.
    for (const float cloud : {0.2f, 1.0f}) {
        Weather w;
        // A fog distance of -1 set beforehand marks the fog as fixed, and the update must hand it
        // back untouched.
        w.fog_distance = -1.0f;
        run_update(w, humid_inputs(cloud, seed), kSnow, none);
        EXPECT_EQ(w.fog_distance, -1.0f);
        EXPECT_GT(w.haze_density, 0.0001f);
    }
}

TEST(WeatherTest, FogNeverBelowSixtyAndHazeNeverAboveFifteenHundredths)
{
    std::vector<script::Skybox> none;
    bool reached_fog_floor = false;
    for (int32_t seed = 0; seed < 5000; ++seed) {
        // An hour set in the record is used in place of the inputs' midday, so the sweep covers
        // night and early morning as well.
        for (const float hour : {0.0f, 5.0f, 8.0f, 14.0f}) {
            Weather w;
            w.hour = hour;
            // Full cloud, full haze and a heavier water weight push fog and haze towards their
            // limits, which milder inputs might not reach.
            WeatherInputs in = humid_inputs(1.0f, seed);
            in.global_haze = 1.0f;
            in.terrain_weights[0] = 10.0f;
            run_update(w, in, seed % 2 == 0 ? kSnow : kPlain, none, static_cast<uint32_t>(seed));
            ASSERT_GE(w.fog_distance, 60.0f);
            ASSERT_LE(w.haze_density, 0.15f);
            // An exact comparison works because a distance held at the floor is 60 itself. Without
            // this flag the bound above could pass without having been tested.
            reached_fog_floor = reached_fog_floor || w.fog_distance == 60.0f;
        }
    }
    EXPECT_TRUE(reached_fog_floor);  // the sweep did push the fog under its floor
}

TEST(WeatherTest, RecordTakesTheMapValuesAndTheRegion)
{
    std::vector<script::Skybox> none;
    Weather w;
    run_update(w, humid_inputs(0.3f, 5), kSnowForest, none);
    // The record came without an hour of its own, so it takes the clock's: 84 hours less three
    // days of 24.
    EXPECT_FLOAT_EQ(w.hour, 12.0f);
    EXPECT_EQ(w.map_factor_0, 0.25f);
    EXPECT_EQ(w.map_factor_2, 0.75f);
    EXPECT_EQ(w.map_factor_3, 1.0f);
    EXPECT_EQ(w.map_value, 7);
    EXPECT_EQ(w.map_value2, 9);
    EXPECT_EQ(w.region_type, kSnowForest);
    EXPECT_GE(w.cloud_amount, 0.0f);
    EXPECT_LE(w.cloud_amount, 1.0f);
}

TEST(WeatherTest, SkyboxChoice)
{
    constexpr int32_t kHdr = 1 << 29;
    struct Case {
        const char* what;
        std::vector<int32_t> flags;
        float hour;
        bool hdr;
        int32_t forced;
        int32_t forced_hdr;
        int32_t expected;
    };
    // The low bits of the flags hold the time class: 0 wins at hour 12, 1 at 18 and 2 at 22. A
    // forced index of -1 means none, and index 5 in a table of two falls back to the scores, where
    // the day's skybox at index 1 wins.
    const Case cases[] = {
        {"every score tied at 0 gives the first", {kHdr, kHdr, kHdr}, 12.0f, false, -1, -1, 0},
        {"the time class of the day wins", {1, 0, 2}, 12.0f, false, -1, -1, 1},
        {"the time class of the night wins", {1, 0, 2}, 22.0f, false, -1, -1, 2},
        {"dusk", {0, 2, 1}, 18.0f, false, -1, -1, 2},
        {"high dynamic range keeps to its skyboxes", {0, kHdr}, 12.0f, true, -1, -1, 1},
        {"a valid forced index wins", {0, 0, 0}, 12.0f, false, 2, -1, 2},
        {"an invalid forced index is ignored", {1, 0}, 12.0f, false, 5, -1, 1},
        {"the forced index for high dynamic range", {0, 0, 0}, 12.0f, true, 1, 2, 2},
        {"without high dynamic range its forced index is ignored", {0, 0, 0}, 12.0f, false, 1, 2, 1},
    };
    for (const Case& c : cases) {
        std::vector<script::Skybox> skies;
        for (const int32_t f : c.flags)
            skies.push_back(skybox_with(f));
        // With no cloud there is no rain or snow to affect the choice.
        WeatherInputs in = humid_inputs(0.0f, 1);
        in.high_dynamic_range = c.hdr;
        in.forced_skybox = c.forced;
        in.forced_hdr_skybox = c.forced_hdr;
        Weather w;
        // This hour decides, although the inputs' clock stands at midday.
        w.hour = c.hour;
        run_update(w, in, kPlain, skies);
        EXPECT_EQ(w.skybox, c.expected) << c.what;
    }
}

TEST(WeatherTest, SameInputsGiveTheSameWeather)
{
    std::vector<script::Skybox> skies{skybox_with(0), skybox_with(0x10), skybox_with(1)};
    Weather a;
    Weather b;
    // Cloud of 0.9 is above the dry limit, so the comparison is not confined to weather that must
    // stay dry.
    const uint32_t sa = run_update(a, humid_inputs(0.9f, 77), kSnow, skies);
    const uint32_t sb = run_update(b, humid_inputs(0.9f, 77), kSnow, skies);
    // Equal states show that both runs drew equally often, not just that their results agree.
    EXPECT_EQ(sa, sb);
    EXPECT_EQ(a.cloud_amount, b.cloud_amount);
    EXPECT_EQ(a.fog_distance, b.fog_distance);
    EXPECT_EQ(a.haze_density, b.haze_density);
    EXPECT_EQ(a.skybox, b.skybox);
}

}  // namespace

}  // namespace zyn::scene
