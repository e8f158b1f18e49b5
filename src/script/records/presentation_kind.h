#pragma once
// Presentation records: the module-defined screens of presentations.txt.
// Each record names the simple triggers that build and drive its overlays
// (their intervals are trigger codes -60 .. -64, see
// ui/window_stack/presentation.h). Ids are indexes into the registry; the eight
// presentations the engine starts itself are looked up by name once the
// file is read. Lua may add and remove records while the game runs; a
// running presentation keeps the id it was started with.
//
// presentations.txt: a header (two words, the version), then <count>, then
// per record: <id> <flags> <background mesh> <simple trigger list>.

#include <cstdint>
#include <memory>

#include "core/text/engine_string.h"
#include "script/triggers/simple_trigger.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::script {

// Record flags.
constexpr int32_t kPresentationReadOnly = 0x1;      // takes no input; hosted low in the battle's HUD
constexpr int32_t kPresentationKeepsRunning = 0x2;  // survives another presentation started over the battle
constexpr int32_t kPresentationNoWrapText = 0x8000;

struct PresentationKind {
    static constexpr int32_t kFreshTriggerClock = 1;

    core::EngineString name;  // e.g. "prsnt_game_start"
    int32_t flags = 0;
    SimpleTriggerList triggers{kFreshTriggerClock};
    int32_t background_mesh = 0;  // meshes.txt record; 0 or less: none
};

// The presentations the engine starts itself, in lookup order.
enum BuiltinPresentation : int32_t {
    kPrsntGameStart,
    kPrsntGameEscape,
    kPrsntGameCredits,
    kPrsntGameBeforeQuit,
    kPrsntGameMultiplayerAdminPanel,
    kPrsntGameProfileBannerSelection,
    kPrsntGameCustomBattleDesigner,
    kPrsntMissionDebugWindow,
    kBuiltinPresentationCount,
};
[[nodiscard]] const char* builtin_presentation_name(int32_t index);
// The id resolved for the name; -1 when the module has no such presentation.
[[nodiscard]] int32_t builtin_presentation_id(int32_t index);

// Reads the header and the records, replacing the registry, then resolves
// the built-in names. Every trigger runs on the mission clock, stamped now.
void read_presentations(core::TextFileReader& reader);
// For each built-in name, the lowest id whose name matches exactly, or -1
// with "Unable to map presentation %s" in the log.
void resolve_builtin_presentations();
// Appends the record and returns its id. The built-in ids stay as they are.
int32_t add_presentation(std::unique_ptr<PresentationKind> kind);
// A negative id counts from the end (-1 is the last); later records move
// down one id. False, and nothing changes, outside the registry.
bool remove_presentation(int32_t id);
// Empties the registry (module unloaded); the built-in ids become -1.
void clear_presentations();

[[nodiscard]] int32_t presentation_count();
// Null outside 0 .. count - 1. The shared form keeps the record alive while
// its triggers run, whatever the scripts do to the registry meanwhile.
[[nodiscard]] PresentationKind* find_presentation(int32_t id);
[[nodiscard]] std::shared_ptr<PresentationKind> share_presentation(int32_t id);

}  // namespace zyn::script
