#include "script/module_data_reload.h"

#include "core/engine_string.h"
#include "core/log.h"

ModuleDataReload& module_data_reload()
{
    static ModuleDataReload reload;
    return reload;
}

// The module data readers and the game variables are not built yet: there is nothing to reload.
void ModuleDataReload::load_engine_data() {}
void ModuleDataReload::load_module_data() {}
void ModuleDataReload::reload_actions() {}
void ModuleDataReload::load_game_variables() {}

// The script call stack is not built yet: the error goes out without it.
void ModuleDataReload::report_script_error(const EngineString& text) { log_script_error("%s", text.c_str()); }
