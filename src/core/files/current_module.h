#pragma once
// The module being run: three process-wide values that every loader of
// module files reads, kept beside the game context. module_path ends in a
// backslash, as module data paths do; the file layer maps it. Also the tests
// on module names that choosing a module uses.

#include "core/text/engine_string.h"

namespace zyn::core {

struct ModuleSelection {
    EngineString current_module_name;  // a folder name, or a Workshop title without its suffix
    EngineString module_path;          // "Modules\<name>\" or a Workshop item's folder followed by "\"
    bool module_is_workshop_item = false;
};

ModuleSelection& module_selection();

// True when the name can stand as one folder below another: not ".", not
// "..", no '/', '\', ':' or zero byte. The empty name is safe (it adds no
// folder). Names that come from outside (a module named by a server or the
// registry, a player) must pass before they become part of a path.
bool is_safe_folder_name(const EngineString& name);

// True when "Modules\<name>\module.ini" exists below the working folder; a
// name that is not a safe folder name, or is empty, never exists.
bool module_exists(const EngineString& name);
// The name contains "(Steam Workshop)" anywhere.
bool is_workshop_module_name(const EngineString& name);
// The bytes before the last " (Steam Workshop)"; empty when it does not occur.
EngineString strip_workshop_suffix(const EngineString& name);

}  // namespace zyn::core
