#pragma once
// What the save and load window knows of one save slot: read from the
// header of the slot's savegame file alone, with the reasons the file
// cannot be loaded.

#include <array>
#include <cstdint>

#include "core/text/engine_string.h"
#include "core/user/user_files.h"

namespace zyn::windows {

inline constexpr int32_t kSaveSlots = core::kSaveSlotCount;

struct SaveSlotInfo {
    core::EngineString save_name;
    core::EngineString date_text;
    int32_t exists = 0;  // 1: the slot's file could be opened
    int32_t version = 0;
    int32_t module_version = 0;
    bool wrong_type = false;     // not a savegame: another magic, or the header ran short
    bool wrong_version = false;  // a savegame version outside 802..1174
    bool old_module = false;     // older than the module's compatible savegame version

    [[nodiscard]] bool can_load() const { return exists != 0 && !wrong_type && !wrong_version && !old_module; }
    // The first reason that applies, as the panel shows it; null for a loadable file.
    [[nodiscard]] const char* error_text() const;
};

// "ui_day_datedisplay" of the game's language with the day (from 1), the
// hour and the two digits of the minute of a campaign time in hours.
[[nodiscard]] core::EngineString format_campaign_date(float hours);

// The slot's header from the file at the path; `exists` stays 0 when the
// file cannot be opened.
[[nodiscard]] SaveSlotInfo read_save_slot_file(const core::EngineString& path, int32_t compatible_module_version);
[[nodiscard]] std::array<SaveSlotInfo, kSaveSlots> read_save_slots(int32_t compatible_module_version);

}  // namespace zyn::windows
