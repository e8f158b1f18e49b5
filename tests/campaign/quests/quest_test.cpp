// Quests as quests.txt gives them and as the savegame keeps them: blanks in
// names and texts, the language's title and text where it has them and the
// quest's own where it has not, the status bits the scripts test, and the
// savegame record in its field order.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/campaign_record_fixture.h"
#include "campaign/quests/quest.h"
#include "core/log/log.h"

namespace zyn::campaign {
namespace {

// Feeds a two-quest text through read_quests and checks the Quest records that result, then
// carries changed records through write_quests_state and read_quests_state. Tests that need filled
// records get them from QuestTest::read_text, while the status test sets bits on a bare Quest. The
// savegame reader is given quests already read from the text, so a load is the module's text first
// and the saved fields second. The expected savegame bytes are put together by hand with the same
// writer class, which pins the layout apart from the code under test.
const char* const kQuestsText = "questsfile version 1\n"
                                "2\n"
                                "qst_escort_caravan Escort_the_caravan 2 Bring_the_merchants_to_Harrowmere_alive.\n"
                                "qst_clear_the_road Clear_the_road 0 Drive_the_bandits_from_the_north_road.\n";

class QuestTest : public CampaignRecordTest {
protected:
    // Runs read_quests through the fixture's read_record_text. The count it reports is kept apart
    // from the returned vector, so a test can check both.
    std::vector<Quest> read_text(const std::string& text)
    {
        std::vector<Quest> quests;
        m_count = read_record_text(text, quests, &read_quests);
        return quests;
    }
    // Result of the latest read_text; each call overwrites it.
    int32_t m_count = 0;
};

TEST_F(QuestTest, TheTextFormReadsIdNameFlagsAndTextWithBlanksForUnderscores)
{
    const std::vector<Quest> quests = read_text(kQuestsText);
    ASSERT_EQ(m_count, 2);
    ASSERT_EQ(quests.size(), 2u);
    EXPECT_EQ(quests[0].string_id, "qst_escort_caravan");
    EXPECT_EQ(quests[0].name, "Escort the caravan");
    // The third word of a quest's line is its flags: 2 here sets the queried flag, the 0 of the
    // second quest leaves it off.
    EXPECT_EQ(quests[0].flags, 2u);
    EXPECT_TRUE(quests[0].has_queried_flag());
    EXPECT_EQ(quests[0].text, "Bring the merchants to Harrowmere alive.");
    EXPECT_EQ(quests[1].string_id, "qst_clear_the_road");
    EXPECT_FALSE(quests[1].has_queried_flag());
    EXPECT_EQ(quests[1].status, 0u);
    // A quest fresh from the text starts at -1 here, not 0; the untouched second quest of the
    // savegame test must come back with the same value.
    EXPECT_EQ(quests[1].progress_b, -1);
}

TEST_F(QuestTest, TheLanguagesTitleAndTextShowWhereItHasThemAndTheQuestsOwnElsewhere)
{
    // The title is looked up under the quest's id and the text under the id with "_text" behind
    // it. Each quest gets just one of the two, so both fallbacks are exercised.
    use_language("qst_escort_caravan|Guard the Spice Caravan\n"
                 "qst_clear_the_road_text|The north road must be safe again.\n");
    const std::vector<Quest> quests = read_text(kQuestsText);
    ASSERT_EQ(quests.size(), 2u);
    struct Case {
        const char* what;
        // Refers into the vector above, which must not be resized while the cases are in use.
        const Quest& quest;
        const char* shown_name;
        const char* shown_text;
    };
    const Case cases[] = {
        {"a title in the language, no text", quests[0], "Guard the Spice Caravan",
         "Bring the merchants to Harrowmere alive."},
        {"a text in the language, no title", quests[1], "Clear the road", "The north road must be safe again."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.quest.get_name(), c.shown_name) << c.what;
        EXPECT_EQ(c.quest.get_text(), c.shown_text) << c.what;
    }
}

TEST_F(QuestTest, TheFiveStatusQueriesEachTestTheirOwnBit)
{
    Quest quest;
    for (int32_t bit = kFirstQuestStatusBit; bit <= kLastQuestStatusBit; ++bit) {
        // Assigned, not or-ed in, so exactly one bit is set in each round.
        quest.status = 1u << bit;
        // Goes one past the range at both ends: a bit number outside it must answer false as well.
        for (int32_t tested = kFirstQuestStatusBit - 1; tested <= kLastQuestStatusBit + 1; ++tested)
            EXPECT_EQ(quest.has_status_bit(tested), tested == bit) << "status bit " << bit << ", tested " << tested;
    }
}

TEST_F(QuestTest, TheSavegameRecordKeepsItsFieldOrderAndComesBackIntoTheModulesQuests)
{
    std::vector<Quest> saved = read_text(kQuestsText);
    ASSERT_EQ(saved.size(), 2u);
    // Bits 8 and 9 together, 0x100 + 0x200.
    saved[0].status = 0x300;
    saved[0].progress_a = 4;
    saved[0].progress_b = 9;
    saved[0].progress_value = 0.75f;
    saved[0].set_script_text(core::EngineString("Three wagons left."));
    // Setting slot 1 alone makes the array two long with slot 0 at zero, hence the 2, 0, 42
    // expected below.
    saved[0].slots.set(1, 42);
    saved[0].string_slots.strings[5] = "Harrowmere";
    saved[0].string_slots.values[5] = 31;
    saved[0].string_slots.tail = 6;
    saved[0].string_slots.flag = true;

    core::BinaryFileWriter writer;
    write_quests_state(writer, saved);
    core::BinaryFileWriter expected;
    expected.write_int(2);
    expected.write_uint(0x300);
    // progress_b comes before progress_a in the record; the distinct values 9 and 4 would show a
    // swap.
    expected.write_int(9);
    expected.write_int(4);
    expected.write_float(0.75f);
    expected.write_token(core::EngineString("Escort the caravan"));
    expected.write_token(core::EngineString("Bring the merchants to Harrowmere alive."));
    expected.write_token(core::EngineString("Three wagons left."));
    write_string_slots(expected, 5, "Harrowmere", 31, 6, true);
    expected.write_int(2);
    expected.write_int64(0);
    expected.write_int64(42);
    const std::string bytes = bytes_of(writer);
    // Only the front is compared, because the second quest's record follows in the same bytes.
    EXPECT_EQ(bytes.substr(0, bytes_of(expected).size()), bytes_of(expected)) << "the first quest's fields in order";

    std::vector<Quest> loaded = read_text(kQuestsText);
    core::BinaryFileReader reader;
    open_bytes(reader, bytes);
    ASSERT_TRUE(read_quests_state(reader, loaded));
    EXPECT_TRUE(reader.at_end());
    EXPECT_EQ(loaded[0].status, 0x300u);
    EXPECT_EQ(loaded[0].progress_a, 4);
    EXPECT_EQ(loaded[0].progress_b, 9);
    EXPECT_FLOAT_EQ(loaded[0].progress_value, 0.75f);
    EXPECT_EQ(loaded[0].script_text, "Three wagons left.");
    EXPECT_EQ(loaded[0].slots.get(1), 42);
    EXPECT_EQ(loaded[0].string_slots.strings[5], "Harrowmere");
    EXPECT_EQ(loaded[0].string_slots.values[5], 31);
    EXPECT_EQ(loaded[0].string_slots.tail, 6);
    EXPECT_TRUE(loaded[0].string_slots.flag);
    EXPECT_EQ(loaded[1].progress_b, -1);
    // Saving what was loaded covers the fields not compared one by one above, those of the second
    // quest included.
    core::BinaryFileWriter again;
    write_quests_state(again, loaded);
    EXPECT_EQ(bytes_of(again), bytes);
}

TEST_F(QuestTest, ASavegameWithMoreQuestsThanTheModuleIsRefused)
{
    std::vector<Quest> module_quests = read_text(kQuestsText);
    core::BinaryFileWriter writer;
    // The count of 3 stands against the two quests of kQuestsText, with no record behind it.
    writer.write_int(3);
    core::BinaryFileReader reader;
    open_bytes(reader, bytes_of(writer));
    EXPECT_FALSE(read_quests_state(reader, module_quests));
}

}  // namespace
}  // namespace zyn::campaign
