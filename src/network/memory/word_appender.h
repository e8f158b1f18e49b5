#pragma once
// WordAppender: appends fields to the end of a BitStream, packing them
// straight into the stream's storage; flush() then hands the stream its new
// length. The stream holds the same bits as if each field had been written
// with write_wide_bits. A loop that also stores elsewhere (views, records)
// keeps the word and its count in registers, where the stream's own counters
// would be reloaded after each of those stores; and whether a field fills a
// word is not a branch (it is one field in two or three, with no pattern).
// Nothing else may use the stream until the flush.

#include <cassert>
#include <cstdint>
#include <cstring>

#include "wire/bits/bit_stream.h"

namespace zyn::network {

class WordAppender {
public:
    // Room for most_bits bits past the stream's end, asked for once: the
    // appends must not take more.
    WordAppender(wire::BitStream& stream, int32_t most_bits)
        : m_stream(stream)
        , m_at(stream.begin_raw_append(most_bits))
        , m_first(m_at - stream.length_bits() / kByteBits)
        , m_pending(m_at[0])
        , m_pending_bits(static_cast<uint32_t>(stream.length_bits()) % kByteBits)
        , m_end(stream.length_bits() + most_bits)
    {
    }
    WordAppender(const WordAppender&) = delete;
    WordAppender& operator=(const WordAppender&) = delete;

    // n from 1 to 64; the bits above n are ignored.
    void append(uint64_t bits, int32_t n) { append_clean(n < kWordBits ? bits & ((uint64_t{1} << n) - 1) : bits, n); }
    // The same where no bit above n is set.
    void append_clean(uint64_t bits, int32_t n)
    {
        constexpr int32_t kHalfBits = 32;
        if (n > kMostPieceBits) [[unlikely]] {
            append_piece(bits & 0xFFFFFFFFu, kHalfBits);
            bits >>= kHalfBits;
            n -= kHalfBits;
        }
        append_piece(bits, n);
    }
    // The same where n is at most kMostPieceBits (a caller that knows it
    // is spared the test). The pending bits and the piece are stored as a
    // word, the bytes they fill are passed, and the rest stays pending: no
    // branch on whether a piece fills a byte or a word.
    void append_piece(uint64_t bits, int32_t n)
    {
        assert(n >= 1 && n <= kMostPieceBits);
        m_pending |= bits << m_pending_bits;
        std::memcpy(m_at, &m_pending, sizeof(m_pending));
        m_pending_bits += static_cast<uint32_t>(n);
        // The bits of the bytes filled, a multiple of 8 below 64: one mask
        // gives the bytes to pass, the shift and what stays pending.
        const uint32_t filled_bits = m_pending_bits & ~(kByteBits - 1);
        m_at += filled_bits / kByteBits;
        m_pending >>= filled_bits;
        m_pending_bits -= filled_bits;
        assert(length_bits() <= m_end);
    }
    // The last call: every pending bit is in the storage already.
    void flush() { m_stream.finish_raw_append(length_bits()); }
    // The stream's length once flushed.
    [[nodiscard]] int32_t length_bits() const
    {
        return static_cast<int32_t>((m_at - m_first) * kByteBits + m_pending_bits);
    }
    // Whether the stream holds at least a length of whole bytes: then and
    // only then the byte that holds its end lies at or past them, one
    // compare where the length would take a count kept beside the byte.
    [[nodiscard]] const uint8_t* mark_whole_bytes(int32_t bits) const
    {
        assert(bits % static_cast<int32_t>(kByteBits) == 0);
        return m_first + bits / static_cast<int32_t>(kByteBits);
    }
    [[nodiscard]] bool reached(const uint8_t* mark) const { return m_at >= mark; }

    // The most bits one piece may take: with fewer than a byte's pending
    // below them they still fit one word.
    static constexpr int32_t kMostPieceBits = 56;

private:
    static constexpr int32_t kWordBits = 64;
    static constexpr uint32_t kByteBits = 8;

    wire::BitStream& m_stream;
    uint8_t* m_at;            // the stream's byte that holds the bit after the last appended
    const uint8_t* m_first;   // the stream's first byte
    uint64_t m_pending;       // the bits of that byte, the first in bit 0
    uint32_t m_pending_bits;  // how many, below 8
    int32_t m_end;            // the room asked for, checked in debug builds
};

// The nibble varints of the values below kTabledDeltas (up to three groups:
// nearly every index delta of a packet), each as its bits and its bit
// count, so that an index delta costs two loads rather than a branch on how
// many groups it takes (one delta in a handful takes more than one, with
// no pattern).
constexpr uint32_t kTabledDeltas = 4096;
struct DeltaCode {
    uint16_t bits;
    uint16_t count;
};
struct DeltaCodes {
    DeltaCode codes[kTabledDeltas];
};
constexpr DeltaCodes make_delta_codes()
{
    constexpr uint32_t kGroupBits = 4;
    constexpr uint32_t kGroupMask = (1u << kGroupBits) - 1;
    DeltaCodes table{};
    for (uint32_t value = 0; value < kTabledDeltas; ++value) {
        // Each group but the last followed by a 1, the last by the closing 0.
        uint32_t code = value & kGroupMask;
        uint32_t groups = 1;
        for (uint32_t rest = value >> kGroupBits; rest != 0; rest >>= kGroupBits, ++groups)
            code |= (1u | ((rest & kGroupMask) << 1)) << (groups * (kGroupBits + 1) - 1);
        table.codes[value] = DeltaCode{static_cast<uint16_t>(code), static_cast<uint16_t>(groups * (kGroupBits + 1))};
    }
    return table;
}
inline constexpr DeltaCodes kDeltaCodes = make_delta_codes();

// The most bits a tabled delta's nibble varint takes: three groups.
constexpr int32_t kMostTabledDeltaBits = 15;
static_assert(kDeltaCodes.codes[kTabledDeltas - 1].count == kMostTabledDeltaBits);

// A nibble varint's bits as wire::nibble_varint_bits gives them.
[[nodiscard]] inline wire::NibbleVarintBits index_delta_bits(uint32_t value)
{
    if (value >= kTabledDeltas) [[unlikely]]
        return wire::nibble_varint_bits(value);
    const DeltaCode& code = kDeltaCodes.codes[value];
    return wire::NibbleVarintBits{code.bits, code.count};
}

}  // namespace zyn::network
