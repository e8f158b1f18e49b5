#pragma once
// The writing of one row's section of a server packet: the entries a
// packet build chose, each as its index delta (a nibble varint, from the
// entry written before it) and its encoded value, walked round-robin from
// the client's cursor: the chosen entries from the cursor's object on, then
// those before it, each object's field after field. The section stops after
// the entry that takes the packet past kSectionBitLimit, and the cursor then
// stays at that entry's object.

#include <cstddef>
#include <cstdint>

#include "network/replication/replication.h"
#include "network/replication/replication_choice.h"

namespace zyn::wire {
class BitStream;
}

namespace zyn::network {

constexpr int32_t kSectionBitLimit = 10799;  // a section stops once the packet passes this
// A section's objects carry their chosen fields in a 32-bit mask.
constexpr int32_t kMostSectionFields = 32;

struct RowSection {
    // The row's encoded values field after field: the value of an object's
    // field at values[field * room + object].
    const EncodedValue* values = nullptr;
    size_t room = 0;      // objects a field has room for, at least objects
    int32_t fields = 1;   // per object, 1 to kMostSectionFields
    int32_t objects = 0;  // whole objects the row holds, at least 1
    // The row's gathered fields in field order (at most fields of them),
    // each with its chosen set; a field's number is its first order past
    // row_base.
    const RankedColumn* columns = nullptr;
    size_t column_count = 0;
    uint32_t row_base = 0;
    // No value takes more bits (widest_encoding of the row); the values'
    // own counts are what the writing writes.
    int32_t most_value_bits = EncodedValue::kMostBits;
};

// The instructions a section is written with: the portable ones; with the
// processor's bit instructions (BMI1 and BMI2: shifts by any register, the
// lowest set bit cleared in one step) and AVX2, whose eight lanes gather
// the objects' chosen fields; or in AVX-512 lanes, eight entries at a time
// (with VBMI, VBMI2, GFNI and CD). Each only where the processor has it.
enum class SectionSteps : uint8_t { portable, bit_steps, lanes };
// The widest this processor has (asked once) under the lane ceiling.
[[nodiscard]] SectionSteps widest_section_steps();

// Appends the section's entries to the body and returns the cursor it
// leaves (the given one clamped to the row's objects unless the section
// filled). The chosen sets then hold just what the section carries: the
// chosen entries it did not reach, and those of an object the row holds
// only in part, are dropped. The closing delta is the caller's.
// Written with the widest steps, or those given (only where supported).
[[nodiscard]] int32_t write_row_section(const RowSection& section, int32_t cursor, wire::BitStream& body);
[[nodiscard]] int32_t write_row_section(const RowSection& section, int32_t cursor, wire::BitStream& body,
                                        SectionSteps steps);

}  // namespace zyn::network
