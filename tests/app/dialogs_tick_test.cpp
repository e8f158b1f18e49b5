// The program's own dialogs, as the shell registers them, answered through
// the application tick: the key reaches the message window's frame update,
// which writes the answer and leaves the stack; the selection window waits
// for a click and takes no key.

#include "app/application.h"
#include "app/program_wiring.h"
#include "core/files/current_module.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "support/seam_guard.h"
#include "support/temp_home.h"
#include "ui/manager/ui_manager.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/dialogs/selection_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace zyn::app {

namespace {

constexpr int32_t kEscape = 1;

class DialogsTickTest : public ::testing::Test {
protected:
    // The home folder is set before the application is made, and the module path is saved before
    // it is pointed into that folder. The queue is emptied before the input state is attached to
    // it, so keys left by another test don't arrive here. wire_program registers the windows and
    // so must precede create_game_windows.
    void SetUp() override
    {
        setenv("ZYN2_HOME", home.path().c_str(), 1);
        app = std::make_unique<Application>();
        set_application(app.get());
        saved_selection = core::module_selection();
        core::module_selection().module_path = core::EngineString((home.path() + "/module/").c_str());
        platform::main_window_input().clear();
        input::input_state().init(platform::main_window_input());
        wire_program();
        ui::window_stack().create_game_windows();
    }
    // The application pointer is cleared before the object is destroyed, so it never points to a
    // dead application.
    void TearDown() override
    {
        ui::window_stack().delete_game_windows();
        ui::ui_manager().reset();
        ui::ui_manager().message_box_open = false;
        input::input_state().release_devices();
        platform::main_window_input().clear();
        core::module_selection() = saved_selection;
        set_application(nullptr);
        app.reset();
        unsetenv("ZYN2_HOME");
    }

    void tick()
    {
        // Stays below the tick's limit of 0.1, so the frame time isn't clamped.
        app->frame_time = 0.05;
        app->tick();
    }

    // Constructed before SetUp calls wire_program and, as the first member, destroyed after the
    // others.
    test_support::AllSeamsGuard seams;
    test_support::TempHome home;
    core::ModuleSelection saved_selection;
    std::unique_ptr<Application> app;
};

TEST_F(DialogsTickTest, EscapeAnswersTheProgramsQuestionInTheTick)
{
    auto& question = dynamic_cast<windows::MessageWindow&>(*ui::window_stack().window(ui::WindowId::message));
    // A value that the expected answer differs from, so an early write would show.
    int32_t answer = -1;
    question.setup_yes_no(core::EngineString("Leave?"), core::EngineString("Yes"), core::EngineString("No"), &answer);
    ui::window_stack().push(ui::WindowId::message);
    // A tick without a key must leave the question open. This shows that the answer below comes
    // from Escape and not from the window's first frame.
    tick();
    EXPECT_EQ(answer, -1);
    platform::main_window_input().push_key(kEscape, true);
    tick();
    // Escape counts as the second button, here "No".
    EXPECT_EQ(answer, windows::MessageWindow::kAnswerSecond);
    EXPECT_TRUE(ui::window_stack().ids().empty());
    EXPECT_FALSE(ui::ui_manager().message_box_open);
}

TEST_F(DialogsTickTest, TheProgramsSelectionTakesNoKey)
{
    auto& chooser = dynamic_cast<windows::SelectionWindow&>(*ui::window_stack().window(ui::WindowId::selection));
    // The options stay empty, as the test only looks at whether a key closes or answers the
    // window.
    chooser.setup(core::EngineString("Which?"),
                  std::array<core::EngineString, windows::SelectionWindow::kOptionSlots>{});
    ui::window_stack().push(ui::WindowId::selection);
    platform::main_window_input().push_key(kEscape, true);
    tick();
    // The window is still on the stack after the key, so Escape neither closed it nor picked an
    // option.
    EXPECT_EQ(ui::window_stack().ids().size(), 1u);
    EXPECT_EQ(chooser.selected, windows::SelectionWindow::kNoSelection);
}

}  // namespace

}  // namespace zyn::app
