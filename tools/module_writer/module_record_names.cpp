/*
 * Fills a ModuleNames with the ids of items, sounds, particle systems and scenes found in a module
 * folder's existing text files. Each kind has a function that turns an opened file into a list of
 * ids, and collect_file runs it unless the file is compiled from source or absent. The ids are
 * added in file order, which makes a record's place in its file its index.
 */
#include "module_record_names.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/files/text_file_reader.h"
#include "core/text/engine_string.h"
#include "script/items/item_kind.h"
#include "script/loading/module_file_frame.h"
#include "script/records/particle_system_kind.h"
#include "sound/sound_system.h"

namespace zyn::module_writer {

namespace {

// Opens a module file when it exists; `present` tells whether it does.
bool open_module_file(const std::string& path, core::TextFileReader& reader, bool& present, std::string& error)
{
    present = false;
    // The probe separates a file that isn't there, which is no error and leaves `present` false,
    // from one that is there but that the reader fails to open, which is.
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (probe == nullptr)
        return true;
    std::fclose(probe);
    present = true;
    if (!reader.open(core::EngineString(path.c_str()))) {
        error = path + ": unable to open";
        return false;
    }
    return true;
}

bool add_names(const std::string& path, RecordKind kind, const std::vector<std::string>& ids, ModuleNames& names,
               std::string& error)
{
    for (const std::string& id : ids) {
        // Names are unique across kinds, so this also fails when an id was already added from
        // another of the files, such as a sound named like an item.
        if (!names.add(kind, id)) {
            error = path + ": the id '" + id + "' is given twice";
            return false;
        }
    }
    return true;
}

using ReadIds = std::function<std::vector<std::string>(core::TextFileReader&)>;

// The ids of scenes.txt, whose records the writer does not compile: each is
// its id and ten fields, then two counted lists and the outer terrain's name.
constexpr int32_t kSceneFieldsAfterId = 10;
// Each list is its length followed by that many tokens.
constexpr int32_t kSceneCountedLists = 2;

// Only the ids are kept, but every other token has to be read past, because the next id is found
// by position alone. With lists of 2 and 0 entries, 15 tokens follow the id: ten fields, 1 + 2, 1
// + 0 and the terrain's name. A wrong number here would make later ids come from the middle of a
// record.
std::vector<std::string> read_scene_ids(core::TextFileReader& reader)
{
    (void)script::read_file_header(reader);
    int32_t count = 0;
    reader.read_int(count);
    std::vector<std::string> ids;
    core::EngineString token;
    for (int32_t i = 0; i < count; ++i) {
        reader.read_string(token);
        ids.emplace_back(token.c_str());
        for (int32_t field = 0; field < kSceneFieldsAfterId; ++field)
            reader.read_string(token);
        for (int32_t list = 0; list < kSceneCountedLists; ++list) {
            int32_t length = 0;
            reader.read_int(length);
            for (int32_t entry = 0; entry < length; ++entry)
                reader.read_string(token);
        }
        reader.read_string(token);
    }
    return ids;
}

bool collect_file(const std::string& folder, const char* file, const std::vector<std::string>& compiled,
                  RecordKind kind, const ReadIds& read_ids, ModuleNames& names, std::string& error)
{
    // `compiled` holds output names such as "item_kinds1.txt", not source names. The old output is
    // skipped because its ids would clash with the same ids collected from the source.
    if (std::find(compiled.begin(), compiled.end(), file) != compiled.end())
        return true;
    const std::string path = folder + "/" + file;
    core::TextFileReader reader;
    bool present = false;
    if (!open_module_file(path, reader, present, error))
        return false;
    // An absent file counts as success, and `read_ids` is then not called, as the reader was never
    // opened.
    return !present || add_names(path, kind, read_ids(reader), names, error);
}

}  // namespace

bool collect_module_record_names(const std::string& module_folder, const std::vector<std::string>& compiled,
                                 ModuleNames& names, std::string& error)
{
    // The engine's reader fills a table shared by the whole program, so the ids are copied out
    // first and the table is cleared after; clearing it earlier would leave nothing to copy.
    const ReadIds items = [](core::TextFileReader& reader) {
        const int32_t version = script::read_file_header(reader);
        script::read_item_kinds(reader, version);
        std::vector<std::string> ids;
        for (int32_t i = 0; i < script::item_kind_count(); ++i)
            ids.emplace_back(script::get_item_kind(i).id.c_str());
        script::clear_item_kinds();
        return ids;
    };
    // A sound table of its own, without a device: only its records are wanted.
    const ReadIds sounds = [](core::TextFileReader& reader) {
        sound::SoundSystem table;
        const int32_t version = script::read_file_header(reader);
        table.read_sounds(reader, version);
        std::vector<std::string> ids;
        for (const sound::SoundKind& kind : table.sounds)
            ids.emplace_back(kind.name.c_str());
        return ids;
    };
    // Works like the items above: the kinds go into a shared table, which is emptied once the ids
    // are copied.
    const ReadIds particle_systems = [](core::TextFileReader& reader) {
        (void)script::read_file_header(reader);
        script::load_particle_system_kinds(reader);
        std::vector<std::string> ids;
        for (const script::ParticleSystemKind& kind : script::particle_system_kinds())
            ids.emplace_back(kind.id.c_str());
        script::particle_system_kinds().clear();
        return ids;
    };
    // Stops at the first file that fails, so `error` keeps that file's message. The order of the
    // four doesn't change an index, since each kind is counted by itself.
    return collect_file(module_folder, "item_kinds1.txt", compiled, RecordKind::item, items, names, error) &&
           collect_file(module_folder, "sounds.txt", compiled, RecordKind::sound, sounds, names, error) &&
           collect_file(module_folder, "particle_systems.txt", compiled, RecordKind::particle_system, particle_systems,
                        names, error) &&
           collect_file(module_folder, "scenes.txt", compiled, RecordKind::scene, read_scene_ids, names, error);
}

}  // namespace zyn::module_writer
