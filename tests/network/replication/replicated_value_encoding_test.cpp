// A replicated value is encoded once when it changes and those bits go to
// every client: they must be the very bits the field's writer puts on the
// wire, for every field of every row and for values at and past the ends of
// a field's range, and the server's rows must keep them in step with the
// values they hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "network/replication/replication.h"
#include "wire/bits/bit_stream.h"

namespace zyn::network {
namespace {

std::vector<uint8_t> bytes_of(const wire::BitStream& stream)
{
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.byte_length());
}

// The encoded bits written the way the packet writer writes them.
wire::BitStream written_from(const EncodedValue& encoded)
{
    wire::BitStream stream;
    if (encoded.count() <= 32) {
        stream.write_bits(static_cast<uint32_t>(encoded.bits()), encoded.count());
    } else {
        stream.write_bits(static_cast<uint32_t>(encoded.bits()), 32);
        stream.write_bits(static_cast<uint32_t>(encoded.bits() >> 32), encoded.count() - 32);
    }
    return stream;
}

ReplicatedValue value_of(int32_t integer, float number, core::Vec3 vector)
{
    ReplicatedValue value;
    value.integer = integer;
    value.number = number;
    value.vector = vector;
    return value;
}

TEST(ReplicatedValueEncodingTest, EncodedBitsAreTheFieldWritersBitsForEveryField)
{
    // Each value fills all three forms, so every encoding meets it.
    const ReplicatedValue values[] = {
        value_of(0, 0.0f, core::Vec3(0.0f, 0.0f, 0.0f)),
        value_of(-1, -0.2f, core::Vec3(-0.2f, -0.2f, -0.2f)),  // negative and at the lowest step
        value_of(-2, 3.14159f, core::Vec3(19.99f, 0.005f, 7.3f)),
        value_of(0x7FFF0000, 1e6f, core::Vec3(1e5f, -1e5f, 20.47f)),  // far past every field's range
        value_of(-0x7FFF0000, -1e6f, core::Vec3(-500.0f, 900.0f, -3.0f)),
        value_of(4095, 0.0049f, core::Vec3(0.0149f, 10.235f, 12.5f)),  // half steps
    };
    const ReplicationRow rows[] = {ReplicationRow::agents, ReplicationRow::players, ReplicationRow::parties};
    for (ReplicationRow row : rows) {
        for (int32_t field = 0; field < fields_per_object(row); ++field) {
            const ReplicatedFieldFormat& format = field_format(row, field);
            for (const ReplicatedValue& value : values) {
                SCOPED_TRACE(testing::Message() << "row " << static_cast<int>(row) << " field " << field << " integer "
                                                << value.integer << " number " << value.number);
                wire::BitStream expected;
                write_replicated_value(expected, format, value);
                const EncodedValue encoded = encode_replicated_value(format, value);
                ASSERT_EQ(encoded.count(), expected.length_bits());
                EXPECT_EQ(encoded.bits() >> encoded.count(), 0u) << "the packet writer appends the bits unmasked";
                const wire::BitStream written = written_from(encoded);
                EXPECT_EQ(bytes_of(written), bytes_of(expected));
            }
        }
    }
}

TEST(ReplicatedValueEncodingTest, RowsKeepEachEntrysEncodingInStepWithItsValue)
{
    OutgoingRows rows;
    constexpr uint32_t kCounter = 40;
    rows.set_vector(2, core::Vec3(3.5f, 7.25f, 0.0f), kCounter);
    rows.set_float(2, 6, -1.5f, kCounter);
    rows.set_int(1, 14, 0x7ABCDEF1, false, kCounter);
    rows.set_int(0, 27, 5, false, kCounter);
    rows.refresh(ReplicationRow::players, 3, value_of(-77, 0.0f, {}), kCounter);
    rows.set_float(2, 6, 2.25f, kCounter + 1);  // a second change replaces the first
    rows.resize(ReplicationRow::agents, 5);     // new objects hold their defaults

    const ReplicationRow checked[] = {ReplicationRow::agents, ReplicationRow::players};
    for (ReplicationRow row : checked) {
        const std::vector<ReplicatedValue>& values = rows.values(row);
        const std::vector<EncodedValue>& encoded = rows.encoded(row);
        ASSERT_EQ(encoded.size(), values.size());
        for (size_t index = 0; index < values.size(); ++index) {
            const int32_t field = static_cast<int32_t>(index % static_cast<size_t>(fields_per_object(row)));
            const EncodedValue expected = encode_replicated_value(field_format(row, field), values[index]);
            SCOPED_TRACE(testing::Message() << "row " << static_cast<int>(row) << " entry " << index);
            EXPECT_EQ(encoded[index].bits(), expected.bits());
            EXPECT_EQ(encoded[index].count(), expected.count());
        }
    }
    EXPECT_EQ(rows.values(ReplicationRow::agents).size(), size_t{5} * kAgentRowFields);

    rows.resize(ReplicationRow::agents, 1);  // cut: the encodings go with the values
    EXPECT_EQ(rows.encoded(ReplicationRow::agents).size(), size_t{kAgentRowFields});
    rows.clear();
    EXPECT_TRUE(rows.encoded(ReplicationRow::players).empty());
}

// The whole-number fields' encodings on the wire: their widths, biases and
// sign extension, each at the low end of its range (and the player's score
// at -1 and its largest), read back as the value sent.
TEST(ReplicatedValueEncodingTest, WholeNumberFieldsTakeTheirWidthsAndBiasesOnTheWire)
{
    struct Case {
        const char* what;
        ReplicationRow row;
        int32_t field;
        int32_t value;
        int32_t count;
        uint64_t bits;
    };
    const Case cases[] = {
        {"agent flags, u(8) sign-extended", ReplicationRow::agents, 3, -1, 8, 0xFF},
        {"action on channel 0, v+200(10)", ReplicationRow::agents, 4, -200, 10, 0},
        {"action on channel 1, v+200(10)", ReplicationRow::agents, 5, 3, 10, 203},
        {"hand 0's slot, u(3) sign-extended", ReplicationRow::agents, 8, -1, 3, 7},
        {"hand 1's slot, u(3) sign-extended", ReplicationRow::agents, 9, 3, 3, 3},
        {"a small state, v+1(2)", ReplicationRow::agents, 10, -1, 2, 0},
        {"a small state, v+1(2)", ReplicationRow::agents, 11, 2, 2, 3},
        {"a small state, v+2(3)", ReplicationRow::agents, 12, -2, 3, 0},
        {"a whole-number state, v+1(11)", ReplicationRow::agents, 13, -1, 11, 0},
        {"slot 0's data, u(32)", ReplicationRow::agents, 14, static_cast<int32_t>(0xDEADBEEFu), 32, 0xDEADBEEFu},
        {"slot 3's kind, v+1(14)", ReplicationRow::agents, 21, -1, 14, 0},
        {"slot 0's mode, u(1)", ReplicationRow::agents, 22, 1, 1, 1},
        {"a flag, u(1)", ReplicationRow::agents, 26, 1, 1, 1},
        {"team, v+1(8)", ReplicationRow::agents, 27, -1, 8, 0},
        {"a flag, u(1)", ReplicationRow::agents, 28, 1, 1, 1},
        {"score, 13-bit two's complement", ReplicationRow::players, 0, -1, 13, 0x1FFF},
        {"score, 13-bit two's complement", ReplicationRow::players, 0, 4095, 13, 4095},
        {"ping, u(10)", ReplicationRow::players, 1, 1023, 10, 1023},
    };
    for (const Case& c : cases) {
        const ReplicatedFieldFormat& format = field_format(c.row, c.field);
        ReplicatedValue value = default_value(c.row, c.field);
        value.integer = c.value;
        const EncodedValue encoded = encode_replicated_value(format, value);
        EXPECT_EQ(encoded.count(), c.count) << c.what;
        EXPECT_EQ(encoded.bits(), c.bits) << c.what;
        wire::BitStream stream;
        write_replicated_value(stream, format, value);
        stream.set_cursor(0);
        EXPECT_EQ(read_replicated_value(stream, format).integer, c.value) << c.what;
    }
}

}  // namespace
}  // namespace zyn::network
