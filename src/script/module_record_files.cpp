/*
 * Loads the record files by opening a reader, consuming the header where this code expects one,
 * and passing the reader to the parser of that record kind. Files under Data go through
 * open_data_file, so a module's copy wins over the common one; the others must exist in the module
 * folder. Scene props, item kinds, troops and mission templates also publish their record count in
 * script_record_counts(), which has to be refreshed after each load.
 */
#include "script/module_record_files.h"

#include "core/engine_string.h"
#include "core/text_file_reader.h"
#include "script/flora_kind.h"
#include "script/ground_spec.h"
#include "script/item_kind.h"
#include "script/item_modifier.h"
#include "script/mission_template.h"
#include "script/module_file_frame.h"
#include "script/particle_system_kind.h"
#include "script/scene_prop_kind.h"
#include "script/script_host.h"
#include "script/skill.h"
#include "script/skybox.h"
#include "script/troop.h"

void load_item_modifiers_file(const EngineString& module_path)
{
    TextFileReader reader;
    // With a module_path of "M\" this tries "M\Data\item_modifiers.txt" first and then
    // "Data\item_modifiers.txt". The parser starts at the first token, as no header is read for
    // the Data files.
    open_data_file(reader, module_path, "Data\\item_modifiers.txt");
    read_item_modifiers(reader);
}

void load_flora_kinds_file(const EngineString& module_path)
{
    TextFileReader reader;
    open_data_file(reader, module_path, "Data\\flora_kinds.txt");
    read_flora_kinds(reader);
}

void load_skyboxes_file(const EngineString& module_path)
{
    TextFileReader reader;
    open_data_file(reader, module_path, "Data\\skyboxes.txt");
    read_skyboxes(reader);
}

void load_ground_specs_file(const EngineString& module_path)
{
    TextFileReader reader;
    open_data_file(reader, module_path, "Data\\ground_specs.txt");
    read_ground_specs(reader);
}

void load_scene_props_file(const EngineString& module_path)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "scene_props.txt");
    // The header has to be consumed first, or the parser would take its words for the start of the
    // records. The version is not needed here and is dropped.
    read_file_header(reader);
    read_scene_prop_kinds(reader);
    // Taken after the parse, since an earlier call would publish the count from before this load.
    script_record_counts().scene_prop_kinds = scene_prop_kind_count();
}

// The caller supplies the file name, which is joined to module_path and so must be relative to the
// module folder.
void load_item_kinds_file(const EngineString& module_path, const EngineString& file_name)
{
    TextFileReader reader;
    open_module_file(reader, module_path, file_name.c_str());
    // Unlike for scene props, the version is kept, because read_item_kinds takes it as an
    // argument.
    const int32_t version = read_file_header(reader);
    read_item_kinds(reader, version);
    script_record_counts().item_kinds = item_kind_count();
}

void load_particle_systems_file(const EngineString& module_path)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "particle_systems.txt");
    read_file_header(reader);
    load_particle_system_kinds(reader);
}

void load_skills_file(const EngineString& module_path)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "skills.txt");
    // No header is read for skills.txt: read_skills gets the reader at the first token, and a
    // header call added here would eat its data.
    read_skills(reader);
}

void load_troops_file(const EngineString& module_path, const EngineString& file_name)
{
    TextFileReader reader;
    open_module_file(reader, module_path, file_name.c_str());
    // The version must reach read_troops along with the reader, which by then stands just past the
    // header.
    const int32_t version = read_file_header(reader);
    read_troops(reader, version);
    script_record_counts().troops = troop_count();
}

void load_mission_templates(const EngineString& module_path)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "mission_templates.txt");
    read_file_header(reader);
    read_mission_templates(reader);
    // The count is published only once the templates are read, as for the other counted kinds.
    script_record_counts().mission_templates = mission_template_count();
}
