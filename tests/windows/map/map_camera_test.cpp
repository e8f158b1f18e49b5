// The map window's camera through its frames: the wheel zooms it within its
// limits, it never leaves the map rectangle of the settings (a module's
// own), it drifts to the party it follows, and a frame of no time changes
// nothing but the view.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "input/game_keys.h"
#include "platform/input/input_queue.h"
#include "support/settings_guard.h"
#include "windows/map/map_keys.h"
#include "windows/map/map_window_fixture.h"

namespace zyn::windows {

namespace {

using MapCameraTest = MapWindowTest;

TEST_F(MapCameraTest, TheCameraStaysWithinTheLimitsAModuleSets)
{
    // Both cases overwrite the shared campaign settings, which must not carry over into later
    // tests.
    test_support::SettingsGuard<config::settings::CampaignSettings> guard{config::settings::campaign};
    struct Case {
        const char* what;
        core::Vec2 min, max;
        float max_zoom;
    };
    const Case cases[] = {{"the built-in limits", {-180.0f, -145.0f}, {180.0f, 145.0f}, 175.0f},
                          {"a module's small map", {0.0f, 0.0f}, {16.0f, 16.0f}, 40.0f}};
    for (const Case& c : cases) {
        config::settings::campaign.vMapCameraMinPosition = c.min;
        config::settings::campaign.vMapCameraMaxPosition = c.max;
        config::settings::campaign.fMapCameraMaxZoom = c.max_zoom;
        MapWindow& map = window();
        // Following is off and the drift is zeroed, so that nothing but the limits moves the
        // target placed below.
        campaign().map_flags.follow = 0;
        map.follow_velocity = core::Vec4{0.0f, 0.0f, 0.0f, 0.0f};
        // Outside both rectangles on both axes, so one position tests the largest x and the
        // smallest y.
        map.camera_target = core::Vec4{500.0f, -500.0f, 1.0f, 0.0f};
        // Far more than either range needs, so five frames are enough to run into the far limit.
        map.zoom_speed = 1000.0f;
        run_frames(5);
        EXPECT_FLOAT_EQ(map.camera_target.x, c.max.x) << c.what;
        EXPECT_FLOAT_EQ(map.camera_target.y, c.min.y) << c.what;
        EXPECT_FLOAT_EQ(map.zoom, c.max_zoom) << c.what;
        // At zoom 175 the formula gives 2.68 and is cut to a quarter turn, straight down; at 40 it
        // gives 0.79 and stands.
        EXPECT_FLOAT_EQ(map.pitch, std::min(c.max_zoom * 0.014f + 0.23f, 1.5707964f)) << c.what;
        map.zoom_speed = -1000.0f;
        run_frames(5);
        EXPECT_FLOAT_EQ(map.zoom, config::settings::campaign.fMapCameraMinZoom) << c.what;
    }
}

TEST_F(MapCameraTest, TheWheelZoomsInAndTheIconsFollowTheZoom)
{
    MapWindow& map = window();
    const float before = map.zoom;
    platform::main_window_input().push_mouse_wheel(1);
    run_frames(3);
    EXPECT_LT(map.zoom, before);
    // The icon scale grows with distance: a zoom of 10 would give (0.7 + 1) * 0.8 = 1.36.
    EXPECT_FLOAT_EQ(campaign().map_zoom, (map.zoom * 0.07f + 1.0f) * 0.8f);
}

TEST_F(MapCameraTest, TheCameraDriftsToTheFollowedPartyAndAFrameOfNoTimeMovesNothing)
{
    MapWindow& map = window();
    map.camera_target = core::Vec4{10.0f, 10.0f, 1.0f, 0.0f};
    map.follow_velocity = core::Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    campaign().map_flags.follow = 1;
    // A length of zero must not start the drift either, hence the check on the velocity as well as
    // the position.
    harness->frame(0.0f);
    EXPECT_FLOAT_EQ(map.camera_target.x, 10.0f) << "no time, no drift";
    EXPECT_FLOAT_EQ(map.follow_velocity.x, 0.0f);
    // Measured after the empty frame, so it is the true starting distance; thirty frames must at
    // least halve it.
    const float far = std::hypot(map.camera_target.x - kMainX, map.camera_target.y - kMainY);
    run_frames(30);
    EXPECT_LT(std::hypot(map.camera_target.x - kMainX, map.camera_target.y - kMainY), far * 0.5f);
    // The view looks at the followed party from the camera's frame.
    const core::Vec2 shown = screen_of_party(main_party);
    // 0.5 is the middle of the screen's width; the tolerance allows for a camera that is still on
    // its way.
    EXPECT_NEAR(shown.x, 0.5f, 0.1f);
}

TEST_F(MapCameraTest, TheMoveKeysPanTheCameraAndLetGoOfTheFollowedParty)
{
    constexpr int32_t kMapCameraTestLeftArrow = 0xCB;
    // The binding table is shared, so the old key is kept and put back before the checks.
    const input::GameKey saved = input::game_key_bindings[kMapKeyMoveLeft][0];
    input::game_key_bindings[kMapKeyMoveLeft][0] = input::GameKey{kMapCameraTestLeftArrow};
    MapWindow& map = window();
    campaign().map_flags.follow = 1;
    const float before = map.camera_target.x;
    platform::main_window_input().push_key(kMapCameraTestLeftArrow, true);
    run_frames(5);
    // The release needs a frame of its own to be read; otherwise the key would still count as
    // held.
    platform::main_window_input().push_key(kMapCameraTestLeftArrow, false);
    run_frames(1);
    input::game_key_bindings[kMapKeyMoveLeft][0] = saved;
    EXPECT_LT(map.camera_target.x, before - 1.0f) << "with no turn, left is west";
    EXPECT_EQ(campaign().map_flags.follow, 0);
    // Panning ends the following but keeps the party, so the map still knows whom it was
    // following.
    EXPECT_EQ(campaign().map_flags.party, main_party);
}

TEST_F(MapCameraTest, TheCheatViewDrawsTheCameraFurtherBackOnlyInCheatMode)
{
    test_support::SettingsGuard<config::settings::GeneralSettings> general{config::settings::general};
    // The plain case runs first on the same keys and speed, so the difference comes from the cheat
    // setting alone.
    for (const bool cheat : {false, true}) {
        config::settings::general.bCheatMode = cheat;
        MapWindow& map = window();
        // Any turn other than zero will do: the cheat view has to reset it, and the plain view has
        // to leave it.
        map.yaw = 0.5f;
        platform::main_window_input().push_key(kMapRawLeftCtrl, true);
        platform::main_window_input().push_key(kMapRawLeftShift, true);
        map.zoom_speed = 1000.0f;
        run_frames(5);
        platform::main_window_input().push_key(kMapRawLeftCtrl, false);
        platform::main_window_input().push_key(kMapRawLeftShift, false);
        run_frames(1);
        // The cheat view multiplies the far limit by 1.5, so 175 becomes 262.5.
        EXPECT_FLOAT_EQ(map.zoom, cheat ? 175.0f * 1.5f : 175.0f) << cheat;
        EXPECT_EQ(map.yaw == 0.0f, cheat) << "the cheat view looks north";
        // Brings the zoom back from the far limit, so the next case has to travel out again.
        map.zoom_speed = -1000.0f;
        run_frames(5);
    }
}

}  // namespace

}  // namespace zyn::windows
