#pragma once
// What module loading asks of the module database: the engine's data files,
// the module's data files, the campaign's data and the player troop's name.

#include "app/module_load_services.h"

class ModuleDataLoading final : public ModuleDataLoadServices {
public:
    void load_engine_data() override;
    void load_module_data() override;
    void load_campaign_data() override;
    void set_player_troop_name(const EngineString& name) override;
};

ModuleDataLoading& module_data_loading();
