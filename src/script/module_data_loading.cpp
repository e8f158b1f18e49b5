/*
 * Runs the loading of game data in three stages: engine data, module data and campaign data. The
 * first two walk a table that pairs a log line with a file name and a loader, and a row without a
 * loader is only logged as skipped; the campaign stage calls its loaders directly. The stages take
 * the module folder from module_selection(), so a module must be selected before they run. The
 * names of the item kinds and troops files come from module_data_files().
 */
#include "script/module_data_loading.h"

#include "config/application_settings.h"
#include "core/current_module.h"
#include "core/engine_string.h"
#include "core/log.h"
#include "core/module_data_files.h"
#include "core/profiler.h"
#include "script/campaign_triggers.h"
#include "script/module_record_files.h"
#include "script/module_script_files.h"
#include "script/record_resources.h"
#include "script/script_host.h"
#include "script/site_loader.h"
#include "script/skin_loader.h"
#include "sound/sound_system.h"

namespace {

// One row of a loading table. When load is set, file_name is not used by the loop, because the
// loader knows its own file; it then serves only as a label, and renaming a file here alone does
// not change what is opened.
struct DataFile {
    const char* log_line;
    const char* file_name;
    void (*load)(const EngineString& module_path) = nullptr;  // null: no reader yet
};

// The readers of these files are not built yet: each file is named in the
// log and left unread, and loading goes on.
void skip_file(const EngineString& path)
{
    log_message("Skipping %s: its reader is not built yet.", path.c_str());
}

}  // namespace

ModuleDataLoading& module_data_loading()
{
    // Created at the first call; later calls return the same object, which ModuleDataReload also
    // uses for its reloads.
    static ModuleDataLoading loading;
    return loading;
}

void ModuleDataLoading::load_engine_data()
{
    // Static is possible because the rows hold only literals and function addresses, which stay
    // the same from call to call.
    static const DataFile kFiles[] = {
        {"Loading item modifiers...", "Data\\item_modifiers.txt", &load_item_modifiers_file},
        {"Loading flora kinds...", "Data\\flora_kinds.txt", &load_flora_kinds_file},
        {"Loading ground specs...", "Data\\ground_specs.txt", &load_ground_specs_file},
        {"Loading skyboxes...", "Data\\skyboxes.txt", &load_skyboxes_file},
    };
    const EngineString& module_path = module_selection().module_path;
    for (const DataFile& file : kFiles) {
        log_message("%s", file.log_line);
        // The names in this table already start with Data\, so a skipped file is logged without
        // the module folder in front.
        if (file.load)
            file.load(module_path);
        else
            skip_file(EngineString(file.file_name));
    }
}

void ModuleDataLoading::load_module_data()
{
    const ModuleDataFiles& names = module_data_files();
    // Built anew at each call because the item kinds row points into a string of
    // module_data_files(); a static table would keep the pointer from the first call. The rows
    // load in the order they are listed.
    const DataFile kFiles[] = {
        {"Loading sounds...", "sounds.txt",
         [](const EngineString&) {
             // The sound loader takes no module path, hence the lambda that drops it. The count is
             // copied after the load, when the sound system has the new sounds.
             load_sounds_file();
             script_record_counts().sounds = sound_system().sound_count();
         }},
        {"Loading particle systems...", "particle_systems.txt", &load_particle_systems_file},
        {"Loading skins...", "skins.txt", [](const EngineString& path) { skin_loader().load_skins(path); }},
        {"Loading scene props...", "scene_props.txt", &load_scene_props_file},
        {"Loading menus...", "menus.txt"},
        {"Loading tableau materials...", "tableau_materials.txt"},
        {"Loading presentations...", "presentations.txt"},
        {"Loading scripts...", "scripts.txt", &load_scripts_file},
        {"Loading map icons...", "map_icons.txt"},
        {"Loading strings...", "strings.txt", &load_strings_file},
        {"Loading quick strings...", "quick_strings.txt", &load_quick_strings_file},
        {"Loading meshes...", "meshes.txt"},
        {"Loading item kinds...", names.item_kinds_file.c_str(),
         [](const EngineString& path) { load_item_kinds_file(path, module_data_files().item_kinds_file); }},
        {"Loading conversations...", "conversation.txt"},
        {"Loading mission templates...", "mission_templates.txt", &load_mission_templates},
        {"Loading party templates...", "party_templates.txt"},
        {"Loading post effects...", "postfx.txt"},
        {"Loading actions...", "actions.txt"},
    };
    const EngineString& module_path = module_selection().module_path;
    for (const DataFile& file : kFiles) {
        log_message("%s", file.log_line);
        // The names in this table are relative to the module folder, so the skip message gets the
        // folder joined to the name, as in "sounds.txt" placed after module_path.
        if (file.load)
            file.load(module_path);
        else
            skip_file(module_path.concat_cstr(file.file_name));
    }
    // The shell builds the Lua state right after this stage (create_lua_state).
    log_message("Initializing lua...");
    // The interval is set before profiling may start, so a profile begins with the configured
    // value. It is set even when profiling is disabled.
    set_profile_flush_interval(settings::profiling.iFlushInterval);
    if (settings::profiling.bEnabled)
        start_profiling(module_selection().current_module_name);
}

void ModuleDataLoading::load_campaign_data()
{
    const EngineString& module_path = module_selection().module_path;
    skip_file(module_path.concat_cstr("factions.txt"));
    load_skills_file(module_path);
    record_resources().load_skeleton_bodies();
    // The troops file has no fixed name: it is taken from module_data_files() at the time of the
    // call, as the item kinds file is.
    load_troops_file(module_path, module_data_files().troops_file);
    site_loader().load_sites(module_path);
    for (const char* name : {"quests.txt", "info_pages.txt"})
        skip_file(module_path.concat_cstr(name));
    // The two trigger loaders fill the same lists that read_script_savegame restores into. That
    // function refuses a save with more triggers than the module has, so these lists must be
    // filled before a savegame is read.
    load_triggers_file(module_path, campaign_triggers());
    load_simple_triggers_file(module_path, campaign_simple_triggers());
}

// actions.txt has no reader yet, so there is nothing to read again.
void ModuleDataLoading::reload_actions() {}

// The Game's player troop id is not built yet, so no troop is named.
void ModuleDataLoading::set_player_troop_name(const EngineString& name) { (void)name; }
