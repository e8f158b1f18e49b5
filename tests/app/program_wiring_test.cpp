// The program's own wiring: after wire_program, which the executable runs
// first, no seam of any library is left at its default.

#include "app/program_wiring.h"

#include "campaign/game.h"
#include "core/game_clock.h"
#include "core/language_table.h"
#include "core/light.h"
#include "core/log.h"
#include "core/seam.h"
#include "graphics/screen_ui.h"
#include "scene/scene.h"
#include "scene/scene_sun_lights.h"
#include "script/skybox.h"
#include "support/log_capture.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// Seams whose implementing subsystem is not built yet: their default is
// what the program has (a game without a campaign's parties, without
// network peers).
const std::vector<std::string> kSeamsAwaitingTheirSubsystem = {"mission: campaign", "mission: network"};

TEST(ProgramWiringTest, EverySeamHoldsItsRealImplementation)
{
    AllSeamsGuard restore;
    wire_program();
    std::vector<std::string> left_at_default;
    for (const SeamBase* seam : all_seams()) {
        if (seam->holds_default())
            left_at_default.emplace_back(seam->name());
    }
    std::vector<std::string> unexpected;
    for (const std::string& name : left_at_default) {
        if (std::find(kSeamsAwaitingTheirSubsystem.begin(), kSeamsAwaitingTheirSubsystem.end(), name) ==
            kSeamsAwaitingTheirSubsystem.end())
            unexpected.push_back(name);
    }
    EXPECT_TRUE(unexpected.empty()) << "left at the default: " << ::testing::PrintToString(unexpected);
    EXPECT_FALSE(all_seams().empty());
}

TEST(ProgramWiringTest, ASeamGuardPutsBackWhatTheSeamHeld)
{
    for (SeamBase* seam : all_seams()) {
        std::function<void()> put_back = seam->restorer();
        const bool was_default = seam->holds_default();
        seam->restore_default();
        EXPECT_TRUE(seam->holds_default()) << seam->name();
        put_back();
        EXPECT_EQ(seam->holds_default(), was_default) << seam->name();
    }
}

// The graphics manager's localised messages reach the UI in the running
// language, and a key the language lacks shows its miss marker.
TEST(ProgramWiringTest, ALocalizedMessageShowsTheLanguagesText)
{
    TempHome home;
    LogCapture log(home.path());
    ASSERT_TRUE(open_log());
    SettingsGuard<LanguageTable> language{language_table()};
    home.write_file("languages/xx/ui.csv", "ui_widescreen_mode_on|Breitbild an\n");
    language_table().clear();
    language_table().set_language_code(EngineString("xx"));
    language_table().load_language_files(EngineString((home.path() + "/").c_str()));

    AllSeamsGuard restore;
    wire_program();
    UiManager& ui = ui_manager();
    const bool messages_were_enabled = ui.messages_enabled;
    const std::deque<EngineString> saved_log = ui.message_log;
    ui.messages_enabled = true;
    ui.message_log.clear();
    screen_ui().display_localized_message("ui_widescreen_mode_on", 0xFFFFFFFF);
    screen_ui().display_localized_message("ui_widescreen_mode_off", 0xFFFFFFFF);
    const std::vector<EngineString> shown(ui.message_log.begin(), ui.message_log.end());
    EXPECT_EQ(shown, (std::vector<EngineString>{"<c=-1>Breitbild an", "<c=-1>STR NOT FOUND: ui_widescreen_mode_off"}));
    ui.messages_enabled = messages_were_enabled;
    ui.message_log = saved_log;
}

// A mission scene's sun stands where the campaign's hour puts it and takes
// the colour a script forced on it through the Game.
TEST(ProgramWiringTest, ASceneSunFollowsTheCampaignHourAndTheGamesForcedColours)
{
    TempHome home;
    LogCapture log(home.path());
    ASSERT_TRUE(open_log());
    ASSERT_EQ(game(), nullptr);
    AllSeamsGuard restore;
    wire_program();
    const std::vector<Skybox> saved_skyboxes = skyboxes();
    const uint64_t saved_clock = clock_ticks[kCampaignClock];
    Skybox sky;
    sky.values_a = {0.0f, 0.0f, 0.0f};  // on the horizon
    sky.light_color = {0.5f, 0.5f, 0.5f};
    skyboxes() = {sky};

    set_game(std::make_unique<Game>());
    clock_ticks[kCampaignClock] = 18 * 100000 + 24 * 100000 * 3;  // 18:00 of day 4
    game()->sun_color_override = Color(1.0f, 0.5f, 0.0f, 1.0f);
    Scene scene;
    Light* sun = nullptr;
    Light* fill = nullptr;
    create_scene_sun_lights(scene, sun, fill, false, 0, 0.0f);
    ASSERT_TRUE(sun);
    EXPECT_NEAR(sun->direction.x, -1.0f, 1e-5f) << "the evening sun shines from the west";
    EXPECT_NEAR(sun->direction.y, 0.0f, 1e-5f);
    EXPECT_EQ(sun->color, Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(scene.find_fill_light(), fill);

    set_game(nullptr);
    clock_ticks[kCampaignClock] = saved_clock;
    skyboxes() = saved_skyboxes;
}
