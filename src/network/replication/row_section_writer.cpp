// A packet build writes hundreds of entries a section, most objects with one
// or two chosen fields out of the many gathered. So each 64 objects' chosen
// words are turned, once, into a mask of chosen fields per object, and the
// writing walks the objects and their fields by their set bits instead of
// testing every gathered field of every object. The walk here takes one
// entry at a time; where the processor has AVX-512 the lanes writer
// (row_section_lanes.cpp) takes eight.

#include "network/replication/row_section_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "network/memory/vector_lanes.h"
#include "network/memory/word_appender.h"
#include "network/replication/row_section_lanes.h"
#include "network/replication/row_section_plan.h"
#include "wire/bits/bit_stream.h"

namespace zyn::network {
namespace {

constexpr uint32_t kRowSectionWriterWordBits = kSectionWordObjects;
// The most bytes the appender moves on over one object's entries, its
// pending bits (below a byte) included.
constexpr int32_t kMostObjectBytes = (kMostSectionFields * kMostEntryBits + 7) / 8 + 1;
static_assert(kMostObjectBytes < (kSectionBitLimit + 1) / 8);

// Whether a tabled index delta and any of the section's values always fit
// one piece together: then only an entry whose delta is not tabled (one in
// hundreds) asks whether they fit.
bool values_fit_a_piece(const RowSection& section)
{
    return section.most_value_bits + kMostTabledDeltaBits <= WordAppender::kMostPieceBits;
}

// One entry: its index delta and its value, joined into a single append
// where they fit one piece (the same bits as writing the two one after the
// other).
template <bool kShortValues>
[[gnu::always_inline]] inline void append_entry(WordAppender& out, uint32_t delta, EncodedValue value)
{
    const wire::NibbleVarintBits index = index_delta_bits(delta);
    const int32_t count = value.count();
    if ((kShortValues && delta < kTabledDeltas) || index.count + count <= WordAppender::kMostPieceBits) [[likely]] {
        out.append_piece(index.bits | (value.bits() << index.count), index.count + count);
        return;
    }
    out.append_clean(index.bits, index.count);
    out.append_clean(value.bits(), count);
}

// Per object of a word, the numbers of its chosen fields as bits.
using WordFieldMasks = uint32_t[kRowSectionWriterWordBits];

// The word's objects with a chosen entry, a bit each; their field masks
// set in masks, which are all clear before and are cleared by the writing
// as it takes each object (the one-entry walk: a store per chosen entry).
[[gnu::always_inline]] inline uint64_t gather_field_masks(const SectionPlan& plan, uint32_t word, uint64_t in_stretch,
                                                          WordFieldMasks& masks)
{
    uint64_t set = 0;
    for (size_t f = 0; f < plan.column_count; ++f) {
        uint64_t bits = chosen_in_word(plan, f, word, in_stretch);
        set |= bits;
        const uint32_t field_bit = 1u << plan.field_of[f];
        for (; bits != 0; bits &= bits - 1)
            masks[std::countr_zero(bits)] |= field_bit;
    }
    return set;
}

// The same in eight 32-bit lanes, every object's mask of the word written
// whole (those of the objects with no chosen entry clear, as the walk
// leaves them): each gathered field's chosen word is spread over the
// objects' lanes, a compare per eight objects, where the walk above takes
// a store per chosen entry. That pays where the word holds at least
// kLeastLaneEntries chosen entries a gathered field (a packet's words most
// often hold a hundred or so of three or four fields). A sparser word,
// and every word of a section of more than kMostLaneFields gathered
// fields (where even the counting costs more than the lanes save), is
// left to the walk above. Returns whether the lanes wrote the masks. Only
// where the lanes run, in a function compiled for AVX2.
constexpr size_t kMaskGroups = kRowSectionWriterWordBits / EightLanes::kCount;
constexpr int32_t kLeastLaneEntries = 8;
constexpr uint32_t kMostLaneFields = 8;
[[gnu::always_inline]] inline bool gather_field_masks_in_lanes(const SectionPlan& plan, uint32_t word,
                                                               uint64_t in_stretch, uint64_t& set,
                                                               WordFieldMasks& masks)
{
    using U = EightLanes::U;
    constexpr size_t kGroupsPerHalf = kMaskGroups / 2;
    constexpr uint32_t kHalfBits = 32;
    if (plan.column_count > kMostLaneFields)
        return false;
    uint64_t words[kMostLaneFields];
    int32_t entries = 0;
    for (size_t f = 0; f < plan.column_count; ++f) {
        words[f] = chosen_in_word(plan, f, word, in_stretch);
        entries += std::popcount(words[f]);
    }
    if (entries < kLeastLaneEntries * static_cast<int32_t>(plan.column_count))
        return false;
    // The bit of each lane's object within its half of the word, per group of a half.
    constexpr U kLaneBits[kGroupsPerHalf] = {
        U{1u << 0, 1u << 1, 1u << 2, 1u << 3, 1u << 4, 1u << 5, 1u << 6, 1u << 7},
        U{1u << 8, 1u << 9, 1u << 10, 1u << 11, 1u << 12, 1u << 13, 1u << 14, 1u << 15},
        U{1u << 16, 1u << 17, 1u << 18, 1u << 19, 1u << 20, 1u << 21, 1u << 22, 1u << 23},
        U{1u << 24, 1u << 25, 1u << 26, 1u << 27, 1u << 28, 1u << 29, 1u << 30, 1u << 31},
    };
    U groups[kMaskGroups] = {};
    for (size_t f = 0; f < plan.column_count; ++f) {
        const uint64_t bits = words[f];
        set |= bits;
        const U field_bit = U{} + (1u << plan.field_of[f]);
        const U low = U{} + static_cast<uint32_t>(bits);
        const U high = U{} + static_cast<uint32_t>(bits >> kHalfBits);
#pragma GCC unroll 4
        for (size_t g = 0; g < kGroupsPerHalf; ++g) {
            groups[g] |= reinterpret_cast<U>((low & kLaneBits[g]) == kLaneBits[g]) & field_bit;
            groups[g + kGroupsPerHalf] |= reinterpret_cast<U>((high & kLaneBits[g]) == kLaneBits[g]) & field_bit;
        }
    }
    std::memcpy(masks, groups, sizeof(groups));
    return true;
}

// The entries one at a time, compiled once for each instruction set below
// (the field masks gathered in lanes where kLaneMasks) and for sections
// whose values fit a piece with any tabled delta (kShortValues) or not.
// The plan is the function's own, which the stores of the writing cannot
// change (a caller's the compiler would reload after each store).
template <bool kLaneMasks, bool kShortValues>
[[gnu::always_inline]] inline SectionStop write_entries(const RowSection& section, int32_t cursor,
                                                        wire::BitStream& body)
{
    const SectionPlan plan = make_section_plan(section, cursor);
    uint32_t previous = kNoPreviousIndex;
    // Room for every entry up to the limit and the one that passes it.
    WordAppender out(body, std::max(kSectionBitLimit - body.length_bits(), 0) + kMostEntryBits);
    const uint8_t* const full_at = out.mark_whole_bytes(kSectionBitLimit + 1);
    // An object begun before this cannot reach full_at, whatever it writes:
    // its entries go without a check each.
    const uint8_t* const roomy_until = full_at - kMostObjectBytes;
    SectionStop stop;
    // Per object of the word, the numbers of its chosen fields as bits, all
    // clear between words: each object's mask is cleared as it is taken,
    // and the lanes, which write every mask of the word, leave those of the
    // objects with no chosen entry clear.
    alignas(32) WordFieldMasks field_masks = {};
    for (; stop.stretch < std::size(plan.stretches); ++stop.stretch) {
        const uint32_t from = plan.stretches[stop.stretch][0];
        const uint32_t to = plan.stretches[stop.stretch][1];
        for (uint32_t word = from / kRowSectionWriterWordBits; word * kRowSectionWriterWordBits < to; ++word) {
            const uint64_t in_stretch = stretch_word_mask(word, from, to);
            uint64_t set = 0;
            bool in_lanes = false;
            if constexpr (kLaneMasks)
                in_lanes = gather_field_masks_in_lanes(plan, word, in_stretch, set, field_masks);
            if (!in_lanes)
                set = gather_field_masks(plan, word, in_stretch, field_masks);
            // The objects with a chosen entry, each written field after
            // field: the entries in index order.
            for (; set != 0; set &= set - 1) {
                const uint32_t bit = static_cast<uint32_t>(std::countr_zero(set));
                uint32_t mask = field_masks[bit];
                field_masks[bit] = 0;
                const uint32_t object = word * kRowSectionWriterWordBits + bit;
                const uint32_t first_index = object * plan.fields;
                const auto write_next = [&]() __attribute__((always_inline))
                {
                    const uint32_t field = static_cast<uint32_t>(__builtin_ctz(mask));  // mask is not 0
                    mask &= mask - 1;
                    const uint32_t index = first_index + field;
                    append_entry<kShortValues>(out, index - previous, plan.values_of[field][object]);
                    previous = index;
                    return field;
                };
                if (!out.reached(roomy_until)) [[likely]] {
                    do {
                        write_next();
                    } while (mask != 0);
                    continue;
                }
                do {
                    const uint32_t field = write_next();
                    if (out.reached(full_at)) [[unlikely]] {
                        stop.full = true;
                        stop.object = object;
                        stop.field = field;
                        out.flush();
                        return stop;
                    }
                } while (mask != 0);
            }
        }
    }
    out.flush();
    return stop;
}

SectionStop write_entries_portably(const RowSection& section, int32_t cursor, wire::BitStream& body)
{
    return values_fit_a_piece(section) ? write_entries<false, true>(section, cursor, body)
                                       : write_entries<false, false>(section, cursor, body);
}

#if defined(__x86_64__)
[[gnu::target("avx2,bmi,bmi2")]] SectionStop write_entries_with_bit_steps(const RowSection& section, int32_t cursor,
                                                                          wire::BitStream& body)
{
    return values_fit_a_piece(section) ? write_entries<true, true>(section, cursor, body)
                                       : write_entries<true, false>(section, cursor, body);
}
#endif

// Clears the bits from to before to of a set.
void clear_bits(uint64_t* words, uint32_t from, uint32_t to)
{
    if (from >= to)
        return;
    const uint32_t first = from / kRowSectionWriterWordBits;
    const uint32_t last = (to - 1) / kRowSectionWriterWordBits;
    const uint64_t head = ~uint64_t{0} << (from % kRowSectionWriterWordBits);  // from on, in the first word
    const uint64_t tail = ~uint64_t{0} >> (kRowSectionWriterWordBits - 1 -
                                           (to - 1) % kRowSectionWriterWordBits);  // up to to - 1, in the last
    if (first == last) {
        words[first] &= ~(head & tail);
        return;
    }
    words[first] &= ~head;
    std::fill(words + first + 1, words + last, uint64_t{0});
    words[last] &= ~tail;
}

// The chosen entries of the column's objects from to before to.
void drop_chosen(const RankedColumn& column, uint32_t from, uint32_t to)
{
    clear_bits(column.chosen, from, std::min(to, static_cast<uint32_t>(column.objects)));
}

// The chosen entries after the last one written, in writing order, were
// not written: the chosen sets drop them, and then hold just what the
// section carries. Nor were those of an object the row holds only in part.
void drop_unwritten(const RowSection& section, uint32_t start, const SectionStop& stop)
{
    const RankedColumn* const columns = section.columns;
    const size_t column_count = std::min(section.column_count, static_cast<size_t>(kMostSectionFields));
    const uint32_t objects = static_cast<uint32_t>(section.objects);
    if (stop.full) {
        const uint32_t last = stop.object;
        for (size_t f = 0; f < column_count; ++f) {
            if (columns[f].first_order - section.row_base > stop.field)
                drop_chosen(columns[f], last, last + 1);
            if (stop.stretch == 0) {
                drop_chosen(columns[f], last + 1, objects);
                drop_chosen(columns[f], 0, start);
            } else {
                drop_chosen(columns[f], last + 1, start);
            }
        }
    }
    for (size_t f = 0; f < column_count; ++f)
        drop_chosen(columns[f], objects, ~uint32_t{0});
}

}  // namespace

SectionSteps widest_section_steps()
{
#if defined(__x86_64__)
    static const bool bit_steps = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    if (section_lanes_supported())
        return SectionSteps::lanes;
    return bit_steps && eight_lanes_supported() ? SectionSteps::bit_steps : SectionSteps::portable;
#else
    return SectionSteps::portable;
#endif
}

int32_t write_row_section(const RowSection& section, int32_t cursor, wire::BitStream& body)
{
    return write_row_section(section, cursor, body, widest_section_steps());
}

int32_t write_row_section(const RowSection& section, int32_t cursor, wire::BitStream& body, SectionSteps steps)
{
    SectionStop stop;
    switch (steps) {
#if defined(__x86_64__)
    case SectionSteps::lanes:
        stop = write_entries_in_lanes(section, cursor, body);
        break;
    case SectionSteps::bit_steps:
        stop = write_entries_with_bit_steps(section, cursor, body);
        break;
#else
    case SectionSteps::lanes:
    case SectionSteps::bit_steps:  // only the portable steps elsewhere
#endif
    case SectionSteps::portable:
        stop = write_entries_portably(section, cursor, body);
        break;
    }
    const uint32_t start = section_start(section, cursor);
    drop_unwritten(section, start, stop);
    return static_cast<int32_t>(stop.full ? stop.object : start);
}

}  // namespace zyn::network
