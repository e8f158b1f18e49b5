#pragma once
// One owner kind of the slot operations' tables: its four opcodes, an id
// of a live record and an id of none, the bad id's report (null: refused
// in silence) and what a write of kWideSlotValue reads back as.

#include <cstdint>

namespace zyn::operations {

constexpr int64_t kWideSlotValue = 0x100000001;

struct SlotOwnerCase {
    const char* name;
    uint32_t set;
    uint32_t store;
    uint32_t equals;
    uint32_t at_least;
    int32_t good;
    int32_t bad;
    const char* report;
    int64_t wide_reads = kWideSlotValue;
};

}  // namespace zyn::operations
