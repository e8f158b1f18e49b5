// Console commands reach the handler by their first word, case-insensitively;
// every line goes into the history, which the arrows walk both ways.

#include "core/context/console_commands.h"
#include "core/context/game_context.h"
#include "support/seam_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn::core {

namespace {

using Calls = std::vector<std::string>;

class RecordingHandler final : public ConsoleCommandHandler {
public:
    bool cheat_mode() const override { return cheats; }
    void run_cheat_menu_hook(int32_t first, int32_t second) override
    {
        calls.push_back("cheat " + std::to_string(first) + " " + std::to_string(second));
    }
    void toggle_ping_samples() override { calls.emplace_back("ping toggle"); }
    void set_ping_samples(bool on) override { calls.emplace_back(on ? "ping on" : "ping off"); }
    void toggle_mouse_position() override { calls.emplace_back("mouse"); }
    void flush_on_demand_textures() override { calls.emplace_back("flush"); }

    bool cheats = true;
    Calls calls;
};

class ConsoleCommandsTest : public ::testing::Test {
protected:
    RecordingHandler handler;
    test_support::SeamGuard<ConsoleCommandHandler> guard{console_command_handler_seam(), &handler};
    GameContext context;
};

TEST_F(ConsoleCommandsTest, CommandsRunByTheirFirstWord)
{
    struct Case {
        const char* line;
        bool cheats;
        Calls expected;
    };
    const Case cases[] = {
        {"cheatmenu", true, {"cheat 1 0"}},
        {"CheatMenu", true, {"cheat 1 0"}},
        {"  nocheatmenu extra words ", true, {"cheat 0 0"}},
        {"cheatmenu", false, {}},
        {"nocheatmenu", false, {}},
        {"show_ping_samples", true, {"ping toggle"}},
        {"show_ping_samples 0", true, {"ping off"}},
        {"show_ping_samples 7", true, {"ping on"}},
        {"show_ping_samples    1", true, {"ping on"}},
        {"show_ping_samples abc", true, {"ping off"}},
        {"show_ping_samples 1 2", true, {}},
        {"SHOW_MOUSE_POS x", true, {"mouse"}},
        {"flush_ondemand", true, {"flush"}},
        {"flush_ondemand_now", true, {}},
        {"say hello", true, {}},
        {"", true, {}},
        {"   ", true, {}},
    };
    for (const Case& c : cases) {
        handler.calls.clear();
        handler.cheats = c.cheats;
        context.run_console_command(c.line);
        EXPECT_EQ(handler.calls, c.expected) << "'" << c.line << "'";
        ASSERT_FALSE(context.console.input_history.empty());
        EXPECT_STREQ(context.console.input_history.back().c_str(), c.line) << "kept as given";
    }
    EXPECT_EQ(context.console.input_history.size(), std::size(cases));
    EXPECT_EQ(context.console.history_cursor, static_cast<int32_t>(std::size(cases)) - 1);
}

TEST_F(ConsoleCommandsTest, WithTheDefaultHandlerLinesAreOnlyRecorded)
{
    set_console_command_handler(nullptr);
    context.run_console_command("cheatmenu");
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(context.console.input_history.size(), 1u);
}

TEST_F(ConsoleCommandsTest, TheArrowsWalkTheHistoryBothWays)
{
    EXPECT_STREQ(context.next_history_line().c_str(), "") << "no history yet";
    EXPECT_EQ(context.console.history_cursor, -1);
    for (const char* line : {"a", "b", "c"})
        context.run_console_command(line);
    ASSERT_EQ(context.console.history_cursor, 2);

    struct Step {
        char arrow;  // 'U' Up (next_history_line), 'D' Down (previous_history_line), 'E' enter the line "d"
        const char* shown;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"up walks back from the newest and wraps", {{'U', "c"}, {'U', "b"}, {'U', "a"}, {'U', "c"}}},
        {"down after up goes to the newer line", {{'U', "c"}, {'U', "b"}, {'D', "c"}, {'D', "a"}, {'U', "c"}}},
        {"down first shows the oldest", {{'D', "a"}, {'D', "b"}, {'U', "a"}}},
        {"entering a line starts again from the newest", {{'U', "c"}, {'U', "b"}, {'E', ""}, {'U', "d"}, {'U', "c"}}},
    };
    for (const Case& c : cases) {
        GameContext fresh;
        for (const char* line : {"a", "b", "c"})
            fresh.run_console_command(line);
        int step_number = 0;
        for (const Step& s : c.steps) {
            ++step_number;
            if (s.arrow == 'E') {
                fresh.run_console_command("d");
                continue;
            }
            const EngineString& shown = s.arrow == 'U' ? fresh.next_history_line() : fresh.previous_history_line();
            EXPECT_STREQ(shown.c_str(), s.shown) << c.name << ", step " << step_number;
        }
    }
}

}  // namespace

}  // namespace zyn::core
