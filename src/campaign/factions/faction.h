#pragma once
// Faction: a side of the campaign with a name, a colour, relations to every
// faction of the module and rank names. The Game holds the module's
// factions in the order of factions.txt.
//
// factions.txt: <word> <word> <version> <count F>, then per faction:
//   <string id> <name> <u32 flags> <u32 colour> <F relations> <rank count N> <N rank names>
// '_' in the name stands for a blank; the colour's alpha byte is always
// read as 0xFF.
//
// Savegame record, after the count F of the file:
//   i32 K, K x u64 slot values | F x f32 relations | string name |
//   u8 custom-name flag | u32 colour | i32 0 | string slots

#include <array>
#include <cstdint>
#include <vector>

#include "script/records/string_slots.h"
#include "core/text/engine_string.h"
#include "script/records/slot_array.h"

namespace zyn::core {
class FileStreamBase;
class TextFileReader;
}  // namespace zyn::core

namespace zyn::campaign {

constexpr int32_t kMaxFactionCount = 128;  // the relations a faction keeps
constexpr int32_t kPlayerFaction = 0;      // the player's side: attitudes are relations toward it
constexpr uint32_t kOpaqueAlpha = 0xFF000000u;
constexpr int32_t kFactionStringSlotsTail = -1;  // a faction's string slots' trailing value when built

struct Faction {
    core::EngineString name;       // display name
    uint8_t custom_name = 0;       // a script named it: the stored name wins over the language's
    core::EngineString string_id;  // module id, the key of the localised name
    uint32_t flags = 0;
    uint32_t colour = kOpaqueAlpha;                   // ARGB, alpha always 0xFF
    std::array<float, kMaxFactionCount> relations{};  // to faction i
    int32_t rank_count = 0;
    std::vector<core::EngineString> ranks;
    float factor = 1.0f;      // 1.0 when built and when read
    script::SlotArray slots;  // script slot values
    script::StringSlots string_slots{kFactionStringSlotsTail};

    // One text record of a file of `faction_count` factions; `index` names
    // it in warnings. A negative rank count is read as none.
    void read(core::TextFileReader& reader, int32_t faction_count, int32_t index);

    // The stored name when a script named the faction, else the language's
    // text for its id, else the stored name.
    [[nodiscard]] const core::EngineString& get_name() const;
    void set_name(const core::EngineString& text);  // and marks the name as the faction's own
    [[nodiscard]] uint32_t get_colour() const { return colour; }
    void set_colour(uint32_t argb) { colour = argb | kOpaqueAlpha; }
};

// Reads the count and the records (the header is the loader's) into
// `factions`, replacing them; the count read, or -1 when the file holds more
// factions than a faction keeps relations for (the file is then refused,
// with one line naming it, and `factions` is left empty).
int32_t read_factions(core::TextFileReader& reader, std::vector<Faction>& factions);
// <module_path>factions.txt: a missing file ends the program with
// "Unable to open file <path>".
int32_t load_factions_file(const core::EngineString& module_path, std::vector<Faction>& factions);

// The savegame's faction part: the count and every faction's record.
void write_factions_state(core::FileStreamBase& writer, const std::vector<Faction>& factions);
// More factions stored than the module has ends the program with the load
// error; false when a record is refused or the stream ran short.
[[nodiscard]] bool read_factions_state(core::FileStreamBase& reader, std::vector<Faction>& factions);

}  // namespace zyn::campaign
