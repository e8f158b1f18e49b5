#pragma once
// The savegame file's header, read by the save and load windows to list
// the slots, followed directly by the Game's state block (game_savegame.cpp).
//
// Header on disk, little-endian, no padding:
//   offset 0   u32     magic "QSVR" (0x52565351)
//   offset 4   i32     savegame version, 1174 when written
//   offset 8   i32     the module's version (module.ini `module_version`, 0 absent)
//   offset 12  string  save name (i32 byte length L, then L bytes)
//   ...        string  player name
//   ...        i32     player level
//   ...        f32     campaign hours since the start of the campaign

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::core {
class FileStreamBase;
}

namespace zyn::campaign {

constexpr uint32_t kSaveGameMagic = 0x52565351u;  // "QSVR" as a little-endian u32
constexpr int32_t kSaveGameVersion = 1174;        // what a save writes today
constexpr int32_t kOldestSaveGameVersion = 802;   // the lists accept 802..1174
// Files up to this version hold no battle settings after the Game's seed.
constexpr int32_t kLastVersionWithoutBattleSettings = 1136;

struct SaveGameHeader {
    core::EngineString save_name;
    core::EngineString player_name;
    int32_t player_level = 0;
    float campaign_hours = 0.0f;
    // Filled by the reader; the writer always writes today's version and the
    // module's version it is handed.
    uint32_t magic = kSaveGameMagic;
    int32_t version = kSaveGameVersion;
    int32_t module_version = 0;

    void write(core::FileStreamBase& writer) const;
    // Fills the record; a short stream shows in the reader's state.
    bool read(core::FileStreamBase& reader);
    // The magic matches and the version lies in 802..1174.
    [[nodiscard]] bool is_valid() const;
};

}  // namespace zyn::campaign
