#pragma once
// A record's script slot values in the savegame: an i32 count K, then K
// 8-byte values. Written and read through one field order (savegame_fields.h).

#include <cstdint>

#include "script/records/slot_array.h"

namespace zyn::campaign {

// False for a negative count or a stream that ran short; the values read
// so far stay. Values are taken one at a time, so a count that the file
// cannot hold ends at the stream's end instead of reserving its memory.
template <class Io>
[[nodiscard]] bool transfer_slot_values(Io& io, script::SlotArray& slots)
{
    int32_t count = Io::kReading ? 0 : slots.size();
    io.i32(count);
    if (Io::kReading) {
        slots.clear();
        if (count < 0 || !io.is_ok())
            return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        int64_t value = Io::kReading ? 0 : slots.get(i);
        io.i64(value);
        if (Io::kReading) {
            if (!io.is_ok())
                return false;
            slots.set(i, value);
        }
    }
    return true;
}

}  // namespace zyn::campaign
