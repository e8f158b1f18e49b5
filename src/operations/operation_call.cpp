/*
 * Fills an operation call from a statement, so that handlers find the evaluated operands in fixed
 * places.
 */
#include "operations/operation_call.h"

namespace zyn::operations {

void evaluate_operands(script::OperationCall& call, const script::Statement& statement, int64_t* locals,
                       int32_t trigger_code)
{
    call.statement = &statement;
    call.locals = locals;
    call.trigger_code = trigger_code;
    // Stays true unless a handler such as test_values overwrites it.
    call.condition = true;
    call.store_slot = nullptr;
    const int32_t count = statement.operand_count;
    for (int32_t i = 0; i < count; ++i) {
        int32_t tag = 0;
        const int64_t value = script::evaluate_operand(statement, locals, i, tag);
        call.values[i] = value;
        // Keeps the low 32 bits: 4294967301 (2^32 + 5) reads as 5 here and in full in values.
        call.ints[i] = static_cast<int32_t>(value);
        call.kinds[i] = tag;
    }
    // Handlers read optional trailing operands as 0.
    for (int32_t i = count; i < script::kMaxOperands; ++i) {
        call.values[i] = 0;
        call.ints[i] = 0;
        call.kinds[i] = 0;
    }
}

}  // namespace zyn::operations
