// One entry at a time, most of a section's cost is the walk's branches:
// how many chosen fields an object has (one, two, a few) follows no
// pattern, and each object's field loop ends on a guess that fails about
// as often as not. Here each word of 64 objects is taken in three passes,
// none branching per entry:
//   1. The fields' chosen words become each object's mask of chosen fields.
//   2. The masks, two objects' as one 64-bit word, become the word's entries
//      in index order, each as its place (object within the word << 5 |
//      field): eight places taken from each pair's word whatever it holds,
//      the count moving on by how many it held.
//   3. Eight places at a time, their indices, index deltas and where their
//      values lie, in AVX2 lanes; then each entry's code and value appended
//      in a loop whose only branch is the stream's limit.

#include "network/replication/row_section_eight_lanes.h"

#include <algorithm>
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

constexpr uint32_t kEightLaneWordObjects = kSectionWordObjects;
constexpr uint32_t kEightLaneCount = 8;        // places a step of pass 3
constexpr uint32_t kEightLaneFieldShift = 5;   // a place: object within the word << 5 | field
constexpr uint32_t kEightLanePairPlaces = 64;  // the places of two objects
constexpr uint32_t kEightLaneMostPlaces = kEightLaneWordObjects * kMostSectionFields;
constexpr uint32_t kEightLanePlacesTaken = 4;  // from each pair's word, however many it holds
constexpr uint64_t kEightLaneFirstOfPairs = 0x5555555555555555u;
static_assert(kMostSectionFields == 1 << kEightLaneFieldShift);

// Pass 1: each chosen object's fields as bits of its pair's word (bit f
// for the first object's field f, bit 32 + f for the second's); returns the
// objects with any. Kept in 64-bit words, so that pass 2's loads of a pair
// take what these stores left straight from the store buffer.
[[gnu::target("avx2,bmi,bmi2,popcnt"), gnu::always_inline]] inline uint64_t add_eight_lane_pair_masks(
    const SectionPlan& plan, uint32_t word, uint64_t in_stretch, uint64_t* pair_masks)
{
    uint64_t set = 0;
    for (size_t f = 0; f < plan.column_count; ++f) {
        uint64_t bits = chosen_in_word(plan, f, word, in_stretch);
        set |= bits;
        const uint32_t field = plan.field_of[f];
        for (; bits != 0; bits &= bits - 1) {
            const uint32_t object = static_cast<uint32_t>(std::countr_zero(bits));
            pair_masks[object / 2] |= uint64_t{1} << ((object % 2) * kMostSectionFields + field);
        }
    }
    return set;
}

// Pass 2: the word's places in index order; returns how many. The masks of
// the pairs taken are cleared (all are clear between words).
[[gnu::target("avx2,bmi,bmi2,popcnt"), gnu::always_inline]] inline uint32_t list_eight_lane_places(uint64_t set,
                                                                                                   uint64_t* pair_masks,
                                                                                                   uint16_t* places)
{
    uint32_t count = 0;
    for (uint64_t pairs = (set | set >> 1) & kEightLaneFirstOfPairs; pairs != 0; pairs &= pairs - 1) {
        const uint32_t pair = static_cast<uint32_t>(std::countr_zero(pairs)) / 2;
        uint64_t both = pair_masks[pair];
        pair_masks[pair] = 0;
        const uint32_t listed = static_cast<uint32_t>(std::popcount(both));
        const uint16_t base = static_cast<uint16_t>(pair * kEightLanePairPlaces);
        uint16_t* const out = places + count;
        // Places past those listed (the count of an empty word, 64) are
        // overwritten by the next pair's or never read.
#pragma GCC unroll 4
        for (uint32_t k = 0; k < kEightLanePlacesTaken; ++k) {
            out[k] = static_cast<uint16_t>(base + std::countr_zero(both));
            both &= both - 1;
        }
        for (uint32_t k = kEightLanePlacesTaken; k < listed; ++k) {
            out[k] = static_cast<uint16_t>(base + std::countr_zero(both));
            both &= both - 1;
        }
        count += listed;
    }
    return count;
}

// Pass 3's lanes: for each place, its entry's index delta (from the entry
// before it, the first from previous), where its value lies in the row, and
// its piece (the delta's code, then the value) with the piece's length; a
// length of 0 where the entry goes the plain way (a delta past the codes'
// table, or a piece too wide for one append). Returns the index of the last
// place's entry.
struct EightLaneEntries {
    uint32_t deltas[kEightLaneMostPlaces + kEightLaneCount];
    uint32_t value_at[kEightLaneMostPlaces + kEightLaneCount];
    uint64_t pieces[kEightLaneMostPlaces + kEightLaneCount];
    uint32_t lengths[kEightLaneMostPlaces + kEightLaneCount];
};

[[gnu::target("avx2,bmi,bmi2,popcnt"), gnu::always_inline]] inline uint32_t work_out_eight_lane_entries(
    const SectionPlan& plan, uint32_t word_base, const uint16_t* places, uint32_t count, uint32_t previous,
    EightLaneEntries& entries)
{
    const __m256i fields = _mm256_set1_epi32(static_cast<int32_t>(plan.fields));
    const __m256i room = _mm256_set1_epi32(static_cast<int32_t>(plan.room));
    const __m256i base = _mm256_set1_epi32(static_cast<int32_t>(word_base));
    const __m256i field_mask = _mm256_set1_epi32(kMostSectionFields - 1);
    const __m256i lane_below = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    const __m256i last_lane = _mm256_set1_epi32(static_cast<int32_t>(kEightLaneCount - 1));
    const __m256i lane_numbers = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i tabled_mask = _mm256_set1_epi32(static_cast<int32_t>(kTabledDeltas - 1));
    const __m256i code_bits_mask = _mm256_set1_epi32((1 << kDeltaCodeBits) - 1);
    const __m256i count_mask = _mm256_set1_epi64x(static_cast<int64_t>((uint64_t{1} << EncodedValue::kCountBits) - 1));
    const __m256i most_piece_bits = _mm256_set1_epi64x(WordAppender::kMostPieceBits);
    const auto* const codes = reinterpret_cast<const int*>(kDeltaCodes.codes);
    const auto* const values = reinterpret_cast<const long long*>(plan.values);
    static_assert(sizeof(EncodedValue) == sizeof(long long) && kTabledDeltas == 1u << 12);
    constexpr int kTabledShift = 12;
    __m256i before = _mm256_set1_epi32(static_cast<int32_t>(previous));
    for (uint32_t at = 0; at < count; at += kEightLaneCount) {
        const __m256i place = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(places + at)));
        const __m256i object = _mm256_add_epi32(_mm256_srli_epi32(place, kEightLaneFieldShift), base);
        const __m256i field = _mm256_and_si256(place, field_mask);
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(object, fields), field);
        // Each lane's entry before it: the lane below, the first lane's the
        // last of the step before (32-bit lanes wrap as the deltas do).
        const __m256i below = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(index, lane_below), before, 1);
        const __m256i delta = _mm256_sub_epi32(index, below);
        // The lanes past the places read no value (they would lie anywhere).
        const __m256i valid = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(count - at)), lane_numbers);
        const __m256i value_at = _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(field, room), object), valid);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries.deltas + at), delta);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries.value_at + at), value_at);
        before = _mm256_permutevar8x32_epi32(index, last_lane);

        const __m256i code = _mm256_i32gather_epi32(codes, _mm256_and_si256(delta, tabled_mask), sizeof(uint32_t));
        const __m256i untabled = _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_srli_epi32(delta, kTabledShift),
                                                                     _mm256_setzero_si256()),
                                                  _mm256_set1_epi32(-1));
        const __m256i code_bits = _mm256_and_si256(code, code_bits_mask);
        const __m256i code_count = _mm256_srli_epi32(code, kDeltaCodeBits);
        __m128i lengths_of_halves[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i at_half = half == 0 ? _mm256_castsi256_si128(value_at)
                                              : _mm256_extracti128_si256(value_at, 1);
            const __m256i value = _mm256_i32gather_epi64(values, at_half, sizeof(long long));
            const __m256i bits = _mm256_cvtepu32_epi64(half == 0 ? _mm256_castsi256_si128(code_bits)
                                                                 : _mm256_extracti128_si256(code_bits, 1));
            const __m256i counts = _mm256_cvtepu32_epi64(half == 0 ? _mm256_castsi256_si128(code_count)
                                                                   : _mm256_extracti128_si256(code_count, 1));
            const __m256i piece = _mm256_or_si256(bits,
                                                  _mm256_sllv_epi64(_mm256_srli_epi64(value, EncodedValue::kCountBits),
                                                                    counts));
            const __m256i length = _mm256_add_epi64(counts, _mm256_and_si256(value, count_mask));
            const __m256i wide = _mm256_cmpgt_epi64(length, most_piece_bits);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries.pieces + at + 4 * half), piece);
            const __m256i kept = _mm256_andnot_si256(wide, length);
            // The 64-bit lengths' low halves, lanes 0, 2, 4, 6.
            const __m256i packed = _mm256_permutevar8x32_epi32(kept, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
            lengths_of_halves[half] = _mm256_castsi256_si128(packed);
        }
        const __m256i lengths = _mm256_andnot_si256(
            untabled, _mm256_inserti128_si256(_mm256_castsi128_si256(lengths_of_halves[0]), lengths_of_halves[1], 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries.lengths + at), lengths);
    }
    const uint32_t last = places[count - 1];
    return (word_base + (last >> kEightLaneFieldShift)) * plan.fields + (last & (kMostSectionFields - 1));
}

[[gnu::target("avx2,bmi,bmi2,popcnt")]] SectionStop write_entries_in_eight_lanes_of(const RowSection& section,
                                                                                    int32_t cursor,
                                                                                    wire::BitStream& body)
{
    const SectionPlan plan = make_section_plan(section, cursor);
    uint32_t previous = kNoPreviousIndex;
    // Room for every entry up to the limit and the one that passes it.
    WordAppender out(body, std::max(kSectionBitLimit - body.length_bits(), 0) + kMostEntryBits);
    const uint8_t* const full_at = out.mark_whole_bytes(kSectionBitLimit + 1);
    // Per pair of objects of the word, the numbers of their chosen fields
    // as bits.
    alignas(32) uint64_t pair_masks[kEightLaneWordObjects / 2] = {};
    // A pair takes eight places past its own; a step reads eight.
    alignas(32) uint16_t places[kEightLaneMostPlaces + kEightLanePlacesTaken + kEightLaneCount];
    alignas(32) EightLaneEntries entries;
    SectionStop stop;
    for (; stop.stretch < std::size(plan.stretches); ++stop.stretch) {
        const uint32_t from = plan.stretches[stop.stretch][0];
        const uint32_t to = plan.stretches[stop.stretch][1];
        for (uint32_t word = from / kEightLaneWordObjects; word * kEightLaneWordObjects < to; ++word) {
            const uint64_t set = add_eight_lane_pair_masks(plan, word, stretch_word_mask(word, from, to), pair_masks);
            if (set == 0)
                continue;
            const uint32_t count = list_eight_lane_places(set, pair_masks, places);
            const uint32_t word_base = word * kEightLaneWordObjects;
            const uint32_t last_index = work_out_eight_lane_entries(plan, word_base, places, count, previous, entries);
            for (uint32_t k = 0; k < count; ++k) {
                const uint32_t length = entries.lengths[k];
                if (length != 0) [[likely]]
                    out.append_clean(entries.pieces[k], static_cast<int32_t>(length));
                else
                    append_section_entry(out, entries.deltas[k], plan.values[entries.value_at[k]]);
                if (out.reached(full_at)) [[unlikely]] {
                    stop.full = true;
                    stop.object = word_base + (places[k] >> kEightLaneFieldShift);
                    stop.field = places[k] & (kMostSectionFields - 1);
                    out.flush();
                    return stop;
                }
            }
            previous = last_index;
        }
    }
    out.flush();
    return stop;
}

}  // namespace
#endif

bool section_eight_lanes_supported()
{
#if defined(__x86_64__)
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                                  __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    return supported && lane_ceiling() >= LaneCeiling::eight;
#else
    return false;
#endif
}

SectionStop write_entries_in_eight_lanes(const RowSection& section, int32_t cursor, wire::BitStream& body)
{
#if defined(__x86_64__)
    return write_entries_in_eight_lanes_of(section, cursor, body);
#else
    (void)section;
    (void)cursor;
    (void)body;
    return SectionStop{};
#endif
}

}  // namespace zyn::network
