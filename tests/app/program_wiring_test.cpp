// The program's own wiring: after wire_program, which the executable runs
// first, every seam the program has holds its real implementation and the
// window registry makes every screen the program has.

#include "app/program_wiring.h"

#include "campaign/campaign_events.h"
#include "campaign/flow/game_flow_windows.h"
#include "campaign/game.h"
#include "campaign/parties/party_network_events.h"
#include "core/crash/crash_reporter.h"
#include "core/log/log.h"
#include "core/log/log_seams.h"
#include "core/math/light.h"
#include "core/seam.h"
#include "network/session/chat_events.h"
#include "core/tasks/game_clock.h"
#include "extension/system/script_window_queries.h"
#include "core/text/language_table.h"
#include "graphics/frame_queries.h"
#include "graphics/game_loop.h"
#include "graphics/graphics_manager.h"
#include "graphics/renderer_hooks.h"
#include "graphics/screen_ui.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/network/mission_network.h"
#include "network/join/server_description.h"
#include "mission/teams/group_names.h"
#include "operations/extension_operations.h"
#include "operations/operation_hook.h"
#include "resources/bodies/body_flag_listener.h"
#include "resources/renderer/scene_render_queries.h"
#include "scene/entities/entity_owners.h"
#include "scene/lighting/campaign_lighting.h"
#include "scene/lighting/scene_sun_lights.h"
#include "scene/scene.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/script_interpreter.h"
#include "script/records/presentation_kind.h"
#include "script/records/skybox.h"
#include "script/triggers/trigger_context.h"
#include "support/log_capture.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"
#include "support/test_statements.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/game_windows.h"
#include "windows/loading/loading_window.h"
#include "windows/conversation/conversation_window.h"
#include "windows/dialogs/message_window.h"
#include "windows/edit/terrain_gen_window.h"
#include "windows/dialogs/selection_window.h"
#include "windows/face/face_generator_window.h"
#include "windows/menus/menu_window.h"
#include "windows/battle/tactical_window.h"
#include "windows/character/character_window.h"
#include "windows/character/stats_window.h"
#include "windows/mission_debug_window.h"
#include "windows/multiplayer/host_server_window.h"
#include "windows/options/battle_options_window.h"
#include "windows/options/campaign_options_window.h"
#include "windows/options/controls_window.h"
#include "windows/options/edit_mode_options_window.h"
#include "windows/options/input_options_window.h"
#include "windows/options/multiplayer_options_window.h"
#include "windows/options/sound_options_window.h"
#include "windows/options/video_options_window.h"
#include "windows/notes/game_log_window.h"
#include "windows/notes/notes_window.h"
#include "windows/party/group_window.h"
#include "windows/party/party_window.h"
#include "windows/presentations/banner_selection_window.h"
#include "windows/presentations/presentation_window.h"
#include "windows/presentations/quick_battle_window.h"
#include "windows/multiplayer/server_browser_window.h"
#include "windows/profiles/profile_window.h"
#include "windows/loading/game_starting_window.h"
#include "windows/map/map_window.h"
#include "windows/saves/save_load_window.h"
#include "windows/inventory/inventory_window.h"
#include "windows/start/credits_window.h"
#include "windows/start/escape_menu_window.h"
#include "windows/start/main_menu_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace zyn::app {

namespace {

// Every seam of the program, named by its accessor. Naming each one here
// checks it even where nothing else would make it (a seam made late, or in a
// file the linker leaves out); a seam made without an entry here fails too.
std::vector<core::SeamBase*> expected_seams()
{
    // The lists hold addresses, which serve as the identity of a seam in the searches below. The
    // order of the entries has no meaning.
    return {
        &core::screen_message_seam(),
        &core::log_event_seam(),
        &core::script_call_stack_view_seam(),
        &graphics::game_loop_seam(),
        &graphics::renderer_hooks_seam(),
        &graphics::screen_ui_seam(),
        &graphics::script_error_sink_seam(),
        &script::script_host_seam(),
        &script::operation_executor_seam(),
        &resources::body_flag_listener_seam(),
        &resources::scene_render_queries_seam(),
        &scene::entity_owners_seam(),
        &scene::campaign_lighting_seam(),
        &operations::extension_operations_seam(),
        &operations::operation_hook_seam(),
        &zyn::mission::mission_network_seam(),
        &zyn::mission::group_names_seam(),
        &campaign::campaign_events_seam(),
        &campaign::game_flow_windows_seam(),
        &extension::script_window_queries_seam(),
        &zyn::network::server_description_source_seam(),
        &zyn::network::chat_events_seam(),
    };
}

// The seams whose far side the program does not have yet: wire_program
// leaves them at their defaults (nothing happens). A seam the program
// starts to set moves to the list above.
std::vector<core::SeamBase*> seams_without_their_far_side()
{
    return {
        &campaign::party_network_events_seam(),  // set while the program hosts a networked campaign
    };
}

// The seams in front of a library's own steps: their defaults are the real
// steps, which the wiring leaves in place.
std::vector<core::SeamBase*> own_step_seams()
{
    return {&zyn::mission::hit_sweep_seam(), &zyn::mission::queue_hit_seam()};
}

// Compares addresses and not names, so two seams that happen to share a name still count as
// different ones.
bool is_expected(const std::vector<core::SeamBase*>& expected, const core::SeamBase* seam)
{
    return std::find(expected.begin(), expected.end(), seam) != expected.end();
}

}  // namespace

TEST(ProgramWiringTest, EverySeamHoldsItsRealImplementation)
{
    // Declared before anything is changed, so it records the seams as this test found them and
    // puts them back on leaving, also when an expectation fails.
    test_support::AllSeamsGuard restore;
    const std::vector<core::SeamBase*> expected = expected_seams();
    const std::vector<core::SeamBase*> own_steps = own_step_seams();
    // An earlier test may have left a real implementation in place. Starting from the defaults
    // means that whatever the seams hold afterwards was put there by wire_program.
    for (core::SeamBase* seam : expected)
        seam->restore_default();
    wire_program();
    for (const core::SeamBase* seam : expected)
        EXPECT_FALSE(seam->holds_default()) << seam->name() << " is left at its default";
    // Checked the other way round: a seam in this list that wire_program begins to set fails here,
    // which forces its move to the list of expected seams.
    const std::vector<core::SeamBase*> pending = seams_without_their_far_side();
    for (const core::SeamBase* seam : pending)
        EXPECT_TRUE(seam->holds_default()) << seam->name() << " is set now: name it among the seams above";
    for (const core::SeamBase* seam : own_steps)
        EXPECT_TRUE(seam->holds_default()) << seam->name() << " no longer leads to the library's own step";
    // The three lists together must cover the registry of seams. A newly added seam fails here
    // until someone decides which list it belongs to.
    for (const core::SeamBase* seam : core::all_seams())
        EXPECT_TRUE(is_expected(expected, seam) || is_expected(pending, seam) || is_expected(own_steps, seam))
            << seam->name() << " is a seam this test does not name";
}

// Start-up makes the screens the windows library has, each of its own class
// in its slot; the slots of screens not built yet stay empty.
TEST(ProgramWiringTest, TheWindowRegistryMakesEveryScreenInItsSlot)
{
    test_support::AllSeamsGuard restore;
    wire_program();
    ui::WindowStack& stack = ui::window_stack();
    windows::build_game_windows();
    // dynamic_cast gives null for an empty slot as well as for a window of another class, so each
    // of these lines checks both that the screen was made and that it sits in the right slot.
    EXPECT_NE(dynamic_cast<windows::MessageWindow*>(stack.window(ui::WindowId::message)), nullptr);
    EXPECT_NE(dynamic_cast<windows::SelectionWindow*>(stack.window(ui::WindowId::selection)), nullptr);
    EXPECT_NE(dynamic_cast<windows::LoadingWindow*>(stack.window(ui::WindowId::loading)), nullptr);
    EXPECT_NE(dynamic_cast<windows::GameStartingWindow*>(stack.window(ui::WindowId::game_starter)), nullptr);
    EXPECT_NE(dynamic_cast<windows::MainMenuWindow*>(stack.window(ui::WindowId::main_menu)), nullptr);
    EXPECT_NE(dynamic_cast<windows::EscapeMenuWindow*>(stack.window(ui::WindowId::escape_menu)), nullptr);
    EXPECT_NE(dynamic_cast<windows::MapWindow*>(stack.window(ui::WindowId::campaign_map)), nullptr);
    EXPECT_NE(dynamic_cast<windows::InventoryWindow*>(stack.window(ui::WindowId::inventory)), nullptr);
    EXPECT_NE(dynamic_cast<windows::PartyWindow*>(stack.window(ui::WindowId::party)), nullptr);
    EXPECT_NE(dynamic_cast<windows::CreditsWindow*>(stack.window(ui::WindowId::credits)), nullptr);
    EXPECT_NE(dynamic_cast<windows::TacticalWindow*>(stack.window(ui::WindowId::battle)), nullptr);
    EXPECT_NE(dynamic_cast<windows::CharacterWindow*>(stack.window(ui::WindowId::character)), nullptr);
    EXPECT_NE(dynamic_cast<windows::ConversationWindow*>(stack.window(ui::WindowId::conversation)), nullptr);
    EXPECT_NE(dynamic_cast<windows::VideoOptionsWindow*>(stack.window(ui::WindowId::screen_options)), nullptr);
    EXPECT_NE(dynamic_cast<windows::ControlsWindow*>(stack.window(ui::WindowId::controls_options)), nullptr);
    EXPECT_NE(dynamic_cast<windows::SaveLoadWindow*>(stack.window(ui::WindowId::save_load)), nullptr);
    EXPECT_NE(dynamic_cast<windows::TerrainGenWindow*>(stack.window(ui::WindowId::terrain_generator)), nullptr);
    EXPECT_NE(dynamic_cast<windows::MenuWindow*>(stack.window(ui::WindowId::game_menu)), nullptr);
    EXPECT_NE(dynamic_cast<windows::GameLogWindow*>(stack.window(ui::WindowId::game_log)), nullptr);
    EXPECT_NE(dynamic_cast<windows::NotesWindow*>(stack.window(ui::WindowId::notes)), nullptr);
    EXPECT_NE(dynamic_cast<windows::StatsWindow*>(stack.window(ui::WindowId::character_export)), nullptr);
    EXPECT_NE(dynamic_cast<windows::PresentationWindow*>(stack.window(ui::WindowId::presentation)), nullptr);
    // The credits class fills three slots, so a class may appear more than once here; what has to
    // be distinct is the slot.
    EXPECT_NE(dynamic_cast<windows::CreditsWindow*>(stack.window(ui::WindowId::second_credits)), nullptr);
    EXPECT_NE(dynamic_cast<windows::CreditsWindow*>(stack.window(ui::WindowId::third_credits)), nullptr);
    EXPECT_NE(dynamic_cast<windows::BannerSelectionWindow*>(stack.window(ui::WindowId::banner_selection)), nullptr);
    EXPECT_NE(dynamic_cast<windows::QuickBattleWindow*>(stack.window(ui::WindowId::quick_battle)), nullptr);
    EXPECT_NE(dynamic_cast<windows::GroupWindow*>(stack.window(ui::WindowId::group)), nullptr);
    EXPECT_NE(dynamic_cast<windows::BattleOptionsWindow*>(stack.window(ui::WindowId::battle_options)), nullptr);
    EXPECT_NE(dynamic_cast<windows::CampaignOptionsWindow*>(stack.window(ui::WindowId::campaign_options)), nullptr);
    EXPECT_NE(dynamic_cast<windows::SoundOptionsWindow*>(stack.window(ui::WindowId::sound_options)), nullptr);
    EXPECT_NE(dynamic_cast<windows::InputOptionsWindow*>(stack.window(ui::WindowId::input_options)), nullptr);
    EXPECT_NE(dynamic_cast<windows::ProfileWindow*>(stack.window(ui::WindowId::profile)), nullptr);
    EXPECT_NE(dynamic_cast<windows::ServerBrowserWindow*>(stack.window(ui::WindowId::multiplayer_client)), nullptr);
    EXPECT_NE(dynamic_cast<windows::QuickBattleWindow*>(stack.window(ui::WindowId::quick_battle)), nullptr);
    EXPECT_NE(dynamic_cast<windows::GroupWindow*>(stack.window(ui::WindowId::group)), nullptr);
    EXPECT_NE(dynamic_cast<windows::FaceGeneratorWindow*>(stack.window(ui::WindowId::face_generator)), nullptr);
    EXPECT_NE(dynamic_cast<windows::MissionDebugWindow*>(stack.window(ui::WindowId::mission_debug)), nullptr);
    EXPECT_NE(dynamic_cast<windows::EditModeOptionsWindow*>(stack.window(ui::WindowId::edit_mode_options)), nullptr);
    EXPECT_NE(dynamic_cast<windows::HostServerWindow*>(stack.window(ui::WindowId::multiplayer_server)), nullptr);
    EXPECT_NE(dynamic_cast<windows::MultiplayerOptionsWindow*>(stack.window(ui::WindowId::multiplayer_options)),
              nullptr);
    // Counts the filled slots by number, which catches a screen that was made but is not named
    // above.
    int32_t made = 0;
    for (int32_t slot = 0; slot < ui::kWindowIdCount; ++slot)
        made += stack.window(slot) ? 1 : 0;
    // The 40 checks above name 38 different slots, because quick_battle and group appear twice. A
    // new screen needs both its own check and a higher count here.
    EXPECT_EQ(made, 38) << "a screen this test does not name";
    // The window stack is shared by the whole process and the guard restores just the seams, so
    // the windows have to be removed by hand.
    stack.delete_game_windows();
}

// The scripts' questions to the screens reach the program's screens: the
// in-battle window's aim marker of the frame, and the map window's view (a
// map window that shows no view yet gives no ray).
TEST(ProgramWiringTest, TheScriptsAskTheBattleAndMapWindowsThemselves)
{
    test_support::AllSeamsGuard restore;
    wire_program();
    ui::WindowStack& stack = ui::window_stack();
    windows::build_game_windows();
    windows::TacticalWindow* battle = windows::get_tactical_window();
    // The loop below writes through this pointer, so a missing window must end the test here.
    ASSERT_NE(battle, nullptr);
    extension::ScriptWindowQueries& screens = extension::script_window_queries();
    // Both values are tried, so an implementation that gives a fixed answer fails one of the two
    // rounds.
    for (const bool aimed : {true, false}) {
        battle->view.order_flag_aimed = aimed;
        EXPECT_EQ(screens.battle_aim_marker_valid(), aimed);
    }
    core::Vec3 start;
    core::Vec3 end;
    // The map window exists at this point but has no view yet. The query has to report that by
    // returning false, so a caller must check the result before using the two points.
    EXPECT_FALSE(screens.map_mouse_ray(start, end));
    // Deletes the battle window too, so the pointer taken above must not be used from here on. The
    // query after it shows that the answer follows the current state of the stack instead of a
    // remembered window.
    stack.delete_game_windows();
    EXPECT_FALSE(screens.battle_aim_marker_valid()) << "no battle window";
}

// The guard tests lean on: what it saw goes back to what it held, and a seam
// first made while it lived goes back to its default.
TEST(ProgramWiringTest, TheSeamsGuardPutsBackEverySeamItSwapped)
{
    // An empty type of its own gives a seam that no other code uses. The two objects are static,
    // so the pointers held by the seam stay valid however long it lives.
    struct Probe {};
    static Probe fallback;
    static Probe replacement;
    const std::vector<core::SeamBase*> expected = expected_seams();
    // The state is recorded and not assumed to be the default, because an earlier test may have
    // left some seams wired.
    std::vector<bool> held_default;
    for (const core::SeamBase* seam : expected)
        held_default.push_back(seam->holds_default());
    // Declared outside the block so that it outlives the guard. The guard has to restore it while
    // it still exists, and the test can look at it afterwards.
    std::unique_ptr<core::Seam<Probe>> late;
    {
        test_support::AllSeamsGuard restore;
        wire_program();
        // Made after the guard, so the guard has no earlier state for it. Setting a replacement
        // makes the return to the default visible: without the restore the last expectation would
        // fail.
        late = std::make_unique<core::Seam<Probe>>("test: made late", fallback);
        late->set(&replacement);
    }
    // Compares whether each seam holds its default, before and after. It does not tell two
    // different real implementations apart.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i]->holds_default(), held_default[i]) << expected[i]->name();
    EXPECT_TRUE(late->holds_default());
}

TEST(ProgramWiringTest, ASeamGuardPutsBackWhatTheSeamHeld)
{
    for (core::SeamBase* seam : core::all_seams()) {
        // The restorer captures what the seam holds at this moment, so it has to be taken before
        // restore_default. Taken afterwards, it would merely put the default back.
        std::function<void()> put_back = seam->restorer();
        const bool was_default = seam->holds_default();
        seam->restore_default();
        EXPECT_TRUE(seam->holds_default()) << seam->name();
        // This call is the sole clean-up here, as the test uses no guard: each seam is back in its
        // former state before the loop turns to the next.
        put_back();
        EXPECT_EQ(seam->holds_default(), was_default) << seam->name();
    }
}

// The graphics manager's localised messages (a back buffer turned wide and
// back) reach the UI in the running language, and a key the language lacks
// shows its miss marker.
TEST(ProgramWiringTest, ALocalizedMessageShowsTheLanguagesText)
{
    // The log is captured under this temporary folder, so the folder is declared first; locals are
    // destroyed in reverse order, and it therefore outlives the capture.
    test_support::TempHome home;
    test_support::LogCapture log(home.path());
    ASSERT_TRUE(core::open_log());
    test_support::SettingsGuard<core::LanguageTable> language{core::language_table()};
    // Defines the text for turning wide mode on and leaves out the one for turning it off, so a
    // single run shows both a translated message and a miss marker.
    home.write_file("languages/xx/ui.csv", "ui_widescreen_mode_on|Breitbild an\n");
    // Emptied first, so that texts loaded by an earlier test cannot stand in for the missing key.
    // The guard above brings the former table back.
    core::language_table().clear();
    core::language_table().set_language_code(core::EngineString("xx"));
    core::language_table().load_language_files(core::EngineString((home.path() + "/").c_str()));

    test_support::AllSeamsGuard restore;
    wire_program();
    ui::UiManager& ui = ui::ui_manager();
    // The UI and graphics managers are shared and not covered by the seams guard, so their changed
    // state is copied here and written back at the end.
    const bool messages_were_enabled = ui.messages_enabled;
    const std::deque<core::EngineString> saved_log = ui.message_log;
    ui.messages_enabled = true;
    ui.message_log.clear();
    graphics::GraphicsManager& graphics = graphics::graphics_manager();
    const platform::SurfaceDesc saved_back_buffer = graphics.back_buffer_desc;
    const graphics::ScreenState saved_screen = graphics.screen;
    ui.reset();  // takes [Graphics] bAutoAdjustAspectRatio, on by default
    // The whole test depends on this setting: it ends here if the running configuration has turned
    // the automatic aspect off.
    ASSERT_TRUE(graphics.screen.auto_adjust_aspect);
    // 2000 / 750 is about 2.67, twice 4:3, and 1000 / 750 is about 1.33. The first update switches
    // wide mode on and the second switches it off, giving one message each, in that order.
    for (const uint32_t width : {2000u, 1000u}) {  // 750 high: twice 4:3, then 4:3
        graphics.back_buffer_desc.width = width;
        graphics.back_buffer_desc.height = 750;
        graphics.update_screen_aspect();
    }
    // Copied into a vector so that it can be compared with the expected list in one step; the log
    // itself is a deque.
    const std::vector<core::EngineString> shown(ui.message_log.begin(), ui.message_log.end());
    EXPECT_EQ(shown,
              (std::vector<core::EngineString>{"<c=-1>Breitbild an", "<c=-1>STR NOT FOUND: ui_widescreen_mode_off"}));
    graphics.back_buffer_desc = saved_back_buffer;
    graphics.screen = saved_screen;
    ui.messages_enabled = messages_were_enabled;
    ui.message_log = saved_log;
}

// A mission scene's sun stands where the campaign's hour puts it and takes
// the colour a script forced on it through the Game.
TEST(ProgramWiringTest, ASceneSunFollowsTheCampaignHourAndTheGamesForcedColours)
{
    test_support::TempHome home;
    test_support::LogCapture log(home.path());
    ASSERT_TRUE(core::open_log());
    // The test installs its own Game and removes it at the end. Had one been there already, it
    // would be replaced and lost, so the test refuses to start.
    ASSERT_EQ(campaign::game(), nullptr);
    test_support::AllSeamsGuard restore;
    wire_program();
    const std::vector<script::Skybox> saved_skyboxes = script::skyboxes();
    const uint64_t saved_clock = core::clock_ticks[core::kCampaignClock];
    script::Skybox sky;
    sky.values_a = {0.0f, 0.0f, 0.0f};  // on the horizon
    sky.light_color = {0.5f, 0.5f, 0.5f};
    // A single sky in the list, so the scene's light cannot come from another entry. The saved
    // copy goes back at the end.
    script::skyboxes() = {sky};

    campaign::set_game(std::make_unique<campaign::Game>());
    // An hour is 100000 ticks, so 18:00 is 1800000. Three full days add 3 * 2400000 = 7200000, for
    // 9000000 in all. The extra days check that the sun follows the hour of the day and not the
    // total time.
    core::clock_ticks[core::kCampaignClock] = 18 * 100000 + 24 * 100000 * 3;  // 18:00 of day 4
    // Differs clearly from the grey light_color of the sky, so the colour check below shows that
    // the Game's value took precedence.
    campaign::game()->mission_lights[0] = core::Color(1.0f, 0.5f, 0.0f, 1.0f);
    scene::Scene scene;
    core::Light* sun = nullptr;
    core::Light* fill = nullptr;
    scene::create_scene_sun_lights(scene, sun, fill, false, 0, 0.0f);
    // The pointers start out null and are filled in by the call, so this has to hold before the
    // sun is read.
    ASSERT_TRUE(sun);
    // The direction is compared with a small tolerance, as values computed from an angle are
    // rarely exact in floating point.
    EXPECT_NEAR(sun->direction.x, -1.0f, 1e-5f) << "the evening sun shines from the west";
    EXPECT_NEAR(sun->direction.y, 0.0f, 1e-5f);
    EXPECT_EQ(sun->color, core::Color(1.0f, 0.5f, 0.0f, 1.0f));
    // The scene must know the same fill light that the call handed back, so that later lookups
    // reach that very light.
    EXPECT_EQ(scene.find_fill_light(), fill);

    campaign::set_game(nullptr);
    core::clock_ticks[core::kCampaignClock] = saved_clock;
    script::skyboxes() = saved_skyboxes;
}

// A script's light colour and effect offset reach the trigger context once
// the campaign Game exists, and only then.
TEST(ProgramWiringTest, AScriptSetsTheLightColourOnlyWithACampaignGame)
{
    test_support::TempHome home;
    test_support::LogCapture log(home.path());
    ASSERT_TRUE(core::open_log());
    ASSERT_EQ(campaign::game(), nullptr);
    test_support::AllSeamsGuard restore;
    wire_program();
    test_support::reset_script_machine();
    // A copy, taken before the first change, while the line below takes a reference to the live
    // context. The copy restores the context at the end.
    const script::TriggerContext saved = script::trigger_context();
    script::TriggerContext& context = script::trigger_context();
    // Starting values that differ from those in the script, so an untouched context and a written
    // one can be told apart.
    context.set_light_color(0.1f, 0.2f, 0.3f);
    context.set_effect_offset(4.0f, 5.0f, 6.0f);
    // Scripts pass whole numbers in hundredths: 150, 50 and 25 become 1.5, 0.5 and 0.25, and -250
    // becomes -2.5.
    script::StatementBlock block = test_support::make_block({
        {script::kOpSetLightColor, {150, 50, 25}},
        {script::kOpSetEffectOffset, {-250, 100, 75}},
    });

    // Without a Game the block still reports success. The light colour operation is passed over
    // and does not stop the script, so success alone says nothing about whether the value was set.
    EXPECT_TRUE(script::run_statement_block(block, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(context.light_color, core::Color(0.1f, 0.2f, 0.3f, 1.0f)) << "no Game yet";

    campaign::set_game(std::make_unique<campaign::Game>());
    // The very same block runs again, so the existence of the Game is the one difference between
    // the two results.
    EXPECT_TRUE(script::run_statement_block(block, 0, 0, 0, nullptr, nullptr));
    // The red part stays at 1.5, so colours above 1 are not cut off on the way, and alpha is set
    // to 1 although the script gives three values.
    EXPECT_EQ(context.light_color, core::Color(1.5f, 0.5f, 0.25f, 1.0f));
    EXPECT_FLOAT_EQ(context.effect_offset.x, -2.5f);
    EXPECT_FLOAT_EQ(context.effect_offset.z, 0.75f);

    // Removes the Game again, which the other tests rely on: they assert at their start that none
    // exists.
    campaign::set_game(nullptr);
    script::trigger_context() = saved;
}

// A script reads an overlay's text from the running presentation, checked
// against it by the program's script host.
TEST(ProgramWiringTest, AScriptReadsTheTextOfTheRunningPresentationsOverlay)
{
    test_support::TempHome home;
    test_support::LogCapture log(home.path());
    ASSERT_TRUE(core::open_log());
    test_support::AllSeamsGuard restore;
    wire_program();
    test_support::reset_script_machine();
    // Removes presentations registered by earlier tests, so the one added below is the only one
    // while this test runs.
    script::clear_presentations();
    auto kind = std::make_unique<script::PresentationKind>();
    kind->name = "prsnt_banner";
    const int32_t id = script::add_presentation(std::move(kind));
    // Declared before the presentation that is started in it, so it is destroyed after it.
    ui::WidgetContainer host{core::EngineString("host")};
    ui::Presentation presentation;
    presentation.start(host, id);
    auto label = std::make_unique<ui::Widget>();
    static_cast<void>(label->set_text(core::EngineString("Banner")));
    // Ownership of the label passes to the presentation, so the local pointer is empty afterwards.
    // The number returned is what a script uses to name the overlay.
    const int32_t overlay = presentation.add_overlay(std::move(label));
    ASSERT_EQ(overlay, 0);

    core::EngineString* strings = script::script_context().string_registers;
    // Both registers begin with the same text, so a changed register 3 and an unchanged register 4
    // can be traced to the two operations below.
    strings[3] = core::EngineString("before");
    strings[4] = core::EngineString("before");
    // Each operation names the target register first and then the overlay. The presentation holds
    // just overlay 0, so the second one asks for overlay 1, which does not exist.
    script::StatementBlock block = test_support::make_block({
        {script::kOpGetOverlayText, {3, overlay}},
        {script::kOpGetOverlayText, {4, overlay + 1}},  // no such overlay: left as it was
    });
    // The block succeeds although one overlay is missing: asking for an unknown overlay leaves its
    // register alone and does not end the script.
    EXPECT_TRUE(script::run_statement_block(block, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(strings[3], core::EngineString("Banner"));
    EXPECT_EQ(strings[4], core::EngineString("before"));

    // Stopped while its kind is still registered; the list of kinds is emptied after that, so a
    // running presentation never refers to a removed kind.
    presentation.stop();
    script::clear_presentations();
}

}  // namespace zyn::app
