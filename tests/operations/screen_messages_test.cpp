/*
 * Runs the display-message operation and compares the lines and colours on the screen with the
 * log: register references and line-break marks are expanded before showing, and edit mode decides
 * whether the text is logged as well.
 */
#include <gtest/gtest.h>

#include "operations/operation_fixture.h"

namespace {

class ScreenMessagesTest : public OperationTest {};

TEST_F(ScreenMessagesTest, ShowsTheExpandedTextAndLogsItInEditMode)
{
    context().registers[2] = 42;
    context().string_registers[1] = "answer {reg2}^done";
    settings::general.bEditMode = false;
    // Colour 0 shows as opaque white, 0xFFFFFFFF; a nonzero colour such as 0x7F00FF00 passes
    // through unchanged.
    EXPECT_TRUE(run(kOpDisplayMessage, {1, 0}));
    settings::general.bEditMode = true;
    EXPECT_TRUE(run(kOpDisplayMessage, {1, 0x7F00FF00}));
    EXPECT_EQ(screen_lines(), (std::vector<std::string>{"answer 42\ndone", "answer 42\ndone"}));
    EXPECT_EQ(screen_colors(), (std::vector<uint32_t>{0xFFFFFFFFu, 0x7F00FF00u}));
    EXPECT_EQ(log_lines().size(), 1u);
    EXPECT_TRUE(logged("answer 42\ndone"));
}

// Only the script errors reach the screen.
TEST_F(ScreenMessagesTest, BadStringOperandShowsNothing)
{
    EXPECT_TRUE(run(kOpDisplayMessage, {128, 0}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid String Register ID: 128"));
    EXPECT_TRUE(run(kOpDisplayMessage, {module_string(0), 0}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid String ID: 0"));
    for (const ScreenMessage& message : screen_messages())
        EXPECT_EQ(message.argb, kErrorColor);
}

}  // namespace
