#pragma once
// OperationCall: one statement of opcode 30 or above on its way to the
// handler that runs it, with its operands evaluated once into the fixed
// arrays here; handlers read them (never write them) and never evaluate
// again. The interpreter fills one per nesting level of runs and calls the
// statement's handler with it; the operation executors fill one on the stack
// for a statement they run themselves.

#include <cstdint>

#include "script/interpreter/operand.h"
#include "script/interpreter/statement.h"

namespace zyn::script {

struct OperationCall {
    const Statement* statement = nullptr;
    int64_t* locals = nullptr;  // the running block's kLocalVariableCount locals
    int32_t trigger_code = 0;   // the context word the block runs with
    bool condition = true;      // kept, set or computed by the handler
    // op0's register or local variable when the interpreter knew it from the
    // compiled statement (a store then goes straight there); null: the store
    // goes through store_operand, which also reports what cannot be stored.
    int64_t* store_slot = nullptr;
    int64_t values[kMaxOperands];  // evaluated operands; 0 beyond the operand count
    int32_t ints[kMaxOperands];    // their low 32 bits
    int32_t kinds[kMaxOperands];   // the tag evaluation found: 0 untagged, zero or negative

    [[nodiscard]] uint32_t opcode() const { return statement->opcode(); }
    [[nodiscard]] int32_t operand_count() const { return statement->operand_count; }

    // Stores into op0 (a register, global or local; anything else reports
    // "Illegal lvalue in statement" and stores nothing).
    void store(int64_t value) const
    {
        if (store_slot != nullptr)
            *store_slot = value;
        else
            store_operand(statement->operands[0], locals, value);
    }
    void store_int(int32_t value) const { store(static_cast<int64_t>(value)); }
    void store_bool(bool value) const { store(value ? 1 : 0); }
};

// A family's handler: reads the call, does its work, and leaves the
// statement's condition in call.condition.
using OperationHandler = void (*)(OperationCall& call);

// Some operations are pure functions of op0's and op1's values: an update
// (op0 := f(op0, op1), the condition true) or a test (the condition is
// f(op0, op1) != 0), or a store (op0 := f(op1, op2), the condition true).
// The interpreter runs such a statement from the values alone when its
// operands are plain and op0 is a register or local; otherwise it calls the
// handler, which computes the same function. A division's function is never
// called with a zero divisor: the handler reports that case.
using ValueFunction = int64_t (*)(int64_t a, int64_t b);
enum class ValueForm : uint8_t { kNone, kUpdate, kTest, kStore };

// What the interpreter may run itself for an opcode (see OperationExecutor).
struct DirectOperation {
    OperationHandler handler = nullptr;
    ValueFunction value = nullptr;  // with form kUpdate, kTest or kStore
    ValueForm form = ValueForm::kNone;
};

}  // namespace zyn::script
