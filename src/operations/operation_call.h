#pragma once
// OperationCall: one statement of opcode 30 or above on its way through the
// executors. The base executor evaluates the operands once into the fixed
// arrays here; the families of both operation sets and the extension
// executor read them from here and never evaluate again. Lives on the stack
// for one statement.

#include <cstdint>

#include "script/operand.h"
#include "script/statement.h"

struct OperationCall {
    const Statement* statement = nullptr;
    int64_t* locals = nullptr;        // the running block's kLocalVariableCount locals
    int32_t trigger_code = 0;         // the context word the block runs with
    bool condition = true;            // kept, set or computed by the handler
    int64_t values[kMaxOperands];     // evaluated operands; 0 beyond the operand count
    int32_t ints[kMaxOperands];       // their low 32 bits
    int32_t kinds[kMaxOperands];      // the tag evaluation found: 0 untagged, zero or negative

    [[nodiscard]] uint32_t opcode() const { return statement->opcode(); }
    [[nodiscard]] int32_t operand_count() const { return statement->operand_count; }

    // Stores into op0 (a register, global or local; anything else reports
    // "Illegal lvalue in statement" and stores nothing).
    void store(int64_t value) const { store_operand(statement->operands[0], locals, value); }
    void store_int(int32_t value) const { store(static_cast<int64_t>(value)); }
    void store_bool(bool value) const { store(value ? 1 : 0); }
};

// Evaluates every operand of the statement into the call: values, their low
// halves and their tags; every operand beyond the count reads 0.
void evaluate_operands(OperationCall& call, const Statement& statement, int64_t* locals, int32_t trigger_code);

// A family's handler: reads the call, does its work, and leaves the
// statement's condition in call.condition.
using OperationHandler = void (*)(OperationCall& call);

// One opcode of a family and its handler; families are constexpr tables of these.
struct OperationEntry {
    Opcode opcode;
    OperationHandler handler;
};
