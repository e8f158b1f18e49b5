/*
 * Turns the raw operands of a call into what handlers work with: fixed-point numbers, pointers
 * into the register arrays, and texts. The script context is the shared state, and its multiplier
 * is read anew for each conversion. The string getters build on one another, from raw text to
 * expanded text to name.
 */
#include "operations/operand_values.h"

#include "campaign/text_tokens.h"
#include "core/math/numeric_helpers.h"
#include "core/math/position.h"
#include "operations/operation_call.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"
#include "script/loading/module_strings.h"

namespace zyn::operations {

namespace {

// The script machine's variables, which never move: every operand read
// would otherwise find them again.
script::ScriptContext& g_context = script::script_context();

}  // namespace

int32_t fixed_point_multiplier() { return g_context.fixed_point_multiplier; }

float from_fixed_point(int64_t value)
{
    // Both sides become floats first, so the fraction survives: with a multiplier of 100, 250
    // gives 2.5, where an integer division would give 2.
    return static_cast<float>(value) / static_cast<float>(fixed_point_multiplier());
}

int64_t to_fixed_point_rounded(float value)
{
    return core::round_to_int64(value * static_cast<float>(fixed_point_multiplier()));
}

int64_t to_fixed_point_truncated(float value)
{
    // With a multiplier of 10, -1.29 becomes about -12.9 and then -12, while the rounded form
    // gives -13.
    return core::truncate_float_to_int64(value * static_cast<float>(fixed_point_multiplier()));
}

core::Position* get_position_register(const script::OperationCall& call, int32_t operand)
{
    const int32_t index = call.ints[operand];
    if (!script::check_register_id(index))
        return nullptr;
    // Points into the context, so a write through it changes the register itself, and two operands
    // naming one register get the same pointer.
    return &g_context.position_registers[index];
}

float* get_float_register(const script::OperationCall& call, int32_t operand)
{
    const int32_t index = call.ints[operand];
    if (!script::check_register_id(index))
        return nullptr;
    return &g_context.float_registers[index];
}

bool check_string_operand(const script::OperationCall& call, int32_t operand)
{
    return script::check_string_operand_id(call.ints[operand], call.kinds[operand]);
}

const core::EngineString& get_string_operand(const script::OperationCall& call, int32_t operand)
{
    return script::get_string_operand_text(call.values[operand], call.kinds[operand]);
}

core::EngineString get_expanded_string_operand(const script::OperationCall& call, int32_t operand)
{
    core::EngineString text;
    campaign::substitute_text_tokens(text, get_string_operand(call, operand), false);
    return text;
}

core::EngineString get_name_operand(const script::OperationCall& call, int32_t operand)
{
    core::EngineString name = get_expanded_string_operand(call, operand);
    // Runs after the expansion, so that blanks brought in by tokens are replaced too.
    name.replace_all(core::EngineString(" "), core::EngineString("_"));
    return name;
}

}  // namespace zyn::operations
