#pragma once
// StringSlots: the sixteen (value, text) entries a troop, faction, quest,
// info page or party keeps, saved with its owner: the record's notes, which
// scripts write and the notes window reads. Each entry is a note's text and
// its stamp (below 0: no age is shown); the trailing value is the tableau
// shown with the notes (-1 none) and the flag lists the record in the notes
// window.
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

namespace zyn::script {

class StringSlots {
public:
    static constexpr int32_t kCount = 16;
    static constexpr int32_t kNoTableau = -1;

    StringSlots() = default;
    // Empty entries with this trailing value.
    explicit StringSlots(int32_t initial_tail) : tail(initial_tail) {}

    void write(core::FileStreamBase& stream) const;
    void read(core::FileStreamBase& stream);
    // The same form as one field of a record's field order (savegame_fields.h).
    template <class Io>
    void transfer(Io& io)
    {
        if constexpr (Io::kReading)
            read(io.stream());
        else
            write(io.stream());
    }

    std::array<int32_t, kCount> values{};
    std::array<core::EngineString, kCount> strings;
    int32_t tail = kNoTableau;
    bool flag = false;
};

}  // namespace zyn::script
