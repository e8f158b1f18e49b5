/*
 * Pins down the bits BitStream puts on the wire, what its readers give back, and how they fail.
 * Most tests write some fields, move the cursor back with set_cursor and read with the same widths
 * and ranges, since the stream does not describe its own fields. Reads and writes share that one
 * cursor, so the order of calls decides which field is met. Expected bits come from fixed tables,
 * from packing one bit at a time, or from a second stream written in a plainer way. Reads past the
 * end are expected to set a lasting failure mark.
 */
#include "wire/bits/bit_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/math/position.h"
#include "core/math/vec2.h"
#include "core/math/vec3.h"
#include "core/text/engine_string.h"

namespace zyn::wire {

namespace {

// The stream's bits, first written first: "0110" is bit 0 = 0, bit 1 = 1 ...
std::string bits_of_stream(const BitStream& stream)
{
    // The bytes are looked at directly instead of through read_bits, so neither the cursor nor the
    // failure mark changes and a reader's mistake cannot hide a writer's. Bits past length_bits
    // are not shown; tests that care about them compare the last byte separately.
    std::string bits;
    for (int32_t i = 0; i < stream.length_bits(); ++i)
        bits.push_back(((stream.data()[i / 8] >> (i % 8)) & 1) ? '1' : '0');
    return bits;
}

TEST(BitStream, PacksLeastSignificantBitFirstAcrossBytes)
{
    BitStream stream;
    stream.write_bits(0x5, 3);    // 101
    stream.write_bits(0x1FF, 9);  // 111111111
    stream.write_bits(0xABCD, 16);
    EXPECT_EQ(stream.length_bits(), 28);
    EXPECT_EQ(stream.cursor(), 28);
    // byte 0: bits 0-2 = 101, bits 3-7 = 11111 -> 0xFD; byte 1: 1111 then low nibble of 0xCD (D = 1101)
    EXPECT_EQ(stream.data()[0], 0xFD);
    EXPECT_EQ(stream.data()[1], 0xDF);
    // The nibbles of 0xABCD go out lowest first: D filled the top of byte 1, C and B make this
    // byte, and A is left for the low half of byte 3.
    EXPECT_EQ(stream.data()[2], 0xBC);
    EXPECT_EQ(stream.data()[3] & 0x0F, 0x0A);
}

TEST(BitStream, RawBitsRoundTripAtEveryWidthAndOffset)
{
    for (int32_t lead = 0; lead < 8; ++lead) {
        for (int32_t n = 1; n <= 32; ++n) {
            const uint32_t max = n == 32 ? 0xFFFFFFFFu : (1u << n) - 1;
            // All zeros, the lowest bit alone, all ones, all ones but the top bit, and a mixed
            // pattern, each cut to the width so it can come back unchanged.
            const uint32_t values[] = {0, 1, max, max >> 1, 0xA5A5A5A5u & max};
            BitStream stream;
            // The lead is made of ones, so a field that starts too early reads wrong bits. A lead
            // of 0 is a write of width 0, which must add nothing.
            stream.write_bits(0x7F, lead);
            for (uint32_t v : values)
                stream.write_bits(v, n);
            stream.set_cursor(lead);
            for (uint32_t v : values)
                EXPECT_EQ(stream.read_bits(n), v) << "lead " << lead << " width " << n;
            EXPECT_FALSE(stream.read_failed());
        }
    }
}

// Fields of the common widths, written one by one, across both word
// boundaries of the first 128 bits: the bytes on the wire, fixed.
TEST(BitStream, FieldsOfTheCommonWidthsKeepTheirWireBytes)
{
    struct Field {
        uint32_t value;
        int32_t width;
    };
    const Field fields[] = {
        {1, 1}, {0x55, 7}, {0xA5, 8},        {0x1C3, 9},       {0x5A5A5A5A, 31}, {0xDEADBEEF, 32},  // 88 bits
        {0, 1}, {0x7F, 7}, {0x12345678, 31}, {0xCAFEF00D, 32}, {0x0F, 8},        {0x101, 9},        // 176 bits
    };
    // Byte 0 is the single 1 with 0x55 above it: 0x55 << 1 | 1 = 0xAB. The ninth bit of 0x1C3
    // becomes bit 0 of byte 3, which shifts 0x5A5A5A5A up by one and gives B5 B4 B4 B4. 0xDEADBEEF
    // then starts at bit 56 and crosses the first 64-bit boundary.
    const uint8_t wire[] = {0xAB, 0xA5, 0xC3, 0xB5, 0xB4, 0xB4, 0xB4, 0xEF, 0xBE, 0xAD, 0xDE,
                            0xFE, 0x78, 0x56, 0x34, 0x92, 0x06, 0x78, 0x7F, 0xE5, 0x87, 0x80};
    BitStream stream;
    for (const Field& f : fields)
        stream.write_bits(f.value, f.width);
    ASSERT_EQ(stream.length_bits(), 176);
    ASSERT_EQ(stream.byte_length(), static_cast<int32_t>(sizeof wire));
    for (size_t i = 0; i < sizeof wire; ++i)
        EXPECT_EQ(stream.data()[i], wire[i]) << "byte " << i;
    stream.set_cursor(0);
    for (const Field& f : fields) {
        // A shift by 32 is undefined, so the full width gets its mask separately.
        const uint32_t mask = f.width == 32 ? ~0u : (1u << f.width) - 1;
        EXPECT_EQ(stream.read_bits(f.width), f.value & mask) << "width " << f.width;
    }
    EXPECT_FALSE(stream.read_failed());
}

// Runs of one width after every lead from 0 to 63 bits, so that fields
// start at every bit of a word and cross every boundary: the bytes are
// those of packing bit by bit, the fields read back, and a read one bit
// past the end gives 0, keeps the cursor and marks the stream for good.
TEST(BitStream, RunsOfOneWidthPackBitByBitFromEveryOffset)
{
    for (int32_t width : {1, 7, 8, 9, 31, 32}) {
        for (int32_t lead = 0; lead < 64; ++lead) {
            std::vector<uint32_t> values;
            // The product wraps modulo 2^32 and scatters the bits, so neighbouring fields differ
            // and have ones above the narrow widths, which the writer must drop.
            for (uint32_t i = 0; i < 23; ++i)
                values.push_back((i * 2654435761u) ^ (i << 7));
            BitStream stream;
            // Rounded up to whole bytes and zeroed, because pack only sets bits. Lead 3 with width
            // 9 gives (3 + 23 * 9 + 7) / 8 = 27 bytes.
            std::vector<uint8_t> expected((static_cast<size_t>(lead) + values.size() * width + 7) / 8, 0);
            int32_t bit = 0;
            // The reference packing: bit i of the value goes to the next free bit, counted from
            // the low end of each byte. It shares no code with the stream.
            const auto pack = [&](uint32_t value, int32_t n) {
                for (int32_t i = 0; i < n; ++i, ++bit)
                    expected[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(((value >> i) & 1u) << (bit % 8));
            };
            // One write carries at most 32 bits, so a longer lead is split: 40 becomes 32 bits
            // here and 8 in the branch below.
            stream.write_bits(0x5A5A5A5Au, std::min(lead, 32));
            pack(0x5A5A5A5Au, std::min(lead, 32));
            if (lead > 32) {
                stream.write_bits(0x3C3C3C3Cu, lead - 32);
                pack(0x3C3C3C3Cu, lead - 32);
            }
            for (const uint32_t v : values) {
                stream.write_bits(v, width);
                pack(v, width);
            }
            ASSERT_EQ(stream.byte_length(), static_cast<int32_t>(expected.size()));
            // Whole bytes are compared, so the unused high bits of the last byte have to be zero
            // as well.
            ASSERT_EQ(std::vector<uint8_t>(stream.data(), stream.data() + expected.size()), expected)
                << "width " << width << ", lead " << lead;

            stream.set_cursor(lead);
            const uint32_t mask = width == 32 ? ~0u : (1u << width) - 1;
            for (const uint32_t v : values)
                ASSERT_EQ(stream.read_bits(width), v & mask) << "width " << width << ", lead " << lead;
            ASSERT_FALSE(stream.read_failed());
            // The reads have used up every field, so the cursor stands exactly at the end and even
            // one more bit is too many.
            const int32_t end = stream.cursor();
            EXPECT_EQ(stream.read_bits(1), 0u);
            EXPECT_EQ(stream.cursor(), end);
            EXPECT_TRUE(stream.read_failed());
            stream.set_cursor(lead);
            EXPECT_EQ(stream.read_bits(width), values[0] & mask) << "a read that fits still reads";
            EXPECT_TRUE(stream.read_failed()) << "the failure stays until the stream is cleared";
        }
    }
}

TEST(BitStream, BitsAboveTheWidthNeverEnterTheStream)
{
    BitStream stream;
    stream.write_bits(0xFFFFFFFF, 3);
    // Five zero bits fill the rest of the byte; ones leaking above the third bit of the first
    // write would show in them.
    stream.write_bits(0, 5);
    EXPECT_EQ(stream.data()[0], 0x07);
}

TEST(BitStream, TypedIntegersApplyOffsetsAndSignExtension)
{
    // The offset column also selects the encoding. INT_MIN asks for two's complement in the signed
    // writer and in read_i32, while 0x8000 does so for read_i16.
    struct Case {
        const char* name;
        int32_t value;
        int32_t bits;
        int32_t offset;
        bool signed_write;
        int64_t expected;  // what the matching reader returns
        char reader;       // 'u' read_u32, 'i' read_i32, 's' read_i16
    };
    // An offset is subtracted on writing and added back on reading: 250 - 200 = 50 travels in 10
    // bits. In two's complement -5 travels in 8 bits as 251 and is sign-extended by the reader; -1
    // in 6 bits read as unsigned stays 63.
    const Case cases[] = {
        {"offset value", 250, 10, 200, false, 250, 'u'},
        {"hit points + 1000", -1000, 14, -1000, false, -1000, 'i'},
        {"two's complement", -5, 8, INT_MIN, true, -5, 'i'},
        {"offset 0 is two's complement", -1, 6, 0, true, 63, 'u'},
        {"int min", INT_MIN, 32, INT_MIN, true, INT_MIN, 'i'},
        {"int max", INT_MAX, 32, INT_MIN, true, INT_MAX, 'i'},
        {"short sign-extended", -300, 12, 0x8000, true, -300, 's'},
        {"short offset", 100, 9, -50, false, 100, 's'},
    };
    for (const Case& c : cases) {
        BitStream stream;
        // 0x8000 is a marker for the 16-bit reader only, so the writer is handed 0, which also
        // means plain two's complement.
        if (c.signed_write)
            stream.write_signed_value(c.value, c.bits, c.offset == 0x8000 ? 0 : c.offset);
        else
            stream.write_offset_value(c.value, c.bits, c.offset);
        stream.set_cursor(0);
        int64_t read = 0;
        if (c.reader == 'u')
            read = stream.read_u32(c.bits, static_cast<uint32_t>(c.offset == INT_MIN ? 0 : c.offset));
        else if (c.reader == 'i')
            read = stream.read_i32(c.bits, c.offset);
        else
            read = stream.read_i16(c.bits, c.offset);
        EXPECT_EQ(read, c.expected) << c.name;
        EXPECT_EQ(stream.cursor(), c.bits) << c.name;
    }
}

TEST(BitStream, SixtyFourBitValuesTravelRaw)
{
    const uint64_t values[] = {0, 1, 0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull, 0x0123456789ABCDEFull};
    BitStream stream;
    // A single leading bit makes each 64-bit value straddle two words.
    stream.write_bits(1, 1);
    for (uint64_t v : values)
        stream.write_u64(v);
    stream.set_cursor(1);
    for (uint64_t v : values)
        EXPECT_EQ(stream.read_u64(), v);
}

TEST(BitStream, QuantizedFloatRoundsHalfDown)
{
    struct Case {
        float value;
        uint32_t steps;
    };
    // An exact half goes down, so 2.5 gives 2 while 2.51 gives 3. A value below the minimum is not
    // clamped: -1 keeps its low 10 bits and travels as 1023.
    const Case cases[] = {{2.5f, 2}, {2.51f, 3}, {2.49f, 2}, {0.0f, 0}, {1023.0f, 1023}, {-1.0f, 1023}};
    for (const Case& c : cases) {
        BitStream stream;
        stream.write_quantized_float(c.value, 10, 0.0f, 1.0f);
        stream.set_cursor(0);
        EXPECT_EQ(stream.read_bits(10), c.steps) << c.value;
    }
}

TEST(BitStream, QuantizedFloatCoversItsRange)
{
    const float min = -5.0f;
    const float step = 0.05f;
    // 255 is the highest count 8 bits can hold, which puts the top of the range at -5 + 255 * 0.05
    // = 7.75.
    for (uint32_t steps : {0u, 1u, 100u, 254u, 255u}) {
        const float value = min + static_cast<float>(steps) * step;
        BitStream stream;
        stream.write_quantized_float(value, 8, min, step);
        stream.set_cursor(0);
        // Rounding goes to the nearest step, so half a step is the largest error. The slack is
        // needed because 0.05 has no exact binary form and the value may lie slightly off its
        // step.
        EXPECT_NEAR(stream.read_quantized_float(8, min, step), value, step / 2) << steps;
    }
}

TEST(BitStream, VectorsRoundTripWithinOneStep)
{
    const core::Vec3 v{12.34f, -3.21f, 0.5f};
    BitStream stream;
    stream.write_vector3_quantized(v, 17, -50.0f, 0.01f);
    stream.write_vector3_quantized(v, 32, 0.0f, 1.0f);  // raw floats
    stream.write_vector2_quantized(core::Vec2{-499.99f, 810.5f}, -500.0f, 0.01f);
    // Three components of 17 bits, three raw floats of 32, and two more components of 17.
    EXPECT_EQ(stream.length_bits(), 51 + 96 + 34);
    stream.set_cursor(0);
    const core::Vec3 quantized = stream.read_vector3_quantized(17, -50.0f, 0.01f);
    // Vector components are cut toward zero rather than rounded, so the error can reach a whole
    // step, twice what the single quantized float allows.
    EXPECT_NEAR(quantized.x, v.x, 0.01f);
    EXPECT_NEAR(quantized.y, v.y, 0.01f);
    EXPECT_NEAR(quantized.z, v.z, 0.01f);
    EXPECT_EQ(stream.read_vector3_quantized(32, 0.0f, 1.0f), v);
    const core::Vec2 point = stream.read_vector2_quantized(17, -500.0f, 0.01f);
    // A little more than one step, because floats of this size add a rounding error of their own.
    EXPECT_NEAR(point.x, -499.99f, 0.011f);
    EXPECT_NEAR(point.y, 810.5f, 0.011f);
    EXPECT_FALSE(stream.read_failed());
}

// Step counts past 32 bits, and NaN, convert as the processor does (to
// INT_MIN), and travel as the low bits of that.
TEST(BitStream, ValuesOutOfAnyRangeTravelAsTheLowBitsOfTheProcessorsResult)
{
    const float huge = 1e12f;
    const float nan = std::nanf("");
    BitStream stream;
    stream.write_vector3_quantized(core::Vec3{huge, -huge, nan}, 17, 0.0f, 1.0f);
    stream.write_vector3_quantized(core::Vec3{70000.0f, -1.0f, 5.5f}, 17, 0.0f, 1.0f);  // in range of int, past 17 bits
    stream.write_quantized_float(nan, 12, 0.0f, 1.0f);
    stream.set_cursor(0);
    EXPECT_EQ(stream.read_bits(17), 0u);  // 0x80000000 & 0x1FFFF
    EXPECT_EQ(stream.read_bits(17), 0u);
    EXPECT_EQ(stream.read_bits(17), 0u);
    // 70000 is below 2^17 = 131072, so the mask leaves it whole.
    EXPECT_EQ(stream.read_bits(17), 70000u & 0x1FFFF);
    EXPECT_EQ(stream.read_bits(17), 0x1FFFFu);  // -1
    EXPECT_EQ(stream.read_bits(17), 5u);        // toward zero
    EXPECT_EQ(stream.read_bits(12), 0u);
}

TEST(BitStream, PointEndingExactlyAtTheEndIsRead)
{
    BitStream stream;
    stream.write_vector2_quantized(core::Vec2{1.0f, 2.0f}, -500.0f, 0.01f);
    stream.set_cursor(0);
    // Both components together take exactly what remains, so the end check has to accept a read
    // that finishes on the last bit.
    ASSERT_EQ(stream.remaining_bits(), 34);
    const core::Vec2 point = stream.read_vector2_quantized(17, -500.0f, 0.01f);
    EXPECT_NEAR(point.x, 1.0f, 0.011f);
    EXPECT_NEAR(point.y, 2.0f, 0.011f);
    EXPECT_FALSE(stream.read_failed());
}

TEST(BitStream, UnitVectorRebuildsZFromTheUnitLength)
{
    const float min = -1.0f;
    // 255 steps cover -1..1 in 8 bits. Zero falls between two of them, at 127.5, so even an
    // axis-aligned direction comes back slightly tilted.
    const float step = 2.0f / 255.0f;
    const core::Vec3 directions[] = {core::Vec3{0.6f, 0.0f, -0.8f}, core::Vec3{0.0f, 0.6f, 0.8f},
                                     core::Vec3{0.0f, 0.0f, 1.0f}};
    for (const core::Vec3& d : directions) {
        BitStream stream;
        stream.write_unit_vector(d, min, step);
        // x and y take 8 bits each and the last bit is the sign of z. The size of z follows from
        // the unit length: x = 0.6 and y = 0 leave sqrt(1 - 0.36) = 0.8.
        EXPECT_EQ(stream.length_bits(), 17);
        stream.set_cursor(0);
        const core::Vec3 read = stream.read_unit_vector(min, step);
        EXPECT_NEAR(read.length(), 1.0f, 1e-4f);
        EXPECT_NEAR(read.x, d.x, 2 * step);
        EXPECT_NEAR(read.y, d.y, 2 * step);
        EXPECT_EQ(read.z < 0.0f, d.z < 0.0f);
    }
}

TEST(BitStream, UnitVectorOutsideTheCircleComesBackFlat)
{
    BitStream stream;
    // With both components at 1 the squares sum to 2, so no real z completes a unit vector. The
    // reader must give z = 0 and shorten x and y equally, to about 0.707 each, whatever the sign
    // bit says.
    stream.write_bits(255, 8);  // x = 1.0
    stream.write_bits(255, 8);  // y = 1.0
    stream.write_bits(1, 1);
    stream.set_cursor(0);
    const core::Vec3 read = stream.read_unit_vector(-1.0f, 2.0f / 255.0f);
    EXPECT_FLOAT_EQ(read.z, 0.0f);
    EXPECT_NEAR(read.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(read.x, read.y, 1e-6f);
}

TEST(BitStream, PositionRoundTripsThroughItsQuaternion)
{
    core::Position frame;
    frame.rotate_z(0.7f);
    frame.rotate_x(-0.3f);
    frame.origin = core::Vec4{100.25f, -20.5f, 3.75f, 0.0f};
    frame.s.w = 9.0f;
    BitStream stream;
    stream.write_position(frame, 20, -1000.0f, 0.01f, -1.01f, 0.0005f);
    // The origin takes 20 bits per axis and the rotation a fixed 48, whatever width is passed for
    // the origin.
    EXPECT_EQ(stream.length_bits(), 3 * 20 + 48);
    stream.set_cursor(0);
    core::Position read;
    // The w components do not travel. This one is set beforehand so that the last check can see
    // the reader leave it alone.
    read.s.w = 9.0f;
    stream.read_position(read, 20, -1000.0f, 0.01f, -1.01f, 0.0005f);
    EXPECT_NEAR(read.origin.x, 100.25f, 0.011f);
    EXPECT_NEAR(read.origin.y, -20.5f, 0.011f);
    EXPECT_NEAR(read.origin.z, 3.75f, 0.011f);
    // The axes are compared instead of the quaternion, because a quaternion and its negative
    // describe the same rotation.
    for (int row = 0; row < 3; ++row) {
        const core::Vec4& expected = row == 0 ? frame.s : row == 1 ? frame.f : frame.u;
        const core::Vec4& actual = row == 0 ? read.s : row == 1 ? read.f : read.u;
        EXPECT_NEAR(actual.x, expected.x, 0.005f) << row;
        EXPECT_NEAR(actual.y, expected.y, 0.005f) << row;
        EXPECT_NEAR(actual.z, expected.z, 0.005f) << row;
    }
    EXPECT_EQ(read.s.w, 9.0f);  // the fourth components are untouched
}

TEST(BitStream, SequencesWrapAt65500)
{
    struct Case {
        uint32_t value;
        uint32_t wire;
    };
    // Wire numbers run from 1 to 65500 and then start again at 1: 65501 gives (65501 - 1) % 65500
    // + 1 = 1. Zero is kept apart and is not reached by wrapping.
    const Case cases[] = {{0, 0}, {1, 1}, {65500, 65500}, {65501, 1}, {131000, 65500}, {131001, 1}};
    for (const Case& c : cases) {
        BitStream stream;
        stream.write_sequence(c.value);
        stream.set_cursor(0);
        EXPECT_EQ(stream.read_bits(16), c.wire) << c.value;
    }
}

TEST(BitStream, SequencesUnwrapAgainstTheirReference)
{
    struct Case {
        uint32_t wire;
        uint32_t reference;
        uint32_t expected;
    };
    // A wire number w may stand for w, w + 65500, w + 131000 and so on, and the reference picks
    // one. Against 65501, wire 32000 becomes 97500, which is 31999 ahead, rather than 32000, which
    // is 33501 behind. Wire 0 and reference 0 have rules of their own.
    const Case cases[] = {
        {3, 65500, 65503},                               // wrapped ahead
        {65499, 131000, 130999},                         // just behind in the same epoch
        {0, 70000, 0},                                   // wire 0 is no sequence
        {1, 65500, 65501},                               // the first packet after a reset
        {7, 0, 65507},                                   // no reference yet: below 32,750 is raised
        {40000, 0, 40000},       {65500, 65510, 65500},  // one epoch back
        {32000, 65501, 97500},                           // still the same epoch as 65501 (wire 1)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unwrap_sequence(c.wire, c.reference), c.expected) << c.wire << " against " << c.reference;
        BitStream stream;
        stream.write_bits(c.wire, 16);
        stream.set_cursor(0);
        // The stream's reader must agree with the free function, which takes the wire number
        // directly.
        EXPECT_EQ(stream.read_sequence(c.reference), c.expected);
    }
}

TEST(BitStream, NibbleVarintsTakeFiveBitsPerNibble)
{
    struct Case {
        uint32_t value;
        const char* bits;
    };
    // Each group is four value bits, lowest first, and then a bit that says whether another group
    // follows. 0x123 goes out as 3, 2, 1: 1100 and 1, 0100 and 1, 1000 and 0. Zero still takes one
    // group.
    const Case cases[] = {
        {0, "00000"},
        {15, "11110"},
        {16, "0000110000"},  // 0000, then 1 + 0001, then 0
        {0x123, "110010100110000"},
    };
    for (const Case& c : cases) {
        BitStream stream;
        stream.write_nibble_varint(c.value);
        EXPECT_EQ(bits_of_stream(stream), c.bits) << c.value;
        stream.set_cursor(0);
        EXPECT_EQ(stream.read_nibble_varint(), c.value);
    }
}

TEST(BitStream, VarintsCoverTheirWholeRange)
{
    const uint32_t nibbles[] = {0, 1, 255, 256, 65535, 0x7FFFFFFF, 0xFFFFFFFF};
    // All of these are multiples of 64, because varint64 does not carry the low six bits and other
    // values would not come back equal.
    const uint64_t longs[] = {0, 64, 63 << 6, (uint64_t{1} << 29), 0xFFFFFFFFFFFFFFC0ull, 0x0123456789ABCDC0ull};
    BitStream stream;
    for (uint32_t v : nibbles)
        stream.write_nibble_varint(v);
    for (uint64_t v : longs)
        stream.write_varint64(v);
    stream.set_cursor(0);
    for (uint32_t v : nibbles)
        EXPECT_EQ(stream.read_nibble_varint(), v);
    for (uint64_t v : longs)
        EXPECT_EQ(stream.read_varint64(), v);
    EXPECT_FALSE(stream.read_failed());
}

TEST(BitStream, Varint64DropsTheLowSixBitsAndGroupsBy23)
{
    struct Case {
        uint64_t value;
        uint64_t read;
        int32_t bits;
    };
    // The value is shifted right by six and sent in groups of 23 bits plus a continuation bit. 1
    // << 29 becomes 1 << 23, one bit too many for a single group, so it takes 48 bits. All ones
    // leave 58 bits, which need three groups.
    const Case cases[] = {{0, 0, 24},
                          {63, 0, 24},
                          {100, 64, 24},
                          {uint64_t{1} << 29, uint64_t{1} << 29, 48},
                          {~uint64_t{0}, ~uint64_t{63}, 72}};
    for (const Case& c : cases) {
        BitStream stream;
        stream.write_varint64(c.value);
        EXPECT_EQ(stream.length_bits(), c.bits) << c.value;
        stream.set_cursor(0);
        EXPECT_EQ(stream.read_varint64(), c.read) << c.value;
    }
}

TEST(BitStream, EndlessVarintGroupsMarkTheStreamBad)
{
    BitStream nibbles;
    // Eight groups are enough for any 32-bit value, so twelve that all announce another cannot be
    // a valid number.
    for (int i = 0; i < 12; ++i)
        nibbles.write_bits(0x1F, 5);  // every group says "more"
    nibbles.set_cursor(0);
    (void)nibbles.read_nibble_varint();
    EXPECT_TRUE(nibbles.read_failed());

    BitStream longs;
    // Three groups hold the 58 bits a varint64 can carry; five with their continuation bit set go
    // beyond that.
    for (int i = 0; i < 5; ++i)
        longs.write_bits(0xFFFFFF, 24);
    longs.set_cursor(0);
    (void)longs.read_varint64();
    EXPECT_TRUE(longs.read_failed());
}

TEST(BitStream, StringsAreCutBelowTheirMaximum)
{
    struct Case {
        std::string text;
        int32_t max;
        std::string travels;
    };
    // The maximum includes room for a terminator: 49 characters pass whole under 50, 50 lose their
    // last one, and a maximum of 1 leaves an empty string.
    const Case cases[] = {{"", 50, ""},
                          {"Ragnar", 50, "Ragnar"},
                          {std::string(49, 'a'), 50, std::string(49, 'a')},
                          {std::string(50, 'b'), 50, std::string(49, 'b')},
                          {"abc", 1, ""}};
    for (const Case& c : cases) {
        BitStream stream;
        stream.write_bits(1, 3);  // unaligned, so the bytes go over bit by bit
        stream.write_string(core::EngineString(c.text.c_str()), c.max);
        stream.set_cursor(3);
        char buffer[64] = {};
        EXPECT_EQ(stream.read_string(buffer, sizeof buffer), static_cast<int32_t>(c.travels.size()));
        EXPECT_EQ(std::string(buffer), c.travels);
        EXPECT_FALSE(stream.read_failed());
    }
}

TEST(BitStream, StringTooLongForTheReaderIsRefused)
{
    BitStream stream;
    stream.write_string("0123456789", 10, 50);
    stream.set_cursor(0);
    char buffer[8];
    // The filler makes a partial copy visible: a refused string must not leave its beginning in
    // the buffer.
    std::memset(buffer, 'x', sizeof buffer);
    // The announced length is returned even though nothing was copied, so the result alone does
    // not tell a caller that the text arrived; read_failed does.
    EXPECT_EQ(stream.read_string(buffer, sizeof buffer), 10);
    EXPECT_EQ(buffer[0], 'x');
    // Only the 16-bit length has been consumed. The characters are not skipped, so the cursor is
    // not at the next field.
    EXPECT_EQ(stream.cursor(), 16);
    EXPECT_TRUE(stream.read_failed());
}

TEST(BitStream, ByteBlocksCopyAtMost450Bytes)
{
    std::vector<uint8_t> bytes(450);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    // The empty block, the smallest, and both sides of the last step up to the limit.
    for (int32_t count : {0, 1, 449, 450}) {
        BitStream stream;
        stream.write_byte_block(bytes.data(), count);
        stream.set_cursor(0);
        std::vector<uint8_t> read(450, 0xEE);
        EXPECT_EQ(stream.read_byte_block(read.data()), count);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + count, read.begin())) << count;
        EXPECT_FALSE(stream.read_failed());
    }
    // A larger count is a code of its own: returned, nothing copied, the stream still good.
    BitStream code;
    // The count field is 10 bits wide and can therefore announce up to 1023, more than the 450
    // bytes a block may carry.
    code.write_bits(513, 10);
    code.set_cursor(0);
    // Four bytes are enough here only because a count above 450 copies nothing.
    uint8_t untouched[4] = {9, 9, 9, 9};
    EXPECT_EQ(code.read_byte_block(untouched), 513);
    EXPECT_EQ(untouched[0], 9);
    EXPECT_FALSE(code.read_failed());
}

TEST(BitStream, ReadingPastTheEndGivesZeroAndMarksTheStream)
{
    // The reads are plain function pointers, which the lambdas can convert to because they capture
    // nothing.
    struct Case {
        const char* name;
        int32_t present;  // bits in the stream, one short of the read
        bool (*read_is_zero)(BitStream&);
    };
    // A failed read gives zero, not the offset or minimum: read_u32 with offset 77 returns 0, not
    // 77. Compound fields are read whole or not at all. The vector3 has 50 bits, enough for two of
    // its three 17-bit components, yet the cursor must stay at 0.
    const Case cases[] = {
        {"bits", 4, [](BitStream& s) { return s.read_bits(5) == 0; }},
        {"u32 with offset", 9, [](BitStream& s) { return s.read_u32(10, 77) == 0; }},
        {"i32", 9, [](BitStream& s) { return s.read_i32(10, INT_MIN) == 0; }},
        {"i16", 9, [](BitStream& s) { return s.read_i16(10, 5) == 0; }},
        {"u64", 63, [](BitStream& s) { return s.read_u64() == 0; }},
        {"quantized float", 9, [](BitStream& s) { return s.read_quantized_float(10, 3.0f, 1.0f) == 0.0f; }},
        {"vector3", 50, [](BitStream& s) { return s.read_vector3_quantized(17, 5.0f, 1.0f) == core::Vec3{}; }},
        {"vector2", 33, [](BitStream& s) { return s.read_vector2_quantized(17, 5.0f, 1.0f) == core::Vec2{}; }},
        {"unit vector", 16, [](BitStream& s) { return s.read_unit_vector(-1.0f, 0.01f) == core::Vec3{}; }},
        {"sequence", 15, [](BitStream& s) { return s.read_sequence(65500) == 0; }},
        {"nibble varint", 4, [](BitStream& s) { return s.read_nibble_varint() == 0; }},
        {"varint64", 23, [](BitStream& s) { return s.read_varint64() == 0; }},
        {"byte block count", 9,
         [](BitStream& s) {
             uint8_t b[4];
             return s.read_byte_block(b) == 0;
         }},
        {"bytes", 15,
         [](BitStream& s) {
             uint8_t b[2] = {7, 7};
             return !s.read_bits_to_bytes(b, 16) && b[0] == 7;
         }},
    };
    for (const Case& c : cases) {
        BitStream stream;
        // The stream is filled with ones, so a reader that used the bits that are there would not
        // return zero.
        for (int32_t i = 0; i < c.present; ++i)
            stream.write_bits(1, 1);
        stream.set_cursor(0);
        EXPECT_TRUE(c.read_is_zero(stream)) << c.name;
        EXPECT_EQ(stream.cursor(), 0) << c.name;
        EXPECT_TRUE(stream.read_failed()) << c.name;
    }

    BitStream frame;
    // One bit short of a full position: 3 * 17 bits of origin and 47 of the 48 rotation bits. The
    // origin could be read by itself, but it must not be stored when the rotation is missing.
    for (int32_t i = 0; i < 3 * 17 + 47; ++i)
        frame.write_bits(0, 1);
    frame.set_cursor(0);
    core::Position pos;
    pos.origin = core::Vec4{1.0f, 2.0f, 3.0f, 4.0f};
    frame.read_position(pos, 17, 0.0f, 1.0f, -1.01f, 0.0005f);
    EXPECT_EQ(pos.origin.x, 1.0f);  // unchanged
    EXPECT_TRUE(frame.read_failed());
}

TEST(BitStream, ReadingAtACursorBeforeTheStartFailsAndKeepsTheCursor)
{
    // Cursors whose field would end inside the stream, and far below it:
    // no bit before the first is taken as the field's.
    for (const int32_t cursor : {-1, -7, -8, -56, INT_MIN}) {
        for (const int32_t width : {1, 8, 32}) {
            BitStream stream;
            // Ones throughout, so any stream bit that slipped into the result would make it
            // nonzero.
            for (int32_t i = 0; i < 8; ++i)
                stream.write_bits(0xFFu, 8);  // 64 bits
            // set_cursor stores a negative position as it is; the refusal comes from the read.
            // INT_MIN also tries the arithmetic of the range check at its extreme.
            stream.set_cursor(cursor);
            EXPECT_EQ(stream.read_bits(width), 0u) << "cursor " << cursor << " width " << width;
            EXPECT_EQ(stream.cursor(), cursor) << "width " << width;
            EXPECT_TRUE(stream.read_failed()) << "cursor " << cursor << " width " << width;
        }
    }
}

TEST(BitStream, GrowingPastTheInlineBufferKeepsEveryBit)
{
    BitStream stream;
    // A width of 31 moves each field's start by one bit within a 32-bit unit, so growth has to
    // preserve fields that cross boundaries. The total is 31000 bits.
    for (uint32_t i = 0; i < 1000; ++i)
        stream.write_bits(i * 2654435761u, 31);
    EXPECT_TRUE(stream.is_on_heap());
    EXPECT_GE(stream.capacity_bits(), 31000);
    stream.set_cursor(0);
    // Only 31 bits of each product were written, so its top bit is masked off before comparing.
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(stream.read_bits(31), (i * 2654435761u) & 0x7FFFFFFF) << i;
}

TEST(BitStream, CopiesAreIndependentOfTheirSource)
{
    for (int32_t words : {10, 1000}) {  // inline and heap
        BitStream source;
        for (int32_t i = 0; i < words; ++i)
            source.write_bits(static_cast<uint32_t>(i), 32);
        source.number = 77;
        BitStream copy(source);
        // Overwrites the first word of the source after the copy was made. The copy still has to
        // read 0 there, the first value written in the loop.
        source.set_cursor(0);
        source.write_bits(0xFFFFFFFF, 32);
        // The cursor is copied along with the bits, so this lands right after the last word, at
        // bit words * 32, where it is read back below.
        copy.write_bits(0xABCD, 16);
        EXPECT_EQ(copy.number, 77);
        EXPECT_EQ(copy.is_on_heap(), source.is_on_heap());
        copy.set_cursor(0);
        EXPECT_EQ(copy.read_bits(32), 0u) << words;
        BitStream assigned;
        // Assigned before the move, because the copy gives up its contents on the next line and is
        // not used again.
        assigned = copy;
        BitStream moved(std::move(copy));
        moved.set_cursor(words * 32);
        EXPECT_EQ(moved.read_bits(16), 0xABCDu);
        assigned.set_cursor(words * 32);
        EXPECT_EQ(assigned.read_bits(16), 0xABCDu);
    }
}

TEST(BitStream, BulkBytesMatchBitByBitWriting)
{
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F};
    for (int32_t lead = 0; lead < 8; ++lead) {
        // Widths below, at and above one byte and one word; 71 uses all but the top bit of the
        // nine source bytes.
        for (int32_t n : {1, 7, 8, 9, 33, 64, 71}) {
            BitStream bulk;
            bulk.write_bits(0, lead);
            bulk.write_bits_from_bytes(bytes, n);
            BitStream single;
            single.write_bits(0, lead);
            // The reference stream receives the same bits one at a time, lowest bit of each byte
            // first.
            for (int32_t i = 0; i < n; ++i)
                single.write_bits((bytes[i / 8] >> (i % 8)) & 1, 1);
            EXPECT_EQ(bits_of_stream(bulk), bits_of_stream(single)) << lead << " " << n;
            uint8_t read[9] = {};
            bulk.set_cursor(lead);
            ASSERT_TRUE(bulk.read_bits_to_bytes(read, n));
            for (int32_t i = 0; i < n; ++i)
                EXPECT_EQ((read[i / 8] >> (i % 8)) & 1, (bytes[i / 8] >> (i % 8)) & 1);
            // With n = 9 the second byte holds one bit of the field. The source byte has ones
            // above it, and these must not come along.
            if (n % 8) {
                EXPECT_EQ(read[n / 8] >> (n % 8), 0);  // unused high bits cleared
            }
        }
    }
}

// A raw writer stores whole words of ones, the last with stray ones past
// its end: the stream ends at the length it is handed, as if the ones had
// been written field by field, and goes on as usual.
TEST(BitStream, RawAppendingEndsWhereTheWriterSays)
{
    constexpr int32_t kWordBytes = 8;
    for (int32_t lead : {0, 5, 64, 100, BitStream::kInlineBits - 10}) {  // the last asks for room past the inline bytes
        for (int32_t n : {3, 8, 61, 70}) {
            BitStream raw;
            BitStream plain;
            for (int32_t i = 0; i < lead; ++i) {
                raw.write_bits(static_cast<uint32_t>(i % 3 == 0), 1);
                plain.write_bits(static_cast<uint32_t>(i % 3 == 0), 1);
            }
            // The pointer refers to the byte that holds the current end, so up to seven earlier
            // bits share it. The copies below store eight or sixteen bytes from there even when n
            // is 3, so the room handed out must reach beyond the n bits.
            uint8_t* at = raw.begin_raw_append(n);
            uint64_t word = 0;
            // memcpy is used because the pointer need not be aligned for a 64-bit access. The
            // word's low byte has to be the first one in memory for the shift below to match the
            // stream's bit order.
            std::memcpy(&word, at, kWordBytes);
            // Ones are set only from the old end upwards: with a lead of 5 the five lowest bits
            // keep what was written before.
            word |= ~uint64_t{0} << (lead % 8);
            std::memcpy(at, &word, kWordBytes);
            // The byte after the word, where it still holds one of the n bits.
            if (lead - lead % 8 + kWordBytes * 8 < lead + n) {
                word = ~uint64_t{0};
                std::memcpy(at + kWordBytes, &word, kWordBytes);
            }
            // It takes the new total length in bits, not the number of bits appended.
            raw.finish_raw_append(lead + n);
            for (int32_t i = 0; i < n; ++i)
                plain.write_bits(1, 1);
            ASSERT_EQ(raw.length_bits(), plain.length_bits()) << lead << " " << n;
            EXPECT_EQ(bits_of_stream(raw), bits_of_stream(plain)) << lead << " " << n;
            // 0x15 has zeros among its ones, so stray ones left behind the end would spoil this
            // next field.
            raw.write_bits(0x15, 5);
            plain.write_bits(0x15, 5);
            EXPECT_EQ(bits_of_stream(raw), bits_of_stream(plain)) << lead << " " << n;
            // bits_of_stream stops at the length, so the unused bits of the last byte are compared
            // here.
            EXPECT_EQ(raw.data()[raw.byte_length() - 1], plain.data()[plain.byte_length() - 1]) << lead << " " << n;
        }
    }
}

// The same writes into a fresh stream and into one full of old bits give the same bytes.
TEST(BitStream, AClearedStreamShowsNoneOfItsOldBits)
{
    // The array is zero after the tenth byte. Those zeros matter, since old ones would shine
    // through if new bits were merely OR-ed in.
    const uint8_t block[40] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};
    const auto write_mix = [&block](BitStream& stream) {
        stream.write_bits(5, 3);
        stream.write_bits_from_bytes(block, 300);  // unaligned, in 64-bit pieces
        stream.write_bits(1, 1);
        stream.write_bits(0x1234, 16);
        stream.write_bits(0, 4);
        stream.write_bits_from_bytes(block, 77);  // aligned, whole bytes
        stream.write_bits(0x3FFFFFFF, 30);
    };
    BitStream fresh;
    write_mix(fresh);
    // The mix is 431 bits long, so after 64 old bits it runs past them, while after 1000 or 20000
    // it lies wholly on top of them.
    for (int32_t used_bits : {64, 1000, 20000}) {  // inline and heap storage full of ones
        BitStream reused;
        for (int32_t i = 0; i < used_bits; i += 32)
            reused.write_bits(0xFFFFFFFF, 32);
        reused.clear();
        write_mix(reused);
        ASSERT_EQ(reused.length_bits(), fresh.length_bits());
        EXPECT_EQ(bits_of_stream(reused), bits_of_stream(fresh)) << used_bits;
        // 431 bits leave one unused bit in the last byte, which must not keep an old one.
        EXPECT_EQ(reused.data()[reused.byte_length() - 1], fresh.data()[fresh.byte_length() - 1]);
    }
}

TEST(BitStream, WritingInsideAStreamKeepsTheBitsAroundTheField)
{
    BitStream stream;
    stream.write_bits(0xFFFFFFFF, 32);
    stream.write_bits(0xFFFFFFFF, 32);
    stream.set_cursor(10);
    stream.write_bits(0, 5);
    stream.set_cursor(60);
    stream.write_bits(0, 8);  // across the word boundary
    const std::string bits = bits_of_stream(stream);
    // The length counts the bits written, not the furthest position: it is 77 although the last
    // field ends at bit 68. The checks below therefore look no further than bit 67.
    EXPECT_EQ(stream.length_bits(), 64 + 5 + 8) << "every write adds its width to the length";
    EXPECT_EQ(bits.substr(0, 10), std::string(10, '1'));
    EXPECT_EQ(bits.substr(10, 5), std::string(5, '0'));
    EXPECT_EQ(bits.substr(15, 45), std::string(45, '1'));
    EXPECT_EQ(bits.substr(60, 8), std::string(8, '0'));

    const uint8_t bytes[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    BitStream bulk;
    for (int i = 0; i < 4; ++i)
        bulk.write_bits(0xFFFFFFFF, 32);
    bulk.set_cursor(3);
    // Covers bits 3 to 72, so both the first and the last word touched are only partly overwritten
    // and must keep their other bits.
    bulk.write_bits_from_bytes(bytes, 70);
    const std::string bulk_bits = bits_of_stream(bulk);
    EXPECT_EQ(bulk_bits.substr(0, 3), "111");
    EXPECT_EQ(bulk_bits.substr(3, 70), std::string(70, '0'));
    EXPECT_EQ(bulk_bits.substr(73, 128 - 73), std::string(128 - 73, '1'));
}

TEST(BitStream, ParseConstructorTakesTheLengthField)
{
    uint8_t datagram[40] = {};
    // The constructor reads the length in bytes from the first 11 bits, low byte first, and leaves
    // the cursor behind that field. 10 bytes make 80 bits, so the 30 bytes after them are not part
    // of the stream.
    datagram[0] = 10;  // length 10 bytes
    datagram[9] = 0x5A;
    BitStream packet(datagram, sizeof datagram);
    EXPECT_EQ(packet.length_bits(), 80);
    EXPECT_EQ(packet.cursor(), 11);
    EXPECT_EQ(packet.data()[9], 0x5A);

    // The length may not exceed the bytes handed in, here 40. On refusal the stream is empty
    // rather than cut to what is there.
    datagram[0] = 41;  // longer than the bytes
    BitStream too_long(datagram, sizeof datagram);
    EXPECT_EQ(too_long.length_bits(), 0);
    // One byte cannot hold the 11-bit length field, so this is refused too.
    BitStream too_short(datagram, 1);
    EXPECT_EQ(too_short.length_bits(), 0);
    BitStream none(nullptr, 10);
    EXPECT_EQ(none.length_bits(), 0);
}

}  // namespace

}  // namespace zyn::wire
