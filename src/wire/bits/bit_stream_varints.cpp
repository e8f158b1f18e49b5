// Sequence numbers, variable-length integers, strings and byte blocks.

#include "wire/bits/bit_stream.h"

#include <algorithm>

#include "core/text/engine_string.h"

namespace zyn::wire {

namespace {

constexpr int32_t kSequenceBits = 16;
constexpr int32_t kNibbleBits = 4;
constexpr int32_t kNibbleGroups = 8;   // a 32-bit value has at most 8 nibbles
constexpr int32_t kVarint64Shift = 6;  // the low 6 bits are never sent
constexpr int32_t kVarint64GroupBits = 23;
constexpr int32_t kVarint64Groups = 3;  // 58 bits in groups of 23
constexpr int32_t kStringLengthBits = 16;
constexpr int32_t kMaxStringLength = 0xFFFF;
constexpr int32_t kByteBlockCountBits = 10;
constexpr int32_t kMaxByteBlockCount = (1 << kByteBlockCountBits) - 1;

}  // namespace

void BitStream::write_sequence(uint32_t value) { write_bits(wrap_sequence(value), kSequenceBits); }

// Only 16 bits arrive, so the full number has to be rebuilt from a reference the caller already
// knows. The 0 returned for a short stream can be told from a real number only by the failure
// flag.
uint32_t BitStream::read_sequence(uint32_t reference)
{
    if (cursor() + kSequenceBits > length_bits()) {
        m_read_failed = true;
        return 0;
    }
    return unwrap_sequence(read_bits(kSequenceBits), reference);
}

// The groups are joined first (at most 4 + 7 x 5 + 1 = 40 bits) and written at once.
void BitStream::write_nibble_varint(uint32_t value)
{
    const NibbleVarintBits joined = nibble_varint_bits(value);
    write_wide_bits(joined.bits, joined.count);
}

// More groups than a 32-bit value can have only come from a corrupt
// stream; they stop the read like a missing group does.
uint32_t BitStream::read_nibble_varint()
{
    // Each nibble is followed by a flag bit that says whether another comes. Testing for both
    // together keeps the flag read in the loop condition inside the stream.
    if (cursor() + kNibbleBits + 1 > length_bits()) {
        m_read_failed = true;
        return 0;
    }
    uint32_t value = read_bits(kNibbleBits);
    for (int32_t group = 1; read_bits(1) == 1; ++group) {
        // Group 8 would shift by 32, which is undefined for a 32-bit value. After the break the
        // nibbles read so far are still returned, so callers must look at the failure flag.
        if (group == kNibbleGroups || cursor() + kNibbleBits + 1 > length_bits()) {
            m_read_failed = true;
            break;
        }
        // Nibbles arrive lowest first: 0x25 comes as 5, flag 1, 2, flag 0, ten bits in all.
        value |= read_bits(kNibbleBits) << (kNibbleBits * group);
    }
    return value;
}

// Groups of 24 bits, two to a write.
void BitStream::write_varint64(uint64_t value)
{
    // Only multiples of 64 survive the trip: 1000 is sent as 15 and read back as 960.
    uint64_t rest = value >> kVarint64Shift;
    uint64_t joined = 0;
    int32_t bits = 0;
    // The body runs at least once, so zero still sends one group, with its flag clear.
    do {
        const uint64_t group = rest & ((uint64_t{1} << kVarint64GroupBits) - 1);
        rest >>= kVarint64GroupBits;
        joined |= (group | (rest != 0 ? uint64_t{1} << kVarint64GroupBits : 0)) << bits;
        bits += kVarint64GroupBits + 1;
        // Two groups make 48 bits and a third would make 72, so the pair is flushed and a third
        // goes out alone.
        if (bits + kVarint64GroupBits + 1 > 64) {
            write_wide_bits(joined, bits);
            joined = 0;
            bits = 0;
        }
    } while (rest != 0);
    if (bits > 0)
        write_wide_bits(joined, bits);
}

uint64_t BitStream::read_varint64()
{
    uint64_t value = 0;
    // The extra turn exists only to fail: a third group whose flag announces a fourth gets there
    // and is refused.
    for (int32_t group = 0; group < kVarint64Groups + 1; ++group) {
        if (group == kVarint64Groups || cursor() + kVarint64GroupBits + 1 > length_bits()) {
            m_read_failed = true;
            break;
        }
        const uint32_t bits = read_bits(kVarint64GroupBits + 1);
        value |= uint64_t{bits & ((1u << kVarint64GroupBits) - 1)} << (kVarint64GroupBits * group);
        if ((bits >> kVarint64GroupBits) == 0)
            break;
    }
    return value << kVarint64Shift;
}

void BitStream::write_string(const char* text, int32_t length, int32_t max)
{
    // max counts the terminator, as size does in read_string: a max of 16 sends at most 15
    // characters.
    if (length >= max)
        length = std::max(max - 1, 0);
    // A negative length becomes 0, and the upper bound keeps the length within its 16-bit prefix.
    length = std::clamp(length, 0, kMaxStringLength);
    write_bits(static_cast<uint32_t>(length), kStringLengthBits);
    write_bits_from_bytes(text, length * 8);
}

void BitStream::write_string(const core::EngineString& text, int32_t max)
{
    write_string(text.c_str(), text.get_length(), max);
}

int32_t BitStream::read_string(char* buffer, int32_t size)
{
    if (cursor() + kStringLengthBits > length_bits()) {
        m_read_failed = true;
        // On failure the result is not a character count, so read_failed must be checked before it
        // is used.
        return cursor() + kStringLengthBits;
    }
    const int32_t length = static_cast<int32_t>(read_bits(kStringLengthBits));
    // Equality is refused too, since the terminator needs one byte. No failure path writes to the
    // buffer.
    if (length >= size) {
        m_read_failed = true;
        return length;
    }
    if (cursor() + length * 8 > length_bits()) {
        m_read_failed = true;
        return cursor() + length * 8;
    }
    (void)read_bits_to_bytes(buffer, length * 8);
    buffer[length] = '\0';
    return length;
}

void BitStream::write_byte_block(const void* bytes, int32_t count)
{
    // Clamped before the prefix is written, so that the prefix and the bytes after it agree.
    count = std::clamp(count, 0, kMaxByteBlockCount);
    write_bits(static_cast<uint32_t>(count), kByteBlockCountBits);
    write_bits_from_bytes(bytes, count * 8);
}

int32_t BitStream::read_byte_block(void* buffer)
{
    if (cursor() + kByteBlockCountBits > length_bits()) {
        m_read_failed = true;
        return 0;
    }
    const int32_t count = static_cast<int32_t>(read_bits(kByteBlockCountBits));
    // No buffer size is passed, so the caller must provide room for kMaxByteBlock bytes.
    if (count <= kMaxByteBlock)
        (void)read_bits_to_bytes(buffer, count * 8);
    return count;
}

}  // namespace zyn::wire
