/*
 * Checks how a script's message reaches the player. The text comes from a string register, its
 * {reg} fields and ^ line breaks are expanded, and the result goes to the screen, with a log line
 * as well in edit mode. An operand that names no string puts error lines on the screen instead. A
 * queued message waits in the UI manager until a flush moves it to the message log, so that test
 * drains the shared queue first and restores its setting.
 */
#include <gtest/gtest.h>

#include "operations/operation_fixture.h"
#include "operations/interface/screen_message.h"
#include "ui/manager/ui_manager.h"

namespace zyn::operations {

namespace {

class ScreenMessagesTest : public OperationTest {};

TEST_F(ScreenMessagesTest, ShowsTheExpandedTextAndLogsItInEditMode)
{
    context().registers[2] = 42;
    context().string_registers[1] = "answer {reg2}^done";
    config::settings::general.bEditMode = false;
    EXPECT_TRUE(run(script::kOpDisplayMessage, {1, 0}));
    config::settings::general.bEditMode = true;
    EXPECT_TRUE(run(script::kOpDisplayMessage, {1, 0x7F00FF00}));
    EXPECT_EQ(screen_lines(), (std::vector<std::string>{"answer 42\ndone", "answer 42\ndone"}));
    EXPECT_EQ(screen_colors(), (std::vector<uint32_t>{0xFFFFFFFFu, 0x7F00FF00u}));
    // Two messages were shown but one was logged: the first ran with edit mode off.
    EXPECT_EQ(log_lines().size(), 1u);
    EXPECT_TRUE(logged("answer 42\ndone"));
}

// Only the script errors reach the screen.
TEST_F(ScreenMessagesTest, BadStringOperandShowsNothing)
{
    EXPECT_TRUE(run(script::kOpDisplayMessage, {128, 0}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid String Register ID: 128"));
    EXPECT_TRUE(run(script::kOpDisplayMessage, {test_support::module_string(0), 0}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid String ID: 0"));
    for (const test_support::ScreenMessage& message : screen_messages())
        EXPECT_EQ(message.argb, core::kErrorColor);
}

// A queued line waits in the program's UI manager until a game screen flushes it,
// then shows and goes into the message log.
TEST_F(ScreenMessagesTest, AQueuedMessageWaitsForTheUisFlush)
{
    ui::UiManager& ui = ui::ui_manager();
    const bool was_enabled = ui.message_queue_enabled();
    ui.set_message_queue_enabled(true);
    ui.flush_queued_messages();
    clear_log();
    queue_message(core::EngineString("ready to upgrade"), 0xFFBBFFBB);
    EXPECT_EQ(ui.queued_message_count(), 1);
    EXPECT_TRUE(log_lines().empty());
    ui.flush_queued_messages();
    ASSERT_FALSE(ui.message_log.empty());
    // The colour tag is a signed 32-bit number: 0xFFBBFFBB reads as -4456517.
    EXPECT_EQ(ui.message_log.back(), core::EngineString("<c=-4456517>ready to upgrade"));
    ui.message_log.pop_back();
    ui.set_message_queue_enabled(was_enabled);
}

}  // namespace

}  // namespace zyn::operations
