// The message window takes the box a script asks for when it opens, and
// keeps a question set up on it directly.

#include "windows/message_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "campaign/game.h"
#include "operations/base_operation_executor.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/script_interpreter.h"
#include "support/test_statements.h"
#include "ui/window_stack/message_box_request.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::windows {

namespace {

// Checks the two ways a question reaches the message window: through a request left by a script
// operation, or through a direct setup call before the window is pushed. The executor, string
// registers, game and request are shared state, so SetUp fills in what the operation reads and
// TearDown resets the request, keeping a box left pending out of the next test.
class MessageWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ui::window_stack().register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        campaign::set_game(std::make_unique<campaign::Game>());
        script::set_operation_executor(&operations::base_operation_executor());
        script::script_context().string_registers[1] = "Join us?";
        script::script_context().string_registers[2] = "Gladly";
    }
    void TearDown() override
    {
        script::set_operation_executor(nullptr);
        campaign::set_game(nullptr);
        ui::window_stack().delete_game_windows();
        ui::message_box_request() = ui::MessageBoxRequest{};
    }
    static MessageWindow& window()
    {
        return *dynamic_cast<MessageWindow*>(ui::window_stack().window(ui::WindowId::message));
    }
    int64_t m_locals[script::kLocalVariableCount] = {};
};

TEST_F(MessageWindowTest, AScriptsQuestionBoxReachesTheWindowItOpens)
{
    // Operands 1 and 2 name the string registers for the question and the first button. The 0
    // selects the default second button, ui_no, which shows as a not-found text because no such
    // string is loaded.
    const script::Statement statement = test_support::make_statement(script::kOpShowQuestionBox, {1, 2, 0});
    EXPECT_TRUE(script::execute_operation(statement, m_locals, 0, false));
    EXPECT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::message));
    EXPECT_EQ(window().mode, ui::kMessageBoxQuestion);
    EXPECT_STREQ(window().question.c_str(), "Join us?");
    EXPECT_STREQ(window().first_button.c_str(), "Gladly");
    EXPECT_STREQ(window().second_button.c_str(), "STR NOT FOUND: ui_no");
    // The window writes through this pointer into the game, so the game has to outlive an open
    // question.
    EXPECT_EQ(window().answer, &campaign::game()->question_answer);
    EXPECT_FALSE(ui::message_box_request().pending) << "taken once";
}

TEST_F(MessageWindowTest, AQuestionSetUpDirectlyIsKeptWhenNoRequestWaits)
{
    int32_t answer = -1;
    // Opening takes over a box only when a request is pending; none is here, so the texts and the
    // pointer to the local answer must survive the push.
    window().setup_yes_no(core::EngineString("Save?"), core::EngineString("Yes"), core::EngineString("No"), &answer);
    ui::window_stack().push(ui::WindowId::message);
    EXPECT_STREQ(window().question.c_str(), "Save?");
    EXPECT_EQ(window().answer, &answer);
}

}  // namespace

}  // namespace zyn::windows
