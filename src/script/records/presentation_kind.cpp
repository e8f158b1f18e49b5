/*
 * Holds the registry of presentation records and the ids found for the names the engine knows.
 * Reading a file replaces the registry, publishes the new count and then looks up those names, in
 * that order, since both later steps work on the finished registry. Adding, removing and clearing
 * also republish the count, because script id checks rely on it. Records are shared, so a caller
 * can keep one alive after the registry has let it go.
 */
#include "script/records/presentation_kind.h"

#include <array>
#include <utility>
#include <vector>

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_file_frame.h"
#include "script/records/record_table.h"

namespace zyn::script {

namespace {

// Indexed by the BuiltinPresentation values, so the two lists must keep the same order and length.
constexpr const char* kBuiltinNames[kBuiltinPresentationCount] = {
    "prsnt_game_start",
    "prsnt_game_escape",
    "prsnt_game_credits",
    "prsnt_game_before_quit",
    "prsnt_game_multiplayer_admin_panel",
    "prsnt_game_profile_banner_selection",
    "prsnt_game_custom_battle_designer",
    "prsnt_zyn_mission_debug_window",
};

// Records are held by shared pointer: ids stay contiguous while a record
// whose triggers are running outlives its removal until the run ends.
std::vector<std::shared_ptr<PresentationKind>>& registry()
{
    static std::vector<std::shared_ptr<PresentationKind>> kinds;
    return kinds;
}

std::array<int32_t, kBuiltinPresentationCount>& builtin_ids()
{
    // Filled with -1 because the zeros of an initialised array would read as id 0, a valid record.
    static std::array<int32_t, kBuiltinPresentationCount> ids = [] {
        std::array<int32_t, kBuiltinPresentationCount> none{};
        none.fill(-1);
        return none;
    }();
    return ids;
}

// Id checks of the script handlers read the count from here.
void count_presentations() { script_record_counts().presentations = presentation_count(); }

}  // namespace

const char* builtin_presentation_name(int32_t index)
{
    if (index < 0 || index >= kBuiltinPresentationCount)
        return "";
    return kBuiltinNames[index];
}

int32_t builtin_presentation_id(int32_t index)
{
    if (index < 0 || index >= kBuiltinPresentationCount)
        return -1;
    return builtin_ids()[static_cast<size_t>(index)];
}

void read_presentations(core::TextFileReader& reader)
{
    read_file_header(reader);
    read_record_table(reader, registry(), [&reader](std::shared_ptr<PresentationKind>& kind, int32_t i) {
        kind = std::make_shared<PresentationKind>();
        reader.read_string(kind->name);
        reader.read_int(kind->flags);
        reader.read_int(kind->background_mesh);
        // Names the triggers by position and id, so record 1 might give "Presentation [1]
        // prsnt_game_escape".
        const core::EngineString prefix = core::EngineString::format("Presentation [%d] %s", i, kind->name.c_str());
        kind->triggers.read(reader, prefix.c_str());
        kind->triggers.use_mission_clock();
    });
    count_presentations();
    // Must come after the table is read: the records are gathered in a temporary vector, and the
    // registry still holds the old ones until the last has been read.
    resolve_builtin_presentations();
}

void resolve_builtin_presentations()
{
    const std::vector<std::shared_ptr<PresentationKind>>& kinds = registry();
    for (int32_t b = 0; b < kBuiltinPresentationCount; ++b) {
        int32_t found = -1;
        // The test on found ends the search at the first match, so a duplicate name further on is
        // ignored.
        for (size_t id = 0; id < kinds.size() && found < 0; ++id) {
            if (kinds[id]->name == kBuiltinNames[b])
                found = static_cast<int32_t>(id);
        }
        if (found < 0)
            core::log_message("Unable to map presentation %s", kBuiltinNames[b]);
        // Stored even when nothing was found, so an id from an earlier module is overwritten with
        // -1.
        builtin_ids()[static_cast<size_t>(b)] = found;
    }
}

int32_t add_presentation(std::unique_ptr<PresentationKind> kind)
{
    // Refusing null here means the name search can dereference each entry without a check.
    if (!kind)
        return -1;
    registry().push_back(std::move(kind));
    count_presentations();
    return presentation_count() - 1;
}

bool remove_presentation(int32_t id)
{
    const int32_t count = presentation_count();
    // With 5 records, -1 becomes 4 and -5 becomes 0, while -6 becomes -1 and is refused by the
    // range test below.
    if (id < 0)
        id += count;
    if (id < 0 || id >= count)
        return false;
    // Gives up only the registry's share; a caller holding the shared form still has a whole
    // record.
    registry().erase(registry().begin() + id);
    count_presentations();
    return true;
}

void clear_presentations()
{
    registry().clear();
    builtin_ids().fill(-1);
    count_presentations();
}

int32_t presentation_count() { return static_cast<int32_t>(registry().size()); }

// The temporary share ends on return, so the plain pointer is good only while the registry or
// another holder keeps the record.
PresentationKind* find_presentation(int32_t id) { return share_presentation(id).get(); }

std::shared_ptr<PresentationKind> share_presentation(int32_t id)
{
    if (id < 0 || id >= presentation_count())
        return nullptr;
    return registry()[static_cast<size_t>(id)];
}

}  // namespace zyn::script
