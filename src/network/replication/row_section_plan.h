#pragma once
// What the writers of a row's section share: the section taken apart once
// (each gathered field's chosen set, number and values, held in locals the
// writing's stores cannot change), the words of objects it walks, and where
// a section that filled stopped. Only the section writers include this.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "network/replication/row_section_writer.h"

namespace zyn::network {

constexpr uint32_t kSectionWordObjects = 64;        // objects a chosen word covers
constexpr uint32_t kNoPreviousIndex = 0xFFFFFFFFu;  // "-1": the first delta is the index + 1
// The widest entry: the nibble varint of a 32-bit delta and the widest value.
constexpr int32_t kMostDeltaBits = 40;
constexpr int32_t kMostEntryBits = kMostDeltaBits + EncodedValue::kMostBits;
// Past the limit is a length of at least a whole number of bytes.
static_assert((kSectionBitLimit + 1) % 8 == 0);

struct SectionPlan {
    const uint64_t* chosen[kMostSectionFields];  // per gathered field, in field order
    uint32_t field_of[kMostSectionFields];       // its number, below fields
    uint32_t words_of[kMostSectionFields];       // the words its chosen set has
    // By field number: the field's values, object after object (only the
    // gathered fields' are set).
    const EncodedValue* values_of[kMostSectionFields];
    const EncodedValue* values = nullptr;  // the row's, values[field * room + object]
    uint32_t room = 0;
    uint32_t column_count = 0;
    uint32_t fields = 1;
    uint32_t objects = 1;
    uint32_t start = 0;  // the cursor's object: the first stretch begins there
    // The walk's two stretches of objects, from before to: the cursor's
    // object to the row's end, then the row's start to the cursor.
    uint32_t stretches[2][2] = {};
};

// Where the writing stopped: at the end of both stretches, or after the
// entry that took the packet past the limit (full), of that object and
// field, in that stretch.
struct SectionStop {
    bool full = false;
    uint32_t object = 0;
    uint32_t field = 0;
    size_t stretch = 0;
};

// The object the walk begins at: the cursor, within the row.
[[nodiscard]] inline uint32_t section_start(const RowSection& section, int32_t cursor)
{
    return static_cast<uint32_t>(std::clamp(cursor, 0, section.objects - 1));
}

// The section taken apart for its writing.
[[nodiscard]] inline SectionPlan make_section_plan(const RowSection& section, int32_t cursor)
{
    SectionPlan plan;
    plan.values = section.values;
    plan.room = static_cast<uint32_t>(section.room);
    plan.column_count = static_cast<uint32_t>(std::min(section.column_count, static_cast<size_t>(kMostSectionFields)));
    plan.fields = static_cast<uint32_t>(section.fields);
    plan.objects = static_cast<uint32_t>(section.objects);
    plan.start = section_start(section, cursor);
    for (uint32_t f = 0; f < plan.column_count; ++f) {
        const RankedColumn& column = section.columns[f];
        plan.chosen[f] = column.chosen;
        plan.field_of[f] = column.first_order - section.row_base;
        plan.words_of[f] = static_cast<uint32_t>((column.objects + kSectionWordObjects - 1) / kSectionWordObjects);
        plan.values_of[plan.field_of[f]] = section.values + plan.field_of[f] * section.room;
    }
    plan.stretches[0][0] = plan.start;
    plan.stretches[0][1] = plan.objects;
    plan.stretches[1][0] = 0;
    plan.stretches[1][1] = plan.start;
    return plan;
}

// The objects of the word that lie in the stretch, a bit each.
[[nodiscard]] inline uint64_t stretch_word_mask(uint32_t word, uint32_t from, uint32_t to)
{
    uint64_t in_stretch = ~uint64_t{0};
    if (word == from / kSectionWordObjects)
        in_stretch &= ~uint64_t{0} << (from % kSectionWordObjects);
    if ((word + 1) * kSectionWordObjects > to)
        in_stretch &= (uint64_t{1} << (to % kSectionWordObjects)) - 1;
    return in_stretch;
}

// The gathered field's chosen objects of the word within the stretch.
[[nodiscard]] inline uint64_t chosen_in_word(const SectionPlan& plan, size_t f, uint32_t word, uint64_t in_stretch)
{
    return word < plan.words_of[f] ? plan.chosen[f][word] & in_stretch : 0;
}

}  // namespace zyn::network
