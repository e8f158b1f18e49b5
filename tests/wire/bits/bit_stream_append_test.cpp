// write_bits and write_wide_bits against a bit-by-bit model of the stream,
// through everything that moves the stream's end or its room: word ends,
// the inline capacity and growth past it, a reserve, a seek and a read
// before a write, clearing, copying and moving. The model writes each bit
// on its own, so any field the quick append puts in the wrong word, or lets
// past the room, shows as a different bit, length or cursor.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "wire/bits/bit_stream.h"

namespace zyn::wire {

namespace {

// The plain stream: a write puts its n bits at the cursor, moves the cursor
// by n and adds n to the length, as BitStream documents.
struct BitModel {
    std::vector<bool> bits;
    int32_t cursor = 0;

    void write(uint64_t value, int32_t n)
    {
        const size_t end = static_cast<size_t>(cursor + n);
        bits.resize(bits.size() + static_cast<size_t>(n), false);
        if (bits.size() < end)
            bits.resize(end, false);
        for (int32_t i = 0; i < n; ++i)
            bits[static_cast<size_t>(cursor + i)] = ((value >> i) & 1) != 0;
        cursor += n;
    }
};

// One stream and its model, driven by the same steps.
struct Pair {
    BitStream stream;
    BitModel model;

    void write(uint64_t value, int32_t n)
    {
        if (n <= 32)
            stream.write_bits(static_cast<uint32_t>(value), n);
        else
            stream.write_wide_bits(value, n);
        model.write(n >= 64 ? value : value & ((uint64_t{1} << n) - 1), n);
    }
    void seek(int32_t bit)
    {
        stream.set_cursor(bit);
        model.cursor = bit;
    }
};

std::string stream_bits(const BitStream& stream)
{
    std::string bits;
    for (int32_t i = 0; i < stream.length_bits(); ++i)
        bits.push_back(((stream.data()[i / 8] >> (i % 8)) & 1) ? '1' : '0');
    return bits;
}

std::string model_bits(const BitModel& model)
{
    std::string bits;
    for (const bool bit : model.bits)
        bits.push_back(bit ? '1' : '0');
    return bits;
}

void expect_same(const Pair& pair, const std::string& what)
{
    ASSERT_EQ(pair.stream.length_bits(), static_cast<int32_t>(pair.model.bits.size())) << what;
    ASSERT_EQ(pair.stream.cursor(), pair.model.cursor) << what;
    ASSERT_EQ(stream_bits(pair.stream), model_bits(pair.model)) << what;
    const int32_t length = pair.stream.length_bits();
    if (length % 8 != 0) {  // the bits past the end of the last byte are clear
        EXPECT_EQ(pair.stream.data()[length / 8] >> (length % 8), 0) << what;
    }
}

// Values with every bit of the field set somewhere, so a misplaced or
// unmasked field shows.
uint64_t value_at(int32_t i) { return (uint64_t{static_cast<uint32_t>(i) * 2654435761u} << 32) | (i * 40503u + 1); }

void write_run(Pair& pair, int32_t count, const std::function<int32_t(int32_t)>& width_at)
{
    for (int32_t i = 0; i < count; ++i)
        pair.write(value_at(i), width_at(i));
}

struct AppendCase {
    const char* name;
    std::function<void(Pair&)> steps;
};

TEST(BitStreamAppend, EveryWriteMatchesTheBitByBitStream)
{
    constexpr int32_t kInline = BitStream::kInlineBits;
    const std::vector<AppendCase> cases = {
        {"mixed widths 0 to 32 past the inline room",
         [](Pair& p) { write_run(p, 1500, [](int32_t i) { return (i * 7) % 33; }); }},
        {"wide fields up to 64 bits between narrow ones",
         [](Pair& p) {
             write_run(p, 600, [](int32_t i) { return i % 3 == 0 ? 33 + (i * 5) % 32 : (i % 2 ? 64 : 3); });
         }},
        {"8-bit fields to the last bit of the inline room, then one more",
         [](Pair& p) {
             write_run(p, kInline / 8, [](int32_t) { return 8; });
             EXPECT_FALSE(p.stream.is_on_heap());
             p.write(0xA5, 8);
             EXPECT_TRUE(p.stream.is_on_heap());
         }},
        {"a field across the inline room's end grows the stream",
         [](Pair& p) {
             write_run(p, kInline / 8 - 1, [](int32_t) { return 8; });
             p.write(0x1FFFF, 17);
             EXPECT_TRUE(p.stream.is_on_heap());
             write_run(p, 200, [](int32_t i) { return 1 + i % 32; });
         }},
        {"fields ending on word ends, one short and one past",
         [](Pair& p) {
             for (const int32_t lead : {0, 1, 31, 56, 63})
                 write_run(p, 40, [lead](int32_t i) { return i == 0 ? lead : (i % 4 == 0 ? 32 : 8); });
         }},
        {"a reserve, then appends past the room it had before",
         [](Pair& p) {
             write_run(p, 100, [](int32_t) { return 24; });
             p.stream.reserve_bits(3 * kInline);
             write_run(p, 3000, [](int32_t i) { return 5 + i % 11; });
         }},
        {"a seek back writes in place, a seek to the end appends again",
         [](Pair& p) {
             write_run(p, 50, [](int32_t) { return 13; });
             p.seek(100);
             write_run(p, 9, [](int32_t) { return 8; });
             p.seek(p.stream.length_bits());
             write_run(p, 50, [](int32_t i) { return 8 + i % 2; });
         }},
        {"a write after reads: inside the stream, then at its end",
         [](Pair& p) {
             write_run(p, 30, [](int32_t) { return 8; });
             p.seek(0);
             for (int32_t i = 0; i < 5; ++i)
                 p.stream.read_bits(8);
             p.model.cursor = 40;
             p.write(0, 8);
             p.seek(0);
             while (p.stream.remaining_bits() >= 8)
                 p.stream.read_bits(8);
             p.model.cursor = p.stream.cursor();
             write_run(p, 30, [](int32_t) { return 8; });
         }},
        {"a cleared heap stream appends from its start",
         [](Pair& p) {
             write_run(p, 2000, [](int32_t) { return 8; });
             p.stream.clear();
             p.model = BitModel{};
             write_run(p, 300, [](int32_t i) { return 1 + i % 9; });
         }},
        {"copies and moves go on appending",
         [](Pair& p) {
             write_run(p, 70, [](int32_t) { return 9; });
             BitStream copy(p.stream);
             p.stream = BitStream();
             p.stream = copy;
             write_run(p, 20, [](int32_t) { return 8; });
             BitStream moved(std::move(p.stream));
             p.stream = std::move(moved);
             write_run(p, 20, [](int32_t) { return 7; });
             write_run(p, 2000, [](int32_t) { return 8; });
             BitStream heap_moved(std::move(p.stream));
             p.stream = std::move(heap_moved);
             write_run(p, 20, [](int32_t) { return 31; });
         }},
        // Fields written one after another in line, as a builder writes
        // them: the end stays in registers between them, so each seek and
        // each write away from the end must still find it in the stream.
        {"fields in line around a seek back, across word ends, of widths 0, 32 and 64",
         [](Pair& p) {
             p.write(0x5A, 8);
             p.write(0x3, 0);
             p.write(0x12345, 17);
             p.write(0xDEADBEEF, 32);
             p.write(0x1FF, 9);
             p.seek(20);
             p.write(0x0F, 8);
             p.write(0x7, 3);
             p.seek(p.stream.length_bits());
             p.write(0xABCDEF0123456789, 64);
             p.write(0x1, 1);
             p.write(0x3F, 6);
             p.write(0x2468ACE, 31);
         }},
        {"fields in line up to the inline capacity and past it",
         [](Pair& p) {
             write_run(p, kInline / 8 - 2, [](int32_t) { return 8; });
             p.write(0xA5, 8);
             p.write(0x3C, 7);
             p.write(0x1, 1);
             EXPECT_FALSE(p.stream.is_on_heap());
             p.write(0xFFF, 12);
             EXPECT_TRUE(p.stream.is_on_heap());
             p.write(0x77, 8);
         }},
        {"reads to the end, then fields in line",
         [](Pair& p) {
             write_run(p, 12, [](int32_t) { return 8; });
             p.stream.set_cursor(0);
             for (int32_t i = 0; i < 12; ++i)
                 p.stream.read_bits(8);
             EXPECT_EQ(p.stream.cursor(), p.stream.length_bits());
             p.write(0x81, 8);
             p.write(0x1234, 16);
             p.write(0x5, 3);
         }},
        {"a read at the end of appended fields fails and leaves the cursor there",
         [](Pair& p) {
             write_run(p, 9, [](int32_t) { return 7; });
             EXPECT_EQ(p.stream.read_bits(7), 0u);
             EXPECT_TRUE(p.stream.read_failed());
             EXPECT_EQ(p.stream.cursor(), p.stream.length_bits());
             EXPECT_EQ(p.stream.remaining_bits(), 0);
         }},
        {"a scoped writer after a seek to the end, then single fields",
         [](Pair& p) {
             write_run(p, 30, [](int32_t) { return 9; });
             p.seek(p.stream.length_bits());
             {
                 BitFieldWriter writer(p.stream);
                 for (int32_t i = 0; i < 20; ++i) {
                     writer.write(static_cast<uint32_t>(value_at(i)), 11);
                     p.model.write(value_at(i) & 0x7FF, 11);
                 }
             }
             p.write(0x2A, 6);
             p.seek(5);
             p.write(0x3, 2);
         }},
        {"a copy and a move of a stream after a seek keep its cursor",
         [](Pair& p) {
             write_run(p, 40, [](int32_t) { return 8; });
             p.seek(64);
             BitStream copy(p.stream);
             EXPECT_EQ(copy.cursor(), 64);
             p.stream = copy;
             p.write(0x99, 8);
             p.seek(p.stream.length_bits());
             BitStream moved(std::move(p.stream));
             p.stream = std::move(moved);
             p.write(0x1, 5);
         }},
        {"a shorter heap stream moved over a longer one",
         [](Pair& p) {
             write_run(p, 4000, [](int32_t) { return 8; });
             Pair shorter;
             write_run(shorter, 2000, [](int32_t) { return 8; });
             p.stream = std::move(shorter.stream);
             p.model = shorter.model;
         }},
    };
    for (const AppendCase& test : cases) {
        Pair pair;
        test.steps(pair);
        expect_same(pair, test.name);
        // Bits written after the case land where the model puts them too.
        write_run(pair, 70, [](int32_t i) { return 1 + (i * 3) % 32; });
        expect_same(pair, std::string(test.name) + ", then more fields");
    }
}

}  // namespace

}  // namespace zyn::wire
