// Factions as factions.txt gives them and as the savegame keeps them: the
// relations the file's count asks for, colours always opaque, the ranks,
// names that a script gave winning over the language's, and the savegame
// record in its field order.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/campaign_record_fixture.h"
#include "campaign/factions/faction.h"
#include "core/log/log.h"

namespace zyn::campaign {
namespace {

// Three factions, each with relations to all three; colours given without
// an alpha byte, with a half alpha and with a full one.
const char* const kFactionsText =
    "factionsfile version 1\n"
    "3\n"
    "fac_commoners Commoners 0 11154210 0.0 0.5 -0.25 0\n"
    "fac_kingdom_of_vell Kingdom_of_Vell 4 2164260863 0.5 1.0 -0.75 2 Squire Knight_Banneret\n"
    "fac_outlaws Outlaws 16 4278190335 -0.25 -0.75 1.0 1 Cutthroat\n";

// Reads factions from small texts, changes them, and sends them through the savegame writer and
// reader to compare fields and raw bytes. The text reader builds the factions from nothing, while
// the savegame reader works on factions already read from the module text, so the savegame tests
// call read_text first. The refusal tests feed counts that are too large or negative, or a file
// cut short, and look at the returned value.
class FactionTest : public CampaignRecordTest {
protected:
    // Starts from an empty vector each time and returns it by value, so a test can hold several
    // independent sets, such as the saved and the loaded one.
    std::vector<Faction> read_text(const std::string& text)
    {
        std::vector<Faction> factions;
        m_count = read_record_text(text, factions, &read_factions);
        return factions;
    }
    // What the last read_text call got back from the reader: the number of factions, or -1 when
    // the file was refused. It is kept apart from the vector so that a test can check both.
    int32_t m_count = 0;
};

TEST_F(FactionTest, TheTextFormReadsEveryFactionWithOneRelationPerFactionAndItsRanks)
{
    const std::vector<Faction> factions = read_text(kFactionsText);
    ASSERT_EQ(m_count, 3);
    ASSERT_EQ(factions.size(), 3u);
    struct Case {
        const char* id;
        const char* name;
        uint32_t flags;
        uint32_t colour;
        std::vector<float> relations;
        std::vector<std::string> ranks;
    };
    // The text gives colours in decimal: 11154210 is 0x00AA3322 and 2164260863 is 0x80FFFFFF, and
    // both must come out with 0xFF on top. Underscores turn into spaces in a faction's name but
    // stay in its ranks.
    const Case cases[] = {
        {"fac_commoners", "Commoners", 0, 0xFFAA3322u, {0.0f, 0.5f, -0.25f}, {}},
        {"fac_kingdom_of_vell", "Kingdom of Vell", 4, 0xFFFFFFFFu, {0.5f, 1.0f, -0.75f}, {"Squire", "Knight_Banneret"}},
        {"fac_outlaws", "Outlaws", 16, 0xFF0000FFu, {-0.25f, -0.75f, 1.0f}, {"Cutthroat"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Faction& faction = factions[i];
        EXPECT_EQ(faction.string_id, c.id) << i;
        EXPECT_EQ(faction.name, c.name) << i;
        EXPECT_EQ(faction.flags, c.flags) << c.id;
        EXPECT_EQ(faction.get_colour(), c.colour) << c.id << ": the alpha byte is always opaque";
        for (size_t r = 0; r < c.relations.size(); ++r)
            EXPECT_FLOAT_EQ(faction.relations[r], c.relations[r]) << c.id << " to " << r;
        // The file has three factions, so three relations are read per line. Reading a fourth
        // would swallow the rank count and shift everything after it.
        EXPECT_FLOAT_EQ(faction.relations[3], 0.0f) << c.id << ": no relation beyond the module's factions";
        EXPECT_EQ(faction.rank_count, static_cast<int32_t>(c.ranks.size())) << c.id;
        ASSERT_EQ(faction.ranks.size(), c.ranks.size()) << c.id;
        for (size_t r = 0; r < c.ranks.size(); ++r)
            EXPECT_EQ(faction.ranks[r], c.ranks[r].c_str()) << c.id;
        EXPECT_FLOAT_EQ(faction.factor, 1.0f);
        EXPECT_EQ(faction.custom_name, 0);
    }
}

TEST_F(FactionTest, AFileWithMoreFactionsThanARelationsRowHoldsIsRefusedByName)
{
    // The text ends after the count, so the refusal has to come from the number 129 itself, before
    // a single faction is read.
    const std::vector<Faction> factions = read_text("factionsfile version 1\n129\n");
    EXPECT_EQ(m_count, -1);
    EXPECT_TRUE(factions.empty());
    EXPECT_TRUE(logged("WARNING: module_1.txt: 129 factions, at most 128 can be kept; the file is refused"));
}

TEST_F(FactionTest, ANegativeRankCountReadsNoRanksAndTheNextFactionStillReads)
{
    // With two factions, each line has two relations after the colour, so -3 stands where the rank
    // count belongs. The second faction reads correctly only if nothing is skipped after the -3.
    const std::vector<Faction> factions = read_text(
        "factionsfile version 1\n2\nfac_a A 0 0 0 0 -3\nfac_b B 0 255 0 0 1 Rank\n");
    ASSERT_EQ(factions.size(), 2u);
    EXPECT_EQ(factions[0].rank_count, 0);
    EXPECT_TRUE(factions[0].ranks.empty());
    EXPECT_EQ(factions[1].string_id, "fac_b");
    EXPECT_EQ(factions[1].get_colour(), 0xFF0000FFu);
    EXPECT_TRUE(logged("WARNING: module_1.txt, faction 0 'fac_a': rank count -3 is negative; read as none"));
}

TEST_F(FactionTest, SettingAColourKeepsItOpaque)
{
    Faction faction;
    faction.set_colour(0x00123456u);
    EXPECT_EQ(faction.get_colour(), 0xFF123456u);
    // The given alpha 0x7F is replaced, not merged or kept.
    faction.set_colour(0x7F654321u);
    EXPECT_EQ(faction.get_colour(), 0xFF654321u);
}

TEST_F(FactionTest, TheLanguagesNameShowsUntilAScriptNamesTheFaction)
{
    use_language("fac_outlaws|The Brotherhood\n");
    std::vector<Faction> factions = read_text(kFactionsText);
    ASSERT_EQ(factions.size(), 3u);
    EXPECT_EQ(factions[0].get_name(), "Commoners") << "no text in the language: the stored name";
    EXPECT_EQ(factions[2].get_name(), "The Brotherhood");
    // Naming the faction also sets custom_name, which makes get_name return the stored name
    // although the language still has a line for fac_outlaws.
    factions[2].set_name(core::EngineString("Free Company"));
    EXPECT_EQ(factions[2].custom_name, 1);
    EXPECT_EQ(factions[2].get_name(), "Free Company") << "the script's name wins over the language's";
}

TEST_F(FactionTest, TheSavegameRecordKeepsItsFieldOrderAndComesBackIntoTheModulesFactions)
{
    std::vector<Faction> saved = read_text(kFactionsText);
    ASSERT_EQ(saved.size(), 3u);
    // Setting slots 0 and 2 on an empty set grows it to three, and the untouched slot 1 is saved
    // as 0. That gives the count 3 and the values 7, 0, -1 in the record below.
    saved[1].slots.set(0, 7);
    saved[1].slots.set(2, -1);
    saved[1].relations[2] = -0.5f;
    saved[1].set_name(core::EngineString("Vell Free"));
    // Given with alpha 0, yet the record below expects 0xFF102030, because the setter has already
    // made it opaque.
    saved[1].set_colour(0x00102030u);
    saved[1].string_slots.strings[3] = "Vell's banner";
    saved[1].string_slots.values[3] = 12;
    saved[1].string_slots.flag = true;

    core::BinaryFileWriter writer;
    write_factions_state(writer, saved);
    // The second faction's record, written field by field in the savegame's order.
    core::BinaryFileWriter second;
    // Slot values take 64 bits each but their count 32, so widths matter here as much as order.
    second.write_int(3);  // its slot values
    second.write_int64(7);
    second.write_int64(0);
    second.write_int64(-1);
    for (float relation : {0.5f, 1.0f, -0.5f})
        second.write_float(relation);
    second.write_token(core::EngineString("Vell Free"));
    second.write_uint8(1);
    second.write_uint(0xFF102030u);
    second.write_int(0);
    write_string_slots(second, 3, "Vell's banner", 12, -1, true);  // a faction's tail starts at -1
    const std::string bytes = bytes_of(writer);
    // The record is searched for inside the whole output because the faction count and the first
    // faction's record come before it.
    EXPECT_NE(bytes.find(bytes_of(second)), std::string::npos) << "the record's fields in their order";

    // The record written above holds no id, flags or ranks, so loading starts from the module's
    // factions and lays the saved state over them.
    std::vector<Faction> loaded = read_text(kFactionsText);
    core::BinaryFileReader reader;
    open_bytes(reader, bytes);
    ASSERT_TRUE(read_factions_state(reader, loaded));
    // Catches a field that is written but not read back, which would leave bytes over.
    EXPECT_TRUE(reader.at_end());
    EXPECT_EQ(loaded[1].slots.size(), 3);
    EXPECT_EQ(loaded[1].slots.get(0), 7);
    EXPECT_EQ(loaded[1].slots.get(2), -1);
    EXPECT_FLOAT_EQ(loaded[1].relations[2], -0.5f);
    EXPECT_EQ(loaded[1].get_name(), "Vell Free");
    EXPECT_EQ(loaded[1].custom_name, 1);
    EXPECT_EQ(loaded[1].get_colour(), 0xFF102030u);
    EXPECT_EQ(loaded[1].string_slots.strings[3], "Vell's banner");
    EXPECT_EQ(loaded[1].string_slots.values[3], 12);
    EXPECT_EQ(loaded[1].string_slots.tail, -1);
    EXPECT_TRUE(loaded[1].string_slots.flag);
    // The neighbours were not changed before saving, so they show whether the middle record's data
    // has spilled into the one before or after it.
    EXPECT_FALSE(loaded[0].string_slots.flag);
    EXPECT_EQ(loaded[0].slots.size(), 0);
    EXPECT_EQ(loaded[2].name, "Outlaws");

    core::BinaryFileWriter again;
    // A second save compares every written byte, including fields that have no expectation of
    // their own above.
    write_factions_state(again, loaded);
    EXPECT_EQ(bytes_of(again), bytes) << "what was read writes the same bytes";
}

TEST_F(FactionTest, ASavegameCutShortOrWithANegativeSlotCountIsRefused)
{
    std::vector<Faction> saved = read_text(kFactionsText);
    core::BinaryFileWriter writer;
    write_factions_state(writer, saved);
    const std::string bytes = bytes_of(writer);
    core::BinaryFileReader reader;
    // Just one byte is missing, so the reader must notice a failure in the very last field and not
    // only in the counts.
    open_bytes(reader, bytes.substr(0, bytes.size() - 1));
    EXPECT_FALSE(read_factions_state(reader, saved));

    core::BinaryFileWriter negative;
    // One faction is within the module's three, so the count passes, and the next number is that
    // faction's slot count, -2.
    negative.write_int(1);
    negative.write_int(-2);
    core::BinaryFileReader negative_reader;
    open_bytes(negative_reader, bytes_of(negative));
    EXPECT_FALSE(read_factions_state(negative_reader, saved));
}

TEST_F(FactionTest, ASavegameWithMoreFactionsThanTheModuleIsRefused)
{
    std::vector<Faction> module_factions = read_text(kFactionsText);
    core::BinaryFileWriter writer;
    // The module has three factions, so a count of 4 has no place for its last record. No records
    // follow the count.
    writer.write_int(4);
    core::BinaryFileReader reader;
    open_bytes(reader, bytes_of(writer));
    EXPECT_FALSE(read_factions_state(reader, module_factions));
}

}  // namespace
}  // namespace zyn::campaign
