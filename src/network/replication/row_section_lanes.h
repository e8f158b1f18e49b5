#pragma once
// The entries of a row's section written in AVX-512 lanes, eight at a time:
// the same bits, the same stop, as the writing one entry at a time.

#include "network/replication/row_section_plan.h"

namespace zyn::wire {
class BitStream;
}

namespace zyn::network {

// Whether this processor has the lanes' instructions (AVX-512 F, BW, CD,
// VL, VBMI, VBMI2, GFNI, and BMI1/BMI2; asked once) and the lane ceiling
// allows the masked lanes.
[[nodiscard]] bool section_lanes_supported();

// Appends the entries of the section's stretches to the body, up to and with
// the one that takes the packet past kSectionBitLimit. Only where
// supported.
[[nodiscard]] SectionStop write_entries_in_lanes(const RowSection& section, int32_t cursor, wire::BitStream& body);

}  // namespace zyn::network
