// Console commands reach what they act on by their first word,
// case-insensitively; every line goes into the history, which the arrows
// walk both ways.

#include "windows/console_commands.h"

#include "campaign/game.h"
#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "resources/materials/texture.h"
#include "resources/resource_manager.h"
#include "script/records/presentation_kind.h"
#include "script/interpreter/opcodes.h"
#include "script/script_fixture.h"
#include "support/log_capture.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"
#include "ui/manager/ui_manager.h"
#include "ui/window_stack/window_stack.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zyn::windows {

namespace {

using core::EngineString;
using core::GameContext;

// The commands under test change the global UI manager, settings and resource manager, so this
// fixture saves the two display switches by hand and guards the settings. The context, with its
// line history, is new for each test.
class ConsoleCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ping_graph = ui.show_ping_graph;
        m_mouse_position = ui.show_mouse_position;
    }
    void TearDown() override
    {
        ui.show_ping_graph = m_ping_graph;
        ui.show_mouse_position = m_mouse_position;
        // The list holds plain pointers to a texture local to the test body, which is already
        // destroyed when TearDown runs. The last case of the table does not flush, so without this
        // the global manager would keep a dangling pointer.
        resources::resource_manager().ondemand_loaded.clear();
    }

    // The member may share its name with the namespace: a name followed by `::` is looked up among
    // namespaces and types, so `ui::` still means the namespace while `ui.` means this reference.
    ui::UiManager& ui = ui::ui_manager();
    test_support::SettingsGuard<config::settings::GeneralSettings> general{config::settings::general};
    GameContext context;

private:
    bool m_ping_graph = false;
    bool m_mouse_position = false;
};

// Without an argument show_ping_samples flips the graph; a number sets it, 0 to off and 7 to on,
// and two arguments change nothing. The mouse and flush commands ignore further words, but
// "flush_ondemand_now" is a different first word and does nothing. Unknown and blank lines have no
// effect beyond the history.
TEST_F(ConsoleCommandsTest, CommandsActByTheirFirstWord)
{
    struct Case {
        const char* line;
        bool ping_before;
        bool ping_after;
        bool mouse_toggled;
        bool textures_flushed;
    };
    const Case cases[] = {
        {"show_ping_samples", false, true, false, false},
        {"show_ping_samples", true, false, false, false},
        {"Show_Ping_Samples 0", true, false, false, false},
        {"show_ping_samples 7", false, true, false, false},
        {"show_ping_samples    1", false, true, false, false},
        {"show_ping_samples abc", true, false, false, false},
        {"show_ping_samples 1 2", false, false, false, false},
        {"SHOW_MOUSE_POS x", false, false, true, false},
        {"flush_ondemand", false, false, false, true},
        {"FLUSH_ONDEMAND now", false, false, false, true},
        {"flush_ondemand_now", false, false, false, false},
        {"cheatmenu", false, false, false, false},
        {"  nocheatmenu extra words ", false, false, false, false},
        {"say hello", false, false, false, false},
        {"", false, false, false, false},
        {"   ", false, false, false, false},
    };
    resources::Texture texture;
    for (const Case& c : cases) {
        // All the state a command could touch is set again for each case, so the outcome depends
        // on that line alone and not on the one before it.
        ui.show_ping_graph = c.ping_before;
        ui.show_mouse_position = false;
        resources::resource_manager().ondemand_loaded = {&texture};
        // Any value but 0 would serve: a flush has to empty the list and also bring the texture's
        // own state back to 0.
        texture.ondemand_state = 2;
        run_console_command(context, c.line);
        EXPECT_EQ(ui.show_ping_graph, c.ping_after) << "'" << c.line << "'";
        EXPECT_EQ(ui.show_mouse_position, c.mouse_toggled) << "'" << c.line << "'";
        EXPECT_EQ(resources::resource_manager().ondemand_loaded.empty(), c.textures_flushed) << "'" << c.line << "'";
        // Compared as booleans, so lines that do not flush must leave the state nonzero as well.
        EXPECT_EQ(texture.ondemand_state == 0, c.textures_flushed) << "'" << c.line << "'";
        ASSERT_FALSE(context.console.input_history.empty());
        EXPECT_STREQ(context.console.input_history.back().c_str(), c.line) << "kept as given";
    }
    // One context serves the whole table, so its 16 lines, blank ones included, are all in the
    // history and the cursor stands on the newest, index 15.
    EXPECT_EQ(context.console.input_history.size(), std::size(cases));
    EXPECT_EQ(context.console.history_cursor, static_cast<int32_t>(std::size(cases)) - 1);
}

// The cheat menu's hook scripts run only in cheat mode; either way the line is kept.
TEST_F(ConsoleCommandsTest, TheCheatMenuLinesAreKeptWithOrWithoutCheatMode)
{
    for (const bool cheats : {false, true}) {
        config::settings::general.bCheatMode = cheats;
        // A new context for each mode keeps the expected count at 2; with a shared one the second
        // pass would find 4 lines.
        GameContext fresh;
        run_console_command(fresh, "cheatmenu");
        run_console_command(fresh, "nocheatmenu");
        ASSERT_EQ(fresh.console.input_history.size(), 2u) << cheats;
        EXPECT_STREQ(fresh.console.input_history[1].c_str(), "nocheatmenu");
    }
}

// With no history the cursor is -1 and the line shown is empty. Each entered line moves the cursor
// to the newest, so after a, b and c it is 2.
TEST_F(ConsoleCommandsTest, TheArrowsWalkTheHistoryBothWays)
{
    EXPECT_STREQ(context.next_history_line().c_str(), "") << "no history yet";
    EXPECT_EQ(context.console.history_cursor, -1);
    for (const char* line : {"a", "b", "c"})
        run_console_command(context, line);
    ASSERT_EQ(context.console.history_cursor, 2);

    struct Step {
        char arrow;  // 'U' Up (next_history_line), 'D' Down (previous_history_line), 'E' enter the line "d"
        const char* shown;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The first Up shows the newest line itself, while a first Down wraps to the oldest. As
    // indexes into a, b, c, the second case reads 2, 1, 2, 0, 2: both directions wrap at the ends.
    const Case cases[] = {
        {"up walks back from the newest and wraps", {{'U', "c"}, {'U', "b"}, {'U', "a"}, {'U', "c"}}},
        {"down after up goes to the newer line", {{'U', "c"}, {'U', "b"}, {'D', "c"}, {'D', "a"}, {'U', "c"}}},
        {"down first shows the oldest", {{'D', "a"}, {'D', "b"}, {'U', "a"}}},
        {"entering a line starts again from the newest", {{'U', "c"}, {'U', "b"}, {'E', ""}, {'U', "d"}, {'U', "c"}}},
    };
    for (const Case& c : cases) {
        // Each walk needs its own context, because the position reached by one case would shift
        // the start of the next and the line "d" would stay in the history.
        GameContext fresh;
        for (const char* line : {"a", "b", "c"})
            run_console_command(fresh, line);
        int step_number = 0;
        for (const Step& s : c.steps) {
            ++step_number;
            // Entering a line shows nothing to compare, so the step's empty text is unused. The
            // step was already counted, which keeps the numbers in failure messages in line with
            // the table.
            if (s.arrow == 'E') {
                run_console_command(fresh, "d");
                continue;
            }
            const EngineString& shown = s.arrow == 'U' ? fresh.next_history_line() : fresh.previous_history_line();
            EXPECT_STREQ(shown.c_str(), s.shown) << c.name << ", step " << step_number;
        }
    }
}

}  // namespace

}  // namespace zyn::windows

namespace zyn::windows {

namespace {

// The cheat-menu commands run the module's hook with 1 or 0, and only while
// cheats are allowed.
class ConsoleCheatMenuTest : public script::ScriptTest {};

// The two commands share one script and differ in its parameter: cheatmenu passes 1 and
// nocheatmenu 0, in any letter case.
TEST_F(ConsoleCheatMenuTest, TheCheatMenuCommandsRunTheModulesHookOnlyInCheatMode)
{
    // A script text with one script, whose body copies its first parameter into local 0 and traces
    // it, so the trace shows both that the hook ran and with what value.
    load_scripts("1\ngame_enable_cheat_menu 0\n" +
                 script::block_text({{script::kOpStoreFirstParameter, {test_support::local(0)}},
                                     {script::kTestTrace, {test_support::local(0)}}}));
    core::GameContext context;
    config::settings::general.bCheatMode = true;
    run_console_command(context, "cheatmenu");
    run_console_command(context, "NoCheatMenu");
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{1, 0}));

    config::settings::general.bCheatMode = false;
    run_console_command(context, "cheatmenu");
    // The trace is not cleared in between, so the same two entries prove that the third command
    // ran nothing; a further run would have added a 1.
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{1, 0}));
}

}  // namespace

}  // namespace zyn::windows

namespace zyn::windows {

namespace {

// "presentation <name>": the module's presentation of that name goes onto
// the running game's pending screens; an unknown name or no game is logged.
class PresentationCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The capture is built here, not with the fixture, as it needs the temporary home's path,
        // and it is in place before the log is opened.
        m_log.emplace(m_home.path());
        ASSERT_TRUE(core::open_log());
        script::clear_presentations();
        // After the clear the ids follow the order of adding: prsnt_first is 0 and the two
        // prsnt_panel records are 1 and 2. The repeated name is there to show which of the two a
        // command picks.
        for (const char* name : {"prsnt_first", "prsnt_panel", "prsnt_panel"}) {
            auto kind = std::make_unique<script::PresentationKind>();
            kind->name = EngineString(name);
            (void)script::add_presentation(std::move(kind));
        }
    }
    void TearDown() override
    {
        // The game goes before the presentations, since its pending screens refer to them by id;
        // the log capture is dropped last.
        campaign::set_game(nullptr);
        script::clear_presentations();
        m_log.reset();
    }

    test_support::TempHome m_home;
    std::optional<test_support::LogCapture> m_log;
    GameContext context;
};

// The command word ignores case, but the presentation's name must match exactly, so PRSNT_PANEL is
// unknown. Of the two records named prsnt_panel the first, id 1, is queued. A missing name or an
// extra word queues nothing.
TEST_F(PresentationCommandTest, TheNamedPresentationBecomesTheNextScreen)
{
    campaign::set_game(std::make_unique<campaign::Game>());
    campaign::Game& game = *campaign::game();
    struct Case {
        const char* line;
        int32_t queued;  // -1: nothing
        // Null means that the log is not checked for this case, not that it has to be empty.
        const char* logged;
    };
    const Case cases[] = {
        {"presentation prsnt_panel", 1, nullptr},
        {"PRESENTATION prsnt_first", 0, nullptr},
        {"presentation PRSNT_PANEL", -1, "No presentation is named PRSNT_PANEL"},
        {"presentation prsnt_missing", -1, "No presentation is named prsnt_missing"},
        {"presentation", -1, nullptr},
        {"presentation prsnt_panel extra", -1, nullptr},
    };
    for (const Case& c : cases) {
        m_log->clear();
        // The game lives through the whole table and keeps its queued screens, so each case
        // compares with the size just before its own command: the first goes from 0 to 1, the
        // second from 1 to 2.
        const size_t before = game.screen_stack.size();
        run_console_command(context, c.line);
        if (c.queued < 0) {
            EXPECT_EQ(game.screen_stack.size(), before) << c.line;
        } else {
            ASSERT_EQ(game.screen_stack.size(), before + 1) << c.line;
            EXPECT_EQ(game.screen_stack.back().kind, 15) << c.line;
            EXPECT_EQ(game.screen_stack.back().id, c.queued) << c.line << ": the first record of the name";
        }
        if (c.logged) {
            EXPECT_TRUE(m_log->logged(c.logged)) << c.line;
        }
    }
}

// SetUp creates no game, so the command finds none although the presentation exists. The line
// still enters the history, as it does for a command that succeeds.
TEST_F(PresentationCommandTest, WithoutAGameNothingIsQueued)
{
    run_console_command(context, "presentation prsnt_panel");
    EXPECT_TRUE(m_log->logged("No game runs to show the presentation prsnt_panel"));
    EXPECT_EQ(context.console.input_history.size(), 1u) << "the line is kept";
}

// A custom battle is as large as asked, within 1 to 200 men a side, and
// only on a module that has the battle's template, site and troops; a
// refused one opens no window.
TEST_F(PresentationCommandTest, ACustomBattleRefusesBadSizesAndAModuleWithoutItsBattle)
{
    struct Case {
        const char* line;
        const char* logged;
    };
    // The size is checked before the module: 0 and 201 lie just outside the range, and "5x" shows
    // that the whole word must be a number. A size of 5, or none at all, passes that check and is
    // refused for the lacking battle template instead.
    const Case cases[] = {
        {"custom_battle 0", "custom_battle: the men per side are a number from 1 to 200, not 0"},
        {"custom_battle 201", "custom_battle: the men per side are a number from 1 to 200, not 201"},
        {"custom_battle many", "custom_battle: the men per side are a number from 1 to 200, not many"},
        {"custom_battle 5x", "custom_battle: the men per side are a number from 1 to 200, not 5x"},
        {"custom_battle 5", "A custom battle needs mt_sample_custom_battle, which the module lacks"},
        {"CUSTOM_BATTLE", "A custom battle needs mt_sample_custom_battle, which the module lacks"},
    };
    for (const Case& c : cases) {
        // Several cases expect the same message, so an uncleared log would let one pass on the
        // text logged by the case before it.
        m_log->clear();
        run_console_command(context, c.line);
        EXPECT_TRUE(m_log->logged(c.logged)) << c.line;
        EXPECT_TRUE(ui::window_stack().ids().empty()) << c.line;
    }
}

}  // namespace

}  // namespace zyn::windows
