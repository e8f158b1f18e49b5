// The loading window over the real subsystems and a copy of the Sample
// module: one load step per frame update, the number of updates a module
// takes, the progress it shows, frame pacing while it loads and the window
// it opens when done.

#include "resources/files/module_meshes.h"
#include "windows/loading/loading_window.h"

#include "app/app_fixture.h"
#include "app/program_wiring.h"
#include "campaign/game.h"
#include "campaign/map/map_icon.h"
#include "campaign/party_templates/party_template.h"
#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "core/text/language_table.h"
#include "graphics/graphics_manager.h"
#include "network/join/server_join_request.h"
#include "resources/animation/skeleton_bodies.h"
#include "operations/interface/sound_operations.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_host.h"
#include "script/records/presentation_kind.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "sound/sound_channel_index.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/window_stack/window_stack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zyn::windows {

namespace {

constexpr uint32_t kProgressTextFlags = 16;

const zyn::ui::WidgetContainer* screen_root()
{
    const std::vector<std::unique_ptr<ui::Widget>>& roots = ui::ui_manager().top_levels;
    return roots.empty() ? nullptr : dynamic_cast<const zyn::ui::WidgetContainer*>(roots.front().get());
}

// The progress text: the screen root's child with the progress text's flags.
const ui::Widget* find_progress_text()
{
    for (const std::unique_ptr<ui::Widget>& root : ui::ui_manager().top_levels) {
        const auto* container = dynamic_cast<const zyn::ui::WidgetContainer*>(root.get());
        for (size_t i = 0; container && i < container->children.size(); ++i) {
            if (container->children[i]->text_flags == kProgressTextFlags)
                return container->children[i].get();
        }
    }
    return nullptr;
}

// The progress bar: the screen root's first child.
const ui::Widget* find_progress_bar()
{
    const zyn::ui::WidgetContainer* root = screen_root();
    return !root || root->children.empty() ? nullptr : root->children.front().get();
}

class LoadingWindowTest : public app::AppFixture {
protected:
    void SetUp() override
    {
        app::AppFixture::SetUp();
        copy_sample_module("Mod");
        // No module resources are loaded here, so the copy has no skins (their
        // meshes live in the module's resource files).
        write_game_file("Modules/Mod/skins.txt", "skins_file version 1\n0\n");
        make_application();
        app::wire_program();
        saved_context_join = zyn::network::server_join_request().join_server_on_start;
        saved_context_campaign = zyn::network::server_join_request().join_as_campaign;
        write_main_menu_scene(false);
        ui::window_stack().register_window(ui::WindowId::loading, std::make_unique<LoadingWindow>());
    }
    void TearDown() override
    {
        ui::window_stack().delete_game_windows();
        ui::ui_manager().reset();
        resources::skeleton_body_defs().clear();
        campaign::set_game(nullptr);
        campaign::party_templates().clear();
        campaign::clear_map_icons();
        zyn::network::server_join_request().join_server_on_start = saved_context_join;
        zyn::network::server_join_request().join_as_campaign = saved_context_campaign;
        app::AppFixture::TearDown();
    }

    LoadingWindow& window() { return *static_cast<LoadingWindow*>(ui::window_stack().window(ui::WindowId::loading)); }

    // The player's module_config.ini, which module loading reads into the
    // configuration after module.ini (the Sample module's turns it on).
    void write_main_menu_scene(bool on)
    {
        m_home.write_file(".local/share/Torvane Kaldrin ZYN2/Mod/module_config.ini",
                          std::string("[General]\nbMainMenuScene = ") + (on ? "true" : "false") + "\n");
    }

    void write_module_ini(int lines)
    {
        std::string text = "compatible_with_kaldrin = 1\n";
        for (int i = 1; i < lines; ++i)
            text += "module_version = " + std::to_string(i) + "\n";
        write_game_file("Modules/Mod/module.ini", lines > 0 ? text : "# empty\n");
    }

    // Opens the window as start-up does and runs the top window's update
    // until another window is on top; the number of updates. Each progress
    // text shown, in order, goes to `texts`.
    int run_to_end(std::vector<std::string>* texts = nullptr)
    {
        campaign::set_game(nullptr);
        ui::WindowStack& stack = ui::window_stack();
        stack.switch_to(ui::WindowId::loading);
        std::string shown = "(none)";
        auto note_text = [&] {
            const ui::Widget* text = find_progress_text();
            if (texts && text && shown != text->text.c_str()) {
                shown = text->text.c_str();
                texts->push_back(shown);
            }
        };
        note_text();
        for (int update = 1; update <= 1000; ++update) {
            stack.update_top_window(0.016f);
            if (stack.ids().back() != ui::window_slot(ui::WindowId::loading))
                return update;
            note_text();
        }
        return -1;
    }

    test_support::SettingsGuard<config::settings::GraphicsSettings> m_graphics{config::settings::graphics};
    bool saved_context_join = false;
    bool saved_context_campaign = false;
    test_support::AllSeamsGuard seams;  // made before the wiring, so the wiring is undone afterwards
};

TEST_F(LoadingWindowTest, UpdatesPerModule)
{
    // No texture is read yet: an empty list still takes one update.
    struct Case {
        int lines;
        bool main_menu_scene;
        int updates;
    };
    const Case cases[] = {{5, false, 5 + 1 + 6}, {5, true, 5 + 1 + 10}, {0, false, 1 + 1 + 6}, {1, true, 1 + 1 + 10}};
    for (const Case& c : cases) {
        write_module_ini(c.lines);
        write_main_menu_scene(c.main_menu_scene);
        EXPECT_EQ(run_to_end(), c.updates) << c.lines << " lines";
        EXPECT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::main_menu));
        EXPECT_EQ(::zyn::campaign::game() != nullptr, c.main_menu_scene) << c.lines << " lines";
    }
}

TEST_F(LoadingWindowTest, StagesInOrderWithTheirTexts)
{
    write_module_ini(2);
    write_main_menu_scene(true);
    std::vector<std::string> texts;
    run_to_end(&texts);
    const std::vector<std::string> expected_texts = {"",
                                                     "STR NOT FOUND: ui_loading_module_info_file",
                                                     "STR NOT FOUND: ui_processing_ini_file",
                                                     "STR NOT FOUND: ui_loading_music",
                                                     "STR NOT FOUND: ui_loading_textures",
                                                     "STR NOT FOUND: ui_loading_data",
                                                     "STR NOT FOUND: ui_loading_setting_data",
                                                     "STR NOT FOUND: ui_creating_game",
                                                     "STR NOT FOUND: ui_loading_setting_data",
                                                     "STR NOT FOUND: ui_loading_map_file",
                                                     "STR NOT FOUND: ui_launching_game",
                                                     "STR NOT FOUND: ui_finished"};
    EXPECT_EQ(texts, expected_texts);
    EXPECT_EQ(window().stage(), LoadStage::done);
    EXPECT_TRUE(window().module_load_step());  // and on every call after that
    EXPECT_TRUE(window().text.empty());
    // The campaign stages built the game and started its flow. The main
    // menu's game is no campaign: its game_start has not run, so the
    // campaign a player starts runs it once.
    ASSERT_NE(::zyn::campaign::game(), nullptr);
    EXPECT_FALSE(::zyn::campaign::game()->show_gold_changes);
    // The campaign data stage ended by setting the world map's constants.
    EXPECT_FLOAT_EQ(::zyn::campaign::game()->map_weather_samples[0], 23.0f);
    EXPECT_FLOAT_EQ(::zyn::campaign::game()->map_weather_samples[13], 0.3f);
    EXPECT_FLOAT_EQ(::zyn::campaign::game()->map_weather_samples[23], 50.0f);
    // The module's factions and quests are the Game's, its party templates the campaign's.
    EXPECT_GT(::zyn::campaign::game()->faction_count(), 0);
    EXPECT_GT(::zyn::campaign::game()->quest_count(), 0);
    // The script operations check their ids against the Game's records.
    EXPECT_EQ(script::script_record_counts().factions, ::zyn::campaign::game()->faction_count());
    EXPECT_EQ(script::script_record_counts().quests, ::zyn::campaign::game()->quest_count());
    EXPECT_EQ(script::script_record_counts().info_pages,
              static_cast<int32_t>(::zyn::campaign::game()->info_pages.size()));
    EXPECT_GT(script::script_record_counts().info_pages, 0);
    EXPECT_EQ(::zyn::campaign::game()->info_page_notes.size(), ::zyn::campaign::game()->info_pages.size());
    EXPECT_FALSE(campaign::party_templates().empty());
    EXPECT_EQ(::zyn::campaign::game()->owns_module_records, 1);
    // The new game named the Game's player troop.
    ASSERT_GT(script::troop_count(), 0);
    EXPECT_EQ(script::get_troop(::zyn::campaign::game()->player_troop).get_name(),
              core::localize(core::EngineString("ui_player")));
    const std::string log = log_text();
    EXPECT_TRUE(appear_in_order(log, {"Loading settings...", "Loading textures...", "Reading module data...",
                                      "Loading item modifiers...", "Reading settings data...", "Loading sounds...",
                                      "Loading scripts...", "party templates from party_templates.txt.",
                                      "Initializing lua...", "Creating game...", "factions from factions.txt.",
                                      "quests from quests.txt.", "Loading time: "}))
        << log;
    // The campaign stage read the module's sites through the scene library,
    // and the module stage its tableau materials through the resource library.
    EXPECT_EQ(log.find("Skipping Modules\\Mod\\scenes.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("Read 3 scenes from scenes.txt."), std::string::npos) << log;
    EXPECT_NE(log.find("Read 6 tableau materials from tableau_materials.txt."), std::string::npos) << log;
    // The script library read its presentations and mapped the debug window's.
    EXPECT_NE(log.find("Read 6 presentations from presentations.txt."), std::string::npos) << log;
    EXPECT_EQ(script::builtin_presentation_id(script::kPrsntMissionDebugWindow), 0);
    script::clear_presentations();
    ASSERT_EQ(scene::site_count(), 3);
    EXPECT_EQ(scene::find_site(0)->id, "scn_sample_meadow");
    scene::clear_sites();
    // It read the module's skeleton bodies through the resource library.
    ASSERT_EQ(resources::skeleton_body_defs().size(), 2u);
    EXPECT_EQ(resources::skeleton_body_defs()[1].name, core::EngineString("skel_horse"));
    EXPECT_EQ(resources::skeleton_body_defs()[0].bones.size(), 20u);
}

// The campaign stages' new game, as the player meets it: 06:00 of day 1
// with the calendar ready for the first step, and the player character
// fresh for its creation. A single-player start shows the windows'
// tutorials again; a multiplayer one keeps them as they were.
TEST_F(LoadingWindowTest, ANewGameOfTheModuleStartsAtSixWithAFreshPlayerCharacter)
{
    struct Case {
        int32_t mode;
        bool tutorial_still_shown;
    };
    const Case cases[] = {{0, false}, {4, true}, {6, true}};
    write_module_ini(1);
    write_main_menu_scene(true);
    for (const Case& c : cases) {
        window().mode = c.mode;
        window().tutorial_shown = true;
        ASSERT_GT(run_to_end(), 0) << c.mode;
        const campaign::Game* campaign = ::zyn::campaign::game();
        ASSERT_NE(campaign, nullptr) << c.mode;
        EXPECT_EQ(core::clock_ticks[core::kCampaignClock], 600000u) << c.mode;
        EXPECT_FLOAT_EQ(campaign->campaign_timer.get_elapsed_seconds(), 6.0f) << c.mode;
        EXPECT_EQ(campaign->hour_count, 0) << c.mode;
        EXPECT_EQ(campaign->day_count, -1) << c.mode;
        const script::Troop& player = script::get_troop(campaign->player_troop);
        EXPECT_EQ(player.gold, 0) << c.mode;
        EXPECT_GE(player.experience, 107) << c.mode;
        EXPECT_LT(player.experience, 157) << c.mode;
        EXPECT_EQ(player.attribute_points, 4) << c.mode;
        EXPECT_EQ(player.skill_points, 4) << c.mode;
        EXPECT_EQ(player.proficiency_points, 10) << c.mode;
        for (int32_t skill = 0; skill < script::kSkillCount; ++skill)
            EXPECT_EQ(player.get_skill_level(skill), 0) << c.mode << ", skill " << skill;
        EXPECT_EQ(window().tutorial_shown, c.tutorial_still_shown) << c.mode;
    }
    window().mode = 0;
}

TEST_F(LoadingWindowTest, ModuleIniLinesMoveTheBarByFifths)
{
    write_module_ini(5);
    ui::window_stack().switch_to(ui::WindowId::loading);
    ui::window_stack().update_top_window(0.0f);  // stage 0
    ui::window_stack().update_top_window(0.0f);  // stage 1
    for (int line = 1; line <= 5; ++line) {
        ui::window_stack().update_top_window(0.0f);
        if (line < 5) {
            EXPECT_EQ(window().stage(), LoadStage::module_ini) << line;
            ASSERT_NE(find_progress_bar(), nullptr);
            EXPECT_FLOAT_EQ(find_progress_bar()->float_value, (2.0f + line / 5.0f) / 7.0f) << line;
        }
    }
    EXPECT_EQ(window().stage(), LoadStage::music);  // the end steps ran with the fifth line
    EXPECT_EQ(module_versions().module_version, 4);
}

TEST_F(LoadingWindowTest, JoiningAServerOpensTheGameStarter)
{
    struct Case {
        bool campaign;
        int32_t mode;
    };
    for (const Case& c : {Case{true, 6}, Case{false, 4}}) {
        zyn::network::server_join_request().join_server_on_start = true;
        zyn::network::server_join_request().join_as_campaign = c.campaign;
        run_to_end();
        const ui::GameStarterRequest& request = ui::window_stack().game_starter_request();
        EXPECT_EQ(request.mode, c.mode);
        EXPECT_EQ(request.next_window, ui::window_slot(ui::WindowId::main_menu));
        EXPECT_EQ(request.save_slot, 0);
        EXPECT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::game_starter));
    }
}

TEST_F(LoadingWindowTest, FramePacingIsOffWhileLoadingAndRestoredAfter)
{
    graphics::GraphicsManager& graphics = graphics::graphics_manager();
    const double saved_min = graphics.min_frame_time;
    config::settings::graphics.bForceVSync = true;
    graphics.force_reset = false;
    graphics.display_mode.refresh_rate = 0;
    graphics.min_frame_time = 1.0 / 90.0;
    window().create();
    EXPECT_EQ(graphics.min_frame_time, 0.0);
    EXPECT_FALSE(config::settings::graphics.bForceVSync);
    graphics.min_frame_time = 0.5;  // a configuration read during loading set a limit again
    window().update(0.0f);
    EXPECT_EQ(graphics.min_frame_time, 0.0);
    window().close();
    EXPECT_TRUE(config::settings::graphics.bForceVSync);
    EXPECT_TRUE(graphics.force_reset);
    EXPECT_DOUBLE_EQ(graphics.min_frame_time, 1.0 / 90.0);
    graphics.min_frame_time = saved_min;
    graphics.force_reset = false;
    EXPECT_NE(log_text().find("Loading time: "), std::string::npos);
}

TEST_F(LoadingWindowTest, MissingBackgroundTurnsTheProgressTextRed)
{
    window().create();
    ASSERT_NE(find_progress_text(), nullptr);
    EXPECT_EQ(find_progress_text()->color, 0xFFFF0000u);
    // Its warning is logged once a process, so the run of zyn2 checks it
    // (tests/app/zyn2_run_test.sh).
}

TEST_F(LoadingWindowTest, MusicLoadsOnlyWithSoundAndMusicOn)
{
    sound::sound_switches().sound = true;
    sound::sound_switches().music = true;
    EXPECT_GT(run_to_end(), 0);
    EXPECT_NE(log_text().find("Loading music...\r\n"), std::string::npos);
}

// The id checks that scripts run against what the module load read, with the
// program's own wiring: the Sample module's 138 sounds and 3 tracks.
TEST_F(LoadingWindowTest, TheLoadedSoundsAndTracksPassTheirIdChecks)
{
    test_support::SettingsGuard<script::ScriptRecordCounts> counts{script::script_record_counts()};
    sound::sound_switches().sound = true;
    sound::sound_switches().music = true;
    operations::last_played_sound_channel().set(7);  // a sound of the module loaded before
    ASSERT_GT(run_to_end(), 0);
    EXPECT_EQ(operations::last_played_sound_channel().get(), -1) << "no sound of the new module has played";
    EXPECT_TRUE(script::check_sound_id(0));
    EXPECT_TRUE(script::check_sound_id(137));
    EXPECT_TRUE(script::check_track_id(0));
    EXPECT_TRUE(script::check_track_id(2));
    EXPECT_FALSE(script::check_sound_id(138));
    EXPECT_FALSE(script::check_track_id(3));
    const std::string log = log_text();  // closes the log
    const size_t first_error = log.find("SCRIPT ERROR");
    EXPECT_EQ(first_error, log.find("SCRIPT ERROR: Invalid Sound ID: 138")) << log;
    EXPECT_NE(log.find("SCRIPT ERROR: Invalid Track ID: 3"), std::string::npos);
}

// Module strings that the running language translates show the translation:
// a campaign's launch runs the module's game_start, whose operations script
// writes messages that edit mode logs.
TEST_F(LoadingWindowTest, ModuleStringsShowTheLanguagesText)
{
    test_support::SettingsGuard<core::LanguageTable> language{core::language_table()};
    m_home.write_file(".local/share/Torvane Kaldrin ZYN2/Mod/module_config.ini",
                      "[General]\nbMainMenuScene = true\nbEditMode = true\n");
    write_game_file("Modules/Mod/languages/en/translated.csv", "str_sample_sum|Die Summe von 1 bis 100 ist {reg1}.\n");
    core::language_table().clear();
    core::language_table().set_language_code(core::EngineString("en"));
    core::language_table().load_language_files(core::module_selection().module_path);
    ASSERT_GT(run_to_end(), 0);
    ASSERT_NE(::zyn::campaign::game(), nullptr);
    ::zyn::campaign::game()->run_game_start_once();
    const std::string log = log_text();
    EXPECT_NE(log.find("Die Summe von 1 bis 100 ist 5050.\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("The sum of 1 to 100 is"), std::string::npos);
    EXPECT_NE(log.find("5050 / 7 is 721 remainder 3."), std::string::npos) << "untranslated strings keep their text";
}

// The map icons stage reads the module's icons for the campaign (the
// Sample's four, then a module's own in their place) and tells the id checks
// their count.
TEST_F(LoadingWindowTest, TheMapIconsStageReadsTheModulesIcons)
{
    test_support::SettingsGuard<script::ScriptRecordCounts> counts{script::script_record_counts()};
    ASSERT_GT(run_to_end(), 0);
    ASSERT_EQ(campaign::map_icon_count(), 4);
    EXPECT_EQ(campaign::find_map_icon(2)->name, "icon_town");
    EXPECT_EQ(campaign::find_map_icon(2)->mesh_name, "map_town");
    EXPECT_TRUE(script::check_map_icon_id(3));

    write_game_file("Modules/Mod/map_icons.txt", "map_icons_file version 1\n2\n"
                                                 "icon_player 0 player 0.2 0 0 0 0 0\n"
                                                 "icon_town 1 town 0.35 0 0 0 0 1 -70.0 1\n3000 0\n");
    ASSERT_GT(run_to_end(), 0);
    ASSERT_EQ(campaign::map_icon_count(), 2);
    EXPECT_EQ(campaign::find_map_icon(1)->name, "icon_town");
    EXPECT_EQ(campaign::find_map_icon(1)->triggers.count(), 1);
    EXPECT_TRUE(script::check_map_icon_id(1));
    EXPECT_FALSE(script::check_map_icon_id(2));
    const std::string log = log_text();  // closes the log
    EXPECT_NE(log.find("Read 4 map icons from map_icons.txt.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Read 2 map icons from map_icons.txt.\r\n"), std::string::npos) << log;
}

// The meshes stage reads the module's meshes.txt, which the scripts' mesh
// ids are checked against; a module without the file has none.
TEST_F(LoadingWindowTest, TheMeshesStageReadsTheModulesMeshes)
{
    test_support::SettingsGuard<script::ScriptRecordCounts> counts{script::script_record_counts()};
    ASSERT_GT(run_to_end(), 0);
    ASSERT_EQ(resources::module_meshes().size(), 4u);
    EXPECT_EQ(resources::find_module_mesh(core::EngineString("mesh_map_town")), 1);
    EXPECT_TRUE(script::check_mesh_id(3));
    EXPECT_FALSE(script::check_mesh_id(4));

    std::filesystem::remove(std::filesystem::path(game) / "Modules/Mod/meshes.txt");
    ASSERT_GT(run_to_end(), 0);
    EXPECT_TRUE(resources::module_meshes().empty());
    EXPECT_FALSE(script::check_mesh_id(0));
    const std::string log = log_text();  // closes the log
    EXPECT_NE(log.find("Read 4 meshes from meshes.txt.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("meshes.txt is missing: the module has no module meshes."), std::string::npos) << log;
}

// A module without map_icons.txt ends the program there, naming the file.
TEST_F(LoadingWindowTest, AMissingMapIconsFileIsFatal)
{
    std::filesystem::remove(std::filesystem::path(game) / "Modules/Mod/map_icons.txt");
    // The program's threads run by now, so the child starts afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_to_end(), testing::ExitedWithCode(core::kFatalErrorExitCode),
                "Unable to open file Modules\\\\Mod\\\\map_icons\\.txt");
}

TEST_F(LoadingWindowTest, MissingMusicFileWithSoundOnIsFatal)
{
    std::filesystem::remove(std::filesystem::path(game) / "Modules/Mod/music.txt");
    sound::sound_switches().sound = true;
    sound::sound_switches().music = true;
    // The program's threads (the log's among them) run by now: a plain fork
    // can copy an allocator lock another thread holds and hang the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_to_end(), testing::ExitedWithCode(3), "Unable to find module music file");
}

}  // namespace

}  // namespace zyn::windows
