#pragma once
// The module data loaders the graphics manager calls for the edit-mode hot
// reloads and device creation, and the script error report of render calls.

#include "app/graphics_services.h"

class ModuleDataReload final : public ModuleDataServices {
public:
    void load_engine_data() override;
    void load_module_data() override;
    void reload_actions() override;
    void report_script_error(const EngineString& text) override;
    void load_game_variables() override;
};

ModuleDataReload& module_data_reload();
