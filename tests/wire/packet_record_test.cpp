// A packet's record of the replicated entries it carried: bare indices in
// table stretches, at most kMaxReplicatedEntries, the first added kept,
// whether they were copied in or written in place by a packet's writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "wire/packet_record.h"

namespace zyn::wire {
namespace {

struct Added {
    uint8_t table;
    uint32_t first;  // indices first, first + 1, ...
    size_t count;
    bool in_place = false;  // written at entry_tail() and kept, as a packet's writer does
};

struct Case {
    const char* name;
    std::vector<Added> added;
    std::vector<size_t> taken;  // what each add_entries returned
    // Each run is a table and a half-open range of positions in entry_indices, not of the indices
    // themselves: {1, 3, 5} means that positions 3 and 4 belong to table 1.
    std::vector<ReplicatedEntryRun> runs;
};

// Each case feeds its additions to one record and compares three things: how many entries each
// addition kept, the flat list of indices, and the runs that say which table each stretch belongs
// to. A run grows only while the same table follows itself, so table 0 coming back after table 1
// opens a new run, and an addition that keeps nothing opens none.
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
        {"written in place", {{0, 5, 3, true}, {0, 100, 2, true}, {1, 0, 2, true}}, {3, 2, 2}, {{0, 0, 5}, {1, 5, 7}}},
        {"written in place past the room the first are kept", {{0, 0, kMost - 2, true}, {1, 0, 5, true}, {1, 9, 1}},
         {kMost - 2, 2, 0}, {{0, 0, kMost - 2}, {1, kMost - 2, kMost}}},
    };
    // The pool is shared by all cases, so a record handed back by one case can serve the next, and
    // leftovers would show up there.
    PacketRecordPool pool;
    for (const Case& c : cases) {
        PacketRecord* record = pool.take();  // a reused record starts empty
        EXPECT_TRUE(record->entry_indices.empty() && record->entry_runs.empty()) << c.name;
        std::vector<uint32_t> expected;
        for (size_t i = 0; i < c.added.size(); ++i) {
            const Added& added = c.added[i];
            std::vector<uint32_t> indices(added.count);
            for (size_t k = 0; k < added.count; ++k) indices[k] = added.first + static_cast<uint32_t>(k);
            size_t taken = 0;
            if (added.in_place) {
                // Writing in place takes two steps: entry_tail gives the room behind the entries
                // kept so far, and keep_entries then makes what was written there part of the
                // record.
                uint32_t* tail = record->entry_tail(indices.size());
                // The tail may be longer than what will be kept: with kMost - 2 entries present,
                // room for 5 more is still handed out.
                ASSERT_NE(tail, nullptr) << c.name << " " << i;
                std::copy(indices.begin(), indices.end(), tail);
                // The limit is applied here, after the writing: of those 5 entries the first 2 are
                // kept and the other 3 are left out of the record.
                taken = record->keep_entries(added.table, indices.size());
            } else {
                taken = record->add_entries(added.table, indices.data(), indices.size());
            }
            EXPECT_EQ(taken, c.taken[i]) << c.name << " " << i;
            // Only the part that was taken is expected, so the flat list must hold the first
            // entries of a cut addition and not its last.
            expected.insert(expected.end(), indices.begin(), indices.begin() + static_cast<long>(c.taken[i]));
        }
        EXPECT_EQ(std::vector<uint32_t>(record->entry_indices.begin(), record->entry_indices.end()), expected) << c.name;
        ASSERT_EQ(record->entry_runs.size(), c.runs.size()) << c.name;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(record->entry_runs[i].table, c.runs[i].table) << c.name << " " << i;
            EXPECT_EQ(record->entry_runs[i].begin, c.runs[i].begin) << c.name << " " << i;
            EXPECT_EQ(record->entry_runs[i].end, c.runs[i].end) << c.name << " " << i;
        }
        // The record has to go through send before return_all can bring it back for the next take.
        pool.send(record);
        pool.return_all();
    }
    PacketRecord fresh;
    EXPECT_NE(fresh.entry_tail(PacketRecord::kEntryBufferRoom), nullptr);
    // The buffer's room, not the smaller number of entries a record keeps, decides when entry_tail
    // returns null.
    EXPECT_EQ(fresh.entry_tail(PacketRecord::kEntryBufferRoom + 1), nullptr) << "no more than the buffer holds";
}

}  // namespace
}  // namespace zyn::wire
