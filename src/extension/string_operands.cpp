/*
 * Fetches operands for text operations: strings are checked, expanded and, for the wide form,
 * converted to UTF-16, while a register operand yields a pointer. Failure shows in the return
 * value, and the caller's text stays unchanged.
 */
#include "extension/string_operands.h"

#include "extension/wide_text.h"
#include "operations/operand_values.h"
#include "operations/operation_call.h"
#include "script/script_context.h"
#include "script/script_errors.h"

bool read_text_operand(const OperationCall& call, int32_t operand, EngineString& text)
{
    if (!check_string_operand(call, operand))
        return false;
    text = get_expanded_string_operand(call, operand);
    return true;
}

bool read_wide_operand(const OperationCall& call, int32_t operand, std::u16string& text)
{
    EngineString narrow;
    if (!read_text_operand(call, operand, narrow))
        return false;
    text = to_wide(narrow);
    return true;
}

EngineString* get_string_register(const OperationCall& call, int32_t operand)
{
    const int32_t index = call.ints[operand];
    if (!check_register_id(index))
        return nullptr;
    // Points at the live register, so writes reach the script context directly.
    return &script_context().string_registers[index];
}
