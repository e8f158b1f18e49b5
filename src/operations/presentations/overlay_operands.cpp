/*
 * Turns the raw operands of a script call into checked values for the overlay operations. A caller
 * asks for the presentation first and then for text or a register. Failure comes back as null or
 * an empty optional, so each result has to be tested before use.
 */
#include "operations/presentations/overlay_operands.h"

#include "core/math/position.h"
#include "operations/checks/id_checks.h"
#include "operations/operand_values.h"
#include "script/interpreter/operation_call.h"
#include "ui/window_stack/presentation.h"

namespace zyn::operations {

ui::Presentation* presentation_with_overlay(const script::OperationCall& call, int32_t operand)
{
    // Null has two causes here: the overlay check failed, or it passed and no presentation is
    // running.
    return check_overlay_id(call.ints[operand]) ? ui::running_presentation() : nullptr;
}

std::optional<core::EngineString> checked_text(const script::OperationCall& call, int32_t operand)
{
    if (!check_string_operand(call, operand))
        return std::nullopt;
    return get_expanded_string_operand(call, operand);
}

std::optional<core::Vec2> register_xy(const script::OperationCall& call, int32_t operand)
{
    const core::Position* at = get_position_register(call, operand);
    if (!at)
        return std::nullopt;
    return core::Vec2{at->origin.x, at->origin.y};
}

float milliseconds_to_seconds(int32_t milliseconds)
{
    constexpr float kMillisecondsPerSecond = 1000.0f;
    // The divisor is a float, so fractions survive: 1500 gives 1.5.
    return static_cast<float>(milliseconds) / kMillisecondsPerSecond;
}

}  // namespace zyn::operations
