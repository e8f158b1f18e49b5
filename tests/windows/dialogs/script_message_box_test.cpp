// A message or question box a script asks for (operations 1120 and 1121)
// reaches the message window when it opens, and the player's answer lands
// in the campaign's question answer; a question set up on the window
// directly is kept when no request waits.

#include <gtest/gtest.h>

#include "campaign/game.h"
#include "dialog_harness.h"
#include "operations/base_operation_executor.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/script_interpreter.h"
#include "support/test_statements.h"
#include "ui/window_stack/message_box_request.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"

namespace zyn::windows {

namespace {

// Adds a campaign and an operation executor to the dialog fixture, so that a script statement can
// be run for real and its box answered with a click.
class ScriptMessageBoxTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        campaign::set_game(std::make_unique<campaign::Game>());
        script::set_operation_executor(&operations::base_operation_executor());
        // The statement names its texts by register number: register 1 holds the question,
        // register 2 the first button's caption.
        script::script_context().string_registers[1] = "Join us?";
        script::script_context().string_registers[2] = "Gladly";
    }
    void TearDown() override
    {
        script::set_operation_executor(nullptr);
        campaign::set_game(nullptr);
        // The request is program-wide and outlives the test, so one left pending would be taken by
        // the next message window to open.
        ui::message_box_request() = ui::MessageBoxRequest{};
        DialogTest::TearDown();
    }
    int64_t m_locals[script::kLocalVariableCount] = {};
};

TEST_F(ScriptMessageBoxTest, AScriptsQuestionBoxOpensTheWindowAndTheAnswerReachesTheCampaign)
{
    // Marks the question as unanswered, so the value read after the click has to come from the
    // box.
    campaign::game()->question_answer = -1;
    // Operands 1 and 2 select the registers filled in SetUp.
    const script::Statement statement = test_support::make_statement(script::kOpShowQuestionBox, {1, 2, 0});
    EXPECT_TRUE(script::execute_operation(statement, m_locals, 0, false));
    ASSERT_EQ(top_window(), ui::window_slot(ui::WindowId::message));
    EXPECT_EQ(message().mode, MessageWindow::kModeYesNo);
    EXPECT_STREQ(message().text.c_str(), "Join us?");
    EXPECT_STREQ(message().button1_text.c_str(), "Gladly");
    // The window holds the address of the campaign's own field, so the click writes the answer
    // there directly, with no step that copies it later.
    EXPECT_EQ(message().result, &campaign::game()->question_answer);
    EXPECT_FALSE(ui::message_box_request().pending) << "taken once";
    frame();
    ASSERT_NE(message().button2, nullptr);
    click(*message().button2);
    EXPECT_EQ(campaign::game()->question_answer, MessageWindow::kAnswerSecond);
    EXPECT_EQ(top_window(), kBeneathId) << "the answered box pops itself";
}

TEST_F(ScriptMessageBoxTest, AQuestionSetUpDirectlyIsKeptWhenNoRequestWaits)
{
    int32_t answer = -1;
    message().setup_yes_no(core::EngineString("Save?"), core::EngineString("Yes"), core::EngineString("No"), &answer);
    ui::window_stack().push(ui::WindowId::message);
    // Opening takes its texts from a request only while one is pending; otherwise the caller's
    // question and pointer have to survive the push.
    EXPECT_STREQ(message().text.c_str(), "Save?");
    EXPECT_EQ(message().result, &answer);
}

}  // namespace

}  // namespace zyn::windows
