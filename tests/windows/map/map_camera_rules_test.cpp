// The map camera's limits and the values that follow from the zoom and the
// weather: the zoom and the point looked at never leave the settings' (or a
// module's) bounds, the camera looks down more steeply further out, and the
// fog thickens with haze and cloud.

#include "windows/map/map_camera_rules.h"

#include <gtest/gtest.h>

#include "config/campaign_settings.h"
#include "support/settings_guard.h"

namespace zyn::windows {

namespace {

TEST(MapCameraRulesTest, TheZoomStaysWithinItsLimitsWhicheverWayItIsPushed)
{
    struct Case {
        const char* what;
        float zoom, step, min_zoom, max_zoom, expected;
    };
    const Case cases[] = {
        {"within", 10.0f, 2.5f, 3.5f, 175.0f, 12.5f},
        {"past the far limit", 170.0f, 50.0f, 3.5f, 175.0f, 175.0f},
        {"past the near limit", 5.0f, -4.0f, 3.5f, 175.0f, 3.5f},
        {"the cheat view's further limit", 170.0f, 50.0f, 3.5f, 175.0f * kMapCheatZoomFactor, 220.0f},
        // A module whose largest zoom lies below the smallest keeps the smallest.
        {"a limit below the minimum", 10.0f, 1.0f, 3.5f, 2.0f, 3.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(step_map_zoom(c.zoom, c.step, c.min_zoom, c.max_zoom), c.expected) << c.what;
}

TEST(MapCameraRulesTest, TheTargetIsKeptInsideTheMapRectangleOfTheSettings)
{
    MapCameraLimits limits;  // the built-in (-180, -145)..(180, 145)
    struct Case {
        core::Vec2 target;
        core::Vec2 expected;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
        {{-200.0f, 10.0f}, {-180.0f, 10.0f}},
        {{200.0f, -300.0f}, {180.0f, -145.0f}},
        {{50.0f, 146.0f}, {50.0f, 145.0f}},
    };
    for (const Case& c : cases) {
        const core::Vec2 kept = clamp_map_camera_target(c.target, limits);
        EXPECT_FLOAT_EQ(kept.x, c.expected.x);
        EXPECT_FLOAT_EQ(kept.y, c.expected.y);
    }
}

TEST(MapCameraRulesTest, TheLimitsAreTheCampaignSettingsAModuleIniWrites)
{
    test_support::SettingsGuard<config::settings::CampaignSettings> guard{config::settings::campaign};
    // module.ini's map_min_x, map_min_y, map_max_x, map_max_y and map_max_distance land here.
    config::settings::campaign.vMapCameraMinPosition = core::Vec2(-40.0f, -30.0f);
    config::settings::campaign.vMapCameraMaxPosition = core::Vec2(60.0f, 20.0f);
    config::settings::campaign.fMapCameraMaxZoom = 80.0f;
    const MapCameraLimits limits = map_camera_limits();
    EXPECT_FLOAT_EQ(limits.max_zoom, 80.0f);
    const core::Vec2 kept = clamp_map_camera_target(core::Vec2(-100.0f, 100.0f), limits);
    EXPECT_FLOAT_EQ(kept.x, -40.0f);
    EXPECT_FLOAT_EQ(kept.y, 20.0f);
}

TEST(MapCameraRulesTest, ThePitchRisesWithTheZoomUpToStraightDown)
{
    const MapCameraLimits limits;
    EXPECT_FLOAT_EQ(map_camera_pitch(5.0f, limits), 5.0f * 0.014f + 0.23f);
    EXPECT_FLOAT_EQ(map_camera_pitch(175.0f, limits), limits.max_pitch);
    MapCameraLimits steep = limits;
    steep.min_pitch = 0.5f;
    EXPECT_FLOAT_EQ(map_camera_pitch(3.5f, steep), 0.5f);
}

TEST(MapCameraRulesTest, HeavyHazeThickensTheFogInSteps)
{
    const float base = map_fog_density(0.5f, 0.5f, 10.0f);
    EXPECT_FLOAT_EQ(base, 1.5f * 0.9f * 0.9f * 0.08f / 20.0f);
    struct Case {
        float haze;
        float factor;  // over the formula without the steps
    };
    const Case cases[] = {{0.9f, 1.0f}, {0.92f, 1.7f}, {0.95f, 1.7f * 1.6f}, {0.99f, 1.7f * 1.6f * 1.5f}};
    for (const Case& c : cases) {
        const float plain = 1.5f * (c.haze + 0.4f) * (c.haze + 0.4f) * 0.08f / 20.0f;
        EXPECT_FLOAT_EQ(map_fog_density(c.haze, 0.5f, 10.0f), plain * c.factor) << c.haze;
    }
    EXPECT_FLOAT_EQ(map_fog_distance(0.0f), 10000.0f);
    EXPECT_FLOAT_EQ(map_fog_distance(0.01f), 100.0f);
}

TEST(MapCameraRulesTest, SpeedsDieAwayAndNeverTurnBack)
{
    EXPECT_FLOAT_EQ(map_camera_damping(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(map_camera_damping(0.05f), 1.0f - 0.49f);
    EXPECT_FLOAT_EQ(map_camera_damping(0.5f), 0.0f);
}

}  // namespace

}  // namespace zyn::windows
