#pragma once
// The kinds of module source file, each compiled into one file of the
// module: the names its records give (read before any file is compiled, so
// that a record may name one defined further on or in another file) and the
// compiler of the file's text.

#include <string>

#include "module_names.h"
#include "source_text.h"

namespace zyn::module_writer {

enum class RealFormat { shortest, six_decimals };

// A trigger: "trigger <interval> <delay> <rearm>", then its "conditions"
// and "consequences" blocks (either may be left out), then "end"; written as
// the three numbers on a line and the two blocks.
[[nodiscard]] bool compile_trigger(SourceCursor& cursor, const ModuleNames& names, RealFormat format,
                                   std::string& text);
// A simple trigger: "<keyword> <interval>", its statements, "end"; written as
// `lead`, the interval, `separator` and the block.
[[nodiscard]] bool compile_simple_trigger(SourceCursor& cursor, const ModuleNames& names, RealFormat format,
                                          const char* lead, const char* separator, std::string& text);
// Expects the "end" that closes a record opened at `opened_line`.
[[nodiscard]] bool take_end(SourceCursor& cursor, const std::string& what, int opened_line);
std::string format_real(float value, RealFormat format);

// Collects the records' names of the top-level lines that start with
// `keyword` ("troop trp_x ...": the second token); a name given twice is an
// error.
[[nodiscard]] bool collect_record_names(SourceCursor& cursor, const char* keyword, RecordKind kind, ModuleNames& names);

// Scripts and the global variables they use; strings; quick strings;
// triggers; simple triggers.
[[nodiscard]] bool collect_script_names(SourceCursor& cursor, ModuleNames& names);
[[nodiscard]] bool compile_scripts(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_strings(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_quick_strings(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_triggers(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_simple_triggers(SourceCursor& cursor, const ModuleNames& names, std::string& text);

// Mission templates, presentations and scene props.
[[nodiscard]] bool compile_mission_templates(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_presentations(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_scene_props(SourceCursor& cursor, const ModuleNames& names, std::string& text);

// Skills, post effects and tableau materials.
[[nodiscard]] bool compile_skills(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_post_effects(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_tableau_materials(SourceCursor& cursor, const ModuleNames& names, std::string& text);

// Item kinds and troops.
[[nodiscard]] bool compile_item_kinds(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_troops(SourceCursor& cursor, const ModuleNames& names, std::string& text);

// The campaign's factions, quests, party templates and parties.
[[nodiscard]] bool compile_factions(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_quests(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_info_pages(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_party_templates(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_parties(SourceCursor& cursor, const ModuleNames& names, std::string& text);

// The map icons parties show on the world map.
[[nodiscard]] bool compile_map_icons(SourceCursor& cursor, const ModuleNames& names, std::string& text);

// The module meshes presentations and menus show.
[[nodiscard]] bool compile_module_meshes(SourceCursor& cursor, const ModuleNames& names, std::string& text);
// The game menus with their options, and the conversation's sentences.
[[nodiscard]] bool compile_menus(SourceCursor& cursor, const ModuleNames& names, std::string& text);
[[nodiscard]] bool compile_conversation(SourceCursor& cursor, const ModuleNames& names, std::string& text);

}  // namespace zyn::module_writer
