#pragma once
// A list of module records in the savegame: an i32 count, then each
// record's part through its own field order. The module fixes the count: a
// file that stores more records than the module has is a load error: the
// list is refused, as the savegame's other record lists are.

#include <cstdint>
#include <vector>

#include "core/log/log.h"

namespace zyn::campaign {

// `transfer_record(io, record, stored)` moves one record and answers false
// when it is refused; `stored` is the count the file holds. `kind` names
// the records in the load error ("quests", "factions", ...). False for a
// negative count, a refused record or a reader's stream that ran short.
template <class Io, class Record, class Transfer>
[[nodiscard]] bool transfer_record_list(Io& io, std::vector<Record>& records, const char* kind,
                                        Transfer transfer_record)
{
    const int32_t count = static_cast<int32_t>(records.size());
    int32_t stored = count;
    io.i32(stored);
    if (Io::kReading) {
        if (!io.is_ok() || stored < 0)
            return false;
        if (stored > count) {
            core::log_warning("Load error: Number of %s in file: %d, exceeds %d", kind, stored, count);
            return false;
        }
    }
    for (int32_t i = 0; i < stored; ++i) {
        if (!transfer_record(io, records[static_cast<size_t>(i)], stored))
            return false;
        if (Io::kReading && !io.is_ok())
            return false;
    }
    return true;
}

}  // namespace zyn::campaign
