#pragma once
// The module.ini option keys that map one to one onto a configuration key:
// the value is converted by its kind and written into module_settings under
// that section and key. Keys with a rule of their own are handled in
// windows/loading/module_ini.cpp.

#include <cstdint>

namespace zyn::windows {

enum class ModuleIniOptionKind : uint8_t { Float, Int, Bool, String };

struct ModuleIniOption {
    const char* ini_key;     // as written in module.ini, case-sensitive
    const char* section;     // configuration section
    const char* config_key;  // configuration key
    ModuleIniOptionKind kind;
};

// The option with this key, or null.
const ModuleIniOption* find_module_ini_option(const char* ini_key);
// The whole table, for tests.
const ModuleIniOption* module_ini_options(int32_t& count);

}  // namespace zyn::windows
