#pragma once
// The operation call (script/operation_call.h) as the operation sets use it:
// the evaluation of a statement's operands for a statement the executors run
// themselves, and the entries of the families' handler tables.

#include <cstdint>

#include "script/operation_call.h"

// Evaluates every operand of the statement into the call: values, their low
// halves and their tags; every operand beyond the count reads 0. Stores go
// through store_operand.
void evaluate_operands(OperationCall& call, const Statement& statement, int64_t* locals, int32_t trigger_code);

// One opcode of a family and its handler; families are constexpr tables of these.
struct OperationEntry {
    Opcode opcode;
    OperationHandler handler;
};

// An opcode whose operation is a pure function of op0 and op1, and the
// function; its handler is update_op0<f> or test_values<f>, so that both
// ways of running it compute the same.
struct ValueOperationEntry {
    Opcode opcode;
    ValueForm form;
    ValueFunction value;
};

template <ValueFunction f>
void update_op0(OperationCall& call)
{
    call.store(f(call.values[0], call.values[1]));
}

template <ValueFunction f>
void test_values(OperationCall& call)
{
    call.condition = f(call.values[0], call.values[1]) != 0;
}
