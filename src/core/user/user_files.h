#pragma once
// Names of the files the player makes: the nine save slots of the current
// module and the numbered screenshots.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::core {

constexpr int32_t kSaveSlotCount = 9;

// "sg<tens><units>.sav" of the slot in the module's Savegames folder.
EngineString get_savegame_path(int32_t slot);
// The first slot of 0..8 whose file does not open for reading; -1 when all do.
int32_t find_free_savegame_slot();

// The file extension of a screenshot format: "jpg", "png", "bmp", "tga" for
// 0..3; null for any other.
const char* get_screenshot_extension(int32_t format);
// Advances the game context's screenshot counter until "tv<n>.<extension>"
// names no existing file in the module's screenshot folder and returns that
// path; empty (counter unchanged) for an unknown format.
EngineString find_next_screenshot_path(int32_t format);

}  // namespace zyn::core
