#pragma once
// Operands of the string operations: string operands read as expanded
// text, as bytes or as UTF-16 (wide_text.h), and the target string register.

#include <cstdint>
#include <string>

#include "core/text/engine_string.h"

namespace zyn::script {
struct OperationCall;
}

namespace zyn::extension {

// The expanded text of string operand i; false after its check reported.
[[nodiscard]] bool read_text_operand(const script::OperationCall& call, int32_t operand, core::EngineString& text);
// The expanded text of string operand i, the operand's own text when it
// holds no token (otherwise `storage` holds it); null after its check reported.
[[nodiscard]] const core::EngineString* read_text_reference(const script::OperationCall& call, int32_t operand,
                                                            core::EngineString& storage);
// The same as UTF-16 code units.
[[nodiscard]] bool read_wide_operand(const script::OperationCall& call, int32_t operand, std::u16string& text);
// The string register named by operand i, or null after "Invalid Register ID: %d".
[[nodiscard]] core::EngineString* get_string_register(const script::OperationCall& call, int32_t operand);

}  // namespace zyn::extension
