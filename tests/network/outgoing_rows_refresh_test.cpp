// The once-a-frame refresh of an agent's whole-number fields, taken an
// object at a time, must leave the server's rows exactly as refreshing each
// field in turn does: the same values, encodings, versions and change
// counts, whether the row grows for the agent or already holds it, and
// whatever other forms of value the entries held before.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "network/replication.h"

namespace zyn::network {
namespace {

void expect_same_rows(const OutgoingRows& a, const OutgoingRows& b, int32_t step)
{
    constexpr ReplicationRow kRow = ReplicationRow::agents;
    ASSERT_EQ(a.size(kRow), b.size(kRow)) << step;
    for (size_t i = 0; i < a.size(kRow); ++i) {
        EXPECT_EQ(a.values(kRow)[i], b.values(kRow)[i]) << "entry " << i << " step " << step;
        EXPECT_EQ(a.encoded(kRow)[i].bits(), b.encoded(kRow)[i].bits()) << "entry " << i << " step " << step;
        EXPECT_EQ(a.versions(kRow)[i], b.versions(kRow)[i]) << "entry " << i << " step " << step;
    }
    EXPECT_EQ(a.field_changes(kRow), b.field_changes(kRow)) << step;
}

TEST(OutgoingRowsRefreshTest, AnObjectsFieldsAtOnceAsEachInTurn)
{
    // The snapshot's fields in the server's order, and lists with fields out
    // of the row, repeated, or only a few.
    const std::vector<std::vector<int32_t>> lists = {
        {3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28},
        {27, -1, 4, kAgentRowFields, 4},
        {0},
    };
    std::mt19937 random(65);
    OutgoingRows at_once;
    OutgoingRows in_turn;
    uint32_t counter = 1;
    for (int32_t step = 0; step < 600; ++step, ++counter) {
        const int32_t agent = static_cast<int32_t>(random() % 40);
        // Now and then another form of value in an entry (a float setter).
        if (random() % 5 == 0) {
            const int32_t field = static_cast<int32_t>(random() % kAgentRowFields);
            const float value = static_cast<float>(random() % 3);
            at_once.set_float(agent, field, value, counter);
            in_turn.set_float(agent, field, value, counter);
        }
        if (random() % 50 == 0) {
            at_once.reset_agent(agent);
            in_turn.reset_agent(agent);
        }
        const std::vector<int32_t>& fields = lists[random() % lists.size()];
        std::array<int32_t, kAgentRowFields> values{};
        for (int32_t& value : values) value = static_cast<int32_t>(random() % 4) - 1;
        at_once.refresh_integers(ReplicationRow::agents, agent, fields.data(), static_cast<int32_t>(fields.size()), values.data(),
                                 counter);
        for (int32_t field : fields) {
            if (field < 0 || field >= kAgentRowFields) continue;
            ReplicatedValue value;
            value.integer = values[static_cast<size_t>(field)];
            in_turn.refresh(ReplicationRow::agents, agent * kAgentRowFields + field, value, counter);
        }
        expect_same_rows(at_once, in_turn, step);
    }
}

}  // namespace
}  // namespace zyn::network
