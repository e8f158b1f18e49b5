// A packet's record of the replicated entries it carried: bare indices in
// table stretches, at most kMaxReplicatedEntries, the first added kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "wire/packet_record.h"

namespace zyn::wire {
namespace {

struct Added {
    uint8_t table;
    uint32_t first;  // indices first, first + 1, ...
    size_t count;
};

struct Case {
    const char* name;
    std::vector<Added> added;
    std::vector<size_t> taken;  // what each add_entries returned
    std::vector<ReplicatedEntryRun> runs;
};

TEST(PacketRecordTest, EntriesKeepTheirTableStretchesAndTheFirstThatFit)
{
    constexpr size_t kMost = PacketRecord::kMaxReplicatedEntries;
    const Case cases[] = {
        {"nothing", {{0, 5, 0}}, {0}, {}},
        {"one table", {{0, 5, 3}}, {3}, {{0, 0, 3}}},
        {"a table's sections one after the other stay one stretch", {{0, 5, 3}, {0, 100, 2}}, {3, 2}, {{0, 0, 5}}},
        {"two tables", {{0, 5, 3}, {1, 0, 2}, {0, 9, 1}}, {3, 2, 1}, {{0, 0, 3}, {1, 3, 5}, {0, 5, 6}}},
        {"past the room the first are kept", {{0, 0, kMost - 2}, {1, 0, 5}, {1, 9, 1}},
         {kMost - 2, 2, 0}, {{0, 0, kMost - 2}, {1, kMost - 2, kMost}}},
    };
    PacketRecordPool pool;
    for (const Case& c : cases) {
        PacketRecord* record = pool.take();  // a reused record starts empty
        EXPECT_TRUE(record->entry_indices.empty() && record->entry_runs.empty()) << c.name;
        std::vector<uint32_t> expected;
        for (size_t i = 0; i < c.added.size(); ++i) {
            const Added& added = c.added[i];
            std::vector<uint32_t> indices(added.count);
            for (size_t k = 0; k < added.count; ++k) indices[k] = added.first + static_cast<uint32_t>(k);
            EXPECT_EQ(record->add_entries(added.table, indices.data(), indices.size()), c.taken[i]) << c.name << " " << i;
            expected.insert(expected.end(), indices.begin(), indices.begin() + static_cast<long>(c.taken[i]));
        }
        EXPECT_EQ(record->entry_indices, expected) << c.name;
        ASSERT_EQ(record->entry_runs.size(), c.runs.size()) << c.name;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(record->entry_runs[i].table, c.runs[i].table) << c.name << " " << i;
            EXPECT_EQ(record->entry_runs[i].begin, c.runs[i].begin) << c.name << " " << i;
            EXPECT_EQ(record->entry_runs[i].end, c.runs[i].end) << c.name << " " << i;
        }
        pool.send(record);
        pool.return_all();
    }
}

}  // namespace
}  // namespace zyn::wire
