#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <utility>

#include "wire/bits/bit_stream.h"

namespace zyn::wire {

namespace {

// A width chosen at run time, read through the reader's width template
// (read<8>()), which takes a path of its own.
using FieldReaderConstantRead = uint32_t (*)(BitFieldReader&);

template <int32_t... kWidths>
constexpr std::array<FieldReaderConstantRead, sizeof...(kWidths)> field_reader_constant_reads(
    std::integer_sequence<int32_t, kWidths...>)
{
    return {[](BitFieldReader& reader) { return reader.read<kWidths>(); }...};
}

constexpr auto kFieldReaderConstantReads = field_reader_constant_reads(std::make_integer_sequence<int32_t, 33>{});

enum class FieldReaderPath { run_time_width, constant_width };

uint32_t read_by_path(BitFieldReader& reader, FieldReaderPath path, int32_t width)
{
    return path == FieldReaderPath::constant_width ? kFieldReaderConstantReads[static_cast<size_t>(width)](reader)
                                                   : reader.read(width);
}

// A stream of `length` random bits.
BitStream field_reader_random_stream(int32_t length, std::mt19937& random)
{
    BitStream stream;
    for (int32_t left = length; left > 0; left -= 32)
        stream.write_bits(static_cast<uint32_t>(random()), left < 32 ? left : 32);
    return stream;
}

// Lengths around the ends of the stream's words, where a field is joined
// from two of them or is the last one.
constexpr int32_t kFieldReaderLengths[] = {1, 7, 8, 63, 64, 65, 120, 127, 128, 129, 191, 192, 193, 1000};

}  // namespace

TEST(BitFieldReader, EveryPathReadsWhatTheStreamsOwnReadsDoUpToAndPastTheEnd)
{
    // Random widths from random cursors, through the run-time width and the
    // width template, until well past the end: every field, the cursor left
    // and the failure are those of the stream's read_bits.
    for (const FieldReaderPath path : {FieldReaderPath::run_time_width, FieldReaderPath::constant_width}) {
        for (const int32_t length : kFieldReaderLengths) {
            for (uint32_t seed = 1; seed <= 6; ++seed) {
                std::mt19937 random(seed * 977 + static_cast<uint32_t>(length));
                BitStream stream = field_reader_random_stream(length, random);
                const int32_t start = static_cast<int32_t>(random() % static_cast<uint32_t>(length + 1));
                BitStream expected = stream;
                expected.set_cursor(start);
                stream.set_cursor(start);
                {
                    BitFieldReader reader(stream);
                    for (int32_t field = 0; field < 80; ++field) {
                        const int32_t width = 1 + static_cast<int32_t>(random() % 32);
                        ASSERT_EQ(read_by_path(reader, path, width), expected.read_bits(width))
                            << "length " << length << " seed " << seed << " field " << field << " width " << width;
                    }
                }
                EXPECT_EQ(stream.cursor(), expected.cursor()) << "length " << length << " seed " << seed;
                EXPECT_EQ(stream.read_failed(), expected.read_failed()) << "length " << length << " seed " << seed;
            }
        }
    }
}

namespace {

// A run of one width known where it is read, which divides the word: from
// a cursor that is a multiple of it each word is used up on a field's last
// bit and the next taken whole, unless the stream ends inside it.
template <int32_t kBits>
void expect_word_ending_reads()
{
    constexpr int32_t kLengths[] = {64, 127, 128, 129, 128 + kBits, 192 - kBits, 200, 256};
    for (const int32_t length : kLengths) {
        for (const int32_t start : {0, kBits, 64, 64 - kBits, 3}) {
            if (start > length)
                continue;
            std::mt19937 random(static_cast<uint32_t>(kBits * 7919 + length * 31 + start));
            BitStream stream = field_reader_random_stream(length, random);
            BitStream expected = stream;
            expected.set_cursor(start);
            stream.set_cursor(start);
            {
                BitFieldReader reader(stream);
                for (int32_t field = 0; field * kBits < length + 2 * kBits; ++field)
                    ASSERT_EQ(reader.read<kBits>(), expected.read_bits(kBits))
                        << "width " << kBits << " length " << length << " start " << start << " field " << field;
            }
            EXPECT_EQ(stream.cursor(), expected.cursor()) << "width " << kBits << " length " << length;
            EXPECT_TRUE(stream.read_failed()) << "width " << kBits << " length " << length << " start " << start;
        }
    }
}

}  // namespace

TEST(BitFieldReader, ConstantWidthsThatDivideTheWordReadWordAfterWordAsTheStreamsReadsDo)
{
    expect_word_ending_reads<1>();
    expect_word_ending_reads<2>();
    expect_word_ending_reads<4>();
    expect_word_ending_reads<8>();
    expect_word_ending_reads<16>();
    expect_word_ending_reads<32>();
}

TEST(BitFieldReader, AFieldEndingAtTheLastBitOfAWordReadsAndOneBitMoreFails)
{
    // The stream ends at a word's end: a field that ends there is the
    // stream's last; a field one bit longer is refused whole, leaving its
    // bits for a shorter read.
    for (const FieldReaderPath path : {FieldReaderPath::run_time_width, FieldReaderPath::constant_width}) {
        for (const int32_t length : {64, 128}) {
            for (int32_t width = 1; width <= 32; ++width) {
                std::mt19937 random(static_cast<uint32_t>(width * 31 + length));
                BitStream stream = field_reader_random_stream(length, random);
                BitStream expected = stream;
                expected.set_cursor(length - width);
                const uint32_t last = expected.read_bits(width);

                stream.set_cursor(length - width);
                {
                    BitFieldReader reader(stream);
                    EXPECT_EQ(read_by_path(reader, path, width), last) << "length " << length << " width " << width;
                }
                EXPECT_EQ(stream.cursor(), length) << "length " << length << " width " << width;
                EXPECT_FALSE(stream.read_failed()) << "length " << length << " width " << width;

                stream.set_cursor(length - width + 1);
                {
                    BitFieldReader reader(stream);
                    EXPECT_EQ(read_by_path(reader, path, width), 0u) << "length " << length << " width " << width;
                    EXPECT_EQ(read_by_path(reader, path, width - 1), width == 1 ? 0u : last >> 1)
                        << "length " << length << " width " << width;
                }
                EXPECT_EQ(stream.cursor(), length) << "length " << length << " width " << width;
                EXPECT_TRUE(stream.read_failed()) << "length " << length << " width " << width;
            }
        }
    }
}

}  // namespace zyn::wire
