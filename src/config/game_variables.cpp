/*
 * Keeps one dictionary of text variables, rebuilt from scratch by load_game_variables, and serves
 * lookups that convert the text anew on each call. Loading also carries three of the variables
 * over into the module settings store. The dictionary has no lock of its own.
 */
#include "config/game_variables.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/application_settings.h"
#include "config/config_store.h"
#include "config/config_values.h"
#include "config/module_settings.h"
#include "core/files/current_module.h"
#include "core/user/user_paths.h"

namespace zyn::config {

namespace {

// The default module: every module's game variables start from its file.
constexpr const char* kDefaultModuleName = "Vorland";

}  // namespace

core::KeyValueMap& game_variables()
{
    // Built at the first call, so code running during static initialisation can already use it.
    static core::KeyValueMap variables;
    return variables;
}

bool has_game_variable(const char* key) { return find_game_variable(key) != nullptr; }

// The key must not be null. The result points into the map, so it must not be kept across
// load_game_variables, which clears the map.
const core::EngineString* find_game_variable(const char* key)
{
    const core::KeyValueMap& variables = game_variables();
    const auto found = variables.find(std::string_view(key));
    return found != variables.end() ? &found->second : nullptr;
}

uint32_t get_game_variable_hex(const char* key)
{
    const core::EngineString* value = find_game_variable(key);
    // Reading stops at the first byte that is no hex digit; of a wider number the low 32 bits
    // remain.
    return value != nullptr ? static_cast<uint32_t>(std::strtoul(value->c_str(), nullptr, 16)) : 0;
}

float get_game_variable_float(const char* key, float default_value)
{
    const core::EngineString* value = find_game_variable(key);
    return value != nullptr ? value->to_float() : default_value;
}

int32_t get_game_variable_int(const char* key)
{
    const core::EngineString* value = find_game_variable(key);
    if (value == nullptr)
        return 0;
    // long is 64-bit here: a module's out-of-range number stops at the int32 ends.
    const long parsed = std::strtol(value->c_str(), nullptr, 10);
    // For example, "3000000000" gives 2147483647.
    return static_cast<int32_t>(std::clamp<long>(parsed, INT32_MIN, INT32_MAX));
}

core::EngineString get_game_variable_string(const char* key)
{
    const core::EngineString* value = find_game_variable(key);
    return value != nullptr ? *value : core::EngineString();
}

void load_game_variables()
{
    core::KeyValueMap& variables = game_variables();
    const core::ModuleSelection& module = core::module_selection();
    // Without this, keys that only the previous module defined would remain.
    variables.clear();
    // Read before the module's own file, which can then override it. When the default module is
    // the current one, only the second read takes place. A failed read is not reported.
    if (!module.current_module_name.equals_cstr(kDefaultModuleName))
        (void)core::load_key_value_text(core::EngineString("Modules\\Vorland\\game_variables.txt"), variables);
    (void)core::load_key_value_text(module.module_path.concat_cstr("game_variables.txt"), variables);

    if (!settings::general.bLoadModuleIniOptions)
        return;
    ConfigStore& settings = module_settings();
    (void)settings.parse_file(core::get_module_documents_path(core::EngineString("module_config.ini")));
    // Set after the parse, so the variables win over an offset in module_config.ini. A missing
    // variable counts as 0.
    const core::Vec3 offset{get_game_variable_float("musket_left_hand_x_dif", 0.0f),
                            get_game_variable_float("musket_left_hand_y_dif", 0.0f),
                            get_game_variable_float("musket_left_hand_z_dif", 0.0f)};
    config_set_vec3(settings, "Battle", "vStickItemToLeftHandOffset", offset);
}

}  // namespace zyn::config
