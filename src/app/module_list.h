#pragma once
// The list of modules that can be run: the folders below "Modules" that hold
// a module.ini.

#include <vector>

#include "core/engine_string.h"

class Application;

struct ModuleList {
    std::vector<EngineString> names;  // sorted by byte order
};

ModuleList list_local_modules();
// Chooses the module that runs unless the command line names another: the
// first listed one. Sets current_module_name and module_path.
void choose_startup_module(Application& app);
