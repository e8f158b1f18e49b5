#pragma once
// Loaders of the module database's record files. Each opens its file, reads
// its frame and hands the records to their reader; a missing file ends the
// program with "Unable to open file <path>", a short one with the reader's
// end-of-file error. `module_path` ends in a separator. Each returns the
// number of records it read.
//
// The engine's Data files are looked for under the module folder first and
// then at the same path below the working folder (the game's folder).

#include <cstdint>

namespace zyn::core {
class EngineString;
}

namespace zyn::script {

// Data\item_modifiers.txt: exactly 43 records, no header, no count.
int32_t load_item_modifiers_file(const core::EngineString& module_path);
// Data\flora_kinds.txt and Data\skyboxes.txt: a count, then the records.
int32_t load_flora_kinds_file(const core::EngineString& module_path);
int32_t load_skyboxes_file(const core::EngineString& module_path);
// Data\ground_specs.txt: exactly 11 records, no header, no count.
int32_t load_ground_specs_file(const core::EngineString& module_path);
// scene_props.txt and the item file: a header (two words and the version),
// then the count and the records.
int32_t load_scene_props_file(const core::EngineString& module_path);
int32_t load_item_kinds_file(const core::EngineString& module_path, const core::EngineString& file_name);
// particle_systems.txt: a header, then the count and the records.
int32_t load_particle_systems_file(const core::EngineString& module_path);
// postfx.txt (optional): a header, then the count and the records; without
// it (or with no record) the one record "pfx_default". The first record is
// then applied (the post-effect shaders are rebuilt when it differs). A
// missing file is logged and answers -1: no record was read.
int32_t load_post_effects_file(const core::EngineString& module_path);
// skills.txt: a count, then the records.
int32_t load_skills_file(const core::EngineString& module_path);
// The troop file: a header, then the count and the records.
int32_t load_troops_file(const core::EngineString& module_path, const core::EngineString& file_name);
// mission_templates.txt: a header, then the count and the records.
int32_t load_mission_templates(const core::EngineString& module_path);
// presentations.txt: a header, then the count and the records; the
// built-in presentation names are looked up afterwards.
int32_t load_presentations_file(const core::EngineString& module_path);

}  // namespace zyn::script
