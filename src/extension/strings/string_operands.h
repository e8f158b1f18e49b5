#pragma once
// Operands of the string operations: string operands read as expanded
// text, as bytes or as UTF-16 (wide_text.h), and the target string register.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/engine_string.h"

namespace zyn::script {
struct OperationCall;
}

namespace zyn::extension {

// The expanded text of string operand i; false after its check reported.
[[nodiscard]] bool read_text_operand(const script::OperationCall& call, int32_t operand, core::EngineString& text);
// A string operand as the wide operations read it: its expanded text (the
// operand's own when it holds no token, otherwise `storage`) and, when that
// is ASCII up to its first zero byte, those bytes, each one UTF-16 unit.
struct TextUnits {
    const core::EngineString* text = nullptr;
    std::string_view ascii;
    bool is_ascii = false;
    std::optional<core::EngineString> storage;  // made only for a text with tokens

    // The UTF-16 units, converted only for a text beyond ASCII.
    [[nodiscard]] size_t unit_count() const;
};
// False after the operand's check reported.
[[nodiscard]] bool read_text_units(const script::OperationCall& call, int32_t operand, TextUnits& units);
// The same as UTF-16 code units.
[[nodiscard]] bool read_wide_operand(const script::OperationCall& call, int32_t operand, std::u16string& text);
// The string register named by operand i, or null after "Invalid Register ID: %d".
[[nodiscard]] core::EngineString* get_string_register(const script::OperationCall& call, int32_t operand);

}  // namespace zyn::extension
