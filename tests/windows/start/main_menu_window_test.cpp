// The main menu: it plays the menu music and runs the module's
// "prsnt_game_start" under its root "initial" (no background of its own),
// its frame runs that presentation and it stays when the presentation's
// time is up; leaving it stops the presentation and clears the UI. Its
// buttons, laid out from the game variables, each open their window with
// the mode, save slot and next window that say what to do; a new game
// takes the first free save slot and is greyed while all nine are taken.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/game_variables.h"
#include "core/context/game_context.h"
#include "core/files/current_module.h"
#include "core/user/user_files.h"
#include "graphics/graphics_manager.h"
#include "network/join/server_join_request.h"
#include "platform/fs/file_system.h"
#include "sound/music_player.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"
#include "ui/widgets/drop_down_menu.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/widget_factories.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/presentations/presentation_windows_fixture.h"
#include "windows/start/main_menu_window.h"

namespace zyn::windows {

namespace {

constexpr int32_t kCampaignMap = ui::window_slot(ui::WindowId::campaign_map);
constexpr int32_t kMenuWindow = ui::window_slot(ui::WindowId::main_menu);
constexpr int32_t kStarterWindow = ui::window_slot(ui::WindowId::game_starter);

// The menu's buttons in a column, each 0.2 x 0.05 from x 0.05, in the
// order of this list.
const char* const kMenuButtonNames[] = {"tutorial_button",      "start_new_game_button",
                                        "resume_game_button",   "multiplayer_button",
                                        "custom_battle_button", "options_button",
                                        "credits_button",       "quit_button"};
// A step of 0.08 under a button height of 0.05 leaves 0.03 between neighbours, so a click on one
// centre can't reach another button. The eighth button runs from 0.61 to 0.66, still below the
// screen's top at 0.75.
constexpr float kMenuButtonStep = 0.08f;

// Half the width and half the height are added to the corner that SetUp writes: 0.05 + 0.1 gives x
// 0.15, and index 1 gives y 0.05 + 0.08 + 0.025 = 0.155. A change to the layout in SetUp has to be
// made here as well, or the clicks miss.
core::Vec2 menu_button_centre(int index)
{
    return core::Vec2(0.15f, 0.05f + static_cast<float>(index) * kMenuButtonStep + 0.025f);
}

class MainMenuWindowTest : public PresentationWindowsTest {
protected:
    // The music situation, the game variables and the module name are global and outlive a test,
    // so each is saved here before it is changed and put back in TearDown. The layout has to be
    // written before a menu opens, since the buttons are placed from it.
    void SetUp() override
    {
        PresentationWindowsTest::SetUp();
        m_saved_situation = sound::music_player().situation;
        // Starting from 0 keeps a situation left by an earlier test from passing for the one the
        // menu sets.
        sound::music_player().situation = 0;
        ui::window_stack().register_window(ui::WindowId::main_menu, std::make_unique<MainMenuWindow>());
        // This is a copy of the whole map, taken before the loop below adds its keys, so restoring
        // it also removes every key a test adds later.
        m_saved_variables = config::game_variables();
        m_saved_module = core::module_selection().current_module_name;
        core::module_selection().current_module_name = core::EngineString("Mod");
        for (int i = 0; i < static_cast<int>(std::size(kMenuButtonNames)); ++i) {
            // The keys are made of the root's name, the button's name and the property, for
            // example "initial_quit_button_position_y".
            const std::string prefix = std::string("initial_") + kMenuButtonNames[i];
            set_variable(prefix + "_position_x", "0.05");
            set_variable(prefix + "_position_y", std::to_string(0.05f + static_cast<float>(i) * kMenuButtonStep));
            set_variable(prefix + "_size_x", "0.2");
            set_variable(prefix + "_size_y", "0.05");
        }
    }
    void TearDown() override
    {
        PresentationWindowsTest::TearDown();
        sound::music_player().situation = m_saved_situation;
        config::game_variables() = m_saved_variables;
        core::module_selection().current_module_name = m_saved_module;
        // The quit and join flags are simply cleared instead of restored, so that a request raised
        // by one test can't be acted on by a menu opened in the next.
        graphics::graphics_manager().quit_requested = false;
        network::server_join_request().script_join_request = false;
    }

    static void set_variable(const std::string& key, const std::string& value)
    {
        config::game_variables()[core::EngineString(key.c_str())] = core::EngineString(value.c_str());
    }
    // Four bytes are enough for these tests, which need the slot's file to exist and never load
    // it. A failed write ends only this helper, since a fatal assertion returns from the function
    // it stands in.
    static void write_savegames(std::initializer_list<int32_t> slots)
    {
        for (const int32_t slot : slots)
            ASSERT_TRUE(platform::write_file(core::get_savegame_path(slot).c_str(), "QSVR"));
    }

    // The cast to a reference throws std::bad_cast if something other than a MainMenuWindow is
    // registered under the id, so a wrong registration can't go unnoticed.
    static MainMenuWindow& menu()
    {
        return dynamic_cast<MainMenuWindow&>(*ui::window_stack().window(ui::WindowId::main_menu));
    }
    // The menu opened on a module whose second presentation is the start one.
    MainMenuWindow& open_menu()
    {
        // The start presentation stands at index 1 on purpose: a menu that took the first
        // presentation without looking at its name would end up with kind 0 and fail the check for
        // 1.
        read_presentations({"prsnt_other", "prsnt_game_start"});
        harness.switch_to(ui::WindowId::main_menu);
        return menu();
    }

    test_support::TempHome m_home;
    test_support::SettingsGuard<config::settings::GeneralSettings> m_general{config::settings::general};

private:
    uint32_t m_saved_situation = 0;
    core::KeyValueMap m_saved_variables;
    core::EngineString m_saved_module;
};

TEST_F(MainMenuWindowTest, ItRunsTheModulesStartPresentationUnderItsInitialRoot)
{
    MainMenuWindow& window = open_menu();
    ASSERT_NE(window.root, nullptr);
    EXPECT_EQ(window.root->name, "initial");
    EXPECT_EQ(window.root->meshes[0], nullptr) << "no loading background behind the menu";
    EXPECT_EQ(window.presentation.kind_id, 1);
    EXPECT_EQ(ui::running_presentation(), &window.presentation);
    EXPECT_EQ(m_executor.trace, std::vector<int64_t>{60}) << "the presentation was loaded once";
    EXPECT_NE(harness.find_container("initial_presentation"), nullptr) << "the presentation's root inside";
    EXPECT_EQ(sound::music_player().situation, sound::kMenuMusicSituation);
}

TEST_F(MainMenuWindowTest, AModuleWithoutAStartPresentationGetsAnEmptyMenu)
{
    // Without "prsnt_game_start" the lookup finds nothing and the kind is -1. That is a valid
    // state, so the root is still built, and the frame run at the end shows that the menu goes on
    // without a running presentation.
    read_presentations({"prsnt_other"});
    harness.switch_to(ui::WindowId::main_menu);
    MainMenuWindow& window = menu();
    ASSERT_NE(window.root, nullptr);
    EXPECT_EQ(window.root->name, "initial");
    EXPECT_EQ(window.presentation.kind_id, -1);
    EXPECT_EQ(ui::running_presentation(), nullptr);
    EXPECT_TRUE(m_executor.trace.empty());
    harness.frame(0.05f);
    EXPECT_TRUE(ui::window_stack().is_on_top(ui::WindowId::main_menu));
}

TEST_F(MainMenuWindowTest, ItsFrameHandsClicksToThePresentationAndItStaysWhenThePresentationEnds)
{
    MainMenuWindow& window = open_menu();
    ASSERT_EQ(add_middle_button(window.presentation), 0);
    // Opening the menu has already left the load's entry in the trace; clearing it leaves only
    // what the click causes.
    m_executor.trace.clear();
    harness.click(kButtonCentre);
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{62, 0}));

    // A script ended the presentation's time: the menu is still the screen.
    window.presentation.duration = 0.0f;
    harness.frame(0.05f);
    harness.frame(0.05f);
    // Opening the main menu itself adds nothing to the openings, so an empty list means that no
    // other window was opened in either frame.
    EXPECT_TRUE(openings.empty());
    EXPECT_EQ(ui::window_stack().ids(), std::vector<int32_t>{ui::window_slot(ui::WindowId::main_menu)});
}

TEST_F(MainMenuWindowTest, LeavingItStopsThePresentationAndClearsTheUi)
{
    // The reference stays good after the menu is left, because the stack keeps the window object
    // and only its root goes away. The same object is used again at the second opening, which the
    // last check relies on when it compares the presentation's address.
    MainMenuWindow& window = open_menu();
    harness.switch_to(ui::WindowId::campaign_map);
    EXPECT_EQ(ui::running_presentation(), nullptr);
    EXPECT_EQ(window.root, nullptr);
    EXPECT_TRUE(ui::ui_manager().top_levels.empty());
    EXPECT_EQ(openings, (std::vector<Opening>{{kCampaignMap, 0, 0, 0}}));

    // Opened again, it builds its screen afresh: one root, the presentation loaded again.
    harness.switch_to(ui::WindowId::main_menu);
    // The trace was not cleared in between, so the second 60 belongs to the second opening.
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{60, 60}));
    EXPECT_EQ(ui::ui_manager().top_levels.size(), 1u);
    EXPECT_EQ(ui::running_presentation(), &window.presentation);
}

TEST_F(MainMenuWindowTest, EachButtonOpensItsWindowWithTheModeSlotAndNextWindowOfItsChoice)
{
    struct Case {
        int button;  // index in kMenuButtonNames
        Opening opening;
        int32_t starter_slot;  // the save slot the game starter is given; -1: not opened
    };
    constexpr int32_t kNoStarter = -1;
    // The second number of an opening is the mode, and it is what tells the starter rows apart: 3
    // for the tutorial, 0 for a new game, 4 for multiplayer and 2 for a custom battle. The last
    // number is the main menu in every row, as the window to go to next.
    const Case cases[] = {
        {0, {kStarterWindow, 3, 0, kMenuWindow}, 0},
        {1, {kStarterWindow, 0, 0, kMenuWindow}, 2},
        {2, {ui::window_slot(ui::WindowId::save_load), 0, 0, kMenuWindow}, kNoStarter},
        {3, {kStarterWindow, 4, 0, kMenuWindow}, 0},
        {4, {kStarterWindow, 2, 0, kMenuWindow}, 0},
        {5, {ui::window_slot(ui::WindowId::battle_options), 0, 0, kMenuWindow}, kNoStarter},
        {6, {ui::window_slot(ui::WindowId::second_credits), 0, 0, kMenuWindow}, kNoStarter},
    };
    // With slots 0 and 1 taken the first free one is 2, which can't be confused with the slot 0
    // that the other starter rows expect.
    write_savegames({0, 1});
    // The designer presentation has to be in the list, or the custom battle button would be greyed
    // and row 4 would open nothing.
    read_presentations({"prsnt_game_start", "prsnt_game_custom_battle_designer"});
    for (const Case& c : cases) {
        // The click of the previous row left the menu, so it is opened again for each row. The
        // openings are cleared after that, to hold only what this row's click opens.
        harness.switch_to(ui::WindowId::main_menu);
        openings.clear();
        // The request is filled with a value that no row expects. Rows 3 and 4 both want slot 0,
        // so without this a request left over from row 3 would satisfy row 4.
        ui::window_stack().prepare_game_starter(-7, -7, -7);
        harness.click(menu_button_centre(c.button));
        EXPECT_EQ(openings, std::vector<Opening>{c.opening}) << kMenuButtonNames[c.button];
        if (c.starter_slot != kNoStarter) {
            EXPECT_EQ(ui::window_stack().game_starter_request().save_slot, c.starter_slot)
                << kMenuButtonNames[c.button];
        }
    }
    // This is checked before the quit button is clicked, to show that none of the seven other
    // buttons raises the flag.
    EXPECT_FALSE(graphics::graphics_manager().quit_requested);
    harness.switch_to(ui::WindowId::main_menu);
    openings.clear();
    harness.click(menu_button_centre(7));
    EXPECT_TRUE(graphics::graphics_manager().quit_requested) << "the quit button";
    EXPECT_TRUE(openings.empty());
}

TEST_F(MainMenuWindowTest, NineSavegamesGreyTheNewGameAndDeletingOneFreesItsSlotAtTheNextOpening)
{
    // Slots 0 to 8 are all there are, so the search for a free one ends with -1 and the button is
    // built but disabled.
    write_savegames({0, 1, 2, 3, 4, 5, 6, 7, 8});
    read_presentations({"prsnt_game_start"});
    harness.switch_to(ui::WindowId::main_menu);
    EXPECT_EQ(menu().new_game_slot, -1);
    ASSERT_NE(menu().start_new_game_button, nullptr);
    EXPECT_TRUE(menu().start_new_game_button->is_disabled());
    openings.clear();
    harness.click(menu_button_centre(1));
    ASSERT_TRUE(openings.empty()) << "a greyed new game starts nothing";

    // Slot 5 becomes the only gap, so the menu must really look at each slot: counting the files
    // would give 8, and taking the lowest number would give 0.
    ASSERT_TRUE(platform::remove_file(core::get_savegame_path(5).c_str()));
    EXPECT_TRUE(menu().start_new_game_button->is_disabled()) << "the menu looks again only when it opens";
    // Switching to the menu while it is already showing opens it anew, and that is when the free
    // slot is looked up and the button built again.
    harness.switch_to(ui::WindowId::main_menu);
    EXPECT_EQ(menu().new_game_slot, 5);
    EXPECT_FALSE(menu().start_new_game_button->is_disabled());
    openings.clear();
    harness.click(menu_button_centre(1));
    EXPECT_EQ(openings, (std::vector<Opening>{{kStarterWindow, 0, 0, kMenuWindow}}));
    EXPECT_EQ(ui::window_stack().game_starter_request().save_slot, 5);
}

TEST_F(MainMenuWindowTest, TheSettingsLeaveOutTheirButtonsAndACustomBattleNeedsTheDesignerPresentation)
{
    // The settings are changed before the switch because they decide which buttons are built at
    // the opening; a change made afterwards shows only the next time the menu opens.
    config::settings::general.bHasTutorial = false;
    config::settings::general.bHasMultiplayer = false;
    read_presentations({"prsnt_game_start"});
    harness.switch_to(ui::WindowId::main_menu);
    EXPECT_EQ(menu().tutorial_button, nullptr);
    EXPECT_EQ(menu().multiplayer_button, nullptr);
    // There are two ways to withhold a button. A setting that is off leaves it out and its pointer
    // is null, while a missing designer presentation leaves the button in place but greyed.
    ASSERT_NE(menu().custom_battle_button, nullptr);
    EXPECT_TRUE(menu().custom_battle_button->is_disabled());
    for (ui::ImageButton* always : {menu().options_button, menu().credits_button, menu().quit_button})
        EXPECT_NE(always, nullptr);
    openings.clear();
    harness.click(menu_button_centre(4));
    EXPECT_TRUE(openings.empty()) << "a greyed custom battle starts nothing";

    // Turning single-player off takes away both the new game and the restore button, so code using
    // either pointer has to allow for null.
    config::settings::general.bHasSingleplayer = false;
    harness.switch_to(ui::WindowId::main_menu);
    EXPECT_EQ(menu().start_new_game_button, nullptr);
    EXPECT_EQ(menu().resume_game_button, nullptr);
}

TEST_F(MainMenuWindowTest, AScriptsJoinRequestTakesTheMultiplayerPathOnce)
{
    read_presentations({"prsnt_game_start"});
    harness.switch_to(ui::WindowId::main_menu);
    openings.clear();
    // The request is raised after the menu has opened, so it is the frame that picks it up. The
    // result is the same opening as a click on the multiplayer button, mode 4, and the frame
    // clears the flag so that the request is not served twice.
    network::server_join_request().script_join_request = true;
    harness.frame(0.02f);
    EXPECT_EQ(openings, (std::vector<Opening>{{kStarterWindow, 4, 0, kMenuWindow}}));
    EXPECT_FALSE(network::server_join_request().script_join_request);
}

TEST_F(MainMenuWindowTest, WithTheMenuSceneAGameStartedFromTheMenuEndsTheMenusGame)
{
    read_presentations({"prsnt_game_start"});
    // Both passes make the same click. With the scene on, the game is gone and scene_started is
    // false again; with it off, both stay as they were.
    for (const bool scene : {false, true}) {
        config::settings::general.bMainMenuScene = scene;
        campaign::set_game(std::make_unique<campaign::Game>());
        harness.switch_to(ui::WindowId::main_menu);
        // Set by hand after the opening, so that the click finds a started scene in both passes
        // whatever the opening itself did.
        menu().scene_started = true;
        harness.click(menu_button_centre(1));
        EXPECT_EQ(campaign::game() == nullptr, scene) << scene;
        EXPECT_EQ(menu().scene_started, !scene) << scene;
    }
}

// Outside edit mode there is no bar; in it the bar "initial_menu" is built
// hidden with its two menus, shows when the mouse reaches the top of the
// screen, hides when it goes down again, and its debug menu's first entry,
// chosen with clicks, reloads the UI variables and says so.
TEST_F(MainMenuWindowTest, InEditModeTheTopBarAppearsForTheMouseAndItsDebugMenuReloadsTheUiVariables)
{
    EXPECT_EQ(open_menu().edit_menu, nullptr);
    // Edit mode is looked at when the menu opens, so the menu has to be opened a second time for
    // the bar to be built.
    config::settings::general.bEditMode = true;
    MainMenuWindow& window = open_menu();
    ASSERT_NE(window.edit_menu, nullptr);
    ui::DropDownButton& bar = *window.edit_menu;
    EXPECT_EQ(bar.name, "initial_menu");
    EXPECT_TRUE(bar.is_hidden());
    ASSERT_EQ(bar.menu_count, 2);
    // The texts of their keys, in the language of the program.
    auto text = [](const char* key) { return ui::text_by_key(core::EngineString(key)); };
    EXPECT_EQ(bar.menu_titles[0], text("ui_edit"));
    EXPECT_EQ(bar.menu_titles[1], text("ui_debug"));
    EXPECT_EQ(bar.menu_entries[0], (std::vector<core::EngineString>{text("ui_terrain_editor"), text("ui_map_editor")}));
    EXPECT_EQ(bar.menu_entries[1],
              (std::vector<core::EngineString>{text("ui_reload_ui_variables"), text("ui_restore_module_data")}));

    struct Case {
        float mouse_y;
        bool shown;
    };
    // The rows run in order on one bar, each starting from the state the previous one left. The
    // bar shows at 0.75, stays at 0.72 and is hidden at 0.69, so the height at which it hides lies
    // between the last two. The final row leaves it shown for the clicks that follow.
    const Case cases[] = {{0.5f, false}, {0.75f, true}, {0.72f, true}, {0.69f, false}, {0.75f, true}};
    for (const Case& c : cases) {
        harness.move_mouse(core::Vec2(0.5f, c.mouse_y));
        harness.frame(0.02f);
        EXPECT_EQ(!bar.is_hidden(), c.shown) << c.mouse_y;
    }

    // The probe exists only in memory. It disappears only if the reload replaces the whole map;
    // merging the file's values into the old map would leave it there.
    set_variable("initial_probe_value", "1");
    ui::ImageButton& debug_title = *bar.menu_buttons[1];
    // The extents are relative to the position, so their midpoint added to it is the title's
    // centre even where extent_min is not zero.
    harness.click(debug_title.position + (debug_title.extent_min + debug_title.extent_max) * 0.5f);
    ASSERT_EQ(bar.open, 1) << "the debug menu opened";
    ASSERT_NE(bar.popup, nullptr);
    // With y growing upwards, 0.75 of the popup's height is the middle of its upper half, and 0.25
    // would hit the second entry.
    const ui::Widget& popup = *bar.popup;
    // Two entries, the first on top: the popup's upper half.
    harness.click(popup.position + core::Vec2(popup.extent_max.x * 0.5f, popup.extent_max.y * 0.75f));
    EXPECT_EQ(bar.open, 0);
    EXPECT_FALSE(config::has_game_variable("initial_probe_value")) << "the game variables were read again";
    const std::deque<core::EngineString>& shown = ui::ui_manager().get_message_log();
    ASSERT_FALSE(shown.empty());
    // Only part of the newest message is compared, so other text around the words does not matter.
    EXPECT_NE(std::string(shown.back().c_str()).find("UI variables reloaded."), std::string::npos)
        << shown.back().c_str();
    EXPECT_TRUE(ui::window_stack().is_on_top(ui::WindowId::main_menu));
}

// With the scene on, a module whose start hook asks for no mission gets no
// scene view: the menu has its picture under the buttons and its background,
// and the hook is asked again at the next opening.
TEST_F(MainMenuWindowTest, WithTheMenuSceneAndNoMissionAskedForTheMenuShowsNoSceneAndAsksAgain)
{
    config::settings::general.bMainMenuScene = true;
    campaign::set_game(std::make_unique<campaign::Game>());
    // The second pass shows that a first opening without a mission leaves nothing behind that
    // changes the next one. The frame in each pass runs the menu while its scene view is null.
    for (int opening = 0; opening < 2; ++opening) {
        MainMenuWindow& window = open_menu();
        EXPECT_EQ(window.scene.view, nullptr) << opening;
        EXPECT_FALSE(window.scene_started) << opening;
        ASSERT_NE(window.menu_background, nullptr) << opening;
        harness.frame(0.02f);
    }
    // The game is global, so it is removed here to keep it from reaching the next test.
    campaign::set_game(nullptr);
}

}  // namespace

}  // namespace zyn::windows
