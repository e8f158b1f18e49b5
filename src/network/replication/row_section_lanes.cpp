// One entry at a time, a section's entry costs some sixty instructions:
// finding its object and field, its index delta's code, its value, and
// appending the two, each step waiting on the one before. Here each word
// of 64 objects is taken in three passes, each in lanes:
//   1. The fields' chosen words become each object's mask of chosen fields:
//      a transposition of a 32 x 64 bit matrix, in 8 x 8 blocks (GFNI's
//      affine step transposes a block, byte permutes bring the blocks
//      together).
//   2. The masks become the word's entries in index order, each as its
//      place, object within the word * 32 + field (one byte compress for
//      every two objects).
//   3. Eight entries at a time: their indices, index deltas and the deltas'
//      nibble-varint codes, their values, each entry's piece (code, then
//      value) and its length; the pieces' positions in the stream from the
//      lengths' running sum, and the pieces ORed into the stream's 64-bit
//      words (the pieces of a word have no bit in common, so a word's OR is
//      the XOR of a running XOR's two ends), stored whole words at a time.
//      The next eight's pieces are made ready before these are stored.
// A piece past 64 bits (a wide value after a long delta, about one entry in
// a thousand) sends its eight entries through the one-at-a-time steps.

#include "network/replication/row_section_lanes.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "network/memory/vector_lanes.h"
#include "wire/bits/bit_stream.h"

namespace zyn::network {

#if defined(__x86_64__)
namespace {

constexpr uint32_t kWordBits = kSectionWordObjects;
constexpr uint32_t kLanes = 8;       // entries a step
constexpr uint32_t kFieldShift = 5;  // an entry's place: object within the word << 5 | field
constexpr uint32_t kMostPlaces = kWordBits * kMostSectionFields;
constexpr uint32_t kStreamWordBits = 64;
static_assert(kMostSectionFields == 1 << kFieldShift);

// The byte permutes of the transposition. The fields' words are four
// registers of eight fields each (a group g); a register's qword holds an
// 8 x 8 block (the bytes of eight fields at one byte b of their words, the
// last field first, as the affine step reads a matrix's rows), and a
// register q holds the blocks of bytes 2q and 2q + 1 of every group, those
// of objects 16q to 16q + 15. Two rounds of two-register permutes gather
// them (first: two groups' bytes of four bytes b; second: all four groups'
// of two), the affine step transposes each block, and a last permute
// spreads the transposed bytes (a group's fields of one object) to each
// object's mask, byte g of its 32 bits.
struct TransposeTables {
    uint8_t first[2][64];   // by h: bytes 4h to 4h + 3 of groups 2p and 2p + 1
    uint8_t second[2][64];  // by q & 1, from the first round's q >> 1
    uint8_t last[64];
};
constexpr TransposeTables make_transpose_tables()
{
    TransposeTables tables{};
    for (uint32_t h = 0; h < 2; ++h)
        for (uint32_t q = 0; q < 2; ++q)          // q within the round's two
            for (uint32_t g = 0; g < 2; ++g)      // group within the pair
                for (uint32_t b = 0; b < 2; ++b)  // byte within q's two
                    for (uint32_t j = 0; j < 8; ++j)
                        tables.first[h][32 * q + 8 * (2 * g + b) + 7 - j] = static_cast<uint8_t>(64 * g + 8 * j +
                                                                                                 4 * h + 2 * q + b);
    for (uint32_t q = 0; q < 2; ++q)
        for (uint32_t at = 0; at < 64; ++at)
            tables.second[q][at] = static_cast<uint8_t>(at < 32 ? 32 * q + at : 64 + 32 * q + at - 32);
    for (uint32_t object = 0; object < 16; ++object)
        for (uint32_t g = 0; g < 4; ++g)
            tables.last[4 * object + g] = static_cast<uint8_t>(8 * (2 * g + object / 8) + object % 8);
    return tables;
}
alignas(64) constexpr TransposeTables kTranspose = make_transpose_tables();

// The nibble varint of an index delta, in lanes: the delta's nibbles
// spread to every fifth bit (nibble k moved up by k bits, in three rounds
// of moving up by 4, 2 and 1 the nibbles whose k has that bit), and the
// continuation bits of all but the last group.
constexpr uint64_t kNibblesUpByFour = 0xFFFF0000u;                    // nibbles 4 to 7
constexpr uint64_t kNibblesUpByTwo = 0xFF00u | uint64_t{0xFF} << 28;  // 2, 3, 6, 7 by then
constexpr uint64_t kNibblesUpByOne = uint64_t{0xF} << 4 | uint64_t{0xF} << 14 | uint64_t{0xF} << 24 |
                                     uint64_t{0xF} << 34;
constexpr uint64_t make_continuation_bits()
{
    uint64_t bits = 0;
    for (uint32_t group = 0; group < 7; ++group)
        bits |= uint64_t{1} << (5 * group + 4);
    return bits;
}
constexpr uint64_t kContinuationBits = make_continuation_bits();

// A delta's code bits by its leading zeros in 64 bits, and the bits of all
// its groups but the last: 5 bits a group of 4, at least one group. An
// entry's delta is at least 1 and below 2^32 (32 to 63 zeros); a lane past
// the entries may hold 0, whose 64 zeros the byte permute reads as 0.
struct CodeBits {
    uint8_t by_leading_zeros[64];
    uint8_t continued_by_leading_zeros[64];
};
constexpr CodeBits make_code_bits()
{
    CodeBits bits{};
    for (uint32_t zeros = 0; zeros < 64; ++zeros) {
        const uint32_t width = zeros == 0 ? 0 : 64 - zeros;
        const uint32_t groups = std::max(1u, (width + 3) / 4);
        bits.by_leading_zeros[zeros] = static_cast<uint8_t>(5 * groups);
        bits.continued_by_leading_zeros[zeros] = static_cast<uint8_t>(5 * (groups - 1));
    }
    return bits;
}
alignas(64) constexpr CodeBits kCodeBits = make_code_bits();
constexpr uint64_t kLowBytes = 0x0101010101010101u;  // the low byte of each 64-bit lane

// Ternary-logic tables (first operand 0xF0, second 0xCC, third 0xAA).
constexpr int kKeepOutsideThirdOrSecond = 0xDC;   // (a & ~c) | b
constexpr int kFirstOrThirdOutsideSecond = 0xF2;  // a | (c & ~b)

// The stream's end while the lanes write: its length in bits, and its word
// holding the end, with the bits below the end (the rest clear). Words
// before it are in the storage.
struct StreamEnd {
    uint8_t* first;  // the stream's first byte: word k at first + 8k
    uint32_t length;
    uint64_t word;
};

// One piece of 1 to 64 bits (no bit above n set) the plain way.
inline void append_piece(StreamEnd& end, uint64_t bits, uint32_t n)
{
    const uint32_t shift = end.length % kStreamWordBits;
    end.word |= bits << shift;
    if (shift + n >= kStreamWordBits) {
        std::memcpy(end.first + end.length / kStreamWordBits * sizeof(uint64_t), &end.word, sizeof(end.word));
        end.word = shift == 0 ? 0 : bits >> (kStreamWordBits - shift);
    }
    end.length += n;
}

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512cd,avx512vbmi,avx512vbmi2,gfni,bmi,bmi2,popcnt,lzcnt")
// GCC 12's AVX-512 intrinsics begin their results from an undefined
// register, which its flow analysis takes for a read of an unset value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// Pass 1: each object's mask of chosen fields (bit f for field f) from the
// fields' chosen words of the word's objects (by field number, 0 for a field
// not gathered).
[[gnu::always_inline]] inline void transpose_field_words(const uint64_t* by_field, uint32_t* masks)
{
    const __m512i groups[4] = {_mm512_load_si512(by_field), _mm512_load_si512(by_field + 8),
                               _mm512_load_si512(by_field + 16), _mm512_load_si512(by_field + 24)};
    __m512i pairs[2][2];  // by group pair, then h
    for (uint32_t h = 0; h < 2; ++h) {
        const __m512i first = _mm512_load_si512(kTranspose.first[h]);
        pairs[0][h] = _mm512_permutex2var_epi8(groups[0], first, groups[1]);
        pairs[1][h] = _mm512_permutex2var_epi8(groups[2], first, groups[3]);
    }
    // Byte m of the unit matrix is bit m: the affine step then gives byte m
    // of each block the bits m of its rows.
    const __m512i unit = _mm512_set1_epi64(static_cast<int64_t>(0x8040201008040201u));
    const __m512i last = _mm512_load_si512(kTranspose.last);
    for (uint32_t q = 0; q < 4; ++q) {
        const __m512i second = _mm512_load_si512(kTranspose.second[q & 1]);
        const __m512i blocks = _mm512_permutex2var_epi8(pairs[0][q >> 1], second, pairs[1][q >> 1]);
        const __m512i transposed = _mm512_gf2p8affine_epi64_epi8(unit, blocks, 0);
        _mm512_store_si512(masks + 16 * q, _mm512_permutexvar_epi8(last, transposed));
    }
}

// Pass 2: the word's entries in index order, each as its place (object
// within the word << 5 | field); returns how many. Two objects' masks at a
// time, as one 64-bit mask of places (the second object's 32 places after
// the first's).
[[gnu::always_inline]] inline uint32_t list_places(uint64_t set, const uint32_t* masks, uint16_t* places)
{
    const __m512i place_in_pair = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47,
                                                  46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30,
                                                  29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                                  12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    constexpr uint32_t kPairPlaces = 2 * kMostSectionFields;
    constexpr uint32_t kHalfPlaces = kPairPlaces / 2;
    constexpr uint64_t kFirstOfPairs = 0x5555555555555555u;
    uint32_t count = 0;
    for (uint64_t pairs = (set | set >> 1) & kFirstOfPairs; pairs != 0; pairs &= pairs - 1) {
        const uint32_t pair = static_cast<uint32_t>(std::countr_zero(pairs)) / 2;
        uint64_t both;
        std::memcpy(&both, masks + 2 * pair, sizeof(both));
        const __m512i in_pair = _mm512_maskz_compress_epi8(both, place_in_pair);
        const __m512i pair_base = _mm512_set1_epi16(static_cast<int16_t>(pair * kPairPlaces));
        _mm512_storeu_si512(places + count,
                            _mm512_add_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(in_pair)), pair_base));
        const uint32_t listed = static_cast<uint32_t>(std::popcount(both));
        if (listed > kHalfPlaces) [[unlikely]] {
            const __m256i rest = _mm512_extracti64x4_epi64(in_pair, 1);
            _mm512_storeu_si512(places + count + kHalfPlaces, _mm512_add_epi16(_mm512_cvtepu8_epi16(rest), pair_base));
        }
        count += listed;
    }
    // The last step of the word reads eight places: those past its entries
    // are zeros rather than whatever the buffer held.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(places + count), _mm_setzero_si128());
    return count;
}

// The values at eight places of the row's values, the value of lane 0
// first. Loaded one by one, their places read back from the stack, and put
// together: a gather takes more than twice as long here, and taking the
// places out of the register one by one longer too.
[[gnu::always_inline]] inline __m512i load_values(const EncodedValue* values, __m512i at)
{
    const auto* base = reinterpret_cast<const long long*>(values);
    alignas(64) uint64_t offsets[kLanes];
    _mm512_store_si512(offsets, at);
    const auto pair = [base, &offsets](uint32_t k) {
        return _mm_insert_epi64(_mm_cvtsi64_si128(base[offsets[k]]), base[offsets[k + 1]], 1);
    };
    const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(0)), pair(2), 1);
    const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(4)), pair(6), 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

[[gnu::always_inline]] inline uint64_t lane_0(__m512i lanes)
{
    return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm512_castsi512_si128(lanes)));
}

// Eight entries made ready for the stream.
struct EightPieces {
    __m512i piece;           // the index delta's code, then the value
    __m512i lengths;         // in bits, 0 past count
    __m512i previous;        // the index of the entry written before them, in every lane
    const uint16_t* places;  // theirs
    uint32_t count;          // from 1 to 8
    bool plain;              // a piece past 64 bits: they go the plain way
};

// Pass 3: the entries of the places, eight at a time, into the stream. The
// constants it needs are made once a section, and its state (the stream's
// length and its end word) is kept in every lane between steps; the index
// of the entry made ready last is its caller's.
class LaneWriter {
public:
    LaneWriter(const SectionPlan& plan, uint8_t* first, uint32_t length, uint64_t end_word)
        : m_plan(plan)
        , m_first(first)
        , m_fields(_mm512_set1_epi64(plan.fields))
        , m_room(_mm512_set1_epi64(plan.room))
        , m_length(_mm512_set1_epi64(length))
        , m_word(_mm512_set1_epi64(static_cast<int64_t>(end_word)))
    {
    }

    [[nodiscard]] uint32_t length() const { return static_cast<uint32_t>(lane_0(m_length)); }
    [[nodiscard]] uint64_t end_word() const { return lane_0(m_word); }

    // Up to eight entries (count, from 1) made ready for the stream: the
    // index of the entry before them in every lane, then theirs.
    [[gnu::always_inline]] EightPieces make_pieces(uint32_t word_base, const uint16_t* places, uint32_t count,
                                                   __m512i& previous) const;
    // The pieces into the stream; true when one took the packet past the
    // limit (then stop says which).
    [[gnu::always_inline]] bool append_pieces(const EightPieces& pieces, uint32_t word_base, SectionStop& stop);

private:
    bool write_plainly(const EightPieces& pieces, uint32_t word_base, SectionStop& stop);

    const SectionPlan& m_plan;
    uint8_t* m_first;  // the stream's first byte: word k at m_first + 8k
    const __m512i m_zero = _mm512_setzero_si512();
    const __m512i m_none = _mm512_set1_epi64(-1);  // no word: differs from every word's number
    const __m512i m_bits_64 = _mm512_set1_epi64(kStreamWordBits);
    const __m512i m_word_shift_mask = _mm512_set1_epi64(kStreamWordBits - 1);
    const __m512i m_field_mask = _mm512_set1_epi64(kMostSectionFields - 1);
    const __m512i m_code_bits = _mm512_load_si512(kCodeBits.by_leading_zeros);
    const __m512i m_continued_bits = _mm512_load_si512(kCodeBits.continued_by_leading_zeros);
    const __m512i m_by_four = _mm512_set1_epi64(kNibblesUpByFour);
    const __m512i m_by_two = _mm512_set1_epi64(kNibblesUpByTwo);
    const __m512i m_by_one = _mm512_set1_epi64(kNibblesUpByOne);
    const __m512i m_continuation = _mm512_set1_epi64(kContinuationBits);
    const __m512i m_count_mask = _mm512_set1_epi64((1 << EncodedValue::kCountBits) - 1);
    const __m512i m_limit = _mm512_set1_epi64(kSectionBitLimit);
    const __m512i m_fields;
    const __m512i m_room;
    __m512i m_length;
    __m512i m_word;
};

// The entries of up to eight places the plain way (a piece past 64 bits).
bool LaneWriter::write_plainly(const EightPieces& pieces, uint32_t word_base, SectionStop& stop)
{
    StreamEnd end{m_first, length(), end_word()};
    uint32_t previous = static_cast<uint32_t>(lane_0(pieces.previous));
    bool full = false;
    for (uint32_t k = 0; k < pieces.count && !full; ++k) {
        const uint32_t object = word_base + (pieces.places[k] >> kFieldShift);
        const uint32_t field = pieces.places[k] & (kMostSectionFields - 1);
        const uint32_t index = object * m_plan.fields + field;
        const wire::NibbleVarintBits code = wire::nibble_varint_bits(index - previous);
        const EncodedValue value = m_plan.values[static_cast<size_t>(field) * m_plan.room + object];
        append_piece(end, code.bits, static_cast<uint32_t>(code.count));
        append_piece(end, value.bits(), static_cast<uint32_t>(value.count()));
        previous = index;
        if (end.length > static_cast<uint32_t>(kSectionBitLimit)) {
            full = true;
            stop.full = true;
            stop.object = object;
            stop.field = field;
        }
    }
    m_length = _mm512_set1_epi64(end.length);
    m_word = _mm512_set1_epi64(static_cast<int64_t>(end.word));
    return full;
}

inline EightPieces LaneWriter::make_pieces(uint32_t word_base, const uint16_t* places, uint32_t count,
                                           __m512i& previous) const
{
    const __mmask8 valid = static_cast<__mmask8>((1u << count) - 1);
    const __m512i place = _mm512_cvtepu16_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(places)));
    const __m512i object = _mm512_add_epi64(_mm512_srli_epi64(place, kFieldShift), _mm512_set1_epi64(word_base));
    const __m512i field = _mm512_and_si512(place, m_field_mask);
    const __m512i index = _mm512_add_epi64(_mm512_mul_epu32(object, m_fields), field);
    // The lanes past count (places of 0) read the first value.
    const __m512i value_at = _mm512_maskz_add_epi64(valid, _mm512_mul_epu32(field, m_room), object);

    // Each delta from the entry before: the lane below, the first lane's
    // from the last entry written; taken in 32-bit lanes, where it wraps as
    // the index deltas do (the indices are below 2^32: the high halves stay
    // 0).
    const __m512i delta = _mm512_sub_epi32(index, _mm512_alignr_epi64(index, previous, 7));
    // A code's bits and those of its groups but the last, looked up by the
    // delta's leading zeros in each lane's low byte.
    const __m512i leading_zeros = _mm512_lzcnt_epi64(delta);
    const __m512i code_count = _mm512_maskz_permutexvar_epi8(kLowBytes, leading_zeros, m_code_bits);
    __m512i code = delta;
    code = _mm512_ternarylogic_epi64(code, _mm512_slli_epi64(_mm512_and_si512(code, m_by_four), 4), m_by_four,
                                     kKeepOutsideThirdOrSecond);
    code = _mm512_ternarylogic_epi64(code, _mm512_slli_epi64(_mm512_and_si512(code, m_by_two), 2), m_by_two,
                                     kKeepOutsideThirdOrSecond);
    code = _mm512_ternarylogic_epi64(code, _mm512_slli_epi64(_mm512_and_si512(code, m_by_one), 1), m_by_one,
                                     kKeepOutsideThirdOrSecond);
    // The continuation bits below the last group's 5 bits.
    const __m512i from_last_group = _mm512_sllv_epi64(m_none, _mm512_maskz_permutexvar_epi8(kLowBytes, leading_zeros,
                                                                                            m_continued_bits));
    code = _mm512_ternarylogic_epi64(code, from_last_group, m_continuation, kFirstOrThirdOutsideSecond);

    const __m512i value = load_values(m_plan.values, value_at);
    const __m512i value_bits = _mm512_srli_epi64(value, EncodedValue::kCountBits);
    EightPieces pieces;
    pieces.piece = _mm512_or_si512(code, _mm512_sllv_epi64(value_bits, code_count));
    pieces.lengths = _mm512_maskz_add_epi64(valid, code_count, _mm512_and_si512(value, m_count_mask));
    pieces.previous = previous;
    pieces.places = places;
    pieces.count = count;
    pieces.plain = _mm512_cmpgt_epu64_mask(pieces.lengths, m_bits_64) != 0;
    previous = _mm512_permutexvar_epi64(_mm512_set1_epi64(count - 1), index);
    return pieces;
}

inline bool LaneWriter::append_pieces(const EightPieces& pieces, uint32_t word_base, SectionStop& stop)
{
    if (pieces.plain) [[unlikely]]
        return write_plainly(pieces, word_base, stop);
    uint32_t count = pieces.count;
    const uint16_t* const places = pieces.places;
    __mmask8 valid = static_cast<__mmask8>((1u << count) - 1);
    __m512i piece = pieces.piece;
    const __m512i lengths = pieces.lengths;

    // Where each piece ends: the running sum of the lengths.
    __m512i ends = lengths;
    ends = _mm512_add_epi64(ends, _mm512_alignr_epi64(ends, m_zero, 7));
    ends = _mm512_add_epi64(ends, _mm512_alignr_epi64(ends, m_zero, 6));
    ends = _mm512_add_epi64(ends, _mm512_alignr_epi64(ends, m_zero, 4));
    ends = _mm512_add_epi64(ends, m_length);
    const __mmask8 past = _mm512_mask_cmpgt_epu64_mask(valid, ends, m_limit);
    bool full = false;
    if (past != 0) [[unlikely]] {
        const uint32_t last = static_cast<uint32_t>(std::countr_zero(past));
        valid = static_cast<__mmask8>(valid & ((2u << last) - 1));
        count = last + 1;
        full = true;
        stop.full = true;
        stop.object = word_base + (places[last] >> kFieldShift);
        stop.field = places[last] & (kMostSectionFields - 1);
        piece = _mm512_maskz_mov_epi64(valid, piece);
    }
    const __m512i starts = _mm512_sub_epi64(ends, lengths);  // past the last entry written not used

    // Each piece in the stream word its start lies in (low) and the bits
    // that spill into the next (high).
    const __m512i word_at = _mm512_mask_srli_epi64(m_none, valid, starts, 6);
    const __m512i shift = _mm512_and_si512(starts, m_word_shift_mask);
    const __m512i low = _mm512_sllv_epi64(piece, shift);
    const __m512i high = _mm512_shldv_epi64(m_zero, piece,
                                            shift);  // the piece's bits shifted past 64, none at a shift of 0
    // A running XOR of the lows: a word's pieces are the XOR of its last
    // lane's and the previous word's last lane's.
    __m512i low_xor = low;
    low_xor = _mm512_xor_si512(low_xor, _mm512_alignr_epi64(low_xor, m_zero, 7));
    low_xor = _mm512_xor_si512(low_xor, _mm512_alignr_epi64(low_xor, m_zero, 6));
    low_xor = _mm512_xor_si512(low_xor, _mm512_alignr_epi64(low_xor, m_zero, 4));
    // The last lane of each word (a piece is at most 64 bits, so the words
    // the pieces start in follow one another without a gap). Only a word's
    // last piece can spill into the next word: its high is the word's.
    const __mmask8 word_ends = _mm512_mask_cmpneq_epu64_mask(valid, word_at, _mm512_alignr_epi64(m_none, word_at, 1));
    const uint32_t words = static_cast<uint32_t>(std::popcount(static_cast<uint32_t>(word_ends)));
    const __mmask8 begun = static_cast<__mmask8>((1u << words) - 1);
    const __m512i low_ends = _mm512_maskz_compress_epi64(word_ends, low_xor);
    const __m512i low_words = _mm512_maskz_xor_epi64(begun, low_ends, _mm512_alignr_epi64(low_ends, m_zero, 7));
    const __m512i high_words = _mm512_maskz_compress_epi64(word_ends, high);
    // Word i: its pieces, the spill of word i - 1's, and below the first
    // piece of the first word the bits the stream held.
    const __m512i out = _mm512_or_si512(low_words, _mm512_alignr_epi64(high_words, m_word, 7));
    const uint32_t first_word = length() / kStreamWordBits;
    _mm512_mask_storeu_epi64(m_first + first_word * sizeof(uint64_t), begun, out);

    m_length = _mm512_permutexvar_epi64(_mm512_set1_epi64(count - 1), ends);
    // The new end word: the last begun word, or the one after it (lane
    // "words" of out; past the lanes, the last spill).
    const uint32_t end_word = length() / kStreamWordBits - first_word;
    m_word = _mm512_permutex2var_epi64(out, _mm512_set1_epi64(end_word < kLanes ? end_word : 2 * kLanes - 1),
                                       high_words);
    return full;
}

SectionStop write_entries_in_lanes_of(const RowSection& section, int32_t cursor, wire::BitStream& body)
{
    const SectionPlan plan = make_section_plan(section, cursor);
    const int32_t length = body.length_bits();
    uint8_t* const end_byte = body.begin_raw_append(std::max(kSectionBitLimit - length, 0) + kMostEntryBits);
    uint8_t* const first = end_byte - length / 8;
    const uint32_t end_shift = static_cast<uint32_t>(length) % kStreamWordBits;
    uint64_t end_word = 0;
    std::memcpy(&end_word, first + static_cast<size_t>(length) / kStreamWordBits * sizeof(uint64_t), sizeof(end_word));
    end_word &= end_shift == 0 ? 0 : (uint64_t{1} << end_shift) - 1;
    LaneWriter writer(plan, first, static_cast<uint32_t>(length), end_word);
    __m512i previous = _mm512_set1_epi64(kNoPreviousIndex);  // the index of the entry made ready last

    alignas(64) uint64_t by_field[kMostSectionFields] = {};  // the fields not gathered stay 0
    alignas(64) uint32_t masks[kWordBits];
    alignas(64) uint16_t places[kMostPlaces + kLanes * 4];  // a compress stores 32 places, a step reads 8
    SectionStop stop;
    for (; stop.stretch < std::size(plan.stretches); ++stop.stretch) {
        const uint32_t from = plan.stretches[stop.stretch][0];
        const uint32_t to = plan.stretches[stop.stretch][1];
        for (uint32_t word = from / kWordBits; word * kWordBits < to && !stop.full; ++word) {
            const uint64_t in_stretch = stretch_word_mask(word, from, to);
            uint64_t set = 0;
            for (size_t f = 0; f < plan.column_count; ++f) {
                const uint64_t bits = chosen_in_word(plan, f, word, in_stretch);
                by_field[plan.field_of[f]] = bits;
                set |= bits;
            }
            if (set == 0)
                continue;
            transpose_field_words(by_field, masks);
            const uint32_t count = list_places(set, masks, places);
            // The next eight are made ready before these go into the
            // stream: the two have no step in common, and the stream's
            // steps wait on one another.
            const uint32_t word_base = word * kWordBits;
            EightPieces ready = writer.make_pieces(word_base, places, std::min(kLanes, count), previous);
            for (uint32_t at = kLanes;; at += kLanes) {
                EightPieces following;
                const bool more = at < count;
                if (more)
                    following = writer.make_pieces(word_base, places + at, std::min(kLanes, count - at), previous);
                if (writer.append_pieces(ready, word_base, stop) || !more)
                    break;
                ready = following;
            }
        }
        if (stop.full)
            break;
    }
    const uint32_t end_length = writer.length();
    const uint64_t last_word = writer.end_word();
    std::memcpy(first + end_length / kStreamWordBits * sizeof(uint64_t), &last_word, sizeof(last_word));
    body.finish_raw_append(static_cast<int32_t>(end_length));
    return stop;
}

#pragma GCC diagnostic pop
#pragma GCC pop_options

}  // namespace
#endif

bool section_lanes_supported()
{
#if defined(__x86_64__)
    static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512cd") &&
                                  __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
                                  __builtin_cpu_supports("gfni") && __builtin_cpu_supports("bmi") &&
                                  __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
                                  __builtin_cpu_supports("lzcnt");
    return supported && lane_ceiling() >= LaneCeiling::masked;
#else
    return false;
#endif
}

SectionStop write_entries_in_lanes(const RowSection& section, int32_t cursor, wire::BitStream& body)
{
#if defined(__x86_64__)
    return write_entries_in_lanes_of(section, cursor, body);
#else
    (void)section;
    (void)cursor;
    (void)body;
    return SectionStop{};
#endif
}

}  // namespace zyn::network
