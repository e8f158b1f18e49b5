#pragma once
// Module loading's data stages: the tables of the engine's data files, the
// module's data files and the campaign's data, each file with its reader in
// the library that owns its records (the script machine, the resources, the
// scene); the player troop's name; and the edit-mode reload of the actions.

namespace zyn::core {
class EngineString;
}

namespace zyn::windows {

class ModuleDataLoading {
public:
    void load_engine_data();                                     // the engine's Data files, each with its log line
    void load_module_data();                                     // the module's data files, Lua start-up, profiling
    void load_campaign_data();                                   // factions .. simple triggers into the campaign game
    void reload_actions();                                       // actions.txt again (edit mode)
    void set_player_troop_name(const core::EngineString& name);  // the game's player troop
};

ModuleDataLoading& module_data_loading();

}  // namespace zyn::windows
