#pragma once
// Module strings (strings.txt) and quick strings (quick_strings.txt): the
// texts module scripts show to the player. Operands tagged 3 name a module
// string, operands tagged 22 a quick string, and an untagged operand where a
// text is expected names one of the 128 string registers. Lookups never
// fail: an id outside its table yields a fixed fallback text.
//
// strings.txt:       <kind> <version> <count> then per record: <id> <text>
// quick_strings.txt: <count> then per record: <id> <text>
// Texts are single tokens whose underscores stand for blanks.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::script {

struct ModuleString {
    core::EngineString text;  // underscores already replaced by blanks
    core::EngineString id;    // the key, also of its translation in the language table
};

// Read the count and the records, replacing the table.
void read_module_strings(core::TextFileReader& reader);
void read_quick_strings(core::TextFileReader& reader);

[[nodiscard]] int32_t module_string_count();
[[nodiscard]] int32_t quick_string_count();
[[nodiscard]] const ModuleString& get_module_string(int32_t index);  // 0 <= index < count
[[nodiscard]] const ModuleString& get_quick_string(int32_t index);

// The translation of the record's id when the language table has one, else its own text.
[[nodiscard]] const core::EngineString& get_localized_text(const ModuleString& record);

// The text a string operand stands for, by its tag: 0 a string register,
// 22 a quick string, any other a module string. Out of range:
// "Invalid String-register!", "Invalid Quick-String!" or "Unexisting String!".
[[nodiscard]] const core::EngineString& get_string_operand_text(int64_t id, int32_t tag);

}  // namespace zyn::script
