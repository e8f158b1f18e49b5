#pragma once
// module.ini: lines that load the module's resource files, state the
// module's version numbers and set engine options. Options are written as
// settings into module_settings() (config/module_settings.h), which is saved
// as the player's module_config.ini and read like any configuration file.
// ModuleIni keeps the cleaned lines of module.ini and of the compatibility
// file and applies them; the loading window owns one and steps through it.

#include <cstdint>
#include <vector>

#include "core/math/vec2.h"
#include "core/text/engine_string.h"

namespace zyn::windows {

// The module's version numbers, process-wide; read by the main menu,
// savegames, the server browser and the network.
struct ModuleVersions {
    int32_t module_version = 0;
    int32_t compatible_module_version = 0;
    int32_t compatible_savegame_module_version = 0;
    int32_t compatible_multiplayer_version_no = 1157;
    bool compatible_with_kaldrin = false;  // never reset; false at process start
};
ModuleVersions& module_versions();

// The map vectors that the map_* keys set one half of at a time; kept
// across lines and modules.
struct ModuleMapVectors {
    core::Vec2 camera_min{-180.0f, -145.0f};
    core::Vec2 camera_max{180.0f, 145.0f};
    core::Vec2 sea_speed{0.02f, -0.02f};
    core::Vec2 river_speed{0.01f, -0.01f};
};
ModuleMapVectors& module_map_vectors();

// The lines of a module.ini-style file after cleaning: each cut before its
// first '#', trimmed, and left out when empty.
// The module.ini lines of the module being loaded and the lines of the
// compatibility file: read_module_ini fills the first; process_module_ini_line
// applies line `index` (every line when negative) and after the last one runs
// the end steps; apply_module_ini_line applies one line of either list.
class ModuleIni {
public:
    void read_module_ini();
    void process_module_ini_line(int32_t index);
    void apply_module_ini_line(int32_t index, bool from_compatibility_list);

    std::vector<core::EngineString> module_ini_lines;
    std::vector<core::EngineString> compatibility_lines;
};

std::vector<core::EngineString> clean_module_ini_lines(const std::vector<core::EngineString>& lines);
// Splits a line at its first '=' into a trimmed key and value; a line
// without '=' is all key.
void split_module_ini_line(const core::EngineString& line, core::EngineString& key, core::EngineString& value);

}  // namespace zyn::windows
