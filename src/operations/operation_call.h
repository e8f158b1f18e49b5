#pragma once
// The operation call (script/interpreter/operation_call.h) as the operation sets use it:
// the evaluation of a statement's operands for a statement the executors run
// themselves, and the entries of the families' handler tables.

#include <cstdint>

#include "script/interpreter/operation_call.h"

namespace zyn::operations {

// Evaluates every operand of the statement into the call: values, their low
// halves and their tags; every operand beyond the count reads 0. Stores go
// through store_operand.
void evaluate_operands(script::OperationCall& call, const script::Statement& statement, int64_t* locals,
                       int32_t trigger_code);

// One opcode of a family and its handler; families are constexpr tables of these.
struct OperationEntry {
    script::Opcode opcode;
    script::OperationHandler handler;
};

// An opcode whose operation is a pure function of op0 and op1, and the
// function; its handler is update_op0<f> or test_values<f>, so that both
// ways of running it compute the same.
struct ValueOperationEntry {
    script::Opcode opcode;
    script::ValueForm form;
    script::ValueFunction value;
};

template <script::ValueFunction f>
void update_op0(script::OperationCall& call)
{
    call.store(f(call.values[0], call.values[1]));
}

template <script::ValueFunction f>
void test_values(script::OperationCall& call)
{
    call.condition = f(call.values[0], call.values[1]) != 0;
}

}  // namespace zyn::operations
