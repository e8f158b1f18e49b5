#pragma once
// Quest: a quest record of the module with its localised title and text, a
// status word that scripts test and set, and progress values. The Game
// holds the module's quests in the order of quests.txt.
//
// quests.txt: <word> <word> <version> <count>, then per quest:
//   <string id> <name> <u32 flags> <text>
// '_' in the name and the text stands for a blank.
//
// Savegame record (what changes during play):
//   u32 status | i32 progress_b | i32 progress_a | f32 progress_value |
//   string display_name | string display_text | string script_text |
//   string slots | i32 K, K x u64 slot values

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

// The status bits that the five status queries of the scripts test, one each.
constexpr int32_t kFirstQuestStatusBit = 8;
constexpr int32_t kLastQuestStatusBit = 12;
// The flag bit that the flag query tests.
constexpr uint32_t kQuestFlagQueried = 1u << 1;

struct Quest {
    core::EngineString name;
    core::EngineString text;
    core::EngineString script_text;   // set by scripts
    core::EngineString display_text;  // the language's "<id>_text", else text
    core::EngineString display_name;  // the language's "<id>", else name
    uint32_t flags = 0;
    core::EngineString string_id;
    uint32_t status = 0;
    script::StringSlots string_slots;
    int32_t progress_a = 0;
    int32_t progress_b = -1;
    float progress_value = 0.0f;
    script::SlotArray slots;

    // One text record, then the displayed texts from the language.
    void read(core::TextFileReader& reader);

    [[nodiscard]] const core::EngineString& get_text() const { return display_text; }
    [[nodiscard]] const core::EngineString& get_name() const { return display_name; }
    // Bits kFirstQuestStatusBit..kLastQuestStatusBit; false for any other bit.
    [[nodiscard]] bool has_status_bit(int32_t bit) const;
    [[nodiscard]] bool has_queried_flag() const { return (flags & kQuestFlagQueried) != 0; }
    void set_flags(uint32_t value) { flags = value; }
    void set_script_text(const core::EngineString& value) { script_text = value; }
};

// Reads the count and the records (the header is the loader's) into
// `quests`, replacing them; the count read. A negative count reads none,
// with one warning.
int32_t read_quests(core::TextFileReader& reader, std::vector<Quest>& quests);
// <module_path>quests.txt: a missing file ends the program with
// "Unable to open file <path>".
int32_t load_quests_file(const core::EngineString& module_path, std::vector<Quest>& quests);

// The savegame's quest part: the count and every quest's record.
void write_quests_state(core::FileStreamBase& writer, const std::vector<Quest>& quests);
// More quests stored than the module has ends the program with the load
// error; false when a record is refused or the stream ran short.
[[nodiscard]] bool read_quests_state(core::FileStreamBase& reader, std::vector<Quest>& quests);

}  // namespace zyn::campaign
