// A packet's record of the replicated entries it carried: per table's field
// the set of its objects, from the first word with an object to the last,
// at most kMaxReplicatedEntries in all, the lowest objects kept first.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "wire/packets/packet_record.h"

namespace zyn::wire {
namespace {

struct Added {
    uint8_t table;
    uint16_t field;
    std::vector<uint64_t> words;
};

struct RecordCase {
    const char* name;
    std::vector<Added> added;
    std::vector<size_t> taken;  // what each add_field_set returned
    std::vector<ReplicatedFieldSet> sets;
    std::vector<uint64_t> words;
};

// n set bits from bit 0.
constexpr uint64_t low_bits(int32_t n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

TEST(PacketRecordTest, FieldSetsKeepTheirObjectsAndTheLowestThatFit)
{
    constexpr uint64_t kAll = ~uint64_t{0};
    constexpr size_t kMost = PacketRecord::kMaxReplicatedEntries;
    constexpr size_t kFullWords = kMost / 64;                   // the room in whole words of objects
    const std::vector<uint64_t> filling(kFullWords - 1, kAll);  // the room but for one word
    std::vector<uint64_t> cut_words = filling;                  // then the first 64 of 70 objects
    cut_words.push_back(0x3);
    cut_words.push_back(low_bits(62));
    std::vector<uint64_t> whole_words = filling;
    whole_words.push_back(kAll);
    const RecordCase cases[] = {
        {"nothing", {{0, 3, {}}, {0, 4, {0, 0}}}, {0, 0}, {}, {}},
        {"one field", {{0, 3, {0x5}}}, {2}, {{0, 3, 0, 0, 1}}, {0x5}},
        {"the words before the first object and after the last are left out",
         {{0, 7, {0, 0, 0x10, 0, 0x1, 0}}},
         {2},
         {{0, 7, 2, 0, 3}},
         {0x10, 0, 0x1}},
        {"fields and tables one after the other",
         {{0, 1, {0x3}}, {0, 5, {0, 0x8}}, {1, 0, {0x6}}},
         {2, 1, 2},
         {{0, 1, 0, 0, 1}, {0, 5, 1, 1, 2}, {1, 0, 0, 2, 3}},
         {0x3, 0x8, 0x6}},
        {"past the room the lowest objects are kept",
         {{0, 0, filling}, {1, 1, {0x3, kAll, 0xF}}, {1, 0, {0x1}}},
         {kMost - 64, 64, 0},
         {{0, 0, 0, 0, kFullWords - 1}, {1, 1, 0, kFullWords - 1, kFullWords + 1}},
         cut_words},
        {"a set that fills the room to the last object is kept whole",
         {{0, 0, filling}, {0, 2, {0, kAll}}},
         {kMost - 64, 64},
         {{0, 0, 0, 0, kFullWords - 1}, {0, 2, 1, kFullWords - 1, kFullWords}},
         whole_words},
    };
    PacketRecordPool pool;
    for (const RecordCase& c : cases) {
        PacketRecord* record = pool.take();  // a reused record starts empty
        EXPECT_EQ(record->entry_count, 0) << c.name;
        EXPECT_TRUE(record->entry_words.empty() && record->entry_sets.empty()) << c.name;
        size_t total = 0;
        for (size_t i = 0; i < c.added.size(); ++i) {
            const Added& added = c.added[i];
            const size_t taken = record->add_field_set(added.table, added.field, added.words.data(),
                                                       added.words.size());
            EXPECT_EQ(taken, c.taken[i]) << c.name << " " << i;
            total += taken;
        }
        EXPECT_EQ(static_cast<size_t>(record->entry_count), total) << c.name;
        EXPECT_EQ(record->entry_room(), kMost - total) << c.name;
        EXPECT_EQ(record->entry_words, c.words) << c.name;
        ASSERT_EQ(record->entry_sets.size(), c.sets.size()) << c.name;
        for (size_t i = 0; i < c.sets.size(); ++i) {
            const ReplicatedFieldSet& set = record->entry_sets[i];
            EXPECT_EQ(set.table, c.sets[i].table) << c.name << " " << i;
            EXPECT_EQ(set.field, c.sets[i].field) << c.name << " " << i;
            EXPECT_EQ(set.first_word, c.sets[i].first_word) << c.name << " " << i;
            EXPECT_EQ(set.begin, c.sets[i].begin) << c.name << " " << i;
            EXPECT_EQ(set.end, c.sets[i].end) << c.name << " " << i;
        }
        pool.send(record);
        pool.return_all();
    }
}

}  // namespace
}  // namespace zyn::wire
