#pragma once
// The module's game variables: named text values from game_variables.txt
// that the UI layout, the loading window and some engine features read,
// each converting the text itself. The default module's file is read first
// and the running module's on top, so the module's values win.

#include <cstdint>

#include "core/files/key_value_text.h"
#include "core/text/engine_string.h"

namespace zyn::config {

// The one dictionary of game variables (key order: bytes, unsigned). A
// file is read into it with core::load_key_value_text.
core::KeyValueMap& game_variables();

// Whether the key exists (keys compare byte by byte).
[[nodiscard]] bool has_game_variable(const char* key);
// The key's value text, which the caller parses; null when the key is missing.
[[nodiscard]] const core::EngineString* find_game_variable(const char* key);
// The value read as a decimal integer (strtol, held to the int32 range); 0
// when the key is missing.
[[nodiscard]] int32_t get_game_variable_int(const char* key);
// The value text; empty when the key is missing.
[[nodiscard]] core::EngineString get_game_variable_string(const char* key);

// The value read as base 16 (strtoul, "0x" allowed); 0 when the key is missing.
uint32_t get_game_variable_hex(const char* key);
// The value read as a float (strtod, narrowed); the default when missing.
float get_game_variable_float(const char* key, float default_value);

// Empties the game variables and reads the default module's and the current
// module's game_variables.txt; then, when [General] bLoadModuleIniOptions is
// set, parses the player's module_config.ini into module_settings() and sets [Battle] vStickItemToLeftHandOffset there
// from the musket_left_hand_{x,y,z}_dif variables.
void load_game_variables();

}  // namespace zyn::config
