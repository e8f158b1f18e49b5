#pragma once
// PartyTemplate: a recipe from which parties are spawned: a name, a
// faction, a personality and up to six stacks of troops with their size
// range. The module's templates are one global array, read at module load
// in the order of party_templates.txt and kept until the next load.
//
// party_templates.txt: <word> <word> <version> <count>, then per template:
//   <string id> <name> <u64 flags> <i32 menu> <i32 faction> <i32 personality>
//   six stacks, each <i32 troop> and, only when the troop is 0 or more,
//   <i32 minimum> <i32 maximum> <u32 stack flags>
// '_' in the name stands for a blank. A troop of -1 is an empty stack.
//
// Savegame record: i32 spawned, i32 removed, i32 third counter |
//   i32 K, K x u64 slot values

#include <array>
#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"
#include "script/records/slot_array.h"

namespace zyn::core {
class FileStreamBase;
class TextFileReader;
}  // namespace zyn::core

namespace zyn::campaign {

constexpr int32_t kTemplateStackCount = 6;

struct TemplateStack {
    int32_t troop = -1;  // -1 for none
    int32_t minimum = 0;
    int32_t maximum = 0;
    uint32_t flags = 0;
};

struct PartyTemplate {
    core::EngineString name;
    core::EngineString string_id;
    uint64_t flags = 0;
    int32_t menu = 0;
    int32_t faction = 0;
    int32_t personality = 0;
    // Run-time counters: parties spawned from it, removed, and a third;
    // cleared after reading and at a new game.
    int32_t spawned_count = 0;
    int32_t removed_count = 0;
    int32_t third_count = 0;
    std::array<TemplateStack, kTemplateStackCount> stacks{};
    script::SlotArray slots;

    // One text record; its counters cleared.
    void read(core::TextFileReader& reader);
    void clear_counters();
    // The language's text for the template's string id when it has one, else its name.
    [[nodiscard]] const core::EngineString& get_display_name() const;
};

// The module's templates.
[[nodiscard]] std::vector<PartyTemplate>& party_templates();
// Null outside the array.
[[nodiscard]] PartyTemplate* find_party_template(int32_t id);

// Reads the count and the records (the header is the loader's), replacing
// the array; the count read. A negative count reads none, with one warning.
int32_t read_party_templates(core::TextFileReader& reader);
// <module_path>party_templates.txt: a missing file ends the program with
// "Unable to open file <path>".
int32_t load_party_templates_file(const core::EngineString& module_path);

// The savegame's template part: the count and every template's record.
void write_party_templates_state(core::FileStreamBase& writer);
// More templates stored than the module has ends the program with the load
// error; false when a record is refused or the stream ran short.
[[nodiscard]] bool read_party_templates_state(core::FileStreamBase& reader);

}  // namespace zyn::campaign
