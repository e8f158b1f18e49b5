/*
 * Fills the module's record tables from text files. Each loader opens one file with a local
 * reader, passes the header where it handles one, and lets a record reader fill a shared table.
 * The scene prop, item, troop and mission template loaders then copy the table's size to
 * script_record_counts, which has to happen after the read. Post effects are the exception: their
 * file may be absent, and a record is applied as part of loading.
 */
#include "script/loading/module_record_files.h"

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"
#include "script/loading/module_file_frame.h"
#include "script/records/flora_kind.h"
#include "script/records/ground_spec.h"
#include "script/records/mission_template.h"
#include "script/records/particle_system_kind.h"
#include "script/records/post_effect.h"
#include "script/records/presentation_kind.h"
#include "script/records/scene_prop_kind.h"
#include "script/records/skill.h"
#include "script/records/skybox.h"
#include "script/records/troop.h"

namespace zyn::script {

int32_t load_item_modifiers_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    open_data_file(reader, module_path, "Data\\item_modifiers.txt");
    read_item_modifiers(reader);
    // The file carries no count, so the result is the fixed table size rather than something
    // measured.
    return kItemModifierCount;
}

int32_t load_flora_kinds_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    open_data_file(reader, module_path, "Data\\flora_kinds.txt");
    read_flora_kinds(reader);
    return static_cast<int32_t>(flora_kinds().size());
}

int32_t load_skyboxes_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    open_data_file(reader, module_path, "Data\\skyboxes.txt");
    read_skyboxes(reader);
    return static_cast<int32_t>(skyboxes().size());
}

int32_t load_ground_specs_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    open_data_file(reader, module_path, "Data\\ground_specs.txt");
    read_ground_specs(reader);
    // Fixed for the same reason as the item modifiers: the file states no count.
    return kGroundSpecCount;
}

int32_t load_scene_props_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    open_module_file(reader, module_path, "scene_props.txt");
    // The call is needed although its result is dropped: it moves the reader past the header to
    // the record count.
    read_file_header(reader);
    read_scene_prop_kinds(reader);
    // A separate copy of the table size, which free_module_records sets back to 0 when it clears
    // the table.
    script_record_counts().scene_prop_kinds = scene_prop_kind_count();
    return scene_prop_kind_count();
}

int32_t load_item_kinds_file(const core::EngineString& module_path, const core::EngineString& file_name)
{
    core::TextFileReader reader;
    open_module_file(reader, module_path, file_name.c_str());
    // The version is kept because read_item_kinds takes it along with the reader, which now stands
    // just after the header.
    const int32_t version = read_file_header(reader);
    read_item_kinds(reader, version);
    script_record_counts().item_kinds = item_kind_count();
    return item_kind_count();
}

int32_t load_particle_systems_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    open_module_file(reader, module_path, "particle_systems.txt");
    read_file_header(reader);
    load_particle_system_kinds(reader);
    return particle_system_kind_count();
}

int32_t load_post_effects_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    // Uses open instead of open_module_file so that a missing file is reported here and does not
    // end the program.
    const bool present = reader.open(module_path.concat_cstr("postfx.txt"));
    if (present) {
        read_file_header(reader);
        load_post_effects(reader);
    }
    // Covers both an absent file and one with no records. It must come before front() is called,
    // which is undefined on an empty container.
    if (post_effect_count() == 0)
        set_default_post_effects();
    (void)post_effects().front().apply();
    // Checked only now, so that the default record exists, has been applied and can be named in
    // the log. The -1 lets a caller tell a missing file from a file without records, which answers
    // the number of defaults.
    if (!present) {
        core::log_message("Without postfx.txt the post effect is %s.", post_effects().front().id.c_str());
        return -1;  // nothing read
    }
    return post_effect_count();
}

int32_t load_skills_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    open_module_file(reader, module_path, "skills.txt");
    // This file starts with its count, so no header is read first; doing so would consume the
    // count as a header word.
    return read_skills(reader);
}

int32_t load_troops_file(const core::EngineString& module_path, const core::EngineString& file_name)
{
    core::TextFileReader reader;
    open_module_file(reader, module_path, file_name.c_str());
    // As with items, the version goes on to the record reader.
    const int32_t version = read_file_header(reader);
    read_troops(reader, version);
    script_record_counts().troops = troop_count();
    return troop_count();
}

int32_t load_mission_templates(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    open_module_file(reader, module_path, "mission_templates.txt");
    read_file_header(reader);
    read_mission_templates(reader);
    // Updated after the read, when the table has its final size.
    script_record_counts().mission_templates = mission_template_count();
    return mission_template_count();
}

int32_t load_presentations_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    open_module_file(reader, module_path, "presentations.txt");
    // The reader is handed over at the very start of the file, so the header is left to
    // read_presentations.
    read_presentations(reader);
    return presentation_count();
}

}  // namespace zyn::script
