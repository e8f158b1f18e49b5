#pragma once
// StringSlots: the sixteen (value, text) entries a troop, faction, quest,
// info page or party keeps for the string-slot operations, saved with its
// owner.
//
// Savegame form, 16 times: string (i32 byte count, bytes), i32 value, then
// the two trailing values (i32 tail, bool flag). Every entry carries a copy
// of the trailing values; reading keeps the last copy.

#include <array>
#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::core {
class FileStreamBase;
}

namespace zyn::campaign {

class StringSlots {
public:
    static constexpr int32_t kCount = 16;

    void write(core::FileStreamBase& stream) const;
    void read(core::FileStreamBase& stream);

    std::array<int32_t, kCount> values{};
    std::array<core::EngineString, kCount> strings;
    int32_t tail = 0;
    bool flag = false;
};

}  // namespace zyn::campaign
