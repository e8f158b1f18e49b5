#include "extension/strings/string_operands.h"

#include "extension/strings/wide_text.h"
#include "operations/operand_values.h"
#include "operations/operation_call.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

bool read_text_operand(const script::OperationCall& call, int32_t operand, core::EngineString& text)
{
    if (!operations::check_string_operand(call, operand))
        return false;
    text = operations::get_expanded_string_operand(call, operand);
    return true;
}

const core::EngineString* read_text_reference(const script::OperationCall& call, int32_t operand,
                                              core::EngineString& storage)
{
    if (!operations::check_string_operand(call, operand))
        return nullptr;
    return &operations::read_expanded_string_operand(call, operand, storage);
}

bool read_wide_operand(const script::OperationCall& call, int32_t operand, std::u16string& text)
{
    core::EngineString narrow;
    if (!read_text_operand(call, operand, narrow))
        return false;
    text = to_wide(narrow);
    return true;
}

core::EngineString* get_string_register(const script::OperationCall& call, int32_t operand)
{
    const int32_t index = call.ints[operand];
    if (!script::check_register_id(index))
        return nullptr;
    return &script::script_context().string_registers[index];
}

}  // namespace zyn::extension
