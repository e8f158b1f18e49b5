// A packet build writes hundreds of entries a section, most objects with one
// or two chosen fields out of the many gathered. So each 64 objects' chosen
// words are turned, once, into a mask of chosen fields per object, and the
// writing walks the objects and their fields by their set bits instead of
// testing every gathered field of every object.

#include "network/row_section_writer.h"

#include <algorithm>
#include <bit>

#include "network/word_appender.h"
#include "wire/bit_stream.h"

namespace zyn::network {
namespace {

constexpr uint32_t kWordBits = 64;
constexpr uint32_t kNoPreviousIndex = 0xFFFFFFFFu;  // "-1": the first delta is the index + 1
// The widest entry: the nibble varint of a 32-bit delta and the widest value.
constexpr int32_t kMostDeltaBits = 40;
constexpr int32_t kMostEntryBits = kMostDeltaBits + EncodedValue::kMostBits;
// The most bytes the appender moves on over one object's entries, its
// pending bits (below a byte) included.
constexpr int32_t kMostObjectBytes = (kMostSectionFields * kMostEntryBits + 7) / 8 + 1;
static_assert(kMostObjectBytes < (kSectionBitLimit + 1) / 8);

// One entry: its index delta and its value, joined into a single append
// where they fit one piece (the same bits as writing the two one after the
// other).
inline void append_entry(WordAppender& out, uint32_t delta, EncodedValue value)
{
    const wire::NibbleVarintBits index = index_delta_bits(delta);
    const int32_t count = value.count();
    if (index.count + count <= WordAppender::kMostPieceBits) [[likely]] {
        out.append_clean(index.bits | (value.bits() << index.count), index.count + count);
        return;
    }
    out.append_clean(index.bits, index.count);
    out.append_clean(value.bits(), count);
}

// Clears the bits from to before to of a set.
void clear_bits(uint64_t* words, uint32_t from, uint32_t to)
{
    if (from >= to) return;
    const uint32_t first = from / kWordBits;
    const uint32_t last = (to - 1) / kWordBits;
    const uint64_t head = ~uint64_t{0} << (from % kWordBits);              // from on, in the first word
    const uint64_t tail = ~uint64_t{0} >> (kWordBits - 1 - (to - 1) % kWordBits);  // up to to - 1, in the last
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

}  // namespace

int32_t write_row_section(const RowSection& section, int32_t cursor_in, wire::BitStream& body)
{
    const uint32_t objects = static_cast<uint32_t>(section.objects);
    const uint32_t fields = static_cast<uint32_t>(section.fields);
    const size_t column_count = std::min(section.column_count, static_cast<size_t>(kMostSectionFields));
    const uint32_t start = static_cast<uint32_t>(std::clamp(cursor_in, 0, section.objects - 1));
    uint32_t cursor = start;

    // The fields' chosen sets and numbers in locals, which the stores of the
    // writing cannot change.
    const uint64_t* chosen[kMostSectionFields];
    uint32_t field_of[kMostSectionFields];
    uint32_t words_of[kMostSectionFields];
    const EncodedValue* values_of[kMostSectionFields];  // by field number: the field's values, object after object
    for (size_t f = 0; f < column_count; ++f) {
        const RankedColumn& column = section.columns[f];
        chosen[f] = column.chosen;
        field_of[f] = column.first_order - section.row_base;
        words_of[f] = static_cast<uint32_t>((column.objects + kWordBits - 1) / kWordBits);
        values_of[field_of[f]] = section.values + field_of[f] * section.room;
    }

    const uint32_t stretches[2][2] = {{start, objects}, {0, start}};
    uint32_t previous = kNoPreviousIndex;
    // Room for every entry up to the limit and the one that passes it.
    WordAppender out(body, std::max(kSectionBitLimit - body.length_bits(), 0) + kMostEntryBits);
    // Past the limit is a length of at least a whole number of bytes.
    static_assert((kSectionBitLimit + 1) % 8 == 0);
    const uint8_t* const full_at = out.mark_whole_bytes(kSectionBitLimit + 1);
    // An object begun before this cannot reach full_at, whatever it writes:
    // its entries go without a check each.
    const uint8_t* const roomy_until = full_at - kMostObjectBytes;
    bool section_full = false;
    size_t last_stretch = 0;  // where the section stopped, when it filled:
    uint32_t last_field = 0;  // the stretch and the field of the last entry written
    // Per object of the word, the numbers of its chosen fields as bits: kept
    // all clear between words, each walked object's mask cleared as it is
    // taken.
    uint32_t field_masks[kWordBits] = {};
    for (const auto& [from, to] : stretches) {
        for (uint32_t word = from / kWordBits; word * kWordBits < to && !section_full; ++word) {
            uint64_t in_stretch = ~uint64_t{0};
            if (word == from / kWordBits) in_stretch &= ~uint64_t{0} << (from % kWordBits);
            if ((word + 1) * kWordBits > to) in_stretch &= (uint64_t{1} << (to % kWordBits)) - 1;
            uint64_t set = 0;
            for (size_t f = 0; f < column_count; ++f) {
                uint64_t bits = word < words_of[f] ? chosen[f][word] & in_stretch : 0;
                set |= bits;
                const uint32_t field_bit = 1u << field_of[f];
                for (; bits != 0; bits &= bits - 1) field_masks[std::countr_zero(bits)] |= field_bit;
            }
            // The objects with a chosen entry, each written field after
            // field: the entries in index order.
            for (; set != 0; set &= set - 1) {
                const uint32_t bit = static_cast<uint32_t>(std::countr_zero(set));
                uint32_t mask = field_masks[bit];
                field_masks[bit] = 0;
                const uint32_t object = word * kWordBits + bit;
                const uint32_t first_index = object * fields;
                const auto write_next = [&] {
                    const uint32_t field = static_cast<uint32_t>(__builtin_ctz(mask));  // mask is not 0
                    mask &= mask - 1;
                    const uint32_t index = first_index + field;
                    append_entry(out, index - previous, values_of[field][object]);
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
                        cursor = object;
                        last_field = field;
                        section_full = true;
                        break;
                    }
                } while (mask != 0);
                if (section_full) break;
            }
        }
        if (section_full) break;
        ++last_stretch;
    }
    out.flush();

    // The chosen entries after the last one written, in writing order, were
    // not written: the chosen sets drop them, and then hold just what the
    // section carries.
    const RankedColumn* const columns = section.columns;
    if (section_full) {
        const uint32_t last = cursor;
        for (size_t f = 0; f < column_count; ++f) {
            if (field_of[f] > last_field) drop_chosen(columns[f], last, last + 1);
            if (last_stretch == 0) {
                drop_chosen(columns[f], last + 1, objects);
                drop_chosen(columns[f], 0, start);
            } else {
                drop_chosen(columns[f], last + 1, start);
            }
        }
    }
    // Nor were those of an object the row holds only in part.
    for (size_t f = 0; f < column_count; ++f) drop_chosen(columns[f], objects, ~uint32_t{0});
    return static_cast<int32_t>(cursor);
}

}  // namespace zyn::network
