#include "script/module_data_reload.h"

#include "app/game_variables.h"
#include "core/engine_string.h"
#include "script/module_data_loading.h"
#include "script/script_errors.h"

ModuleDataReload& module_data_reload()
{
    static ModuleDataReload reload;
    return reload;
}

// The edit-mode reloads read the same files as module loading, through the same loaders.
void ModuleDataReload::load_engine_data() { module_data_loading().load_engine_data(); }
void ModuleDataReload::load_module_data() { module_data_loading().load_module_data(); }

// actions.txt has no reader yet, so there is nothing to read again.
void ModuleDataReload::reload_actions() {}

void ModuleDataReload::load_game_variables() { ::load_game_variables(); }

void ModuleDataReload::report_script_error(const EngineString& text) { ::report_script_error("%s", text.c_str()); }
