/*
 * Loads data files in three stages: engine, module and campaign. Each stage lays out a table of
 * files, and one shared loop walks it in order, logging, calling the loader and logging the count.
 * Small adapters bring loaders with other parameters or results to the one signature the table
 * holds. The stages take the folder from module_selection(), so its module_path has to be set
 * before any of them runs. The module stage also sets up profiling at its end.
 */
#include "app/module_data_loading.h"

#include <span>

#include "config/application_settings.h"
#include "core/current_module.h"
#include "core/engine_string.h"
#include "core/log.h"
#include "core/module_data_files.h"
#include "core/profiler.h"
#include "mission/agent/action.h"
#include "resources/face_params.h"
#include "resources/skeleton_bodies.h"
#include "resources/tableau_material.h"
#include "scene/site_table.h"
#include "script/campaign_triggers.h"
#include "script/module_record_files.h"
#include "script/module_script_files.h"
#include "script/script_host.h"
#include "sound/sound_system.h"

namespace {

// One file of a loading stage: the line logged before it, the file, what its
// records are called in the count line, and its loader, which returns the
// number of records read (-1 when the file was left unread). A null loader
// marks a file whose reader is not built yet.
struct DataFile {
    const char* log_line;
    const char* file_name;
    const char* records;
    // The default lets a table row end after the records text when it has no loader.
    int32_t (*load)(const EngineString& module_path) = nullptr;
};

// Nothing is returned to the stage, and a negative count does not stop the loop: the remaining
// files are still read. A count of 0 is logged like any other, while -1 leaves no count line.
void load_data_files(std::span<const DataFile> files, const EngineString& module_path)
{
    for (const DataFile& file : files) {
        if (file.log_line)
            log_message("%s", file.log_line);
        // This test has to come before the call below, since calling through a null function
        // pointer is undefined.
        if (!file.load) {
            // Named in the log and left unread, and loading goes on.
            log_message("Skipping %s%s: its reader is not built yet.", module_path.c_str(), file.file_name);
            continue;
        }
        const int32_t count = file.load(module_path);
        if (count >= 0)
            log_message("Read %d %s from %s.", count, file.records, file.file_name);
    }
}

// The path is ignored because load_sounds_file takes none. The count is read from the sound system
// after the load and also stored in script_record_counts(), so the logged number and the stored
// one agree.
int32_t load_sounds(const EngineString&)
{
    load_sounds_file();
    script_record_counts().sounds = sound_system().sound_count();
    return script_record_counts().sounds;
}

// The file name comes from module_data_files() when the loader runs, the same source the table row
// uses for its log text. load_troops works the same way.
int32_t load_item_kinds(const EngineString& module_path)
{
    return load_item_kinds_file(module_path, module_data_files().item_kinds_file);
}

int32_t load_troops(const EngineString& module_path)
{
    return load_troops_file(module_path, module_data_files().troops_file);
}

// The number to log is taken from face_params() after the file has been read, so the order of the
// two lines matters.
int32_t load_skins(const EngineString& module_path)
{
    load_skins_file(module_path);
    return face_params().skin_count;
}

// As with the skins, the count comes from the filled table, here through site_count(), and not
// from the loader's result.
int32_t load_sites(const EngineString& module_path)
{
    load_sites_file(module_path);
    return site_count();
}

}  // namespace

ModuleDataLoading& module_data_loading()
{
    static ModuleDataLoading loading;
    return loading;
}

void ModuleDataLoading::load_engine_data()
{
    // Every entry is a literal or a function address, so this table can be a compile-time
    // constant; the other two stages read names from module_data_files() and build theirs on each
    // call.
    static constexpr DataFile kFiles[] = {
        {"Loading item modifiers...", "Data\\item_modifiers.txt", "item modifiers", &load_item_modifiers_file},
        {"Loading flora kinds...", "Data\\flora_kinds.txt", "flora kinds", &load_flora_kinds_file},
        {"Loading ground specs...", "Data\\ground_specs.txt", "ground specs", &load_ground_specs_file},
        {"Loading skyboxes...", "Data\\skyboxes.txt", "skyboxes", &load_skyboxes_file},
    };
    load_data_files(kFiles, module_selection().module_path);
}

void ModuleDataLoading::load_module_data()
{
    // The item kinds row borrows its name through c_str(), so that string must stay unchanged
    // until load_data_files returns. The lambda for the actions captures nothing, which is what
    // allows it to convert to the plain function pointer in the table.
    const DataFile kFiles[] = {
        {"Loading sounds...", "sounds.txt", "sounds", &load_sounds},
        {"Loading particle systems...", "particle_systems.txt", "particle systems", &load_particle_systems_file},
        {"Loading skins...", "skins.txt", "skins", &load_skins},
        {"Loading scene props...", "scene_props.txt", "scene props", &load_scene_props_file},
        {"Loading menus...", "menus.txt", "menus"},
        {"Loading tableau materials...", "tableau_materials.txt", "tableau materials",
         &load_tableau_materials_file},
        {"Loading presentations...", "presentations.txt", "presentations"},
        {"Loading scripts...", "scripts.txt", "scripts", &load_scripts_file},
        {"Loading map icons...", "map_icons.txt", "map icons"},
        {"Loading strings...", "strings.txt", "strings", &load_strings_file},
        {"Loading quick strings...", "quick_strings.txt", "quick strings", &load_quick_strings_file},
        {"Loading meshes...", "meshes.txt", "meshes"},
        {"Loading item kinds...", module_data_files().item_kinds_file.c_str(), "item kinds", &load_item_kinds},
        {"Loading conversations...", "conversation.txt", "dialogue sentences"},
        {"Loading mission templates...", "mission_templates.txt", "mission templates", &load_mission_templates},
        {"Loading party templates...", "party_templates.txt", "party templates"},
        {"Loading post effects...", "postfx.txt", "post effects", &load_post_effects_file},
        {"Loading actions...", "actions.txt", "actions",
         [](const EngineString& path) { return zyn::mission::load_actions_file(path); }},
    };
    load_data_files(kFiles, module_selection().module_path);
    // The shell builds the Lua state right after this stage (create_lua_state).
    log_message("Initializing lua...");
    // The interval is set even when profiling is disabled, and before start_profiling, so a
    // profile that starts here already has it.
    set_profile_flush_interval(settings::profiling.iFlushInterval);
    if (settings::profiling.bEnabled)
        start_profiling(module_selection().current_module_name);
}

// The two trigger loaders need a second argument, the list to fill, so lambdas supply
// campaign_triggers() and campaign_simple_triggers() and keep the table's one-parameter form.
void ModuleDataLoading::load_campaign_data()
{
    // The campaign stage logs no line of its own before each file.
    const DataFile kFiles[] = {
        {nullptr, "factions.txt", "factions"},
        {nullptr, "skills.txt", "skills", &load_skills_file},
        {nullptr, "Data\\skeleton_bodies.xml", "skeleton bodies",
         [](const EngineString&) {
             // Takes no module path; the -1 that follows fails the count >= 0 test in
             // load_data_files, so no "Read ..." line appears.
             load_skeleton_bodies();
             return -1;  // applied to the skeletons, not counted
         }},
        {nullptr, module_data_files().troops_file.c_str(), "troops", &load_troops},
        {nullptr, "scenes.txt", "scenes", &load_sites},
        {nullptr, "quests.txt", "quests"},
        {nullptr, "info_pages.txt", "info pages"},
        {nullptr, "triggers.txt", "triggers",
         [](const EngineString& path) { return load_triggers_file(path, campaign_triggers()); }},
        {nullptr, "simple_triggers.txt", "simple triggers",
         [](const EngineString& path) { return load_simple_triggers_file(path, campaign_simple_triggers()); }},
    };
    load_data_files(kFiles, module_selection().module_path);
}

// Calls the loader directly instead of going through load_data_files, so neither the "Loading
// actions..." line nor the count is logged by this class.
void ModuleDataLoading::reload_actions() { zyn::mission::load_actions_file(module_selection().module_path); }

// The Game's player troop id is not built yet, so no troop is named.
void ModuleDataLoading::set_player_troop_name(const EngineString& name) { (void)name; }
