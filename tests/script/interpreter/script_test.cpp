/*
 * Feeds short module texts through the script reader and checks the resulting script table and the
 * map from engine hooks to script numbers. The fixture's read() opens a text and hands it to
 * read_scripts(), which fills shared tables that later lookups query. Log lines are the second
 * channel of evidence, since a hook without a script is reported there.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/files/text_file_reader.h"
#include "script/hooks/engine_hooks.h"
#include "script/interpreter/script.h"
#include "script/script_fixture.h"

namespace zyn::script {

namespace {

class ScriptsTest : public ScriptTest {
protected:
    void read(const std::string& text)
    {
        core::TextFileReader reader;
        open_text(reader, text);
        read_scripts(reader);
    }

    // Passing 0 to rfind lets a match start only at the first character, so this counts lines with
    // that prefix and not lines that merely contain it.
    size_t unmapped_lines() const
    {
        return static_cast<size_t>(std::count_if(log_lines().begin(), log_lines().end(), [](const std::string& line) {
            return line.rfind("Unable to map script ", 0) == 0;
        }));
    }
};

TEST_F(ScriptsTest, ReadsNamedScripts)
{
    read("scriptsfile 1 4\n"
         "3\n"
         "helper 0.5\n" +
         block_text({{kTestTrace, {1}}}) + "game_start 0\n" + block_text({{kOpCallScript, {0}}, {kTestTrace, {2}}}) +
         "game_start 1\n" + block_text({}));
    ASSERT_EQ(script_count(), 3);
    EXPECT_EQ(get_script(0).name, "helper");
    EXPECT_EQ(get_script(0).flags, 0.5f);
    EXPECT_EQ(get_script(0).block.name, "Script [0] helper");
    EXPECT_EQ(get_script(1).block.name, "Script [1] game_start");
    EXPECT_EQ(get_script(2).block.count(), 0);

    // Two scripts of one name: the hook takes the first.
    EXPECT_EQ(get_engine_hook_script(kHookGameStart), 1);
    EXPECT_TRUE(run_block(get_script(get_engine_hook_script(kHookGameStart)).block));
    // Script 1 calls script 0 first, which traces 1, and then traces 2 itself; the order shows
    // that control returns to the caller.
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{1, 2}));
}

TEST_F(ScriptsTest, LogsEveryHookTheModuleLacks)
{
    read("scriptsfile 1 4\n1\ngame_start 0\n0\n");
    // One of the 64 hooks is mapped, so 63 lines are due.
    EXPECT_EQ(unmapped_lines(), static_cast<size_t>(kEngineHookCount - 1));
    EXPECT_NE(std::find(log_lines().begin(), log_lines().end(), "Unable to map script zyn_window_opened"),
              log_lines().end());
    EXPECT_EQ(std::find(log_lines().begin(), log_lines().end(), "Unable to map script game_start"), log_lines().end());
    EXPECT_EQ(get_engine_hook_script(kHookZynWindowOpened), -1);
    EXPECT_EQ(get_engine_hook_script(kHookGameStart), 0);
    EXPECT_EQ(get_engine_hook_script(-1), -1);
    EXPECT_EQ(get_engine_hook_script(kEngineHookCount), -1);
}

TEST_F(ScriptsTest, ReadingAgainRemapsTheHooks)
{
    read("scriptsfile 1 4\n2\na 0\n0\nzyn_window_opened 0\n0\n");
    EXPECT_EQ(get_engine_hook_script(kHookZynWindowOpened), 1);
    read("scriptsfile 1 4\n1\ngame_start 0\n0\n");
    // A mapping kept from the first read would still say 1, an index past the end of the new
    // one-script table.
    EXPECT_EQ(get_engine_hook_script(kHookZynWindowOpened), -1);
    EXPECT_EQ(script_count(), 1);
}

TEST_F(ScriptsTest, HookNamesByNumber)
{
    struct Case {
        int32_t hook;
        const char* name;
    };
    const Case cases[] = {
        {kHookGameStart, "game_start"},
        {kHookGameGetTroopNote, "game_get_troop_note"},
        {kHookGameGetCheatMode, "game_get_cheat_mode"},
        {kHookGameCharacterScreenRequested, "game_character_screen_requested"},
        {kHookZynChatMessageReceived, "zyn_chat_message_received"},
        {kHookZynInitialWindowStart, "zyn_initial_window_start"},
        {kEngineHookCount, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(get_engine_hook_name(c.hook), c.name) << c.hook;
    // Fixed numbers catch a hook added or removed in the middle of the list, which would shift
    // those after it.
    EXPECT_EQ(kHookGameGetTroopNote, 32);
    EXPECT_EQ(kHookZynChatMessageReceived, 55);
    EXPECT_EQ(kEngineHookCount, 64);
}

}  // namespace

}  // namespace zyn::script
