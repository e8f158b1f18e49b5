// The controls tab through the real window stack, UI manager and input
// state: a click on a binding button waits for a key combination (the keys
// held when another is released are its modifiers, two at most), Escape
// cancels, the click that started the wait is not taken for a binding;
// defaults and undo; the binding files written when the tab is left after a
// change, whole or not at all.

#include "windows/options/controls_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "config/application_settings.h"
#include "core/files/current_module.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "support/failing_writes.h"
#include "support/file_text.h"
#include "ui/widgets/image_button.h"
#include "windows/options/options_tabs_fixture.h"

namespace zyn::windows {

namespace {

constexpr int32_t kControlsTestEscape = 1;
// The input queue, the binding table and the files written on leaving all use these codes, so 37
// and 29 come back as "Jump[0]=37" and "Jump[0][0]=29". Their size matters too: the test with
// three held keys relies on 29 < 37 < 42.
constexpr int32_t kControlsTestLeftCtrl = 29;
constexpr int32_t kControlsTestLeftShift = 42;
constexpr int32_t kControlsTestK = 37;
constexpr int32_t kControlsTestJ = 36;
// Mouse buttons share one code range with the keys, which is why a click can end a capture like a
// key release.
constexpr int32_t kControlsTestLeftMouse = input::InputState::kFirstMouseButtonCode;
// From here on the numbers are game keys, the first index of game_key_bindings, not codes of
// physical keys.
constexpr int32_t kControlsTestMoveForward = 0;
constexpr int32_t kControlsTestJump = 5;
constexpr int32_t kControlsTestCrouch = 49;
constexpr int32_t kControlsTestOrder7 = 50;
constexpr int32_t kControlsTestOrder8 = 51;

// Gives each test freshly defined bindings, a module name and a registered controls tab. Bindings,
// key state and module selection are global, so whatever a test changes has to be put back or
// cleared here.
class ControlsWindowTest : public OptionsTabsTest {
protected:
    static constexpr int32_t kControlsTab = ui::window_slot(ui::WindowId::controls_options);

    // The base goes first because the module path is built from its home folder. The key state is
    // cleared before the game keys are defined, so every test starts from the default bindings
    // with no key held.
    void SetUp() override
    {
        OptionsTabsTest::SetUp();
        m_saved_selection = core::module_selection();
        core::module_selection().current_module_name = "TestModule";
        core::module_selection().module_path = core::EngineString((home.path() + "/module/").c_str());
        clear_keys();
        input::clear_game_keys();
        input::define_game_keys();
        ui::window_stack().register_window(ui::WindowId::controls_options, std::make_unique<ControlsWindow>());
    }
    // The base is torn down while the bindings and the module selection are still those of the
    // test; the saved selection comes back last.
    void TearDown() override
    {
        OptionsTabsTest::TearDown();
        input::clear_game_keys();
        clear_keys();
        core::module_selection() = m_saved_selection;
    }
    // Both arrays are zeroed together: clearing only one would leave a difference between two
    // frames that can read as a press or a release.
    static void clear_keys()
    {
        input::InputState& state = input::input_state();
        std::memset(state.keys, 0, sizeof(state.keys));
        std::memset(state.previous_keys, 0, sizeof(state.previous_keys));
    }

    ControlsWindow& open_controls() { return open_tab<ControlsWindow>(kControlsTab, kEscapeMenu); }
    // Each change gets a frame of its own, so the order of the calls is the order in which the tab
    // sees keys go down and up.
    void key(int32_t code, bool down)
    {
        platform::main_window_input().push_key(code, down);
        harness.frame();
    }
    // The buttons lie in one flat list, game key by game key. With two slots each, the second
    // button of Jump is number 5 * 2 + 1 = 11.
    ui::ImageButton& binding_button(ControlsWindow& tab, int32_t game_key, int32_t slot)
    {
        return *tab.binding_buttons[game_key * input::kGameKeySlots + slot];
    }
    // The row is scrolled into view first, since a real click only reaches what is visible. For an
    // enabled button the capture is still waiting when this returns.
    void click_binding(ControlsWindow& tab, int32_t game_key, int32_t slot)
    {
        ui::ImageButton& button = binding_button(tab, game_key, slot);
        scroll_into_view(tab.frame, button);
        click(button);
    }
    std::string documents() const { return home.path() + "/.local/share/Torvane Kaldrin ZYN2/"; }
    std::string controls_file() const { return documents() + "controls.ini"; }
    // The folder is the current_module_name given in SetUp; the two have to change together.
    std::string module_controls_file() const { return documents() + "TestModule/module_controls.ini"; }
    // Whole lines are compared, so "Jump[0]=37" is not found in "Jump[0]=370". A carriage return
    // left at the end of a line is accepted.
    static bool file_has_line(const std::string& path, const std::string& line)
    {
        for (const std::string& each : test_support::split_lines(test_support::read_file_text(path))) {
            if (each == line || each == line + "\r")
                return true;
        }
        return false;
    }

private:
    core::ModuleSelection m_saved_selection;
    // Covers the settings for the test that switches bUseAdvancedFormation. As a member it is
    // built before SetUp and destroyed after TearDown.
    test_support::SettingsGuard<config::settings::BattleAiSettings> m_battle_ai{config::settings::battle_ai};
};

}  // namespace

TEST_F(ControlsWindowTest, HoldingCtrlWhileKIsReleasedBindsCtrlK)
{
    ControlsWindow& tab = open_controls();
    EXPECT_TRUE(tab.undo_button->is_disabled()) << "nothing to undo yet";
    click_binding(tab, kControlsTestJump, 0);
    EXPECT_EQ(tab.capture_key, kControlsTestJump);
    EXPECT_FALSE(tab.press_key_text->is_hidden());
    // What is released first decides, not what is pressed first: K goes up while Ctrl is still
    // down, so 37 becomes the key and 29 its only modifier.
    key(kControlsTestLeftCtrl, true);
    key(kControlsTestK, true);
    EXPECT_EQ(tab.capture_key, kControlsTestJump) << "a key held down binds nothing yet";
    key(kControlsTestK, false);
    // The capture ended with the release of K, so this one must not replace the binding with Ctrl
    // alone.
    key(kControlsTestLeftCtrl, false);

    const input::GameKey& jump = input::game_key_bindings[kControlsTestJump][0];
    EXPECT_EQ(jump.key, kControlsTestK);
    ASSERT_EQ(jump.modifier_count, 1);
    EXPECT_EQ(jump.modifiers[0], kControlsTestLeftCtrl);
    EXPECT_EQ(tab.capture_key, -1);
    EXPECT_STREQ(binding_button(tab, kControlsTestJump, 0).get_text().c_str(), "Left Ctrl+K");
    EXPECT_EQ(binding_button(tab, kControlsTestJump, 0).int_value, 0) << "the button shows up again";
    EXPECT_TRUE(tab.modified);
    EXPECT_FALSE(tab.undo_button->is_disabled());
    // The prompt is only expected to be gone after one more frame, unlike capture_key, which is
    // already -1 above.
    harness.frame();
    EXPECT_TRUE(tab.press_key_text->is_hidden());
}

TEST_F(ControlsWindowTest, EscapeCancelsTheCaptureAndNeverBecomesABinding)
{
    ControlsWindow& tab = open_controls();
    // The second slot is empty by default, so an Escape wrongly taken as a binding would show up
    // there as code 1.
    click_binding(tab, kControlsTestJump, 1);
    ASSERT_EQ(tab.capture_key, kControlsTestJump);
    EXPECT_EQ(tab.capture_binding, 1);
    harness.press_key(kControlsTestEscape);
    EXPECT_EQ(tab.capture_key, -1);
    EXPECT_EQ(input::game_key_bindings[kControlsTestJump][0].key, 57) << "Space, the default";
    // A negative key marks an empty slot.
    EXPECT_LT(input::game_key_bindings[kControlsTestJump][1].key, 0);
    EXPECT_FALSE(tab.modified);
    EXPECT_TRUE(tab.undo_button->is_disabled());
}

TEST_F(ControlsWindowTest, TheReleaseOfTheStartingClickIsSkippedAndASecondClickBindsTheLeftButton)
{
    ControlsWindow& tab = open_controls();
    click_binding(tab, kControlsTestMoveForward, 0);
    ASSERT_EQ(tab.capture_key, kControlsTestMoveForward) << "the click's release did not end the capture";
    // Still the default 17: a release taken for a binding would have put the left button's code
    // here.
    EXPECT_EQ(input::game_key_bindings[kControlsTestMoveForward][0].key, 17);
    // This click goes to a plain screen position, not to a binding button: during a capture the
    // left button counts as just another key, and its release binds it.
    harness.click(core::Vec2(0.9f, 0.5f));
    EXPECT_EQ(tab.capture_key, -1);
    EXPECT_EQ(input::game_key_bindings[kControlsTestMoveForward][0].key, kControlsTestLeftMouse);
    EXPECT_EQ(input::game_key_bindings[kControlsTestMoveForward][0].modifier_count, 0);
}

TEST_F(ControlsWindowTest, OfThreeHeldKeysTheFirstTwoInCodeOrderBecomeTheModifiers)
{
    ControlsWindow& tab = open_controls();
    click_binding(tab, kControlsTestJump, 0);
    // Pressed in the order 42, 29, 37, so the result 29, 37 can only come from the order of the
    // codes. Shift, the highest, is dropped although it went down first.
    for (const int32_t code : {kControlsTestLeftShift, kControlsTestLeftCtrl, kControlsTestK})
        key(code, true);
    key(kControlsTestJ, true);
    key(kControlsTestJ, false);
    const input::GameKey& jump = input::game_key_bindings[kControlsTestJump][0];
    EXPECT_EQ(jump.key, kControlsTestJ);
    ASSERT_EQ(jump.modifier_count, 2);
    EXPECT_EQ(jump.modifiers[0], kControlsTestLeftCtrl);
    EXPECT_EQ(jump.modifiers[1], kControlsTestK);
    // The capture is over by now; these releases only bring the held keys back up.
    for (const int32_t code : {kControlsTestLeftShift, kControlsTestLeftCtrl, kControlsTestK})
        key(code, false);
}

TEST_F(ControlsWindowTest, DefaultsThenUndoGiveBackTheBindingsOfTheOpening)
{
    // With a modifier count of 0 the entries are fillers, -1 meaning no key.
    const int32_t none[2] = {-1, -1};
    // Both slots are set before the tab opens, because undo goes back to the bindings found at the
    // opening and not to the defaults.
    ASSERT_TRUE(input::set_game_key_binding(kControlsTestJump, 0, kControlsTestJ, 0, none));
    ASSERT_TRUE(input::set_game_key_binding(kControlsTestJump, 1, kControlsTestK, 0, none));
    ControlsWindow& tab = open_controls();
    click(*tab.default_button);
    EXPECT_EQ(input::game_key_bindings[kControlsTestJump][0].key, 57);
    EXPECT_LT(input::game_key_bindings[kControlsTestJump][1].key, 0) << "the defaults have no second binding";
    EXPECT_STREQ(binding_button(tab, kControlsTestJump, 1).get_text().c_str(), "/");
    EXPECT_EQ(binding_button(tab, kControlsTestJump, 1).color, 0xffff2200u) << "an empty binding in red";
    EXPECT_TRUE(tab.modified);
    // Jump goes from 36 and 37 to 57 and empty with the defaults, and back to 36 and 37 here. The
    // tab then counts as unmodified again.
    click(*tab.undo_button);
    EXPECT_EQ(input::game_key_bindings[kControlsTestJump][0].key, kControlsTestJ);
    EXPECT_EQ(input::game_key_bindings[kControlsTestJump][1].key, kControlsTestK);
    EXPECT_STREQ(binding_button(tab, kControlsTestJump, 1).get_text().c_str(), "K");
    EXPECT_EQ(binding_button(tab, kControlsTestJump, 1).color, 0xff000000u);
    EXPECT_FALSE(tab.modified);
    EXPECT_TRUE(tab.undo_button->is_disabled());
}

TEST_F(ControlsWindowTest, LeavingAfterAChangeWritesBothBindingFilesAndWithoutOneWritesNeither)
{
    ControlsWindow& tab = open_controls();
    // Leaving an unmodified tab must not create the file, so its absence is the proof.
    click_done(tab.frame);
    EXPECT_FALSE(test_support::read_file_bytes(controls_file()).has_value()) << "nothing changed";

    ControlsWindow& again = open_controls();
    click_binding(again, kControlsTestJump, 0);
    key(kControlsTestLeftCtrl, true);
    key(kControlsTestK, true);
    key(kControlsTestK, false);
    key(kControlsTestLeftCtrl, false);
    EXPECT_FALSE(test_support::read_file_bytes(controls_file()).has_value()) << "written only when leaving";
    // Switching to another tab counts as leaving, just as the done button does.
    click_tab(again.frame, kSoundTab);
    // The first index is the slot; a second index counts the modifiers of that slot.
    EXPECT_TRUE(file_has_line(controls_file(), "Jump[0]=37"));
    EXPECT_TRUE(file_has_line(controls_file(), "Jump[0][0]=29"));
    EXPECT_TRUE(file_has_line(module_controls_file(), "Custom1[0]=-1"));
    EXPECT_FALSE(file_has_line(controls_file(), "Custom1[0]=-1")) << "the custom keys go to the module's file";

    // What was written is what the next start reads.
    input::clear_game_keys();
    // Defining the keys again puts Jump back on its default 57, so K with Ctrl below can only have
    // come from the files.
    input::define_game_keys();
    input::load_game_keys();
    EXPECT_EQ(input::game_key_bindings[kControlsTestJump][0].key, kControlsTestK);
    EXPECT_EQ(input::game_key_bindings[kControlsTestJump][0].modifiers[0], kControlsTestLeftCtrl);
}

TEST_F(ControlsWindowTest, ABindingFileThatCannotBeWrittenKeepsTheOldOneWhole)
{
    // The old file holds the default bindings, as SetUp left them.
    input::save_game_keys();
    const std::string old_bytes = test_support::read_file_text(controls_file());
    ASSERT_FALSE(old_bytes.empty());
    for (const test_support::WriteObstacleCase& obstacle : test_support::kWriteObstacles) {
        // The steps run in a child process, so the tab and the bindings changed there do not reach
        // the parent or the next obstacle. The lambda's result becomes the exit code, 0 for an
        // unchanged file.
        const test_support::ChildResult result =
            test_support::run_where_writes_fail(obstacle.obstacle, documents(), [&]() {
                // The parent's render-thread locks do not pass to the child's one thread.
                config::settings::threads.bThreadedRenderer = false;
                ControlsWindow& tab = open_controls();
                // This click marks the tab as modified, without which leaving would not try to
                // write. The defaults alone would give the old bytes again, so the binding to J
                // below makes the new content differ and a write that got through would be
                // noticed.
                click(*tab.default_button);
                const int32_t none[2] = {-1, -1};
                (void)input::set_game_key_binding(kControlsTestJump, 0, kControlsTestJ, 0, none);
                click_done(tab.frame);
                return test_support::read_file_text(controls_file()) == old_bytes ? 0 : 1;
            });
        // Tells a child that crashed from one that ran to its end and found the file changed.
        EXPECT_TRUE(result.exited) << test_support::obstacle_name(obstacle.obstacle) << result.error_output;
        EXPECT_EQ(result.exit_code, 0) << test_support::obstacle_name(obstacle.obstacle) << ": the file changed";
        EXPECT_EQ(test_support::read_file_text(controls_file()), old_bytes);
        // A failed write must not leave a temporary file behind either.
        EXPECT_EQ(test_support::folder_listing(documents()).find("tmp"), std::string::npos)
            << test_support::folder_listing(documents());
    }
}

TEST_F(ControlsWindowTest, RowsOfSwitchedOffRulesCannotBeClicked)
{
    struct Case {
        bool can_crouch;
        bool advanced_formation;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        config::settings::battle.bCanCrouch = c.can_crouch;
        config::settings::battle_ai.bUseAdvancedFormation = c.advanced_formation;
        // The tab is opened anew after the settings are written, so each of the four combinations
        // is seen from the opening on.
        ControlsWindow& tab = open_controls();
        const std::string what = std::string("crouch ") + (c.can_crouch ? "on" : "off") + ", formations " +
                                 (c.advanced_formation ? "on" : "off");
        for (const auto& [game_key, enabled] :
             {std::pair{kControlsTestCrouch, c.can_crouch}, std::pair{kControlsTestOrder7, c.advanced_formation},
              std::pair{kControlsTestOrder8, c.advanced_formation}}) {
            EXPECT_EQ(tab.key_labels[game_key]->is_disabled(), !enabled) << what << ", key " << game_key;
            click_binding(tab, game_key, 0);
            // A disabled row ignores the click, and capture_key stays at -1.
            EXPECT_EQ(tab.capture_key, enabled ? game_key : -1) << what << ", key " << game_key;
            // A capture left running would take the click on the next row as a binding for this
            // one.
            if (tab.capture_key >= 0)
                harness.press_key(kControlsTestEscape);
        }
    }
}

TEST_F(ControlsWindowTest, CustomKeysTheModuleGivesNoTextAreDisabled)
{
    ControlsWindow& tab = open_controls();
    // The custom keys follow the fixed ones in the table, and this module supplies no text for
    // them.
    for (int32_t k = input::kFixedGameKeyCount; k < input::kGameKeyCount; ++k)
        EXPECT_TRUE(binding_button(tab, k, 0).is_disabled()) << k;
    EXPECT_FALSE(binding_button(tab, kControlsTestJump, 0).is_disabled());
    EXPECT_STREQ(tab.key_labels[kControlsTestJump]->get_text().c_str(), "Jump");
}

}  // namespace zyn::windows
