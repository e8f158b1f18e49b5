// The input tab through the real window stack and UI manager: the mouse and
// quick-exit rows write their keys and note nothing; the language switch
// writes language.txt with two letters or all three of a three-letter code,
// keeps every key binding the player made and rebuilds the tab.

#include "windows/options/input_options_window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/language_table.h"
#include "core/user/user_files.h"
#include "core/user/user_paths.h"
#include "input/game_keys.h"
#include "support/file_text.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "windows/options/options_tabs_fixture.h"

namespace zyn::windows {

namespace {

namespace is = config::settings;

// The binding table is global and the tests here change it or switch the language around it, so
// the fixture keeps a full copy for the length of each test.
class InputOptionsWindowTest : public OptionsTabsTest {
protected:
    void SetUp() override
    {
        OptionsTabsTest::SetUp();
        // The two-dimensional table is copied as one flat run of bindings, two for each game key.
        // Both ends have to match the size of m_saved_bindings.
        std::copy(&input::game_key_bindings[0][0], &input::game_key_bindings[0][0] + input::kGameKeyCount * 2,
                  &m_saved_bindings[0][0]);
    }
    void TearDown() override
    {
        // The same run in the other direction, done before the base is torn down.
        std::copy(&m_saved_bindings[0][0], &m_saved_bindings[0][0] + input::kGameKeyCount * 2,
                  &input::game_key_bindings[0][0]);
        OptionsTabsTest::TearDown();
    }
    InputOptionsWindow& open_input() { return open_tab<InputOptionsWindow>(kInputTab, kEscapeMenu); }

private:
    input::GameKey m_saved_bindings[input::kGameKeyCount][input::kGameKeySlots];
};

}  // namespace

TEST_F(InputOptionsWindowTest, TheMouseAndQuickExitRowsWriteTheirKeysAndNoteNothing)
{
    struct Case {
        const char* what;
        // Each case pairs a check box, named by pointer to member because no tab is open yet, with
        // the setting it must write.
        ui::CheckBox* InputOptionsWindow::*box;
        bool* key;
    };
    const Case cases[] = {{"invert x", &InputOptionsWindow::invert_x_check, &is::input.bInvertMouseX},
                          {"invert y", &InputOptionsWindow::invert_y_check, &is::input.bInvertMouseY},
                          {"alt f4", &InputOptionsWindow::alt_f4_check, &is::general.bEnableAltF4}};
    for (const Case& c : cases) {
        *c.key = false;
        // Opened after the setting was put to false, so the box has to start unticked and one
        // click has to make the setting true.
        InputOptionsWindow& tab = open_input();
        ASSERT_NE(tab.*c.box, nullptr) << c.what;
        EXPECT_FALSE((tab.*c.box)->get_bool_value()) << c.what;
        click_box(*(tab.*c.box));
        EXPECT_TRUE(*c.key) << c.what;
        // Neither list may gain an entry: these settings need no restart of the scene or the game.
        EXPECT_TRUE(tab.frame.scene_restart_changes.empty() && tab.frame.game_restart_changes.empty()) << c.what;
    }
}

TEST_F(InputOptionsWindowTest, TheLanguageSwitchWritesTwoOrThreeLettersAndKeepsTheBindings)
{
    const int32_t key_index = 3;
    const int32_t modifiers[1] = {29};  // left Ctrl
    // Slot 0 is the one the keys' definitions give their defaults.
    ASSERT_TRUE(input::set_game_key_binding(key_index, 0, 37, 1, modifiers));
    // A copy and not a reference, since the switch may rewrite the table and a reference would
    // then compare it with itself.
    const input::GameKey made = input::game_key_bindings[key_index][0];
    struct Case {
        const char* language;
        const char* written;
    };
    // The three-letter code comes first on purpose for the file check: "de" written over "cns"
    // must leave "de", with no third letter remaining.
    const Case cases[] = {{"cns", "cns"}, {"de", "de"}, {"en", "en"}};
    for (const Case& c : cases) {
        switch_interface_language(core::EngineString(c.language));
        EXPECT_EQ(test_support::read_file_text(core::get_app_data_path(core::EngineString("language.txt")).c_str()),
                  c.written)
            << c.language;
        EXPECT_EQ(std::string(core::language_table().language().c_str()), c.language);
        // Read from the table again after each switch, so the binding has to survive all three
        // switches in a row.
        const input::GameKey& kept = input::game_key_bindings[key_index][0];
        EXPECT_EQ(kept.key, made.key) << c.language;
        EXPECT_EQ(kept.modifier_count, made.modifier_count) << c.language;
        EXPECT_EQ(kept.modifiers[0], made.modifiers[0]) << c.language;
    }
}

TEST_F(InputOptionsWindowTest, ChoosingALanguageInTheComboSwitchesAndRebuildsTheTab)
{
    // The languages folder is found relative to the working directory, so the test moves into its
    // own home, where the two files below are written.
    ASSERT_EQ(chdir(home.path().c_str()), 0);
    // Both languages translate the same label, so its text later shows which of them the tab was
    // built with.
    home.write_file("languages/xx/ui.csv", "ui_language_zyn2|Sprache\n");
    home.write_file("languages/yyy/ui.csv", "ui_language_zyn2|Yanguage\n");
    core::language_table().clear();
    core::language_table().set_language_code(core::EngineString("xx"));
    InputOptionsWindow& tab = open_input();
    ASSERT_NE(tab.language_combo, nullptr);
    std::vector<std::string> listed;
    for (const core::EngineString& name : tab.languages)
        listed.emplace_back(name.c_str());
    // Only the copy is sorted, because the order in which the folders are listed is not fixed.
    // tab.languages keeps its own order, which the combo's item numbers follow.
    std::sort(listed.begin(), listed.end());
    ASSERT_EQ(listed, (std::vector<std::string>{"xx", "yyy"}));
    const auto yyy = std::find(tab.languages.begin(), tab.languages.end(), core::EngineString("yyy"));
    // The item number is the position of "yyy" in tab.languages. The list check above has made
    // sure it is there, so the search cannot have ended at end().
    choose_item(*tab.language_combo, static_cast<int32_t>(yyy - tab.languages.begin()));
    EXPECT_EQ(std::string(core::language_table().language().c_str()), "yyy");
    EXPECT_EQ(test_support::read_file_text(core::get_app_data_path(core::EngineString("language.txt")).c_str()), "yyy");
    ASSERT_TRUE(harness.stack().is_on_top(kInputTab));
    EXPECT_FALSE(tab.frame.reopen_requested) << "the tab was built again";
    // The label is taken from the tab again after the switch, as the rebuild makes new widgets; a
    // pointer kept from before could be stale.
    ASSERT_NE(tab.language_label, nullptr);
    EXPECT_EQ(std::string(tab.language_label->get_text().c_str()), "Yanguage");
}

}  // namespace zyn::windows
