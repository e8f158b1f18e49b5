/*
 * Turns the lines of module.ini into resource loads, version numbers and engine settings.
 * read_module_ini must fill the line list first; process_module_ini_line then applies the lines,
 * either one index per call from 0 upwards or all at once for a negative index. Each line is split
 * into key and value, and a key that is neither a resource nor a version goes through the option
 * table and then the keys with rules of their own. Reaching the last line triggers the end steps:
 * compatibility lines, the server description, saving and rereading the settings, and linking the
 * loaded resources.
 */
#include "windows/loading/module_ini.h"

#include "windows/loading/module_ini_options.h"
#include "config/application_settings.h"
#include "config/config_keys.h"
#include "config/config_store.h"
#include "config/config_text.h"
#include "config/config_values.h"
#include "config/module_settings.h"
#include "core/files/current_module.h"
#include "core/files/line_file_reader.h"
#include "core/log/log.h"
#include "core/user/user_paths.h"
#include "network/network_manager.h"
#include "resources/resource_manager.h"

namespace zyn::windows {

namespace {

constexpr const char* kCompatibilityFileName = "kaldrin_compatibility.ini";

std::string_view view(const core::EngineString& s) { return {s.c_str(), static_cast<size_t>(s.get_length())}; }

// A value below the range gives low and one above gives high, so 2.5 held to 1..2 becomes 2. NaN
// fails both comparisons and comes back unchanged.
float clamp_float(float value, float low, float high) { return value < low ? low : value > high ? high : value; }

// The pair keys: one half of a map vector, the whole pair written.
bool apply_map_vector_key(const core::EngineString& key, const core::EngineString& value, config::ConfigStore& store)
{
    struct PairKey {
        const char* x_key;
        const char* y_key;
        const char* config_key;
        core::Vec2 ModuleMapVectors::*vector;
    };
    // Each row ties two ini keys to one vector member, because the configuration stores both
    // halves under a single key.
    static const PairKey kPairs[] = {
        {"map_min_x", "map_min_y", "vMapCameraMinPosition", &ModuleMapVectors::camera_min},
        {"map_max_x", "map_max_y", "vMapCameraMaxPosition", &ModuleMapVectors::camera_max},
        {"map_sea_speed_x", "map_sea_speed_y", "vMapSeaSpeed", &ModuleMapVectors::sea_speed},
        {"map_river_speed_x", "map_river_speed_y", "vMapRiverSpeed", &ModuleMapVectors::river_speed},
    };
    for (const PairKey& pair : kPairs) {
        const bool is_x = key.equals_cstr(pair.x_key);
        if (!is_x && !key.equals_cstr(pair.y_key))
            continue;
        // The half not named by this line comes from the shared vector. From the defaults,
        // map_min_x = -200 writes (-200, -145), and a following map_min_y = -150 writes (-200,
        // -150).
        core::Vec2& vector = module_map_vectors().*pair.vector;
        (is_x ? vector.x : vector.y) = config::parse_config_float(view(value));
        config::config_set_vec2(store, "Campaign", pair.config_key, vector);
        return true;
    }
    return false;
}

// The table is asked first, so a key listed there never reaches the branches below. A key that
// nothing recognises is dropped without a message.
void apply_option(const core::EngineString& key, const core::EngineString& value, config::ConfigStore& store)
{
    const std::string_view text = view(value);
    // Booleans of options are their decimal value, so "true" gives false.
    auto option_bool = [&] { return config::parse_config_int(text) != 0; };
    if (const ModuleIniOption* option = find_module_ini_option(key.c_str())) {
        switch (option->kind) {
        case ModuleIniOptionKind::Float:
            config::config_set_float(store, option->section, option->config_key, config::parse_config_float(text));
            break;
        case ModuleIniOptionKind::Int:
            config::config_set_int(store, option->section, option->config_key, config::parse_config_int(text));
            break;
        case ModuleIniOptionKind::Bool:
            config::config_set_bool(store, option->section, option->config_key, option_bool());
            break;
        case ModuleIniOptionKind::String:
            config::config_set_string(store, option->section, option->config_key, value);
            break;
        }
        return;
    }
    if (key.equals_cstr("missile_damage_speed_power")) {
        config::config_set_float(store, "Battle", "fMissileDamageSpeedPower",
                                 clamp_float(config::parse_config_float(text), 1, 2));
    } else if (key.equals_cstr("melee_damage_speed_power")) {
        config::config_set_float(store, "Battle", "fMeleeDamageSpeedPower",
                                 clamp_float(config::parse_config_float(text), 1, 2));
    } else if (key.equals_cstr("mission_object_prune_time")) {
        // One ini value feeds three separate settings: shields, dropped items and missiles get the
        // same time.
        const float seconds = config::parse_config_float(text);
        config::config_set_float(store, "Battle", "fBrokenShieldPruneTime", seconds);
        config::config_set_float(store, "Battle", "fDroppedItemPruneTime", seconds);
        config::config_set_float(store, "Battle", "fMissileItemPruneTime", seconds);
    } else if (key.equals_cstr("disable_attack_while_jumping")) {
        const bool disabled = option_bool();
        config::config_set_bool(store, "Battle", "bNoAttackingWhileJumpingMelee", disabled);
        config::config_set_bool(store, "Battle", "bNoAttackingWhileJumpingThrowing", disabled);
        config::config_set_bool(store, "Battle", "bNoAttackingWhileJumpingRanged", disabled);
    } else if (key.equals_cstr("network_compatible")) {
        // The setting has the opposite sense of the ini key, so network_compatible = 1 stores
        // false and 0 stores true.
        config::config_set_bool(store, "Network", "bBreakKaldrinCompatibility", config::parse_config_int(text) == 0);
    } else {
        (void)apply_map_vector_key(key, value, store);
    }
}

// The flag is needed because an empty result alone can't tell a file that failed to open from one
// holding only comments and blank lines.
std::vector<core::EngineString> read_clean_lines(const core::EngineString& path, bool* opened)
{
    core::LineFileReader reader;
    *opened = reader.open(path);
    if (!*opened)
        return {};
    return clean_module_ini_lines(reader.read_lines());
}

}  // namespace

ModuleVersions& module_versions()
{
    static ModuleVersions versions;
    return versions;
}

ModuleMapVectors& module_map_vectors()
{
    static ModuleMapVectors vectors;
    return vectors;
}

std::vector<core::EngineString> clean_module_ini_lines(const std::vector<core::EngineString>& lines)
{
    std::vector<core::EngineString> cleaned;
    for (const core::EngineString& line : lines) {
        const int32_t hash = line.find_char('#', 0);
        // With "a = 1 # note" only "a = 1" is left after trimming. A '#' inside a value cuts it as
        // well, and a line starting with '#' ends up empty and is dropped, so list indices count
        // cleaned lines and not lines of the file.
        core::EngineString text = hash >= 0 ? line.substring(0, hash) : line;
        text.trim();
        if (!text.empty())
            cleaned.push_back(text);
    }
    return cleaned;
}

void split_module_ini_line(const core::EngineString& line, core::EngineString& key, core::EngineString& value)
{
    const int32_t equals = line.find_char('=', 0);
    if (equals < 0) {
        key = line;
        value.clear();
    } else {
        key = line.substring(0, equals);
        // Only the first '=' separates, so "a = b = c" gives the key "a" and the value "b = c".
        value = line.substring(equals + 1, line.get_length());
    }
    key.trim();
    value.trim();
}

void ModuleIni::read_module_ini()
{
    bool opened = false;
    // The file name is appended directly, so module_path has to end with its separator. A file
    // that can't be opened leaves an empty list, which still replaces the lines of an earlier
    // module.
    std::vector<core::EngineString> lines =
        read_clean_lines(core::module_selection().module_path.concat_cstr("module.ini"), &opened);
    module_ini_lines = std::move(lines);
}

void ModuleIni::apply_module_ini_line(int32_t index, bool from_compatibility_list)
{
    const std::vector<core::EngineString>& lines = from_compatibility_list ? compatibility_lines : module_ini_lines;
    // An index outside the chosen list is ignored, which lets process_module_ini_line pass on
    // index 0 even when the list is empty.
    if (index < 0 || static_cast<size_t>(index) >= lines.size())
        return;
    core::EngineString key;
    core::EngineString value;
    split_module_ini_line(lines[static_cast<size_t>(index)], key, value);
    ModuleVersions& versions = module_versions();
    const std::string_view text = view(value);

    // Both spellings take the same path here. The result of the load is discarded, so a failed
    // resource doesn't stop the lines after it.
    if (key.equals_cstr("load_resource") || key.equals_cstr("load_resource_nofast")) {
        core::log_message("Loading resource %s", value.c_str());
        (void)resources::resource_manager().load_resource_file(value, true, false);
    } else if (key.equals_cstr("load_mod_resource") || key.equals_cstr("load_module_resource")) {
        core::log_message("Loading module resource %s", value.c_str());
        (void)resources::resource_manager().load_resource_file(value, false, false);
    } else if (key.equals_cstr("compatible_with_kaldrin")) {
        versions.compatible_with_kaldrin = config::parse_config_bool(text);
    } else if (key.equals_cstr("module_version")) {
        versions.module_version = config::parse_config_int(text);
    } else if (key.equals_cstr("compatible_module_version")) {
        versions.compatible_module_version = config::parse_config_int(text);
    } else if (key.equals_cstr("compatible_savegame_module_version")) {
        versions.compatible_savegame_module_version = config::parse_config_int(text);
    } else if (key.equals_cstr("compatible_multiplayer_version_no")) {
        versions.compatible_multiplayer_version_no = config::parse_config_int(text);
    } else if (config::settings::general.bLoadModuleIniOptions) {
        apply_option(key, value, config::module_settings());
    }
}

void ModuleIni::process_module_ini_line(int32_t index)
{
    // Index 0 and a negative index both begin a pass, so the numbers of the previous module are
    // cleared before any line can set them.
    if (index <= 0) {
        ModuleVersions& versions = module_versions();
        versions.module_version = 0;
        versions.compatible_module_version = 0;
        versions.compatible_savegame_module_version = 0;
        versions.compatible_multiplayer_version_no = 1157;
    }
    const int32_t count = static_cast<int32_t>(module_ini_lines.size());
    if (index < 0) {
        for (int32_t i = 0; i < count; ++i)
            apply_module_ini_line(i, false);
    } else {
        apply_module_ini_line(index, false);
        // With three lines, indices 0 and 1 return here and index 2 carries on to the end steps.
        // An empty list has no last index, so only a negative index gets past this point.
        if (index != count - 1)
            return;
    }

    if (!module_versions().compatible_with_kaldrin) {
        core::log_message("Module is not compatible with Kaldrin, module will load all new compatibility resources.");
        bool opened = false;
        std::vector<core::EngineString> lines = read_clean_lines(core::EngineString(kCompatibilityFileName), &opened);
        if (opened) {
            core::log_message("Loading compatibility resources:");
            // The lines must be in the member before the loop, since apply_module_ini_line reads
            // them from there. They run after module.ini and through the same handler, so an
            // option set in both files takes the compatibility file's value.
            compatibility_lines = std::move(lines);
            for (int32_t i = 0; i < static_cast<int32_t>(compatibility_lines.size()); ++i)
                apply_module_ini_line(i, true);
        } else {
            core::log_message("Could not load compatibility resources!");
        }
    }
    // Servers describe themselves by the module and its versions, and the
    // server browser compares them with the running module's.
    network::ServerInfo& described = network::network_manager().server_description();
    described.module_name = core::module_selection().current_module_name;
    described.module_version = module_versions().compatible_module_version;
    described.multiplayer_version = module_versions().compatible_multiplayer_version_no;
    if (config::settings::general.bLoadModuleIniOptions) {
        const core::EngineString path = core::get_module_documents_path(core::EngineString("module_config.ini"));
        config::ConfigStore& store = config::module_settings();
        // The order matters: the store is written out before it is emptied, and emptied so that
        // the next module doesn't inherit these options. The settings then take effect by reading
        // the saved file.
        store.write_file(path);
        store.clear();
        config::read_config_keys(path);
    }
    // The module's resources are complete: meshes to materials, materials to
    // textures, colours to linear space, and the sorted index of mesh names.
    resources::ResourceManager& resources = resources::resource_manager();
    // This has to follow the compatibility lines, as they can load further meshes and materials
    // that need the same linking.
    resources.bind_mesh_materials();
    resources.bind_material_textures();
    resources.convert_vertex_colors_to_linear();
    resources.sort_meshes();
}

}  // namespace zyn::windows
