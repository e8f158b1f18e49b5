// The weather at a map point, on and between the Game's weather samples and
// with the map's ground under it, and the day-time test at its edges.

#include <cmath>

#include <gtest/gtest.h>

#include "campaign/world_map/world_map_fixture.h"
#include "config/campaign_settings.h"
#include "core/tasks/game_clock.h"
#include "support/settings_guard.h"

namespace zyn::campaign {

namespace {

// Checks the weather at a point, the noise in it and the day test, all of which depend on campaign
// time. A point's four values are the samples' average weighted by inverse distance, plus noise
// for the current ticks, then adjusted for the ground's height h: the first loses 10 h, the second
// is unchanged and the last two are multiplied by 1 + h. Without a map h is 1, which is where the
// -10 and the doubling in the expected values come from.
constexpr int64_t kTicksPerHour = 100000;

class MapWeatherTest : public WorldMapTest {
protected:
    void SetUp() override
    {
        WorldMapTest::SetUp();
        // The expected values below are worked out from these four samples at x -100 or 100 and y
        // -50 or 50. A new game's samples all lie at the origin and would not fit them.
        campaign().map_weather_samples = kMapWeatherSamplesAtLoad;
    }
};

}  // namespace

TEST_F(MapWeatherTest, APointOnASampleTakesThatSamplesValues)
{
    // The noise is read apart from the weather, so the two agree only while the campaign's ticks
    // stand still between the calls.
    const std::array<float, 4> noise = get_weather_noise(campaign_ticks(campaign()));
    struct Case {
        float x, y;
        std::array<float, 4> sample;
    };
    // At a sample the distance is 0 and its inverse has no finite value, yet the result must be
    // that sample alone, with no share from the other three.
    const Case cases[] = {
        {-100.0f, -50.0f, {23.0f, 0.2f, 3.0f, 3.0f}},
        {100.0f, -50.0f, {15.0f, 0.1f, 5.0f, 1.0f}},
        {-100.0f, 50.0f, {11.0f, 0.9f, 1.0f, -3.0f}},
        {100.0f, 50.0f, {3.0f, 0.3f, -5.0f, -3.0f}},
    };
    for (const Case& c : cases) {
        const std::array<float, 4> weather = get_map_weather_at(campaign(), c.x, c.y);
        // No map: the height counts as 1.
        EXPECT_FLOAT_EQ(weather[0], c.sample[0] + noise[0] - 10.0f) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(weather[1], c.sample[1] + noise[1]);
        EXPECT_FLOAT_EQ(weather[2], (c.sample[2] + noise[2]) * 2.0f);
        EXPECT_FLOAT_EQ(weather[3], (c.sample[3] + noise[3]) * 2.0f);
    }
}

TEST_F(MapWeatherTest, ANewGamesSamplesAllAtTheOriginGiveFiniteWeatherThere)
{
    campaign().map_weather_samples = Game().map_weather_samples;
    // Every sample is at distance 0 here, so a bare inverse-distance average would divide infinity
    // by infinity. The check fails on infinity as well as on NaN.
    for (float value : get_map_weather_at(campaign(), 0.0f, 0.0f))
        EXPECT_TRUE(std::isfinite(value));
}

TEST_F(MapWeatherTest, BetweenSamplesEachWeighsByItsInverseDistance)
{
    // (0, -50): 100 from the two southern samples, sqrt(20000) from the northern ones.
    const std::array<float, 4> noise = get_weather_noise(campaign_ticks(campaign()));
    const float near = 1.0f / 100.0f;
    const float far = 1.0f / std::sqrt(20000.0f);
    // The near samples weigh 0.01 and the far ones about 0.00707, so this comes to about 0.479 /
    // 0.0341 = 14.03, before noise and height.
    const float expected = (near * (23.0f + 15.0f) + far * (11.0f + 3.0f)) / (2.0f * near + 2.0f * far);
    EXPECT_FLOAT_EQ(get_map_weather_at(campaign(), 0.0f, -50.0f)[0], expected + noise[0] - 10.0f);
}

TEST_F(MapWeatherTest, TheGroundsHeightUnderThePointAdjustsTheWeather)
{
    // Read before the map is loaded, while the height still counts as 1.
    const std::array<float, 4> off_map = get_map_weather_at(campaign(), 4.0f, 4.0f);
    load_fixture_map();
    const std::array<float, 4> on_map = get_map_weather_at(campaign(), 4.0f, 4.0f);
    const float height = 0.1f * 4.0f + 0.05f * 4.0f;
    EXPECT_FLOAT_EQ(on_map[0], off_map[0] + 10.0f * (1.0f - height));
    EXPECT_FLOAT_EQ(on_map[1], off_map[1]);
    // Halving takes out the off-map factor of 2. With a height of 0.6 the factor becomes 1.6, and
    // the first value above rises by 4.
    EXPECT_FLOAT_EQ(on_map[2], off_map[2] / 2.0f * (1.0f + height));
    EXPECT_FLOAT_EQ(on_map[3], off_map[3] / 2.0f * (1.0f + height));
}

TEST_F(MapWeatherTest, TheWeatherNoiseFollowsTheCampaignClockAndStaysSmall)
{
    const std::array<float, 4> start = get_weather_noise(0);
    const std::array<float, 4> later = get_weather_noise(37 * kTicksPerHour);
    EXPECT_NE(start, later);
    // The same ticks must give the same noise, or the tests that add it to their expected values
    // could not hold.
    EXPECT_EQ(later, get_weather_noise(37 * kTicksPerHour));
    for (float value : later)
        EXPECT_LT(std::fabs(value), 2.0f);
}

TEST_F(MapWeatherTest, DayRunsFromItsStartHourUpToButNotIncludingItsEndHour)
{
    const test_support::SettingsGuard<config::settings::CampaignSettings> guard{config::settings::campaign};
    config::settings::campaign.fDayStartHour = 4.0f;
    config::settings::campaign.fDayEndHour = 20.0f;
    struct Case {
        int64_t ticks;
        bool day;
    };
    // Each edge is tried one tick before and exactly on the hour. The last two cases lie days
    // later and show that whole days drop out: hour 28 counts as hour 4, and hour 20 after 400
    // days is still night.
    const Case cases[] = {
        {0, false},
        {4 * kTicksPerHour - 1, false},
        {4 * kTicksPerHour, true},
        {12 * kTicksPerHour, true},
        {20 * kTicksPerHour - 1, true},
        {20 * kTicksPerHour, false},
        {23 * kTicksPerHour, false},
        {(24 + 4) * kTicksPerHour, true},
        {(24 * 400 + 20) * kTicksPerHour, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_daytime(c.ticks), c.day) << c.ticks;
}

TEST_F(MapWeatherTest, TheGamesDayAndNightFollowItsCampaignTimer)
{
    core::Timer& timer = campaign().campaign_timer;
    // Campaign time is the clock's ticks less the timer's start, so moving the start back 5 hours
    // makes it hour 5. This test sets no day hours and needs the settings in force to put 5 in the
    // day and 21 in the night.
    timer.start = core::clock_ticks[timer.clock] - 5 * kTicksPerHour;
    EXPECT_TRUE(is_daytime(campaign()));
    EXPECT_FALSE(is_night(campaign()));
    timer.start = core::clock_ticks[timer.clock] - 21 * kTicksPerHour;
    EXPECT_FALSE(is_daytime(campaign()));
    EXPECT_TRUE(is_night(campaign()));
}

}  // namespace zyn::campaign
