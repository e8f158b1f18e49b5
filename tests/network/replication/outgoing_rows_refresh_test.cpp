// The once-a-frame refresh of an agent's whole-number fields, taken an
// object at a time, must leave the server's rows exactly as refreshing each
// field in turn does: the same values, encodings, versions and change
// counts, whether the row grows for the agent or already holds it, and
// whatever other forms of value the entries held before (a negative zero
// equals a zero, a NaN equals nothing), however the row was cut or reset.
// The versions the row keeps laid out field after field for the packet
// builds stay those of its entries through all of it.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "network/replication/replication.h"

namespace zyn::network {
namespace {

void expect_same_rows(const OutgoingRows& a, const OutgoingRows& b, int32_t step)
{
    constexpr ReplicationRow kRow = ReplicationRow::agents;
    ASSERT_EQ(a.size(kRow), b.size(kRow)) << step;
    for (size_t i = 0; i < a.size(kRow); ++i) {
        // Bit for bit: a NaN equals nothing, not even itself.
        EXPECT_EQ(std::memcmp(&a.values(kRow)[i], &b.values(kRow)[i], sizeof(ReplicatedValue)), 0)
            << "entry " << i << " step " << step;
        EXPECT_EQ(a.encoded(kRow)[i].bits(), b.encoded(kRow)[i].bits()) << "entry " << i << " step " << step;
        EXPECT_EQ(a.versions(kRow)[i], b.versions(kRow)[i]) << "entry " << i << " step " << step;
    }
    EXPECT_EQ(a.field_changes(kRow), b.field_changes(kRow)) << step;
}

void expect_laid_as_entries(const OutgoingRows& rows, ReplicationRow row, VersionColumns& columns, int32_t step)
{
    rows.take_version_columns(row, columns);
    const std::vector<uint32_t>& versions = rows.versions(row);
    const int32_t fields = fields_per_object(row);
    ASSERT_EQ(columns.fields, fields) << step;
    ASSERT_EQ(columns.size, versions.size()) << step;
    for (int32_t field = 0; field < fields; ++field) {
        ASSERT_EQ(columns.objects_in(field),
                  (versions.size() + static_cast<size_t>(fields - 1 - field)) / static_cast<size_t>(fields))
            << step;
        for (size_t object = 0; object < columns.objects_in(field); ++object)
            ASSERT_EQ(columns.column(field)[object],
                      versions[object * static_cast<size_t>(fields) + static_cast<size_t>(field)])
                << "field " << field << " object " << object << " step " << step;
    }
    // The encoded values the row keeps beside them, laid out alike.
    const EncodedColumns& encoded = rows.encoded_columns(row);
    ASSERT_EQ(encoded.room, columns.room) << step;
    for (size_t index = 0; index < versions.size(); ++index) {
        const size_t object = index / static_cast<size_t>(fields);
        const size_t field = index % static_cast<size_t>(fields);
        const EncodedValue laid = encoded.values[field * encoded.room + object];
        ASSERT_EQ(laid.bits(), rows.encoded(row)[index].bits()) << "entry " << index << " step " << step;
        ASSERT_EQ(laid.count(), rows.encoded(row)[index].count()) << "entry " << index << " step " << step;
    }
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
    VersionColumns columns;
    expect_laid_as_entries(at_once, ReplicationRow::agents, columns, -1);
    uint32_t counter = 1;
    for (int32_t step = 0; step < 600; ++step, ++counter) {
        const int32_t agent = static_cast<int32_t>(random() % 40);
        // Now and then another form of value in an entry (a float or vector
        // setter), a forced whole number, a cut of the row.
        const std::array<float, 5> numbers = {0.0f, 1.0f, 2.0f, -0.0f, std::nanf("")};
        if (random() % 5 == 0) {
            const int32_t field = static_cast<int32_t>(random() % kAgentRowFields);
            const float value = numbers[random() % numbers.size()];
            at_once.set_float(agent, field, value, counter);
            in_turn.set_float(agent, field, value, counter);
        }
        if (random() % 9 == 0) {
            const core::Vec3 value(numbers[random() % numbers.size()], 0.0f, numbers[random() % numbers.size()]);
            at_once.set_vector(agent, value, counter);
            in_turn.set_vector(agent, value, counter);
        }
        if (random() % 7 == 0) {
            const int32_t field = static_cast<int32_t>(random() % kAgentRowFields);
            const int32_t value = static_cast<int32_t>(random() % 4) - 1;
            at_once.set_int(agent, field, value, true, counter);
            in_turn.set_int(agent, field, value, true, counter);
        }
        if (random() % 50 == 0) {
            at_once.reset_agent(agent);
            in_turn.reset_agent(agent);
        }
        if (random() % 60 == 0) {
            const int32_t objects = static_cast<int32_t>(random() % 40);
            at_once.resize(ReplicationRow::agents, objects);
            in_turn.resize(ReplicationRow::agents, objects);
        }
        const std::vector<int32_t>& fields = lists[random() % lists.size()];
        std::array<int32_t, kAgentRowFields> values{};
        for (int32_t& value : values)
            value = static_cast<int32_t>(random() % 4) - 1;
        at_once.refresh_integers(ReplicationRow::agents, agent, fields.data(), static_cast<int32_t>(fields.size()),
                                 values.data(), counter);
        for (int32_t field : fields) {
            if (field < 0 || field >= kAgentRowFields)
                continue;
            ReplicatedValue value;
            value.integer = values[static_cast<size_t>(field)];
            in_turn.refresh(ReplicationRow::agents, agent * kAgentRowFields + field, value, counter);
        }
        expect_same_rows(at_once, in_turn, step);
        expect_laid_as_entries(at_once, ReplicationRow::agents, columns, step);
        expect_laid_as_entries(in_turn, ReplicationRow::agents, columns, step);
        if (random() % 200 == 0) {
            at_once.clear();
            in_turn.clear();
        }
    }
}

}  // namespace
}  // namespace zyn::network
