// The edit-mode tab through the real window stack and UI manager: the check
// box switches [General] bEditMode and the tools with it, the level-of-detail
// selector forces the scene's level, the template buttons start the writer
// only while a game is loaded and tell the player what happened, and the
// reload button shows its message line in white.

#include "windows/options/edit_mode_options_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/config_store.h"
#include "config/game_variables.h"
#include "config/module_settings.h"
#include "scene/rendering/lod_levels.h"
#include "ui/manager/ui_manager.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/image_button.h"
#include "windows/options/options_tabs_fixture.h"

namespace zyn::windows {

namespace {

// The mark_untranslated argument of each writer call, in order; an empty list means the writer was
// not called.
std::vector<bool> g_edit_mode_template_calls;

// Stands in for the real template writer, so no file is made. It reports success, which is what
// lets the tab show its message.
bool edit_mode_test_writer(bool mark_untranslated)
{
    g_edit_mode_template_calls.push_back(mark_untranslated);
    return true;
}

// The forced level, the writer and the loaded game are global; the fixture saves the first two and
// drops the game after each test.
class EditModeOptionsWindowTest : public OptionsTabsTest {
protected:
    static constexpr int32_t kEditModeTab = ui::window_slot(ui::WindowId::edit_mode_options);

    void SetUp() override
    {
        OptionsTabsTest::SetUp();
        ui::window_stack().register_window(ui::WindowId::edit_mode_options, std::make_unique<EditModeOptionsWindow>());
        m_saved_lod = scene::edit_mode_forced_lod();
        m_saved_writer = language_template_writer();
        language_template_writer() = edit_mode_test_writer;
        g_edit_mode_template_calls.clear();
    }
    // The game is dropped and the saved writer and level are put back before the base is torn
    // down.
    void TearDown() override
    {
        // The reload button reads the game variables and module_config.ini into their stores.
        config::game_variables().clear();
        config::module_settings().clear();
        campaign::set_game(nullptr);
        language_template_writer() = m_saved_writer;
        scene::edit_mode_forced_lod() = m_saved_lod;
        OptionsTabsTest::TearDown();
    }
    EditModeOptionsWindow& open_edit_mode() { return open_tab<EditModeOptionsWindow>(kEditModeTab, kMainMenu); }
    // The widgets that follow the edit-mode switch. The two labels and the check box itself are
    // left out because they stay enabled; without the box, edit mode could not be switched on
    // again.
    static std::vector<ui::Widget*> tools(const EditModeOptionsWindow& tab)
    {
        return {tab.reload_button, tab.restore_button, tab.lod_selector, tab.template_button, tab.mark_button};
    }

private:
    int32_t m_saved_lod = scene::kLodByDistance;
    LanguageTemplateWriter m_saved_writer = nullptr;
};

}  // namespace

TEST_F(EditModeOptionsWindowTest, TheCheckBoxSwitchesEditModeAndTheToolsInTheSameFrame)
{
    config::settings::general.bEditMode = false;
    EditModeOptionsWindow& tab = open_edit_mode();
    EXPECT_FALSE(tab.edit_mode_check_box->get_bool_value());
    for (const ui::Widget* tool : tools(tab))
        EXPECT_TRUE(tool->is_disabled()) << tool->get_text().c_str();
    EXPECT_FALSE(tab.edit_mode_check_box->is_disabled());
    EXPECT_FALSE(tab.lod_label->is_disabled());
    EXPECT_FALSE(tab.template_label->is_disabled());

    // Edit mode starts off, so the first click ticks the box and the second unticks it. The tools
    // are checked with no extra frame in between.
    for (const bool on : {true, false}) {
        click_box(*tab.edit_mode_check_box);
        EXPECT_EQ(config::settings::general.bEditMode, on);
        for (const ui::Widget* tool : tools(tab))
            EXPECT_EQ(tool->is_disabled(), !on)
                << tool->get_text().c_str() << (on ? " after ticking" : " after unticking");
    }
}

TEST_F(EditModeOptionsWindowTest, TheSelectorForcesTheLevelAndTheTabShowsItAgain)
{
    config::settings::general.bEditMode = true;
    scene::edit_mode_forced_lod() = scene::kLodByDistance;
    EditModeOptionsWindow& tab = open_edit_mode();
    EXPECT_STREQ(tab.lod_selector->title->get_text().c_str(), "Auto");
    const struct {
        int32_t level;
        const char* shown;
    } steps[] = {{0, "Lod-0"}, {1, "Lod-1"}, {2, "Lod-2"}};
    for (const auto& step : steps) {
        // From Auto, each click on the right arrow goes one level up: 0, 1, then 2.
        click(*tab.lod_selector->right_arrow);
        EXPECT_EQ(scene::edit_mode_forced_lod(), step.level);
        EXPECT_STREQ(tab.lod_selector->title->get_text().c_str(), step.shown);
    }
    // The forced level lives in the scene and not in the tab, so it outlasts leaving and is read
    // again at the next opening.
    click_tab(tab.frame, kSoundTab);
    EditModeOptionsWindow& again = open_edit_mode();
    EXPECT_STREQ(again.lod_selector->title->get_text().c_str(), "Lod-2");
    // Four steps to the left from Lod-2 pass Lod-1, Lod-0 and Auto and end on Freeze, which
    // therefore lies before Auto.
    for (int32_t i = 0; i < 4; ++i)
        click(*again.lod_selector->left_arrow);
    EXPECT_EQ(scene::edit_mode_forced_lod(), scene::kLodFrozen);
    EXPECT_STREQ(again.lod_selector->title->get_text().c_str(), "Freeze");
}

TEST_F(EditModeOptionsWindowTest, TheTemplateButtonsWriteOnlyWithAGameAndSaySo)
{
    config::settings::general.bEditMode = true;
    struct Case {
        bool with_game;
        // A pointer to member, since the table is built before any tab is open; it is applied to
        // the tab of each case.
        ui::TextButton* EditModeOptionsWindow::*button;
        const char* message;
        // An empty list expects no call at all, while {false} expects exactly one call with
        // mark_untranslated false.
        std::vector<bool> calls;
    };
    const Case cases[] = {
        {false,
         &EditModeOptionsWindow::template_button,
         "A language template can only be made while a game is loaded.",
         {}},
        {false,
         &EditModeOptionsWindow::mark_button,
         "A language template can only be made while a game is loaded.",
         {}},
        {true, &EditModeOptionsWindow::template_button, "The language template has been written.", {false}},
        {true,
         &EditModeOptionsWindow::mark_button,
         "The language template has been written with the untranslated lines marked.",
         {true}},
    };
    for (const Case& c : cases) {
        // Cases without a game set it to null explicitly, so the order of the table does not
        // matter.
        campaign::set_game(c.with_game ? std::make_unique<campaign::Game>() : nullptr);
        // Calls from the case before would otherwise be counted against this one.
        g_edit_mode_template_calls.clear();
        EditModeOptionsWindow& tab = open_edit_mode();
        click(*(tab.*c.button));
        EXPECT_EQ(g_edit_mode_template_calls, c.calls) << c.message;
        // The message is read just below, so the test stops here if none is open.
        ASSERT_TRUE(message_on_top()) << c.message;
        EXPECT_STREQ(message().text.c_str(), c.message);
        // The message has to be closed before the next case opens the tab and clicks in it.
        answer_message();
    }
}

TEST_F(EditModeOptionsWindowTest, ATemplateThatWasNotWrittenIsNotToldAsWritten)
{
    config::settings::general.bEditMode = true;
    campaign::set_game(std::make_unique<campaign::Game>());
    // A game is loaded and the writer runs but reports failure: the player must not be told of
    // success.
    language_template_writer() = [](bool) { return false; };
    EditModeOptionsWindow& tab = open_edit_mode();
    click(*tab.template_button);
    EXPECT_FALSE(message_on_top());
    // With no writer set, the click must pass without a call and without a message.
    language_template_writer() = nullptr;
    click(*tab.mark_button);
    EXPECT_FALSE(message_on_top());
}

TEST_F(EditModeOptionsWindowTest, TheReloadButtonShowsItsMessageLineInWhite)
{
    config::settings::general.bEditMode = true;
    EditModeOptionsWindow& tab = open_edit_mode();
    click(*tab.reload_button);
    // The log is read by reference after the click, and only its newest line is compared, so
    // earlier lines do no harm.
    const std::deque<core::EngineString>& shown = ui::ui_manager().get_message_log();
    ASSERT_FALSE(shown.empty());
    // The colour stands in the text itself: -1 as a 32-bit value is 0xffffffff, opaque white.
    EXPECT_STREQ(shown.back().c_str(), "<c=-1>UI variables reloaded.");
}

}  // namespace zyn::windows
