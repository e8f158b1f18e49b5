// The escape menu and the credits over the real window stack and UI
// manager: which saving buttons a game offers and greys, Escape as the
// return button, the windows its buttons open and where they come back,
// saving into the game's slot and ending the game on the way to the start;
// the credits moving on once their presentation's time has passed.

#include "windows/start/escape_menu_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/game_variables.h"
#include "core/context/game_context.h"
#include "core/files/current_module.h"
#include "core/user/user_files.h"
#include "platform/fs/file_system.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/presentations/presentation_windows_fixture.h"
#include "windows/start/credits_window.h"

namespace zyn::windows {

namespace {

constexpr int32_t kEscapeMenuId = ui::window_slot(ui::WindowId::escape_menu);
constexpr int32_t kMapId = ui::window_slot(ui::WindowId::campaign_map);
constexpr int32_t kEscapeScanCodeOfTheMenu = 1;

// The escape menu's buttons in a column, each 0.2 x 0.05 from x 0.4.
const char* const kEscapeButtonNames[] = {"return_button", "options_button", "save_exit_button",
                                          "save_button",   "save_as_button", "exit_button"};
constexpr float kEscapeButtonStep = 0.08f;

// Must follow the layout that SetUp writes: half the 0.2 width from x 0.4 gives 0.5, and half the
// 0.05 height gives 0.025. Index 2, save and exit, is clicked at y 0.1 + 0.16 + 0.025 = 0.285.
core::Vec2 escape_button_centre(int index)
{
    return core::Vec2(0.5f, 0.1f + static_cast<float>(index) * kEscapeButtonStep + 0.025f);
}

// The two windows under test are registered after the base's SetUp, so they take their slots
// whatever it put there. Openings of other windows are read from the base's list.
class EscapeMenuWindowTest : public PresentationWindowsTest {
protected:
    void SetUp() override
    {
        PresentationWindowsTest::SetUp();
        ui::window_stack().register_window(ui::WindowId::escape_menu, std::make_unique<EscapeMenuWindow>());
        ui::window_stack().register_window(ui::WindowId::second_credits, std::make_unique<CreditsWindow>());
        // Kept before the loop below writes its own layout into the shared variables.
        m_saved_variables = config::game_variables();
        m_saved_module = core::module_selection().current_module_name;
        core::module_selection().current_module_name = core::EngineString("Mod");
        // A button's place in the name list is both its row and the index that tests click. Index
        // 0 gives escape_return_button_position_y = 0.1, and index 5, the exit button, gives 0.5.
        for (int i = 0; i < static_cast<int>(std::size(kEscapeButtonNames)); ++i) {
            const std::string prefix = std::string("escape_") + kEscapeButtonNames[i];
            set_escape_variable(prefix + "_position_x", "0.4");
            set_escape_variable(prefix + "_position_y",
                                std::to_string(0.1f + static_cast<float>(i) * kEscapeButtonStep));
            set_escape_variable(prefix + "_size_x", "0.2");
            set_escape_variable(prefix + "_size_y", "0.05");
        }
    }
    void TearDown() override
    {
        PresentationWindowsTest::TearDown();
        config::game_variables() = m_saved_variables;
        core::module_selection().current_module_name = m_saved_module;
    }

    static void set_escape_variable(const std::string& key, const std::string& value)
    {
        config::game_variables()[core::EngineString(key.c_str())] = core::EngineString(value.c_str());
    }
    static EscapeMenuWindow& escape()
    {
        // A cast to a reference throws when the slot holds another type of window, where a pointer
        // cast would give null.
        return dynamic_cast<EscapeMenuWindow&>(*ui::window_stack().window(ui::WindowId::escape_menu));
    }
    // Opened by the map, as the map's Escape opens it.
    EscapeMenuWindow& open_escape(int32_t save_anytime, bool special_start)
    {
        // Needs a current game; a test that replaces it does so before calling this.
        campaign::Game& game = *campaign::game();
        // Both flags are set before the switch, because the menu decides from them which buttons
        // it builds and greys.
        game.save_anytime = save_anytime;
        game.is_special_start = special_start ? 1 : 0;
        ui::window_stack().window(ui::WindowId::escape_menu)->next_window = kMapId;
        harness.switch_to(ui::WindowId::escape_menu);
        // Clears what was noted on the way in, so a test sees only what its own key or click
        // opened. This also lets one test open the menu several times.
        openings.clear();
        return escape();
    }

    test_support::TempHome m_home;
    // Puts the general settings back after a test that switches the menu scene on or off.
    test_support::SettingsGuard<config::settings::GeneralSettings> m_general{config::settings::general};

private:
    core::KeyValueMap m_saved_variables;
    core::EngineString m_saved_module;
};

}  // namespace

TEST_F(EscapeMenuWindowTest, SavingAtAnyTimeAddsItsButtonsAndAGameThatIsNoCampaignGreysEverySave)
{
    struct Case {
        int32_t save_anytime;
        bool special_start;
        bool has_save_buttons;
        bool saving_greyed;
    };
    // The two inputs act separately: save_anytime decides whether the three extra buttons exist,
    // and special_start decides whether the saving ones are greyed. The rows cover all four pairs.
    const Case cases[] = {{0, false, false, false},
                          {1, false, true, false},
                          {0, true, false, true},
                          {1, true, true, true}};
    for (const Case& c : cases) {
        EscapeMenuWindow& menu = open_escape(c.save_anytime, c.special_start);
        const std::string what = std::to_string(c.save_anytime) + (c.special_start ? " special" : " campaign");
        ASSERT_NE(menu.return_button, nullptr) << what;
        ASSERT_NE(menu.options_button, nullptr) << what;
        ASSERT_NE(menu.save_exit_button, nullptr) << what;
        EXPECT_EQ(menu.save_button != nullptr, c.has_save_buttons) << what;
        EXPECT_EQ(menu.save_as_button != nullptr, c.has_save_buttons) << what;
        EXPECT_EQ(menu.exit_button != nullptr, c.has_save_buttons) << what;
        EXPECT_EQ(menu.save_exit_button->is_disabled(), c.saving_greyed) << what;
        if (c.has_save_buttons) {
            EXPECT_EQ(menu.save_button->is_disabled(), c.saving_greyed) << what;
            EXPECT_EQ(menu.save_as_button->is_disabled(), c.saving_greyed) << what;
            // Leaving without saving stays possible even when no save is.
            EXPECT_FALSE(menu.exit_button->is_disabled()) << what;
        }
        EXPECT_FALSE(menu.return_button->is_disabled()) << what;
        EXPECT_FALSE(menu.options_button->is_disabled()) << what;
        if (c.saving_greyed) {
            // Save and exit is present in every row. Had this click worked, it would have ended
            // the game and opened another window, so both are checked.
            harness.click(escape_button_centre(2));
            EXPECT_NE(campaign::game(), nullptr) << what << ": a greyed save and exit does nothing";
            EXPECT_TRUE(openings.empty()) << what;
        }
    }
}

TEST_F(EscapeMenuWindowTest, EscapeReturnsToTheGameAsTheReturnButtonDoes)
{
    open_escape(1, false);
    harness.press_key(kEscapeScanCodeOfTheMenu);
    EXPECT_EQ(openings, (std::vector<Opening>{{kMapId, 0, 0, 0}}));
    // The menu is opened afresh and the list cleared, so the click is judged apart from the key
    // press above.
    open_escape(1, false);
    harness.click(escape_button_centre(0));
    EXPECT_EQ(openings, (std::vector<Opening>{{kMapId, 0, 0, 0}}));
    EXPECT_NE(campaign::game(), nullptr);
}

TEST_F(EscapeMenuWindowTest, TheOptionsAndSaveAsComeBackToTheEscapeMenu)
{
    struct Case {
        int button;
        Opening opening;
    };
    // The last value of an opening is the window to go on to afterwards. Here it is the escape
    // menu and not the map, so closing either window comes back to the menu.
    const Case cases[] = {{1, {ui::window_slot(ui::WindowId::battle_options), 0, 0, kEscapeMenuId}},
                          {4, {ui::window_slot(ui::WindowId::save_load), 0, 0, kEscapeMenuId}}};
    for (const Case& c : cases) {
        open_escape(1, false);
        harness.click(escape_button_centre(c.button));
        EXPECT_EQ(openings, std::vector<Opening>{c.opening}) << kEscapeButtonNames[c.button];
    }
}

TEST_F(EscapeMenuWindowTest, SaveKeepsTheGameAndReturnsToIt)
{
    // The file looked for below is that of slot 7, so the save must follow the game's own slot.
    campaign::game()->save_slot = 7;
    open_escape(1, false);
    harness.click(escape_button_centre(3));
    EXPECT_TRUE(platform::file_exists(core::get_savegame_path(7).c_str()));
    EXPECT_EQ(openings, (std::vector<Opening>{{kMapId, 0, 0, 0}}));
    // Unlike save and exit, a plain save keeps the game running.
    EXPECT_NE(campaign::game(), nullptr);
}

TEST_F(EscapeMenuWindowTest, LeavingTheGameEndsItAndGoesToTheStartThroughTheMenuSceneWhenItIsOn)
{
    struct Case {
        int button;  // save and exit, or quit without saving
        bool menu_scene;
        bool saved;
        Opening opening;
    };
    const Opening main_menu{ui::window_slot(ui::WindowId::main_menu), 0, 0, 0};
    const Opening menu_scene{ui::window_slot(ui::WindowId::game_starter), 5, 0,
                             ui::window_slot(ui::WindowId::main_menu)};
    // The button decides whether a file is written and the setting decides the way out: straight
    // to the main menu, or through the game starter with the main menu as its next window.
    const Case cases[] = {{2, false, true, main_menu},
                          {2, true, true, menu_scene},
                          {5, false, false, main_menu},
                          {5, true, false, menu_scene}};
    for (const Case& c : cases) {
        const std::string what = std::string(kEscapeButtonNames[c.button]) + (c.menu_scene ? " with" : " without");
        config::settings::general.bMainMenuScene = c.menu_scene;
        (void)platform::remove_file(core::get_savegame_path(2).c_str());
        // The round before has ended its game, so each one needs a new game. The old savegame is
        // removed as well, so a file found below can only come from this round.
        campaign::set_game(std::make_unique<campaign::Game>());
        campaign::game()->save_slot = 2;
        open_escape(1, false);
        harness.click(escape_button_centre(c.button));
        EXPECT_EQ(campaign::game(), nullptr) << what;
        EXPECT_EQ(platform::file_exists(core::get_savegame_path(2).c_str()), c.saved) << what;
        EXPECT_EQ(openings, std::vector<Opening>{c.opening}) << what;
    }
}

TEST_F(EscapeMenuWindowTest, ANetworkedCampaignsClientQuitsToTheProfilesWithoutEndingTheGame)
{
    core::game_context().network_mode = core::NetworkMode::campaign_client;
    // The special start greys the saving buttons but not the exit button, so the click still
    // counts.
    open_escape(1, true);
    harness.click(escape_button_centre(5));
    // The mode is shared by the whole process, so it is put back right after the click, before
    // anything is checked.
    core::game_context().network_mode = core::NetworkMode::single_player;
    EXPECT_EQ(openings, (std::vector<Opening>{{ui::window_slot(ui::WindowId::profile), 0, 0, 0}}));
    // In single player the same button ends the game; a client leaves it in place.
    EXPECT_NE(campaign::game(), nullptr);
}

TEST_F(EscapeMenuWindowTest, ACampaignThatCannotBeSavedIsNotEndedBySaveAndExit)
{
    // The Savegames folder's place is taken by a file: no savegame can be written.
    const std::string folder = std::filesystem::path(core::get_savegame_path(2).c_str()).parent_path().string();
    // The folder must go first, since a file cannot be written where a directory stands.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(platform::write_file(folder, "not a folder"));
    campaign::game()->save_slot = 2;
    open_escape(1, false);
    // The save is tried and fails. Going on to end the game here would lose the player's progress,
    // so the menu has to stay open with the game intact.
    harness.click(escape_button_centre(2));
    EXPECT_NE(campaign::game(), nullptr) << "the campaign is kept";
    EXPECT_TRUE(openings.empty()) << "the menu stays";
    EXPECT_TRUE(ui::window_stack().is_on_top(ui::WindowId::escape_menu));
    std::filesystem::remove(folder);
}

TEST_F(EscapeMenuWindowTest, TheCreditsMoveOnOnceTheirPresentationsTimeHasPassedSinceItStarted)
{
    // The credits come second in the list, so the kind_id of 1 checked below shows that they were
    // found by name and not taken from the front.
    read_presentations({"prsnt_other", "prsnt_game_credits"});
    ui::GameWindow& credits = *ui::window_stack().window(ui::WindowId::second_credits);
    credits.next_window = ui::window_slot(ui::WindowId::main_menu);
    // If the time were counted from the clock's zero, this 0.1 s and the 2.4 s below would already
    // reach 2.5 and the credits would leave too early.
    harness.frame(0.1f);  // time passes before the credits open
    harness.switch_to(ui::WindowId::second_credits);
    auto& window = dynamic_cast<CreditsWindow&>(credits);
    ASSERT_EQ(window.presentation.kind_id, 1);
    // Set after the switch, on the presentation that the opened window holds.
    window.presentation.duration = 2.5f;  // as the presentation's script sets it
    openings.clear();
    for (int frame = 0; frame < 24; ++frame)
        harness.frame(0.1f);
    EXPECT_TRUE(openings.empty()) << "2.4 s of 2.5";
    // The limit falls on the 25th frame, but sums of 0.1f may land just beside 2.5, so up to three
    // frames are allowed. The loop stops at the first opening, which keeps the list to one entry.
    for (int frame = 0; frame < 3 && openings.empty(); ++frame)
        harness.frame(0.1f);
    EXPECT_EQ(openings, (std::vector<Opening>{{ui::window_slot(ui::WindowId::main_menu), 0, 0, 0}}));
}

}  // namespace zyn::windows
