#pragma once
// The module being run: three process-wide values that every loader of
// module files reads. module_path ends in a backslash, as module data paths
// do; the file layer maps it.

#include "core/engine_string.h"

struct ModuleSelection {
    EngineString current_module_name;
    EngineString module_path;  // "Modules\<name>\" or a Workshop item's folder followed by "\"
    bool module_is_workshop_item = false;
};

ModuleSelection& module_selection();

// True when "Modules\<name>\module.ini" exists below the working folder.
bool module_exists(const EngineString& name);
bool is_workshop_module_name(const EngineString& name);  // contains "(Steam Workshop)"
EngineString strip_workshop_suffix(const EngineString& name);
// The install folder of the listed Workshop item with this title; empty when none is listed.
EngineString get_workshop_module_folder(const EngineString& title);
