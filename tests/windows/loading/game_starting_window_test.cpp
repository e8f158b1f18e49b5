// The game-starting window over the real subsystems and a copy of the
// Sample module, loaded first by the module loading window: seven stage
// frames, each with its status text and its log lines, then the window of
// each kind of start on the eighth; the main-menu scene's start keeping its
// mode through the windows' reset; a savegame's campaign loaded in its
// stages, its Lua load event before the module's "zyn_savegame_loaded",
// whole (its state as it was saved); and a savegame that cannot be opened.

#include "windows/loading/game_starting_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/map/map_icon.h"
#include "campaign/menus/game_menu.h"
#include "campaign/party_templates/party_template.h"
#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "campaign/parties/party.h"
#include "core/tasks/game_clock.h"
#include "core/text/language_table.h"
#include "core/log/log.h"
#include "core/user/user_files.h"
#include "resources/animation/skeleton_bodies.h"
#include "resources/files/module_meshes.h"
#include "resources/meshes/mesh.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"
#include "ui/widget_container.h"
#include "ui/window_stack/window_stack.h"
#include "windows/loading/loading_window.h"
#include "windows/loading/loaded_sample_fixture.h"

namespace zyn::windows {

namespace {

// Window ids as slot numbers, the form in which the fixture's openings record them.
constexpr int32_t kStarterId = ui::window_slot(ui::WindowId::game_starter);
constexpr int32_t kMenuId = ui::window_slot(ui::WindowId::main_menu);

// In the order of the stages, so that the index is the zero-based frame which shows the text.
const char* const kStageStatusKeys[7] = {"ui_creating_game",    "ui_loading_setting_data", "ui_loading_savegame_file",
                                         "ui_loading_map_file", "ui_initializing_map",     "ui_launching_game",
                                         "ui_finished"};

// Adds a runner to the loaded Sample: it opens the starting window, steps it frame by frame and
// keeps what each frame showed and logged, for the tests to look up by frame.
class GameStartingWindowTest : public LoadedSampleTest {
protected:
    static GameStartingWindow& starter()
    {
        return *dynamic_cast<GameStartingWindow*>(ui::window_stack().window(ui::WindowId::game_starter));
    }

    // Opens the window for the mode and runs frames until another window
    // opens (at most 20); the status text after each frame and the lines
    // each frame logged.
    struct Run {
        // Both lists get one entry per frame, so the same index in each refers to the same frame.
        std::vector<std::string> status;
        std::vector<std::vector<std::string>> logged;
    };
    // Earlier openings are dropped first, so that a test sees just those of this start. The main
    // menu is passed as the window to return to.
    Run run_start(GameStartMode mode, int32_t slot, const core::EngineString& path = core::EngineString())
    {
        openings.clear();
        GameStartingWindow::open(mode, slot, kMenuId, path);
        Run run;
        ui::WindowStack& stack = ui::window_stack();
        // The run ends by itself when another window comes on top; the limit of 20 keeps a start
        // that never finishes from hanging the test.
        for (int frame = 0; frame < 20 && stack.is_on_top(ui::WindowId::game_starter); ++frame) {
            // The log goes on growing through all the runs, so its length before the frame
            // separates this frame's lines from the older ones.
            const size_t before = logged_lines().size();
            stack.update_top_window(0.016f);
            run.status.push_back(starter().text.c_str());
            // Added even if the frame logs nothing, which keeps the two lists equally long.
            run.logged.emplace_back();
            for (size_t i = before; i < logged_lines().size(); ++i)
                run.logged.back().push_back(logged_lines()[i]);
        }
        return run;
    }
    // The frame counts from 0, so 1 means the second frame. The line must match as a whole, not in
    // part.
    static bool frame_logged(const Run& run, size_t frame, const std::string& line)
    {
        // A run that ended early counts as not having logged the line, instead of reading past the
        // end.
        if (frame >= run.logged.size())
            return false;
        for (const std::string& logged : run.logged[frame]) {
            if (logged == line)
                return true;
        }
        return false;
    }
};

}  // namespace

// The five kinds of start share the frames and the status texts. They differ in the window opened
// at the end and in whether the world map is read and built, which shows in the log, on the
// parties and in the effect of "game_start".
TEST_F(GameStartingWindowTest, EachStartRunsSevenStagesAFrameAndOpensItsWindowOnTheEighth)
{
    struct Case {
        GameStartMode mode;
        Opening opening;
        bool world_map;  // the stages that read and build the world map run
    };
    const Case cases[] = {
        {GameStartMode::new_campaign, {ui::window_slot(ui::WindowId::game_menu), 0, 0, 11}, true},
        {GameStartMode::custom_battle, {ui::window_slot(ui::WindowId::quick_battle), 0, 0, kMenuId}, false},
        {GameStartMode::multiplayer, {ui::window_slot(ui::WindowId::profile), 0, 0, 0}, false},
        {GameStartMode::main_menu_scene, {kMenuId, 0, 0, 0}, false},
        {GameStartMode::multiplayer_campaign, {ui::window_slot(ui::WindowId::profile), 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        const int32_t mode = static_cast<int32_t>(c.mode);
        // The network mode is global and a multiplayer campaign changes it, so each case begins
        // from single player.
        core::game_context().network_mode = core::NetworkMode::single_player;
        const Run run = run_start(c.mode, 0);
        // Seven stages and the frame that opens the next window. The test stops here on any other
        // number, since the checks below index up to entry 7.
        ASSERT_EQ(run.status.size(), 8u) << mode;
        for (size_t frame = 0; frame < 7; ++frame)
            EXPECT_EQ(run.status[frame], core::localize(core::EngineString(kStageStatusKeys[frame])).c_str())
                << mode << ", frame " << frame + 1;
        // Comparing the whole list also shows that no second window was opened.
        EXPECT_EQ(openings, std::vector<Opening>{c.opening}) << mode;
        EXPECT_TRUE(frame_logged(run, 1, "Creating game...")) << mode;
        EXPECT_TRUE(frame_logged(run, 2, "Loading setting data...")) << mode;
        // This line belongs to the loading of a savegame, so a new start must not log it.
        EXPECT_FALSE(frame_logged(run, 3, "Loading game...")) << mode;
        EXPECT_TRUE(frame_logged(run, 4, "Starting game...")) << mode;
        EXPECT_EQ(frame_logged(run, 4, "Loading map..."), c.world_map) << mode;
        EXPECT_EQ(frame_logged(run, 5, "Initializing map..."), c.world_map) << mode;
        EXPECT_TRUE(frame_logged(run, 6, "Initializing meta mission...")) << mode;
        EXPECT_EQ(frame_logged(run, 6, "Launching game..."), c.world_map) << mode;
        EXPECT_TRUE(run.logged[7].empty()) << mode << ": the eighth frame only opens the next window";
        const campaign::Game* game = campaign::game();
        ASSERT_NE(game, nullptr) << mode;
        EXPECT_EQ(game->is_special_start, campaign::is_special_start_kind(mode) ? 1 : 0) << mode;
        // A campaign's launch builds the world map scene, where every party
        // stands with its entity, and that build runs "game_start".
        int32_t parties = 0;
        int32_t on_the_map = 0;
        // Ids can have gaps, so next_id moves the id on to the next party in place, and the loop
        // ends at the number of ids issued.
        for (int32_t id = game->parties.first_id(); id < game->parties.ids_issued(); game->parties.next_id(id)) {
            ++parties;
            on_the_map += game->get_party(id)->map_entity != nullptr ? 1 : 0;
        }
        // All or none: with a world map every party has its entity, without one no party has.
        EXPECT_EQ(on_the_map, c.world_map ? parties : 0) << mode << " of " << parties << " parties";
        // Used as the trace of "game_start": the value is nonzero only where the map was built and
        // the script ran.
        EXPECT_EQ(game->show_gold_changes != 0, c.world_map) << mode << ": game_start runs at the map's build";
    }
    // Depends on the multiplayer campaign being the last row of the table, as each round sets the
    // mode back at its start.
    EXPECT_EQ(core::game_context().network_mode, core::NetworkMode::campaign_client)
        << "a multiplayer campaign's client";
}

TEST_F(GameStartingWindowTest, TheTutorialAsksGameFlowForItsMenu)
{
    const Run run = run_start(GameStartMode::tutorial, 0);
    ASSERT_EQ(run.status.size(), 8u);
    ASSERT_NE(campaign::game(), nullptr);
    // The tutorial's menu number appears twice, here as the Game's window state and below as the
    // second of game flow's spare values.
    EXPECT_EQ(campaign::game()->window_state, 3) << "the menu window opens the Game's current menu";
    EXPECT_EQ(campaign::game_flow().spare_values, (std::array<int32_t, 2>{-1, 3}));
}

TEST_F(GameStartingWindowTest, TheMainMenuScenesStartResetsEveryWindowsModeButKeepsItsOwn)
{
    ui::WindowStack& stack = ui::window_stack();
    // A value other than 0 in each window, so that the zeros found later prove the reset.
    for (const ui::WindowId id : {ui::WindowId::campaign_map, ui::WindowId::main_menu, ui::WindowId::party})
        stack.window(id)->mode = 7;
    const Run run = run_start(GameStartMode::main_menu_scene, 0);
    ASSERT_EQ(run.status.size(), 8u);
    EXPECT_EQ(openings, (std::vector<Opening>{{kMenuId, 0, 0, 0}}));
    for (const ui::WindowId id : {ui::WindowId::campaign_map, ui::WindowId::main_menu, ui::WindowId::party})
        EXPECT_EQ(stack.window(id)->mode, 0) << ui::window_slot(id);
    // The starting window reads its own mode to know which start it is running, so the reset that
    // sets the others to 0 must leave this one alone.
    EXPECT_EQ(starter().mode, 5);
}

TEST_F(GameStartingWindowTest, ASavegameLoadsInItsStagesWholeAndTellsLuaThenTheModule)
{
    // The campaign is started with slot 2 and saved to slot 4, so the slot number found after
    // loading cannot be a leftover of the start.
    constexpr int32_t kSlot = 4;
    (void)run_start(GameStartMode::new_campaign, 2);
    ASSERT_NE(campaign::game(), nullptr);
    // Three campaign hours pass, so that the parties are on their way.
    campaign::Game& played = *campaign::game();
    played.map_speed_mode = campaign::kMapSpeedAlways;
    // The target is three units of the campaign clock from now; the loop steps in sixtieths of a
    // second and gives up after 100000 frames.
    const uint64_t until = core::clock_ticks[core::kCampaignClock] + 3 * core::kClockTicksPerUnit;
    for (int frame = 0; frame < 100000 && core::clock_ticks[core::kCampaignClock] < until; ++frame)
        played.advance_campaign(1.0f / 60.0f);
    // Tells a reached target from a loop that ran into its frame limit.
    ASSERT_GE(core::clock_ticks[core::kCampaignClock], until);
    played.save_name = core::EngineString("On the road");
    ASSERT_TRUE(campaign::game()->save(kSlot));
    // Taken after saving and before the game is dropped, with no time passing in between, so it
    // describes the state that went into the file.
    const std::string saved = campaign_summary();
    // With no game left, what the checks below read has to come from the savegame. The reference
    // to the played game must not be used from here on.
    campaign::set_game(nullptr);

    const Run run = run_start(GameStartMode::savegame, kSlot, core::get_savegame_path(kSlot));
    ASSERT_EQ(run.status.size(), 8u);
    // A loaded campaign goes straight to the map, where a new one opens the game menu.
    EXPECT_EQ(openings, (std::vector<Opening>{{ui::window_slot(ui::WindowId::campaign_map), 0, 0, 0}}));
    EXPECT_TRUE(frame_logged(run, 3, "Loading game..."));
    EXPECT_FALSE(frame_logged(run, 4, "Starting game...")) << "a savegame is no new game";
    EXPECT_TRUE(frame_logged(run, 4, "Loading map..."));
    const std::vector<std::string>& last = run.logged[6];
    const auto lua = std::find(last.begin(), last.end(), "Lua saw a savegame load.");
    const auto hook = std::find(last.begin(), last.end(), "zyn_savegame_loaded runs for slot 4.");
    // Both lines must be found before their order is compared: a missing hook line would be the
    // end iterator, which lies behind any line and would pass the comparison.
    ASSERT_NE(lua, last.end());
    ASSERT_NE(hook, last.end());
    EXPECT_LT(lua, hook) << "the Lua event comes first";
    ASSERT_NE(campaign::game(), nullptr);
    EXPECT_EQ(campaign::game()->save_slot, kSlot);
    EXPECT_EQ(campaign::game()->save_name, "On the road");
    EXPECT_EQ(campaign::game()->is_special_start, 0);
    // Compares the campaign as a whole, beyond the single fields above.
    EXPECT_EQ(campaign_summary(), saved) << "the loaded campaign is the saved one";
}

// The menu window shows the Game's current menu, so a new campaign's first
// screen is the module's first menu, the Sample's start.
TEST_F(GameStartingWindowTest, ANewCampaignOpensTheModulesStartMenu)
{
    const Run run = run_start(GameStartMode::new_campaign, 0);
    ASSERT_EQ(run.status.size(), 8u);
    ASSERT_NE(campaign::game(), nullptr);
    EXPECT_EQ(campaign::game()->window_state, 0);
    // The window state is the menu's index, so 0 has to lead to the module's first menu.
    const campaign::GameMenu* menu = campaign::find_game_menu(campaign::game()->window_state);
    ASSERT_NE(menu, nullptr) << "the menu window would find no menu to show";
    EXPECT_EQ(menu->id, "mnu_start_game");
}

TEST_F(GameStartingWindowTest, ASavegameThatCannotBeOpenedEndsTheStartInTheMainMenu)
{
    // Slot 3 is one this test never saves to, so its path leads to no savegame that could be
    // opened.
    const Run run = run_start(GameStartMode::savegame, 3, core::get_savegame_path(3));
    EXPECT_EQ(openings, (std::vector<Opening>{{kMenuId, 0, 0, 0}}));
    // The start breaks off by the second frame; the later stages must not run without a campaign.
    EXPECT_LE(run.status.size(), 2u);
    EXPECT_EQ(campaign::game(), nullptr);
    bool reported = false;
    for (const std::string& line : logged_lines())
        reported = reported || line.starts_with("Unable to open savegame: ");
    EXPECT_TRUE(reported);
}

// The hint's number is the draw modulo the count, plus one. With 5 hints, a draw of 7 gives 7 % 5
// + 1 = 3, a draw of 4 gives 5 and a draw of 5 wraps round to 1. A count of zero or less gives an
// empty text.
TEST(LoadingHintTest, TheHintIsNumberedFromOneAndOnlyDrawnAmongTwoOrMore)
{
    struct Case {
        int32_t count;
        int32_t draw;
        const char* number;  // null: no hint
    };
    const Case cases[] = {{0, 4, nullptr}, {-2, 4, nullptr}, {1, 4, " #1: "},
                          {5, 7, " #3: "}, {5, 4, " #5: "},  {5, 5, " #1: "}};
    for (const Case& c : cases) {
        // Static, so that the lambda below can read it without a capture.
        static int32_t drawn = 0;
        drawn = c.draw;
        const core::EngineString hint = loading_hint_text(c.count, [] { return drawn; });
        if (!c.number) {
            EXPECT_EQ(hint.get_length(), 0) << c.count;
            // An empty hint has no number or text to look at, so the remaining checks are passed
            // over.
            continue;
        }
        const std::string text = hint.c_str();
        const std::string expected_number = c.number;
        EXPECT_NE(text.find(expected_number), std::string::npos) << c.count << " " << c.draw << ": " << text;
        // Character 2 of " #3: " is the digit, which gives the key "hint_3". This takes one
        // character, so the table has to stay with numbers below 10.
        const std::string key = "hint_" + expected_number.substr(2, 1);
        EXPECT_TRUE(text.ends_with(core::localize(core::EngineString(key.c_str())).c_str())) << text;
    }
}

// The loading screen's background is the module's own "mesh_loading_background"
// of meshes.txt, whatever resource mesh the module names for it, without the
// warning of a module that has none.
TEST_F(GameStartingWindowTest, TheLoadingScreensBackgroundIsTheModulesOwnMesh)
{
    const int32_t index = resources::find_module_mesh(core::EngineString("mesh_loading_background"));
    ASSERT_GE(index, 0) << "the Sample names no loading background";
    resources::ModuleMesh& record = resources::module_meshes()[static_cast<size_t>(index)];
    // The record belongs to the shared module table, so both changed fields are kept for putting
    // back.
    const core::EngineString saved_name = record.resource_mesh_name;
    resources::Mesh* const saved_mesh = record.cached_mesh;
    record.resource_mesh_name = core::EngineString("sample_flag");
    // The record may already hold the mesh of its old name; without clearing it the new name would
    // not be looked up.
    record.cached_mesh = nullptr;
    const size_t before = logged_lines().size();

    GameStartingWindow::open(GameStartMode::new_campaign, 0, kMenuId);
    // The background is the first mesh of the window's root; a missing root counts as no
    // background.
    const resources::Mesh* background = starter().root ? starter().root->mesh(0) : nullptr;
    const core::EngineString shown = background ? background->name : core::EngineString();
    // The record is restored before the first check, because a failing ASSERT leaves the test at
    // once. The name shown was copied above for the same reason.
    record.resource_mesh_name = saved_name;
    record.cached_mesh = saved_mesh;
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(shown, core::EngineString("sample_flag"));
    // Looks just at the lines logged since the window was opened; a warning from earlier loading
    // does not count here.
    for (size_t i = before; i < logged_lines().size(); ++i)
        EXPECT_EQ(logged_lines()[i].find("does not have a valid"), std::string::npos) << logged_lines()[i];
}

}  // namespace zyn::windows
