// A party's stored forms: parties.txt read through the module loader's
// reader, and savegame records of older versions that each consume exactly
// their own bytes, the newest written and read back byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "campaign/parties/parties_file.h"
#include "campaign/parties/party_fixture.h"
#include "campaign/parties/party_table.h"
#include "core/files/binary_file_reader.h"
#include "core/files/binary_file_writer.h"

namespace zyn::campaign {
namespace {

// Three parties in slots 13..15 of one block: a bandit party, a town and
// the main party with two member stacks and a prisoner stack.
const char* const kPartiesText =
    "partiesfile version 1\n"
    "16 3\n"
    "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n"
    "1 13 2 p_bandits Forest_Bandits 251658240 0 3 3 2 0 4 1 -1 5.5 6.5 0.0 0.0 -20.25 14.0 0.5 1 5 12 0 0 1.5\n"
    "1 14 1 p_town_1 Town_of_Vel 1031 0 0 1 0 0 0 0 -1 0.0 0.0 0.0 0.0 30.0 -40.0 2.0 0 0.0\n"
    "1 15 0 p_main_party Main_Party 256 7 1 0 0 0 0 0 -1 0.0 0.0 0.0 0.0 10.5 -3.25 1.0 3 0 1 0 0 2 10 3 0 6 2 0 1 "
    "-0.75\n";

// Both stored forms are tested through real files under m_home: the text goes to load_parties by
// path, the savegame record to a BinaryFileReader opened on a path. Nothing is parsed straight
// from memory.
class PartyRecordTest : public PartyTest {
protected:
    [[nodiscard]] bool load_text(const std::string& text, PartyTable& table)
    {
        return load_parties(m_home.write_file("parties.txt", text).c_str(), table);
    }

    // The length is passed along with the pointer because a binary record holds zero bytes. Built
    // from the pointer alone, the string would end at the first of them and two different records
    // could compare equal.
    static std::string bytes_of(const core::BinaryFileWriter& writer)
    {
        return std::string(writer.get_buffer().c_str(), static_cast<size_t>(writer.get_buffer().get_length()));
    }
};

TEST_F(PartyRecordTest, PartiesTxtFillsTheTableWithItsRecords)
{
    PartyTable table;
    ASSERT_TRUE(load_text(kPartiesText, table));
    EXPECT_EQ(table.ids_issued(), 3);
    // Id and slot run opposite ways here: the line "1 15 0" puts party 0 into slot 15, and "1 13
    // 2" puts party 2 into slot 13. A reader that took the two numbers in the wrong order would
    // fail on these lookups.
    EXPECT_EQ(table.find_index(0), 15);
    EXPECT_EQ(table.find_index(1), 14);
    EXPECT_EQ(table.find_index(2), 13);

    const Party& main = *table.find_party(0);
    EXPECT_STREQ(main.string_id.c_str(), "p_main_party");
    EXPECT_STREQ(main.name.c_str(), "Main Party") << "'_' stands for a blank";
    EXPECT_EQ(main.flags, 256u);
    EXPECT_EQ(main.menu, 7);
    EXPECT_EQ(main.party_template, 1);
    EXPECT_EQ(main.current_target, -1);
    EXPECT_FLOAT_EQ(main.position.x, 10.5f);
    EXPECT_FLOAT_EQ(main.position.y, -3.25f);
    EXPECT_FLOAT_EQ(main.position.z, 1.0f);
    EXPECT_FLOAT_EQ(main.bearing, -0.75f);
    ASSERT_EQ(main.stack_count, 3);
    // The storage holds kMinStackStorage entries although the file gives three stacks, so
    // stack_count, not stacks.size(), tells how many are in use.
    EXPECT_EQ(main.stacks.size(), static_cast<size_t>(kMinStackStorage));
    // Each stack is four numbers: troop, count, wounded and flags. "2 10 3 0" is the second stack,
    // ten recruits with three wounded, and the closing 1 of "6 2 0 1" makes the third one
    // prisoners.
    EXPECT_EQ(main.get_stack(1).troop, kRecruit);
    EXPECT_EQ(main.get_stack(1).count, 10);
    EXPECT_EQ(main.get_stack(1).wounded, 3);
    EXPECT_TRUE(main.get_stack(2).is_prisoner());
    // The flags value 256 leaves bits 24..27 clear, so the attraction derived from them is zero.
    EXPECT_FLOAT_EQ(main.bandit_attraction, 0.0f);

    const Party& town = *table.find_party(1);
    EXPECT_TRUE(town.is_static());
    // The flags value 1031 is 0x407: the icon 7 sits in the low bits, next to the separate bit
    // 0x400.
    EXPECT_EQ(town.get_icon(), 7);
    EXPECT_EQ(town.faction, 1);
    EXPECT_EQ(town.stack_count, 0);

    const Party& bandits = *table.find_party(2);
    EXPECT_EQ(bandits.flags, 0x0F000000u);
    EXPECT_FLOAT_EQ(bandits.bandit_attraction, 0.5f) << "bits 24..27 as fifteen thirtieths";
    EXPECT_EQ(bandits.faction, 3);
    EXPECT_EQ(bandits.personality, 2u);
    EXPECT_EQ(bandits.current_behaviour, 4);
    EXPECT_EQ(bandits.ai_object, 1);
    EXPECT_FLOAT_EQ(bandits.ai_target_point.x, 5.5f);
    EXPECT_FLOAT_EQ(bandits.ai_target_point.y, 6.5f);
    EXPECT_EQ(bandits.get_stack(0).troop, 5);
    EXPECT_EQ(bandits.get_stack(0).count, 12);
    // Loading has to move the id counter too: ids 0..2 are taken by the file, so the next party
    // made gets 3 and cannot collide with a loaded one.
    EXPECT_EQ(table.create_party(), 3);
}

TEST_F(PartyRecordTest, ARecordOfMoreThan512StacksIsRefusedByFileAndParty)
{
    // The text ends right after the count of 600, with no stack data behind it. The log line
    // expected below shows that the count itself is refused, before a stack is read.
    const std::string text = "partiesfile version 1\n16 1\n" + std::string(15 * 2, ' ') +
                             "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                             "1 15 0 p_huge Huge_Host 0 0 0 0 0 0 0 0 -1 0.0 0.0 0.0 0.0 0.0 0.0 0.0 600\n";
    PartyTable table;
    EXPECT_FALSE(load_text(text, table));
    EXPECT_TRUE(logged("parties.txt, party 0 'p_huge': 600 stacks, outside 0..512"));
}

// A savegame record as a game of `version` wrote it, field by field, then a
// marker the reader must reach exactly.
constexpr int32_t kMarker = 0x5A5A5A5A;

// The version changes the layout in three places only: soft scaling, the third icon with its four
// floats, and the player-like target. The order of the writes is the format, so a new field has to
// go exactly where Party::read takes it.
std::string savegame_record(int32_t version)
{
    core::BinaryFileWriter w;
    w.write_token("p_lord");
    w.write_token("Lord Edric");
    w.write_uint64(0x0000001200004400ull);
    for (const int32_t value : {3, 4, 2, 0x35, 6, 7, 8, 9})
        w.write_int(value);
    for (const float value : {1.0f, 2.0f, 3.0f, 4.0f, 50.0f, 60.0f, 0.5f})
        w.write_float(value);
    w.write_int(2);
    // Two stacks of four integers each, laid out as in parties.txt; the 5 is the wounded count of
    // the second stack.
    for (const int32_t value : {kHero, 1, 0, 0, kRecruit, 14, 5, 0})
        w.write_int(value);
    w.write_float(1.25f);
    w.write_bool(true);
    w.write_token("the lord's words");
    for (const float value : {0.9f, 0.0f, 0.0f, 12.0f, 1.5f, 0.75f})
        w.write_float(value);
    w.write_int(1);
    w.write_float(0.2f);
    // Versions 900..999 and 1020 upward carry the field, so 950 has it, 1010 lacks it and 1100 has
    // it again.
    if ((version >= 900 && version < 1000) || version >= 1020)
        w.write_int(33);
    w.write_uint64(123456789ull);
    w.write_int(11);
    if (version > 1136) {
        w.write_int(12);
        for (const float value : {0.1f, 0.2f, 0.3f, 0.4f})
            w.write_float(value);
    }
    if (version > 1160)
        w.write_int(1);
    w.write_int(-1);
    w.write_bool(false);
    // Each list is stored as an unsigned count followed by that many values: 2 then 5 and 6 for
    // the attached parties, 1 then 9 for the particle systems.
    w.write_uint(2);
    w.write_int(5);
    w.write_int(6);
    w.write_uint(1);
    w.write_int(9);
    // Only slot 4 has a text, and its value is 4 * 10 = 40, so a reader that is off by one slot is
    // noticed. The party keeps a single tail, so the 77 must be the same in each round for the
    // record to be written back unchanged.
    for (int32_t i = 0; i < script::StringSlots::kCount; ++i) {
        w.write_token(i == 4 ? "fourth" : "");
        w.write_int(i * 10);
        w.write_int(77);
        w.write_bool(true);
    }
    w.write_uint(3);
    for (const int64_t value : {int64_t{1}, int64_t{-2}, int64_t{3}})
        w.write_int64(value);
    w.write_int(kMarker);
    return std::string(w.get_buffer().c_str(), static_cast<size_t>(w.get_buffer().get_length()));
}

TEST_F(PartyRecordTest, EachSavegameVersionConsumesExactlyItsBytes)
{
    struct Case {
        int32_t version;
        int32_t soft_scaling;
        int32_t third_icon;
        int32_t player_like_target;
    };
    // 1137 is the first version with a third icon and is still too old for a player-like target;
    // 1174 has both. A field that a version lacks must read as 0.
    const Case cases[] = {
        {1100, 33, 0, 0},  // no third icon, no player-like target
        {950, 33, 0, 0},   // soft scaling in the old range
        {1010, 0, 0, 0},   // between the ranges: no soft scaling
        {1137, 33, 12, 0}, {1174, 33, 12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        core::BinaryFileReader reader;
        ASSERT_TRUE(reader.open(m_home.write_file("record.sav", savegame_record(c.version)).c_str()));
        Party party;
        ASSERT_TRUE(party.read(reader, c.version));
        // Starting from 0 keeps a failed read from passing as the marker. A record read one field
        // short or long would also put other bytes here, or leave some over for the at_end check.
        int32_t marker = 0;
        reader.read_int(marker);
        EXPECT_EQ(marker, kMarker);
        EXPECT_TRUE(reader.at_end());
        EXPECT_EQ(party.soft_scaling, c.soft_scaling);
        EXPECT_EQ(party.third_icon, c.third_icon);
        EXPECT_EQ(party.player_like_target, c.player_like_target);
        EXPECT_STREQ(party.name.c_str(), "Lord Edric");
        EXPECT_EQ(party.personality, 0x35u);
        EXPECT_EQ(party.get_stack(1).wounded, 5);
        EXPECT_TRUE(party.custom_name);
        EXPECT_STREQ(party.extra_text.c_str(), "the lord's words");
        EXPECT_FLOAT_EQ(party.patrol_divisor, 12.0f);
        EXPECT_EQ(party.avoid_player_timer.start, 123456789u);
        EXPECT_EQ(party.second_icon, 11);
        EXPECT_EQ(party.attached_parties, (std::vector<int32_t>{5, 6}));
        EXPECT_EQ(party.particle_systems, (std::vector<int32_t>{9}));
        EXPECT_TRUE(party.particle_systems_dirty);
        EXPECT_STREQ(party.string_slots.strings[4].c_str(), "fourth");
        EXPECT_EQ(party.string_slots.values[4], 40);
        EXPECT_EQ(party.string_slots.tail, 77);
        EXPECT_EQ(party.slots, (std::vector<int64_t>{1, -2, 3}));
    }
}

TEST_F(PartyRecordTest, TheNewestRecordIsWrittenAsTheNewestVersionReadsIt)
{
    core::BinaryFileReader reader;
    ASSERT_TRUE(reader.open(m_home.write_file("record.sav", savegame_record(1174)).c_str()));
    Party party;
    ASSERT_TRUE(party.read(reader, 1174));
    core::BinaryFileWriter writer;
    // write takes no version: it produces the newest layout only, which is why the record it is
    // compared with is built for 1174.
    party.write(writer);
    // The expected record ends with the marker, which is not part of the party, so it has to be
    // added by hand before the two are compared.
    writer.write_int(kMarker);
    const std::string written = bytes_of(writer);
    std::string expected = savegame_record(1174);
    // The reserved pair is written as zeros whatever was read.
    EXPECT_EQ(written, expected);
}

TEST_F(PartyRecordTest, ACutSavegameRecordIsRefused)
{
    const std::string whole = savegame_record(1174);
    // The last cut takes the four marker bytes and the final four bytes of the last 64-bit slot.
    // Removing the marker alone would leave a complete party record, which read would have no
    // reason to refuse.
    for (const size_t cut : {size_t{10}, whole.size() / 2, whole.size() - 8}) {
        SCOPED_TRACE(cut);
        clear_log();
        core::BinaryFileReader reader;
        ASSERT_TRUE(reader.open(m_home.write_file("record.sav", whole.substr(0, cut)).c_str()));
        Party party;
        EXPECT_FALSE(party.read(reader, 1174));
    }
}

}  // namespace
}  // namespace zyn::campaign
