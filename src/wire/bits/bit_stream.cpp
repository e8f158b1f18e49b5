#include "wire/bits/bit_stream.h"

#include <algorithm>
#include <cassert>

#include "wire/packets/network_clock.h"

namespace zyn::wire {

namespace {

// Least significant byte first, only the bytes that hold the n bits.
uint32_t load_bits_le(const uint8_t* bytes, int32_t n)
{
    uint32_t value = 0;
    const int32_t count = (n + 7) >> 3;
    for (int32_t i = 0; i < count; ++i)
        value |= uint32_t{bytes[i]} << (8 * i);
    return value;
}

void store_bits_le(uint8_t* bytes, uint32_t value, int32_t n)
{
    const int32_t count = (n + 7) >> 3;
    for (int32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// An empty stream has written its first word and the one after it.
BitStream::BitStream() { m_inline[0] = m_inline[1] = 0; }

BitStream::BitStream(const uint8_t* bytes, int32_t byte_count)
{
    m_inline[0] = m_inline[1] = 0;
    time_stamp = network_seconds();
    if (!bytes || byte_count < 2)
        return;
    const int32_t length = bytes[0] | ((bytes[1] & 0x07) << 8);
    if (length > byte_count)
        return;
    reserve_bits(length * 8);
    std::memcpy(this->bytes(), bytes, static_cast<size_t>(length));
    clear_tail(length, length);
    set_end(static_cast<uint32_t>(length * 8), 0);
    set_cursor(11);
    clear_above_length();
}

BitStream::BitStream(const BitStream& other) { copy_from(other); }

BitStream& BitStream::operator=(const BitStream& other)
{
    if (this != &other)
        copy_from(other);
    return *this;
}

BitStream::BitStream(BitStream&& other) noexcept { move_from(other); }

BitStream& BitStream::operator=(BitStream&& other) noexcept
{
    if (this != &other)
        move_from(other);
    return *this;
}

BitStream::~BitStream() { delete[] m_heap; }

void BitStream::copy_from(const BitStream& other)
{
    if (other.m_heap) {
        if (!m_heap || m_capacity != other.m_capacity) {
            delete[] m_heap;
            m_heap = new StorageWord[static_cast<size_t>(words_for(other.m_capacity))];
        }
        m_words = m_heap;
    } else {
        delete[] m_heap;
        m_heap = nullptr;
        m_words = m_inline;
    }
    m_capacity = other.m_capacity;
    const int32_t bytes = other.byte_length();
    std::memcpy(this->bytes(), other.data(), static_cast<size_t>(bytes));
    clear_tail(bytes, bytes);
    number = other.number;
    time_stamp = other.time_stamp;
    m_end = other.m_end;
    m_cursor = other.m_cursor;
    m_read_failed = other.m_read_failed;
    clear_above_length();
}

// A heap stream hands its storage over; an inline one is copied.
void BitStream::move_from(BitStream& other)
{
    if (!other.m_heap) {
        copy_from(other);
        return;
    }
    delete[] m_heap;
    m_heap = other.m_heap;
    m_words = m_heap;
    m_capacity = other.m_capacity;
    number = other.number;
    time_stamp = other.time_stamp;
    m_end = other.m_end;
    m_cursor = other.m_cursor;
    m_read_failed = other.m_read_failed;
    m_append_end = other.m_append_end;
    other.m_heap = nullptr;
    other.m_words = other.m_inline;
    other.m_capacity = kInlineBits;
    other.clear();
}

void BitStream::reserve_bits(int32_t bit_count)
{
    if (bit_count > m_capacity)
        grow(bit_count);
}

// Doubles until the bits fit; the new storage keeps every word so far.
void BitStream::grow(int32_t bit_count)
{
    int64_t capacity = m_capacity;
    while (capacity < bit_count)
        capacity *= 2;
    capacity = (capacity + 7) & ~int64_t{7};
    auto* storage = new StorageWord[static_cast<size_t>(words_for(static_cast<int32_t>(capacity)))];
    std::memcpy(storage, m_words, static_cast<size_t>(words_for(m_capacity)) * sizeof(StorageWord));
    delete[] m_heap;
    m_heap = storage;
    m_words = storage;
    m_capacity = static_cast<int32_t>(capacity);
}

void BitStream::clear_tail(int32_t from_byte, int32_t through_byte)
{
    const int32_t end = ((through_byte + 7) / 8 + 1) * 8;
    if (end > from_byte)
        std::memset(bytes() + from_byte, 0, static_cast<size_t>(end - from_byte));
}

// A write that does not append may reach past the end (the stream's length
// grows by n whatever the cursor): the words it reaches, and the one after
// them, are cleared first, so the invariants hold once it is done.
void BitStream::prepare_inner_write(int32_t n)
{
    const int32_t end = std::max(cursor(), length_bits()) + n;
    if (end > m_capacity)
        grow(end);
    const int32_t old_end_byte = byte_length();
    const int32_t new_end_byte = (end + 7) / 8;
    if (new_end_byte > old_end_byte)
        clear_tail(old_end_byte, new_end_byte);
}

void BitStream::clear()
{
    set_end(0, 0);
    m_cursor = kCursorAtEnd;
    m_words[0] = m_words[1] = 0;
    m_read_failed = false;
    reset_append_end();
}

void BitStream::seal_end()
{
    clear_above_length();
    m_words[(length_bits() >> 6) + 1] = 0;
    m_words[(length_bits() >> 6) + 2] = 0;
}

void BitStream::clear_above_length()
{
    const int32_t length = length_bits();
    const int32_t shift = length & 63;
    m_words[length >> 6] &= shift == 0 ? 0 : (uint64_t{1} << shift) - 1;
    set_tail(m_words[length >> 6]);
    reset_append_end();
}

// Writing inside the stream, past its end, or past the capacity.
void BitStream::merge_bits(uint32_t value, int32_t n)
{
    if (cursor() == length_bits()) {
        grow(length_bits() + n);
        write_bits(value, n);
        return;
    }
    prepare_inner_write(n);
    const int32_t shift = cursor() & 63;
    const uint64_t mask = (uint64_t{1} << n) - 1;
    const uint64_t bits = uint64_t{value} & mask;
    StorageWord* word = m_words + (cursor() >> 6);
    word[0] = (word[0] & ~(mask << shift)) | (bits << shift);
    if (shift + n > 64) {
        const uint64_t spill_mask = (uint64_t{1} << (shift + n - 64)) - 1;
        word[1] = (word[1] & ~spill_mask) | (bits >> (64 - shift));
    }
    advance_length_and_cursor(n);
    clear_above_length();
}

uint8_t* BitStream::begin_raw_append(int32_t n)
{
    assert(cursor() == length_bits() && n >= 0);
    reserve_bits(length_bits() + n);
    return bytes() + (length_bits() >> 3);
}

// The raw writer's stores reach at most 8 bytes from the byte holding its
// last bit: within the word after the one holding the new length, which
// sealing clears.
void BitStream::finish_raw_append(int32_t length)
{
    assert(length >= length_bits() && length <= m_capacity);
    set_end(static_cast<uint32_t>(length), 0);  // seal_end takes the tail from the storage
    m_cursor = kCursorAtEnd;
    seal_end();
}

// Byte-aligned bytes are copied whole. Otherwise whole 64-bit pieces go
// over shifted, each store completing the bits the one before left in a
// carry, and the tail goes through write_bits.
void BitStream::write_bits_from_bytes(const void* bytes, int32_t n)
{
    if (n <= 0)
        return;
    const auto* source = static_cast<const uint8_t*>(bytes);
    const bool appending = cursor() == length_bits();
    if (appending)
        reserve_bits(length_bits() + n);
    else
        prepare_inner_write(n);
    const int32_t byte = cursor() >> 3;
    if ((cursor() & 7) == 0) {
        // The bits of the last byte above n lie past the length, where the
        // next write overwrites them.
        const int32_t count = (n + 7) >> 3;
        std::memcpy(this->bytes() + byte, source, static_cast<size_t>(count));
        advance_length_and_cursor(n);
        if (appending)
            seal_end();
        else
            clear_above_length();
        return;
    }
    int32_t done = 0;
    if (n >= 64) {
        const int32_t shift = cursor() & 7;
        uint64_t carry = data()[byte] & ((1u << shift) - 1);
        for (; n - done >= 64; done += 64) {
            uint64_t piece;
            std::memcpy(&piece, source + done / 8, 8);
            const uint64_t word = carry | (piece << shift);
            std::memcpy(this->bytes() + byte + done / 8, &word, 8);
            carry = piece >> (64 - shift);
        }
        // Stored so far: every bit but the carry's, which belong next.
        advance_length_and_cursor(done - shift);
        if (appending)
            seal_end();
        else
            clear_above_length();
        write_bits(static_cast<uint32_t>(carry), shift);
    }
    for (; done < n; done += 32) {
        const int32_t take = std::min(32, n - done);
        write_bits(load_bits_le(source + done / 8, take), take);
    }
}

bool BitStream::read_bits_to_bytes(void* bytes, int32_t n)
{
    if (n <= 0)
        return true;
    if (cursor() + n > length_bits()) {
        m_read_failed = true;
        return false;
    }
    auto* target = static_cast<uint8_t*>(bytes);
    if ((cursor() & 7) == 0) {
        const int32_t count = (n + 7) >> 3;
        std::memcpy(target, data() + (cursor() >> 3), static_cast<size_t>(count));
        if (n & 7)
            target[count - 1] &= static_cast<uint8_t>((1u << (n & 7)) - 1);
        m_cursor += n;
        return true;
    }
    int32_t done = 0;
    for (; n - done >= 64; done += kWidePieceBits) {
        uint64_t word;
        std::memcpy(&word, data() + (cursor() >> 3), 8);
        word >>= cursor() & 7;
        std::memcpy(target + done / 8, &word, 8);  // the eighth byte is the next piece's first
        m_cursor += kWidePieceBits;
    }
    for (; done < n; done += 32) {
        const int32_t take = std::min(32, n - done);
        store_bits_le(target + done / 8, read_bits(take), take);
    }
    return true;
}

void BitStream::write_offset_value(int32_t value, int32_t n, int32_t offset)
{
    write_bits(static_cast<uint32_t>(value) - static_cast<uint32_t>(offset), n);
}

void BitStream::write_signed_value(int32_t value, int32_t n, int32_t offset)
{
    if (offset == 0 || offset == INT32_MIN)
        write_bits(static_cast<uint32_t>(value), n);
    else
        write_offset_value(value, n, offset);
}

uint32_t BitStream::read_u32(int32_t n, uint32_t offset)
{
    if (cursor() + n > length_bits()) {
        m_read_failed = true;
        return 0;
    }
    return offset + read_bits(n);
}

int32_t BitStream::read_i32(int32_t n, int32_t offset)
{
    if (cursor() + n > length_bits()) {
        m_read_failed = true;
        return 0;
    }
    if (offset == INT32_MIN)
        return static_cast<int32_t>(read_bits(n, 32));
    return static_cast<int32_t>(static_cast<uint32_t>(offset) + read_bits(n));
}

uint16_t BitStream::read_u16(int32_t n) { return static_cast<uint16_t>(read_bits(n)); }

int16_t BitStream::read_i16(int32_t n, int32_t offset)
{
    if (cursor() + n > length_bits()) {
        m_read_failed = true;
        return 0;
    }
    if (offset == 0x8000)
        return static_cast<int16_t>(static_cast<uint16_t>(read_bits(n, 16)));
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(offset) + read_bits(n)));
}

void BitStream::write_u64(uint64_t value)
{
    write_bits(static_cast<uint32_t>(value), 32);
    write_bits(static_cast<uint32_t>(value >> 32), 32);
}

uint64_t BitStream::read_u64()
{
    if (cursor() + 64 > length_bits()) {
        m_read_failed = true;
        return 0;
    }
    const uint64_t low = read_bits(32);
    return low | (uint64_t{read_bits(32)} << 32);
}

uint16_t wrap_sequence(uint32_t value)
{
    return value == 0 ? 0 : static_cast<uint16_t>((value - 1) % BitStream::kSequenceWrap + 1);
}

// The reference's epoch and wire value place the new wire value in the
// same, the next or the previous epoch, whichever is nearest.
uint32_t unwrap_sequence(uint32_t wire, uint32_t reference)
{
    if (wire == 0)
        return 0;
    constexpr int64_t kWrap = BitStream::kSequenceWrap;
    constexpr int64_t kHalf = kWrap / 2;
    int64_t result = wire;
    if (reference != 0) {
        const int64_t epoch = (int64_t{reference} - 1) / kWrap;
        const int64_t reference_wire = (int64_t{reference} - 1) % kWrap + 1;
        const int64_t distance = wire > reference_wire ? wire - reference_wire : reference_wire - wire;
        if (distance <= kHalf)
            result = wire + epoch * kWrap;
        else if (reference_wire >= kHalf)
            result = wire + (epoch + 1) * kWrap;
        else
            result = wire + (epoch - 1) * kWrap;
    }
    if (result >= 1 && result < kHalf)
        result += kWrap;
    return static_cast<uint32_t>(result);
}

}  // namespace zyn::wire
