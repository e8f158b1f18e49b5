/*
 * Loads the Sample module's scripts, triggers and strings and checks both the loaded tables and
 * what the scripts do when run. Results are read from global variables that the scripts write.
 * Scripts must be loaded before the triggers are processed, since those call the script
 * sample_note. The trigger test sets the campaign clock itself, so what is due at each step is
 * fixed.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/tasks/game_clock.h"
#include "script/hooks/engine_hooks.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_interpreter.h"
#include "script/loading/module_script_files.h"
#include "script/loading/module_strings.h"
#include "script/script_fixture.h"
#include "script/triggers/simple_trigger.h"
#include "script/triggers/trigger.h"
#include "support/source_dir.h"

namespace zyn::script {

namespace {

// The bundled Sample module, loaded from the source tree and run with no
// campaign, mission or operations installed: its scripts use only what the
// script machine runs itself and leave their results in global variables.
class SampleModuleTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        set_script_host(nullptr);
        m_module_path = (test_support::source_dir() + "/game/Modules/Sample/").c_str();
    }

    // Writes the clock's ticks directly; the trigger lists below are built on the same clock and
    // so see the new time at their next process call.
    static void set_campaign_time(float hours)
    {
        core::clock_ticks[core::kCampaignClock] = static_cast<uint64_t>(core::clock_units_to_ticks(hours));
    }

    core::EngineString m_module_path;
};

// game_start runs sample_flow(3, 6), sample_countdown(4) and then the
// operations and storage scripts, which need the operation sets; the first
// two use only what the script machine runs itself and are run here as
// game_start runs them.
TEST_F(SampleModuleTest, GameStartRunsTheSampleScripts)
{
    load_scripts_file(m_module_path);
    // Scripts are addressed by position, so a script inserted ahead of the sample ones would break
    // the fixed numbers 0, 2, 3, 5 and 6 used below as well as this count.
    ASSERT_EQ(script_count(), 27)
        << "seven of its own, five economy hooks, three campaign scripts, the panel's two, the loaded savegame's "
           "hook, the credits', the encounter hook, the starting notes, the hosting panel's two, the troops' "
           "morale hook and the battle designer's three";
    const int32_t game_start = get_engine_hook_script(kHookGameStart);
    ASSERT_EQ(game_start, 0);
    EXPECT_EQ(get_script(game_start).block.name, "Script [0] game_start");
    ASSERT_EQ(get_script(game_start).block.count(), 6)
        << "four calls, the caravan master's purse, then the call of the starting notes";
    EXPECT_EQ(get_script(game_start).block.statements[2].operands[0], 5) << "the operations script";
    EXPECT_EQ(get_script(5).name, "sample_operations");
    EXPECT_EQ(get_script(game_start).block.statements[3].operands[0], 6) << "the storage script";
    EXPECT_EQ(get_script(6).name, "sample_storage");

    // Clearing the log here limits the empty-log check to the two script runs.
    clear_log();
    const int64_t flow_params[] = {3, 6};
    const int64_t countdown_params[] = {4};
    EXPECT_TRUE(run_statement_block(get_script(2).block, 0, 0, 2, flow_params, nullptr));
    EXPECT_TRUE(run_statement_block(get_script(3).block, 0, 0, 1, countdown_params, nullptr));
    EXPECT_TRUE(log_lines().empty());
    EXPECT_EQ(m_executor.runs, 0);

    struct Case {
        int32_t global;
        int64_t value;
        const char* what;
    };
    // The count-up loop visits 3, 4 and 5, so its upper end is left out, while the count-down loop
    // still reaches 3. In the recursion from 4 to 0, a value written before the nested call ends
    // as the deepest one, 0, and a value written after it returns ends as the outermost one, 4.
    const Case cases[] = {
        {1, 5, "count-up loop over 3..6 leaves its last value"},
        {2, 3, "count-down loop over 6..3 leaves its last value"},
        {3, 6, "the else_try branch after a failed condition stored parameter 2"},
        {5, 0, "the deepest recursive call wrote last"},
        {6, 4, "the outermost recursive call wrote last"},
        {7, 3, "break left the loop in its first round"},
        {8, 5, "continue skipped every break"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(script_context().get_global_variable(c.global), c.value) << c.what;
}

TEST_F(SampleModuleTest, TriggersAndSimpleTriggersRunOnTheCampaignClock)
{
    load_scripts_file(m_module_path);
    TriggerList triggers(core::kCampaignClock);
    SimpleTriggerList simple_triggers(core::kCampaignClock);
    load_triggers_file(m_module_path, triggers);
    load_simple_triggers_file(m_module_path, simple_triggers);
    ASSERT_EQ(triggers.count(), 2);
    ASSERT_EQ(simple_triggers.count(), 4);
    EXPECT_EQ(triggers.get(1).consequences.name, "Game Trigger [1] Consequences");
    EXPECT_EQ(simple_triggers.get(1).block.name, "Simple Trigger [1]");

    // sample_note(n) keeps the number of the trigger that ran last in global 10.
    struct Step {
        float hours;
        int32_t code;
        int64_t note;
    };
    // The steps share one trigger list and one global, so each depends on those before it. At 1.25
    // hours the hourly trigger is not due again; had it run, the note would fall back from 2 to 1.
    const Step steps[] = {
        {0.0f, 0, 0},                    // nothing due yet
        {1.0f, 0, 1},                    // the hourly trigger
        {1.0f, -100, 2},                 // the event trigger
        {1.25f, 0, 2},   {1.5f, -1, 2},  // another event code runs neither
    };
    for (const Step& step : steps) {
        set_campaign_time(step.hours);
        triggers.process(step.code);
        EXPECT_EQ(script_context().get_global_variable(10), step.note) << step.hours << " " << step.code;
    }
    set_campaign_time(1.5f);
    // Code 0 runs what is due by time and -2 stands for an event; the notes 3 and 4 differ from
    // the 2 left by the triggers, so each run shows.
    simple_triggers.process(0);
    EXPECT_EQ(script_context().get_global_variable(10), 3);
    simple_triggers.process(-2);
    EXPECT_EQ(script_context().get_global_variable(10), 4);
}

TEST_F(SampleModuleTest, StringsAndQuickStrings)
{
    load_strings_file(m_module_path);
    load_quick_strings_file(m_module_path);
    EXPECT_EQ(module_string_count(), 47)
        << "with the loaded savegame's line, the credits' five, the starting notes' seven, the hosting panel's four "
           "and the battle designer's five";
    // String ids are positions too, so the text checks catch a shifted record that the count alone
    // would miss.
    EXPECT_EQ(get_string_operand_text(1, kTagModuleString), "Welcome to the Sample module.");
    EXPECT_EQ(get_module_string(2).id, "str_sample_done");
    EXPECT_EQ(quick_string_count(), 2);
    EXPECT_EQ(get_string_operand_text(1, kTagQuickString), "Hello world");
}

}  // namespace

}  // namespace zyn::script
