#include "operations/operand_values.h"

#include "core/numeric_helpers.h"
#include "core/position.h"
#include "core/text_tokens.h"
#include "operations/operation_call.h"
#include "script/module_strings.h"
#include "script/script_context.h"
#include "script/script_errors.h"

int32_t fixed_point_multiplier() { return script_context().fixed_point_multiplier; }

float from_fixed_point(int64_t value)
{
    return static_cast<float>(value) / static_cast<float>(fixed_point_multiplier());
}

int64_t to_fixed_point_rounded(float value)
{
    return round_to_int64(value * static_cast<float>(fixed_point_multiplier()));
}

int64_t to_fixed_point_truncated(float value)
{
    return truncate_float_to_int64(value * static_cast<float>(fixed_point_multiplier()));
}

Position* get_position_register(const OperationCall& call, int32_t operand)
{
    const int32_t index = call.ints[operand];
    if (!check_register_id(index))
        return nullptr;
    return &script_context().position_registers[index];
}

float* get_float_register(const OperationCall& call, int32_t operand)
{
    const int32_t index = call.ints[operand];
    if (!check_register_id(index))
        return nullptr;
    return &script_context().float_registers[index];
}

bool check_string_operand(const OperationCall& call, int32_t operand)
{
    return check_string_operand_id(call.ints[operand], call.kinds[operand]);
}

const EngineString& get_string_operand(const OperationCall& call, int32_t operand)
{
    return get_string_operand_text(call.values[operand], call.kinds[operand]);
}

EngineString get_expanded_string_operand(const OperationCall& call, int32_t operand)
{
    EngineString text;
    substitute_text_tokens(text, get_string_operand(call, operand), false);
    return text;
}
