#pragma once
// WordAppender: appends fields to the end of a BitStream, gathering them in
// bytes of the caller's and handing the stream a run of whole bytes at a
// time; flush() hands over the rest. The stream then holds the same bits as if
// each field had been written with write_wide_bits. A loop that also stores
// elsewhere (views, records) keeps the word and its count in registers,
// where the stream's own counters would be reloaded after each of those
// stores; and whether a field fills a word is not a branch (it is one field
// in two or three, with no pattern).
// Nothing else may write to the stream until the flush.

#include <cstdint>
#include <cstring>

#include "wire/bit_stream.h"

namespace zyn::network {

class WordAppender {
public:
    static constexpr int32_t kHeldBytes = 512;
    // Where an appender gathers its bytes: the caller's, so that the
    // appender's own state never has its address taken (handing the bytes
    // over would take it) and stays in registers. Room for one 8-byte store
    // past the held bytes.
    struct Bytes {
        uint8_t bytes[kHeldBytes + sizeof(uint64_t)];
    };

    WordAppender(wire::BitStream& stream, Bytes& held)
        : m_stream(stream), m_first(held.bytes), m_at(held.bytes), m_length(stream.length_bits())
    {
    }
    WordAppender(const WordAppender&) = delete;
    WordAppender& operator=(const WordAppender&) = delete;

    // n from 1 to 64; the bits above n are ignored.
    void append(uint64_t bits, int32_t n)
    {
        append_clean(n < kWordBits ? bits & ((uint64_t{1} << n) - 1) : bits, n);
    }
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
    void flush()
    {
        std::memcpy(m_at, &m_pending, sizeof(m_pending));
        const int32_t held = static_cast<int32_t>((m_at - m_first) * kByteBits) + static_cast<int32_t>(m_pending_bits);
        if (held > 0) m_stream.write_bits_from_bytes(m_first, held);
        m_at = m_first;
        m_pending = 0;
        m_pending_bits = 0;
    }
    // The stream's length once flushed.
    [[nodiscard]] int32_t length_bits() const { return m_length; }

    // The most bits one piece may take: with fewer than a byte's pending
    // below them they still fit one word.
    static constexpr int32_t kMostPieceBits = 56;

private:
    static constexpr int32_t kWordBits = 64;
    static constexpr uint32_t kByteBits = 8;

    // n from 1 to kMostPieceBits, no bit above n set. The pending bits and
    // the piece are stored as a word, the bytes they fill are taken, and the
    // rest stays pending: no branch on whether a piece fills a byte or a
    // word.
    void append_piece(uint64_t bits, int32_t n)
    {
        m_pending |= bits << m_pending_bits;
        std::memcpy(m_at, &m_pending, sizeof(m_pending));
        m_pending_bits += static_cast<uint32_t>(n);
        const uint32_t filled = m_pending_bits / kByteBits;
        m_at += filled;
        m_pending >>= filled * kByteBits;
        m_pending_bits %= kByteBits;
        m_length += n;
        if (m_at >= m_first + kHeldBytes) [[unlikely]] hand_over();
    }
    // The filled bytes to the stream; the pending bits stay.
    void hand_over()
    {
        m_stream.write_bits_from_bytes(m_first, static_cast<int32_t>((m_at - m_first) * kByteBits));
        m_at = m_first;
    }

    wire::BitStream& m_stream;
    uint8_t* m_first;           // the held bytes
    uint8_t* m_at;              // past the filled ones
    uint64_t m_pending = 0;     // the bits not yet in a filled byte, the first in bit 0
    uint32_t m_pending_bits = 0;  // how many, below 8
    int32_t m_length = 0;
};

// The nibble varints of the values below kTabledDeltas (up to three groups:
// nearly every index delta of a packet), each as its bits (the low
// kDeltaCodeBits) and its groups above them, so that an index delta costs one
// load rather than a branch on how many groups it takes (one delta in a
// handful takes more than one, with no pattern).
constexpr uint32_t kTabledDeltas = 4096;
constexpr int32_t kDeltaCodeBits = 14;
struct DeltaCodes {
    uint16_t codes[kTabledDeltas];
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
        table.codes[value] = static_cast<uint16_t>(code | (groups << kDeltaCodeBits));
    }
    return table;
}
inline constexpr DeltaCodes kDeltaCodes = make_delta_codes();

// A nibble varint's bits as wire::nibble_varint_bits gives them.
[[nodiscard]] inline wire::NibbleVarintBits index_delta_bits(uint32_t value)
{
    constexpr int32_t kCodeBits = 5;
    if (value >= kTabledDeltas) [[unlikely]] return wire::nibble_varint_bits(value);
    const uint32_t code = kDeltaCodes.codes[value];
    return wire::NibbleVarintBits{code & ((1u << kDeltaCodeBits) - 1), static_cast<int32_t>(code >> kDeltaCodeBits) * kCodeBits};
}

}  // namespace zyn::network
