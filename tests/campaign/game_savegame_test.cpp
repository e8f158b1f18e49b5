// The Game's savegame state block as its parts write it: the Game's own
// values, the script machine's part and the quests in their places, and a Game's state read back into another
// campaign's script machine and records.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/factions/faction.h"
#include "campaign/game.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/quests/quest.h"
#include "campaign/savegame/game_fields_savegame.h"
#include "campaign/savegame/save_game_header.h"
#include "core/files/savegame_fields.h"
#include "core/files/binary_file_reader.h"
#include "core/files/binary_file_writer.h"
#include "core/files/text_file_reader.h"
#include "script/interpreter/script_context.h"
#include "script/loading/script_savegame.h"
#include "script/script_fixture.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "script/triggers/trigger.h"

namespace zyn::campaign {

namespace {

// Writes a Game's state to memory, puts the bytes in a file and reads them back into a second
// Game, comparing what returns. Part of that state is not in the Game at all: the trigger lists,
// the script's global variables and the party templates are program-wide, so a saved and a loaded
// Game share them. Each round trip therefore resets the shared values between the write and the
// read, or the checks would pass on leftovers. The lists must be filled by read_lists before a
// state is written, and they are emptied again after each test.
class GameSavegameTest : public script::ScriptTest {
protected:
    void TearDown() override
    {
        // The campaign's lists and templates are the program's own: leave them empty.
        read_lists(0);
        party_templates().clear();
        script::ScriptTest::TearDown();
    }

    // `count` triggers and as many simple triggers, each tracing its index.
    void read_lists(int32_t count)
    {
        // A count of 0 leaves just the count line in both texts, which is how TearDown empties the
        // two lists.
        std::string triggers = std::to_string(count) + "\n";
        std::string simple_triggers = triggers;
        for (int32_t i = 0; i < count; ++i) {
            // A trigger is three numbers followed by two blocks, the second left empty here, while
            // a simple trigger is one number and one block. The traced index makes each entry
            // distinct.
            triggers += "1 0 0\n" + script::block_text({{script::kTestTrace, {i}}}) + script::block_text({});
            simple_triggers += "1\n" + script::block_text({{script::kTestTrace, {i}}});
        }
        core::TextFileReader reader;
        open_text(reader, triggers);
        script::campaign_triggers().read(reader, "Game");
        core::TextFileReader simple_reader;
        open_text(simple_reader, simple_triggers);
        script::campaign_simple_triggers().read(simple_reader, "Game");
    }

    static std::string bytes_of(const core::BinaryFileWriter& writer)
    {
        // The length is passed on explicitly because the state is binary: a string built from the
        // pointer alone would stop at the first zero byte.
        const core::EngineString& bytes = writer.get_buffer();
        return std::string(bytes.c_str(), static_cast<size_t>(bytes.get_length()));
    }
};

TEST_F(GameSavegameTest, TheStateBlockCarriesTheScriptMachinesPartAndComesBackIntoAnotherGame)
{
    read_lists(2);
    script::script_context().global_variables = {1, -2, 3};
    // The values are set on different entries, 1 of the triggers and 0 of the simple triggers, so
    // a state restored to the wrong index would show.
    script::campaign_triggers().get(1).state = script::Trigger::kRearming;
    script::campaign_triggers().get(1).delay_timer.start = 1234;
    script::campaign_simple_triggers().get(0).timer.start = 99;

    Game saved;
    core::BinaryFileWriter writer;
    saved.write_state(writer);
    // The script machine's part follows the Game's own values directly.
    core::BinaryFileWriter head;
    core::SaveFieldWriter head_io(head);
    SaveLayout layout = current_save_layout();
    transfer_game_opening(head_io, saved, kSaveGameVersion);
    transfer_game_fields(head_io, saved, layout);
    core::BinaryFileWriter parts;
    // This reads the same program-wide lists and variables that write_state has just read, so it
    // must run before they are reset below. Otherwise the bytes could not match.
    script::write_script_savegame(parts);
    write_quests_state(parts, saved.quests);
    // Only the front of the block is compared, since more may follow the quests. A block shorter
    // than the expected bytes fails too, because substr then returns less.
    ASSERT_EQ(bytes_of(writer).substr(0, bytes_of(head).size() + bytes_of(parts).size()),
              bytes_of(head) + bytes_of(parts));

    // Reading the lists again gives the same two entries with fresh state, and the variables are
    // cleared, so whatever is found after the load came from the file.
    read_lists(2);
    script::script_context().global_variables.clear();
    const std::string path = m_home.write_file("state.sav", bytes_of(writer));
    core::BinaryFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    Game loaded;
    ASSERT_TRUE(loaded.read_state(reader));
    EXPECT_EQ(script::script_context().global_variables, (std::vector<int64_t>{1, -2, 3}));
    EXPECT_EQ(script::campaign_triggers().get(1).state, script::Trigger::kRearming);
    EXPECT_EQ(script::campaign_triggers().get(1).delay_timer.start, 1234u);
    EXPECT_EQ(script::campaign_simple_triggers().get(0).timer.start, 99u);
}

// Covers the records beside the script machine's part. Each changed value sits in one of two
// entries, so a value restored to its neighbour is noticed.
TEST_F(GameSavegameTest, TheGamesQuestsFactionsAndTemplatesComeBackIntoAnotherGameOfTheSameModule)
{
    read_lists(0);
    party_templates().resize(2);
    Game saved;
    saved.quests.resize(2);
    saved.factions.resize(2);
    saved.quests[1].status = 0x400;
    saved.quests[1].slots.set(0, 5);
    saved.factions[0].relations[1] = -0.5f;
    saved.factions[1].set_name(core::EngineString("Renamed"));
    party_templates()[1].spawned_count = 3;
    core::BinaryFileWriter writer;
    saved.write_state(writer);

    // The template list is shared by both Games. Without this reset the final check would find the
    // 3 set before the save even if nothing had been read.
    party_templates()[1].spawned_count = 0;
    const std::string path = m_home.write_file("records.sav", bytes_of(writer));
    core::BinaryFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    Game loaded;
    // The second Game gets the same number of quests and factions before the read, as a Game of
    // the same module would have.
    loaded.quests.resize(2);
    loaded.factions.resize(2);
    ASSERT_TRUE(loaded.read_state(reader));
    // Reading must consume exactly what was written. A field skipped at the end would leave bytes
    // over while the values checked below could still be right.
    EXPECT_TRUE(reader.at_end());
    EXPECT_EQ(loaded.quests[1].status, 0x400u);
    EXPECT_EQ(loaded.quests[1].slots.get(0), 5);
    EXPECT_FLOAT_EQ(loaded.factions[0].relations[1], -0.5f);
    EXPECT_EQ(loaded.factions[1].get_name(), "Renamed");
    EXPECT_EQ(party_templates()[1].spawned_count, 3);
}

// Drops just the last byte, the smallest possible cut, so everything before it still reads well
// and the failure can only be noticed at the very end of the block.
TEST_F(GameSavegameTest, AStateBlockCutShortReadsAsFailed)
{
    read_lists(1);
    Game saved;
    core::BinaryFileWriter writer;
    saved.write_state(writer);
    const std::string bytes = bytes_of(writer);
    const std::string path = m_home.write_file("short.sav", bytes.substr(0, bytes.size() - 1));
    core::BinaryFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    Game loaded;
    EXPECT_FALSE(loaded.read_state(reader));
}

}  // namespace

}  // namespace zyn::campaign
