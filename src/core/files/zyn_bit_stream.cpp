/*
 * Packs values of up to 32 bits into a continuous run of 32-bit words. Bits gather in the current
 * word, full words gather in a pending string, and the file takes that string once it reaches 64
 * KiB or on a flush. The varint, delta and string writers all go through write_bits, so a value
 * may start at any bit position. A stream is opened first and closed last, since close commits the
 * file.
 */
#include "core/files/zyn_bit_stream.h"

#include "core/text/engine_string.h"

#include <array>
#include <cassert>

namespace zyn::core {

namespace {

constexpr std::array<uint32_t, 33> make_masks()
{
    std::array<uint32_t, 33> masks{};
    for (int n = 0; n < 32; ++n)
        masks[n] = (uint32_t{1} << n) - 1;
    // Set apart because shifting a 32-bit value by 32 is undefined.
    masks[32] = 0xFFFFFFFFu;
    return masks;
}

constexpr std::array<uint32_t, 33> kMasks = make_masks();
// Base 15 digits run from 0 to 14, which leaves the nibble 15 free to mark the end.
constexpr uint32_t kVarintBase = 15;
constexpr uint32_t kVarintEnd = 15;
constexpr size_t kFileBufferBytes = 64 * 1024;

}  // namespace

// The result is dropped here, so a caller that must know whether the file was stored calls close
// itself.
ZYNBitStream::~ZYNBitStream() { (void)close(); }

bool ZYNBitStream::open(const char* path)
{
    (void)close();
    m_bit_buffer = 0;
    m_bit_count = 0;
    m_total_bits = 0;
    m_previous_time = 0;
    m_pending.clear();
    m_pending.reserve(kFileBufferBytes);
    return m_file.begin(path);
}

void ZYNBitStream::write_word(uint32_t word)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                    static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    if (!m_file.is_open())
        return;
    m_pending.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    if (m_pending.size() >= kFileBufferBytes)
        flush();
}

void ZYNBitStream::write_bits(uint32_t value, int32_t bit_count)
{
    assert(bit_count >= 0 && bit_count <= 32 && "size <= 32");
    if (bit_count <= 0)
        return;
    // Stray high bits would otherwise be ORed into the positions of later values.
    value &= kMasks[bit_count];
    m_total_bits += static_cast<uint64_t>(bit_count);
    const int32_t room = 32 - m_bit_count;
    // With 28 bits pending, room is 4: the 8-bit value 0xAB puts 0xB at the top of this word and
    // carries 0xA into the next, with a count of 4.
    m_bit_buffer |= value << m_bit_count;
    if (bit_count < room) {
        m_bit_count += bit_count;
        return;
    }
    // The word is full: write it and carry the high bits that did not fit.
    write_word(m_bit_buffer);
    m_bit_count = bit_count - room;
    // The test also avoids a shift by 32, which a full 32-bit value on an empty word would cause.
    m_bit_buffer = m_bit_count > 0 ? value >> room : 0;
}

void ZYNBitStream::write_varint(uint32_t value) { write_varint64(value); }

void ZYNBitStream::write_varint64(uint64_t value)
{
    while (value != 0) {
        write_bits(static_cast<uint32_t>(value % kVarintBase), 4);
        value /= kVarintBase;
    }
    write_bits(kVarintEnd, 4);
}

void ZYNBitStream::write_delta(int64_t time)
{
    const bool smaller = time < m_previous_time;
    // Subtracted as unsigned, because the signed difference of two distant times could overflow.
    const uint64_t difference = smaller ? static_cast<uint64_t>(m_previous_time) - static_cast<uint64_t>(time)
                                        : static_cast<uint64_t>(time) - static_cast<uint64_t>(m_previous_time);
    write_bits(smaller ? 1 : 0, 1);
    write_varint64(difference);
    m_previous_time = time;
}

void ZYNBitStream::write_string(const EngineString& text)
{
    const int32_t length = text.get_length() < kMaxStringBytes ? text.get_length() : kMaxStringBytes;
    write_bits(static_cast<uint32_t>(length), 12);
    for (int32_t i = 0; i < length; ++i)
        write_bits(static_cast<unsigned char>(text[i]), 8);
}

void ZYNBitStream::pad_to_word()
{
    if (m_bit_count == 0)
        return;
    m_total_bits += static_cast<uint64_t>(32 - m_bit_count);
    write_word(m_bit_buffer);
    m_bit_buffer = 0;
    m_bit_count = 0;
}

void ZYNBitStream::flush()
{
    // A failed write is kept by the file and reported by close.
    if (!m_pending.empty())
        (void)m_file.write(m_pending.data(), m_pending.size());
    m_pending.clear();
}

bool ZYNBitStream::close()
{
    if (!m_file.is_open())
        return true;
    if (m_bit_count > 0) {
        // Unlike pad_to_word, this leaves the padding out of total_bits.
        write_word(m_bit_buffer);
        m_bit_buffer = 0;
        m_bit_count = 0;
    }
    flush();
    return m_file.commit();
}

}  // namespace zyn::core
