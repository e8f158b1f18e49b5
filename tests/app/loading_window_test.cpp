// The loading window: one load step per frame update, the number of updates
// a module takes, the progress it shows, frame pacing while it loads and the
// window it opens when done.

#include "app/loading_window.h"

#include "app/app_fixture.h"
#include "app/graphics_manager.h"
#include "app/recording_services.h"
#include "config/rendering_settings.h"
#include "core/game_context.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Puts recording doubles behind the engine and loader service pointers, so a test drives the
// window by hand through open(), update() and close() and then reads the recorded calls. The
// services, graphics settings and join flags are process-wide, so they are saved before they are
// changed and put back in TearDown.
class LoadingWindowTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        write_game_file("Modules/Mod/module.ini", "");
        make_application();
        // Copied before the pointers below are replaced. Taken any later, the copies would hold
        // the doubles, and TearDown would leave the globals pointing into a destroyed fixture.
        saved_services = engine_services();
        saved_loading = module_load_services();
        saved_graphics = settings::graphics;
        saved_context_join = game_context().join_server_on_start;
        saved_context_campaign = game_context().join_as_campaign;
        engine_services().windows = &windows;
        ModuleLoadServices& loading = module_load_services();
        loading.resources = &resources;
        loading.widgets = &widgets;
        loading.windows = &windows;
        // One recorder serves as campaign, module data and network, so calls to all three land in
        // a single list and their order relative to each other can be compared.
        loading.campaign = &campaign;
        loading.module_data = &campaign;
        loading.network = &campaign;
        settings::general.bMainMenuScene = false;
    }
    void TearDown() override
    {
        // The globals still point at members of this fixture, so they go back before the base
        // class tears down and the members are destroyed.
        engine_services() = saved_services;
        module_load_services() = saved_loading;
        settings::graphics = saved_graphics;
        game_context().join_server_on_start = saved_context_join;
        game_context().join_as_campaign = saved_context_campaign;
        AppFixture::TearDown();
    }

    // The count includes the compatible_with_kaldrin line, so 5 gives that line plus
    // module_version 1 to 4. Zero still writes a file, holding just a comment, because the module
    // must keep its module.ini.
    void write_module_ini(int lines)
    {
        std::string text = "compatible_with_kaldrin = 1\n";
        for (int i = 1; i < lines; ++i)
            text += "module_version = " + std::to_string(i) + "\n";
        write_game_file("Modules/Mod/module.ini", lines > 0 ? text : "# empty\n");
    }

    // Opens the window and updates it until it switches away; the number of updates.
    int run_to_end()
    {
        window.open();
        // The limit turns a load that never finishes into a failed expectation instead of a hang.
        for (int update = 1; update <= 1000; ++update) {
            window.update(0.016f);
            // rfind with position 0 matches only at the start, so this accepts any target window:
            // "switch_to 4" after a normal load, "switch_to 3" when joining a server. The empty
            // check comes first because back() needs an element.
            if (!windows.calls.empty() && windows.calls.back().rfind("switch_to", 0) == 0) {
                window.close();
                return update;
            }
        }
        return -1;
    }

    LoadingWindow window;
    RecordingResources resources;
    RecordingWidgets widgets;
    RecordingWindows windows;
    RecordingCampaign campaign;
    EngineServices saved_services;
    ModuleLoadServices saved_loading;
    settings::GraphicsSettings saved_graphics;
    bool saved_context_join = false;
    bool saved_context_campaign = false;
};

TEST_F(LoadingWindowTest, UpdatesPerModule)
{
    struct Case {
        int lines;
        int textures;
        bool main_menu_scene;
        int updates;
    };
    // Updates are module.ini lines plus textures plus the fixed steps: 6, or 10 with the main menu
    // scene. A count of zero still costs one update, so {0, 0, false} takes 1 + 1 + 6 = 8.
    const Case cases[] = {
        {5, 3, false, 5 + 3 + 6}, {5, 3, true, 5 + 3 + 10}, {0, 0, false, 1 + 1 + 6}, {1, 0, true, 1 + 1 + 10},
    };
    for (const Case& c : cases) {
        write_module_ini(c.lines);
        resources.textures = c.textures;
        settings::general.bMainMenuScene = c.main_menu_scene;
        // The recorders live through all the cases. Without clearing, the create_game call of the
        // second case would still be found in the third, which expects none.
        windows.calls.clear();
        campaign.calls.clear();
        EXPECT_EQ(run_to_end(), c.updates) << c.lines << " lines, " << c.textures << " textures";
        EXPECT_EQ(windows.calls.back(), "switch_to 4");
        const bool made_game = !campaign.calls.empty() && std::find(campaign.calls.begin(), campaign.calls.end(),
                                                                    "create_game 0 1") != campaign.calls.end();
        EXPECT_EQ(made_game, c.main_menu_scene);
    }
}

TEST_F(LoadingWindowTest, StagesInOrderWithTheirTexts)
{
    write_module_ini(2);
    resources.textures = 2;
    settings::general.bMainMenuScene = true;
    run_to_end();
    const std::vector<std::string> expected_calls = {
        "load_engine_data", "load_module_data", "create_game 0 1", "load_campaign_data", "start_new_game",
        "compute_network_bit_widths", "player STR NOT FOUND: ui_player", "read_map_file",
        "reequip_regular_troops", "reset_game_flow"};
    EXPECT_EQ(campaign.calls, expected_calls);
    EXPECT_EQ(windows.calls.front(), "reset_windows");
    EXPECT_EQ(resources.calls[resources.calls.size() - 2], "texture 0");
    EXPECT_EQ(resources.calls.back(), "texture 1");
    // No language text is loaded for these keys, so each shows as its miss marker, which lets the
    // list check the order of the keys themselves.
    const std::vector<std::string> texts = {
        "",
        "STR NOT FOUND: ui_loading_module_info_file", "STR NOT FOUND: ui_processing_ini_file",
        "STR NOT FOUND: ui_loading_music", "STR NOT FOUND: ui_loading_textures",
        "STR NOT FOUND: ui_loading_data", "STR NOT FOUND: ui_loading_setting_data",
        "STR NOT FOUND: ui_creating_game", "STR NOT FOUND: ui_loading_setting_data",
        "STR NOT FOUND: ui_loading_map_file", "STR NOT FOUND: ui_launching_game", "STR NOT FOUND: ui_finished"};
    EXPECT_EQ(widgets.texts, texts);
    // This run takes 2 + 2 + 10 = 14 updates, yet the frame meshes and the black quad are built
    // once, not per update.
    EXPECT_EQ(std::count(widgets.calls.begin(), widgets.calls.end(), "build_frame_meshes"), 1);
    EXPECT_EQ(std::count(widgets.calls.begin(), widgets.calls.end(), "build_black_quad"), 1);
    EXPECT_EQ(window.stage(), LoadingWindow::kDoneStage);
    EXPECT_TRUE(window.module_load_step());  // and on every call after that
    EXPECT_TRUE(window.text.empty());
}

TEST_F(LoadingWindowTest, ModuleIniLinesMoveTheBarByFifths)
{
    write_module_ini(5);
    window.open();
    // A time step of zero still advances the load, since it moves by updates and not by elapsed
    // seconds.
    window.update(0.0f);  // stage 0
    window.update(0.0f);  // stage 1
    for (int line = 1; line <= 5; ++line) {
        window.update(0.0f);
        if (line < 5) {
            EXPECT_EQ(window.stage(), 2) << line;
            EXPECT_FLOAT_EQ(widgets.values.back(), (2.0f + line / 5.0f) / 7.0f) << line;
        }
    }
    EXPECT_EQ(window.stage(), 3);  // the end steps ran with the fifth line
    EXPECT_EQ(module_versions().module_version, 4);
}

TEST_F(LoadingWindowTest, JoiningAServerOpensTheGameStarter)
{
    struct Case {
        bool campaign;
        const char* prepare;
    };
    for (const Case& c : {Case{true, "prepare 6 4 0"}, Case{false, "prepare 4 4 0"}}) {
        game_context().join_server_on_start = true;
        game_context().join_as_campaign = c.campaign;
        windows.calls.clear();
        run_to_end();
        // Stops the test before the index below, where size() - 2 would wrap around on a shorter
        // list.
        ASSERT_GE(windows.calls.size(), 2u);
        EXPECT_EQ(windows.calls[windows.calls.size() - 2], c.prepare);
        EXPECT_EQ(windows.calls.back(), "switch_to 3");
    }
}

TEST_F(LoadingWindowTest, FramePacingIsOffWhileLoadingAndRestoredAfter)
{
    GraphicsManager& graphics = graphics_manager();
    // TearDown does not cover the graphics manager, so this test puts the limit back itself.
    const double saved_min = graphics.min_frame_time;
    settings::graphics.bForceVSync = true;
    graphics.force_reset = false;
    graphics.display_mode.refresh_rate = 0;
    graphics.min_frame_time = 1.0 / 90.0;
    window.open();
    EXPECT_EQ(graphics.min_frame_time, 0.0);
    EXPECT_FALSE(settings::graphics.bForceVSync);
    graphics.min_frame_time = 0.5;  // a configuration read during loading set a limit again
    window.update(0.0f);
    EXPECT_EQ(graphics.min_frame_time, 0.0);
    window.close();
    EXPECT_TRUE(settings::graphics.bForceVSync);
    EXPECT_TRUE(graphics.force_reset);
    // The limit is back at the value from before open(), neither the 0.5 set midway nor the 0 used
    // while loading.
    EXPECT_DOUBLE_EQ(graphics.min_frame_time, 1.0 / 90.0);
    graphics.min_frame_time = saved_min;
    graphics.force_reset = false;
    EXPECT_NE(log_text().find("Loading time: "), std::string::npos);
}

TEST_F(LoadingWindowTest, MissingBackgroundTurnsTheProgressTextRed)
{
    window.open();
    EXPECT_EQ(widgets.text_color, 0xFFFF0000u);
    // The warning is written once per run, so an earlier test may have had
    // it: a fresh process of this test (the threadsafe style runs one) shows it.
    const std::string saved_style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against the child's stderr, so the child prints its log there. _Exit
    // then ends it at once, without running destructors or exit handlers.
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "%s", log_text().c_str());
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "Could not load \"load_menu_back_a\" mesh");
    GTEST_FLAG_SET(death_test_style, saved_style);
}

TEST_F(LoadingWindowTest, MusicLoadsOnlyWithSoundAndMusicOn)
{
    write_game_file("Modules/Mod/music.txt", "0\n");
    app->sound_enabled = true;
    app->music_enabled = true;
    EXPECT_GT(run_to_end(), 0);
    EXPECT_NE(log_text().find("Loading music...\r\n"), std::string::npos);
}

TEST_F(LoadingWindowTest, MissingMusicFileWithSoundOnIsFatal)
{
    app->sound_enabled = true;
    app->music_enabled = true;
    // SetUp writes no music.txt, so the load ends the process with code 3. That happens in the
    // death test's child, and the test program itself goes on.
    EXPECT_EXIT(run_to_end(), testing::ExitedWithCode(3), "Unable to find module music file");
}

}  // namespace
