/*
 * Turns a folder of source files into the module's text files, held in memory, and then writes
 * them or compares them with those in a folder. compile_module works in passes driven by one
 * table: load and split every source, collect all names, then compile each file against the
 * finished names. The name and compile passes each make a new cursor, so both start at the top of
 * the file. The files it returns are what write_module_files and check_module_files take.
 */
#include "module_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "module_names.h"
#include "module_record_names.h"
#include "source_files.h"

namespace zyn::module_writer {

namespace {

using Collect = bool (*)(SourceCursor&, ModuleNames&);
using Compile = bool (*)(SourceCursor&, const ModuleNames&, std::string&);

// A row gives its names in one of three ways: through `collect` when that is set, otherwise
// through `record_keyword`, and not at all when both are null. In the last case `kind` is only a
// filler, as for triggers and conversation.
struct SourceKind {
    const char* source;
    const char* output;
    const char* record_keyword;  // the names the file gives, or null
    RecordKind kind;
    Collect collect;  // when the file gives names otherwise
    Compile compile;
};

// In the order the names are collected, which is also each kind's index
// order within its file.
const SourceKind kSourceKinds[] = {
    {"strings.zmod", "strings.txt", "string", RecordKind::module_string, nullptr, compile_strings},
    {"quick_strings.zmod", "quick_strings.txt", "quick_string", RecordKind::quick_string, nullptr,
     compile_quick_strings},
    {"scripts.zmod", "scripts.txt", nullptr, RecordKind::script, collect_script_names, compile_scripts},
    {"triggers.zmod", "triggers.txt", nullptr, RecordKind::script, nullptr, compile_triggers},
    {"simple_triggers.zmod", "simple_triggers.txt", nullptr, RecordKind::script, nullptr, compile_simple_triggers},
    {"scene_props.zmod", "scene_props.txt", "scene_prop", RecordKind::scene_prop, nullptr, compile_scene_props},
    {"mission_templates.zmod", "mission_templates.txt", "mission_template", RecordKind::mission_template, nullptr,
     compile_mission_templates},
    {"presentations.zmod", "presentations.txt", "presentation", RecordKind::presentation, nullptr,
     compile_presentations},
    {"skills.zmod", "skills.txt", "skill", RecordKind::skill, nullptr, compile_skills},
    {"postfx.zmod", "postfx.txt", "post_effect", RecordKind::post_effect, nullptr, compile_post_effects},
    {"tableau_materials.zmod", "tableau_materials.txt", "tableau_material", RecordKind::tableau_material, nullptr,
     compile_tableau_materials},
    {"item_kinds.zmod", "item_kinds1.txt", "item", RecordKind::item, nullptr, compile_item_kinds},
    {"troops.zmod", "troops.txt", "troop", RecordKind::troop, nullptr, compile_troops},
    {"factions.zmod", "factions.txt", "faction", RecordKind::faction, nullptr, compile_factions},
    {"quests.zmod", "quests.txt", "quest", RecordKind::quest, nullptr, compile_quests},
    {"info_pages.zmod", "info_pages.txt", "info_page", RecordKind::info_page, nullptr, compile_info_pages},
    {"party_templates.zmod", "party_templates.txt", "party_template", RecordKind::party_template, nullptr,
     compile_party_templates},
    {"parties.zmod", "parties.txt", "party", RecordKind::party, nullptr, compile_parties},
    {"map_icons.zmod", "map_icons.txt", "map_icon", RecordKind::map_icon, nullptr, compile_map_icons},
    {"meshes.zmod", "meshes.txt", "mesh", RecordKind::module_mesh, nullptr, compile_module_meshes},
    {"menus.zmod", "menus.txt", "menu", RecordKind::menu, nullptr, compile_menus},
    {"conversation.zmod", "conversation.txt", nullptr, RecordKind::script, nullptr, compile_conversation},
};

// Reads the bytes without newline translation, so that check_module_files compares exactly what is
// on disk. Returns false when the file can't be opened, which the callers take as the file being
// absent.
bool read_file(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

}  // namespace

bool compile_module(const std::string& source_folder, const std::string& module_folder, std::vector<ModuleFile>& files,
                    std::string& error)
{
    struct Loaded {
        // Points into the constant table, so it stays valid for the whole call.
        const SourceKind* kind;
        SourceFile file;
    };
    std::vector<Loaded> sources;
    SourceErrors errors;
    for (const SourceKind& kind : kSourceKinds) {
        std::string text;
        // A source that can't be read is passed over, so a module may have only some of its files
        // compiled from source.
        if (!read_file(source_folder + "/" + kind.source, text))
            continue;
        // The reference is good only within this round, since the next emplace_back may move the
        // elements.
        Loaded& loaded = sources.emplace_back();
        loaded.kind = &kind;
        if (!split_source(kind.source, text, loaded.file, errors)) {
            error = errors.first();
            return false;
        }
    }
    if (sources.empty()) {
        error = source_folder + ": no module source files (*.zmod)";
        return false;
    }

    // Every name first, so that a record may name any other.
    ModuleNames names;
    // Tells the collector which files are about to be compiled anew. With item_kinds.zmod loaded,
    // item_kinds1.txt is not read for names; otherwise every id present in both would be refused
    // as taken when the source is collected.
    std::vector<std::string> compiled;
    for (const Loaded& loaded : sources)
        compiled.emplace_back(loaded.kind->output);
    if (!collect_module_record_names(module_folder, compiled, names, error))
        return false;
    for (const Loaded& loaded : sources) {
        SourceCursor cursor(loaded.file, errors);
        // `collect` is tried first, then the keyword; a file with neither counts as collected.
        const bool collected = loaded.kind->collect ? loaded.kind->collect(cursor, names)
                               : loaded.kind->record_keyword
                                   ? collect_record_names(cursor, loaded.kind->record_keyword, loaded.kind->kind, names)
                                   : true;
        if (!collected) {
            error = errors.first();
            return false;
        }
    }

    // Results of an earlier call are dropped only now, so an error in loading or collecting leaves
    // the caller's list as it was.
    files.clear();
    for (const Loaded& loaded : sources) {
        SourceCursor cursor(loaded.file, errors);
        ModuleFile& file = files.emplace_back();
        file.name = loaded.kind->output;
        if (!loaded.kind->compile(cursor, names, file.text)) {
            error = errors.first();
            // Leaves no part of the module behind, not even the files that did compile.
            files.clear();
            return false;
        }
    }
    return true;
}

bool write_module_files(const std::string& folder, const std::vector<ModuleFile>& files, std::string& error)
{
    for (const ModuleFile& file : files) {
        const std::string path = folder + "/" + file.name;
        // In the same folder as its target, so the rename stays within one file system and doesn't
        // need to copy.
        const std::string temporary = path + ".writing";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << file.text;
            // Closed before the test because buffered text may reach the disk only now, and a
            // failure to write it shows in the stream's state. A failed open is caught by the same
            // test. The file must also be closed before it is renamed.
            out.close();
            if (!out) {
                std::remove(temporary.c_str());
                error = temporary + ": unable to write";
                return false;
            }
        }
        // Files are replaced one by one, so when this fails the ones earlier in the list already
        // have their new text.
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::remove(temporary.c_str());
            error = path + ": unable to replace";
            return false;
        }
    }
    return true;
}

bool check_module_files(const std::string& folder, const std::vector<ModuleFile>& files, std::string& error)
{
    // Goes by the compiled list alone, so other files in the folder are not looked at.
    for (const ModuleFile& file : files) {
        std::string committed;
        const std::string path = folder + "/" + file.name;
        if (!read_file(path, committed)) {
            error = path + ": missing";
            return false;
        }
        // Compares byte by byte: a different line ending or a missing last newline counts as a
        // difference.
        if (committed != file.text) {
            error = path + ": differs from what its source compiles to";
            return false;
        }
    }
    return true;
}

}  // namespace zyn::module_writer
