#pragma once
// Reading and converting operands the way every family of both operation
// sets does: string operands with their checks and token expansion, position
// and float register operands with the register check, fixed-point values
// through the multiplier, and clamping into a half-open range.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::core {
struct Position;
}
namespace zyn::script {
struct OperationCall;
}

namespace zyn::operations {

// lo when v < lo, end - 1 when v >= end, else v.
[[nodiscard]] inline int32_t clamp_to_range(int32_t v, int32_t lo, int32_t end)
{
    if (v < lo)
        return lo;
    if (v >= end)
        return end - 1;
    return v;
}

// The multiplier of fixed-point script values (always above 0).
[[nodiscard]] int32_t fixed_point_multiplier();
// A fixed-point value as a float: the 64-bit value converted to float, then
// divided by the multiplier.
[[nodiscard]] float from_fixed_point(int64_t value);
// A float as fixed point: times the multiplier, rounded (an exact half
// rounds down) or truncated toward zero.
[[nodiscard]] int64_t to_fixed_point_rounded(float value);
[[nodiscard]] int64_t to_fixed_point_truncated(float value);

// Position register of operand i after the register check; null (the check
// reported "Invalid Register ID: %d") when the index is outside 0..127.
[[nodiscard]] core::Position* get_position_register(const script::OperationCall& call, int32_t operand);
// Float register of operand i, checked the same way.
[[nodiscard]] float* get_float_register(const script::OperationCall& call, int32_t operand);

// The registers of operands first, first + 1, ... into the given pointers
// (each a Position* or const Position*, a float* or const float*), checked
// in that order; false at the first failed check, which reported it, and
// the later operands are then not checked.
template <typename... Registers>
[[nodiscard]] bool get_position_registers(const script::OperationCall& call, int32_t first, Registers*&... registers)
{
    int32_t operand = first;
    return (((registers = get_position_register(call, operand++)) != nullptr) && ...);
}

template <typename... Registers>
[[nodiscard]] bool get_float_registers(const script::OperationCall& call, int32_t first, Registers*&... registers)
{
    int32_t operand = first;
    return (((registers = get_float_register(call, operand++)) != nullptr) && ...);
}

// Checks string operand i by its kind (module string, quick string, string
// register); false after the check reported its script error.
[[nodiscard]] bool check_string_operand(const script::OperationCall& call, int32_t operand);
// The raw text of string operand i (fallback texts for bad ids).
[[nodiscard]] const core::EngineString& get_string_operand(const script::OperationCall& call, int32_t operand);
// Its expanded text: the {tokens} replaced and '^' made a line break.
[[nodiscard]] core::EngineString get_expanded_string_operand(const script::OperationCall& call, int32_t operand);
// The expanded text as a resource name: every blank an underscore.
[[nodiscard]] core::EngineString get_name_operand(const script::OperationCall& call, int32_t operand);

}  // namespace zyn::operations
