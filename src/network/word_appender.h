#pragma once
// WordAppender: appends fields to the end of a BitStream, gathering them in
// a word of its own and handing the stream a whole word at a time; flush()
// hands over the rest. The stream then holds the same bits as if each field
// had been written with write_wide_bits. A loop that also stores elsewhere
// (views, records) keeps the word and its count in registers, where the
// stream's own counters would be reloaded after each of those stores.
// Nothing else may write to the stream until the flush.

#include <cstdint>

#include "wire/bit_stream.h"

namespace zyn::network {

class WordAppender {
public:
    explicit WordAppender(wire::BitStream& stream) : m_stream(stream), m_length(stream.length_bits()) {}
    WordAppender(const WordAppender&) = delete;
    WordAppender& operator=(const WordAppender&) = delete;

    // n from 1 to 64; the bits above n are ignored.
    void append(uint64_t bits, int32_t n)
    {
        constexpr int32_t kWordBits = 64;
        if (n < kWordBits) bits &= (uint64_t{1} << n) - 1;
        m_word |= bits << m_count;
        const int32_t filled = m_count + n;
        if (filled >= kWordBits) {
            m_stream.write_wide_bits(m_word, kWordBits);
            m_word = m_count == 0 ? 0 : bits >> (kWordBits - m_count);
            m_count = filled - kWordBits;
        } else {
            m_count = filled;
        }
        m_length += n;
    }
    void flush()
    {
        if (m_count > 0) m_stream.write_wide_bits(m_word, m_count);
        m_word = 0;
        m_count = 0;
    }
    // The stream's length once flushed.
    [[nodiscard]] int32_t length_bits() const { return m_length; }

private:
    wire::BitStream& m_stream;
    uint64_t m_word = 0;   // bits not yet handed over, the first in bit 0
    int32_t m_count = 0;   // how many, below 64
    int32_t m_length = 0;
};

// A nibble varint's bits as wire::nibble_varint_bits gives them, with the
// values below 256 (one or two groups: nearly every index delta of a packet)
// worked out without a loop, so the writing does not branch on how many
// groups each delta takes.
[[nodiscard]] inline wire::NibbleVarintBits index_delta_bits(uint32_t value)
{
    constexpr uint32_t kGroupBits = 4;
    constexpr uint32_t kOneGroup = 1u << kGroupBits;
    constexpr uint32_t kTwoGroups = kOneGroup * kOneGroup;
    if (value >= kTwoGroups) return wire::nibble_varint_bits(value);
    const bool two = value >= kOneGroup;
    // Two groups: the low nibble, a continuation 1, the high nibble, the closing 0.
    const uint32_t joined = (value & (kOneGroup - 1)) | kOneGroup | ((value >> kGroupBits) << (kGroupBits + 1));
    return wire::NibbleVarintBits{two ? joined : value, two ? 2 * static_cast<int32_t>(kGroupBits) + 2 : static_cast<int32_t>(kGroupBits) + 1};
}

}  // namespace zyn::network
