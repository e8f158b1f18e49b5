// Leaving scene editing with and without unsaved changes.

#include "windows/scene_changes.h"

#include "campaign/game.h"
#include "ui/manager/ui_widgets.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"

#include <gtest/gtest.h>

#include <memory>

namespace zyn::windows {

namespace {

// Each test starts with a game in scene editing and a real message window; TearDown drops both, so
// no question stays on the stack.
class SceneChangesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ui::window_stack().register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        campaign::set_game(std::make_unique<campaign::Game>());
        campaign::game()->scene_editing = true;
    }
    void TearDown() override
    {
        campaign::set_game(nullptr);
        ui::window_stack().delete_game_windows();
    }
};

TEST_F(SceneChangesTest, UnsavedChangesPushTheQuestion)
{
    campaign::game()->scene_changed = true;
    // A leftover answer from an earlier question; it must be back at -1 before the new one is
    // asked, or it would pass for the player's reply.
    scene_changes_answer() = 1;
    ui::ui_widgets().show_tooltip(core::EngineString("tip"));
    const size_t depth = ui::window_stack().ids().size();
    ask_save_scene_changes(true);
    EXPECT_FALSE(campaign::game()->scene_editing);
    // The flag is cleared as soon as the question is put, before any answer.
    EXPECT_FALSE(campaign::game()->scene_changed);
    EXPECT_EQ(scene_changes_answer(), -1);
    EXPECT_FALSE(ui::ui_widgets().tooltip_visible());
    EXPECT_TRUE(ui::ui_widgets().tooltip_lines().empty());
    ASSERT_EQ(ui::window_stack().ids().size(), depth + 1);
    EXPECT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::message));
    auto* message = dynamic_cast<MessageWindow*>(ui::window_stack().window(ui::WindowId::message));
    ASSERT_NE(message, nullptr);
    // No strings are loaded here, so each lookup gives this marker with the id, and the test
    // compares the ids.
    EXPECT_STREQ(message->text.c_str(), "STR NOT FOUND: ui_question_save_changes");
    EXPECT_STREQ(message->button1_text.c_str(), "STR NOT FOUND: ui_yes_save");
    EXPECT_STREQ(message->button2_text.c_str(), "STR NOT FOUND: ui_no_discard_changes");
    // The message gets the address of the shared answer, so its buttons write where
    // scene_changes_answer() reads.
    EXPECT_EQ(message->result, &scene_changes_answer());
}

// Without changes no message is pushed, so the depth stays the same.
TEST_F(SceneChangesTest, NoChangesOnlyLeavesEditing)
{
    const size_t depth = ui::window_stack().ids().size();
    ask_save_scene_changes(false);
    EXPECT_FALSE(campaign::game()->scene_editing);
    EXPECT_EQ(ui::window_stack().ids().size(), depth);
}

}  // namespace

}  // namespace zyn::windows
