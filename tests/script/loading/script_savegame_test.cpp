// The script machine's part of a savegame: the global variables, the
// campaign's trigger state and its simple-trigger state, written in that
// order and read back through the same field order; a stored variable
// count out of bounds refused with the variables as they were.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/files/binary_file_reader.h"
#include "core/files/binary_file_writer.h"
#include "core/files/text_file_reader.h"
#include "script/interpreter/script_context.h"
#include "script/loading/global_variable_save.h"
#include "script/loading/script_savegame.h"
#include "script/script_fixture.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "script/triggers/trigger.h"

namespace zyn::script {

namespace {

// The campaign lists are shared by the whole test program, so a test here fills them through
// read_lists and never owns a list of its own.
class ScriptSavegameTest : public ScriptTest {
protected:
    // Each list is given a text holding only the count 0. This comes before the base teardown
    // because read_lists still needs the fixture's open_text.
    void TearDown() override
    {
        // The campaign's lists are the program's own: leave them empty.
        read_lists("0\n", "0\n");
        ScriptTest::TearDown();
    }

    // Replaces both campaign lists from text. Each text starts with the number of entries that
    // follow, and each list gets its own reader because the two are read from separate texts.
    void read_lists(const std::string& triggers, const std::string& simple_triggers)
    {
        core::TextFileReader reader;
        open_text(reader, triggers);
        campaign_triggers().read(reader, "Game");
        core::TextFileReader simple_reader;
        open_text(simple_reader, simple_triggers);
        campaign_simple_triggers().read(simple_reader, "Game");
    }

    // One trigger as file text: three numbers, a block that calls kTestTrace with the id, and an
    // empty second block. Both blocks must be present, since the reader expects two for each
    // trigger.
    static std::string trigger_text(int64_t id)
    {
        return "1 0 0\n" + block_text({{kTestTrace, {id}}}) + block_text({});
    }
    static std::string simple_trigger_text(int64_t id) { return "1\n" + block_text({{kTestTrace, {id}}}); }

    // The length is passed explicitly because saved numbers contain zero bytes. Building the
    // string from the pointer alone would stop at the first of them.
    static std::string bytes_of(const core::BinaryFileWriter& writer)
    {
        const core::EngineString& bytes = writer.get_buffer();
        return std::string(bytes.c_str(), static_cast<size_t>(bytes.get_length()));
    }

    // A reader over the bytes, through a file of the test's home.
    void open_bytes(core::BinaryFileReader& reader, const std::string& bytes, const char* name)
    {
        const std::string path = m_home.write_file(name, bytes);
        ASSERT_TRUE(reader.open(path.c_str()));
    }
};

TEST_F(ScriptSavegameTest, GlobalVariablesComeBackAsTheyWereWritten)
{
    // The cases cover no variables, one, and the ends of the 64-bit range. In 0x0102030405060708
    // each byte differs, so a swapped or dropped byte changes the value.
    const std::vector<int64_t> cases[] = {
        {},
        {7},
        {0, -1, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 0x0102030405060708},
    };
    for (const std::vector<int64_t>& globals : cases) {
        script_context().global_variables = globals;
        core::BinaryFileWriter writer;
        write_global_variables(writer);
        // Eight fives are more entries than any case has, and none of the cases contains a 5. The
        // read therefore has to shrink the list as well as overwrite it; values left over at the
        // end would fail the comparison.
        script_context().global_variables = {5, 5, 5, 5, 5, 5, 5, 5};

        core::BinaryFileReader reader;
        open_bytes(reader, bytes_of(writer), "globals.sav");
        ASSERT_TRUE(read_global_variables(reader)) << globals.size();
        EXPECT_TRUE(reader.is_ok());
        EXPECT_EQ(script_context().global_variables, globals) << "the variables are as many as were stored";
    }
}

TEST_F(ScriptSavegameTest, AStoredVariableCountOutOfBoundsIsRefusedAndTheVariablesStay)
{
    // Two negative counts and the first one above the limit. The limit itself is not among them,
    // as it is not out of bounds.
    const int32_t counts[] = {-1, std::numeric_limits<int32_t>::min(), kMaxGlobalVariables + 1};
    for (int32_t count : counts) {
        script_context().global_variables = {3, 4};
        core::BinaryFileWriter writer;
        // Only the count is written, with no values behind it.
        writer.write_int(count);
        core::BinaryFileReader reader;
        open_bytes(reader, bytes_of(writer), "bad_globals.sav");
        // With the log emptied on each pass, the last line checked below must come from this count
        // and not from an earlier one.
        clear_log();
        EXPECT_FALSE(read_global_variables(reader)) << count;
        EXPECT_EQ(script_context().global_variables, (std::vector<int64_t>{3, 4})) << count;
        ASSERT_FALSE(log_lines().empty()) << count;
        EXPECT_NE(log_lines().back().find("global variables"), std::string::npos) << log_lines().back();
    }
}

TEST_F(ScriptSavegameTest, TheScriptPartHoldsTheVariablesThenTheTriggersThenTheSimpleTriggersAndComesBack)
{
    read_lists("2\n" + trigger_text(1) + trigger_text(2), "1\n" + simple_trigger_text(3));
    script_context().global_variables = {11, -12};
    // Each timer and state gets a value of its own, so fields written or read in the wrong order
    // cannot cancel out.
    campaign_triggers().get(0).state = Trigger::kDelaying;
    campaign_triggers().get(0).check_timer.start = 0x0102030405060708;
    campaign_triggers().get(1).state = Trigger::kRearming;
    campaign_triggers().get(1).rearm_timer.start = 9;
    campaign_simple_triggers().get(0).timer.start = 77;

    // The expected bytes come from calling the three writers one after another. Equality with the
    // whole then shows both the order and that nothing is put before, between or after the parts.
    core::BinaryFileWriter parts;
    write_global_variables(parts);
    campaign_triggers().save_state(parts);
    campaign_simple_triggers().save_state(parts);
    core::BinaryFileWriter whole;
    write_script_savegame(whole);
    ASSERT_EQ(bytes_of(whole), bytes_of(parts));

    // Another state in between, as a running campaign would have.
    read_lists("2\n" + trigger_text(1) + trigger_text(2), "1\n" + simple_trigger_text(3));
    // Emptied so that the two variables expected below can only come from the file.
    script_context().global_variables.clear();

    core::BinaryFileReader reader;
    open_bytes(reader, bytes_of(whole), "script.sav");
    ASSERT_TRUE(read_script_savegame(reader));
    EXPECT_EQ(script_context().global_variables, (std::vector<int64_t>{11, -12}));
    EXPECT_EQ(campaign_triggers().get(0).state, Trigger::kDelaying);
    EXPECT_EQ(campaign_triggers().get(0).check_timer.start, 0x0102030405060708u);
    EXPECT_EQ(campaign_triggers().get(1).state, Trigger::kRearming);
    EXPECT_EQ(campaign_triggers().get(1).rearm_timer.start, 9u);
    EXPECT_EQ(campaign_simple_triggers().get(0).timer.start, 77u);

    // Cut short, the part reads as failed.
    core::BinaryFileReader short_reader;
    // The four missing bytes belong to the simple triggers, which are written last. The failure
    // must therefore be passed on from the final step, after the earlier parts were read in full.
    open_bytes(short_reader, bytes_of(whole).substr(0, bytes_of(whole).size() - 4), "short.sav");
    EXPECT_FALSE(read_script_savegame(short_reader));
}

}  // namespace

}  // namespace zyn::script
