/*
 * Takes the operand work kept out of the inline evaluation: bad register and local reads become a
 * script error and a 0, and a store decodes its operand word, then checks the destination before
 * writing.
 */
#include "script/interpreter/operand.h"

#include "script/interpreter/script_errors.h"

namespace zyn::script {

int64_t report_invalid_register_read(int32_t index)
{
    // Called only for its report: the inline read has already found the index out of range.
    static_cast<void>(check_register_id(index));
    return 0;
}

int64_t report_invalid_local_read(int32_t index)
{
    report_script_error("Invalid Local Variable ID: %d", index);
    return 0;
}

void store_operand(int64_t operand_word, int64_t* locals, int64_t value)
{
    // The mask drops the sign bit, so a literal -1 gives tag 127 and ends in the default case.
    const int32_t tag = static_cast<int32_t>((operand_word >> kOperandTagShift) & kOperandTagMask);
    const int32_t index = operand_index(operand_word);
    switch (tag) {
    case kTagRegister:
        if (check_register_id(index))
            script_context().registers[index] = value;
        return;
    case kTagGlobalVariable:
        if (!set_global_variable(index, value))
            report_script_error("Invalid Global Variable ID: %d", index);
        return;
    case kTagLocalVariable:
        // As unsigned, an index of -1 becomes 4294967295, so one comparison rejects both ends;
        // null locals give the same report even for an index in range.
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kLocalVariableCount) || locals == nullptr) {
            report_script_error("Invalid Local Variable ID: %d", index);
            return;
        }
        locals[index] = value;
        return;
    default:
        report_script_error("Illegal lvalue in statement");
        return;
    }
}

}  // namespace zyn::script
