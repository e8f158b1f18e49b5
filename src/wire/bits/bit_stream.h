#pragma once
// BitStream: the buffer every network packet and event payload is built in
// and read from. Values are packed at bit granularity:
//
//   bit k of the stream is bit (k mod 8) of byte (k div 8), and every field
//   is stored least significant bit first from the cursor's bit position,
//   so the stream reads as little-endian 32-bit words in which fields start
//   at any bit. That layout is the wire format of the game protocol.
//
// Streams live on the stack: 1,500 bytes (12,000 bits) are inline and only
// larger content moves to the heap. Writers grow the stream; readers never
// fail loudly: a read past the end yields the field's zero value, leaves
// the cursor where it was and sets the sticky read_failed flag, which the
// packet reader checks once after the last field to drop the whole packet.
//
// Field encodings beyond raw bits (all least significant bit first):
//   quantised float  n bits: floor(q) + (fraction > 0.5), q = (v - min) / step
//   vector3          3 x b bits, each (c - min) / step truncated; b = 32: raw floats
//   vector2          2 x 17 bits on write, 2 x b on read
//   unit vector      8 + 8 bits of x, y, then 1 bit set when z < 0
//   position         3 x b bits of origin, then w, x, y, z of its quaternion in 12 bits each
//   sequence         16 bits: 0, or (v - 1) mod 65500 + 1
//   nibble varint    4 bits, then (1, next 4 bits) per further nibble group, then a 0 bit
//   varint64         (v >> 6) in 23-bit groups, each followed by 1 (more) or 0 (last)
//   string           16-bit byte count, then the bytes
//   byte block       10-bit byte count, then the bytes

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace zyn::core {
struct Position;
struct Vec2;
struct Vec3;
class EngineString;
}  // namespace zyn::core

namespace zyn::wire {

class BitStream {
public:
    static constexpr int32_t kInlineBytes = 1500;
    static constexpr int32_t kInlineBits = kInlineBytes * 8;
    static constexpr int32_t kMaxByteBlock = 450;     // largest byte block a reader copies
    static constexpr uint32_t kSequenceWrap = 65500;  // wire sequences run 1..65500

    int32_t number = 0;       // sequence number of the packet held; 0 for a scratch stream
    double time_stamp = 0.0;  // application clock seconds when received or built

    BitStream();
    // A received packet: the first 11 bits of the bytes give its length L in
    // bytes; when 2 <= byte_count and L <= byte_count, L bytes are taken and
    // the cursor is left at bit 11. Otherwise the stream stays empty.
    // time_stamp is the application clock now.
    BitStream(const uint8_t* bytes, int32_t byte_count);
    BitStream(const BitStream& other);
    BitStream& operator=(const BitStream& other);
    BitStream(BitStream&& other) noexcept;  // a heap stream hands its storage over; the source is left empty
    BitStream& operator=(BitStream&& other) noexcept;
    ~BitStream();

    // Storage.
    void reserve_bits(int32_t bit_count);
    void clear();  // length and cursor 0, read_failed cleared; storage kept
    [[nodiscard]] int32_t length_bits() const { return m_end.parts.length; }
    [[nodiscard]] int32_t byte_length() const { return (length_bits() + 7) >> 3; }
    [[nodiscard]] int32_t capacity_bits() const { return m_capacity; }
    [[nodiscard]] int32_t cursor() const { return m_cursor == kCursorAtEnd ? length_bits() : int32_t{m_cursor}; }
    inline void set_cursor(int32_t bit);
    [[nodiscard]] int32_t remaining_bits() const { return length_bits() - cursor(); }
    [[nodiscard]] const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(m_words); }
    [[nodiscard]] bool is_on_heap() const { return m_heap != nullptr; }
    [[nodiscard]] bool read_failed() const { return m_read_failed; }
    void mark_read_failed() { m_read_failed = true; }

    // Raw bits, n from 1 to 32 (0 does nothing).
    inline void write_bits(uint32_t value, int32_t n);
    // n bits from bytes, least significant bit of the first byte first.
    void write_bits_from_bytes(const void* bytes, int32_t n);
    // For a writer that packs its own words straight into the storage: room
    // for n more bits at the end (where the cursor must be), and the byte
    // that holds bit length_bits(), whose bits from there up are clear. The
    // writer may store 8 bytes at any byte up to the one holding its last
    // bit; nothing else may use the stream until finish_raw_append.
    [[nodiscard]] uint8_t* begin_raw_append(int32_t n);
    // The raw writer's bits end at length (from length_bits() up to the room
    // asked for); bits it stored past length need not be clear.
    void finish_raw_append(int32_t length);
    // n bits; when sign_width (16 or 32) is above n and bit n - 1 is set, the
    // bits from n to sign_width - 1 are set too. 0 past the end.
    inline uint32_t read_bits(int32_t n, int32_t sign_width = 0);
    // n bits into bytes (ceil(n / 8) of them, the unused high bits of the
    // last one cleared); false, with the bytes untouched, past the end.
    bool read_bits_to_bytes(void* bytes, int32_t n);

    // Typed integers.
    void write_offset_value(int32_t value, int32_t n, int32_t offset);  // value - offset
    // value - offset; offset 0 or INT_MIN: the low n bits of value's two's complement.
    void write_signed_value(int32_t value, int32_t n, int32_t offset);
    uint32_t read_u32(int32_t n, uint32_t offset = 0);  // offset + the unsigned value
    int32_t read_i32(int32_t n, int32_t offset);        // offset INT_MIN: sign-extended; else offset + value
    uint16_t read_u16(int32_t n);
    int16_t read_i16(int32_t n, int32_t offset);  // offset 0x8000: sign-extended; else offset + value
    void write_u64(uint64_t value);
    uint64_t read_u64();

    // Quantised floats and vectors (no clamping: a value out of range
    // travels as the low bits of its step count).
    void write_quantized_float(float value, int32_t n, float min, float step);
    float read_quantized_float(int32_t n, float min, float step);
    void write_vector3_quantized(const core::Vec3& v, int32_t bits, float min, float step);
    core::Vec3 read_vector3_quantized(int32_t bits, float min, float step);
    void write_vector2_quantized(const core::Vec2& p, float min, float step);  // 17 bits per axis
    core::Vec2 read_vector2_quantized(int32_t bits, float min, float step);
    void write_unit_vector(const core::Vec3& v, float min, float step);
    core::Vec3 read_unit_vector(float min, float step);
    void write_position(const core::Position& pos, int32_t bits, float min, float step, float qmin, float qstep);
    // Leaves the position unchanged when fewer than 3 bits + 48 remain.
    void read_position(core::Position& pos, int32_t bits, float min, float step, float qmin, float qstep);

    // write_bits for up to 64 bits (n from 0 to 64): fields written one
    // after another are the same bits as their concatenation, so writers
    // that join fields go through here once.
    inline void write_wide_bits(uint64_t value, int32_t n);

    // Counters and variable-length integers.
    void write_sequence(uint32_t value);
    uint32_t read_sequence(uint32_t reference);  // 0 for wire value 0 or past the end
    void write_nibble_varint(uint32_t value);
    uint32_t read_nibble_varint();
    void write_varint64(uint64_t value);
    uint64_t read_varint64();

    // Strings and byte blocks.
    // A text of max bytes or more is cut to its first max - 1 bytes.
    void write_string(const char* text, int32_t length, int32_t max);
    void write_string(const core::EngineString& text, int32_t max);
    // The byte count; when it is not below size nothing more is read. The
    // bytes and a terminating zero are stored only when they are all present;
    // when they are not, the bit position they would have needed is returned.
    // A refused or short string leaves the rest of the stream unreadable, so
    // both set read_failed.
    int32_t read_string(char* buffer, int32_t size);
    void write_byte_block(const void* bytes, int32_t count);  // count 0..1023
    // The count in any case; the bytes are copied (no terminator) only when
    // count <= kMaxByteBlock and all are present. A count above
    // kMaxByteBlock is a value on its own (a code) and reads nothing more.
    int32_t read_byte_block(void* buffer);

private:
    friend class BitFieldWriter;
    friend class BitFieldReader;

    // The stream's end (its tail word, length and cursor) is held in this
    // form: an integer stored as an enumeration of its own, which no value a
    // caller loads can be taken for, so that loading a field's value does not
    // make the compiler keep the end in memory between two appends.
    template <typename Integer>
    class EndValue {
    public:
        EndValue() = default;
        constexpr EndValue(Integer value) : m_value(static_cast<Stored>(value)) {}
        constexpr operator Integer() const { return static_cast<Integer>(m_value); }
        // Stored as the enumeration: a copy of a whole EndValue would be
        // stored as a plain integer, which any integer load may be taken for.
        EndValue& operator=(Integer value)
        {
            m_value = static_cast<Stored>(value);
            return *this;
        }
        EndValue& operator+=(Integer n) { return *this = static_cast<Integer>(m_value) + n; }
        EndValue& operator-=(Integer n) { return *this = static_cast<Integer>(m_value) - n; }

    private:
        enum class Stored : Integer {};
        Stored m_value;
    };

    // Storage is held as words of a type no member has (unsigned long long,
    // where uint64_t is unsigned long), so the compiler knows that storing a
    // word never changes a counter or the current word and keeps those in
    // registers from one field to the next.
    using StorageWord = unsigned long long;
    static_assert(sizeof(StorageWord) == 8);
    // A storage word at any byte, for reads that start inside a word.
    struct [[gnu::packed]] UnalignedWord {
        StorageWord bits;
    };
    // Words for a capacity: room for the word after the one holding the
    // last bit, and for the one after that, which appending stores too.
    static constexpr int32_t words_for(int32_t capacity_bits) { return capacity_bits / 64 + 3; }
    static constexpr int32_t kInlineWords = kInlineBits / 64 + 3;
    static constexpr int32_t kWidePieceBits = 56;  // unaligned bulk reads move 7 bytes per word access
    static constexpr uint32_t kWordBits = 64;
    // m_cursor while the cursor is at the end, which appending moves without storing the cursor.
    static constexpr int32_t kCursorAtEnd = INT32_MAX;

    [[nodiscard]] uint8_t* bytes() { return reinterpret_cast<uint8_t*>(m_words); }
    void grow(int32_t bit_count);
    // Clears from from_byte to the end of the word after the one holding
    // byte through_byte - 1, so that 8-byte reads below it meet written memory.
    void clear_tail(int32_t from_byte, int32_t through_byte);
    void prepare_inner_write(int32_t n);
    // Clears the bits from the length up in the word that holds that bit
    // and takes that word into the tail.
    void clear_above_length();
    // The same, and the two words after it: the state appending leaves.
    void seal_end();
    // write_bits at a cursor inside the stream: the bits around the field stay.
    void merge_bits(uint32_t value, int32_t n);
    void copy_from(const BitStream& other);
    void move_from(BitStream& other);
    // Three fields of the same width, joined where they fit one word.
    void write_three(uint32_t a, uint32_t b, uint32_t c, int32_t bits);
    // write_bits and write_wide_bits (nothing above bit n set; n from 0 to
    // 64): appended at the end within the capacity, else merged.
    inline void write_field(uint64_t bits, int32_t n);
    // The end stored again as the append read it.
    inline void keep_end_in_registers();
    // The end after an append: the length and the tail word.
    [[gnu::always_inline]] void set_end(uint32_t length, uint64_t tail)
    {
        m_end.whole = (static_cast<unsigned __int128>(length) << kWordBits) | tail;
    }
    // Both moved on by n bits, as a write does.
    void advance_length_and_cursor(int32_t n)
    {
        m_end.parts.length += n;
        if (m_cursor != kCursorAtEnd)
            m_cursor += n;
    }
    void set_tail(uint64_t tail) { m_end.parts.tail = tail; }
    // m_append_end for the stream's present length, cursor and capacity.
    inline void reset_append_end();
    // read_bits for up to 57 bits (one 8-byte load reaches them at any bit offset).
    inline uint64_t read_wide_bits(int32_t n);
    // Three fields of the same width; the caller has checked they are there.
    void read_three(uint32_t& a, uint32_t& b, uint32_t& c, int32_t bits);

    // Invariants: every word up to the one after the word holding bit
    // length - 1 has been written, the word holding bit length is clear
    // from that bit up, so appending only ORs into it, and the end's tail is
    // a copy of that word. Appending (BitFieldWriter) takes the word from the
    // tail, not from the storage, so a field never waits for the store of the
    // field before.
    int32_t m_capacity = kInlineBits;  // bits
    StorageWord* m_heap = nullptr;     // owned storage once grown; null while inline
    StorageWord* m_words = m_inline;   // the storage in use
    // The end, which an append stores whole: one 16-byte store (its last 4
    // bytes clear), which the compiler drops when every path after it stores
    // the end again before reading it, as the next append of a run of
    // inlined appends does. Members stored apart would each be a store of
    // their own, and the compiler keeps all but one of a field's stores when
    // a run's next field branches.
    struct EndParts {
        EndValue<uint64_t> tail;   // the word holding bit length
        EndValue<int32_t> length;  // valid bits
    };
    union End {
        unsigned __int128 whole = 0;
        EndParts parts;
    };
    End m_end;
    // The read or write position in bits, or kCursorAtEnd while it is at
    // the length, which appending moves on without storing the cursor. A
    // read there fails as one past the end does, since kCursorAtEnd lies
    // past any length.
    EndValue<int32_t> m_cursor = kCursorAtEnd;
    // A field appended at the end that ends below this bit stays in the tail
    // word and within the capacity: the end of that word, or the capacity
    // plus one where that comes first. One bound, so that a field costs one
    // test. Lower than that is safe (the field takes the checked path, which
    // sets the bound again), so only what moves the end back or lowers the
    // capacity must set it. While m_cursor holds a position (not
    // kCursorAtEnd) it is 0, so that the one test also sends a write inside
    // the stream, or one after a seek, to the checked path.
    uint32_t m_append_end = kWordBits;
    bool m_read_failed = false;
    StorageWord m_inline[kInlineWords];  // not cleared as a whole: only the first two words need to be
};

// Sequence numbers on the wire (16 bits, 1 to 65,500) and unwrapped.
[[nodiscard]] uint16_t wrap_sequence(uint32_t value);
// The unwrapped number nearest the reference for wire value 1..65500
// (wire 0 gives 0); results below 32,750 are raised by 65,500 because
// sequence counters start at 65,500.
[[nodiscard]] uint32_t unwrap_sequence(uint32_t wire, uint32_t reference);

// A value's nibble varint as write_nibble_varint puts it on the wire: the
// first bit written is bit 0 of bits. A 32-bit value takes at most 40 bits.
struct NibbleVarintBits {
    uint64_t bits = 0;
    int32_t count = 0;
};
[[nodiscard]] inline NibbleVarintBits nibble_varint_bits(uint32_t value)
{
    constexpr int32_t kGroupBits = 4;
    constexpr uint32_t kGroupMask = 0xF;
    NibbleVarintBits joined{value & kGroupMask, kGroupBits};
    for (value >>= kGroupBits; value != 0; value >>= kGroupBits) {
        joined.bits |= uint64_t{1 | ((value & kGroupMask) << 1)} << joined.count;
        joined.count += 1 + kGroupBits;
    }
    ++joined.count;  // the closing 0
    return joined;
}

// Bits needed to write the value, at least 1.
[[nodiscard]] constexpr int32_t bits_of(uint32_t value)
{
    return value == 0 ? 1 : static_cast<int32_t>(std::bit_width(value));
}

// The word-access fast paths below assume a little-endian host, as every
// supported target is; the stream's byte order is fixed either way.
static_assert(std::endian::native == std::endian::little, "BitStream word access assumes a little-endian host");

// The two primitives every field goes through stay in the header so that
// the builders and readers of events inline them.
// Appending ORs the field into the tail, the word that holds the end of the
// stream, and stores that word: one store a field, and one of the end. Only
// a field that fills the word stores the bits that spill past it, then zero,
// into the next two words (the invariant), and those bits become the tail.
// Writing anywhere else merges into the words in place.
//
// The field's end is the only test a run of appends takes; the length, the
// tail word and the bound stay in registers from one field to the next. A
// field that fills the word is appended here too, in line; only a write away
// from the end or past the capacity leaves for merge_bits.
inline void BitStream::reset_append_end()
{
    const uint32_t word_end = (static_cast<uint32_t>(length_bits()) | (kWordBits - 1)) + 1;
    const uint32_t room_end = static_cast<uint32_t>(m_capacity) + 1;
    if (cursor() != length_bits()) {
        m_append_end = 0;
        return;
    }
    m_cursor = kCursorAtEnd;
    m_append_end = word_end < room_end ? word_end : room_end;
}

inline void BitStream::set_cursor(int32_t bit)
{
    m_cursor = bit;
    m_append_end = 0;  // the next append finds the cursor in m_cursor
}

// The end a field found, stored again on the way off the common path. In a
// run of inlined appends the compiler then sees both paths after a field's
// append store the end anew before anything reads it, so it drops that
// field's store and keeps the end in registers; only the run's last field
// stores it. The value is hidden from the compiler, or it would take the
// store for one that changes nothing and drop it instead.
[[gnu::always_inline]] inline void BitStream::keep_end_in_registers()
{
    uint64_t low = static_cast<uint64_t>(m_end.whole);
    uint64_t high = static_cast<uint64_t>(m_end.whole >> kWordBits);
    asm("" : "+r"(low), "+r"(high));
    m_end.whole = (static_cast<unsigned __int128>(high) << kWordBits) | low;
}

inline void BitStream::write_field(uint64_t bits, int32_t n)
{
    // Taken whole, as the append before stored it, so that the compiler
    // carries it over from that append.
    const unsigned __int128 end_before = m_end.whole;
    const uint64_t tail = static_cast<uint64_t>(end_before);
    const uint32_t length = static_cast<uint32_t>(end_before >> kWordBits);
    const uint32_t end = length + static_cast<uint32_t>(n);
    StorageWord* const words = m_words;
    if (end >= m_append_end) [[unlikely]] {
        keep_end_in_registers();
        if (cursor() != static_cast<int32_t>(length) || end > static_cast<uint32_t>(m_capacity)) [[unlikely]] {
            merge_bits(static_cast<uint32_t>(bits), n < 32 ? n : 32);
            if (n > 32)
                merge_bits(static_cast<uint32_t>(bits >> 32), n - 32);
            return;
        }
        // The field fills the tail word (or the bound was set lower than
        // need be): the bits past the word, none when it stays inside,
        // start the next, and the two words after the tail are cleared.
        const uint32_t shift = length & (kWordBits - 1);
        StorageWord* const word = words + (length >> 6);
        const uint64_t low = tail | (bits << shift);
        const uint64_t spill = bits >> (kWordBits - 1 - shift) >> 1;
        const bool crosses = shift + static_cast<uint32_t>(n) >= kWordBits;
        word[0] = low;
        word[1] = spill;
        word[2] = 0;
        set_end(end, crosses ? spill : low);
        m_cursor = kCursorAtEnd;  // it was at the length, and moves on with it
        reset_append_end();
        return;
    }
    // The end is stored first, so that it is what both paths of the next
    // field's append begin with.
    const uint64_t filled = tail | (bits << (length & (kWordBits - 1)));
    set_end(end, filled);
    words[length >> 6] = filled;
}

inline void BitStream::write_bits(uint32_t value, int32_t n)
{
    write_field(uint64_t{value} & ((uint64_t{1} << n) - 1), n);
}

inline void BitStream::write_wide_bits(uint64_t value, int32_t n)
{
    write_field(n >= 64 ? value : value & ((uint64_t{1} << n) - 1), n);
}

// A scoped field writer, for code that writes many fields in a row:
// appends to a stream that ends at its cursor, keeping the end of the stream
// (the word being filled and its bit count) in its own members, which the
// compiler holds in registers from one field to the next. A field that stays
// inside the word is a shift and an OR; one that fills it stores the full
// word and nothing else, and the words after the end are cleared once, when
// the writer goes out of scope. Nothing else may use the stream while it
// lives. Its bytes are those of write_bits and write_wide_bits field for
// field (which stay a single append each, cheaper for one field than setting
// a writer up); on a stream that does not end at its cursor, and in the last
// word or two before the capacity, a field goes through the stream's own
// write.
class BitFieldWriter {
public:
    explicit BitFieldWriter(BitStream& stream) : m_stream(stream) { load(); }
    [[gnu::always_inline]] ~BitFieldWriter() { store(); }
    BitFieldWriter(const BitFieldWriter&) = delete;
    BitFieldWriter& operator=(const BitFieldWriter&) = delete;

    // Raw bits, n from 1 to 32 (0 does nothing).
    [[gnu::always_inline]] void write(uint32_t value, int32_t n)
    {
        append(uint64_t{value} & ((uint64_t{1} << n) - 1), n);
    }
    // The same with the width known where it is written (write<8>(id)).
    template <int32_t kBits>
    [[gnu::always_inline]] void write(uint32_t value)
    {
        static_assert(kBits >= 0 && kBits <= 32, "a field of 0 to 32 bits");
        append<kWidthKnown>(uint64_t{value} & ((uint64_t{1} << kBits) - 1), kBits);
    }
    // Up to 64 bits (n from 0 to 64), as BitStream::write_wide_bits.
    [[gnu::always_inline]] void write_wide(uint64_t value, int32_t n)
    {
        append(n >= 64 ? value : value & ((uint64_t{1} << n) - 1), n);
    }

private:
    static constexpr int32_t kWordBits = 64;
    static constexpr bool kWidthKnown = true;

    // Every step is inlined, so that no function the compiler does not see
    // into takes the writer's address and its members stay in registers.
    //
    // The writer appends by itself while the word it fills lies wholly within
    // the capacity; m_fill_end is the last word whose successor does too, so
    // a field may spill into the next word only below it. Otherwise
    // (m_fill_end null) m_filled is a full word's count, which sends every
    // field to the slow path and through the stream.
    [[gnu::always_inline]] void load()
    {
        const BitStream& s = m_stream;
        const int32_t word_index = s.length_bits() >> 6;
        m_word = s.m_words + word_index;
        m_pending = s.m_end.parts.tail;
        if (s.cursor() == s.length_bits() && (word_index + 1) * kWordBits <= s.m_capacity) {
            m_filled = s.length_bits() & (kWordBits - 1);
            m_fill_end = s.m_words + (s.m_capacity / kWordBits - 1);
        } else {
            m_filled = kWordBits;
            m_fill_end = nullptr;
        }
    }
    // The stream's end taken back: the word holding it and the two after,
    // clear, as a single append leaves them.
    [[gnu::always_inline]] void store()
    {
        if (m_fill_end == nullptr)
            return;  // every field went through the stream itself
        BitStream& s = m_stream;
        m_word[0] = m_pending;
        m_word[1] = 0;
        m_word[2] = 0;
        // The append bound stays: the end only moved on.
        s.set_end(static_cast<uint32_t>(m_word - s.m_words) * kWordBits + static_cast<uint32_t>(m_filled), m_pending);
        s.m_cursor = BitStream::kCursorAtEnd;
    }

    template <bool kConstantWidth = false>
    [[gnu::always_inline]] void append(uint64_t bits, int32_t n)
    {
        // Put as a bound on m_filled, which the compiler compares with a
        // constant, or a value it works out once before a run of one width.
        if (m_filled > kWordBits - 1 - n) [[unlikely]] {
            if (m_word < m_fill_end)
                fill_word<kConstantWidth>(bits, n);
            else
                write_through_stream<kConstantWidth>(bits, n);
            return;
        }
        m_pending |= bits << m_filled;
        m_filled += n;
    }
    // A field that fills the word stores it; the bits past it begin the next.
    template <bool kConstantWidth = false>
    [[gnu::always_inline]] void fill_word(uint64_t bits, int32_t n)
    {
        // A constant width that divides the word, written from a multiple of
        // itself, ends the word exactly: its shift is a constant and nothing
        // passes into the next word.
        if (kConstantWidth && n > 0 && kWordBits % n == 0 && m_filled == kWordBits - n) [[likely]] {
            m_word[0] = m_pending | (bits << (kWordBits - n));
            m_pending = 0;
            m_filled = 0;
        } else {
            m_word[0] = m_pending | (bits << m_filled);
            m_pending = bits >> (63 - m_filled) >> 1;  // the bits past the word, 0 when none
            m_filled += n - kWordBits;
        }
        ++m_word;
    }
    // Any other field goes through the stream's own write (appended within
    // the capacity, in place, or after growing), the writer's end stored
    // before and taken again after.
    // With the width a constant, the call's copy of the bits is made here:
    // otherwise the compiler keeps each field in the call's argument register
    // from the start of the append and copies it there on the fast path too.
    // (With the width in a register the copy costs a register the fields'
    // bound needs, so it is left to the compiler.)
    template <bool kConstantWidth>
    [[gnu::always_inline]] void write_through_stream(uint64_t bits, int32_t n)
    {
        store();
        if constexpr (kConstantWidth)
            asm("" : "+r"(bits));
        m_stream.write_wide_bits(bits, n);
        load();
    }

    BitStream& m_stream;
    BitStream::StorageWord* m_word;            // the word holding the stream's end
    const BitStream::StorageWord* m_fill_end;  // see load
    int32_t m_filled;                          // bits of it in use
    uint64_t m_pending;                        // its content
};

// The n low bits set, n from 0 to 64: one load for a width only known at
// run time, where a shift and a subtraction would take two steps and the
// shift count's register.
inline constexpr auto kLowBitMasks = [] {
    struct Masks {
        uint64_t of[65];
    } masks{};
    for (int32_t n = 0; n < 64; ++n)
        masks.of[n] = (uint64_t{1} << n) - 1;
    masks.of[64] = ~uint64_t{0};
    return masks;
}();
[[gnu::always_inline]] constexpr uint64_t low_bit_mask(int32_t n) { return kLowBitMasks.of[n]; }

// A field's sign widened as BitStream::read_bits documents.
[[gnu::always_inline]] inline uint32_t sign_widened(uint32_t value, int32_t n, int32_t sign_width)
{
    if (sign_width > n && n > 0 && (value >> (n - 1)) & 1u) {
        const uint32_t high = sign_width >= 32 ? ~uint32_t{0} : ((uint32_t{1} << sign_width) - 1);
        value |= high & ~((uint32_t{1} << (n - 1) << 1) - 1);
    }
    return value;
}

// A scoped field reader: reads fields from the stream's cursor, keeping the
// next bits of the stream in a 64-bit word of its own, from which a field is
// a mask and a shift; when it holds fewer bits than a field needs, the
// stream's next stored word is taken whole and the field joined from both.
// The cursor is stored
// back once, when the reader goes out of scope. Its reads are those of the
// stream's read_bits: a field past the end yields 0, leaves the cursor and
// sets read_failed.
class BitFieldReader {
public:
    explicit BitFieldReader(BitStream& stream)
        : m_stream(stream), m_length(stream.length_bits()), m_word_end(stream.cursor()), m_end(stream.cursor())
    {
        const int32_t at = stream.cursor();
        if (at < 0 || at > m_length) {
            m_length = std::min(m_length, at);  // every read fails, the cursor stays
            return;
        }
        const int32_t offset = at & (kWordBits - 1);
        m_next = stream.m_words + (at >> 6);
        m_bits = *m_next++ >> offset;
        m_word_end = at - offset + kWordBits;
        m_end = std::min(m_word_end, m_length);
        m_count = m_end - at;
    }
    [[gnu::always_inline]] ~BitFieldReader() { m_stream.set_cursor(cursor()); }
    BitFieldReader(const BitFieldReader&) = delete;
    BitFieldReader& operator=(const BitFieldReader&) = delete;

    // Up to 57 bits, as BitStream::read_wide_bits.
    [[gnu::always_inline]] uint64_t read_wide(int32_t n)
    {
        // Compared before the count is lowered: the shift by the width then
        // keeps its count register to itself, and the count a register of
        // its own, which the lowered form would have moved to and fro.
        if (m_count < n) [[unlikely]]
            return read_across(n);
        const uint64_t value = m_bits & low_bit_mask(n);
        m_bits >>= n;
        m_count -= n;
        return value;
    }
    // n bits, 1 to 32, sign-extended to sign_width as BitStream::read_bits.
    uint32_t read(int32_t n, int32_t sign_width = 0)
    {
        // 0 past the end: no sign to extend
        return sign_widened(static_cast<uint32_t>(read_wide(n)), n, sign_width);
    }
    // The same with the width known where it is read (read<8>()).
    template <int32_t kBits>
    [[gnu::always_inline]] uint32_t read()
    {
        static_assert(kBits >= 0 && kBits <= 32, "a field of 0 to 32 bits");
        // With the width a constant its shift takes no register, and the
        // count left is the test: one subtraction sets the flag the branch
        // takes.
        const int32_t left = m_count - kBits;
        if (left < 0) [[unlikely]] {
            // A width that divides the word, read from a multiple of itself,
            // uses up the word exactly: the next, when the stream holds all
            // of it, gives the field its low bits.
            if constexpr (kBits > 0 && kWordBits % kBits == 0) {
                if (m_count == 0 && m_length - m_end >= kWordBits) [[likely]]
                    return static_cast<uint32_t>(start_word<kBits>());
            }
            return static_cast<uint32_t>(read_across(kBits));
        }
        const uint64_t value = m_bits & low_bit_mask(kBits);
        m_bits >>= kBits;
        m_count = left;
        return static_cast<uint32_t>(value);
    }

private:
    static constexpr int32_t kWordBits = 64;

    [[gnu::always_inline]] int32_t cursor() const { return m_end - m_count; }
    // A field that runs into the next stored word: the bits left of this one
    // below that word's first. The words are taken whole and in order, so a
    // load waits on no field before it; a field is only read across when the
    // stream holds it, so the next word is there.
    [[gnu::always_inline]] uint64_t read_across(int32_t n)
    {
        const int32_t taken = n - m_count;  // from the new word: 1 to n
        if (m_length - m_end < taken) {
            m_stream.m_read_failed = true;
            return 0;
        }
        const uint64_t word = *m_next++;
        const uint64_t value = (m_bits | word << m_count) & low_bit_mask(n);
        m_bits = word >> taken;
        m_word_end += kWordBits;
        const int32_t end = std::min(m_word_end, m_length);
        m_count = end - m_end - taken;
        m_end = end;
        return value;
    }

    // The next word, whole, after the last bit of this one was read.
    template <int32_t kBits>
    [[gnu::always_inline]] uint64_t start_word()
    {
        const uint64_t word = *m_next++;
        m_bits = word >> kBits;
        m_word_end += kWordBits;
        m_end = m_word_end;
        m_count = kWordBits - kBits;
        return word & low_bit_mask(kBits);
    }

    BitStream& m_stream;
    const BitStream::StorageWord* m_next = nullptr;  // the next word to take
    int32_t m_length;
    int32_t m_word_end;   // the stream's bit after the last word taken
    int32_t m_end;        // the same, or the stream's end where that comes first
    int32_t m_count = 0;  // the bits taken and not read, up to m_end
    uint64_t m_bits = 0;  // those bits, the next at bit 0; nothing above the word's
};

// The stream's own reads take one 8-byte load from the cursor, cheaper for
// one field than filling a reader's word. The load is of a storage word, at
// any byte: not a byte access, which might be the cursor itself, so the
// compiler need not store the cursor before each read and carries it from
// one read to the next in a register.
inline uint64_t BitStream::read_wide_bits(int32_t n)
{
    // Taken as unsigned, a cursor below 0 lies past any length, so a read
    // there fails as one past the end does. It is compared with the last
    // bit a field of n bits can start at, which stays the same from one
    // read of a width to the next.
    const uint32_t cursor = static_cast<uint32_t>(m_cursor);
    if (int64_t{cursor} > int64_t{length_bits()} - n) [[unlikely]] {
        m_read_failed = true;
        return 0;
    }
    const auto* word = reinterpret_cast<const UnalignedWord*>(data() + (cursor >> 3));
    m_cursor = static_cast<int32_t>(cursor + static_cast<uint32_t>(n));
    return (word->bits >> (cursor & 7)) & ((uint64_t{1} << n) - 1);
}

inline uint32_t BitStream::read_bits(int32_t n, int32_t sign_width)
{
    return sign_widened(static_cast<uint32_t>(read_wide_bits(n)), n, sign_width);
}

}  // namespace zyn::wire
