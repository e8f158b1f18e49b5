/*
 * Reads the module's data files in three stages, each a table of DataFile rows that
 * load_data_files() runs from top to bottom. Engine data and module data come first; the campaign
 * stage follows once a Game exists, since some of its loaders write into that Game. Small adapter
 * functions give loaders of different shapes one signature, look up the resources that freshly
 * read records name, and store record counts in script_record_counts(), which the script code
 * shares. A loader that returns -1 gets no count line and does not stop the stage.
 */
#include "windows/loading/module_data_loading.h"

#include <span>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/factions/faction.h"
#include "campaign/game.h"
#include "campaign/info_pages/info_page.h"
#include "campaign/map/map_icon.h"
#include "campaign/menus/game_menu.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/quests/quest.h"
#include "config/application_settings.h"
#include "core/files/current_module.h"
#include "core/files/module_data_files.h"
#include "core/log/log.h"
#include "core/log/profiler.h"
#include "core/text/engine_string.h"
#include "mission/agent/animation/action.h"
#include "resources/files/module_meshes.h"
#include "resources/animation/skeleton_bodies.h"
#include "resources/characters/face_params.h"
#include "resources/files/record_lookups.h"
#include "resources/materials/tableau_material.h"
#include "scene/sites/site_table.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_record_files.h"
#include "script/loading/module_script_files.h"
#include "script/records/troop.h"
#include "script/triggers/campaign_triggers.h"
#include "sound/sound_system.h"

namespace zyn::windows {

namespace {

// One file of a loading stage: the line logged before it, the file, what its
// records are called in the count line, and its loader, which returns the
// number of records read (-1 when the file was left unread). A null loader
// marks a file whose reader is not built yet.
struct DataFile {
    const char* log_line;
    // Used only for log lines: a loader receives the module path alone and finds its file itself,
    // so changing a name here does not change what is read.
    const char* file_name;
    const char* records;
    // A plain function pointer, so a lambda in a table must capture nothing.
    int32_t (*load)(const core::EngineString& module_path) = nullptr;
};

void load_data_files(std::span<const DataFile> files, const core::EngineString& module_path)
{
    for (const DataFile& file : files) {
        if (file.log_line)
            core::log_message("%s", file.log_line);
        if (!file.load) {
            // Named in the log and left unread, and loading goes on.
            core::log_message("Skipping %s%s: its reader is not built yet.", module_path.c_str(), file.file_name);
            continue;
        }
        const int32_t count = file.load(module_path);
        // Zero is a real count and is logged, as in "Read 0 quests from quests.txt."; a negative
        // one leaves the line out.
        if (count >= 0)
            core::log_message("Read %d %s from %s.", count, file.records, file.file_name);
    }
}

// The module meshes, counted for the script checks of mesh ids.
int32_t load_module_meshes(const core::EngineString& module_path)
{
    // `count` is only for the log line; the number that scripts are checked against is the size of
    // the table itself.
    const int32_t count = resources::load_module_meshes_file(module_path);
    script::script_record_counts().meshes = static_cast<int32_t>(resources::module_meshes().size());
    return count;
}

// Ignores the module path, since load_sounds_file() takes none, and reports the count held by the
// sound system, so the read has to come first.
int32_t load_sounds(const core::EngineString&)
{
    sound::load_sounds_file();
    script::script_record_counts().sounds = sound::sound_system().sound_count();
    return script::script_record_counts().sounds;
}

// The record tables that name resources: read, then looked up in the
// resource manager (the records keep the names they read).
int32_t load_flora_kinds(const core::EngineString& module_path)
{
    // The read must come first, because the lookup works on the names it stored. The ground spec,
    // particle system, scene prop and item kind loaders below keep the same order.
    const int32_t count = script::load_flora_kinds_file(module_path);
    resources::look_up_flora_kind_resources();
    return count;
}

int32_t load_ground_specs(const core::EngineString& module_path)
{
    const int32_t count = script::load_ground_specs_file(module_path);
    resources::look_up_ground_spec_materials();
    return count;
}

int32_t load_particle_systems(const core::EngineString& module_path)
{
    const int32_t count = script::load_particle_systems_file(module_path);
    resources::look_up_particle_system_meshes();
    return count;
}

int32_t load_scene_props(const core::EngineString& module_path)
{
    const int32_t count = script::load_scene_props_file(module_path);
    resources::look_up_scene_prop_kind_resources();
    return count;
}

int32_t load_item_kinds(const core::EngineString& module_path)
{
    // The file name comes from module_data_files(), as does the name in this loader's table row,
    // so the log names the file that is read.
    const int32_t count = script::load_item_kinds_file(module_path, core::module_data_files().item_kinds_file);
    resources::look_up_item_kind_skeletons();
    return count;
}

int32_t load_troops(const core::EngineString& module_path)
{
    return script::load_troops_file(module_path, core::module_data_files().troops_file);
}

int32_t load_skins(const core::EngineString& module_path)
{
    resources::load_skins_file(module_path);
    return resources::face_params().skin_count;
}

int32_t load_sites(const core::EngineString& module_path)
{
    scene::load_sites_file(module_path);
    return scene::site_count();
}

// The campaign stage runs once the Game exists; its records are the Game's.
// The Game's records also set the counts that the script operations check ids against.
int32_t load_factions(const core::EngineString& module_path)
{
    // Without a Game there is nowhere to put the records, so the file stays unread and -1 keeps
    // the count line out of the log. load_quests() and load_info_pages() do the same.
    campaign::Game* campaign = campaign::game();
    if (campaign == nullptr)
        return -1;
    const int32_t count = campaign::load_factions_file(module_path, campaign->factions);
    script::script_record_counts().factions = static_cast<int32_t>(campaign->factions.size());
    return count;
}

int32_t load_quests(const core::EngineString& module_path)
{
    campaign::Game* campaign = campaign::game();
    if (campaign == nullptr)
        return -1;
    const int32_t count = campaign::load_quests_file(module_path, campaign->quests);
    script::script_record_counts().quests = static_cast<int32_t>(campaign->quests.size());
    return count;
}

int32_t load_info_pages(const core::EngineString& module_path)
{
    campaign::Game* campaign = campaign::game();
    if (campaign == nullptr)
        return -1;
    const int32_t count = campaign::load_info_pages_file(module_path, campaign->info_pages);
    script::script_record_counts().info_pages = static_cast<int32_t>(campaign->info_pages.size());
    // One empty entry per page, so that notes and pages share an index: 5 pages give entries 0 to
    // 4. assign() also drops any notes from an earlier load, and it must follow the read, which
    // settles the number of pages.
    campaign->info_page_notes.assign(campaign->info_pages.size(), script::StringSlots());
    return count;
}

}  // namespace

ModuleDataLoading& module_data_loading()
{
    static ModuleDataLoading loading;
    return loading;
}

void ModuleDataLoading::load_engine_data()
{
    // Can be constexpr because each row holds only literals and function addresses; the tables of
    // the other two stages take names from module_data_files() and are built on each call.
    static constexpr DataFile kFiles[] = {
        {"Loading item modifiers...", "Data\\item_modifiers.txt", "item modifiers", &script::load_item_modifiers_file},
        {"Loading flora kinds...", "Data\\flora_kinds.txt", "flora kinds", &load_flora_kinds},
        {"Loading ground specs...", "Data\\ground_specs.txt", "ground specs", &load_ground_specs},
        {"Loading skyboxes...", "Data\\skyboxes.txt", "skyboxes", &script::load_skyboxes_file},
    };
    load_data_files(kFiles, core::module_selection().module_path);
}

void ModuleDataLoading::load_module_data()
{
    // The item kinds name is a raw pointer into a string of module_data_files(), so that string
    // must stay unchanged until load_data_files() returns.
    const DataFile kFiles[] = {
        {"Loading sounds...", "sounds.txt", "sounds", &load_sounds},
        {"Loading particle systems...", "particle_systems.txt", "particle systems", &load_particle_systems},
        {"Loading skins...", "skins.txt", "skins", &load_skins},
        {"Loading scene props...", "scene_props.txt", "scene props", &load_scene_props},
        {"Loading menus...", "menus.txt", "menus", &campaign::load_game_menus},
        {"Loading tableau materials...", "tableau_materials.txt", "tableau materials",
         &resources::load_tableau_materials_file},
        {"Loading presentations...", "presentations.txt", "presentations", &script::load_presentations_file},
        {"Loading scripts...", "scripts.txt", "scripts", &script::load_scripts_file},
        {"Loading map icons...", "map_icons.txt", "map icons", &campaign::load_map_icons_file},
        {"Loading strings...", "strings.txt", "strings", &script::load_strings_file},
        {"Loading quick strings...", "quick_strings.txt", "quick strings", &script::load_quick_strings_file},
        {"Loading meshes...", "meshes.txt", "meshes", &load_module_meshes},
        {"Loading item kinds...", core::module_data_files().item_kinds_file.c_str(), "item kinds", &load_item_kinds},
        {"Loading conversations...", "conversation.txt", "dialogue sentences", &campaign::load_dialogue_sentences},
        {"Loading mission templates...", "mission_templates.txt", "mission templates", &script::load_mission_templates},
        {"Loading party templates...", "party_templates.txt", "party templates", &campaign::load_party_templates_file},
        {"Loading post effects...", "postfx.txt", "post effects", &script::load_post_effects_file},
        {"Loading actions...", "actions.txt", "actions",
         [](const core::EngineString& path) { return zyn::mission::load_actions_file(path); }},
    };
    load_data_files(kFiles, core::module_selection().module_path);
    // The shell builds the Lua state right after this stage (create_lua_state).
    core::log_message("Initializing lua...");
    // Set before profiling can start, so that the configured interval is in place from its first
    // record.
    core::set_profile_flush_interval(config::settings::profiling.iFlushInterval);
    if (config::settings::profiling.bEnabled)
        core::start_profiling(core::module_selection().current_module_name);
}

// Needs the Game made by the create_game stage. Without one, the faction, quest and info page
// files are left unread, while the loaders of the other rows are still called.
void ModuleDataLoading::load_campaign_data()
{
    // The campaign stage logs no line of its own before each file.
    const DataFile kFiles[] = {
        {nullptr, "factions.txt", "factions", &load_factions},
        {nullptr, "skills.txt", "skills", &script::load_skills_file},
        {nullptr, "Data\\skeleton_bodies.xml", "skeleton bodies",
         [](const core::EngineString&) {
             resources::load_skeleton_bodies();
             return -1;  // applied to the skeletons, not counted
         }},
        {nullptr, core::module_data_files().troops_file.c_str(), "troops", &load_troops},
        {nullptr, "scenes.txt", "scenes", &load_sites},
        {nullptr, "quests.txt", "quests", &load_quests},
        {nullptr, "info_pages.txt", "info pages", &load_info_pages},
        {nullptr, "triggers.txt", "triggers",
         [](const core::EngineString& path) { return script::load_triggers_file(path, script::campaign_triggers()); }},
        {nullptr, "simple_triggers.txt", "simple triggers",
         [](const core::EngineString& path) {
             // The lambda supplies the second argument, the trigger list to fill, which the
             // one-argument pointer in DataFile cannot carry.
             return script::load_simple_triggers_file(path, script::campaign_simple_triggers());
         }},
    };
    load_data_files(kFiles, core::module_selection().module_path);
}

// Reads the actions file again on its own, with the loader of the module stage but outside
// load_data_files(), so no count line is logged here and the result is discarded.
void ModuleDataLoading::reload_actions() { zyn::mission::load_actions_file(core::module_selection().module_path); }

// Changes nothing when there is no Game or the player troop is not found, so the Game and its
// troops must be loaded first. LoadingWindow passes the localized "ui_player" text right after it
// has started a new game.
void ModuleDataLoading::set_player_troop_name(const core::EngineString& name)
{
    const campaign::Game* campaign = campaign::game();
    if (campaign == nullptr)
        return;
    if (script::Troop* player = campaign->find_troop(campaign->player_troop))
        player->set_name(name);
}

}  // namespace zyn::windows
