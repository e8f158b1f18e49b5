// The party table: ids handed out 0, 1, 2, ... from slots 15, 14, ...,
// never reused; a table with removed parties written, read into a fresh
// table and written again gives the same bytes with every id in its slot;
// removal after a load finds ids that sit away from their own entry; a
// full table refuses a new party.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/parties/party_fixture.h"
#include "campaign/parties/party_table.h"
#include "core/files/binary_file_reader.h"
#include "core/files/binary_file_writer.h"

namespace zyn::campaign {
namespace {

constexpr int32_t kSavegameVersion = 1174;

class PartyTableTest : public PartyTest {
protected:
    static std::string bytes_of(const PartyTable& table)
    {
        core::BinaryFileWriter writer;
        table.write(writer);
        const core::EngineString& bytes = writer.get_buffer();
        return std::string(bytes.c_str(), static_cast<size_t>(bytes.get_length()));
    }

    // A fresh table read from `bytes`; false when the read refused them.
    [[nodiscard]] bool read_into(PartyTable& table, const std::string& bytes, bool& consumed_all)
    {
        core::BinaryFileReader reader;
        if (!reader.open(m_home.write_file("parties.sav", bytes).c_str()))
            return false;
        const bool read = table.read(reader, kSavegameVersion);
        consumed_all = reader.at_end();
        return read;
    }

    static std::vector<int32_t> ids_in_order(const PartyTable& table)
    {
        std::vector<int32_t> ids;
        for (int32_t id = table.first_id(); id < table.ids_issued(); table.next_id(id))
            ids.push_back(id);
        return ids;
    }
};

TEST_F(PartyTableTest, TheFirstPartiesTakeIdsFromZeroAndSlotsFromFifteenDown)
{
    PartyTable table;
    EXPECT_EQ(table.first_id(), table.ids_issued()) << "no party: the end at once";
    EXPECT_EQ(table.create_party(), 0);
    EXPECT_EQ(table.find_index(0), 15);
    EXPECT_EQ(table.create_party(), 1);
    EXPECT_EQ(table.find_index(1), 14);
    EXPECT_EQ(ids_in_order(table), (std::vector<int32_t>{1, 0})) << "slot order, not id order";

    table.remove(0);
    table.remove(1);
    EXPECT_EQ(table.find_index(0), -1);
    EXPECT_EQ(table.first_id(), 2);
    EXPECT_EQ(table.create_party(), 2) << "an id is never issued twice";
    EXPECT_EQ(table.find_index(-5), -1);
}

TEST_F(PartyTableTest, FortyPartiesWithFifteenRemovedComeBackByteForByte)
{
    PartyTable table;
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t id = table.create_party();
        Party& party = *table.find_party(id);
        party.reset();
        party.string_id = ("p_party_" + std::to_string(id)).c_str();
        party.set_name(("Party " + std::to_string(id)).c_str());
        party.position = core::Vec3{static_cast<float>(id), -2.5f * static_cast<float>(id), 0.25f};
        party.flags = static_cast<uint64_t>(id) << 32 | kPartyStatic;
        EXPECT_GE(party.add_members(kRecruit, id + 1, 0, id % 3, true), 0);
        party.slots = {id, -id};
        party.string_slots.strings[3] = "slot text";
    }
    const std::vector<int32_t> removed = {0, 2, 5, 7, 11, 13, 17, 19, 23, 29, 31, 33, 36, 37, 39};
    for (const int32_t id : removed) {
        table.find_party(id)->live = kPartyRemoved;
    }
    table.purge_removed();
    EXPECT_EQ(table.entry_count(), 25);
    const std::string written = bytes_of(table);

    PartyTable loaded;
    bool consumed_all = false;
    ASSERT_TRUE(read_into(loaded, written, consumed_all));
    EXPECT_TRUE(consumed_all);
    EXPECT_EQ(bytes_of(loaded), written);
    EXPECT_EQ(ids_in_order(loaded), ids_in_order(table));
    EXPECT_EQ(loaded.ids_issued(), 40);
    EXPECT_EQ(loaded.slot_count(), table.slot_count());
    for (int32_t id = 0; id < 40; ++id)
        EXPECT_EQ(loaded.find_index(id), table.find_index(id)) << "party " << id;
    for (const int32_t id : removed)
        EXPECT_EQ(loaded.find_index(id), -1) << "removed party " << id;
    const Party& twelve = *loaded.find_party(12);
    EXPECT_EQ(twelve.id, 12);
    EXPECT_STREQ(twelve.get_name().c_str(), "Party 12");
    EXPECT_EQ(twelve.get_stack(0).count, 13);
    EXPECT_EQ(twelve.get_stack(0).wounded, 0);
    EXPECT_EQ(twelve.slots, (std::vector<int64_t>{12, -12}));
    EXPECT_EQ(loaded.create_party(), 40) << "ids go on from the stored count";
}

TEST_F(PartyTableTest, RemovalAfterALoadFindsAnIdAwayFromItsOwnEntry)
{
    // Ids 1 and 10,008 share entry 1. Created in that order, 10,008 takes a
    // lower slot than 1, so the load inserts it first and 1 goes elsewhere.
    PartyTable table;
    EXPECT_EQ(table.create_party(), 0);
    EXPECT_EQ(table.create_party(), 1);
    for (int32_t id = 2; id <= PartyTable::kEntryCount; ++id) {
        ASSERT_EQ(table.create_party(), id);
        table.remove(id);
    }
    const int32_t late = table.create_party();
    ASSERT_EQ(late, PartyTable::kEntryCount + 1);
    ASSERT_LT(table.find_index(late), table.find_index(1));

    PartyTable loaded;
    bool consumed_all = false;
    ASSERT_TRUE(read_into(loaded, bytes_of(table), consumed_all));
    const int32_t slot_of_one = loaded.find_index(1);
    ASSERT_EQ(slot_of_one, table.find_index(1));
    loaded.remove(1);
    EXPECT_EQ(loaded.find_index(1), -1) << "the removed party is no longer found";
    EXPECT_EQ(loaded.entry_count(), 2);
    EXPECT_EQ(loaded.find_index(late), table.find_index(late));
    const int32_t next = loaded.create_party();
    EXPECT_EQ(loaded.find_index(next), slot_of_one) << "the freed slot holds the next party alone";
    EXPECT_EQ(loaded.find_index(1), -1);
}

TEST_F(PartyTableTest, AFullTableRefusesANewParty)
{
    PartyTable table;
    for (int32_t id = 0; id < PartyTable::kEntryCount; ++id)
        ASSERT_EQ(table.create_party(), id);
    clear_log();
    EXPECT_EQ(table.create_party(), -1);
    EXPECT_EQ(table.ids_issued(), PartyTable::kEntryCount);
    EXPECT_TRUE(logged("Unable to create a party: the party table holds its most, 10007 parties"));
    // The next id probes from entry 0 in steps of 79: entry 5000 lies 1,330
    // steps on, beyond a lookup's 1,000, so a party put there could never be
    // found again; entry 790 lies 10 steps on.
    table.remove(5000);
    clear_log();
    EXPECT_EQ(table.create_party(), -1) << "no free entry within a lookup's reach";
    EXPECT_TRUE(logged("Unable to create party 10007: the party table has no free entry within a lookup's reach"));
    EXPECT_EQ(table.ids_issued(), PartyTable::kEntryCount) << "a refused party takes no id";
    table.remove(790);
    EXPECT_EQ(table.create_party(), PartyTable::kEntryCount) << "a removal within reach makes room again";
    EXPECT_GE(table.find_index(PartyTable::kEntryCount), 0) << "and the new party is found";
}

TEST_F(PartyTableTest, ADamagedTableIsRefused)
{
    auto ints = [](std::initializer_list<int32_t> values) {
        core::BinaryFileWriter writer;
        for (const int32_t value : values)
            writer.write_int(value);
        return std::string(writer.get_buffer().c_str(), static_cast<size_t>(writer.get_buffer().get_length()));
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    // Sixteen slots' worth of bytes after the damage, so that the table's
    // own checks, not the stream's length, meet it.
    const std::string rest = ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const Case cases[] = {
        {"a negative slot count", ints({-16, 0}), "party table of -16 slots and 0 ids"},
        {"more slots than the table can need", ints({PartyTable::kMaxSlots + 16, 0}), "party table of 10032 slots"},
        {"a live flag of 2", ints({16, 1, 2, 0, 0}) + rest, "party table slot 0: live flag 2, slot 0, id 0"},
        {"a slot stored elsewhere", ints({16, 1, 1, 4, 0}) + rest, "party table slot 0: live flag 1, slot 4, id 0"},
        {"an id not issued", ints({16, 1, 1, 0, 1}) + rest,
         "party table slot 0: live flag 1, slot 0, id 1 (of 1 issued)"},
        {"a table cut short", ints({16, 1, 0, 0}), "party table of 16 slots, more than the rest of the file holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_log();
        PartyTable table;
        bool consumed_all = false;
        EXPECT_FALSE(read_into(table, c.bytes, consumed_all));
        EXPECT_TRUE(logged(c.logged));
    }
}

TEST_F(PartyTableTest, ARepeatedIdIsRefused)
{
    PartyTable table;
    ASSERT_GE(table.create_party(), 0);
    ASSERT_GE(table.create_party(), 0);
    std::string bytes = bytes_of(table);
    // Slots 0..13 are free (one i32 each); slots 14 (id 1) and 15 (id 0)
    // each hold three i32 and a party record of the same size. Make slot
    // 15 claim id 1 as well.
    const size_t record_size = (bytes.size() - 8 - 14 * 4 - 2 * 12) / 2;
    const size_t id_of_slot_15 = bytes.size() - record_size - 4;
    ASSERT_EQ(bytes[id_of_slot_15], 0);
    bytes[id_of_slot_15] = 1;
    PartyTable loaded;
    bool consumed_all = false;
    EXPECT_FALSE(read_into(loaded, bytes, consumed_all));
    EXPECT_TRUE(logged("party table slot 15: id 1 is already in the table"));
}

}  // namespace
}  // namespace zyn::campaign
