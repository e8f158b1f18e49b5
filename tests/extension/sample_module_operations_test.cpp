/*
 * Checks the bundled Sample module end to end: its configuration template, then its operations
 * script, whose printed lines are compared word for word. The fixture supplies the module's
 * folder, and each script test loads scripts and strings from it before running a statement block.
 * The first run goes through the game_start hook with edit mode on and expects the same lines on
 * screen and in the log. The second runs a script by index with edit mode off and expects an empty
 * log. Edit mode and the loaded tables are program-wide, so each test sets the mode it needs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/config_store.h"
#include "extension/extension_fixture.h"
#include "script/hooks/engine_hooks.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_interpreter.h"
#include "script/loading/module_record_files.h"
#include "script/loading/module_script_files.h"
#include "script/records/troop.h"
#include "support/source_dir.h"

namespace zyn::extension {

namespace {

// The bundled Sample module, loaded from the source tree, run as game_start
// runs it with both operation sets installed. Its operations script shows
// each result with the show-message operation, which edit mode logs.
class SampleModuleOperationsTest : public ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        m_module_folder = test_support::source_dir() + "/game/Modules/Sample/";
    }
    void TearDown() override
    {
        // The troop table outlives the test object, so the records loaded for game_start are
        // dropped here.
        script::clear_troops();
        ExtensionTest::TearDown();
    }

    std::string m_module_folder;
};

TEST_F(SampleModuleOperationsTest, TheModuleConfigurationTurnsOnEditMode)
{
    config::ConfigStore store((m_module_folder + "module_config_template.ini").c_str());
    const config::ConfigEntry* entry = store.find("General", "bEditMode");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, "true");
}

TEST_F(SampleModuleOperationsTest, GameStartShowsAndLogsTheResults)
{
    config::settings::general.bEditMode = true;  // as the module's configuration sets it
    const core::EngineString module_path = m_module_folder.c_str();
    script::load_scripts_file(module_path);
    script::load_strings_file(module_path);
    // game_start gives the Sample's merchant his purse.
    ASSERT_GT(script::load_troops_file(module_path, core::EngineString("troops.txt")), 0);
    const int32_t game_start = script::get_engine_hook_script(script::kHookGameStart);
    // A missing hook gives a negative index, which must not reach get_script below.
    ASSERT_GE(game_start, 0);

    // Drops whatever loading logged, since the log's length is compared exactly at the end.
    clear_log();
    EXPECT_TRUE(script::run_statement_block(script::get_script(game_start).block, 0, 0, 0, nullptr, nullptr));

    // Most lines can be checked by hand: 7 x 721 = 5047 leaves 3, and 0xF0 xor 0xFF is 0x0F, or
    // 15. The name has 10 letters but 13 bytes, three letters taking two bytes each in UTF-8. Its
    // literal is split before "bing" because b is a hex digit and would extend the \xB8 escape.
    const std::vector<std::string> expected = {
        "The sum of 1 to 100 is 5050.",
        "5050 / 7 is 721 remainder 3.",
        "sin(30) x 100 is 50; sqrt(2) x 100 is 141.",
        "(3, 4) lies 500 cm from the origin; heading 0, then 90 after a quarter turn.",
        "1 << 10 is 1024; 0xF0 xor 0xFF is 15.",
        "1.5 x 2.5 x 100 is 375.",
        "The first draw in 0..99 from seed 5489 is 12.",
        "The sum passed its check.",
        "The saved dictionary came back with gold=350 in 1 key.",
        "Sorted (3, 1, 2, 1) starts with 1 and ends with 3; the loaded copy holds 4.",
        "'\xC3\x86r\xC3\xB8sk\xC3\xB8"
        "bing' is 10 letters long; the digit runs of a1b22c333 are 1, 22 and 333.",
        // The starting notes' lines of the game log show as they are logged.
        "You set out from the captain's hall with a letter for Westmarch.",
        "The road east is said to be watched by bandits.",
    };
    EXPECT_EQ(screen_lines(), expected);
    for (const std::string& line : expected)
        EXPECT_TRUE(logged(line)) << line;
    EXPECT_EQ(log_lines().size(), expected.size()) << "nothing else was logged, no script error";
    ASSERT_EQ(screen_colors().size(), expected.size());
    EXPECT_EQ(screen_colors().front(), 0xFFFFFFFFu) << "colour 0 is the default";
    // Index 7 is the eighth line, "The sum passed its check."; a line added before it shifts this
    // index.
    EXPECT_EQ(screen_colors()[7], 0xFF00FF00u) << "the check's line is green";
}

TEST_F(SampleModuleOperationsTest, OutsideEditModeTheMessagesAreOnlyShown)
{
    config::settings::general.bEditMode = false;
    const core::EngineString module_path = m_module_folder.c_str();
    script::load_scripts_file(module_path);
    script::load_strings_file(module_path);
    clear_log();
    EXPECT_TRUE(script::run_statement_block(script::get_script(5).block, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(screen_lines().size(), 8u);
    EXPECT_TRUE(log_lines().empty());
}

}  // namespace

}  // namespace zyn::extension
