#pragma once
// Operands: 64-bit words. A word that is zero or negative is a plain literal
// used whole. A positive word carries a tag in bits 56-62 and a payload in
// bits 0-55; the tag says whether the payload names a register, a global
// variable or a local variable, or only marks the kind of id a literal is
// (troop, item, module string, quick string, ...). Evaluation runs for every
// operand of every statement, so it is inline; the error paths are not.

#include <cstdint>

#include "script/interpreter/script_context.h"
#include "script/interpreter/statement.h"

namespace zyn::script {

enum OperandTag : int32_t {
    kTagLiteral = 0,  // where a text is expected: a string register index
    kTagRegister = 1,
    kTagGlobalVariable = 2,
    kTagModuleString = 3,
    kTagLocalVariable = 17,
    kTagQuickString = 22,
};

constexpr int32_t kOperandTagShift = 56;
constexpr int64_t kOperandTagMask = 0x7F;
constexpr int64_t kOperandPayloadMask = (int64_t{1} << kOperandTagShift) - 1;

[[nodiscard]] constexpr int64_t make_operand(int32_t tag, int64_t payload)
{
    return (static_cast<int64_t>(tag) << kOperandTagShift) | (payload & kOperandPayloadMask);
}

// The variable index an operand names: the low 32 bits of its word.
[[nodiscard]] constexpr int32_t operand_index(int64_t word)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(word)));
}

// Report an index that lies outside its variable file (a script error) and
// give 0. Kept out of line so that the inline evaluation stays small.
[[gnu::cold]] int64_t report_invalid_register_read(int32_t index);
[[gnu::cold]] int64_t report_invalid_local_read(int32_t index);

// The value of operand `index` (0..kMaxOperands-1) of the statement, with
// the tag found (0 for zero and negative words). Register and local indices
// outside their files report a script error and read 0; a global variable
// outside the vector reads 0.
[[nodiscard]] inline int64_t evaluate_operand(const Statement& statement, const int64_t* locals, int32_t index,
                                              int32_t& tag)
{
    const int64_t word = statement.operands[index];
    if (word <= 0) {
        tag = kTagLiteral;
        return word;
    }
    tag = static_cast<int32_t>((word >> kOperandTagShift) & kOperandTagMask);
    switch (tag) {
    case kTagRegister: {
        const int32_t i = operand_index(word);
        if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(kRegisterCount))
            return report_invalid_register_read(i);
        return script_context().registers[i];
    }
    case kTagGlobalVariable:
        return script_context().get_global_variable(operand_index(word));
    case kTagLocalVariable: {
        const int32_t i = operand_index(word);
        if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(kLocalVariableCount) || locals == nullptr)
            return report_invalid_local_read(i);
        return locals[i];
    }
    default:
        return word & kOperandPayloadMask;
    }
}

// The value of an operand the statement may leave out: 0 beyond its count.
[[nodiscard]] inline int64_t evaluate_operand_or_zero(const Statement& statement, const int64_t* locals, int32_t index)
{
    if (index >= statement.operand_count)
        return 0;
    int32_t tag = 0;
    return evaluate_operand(statement, locals, index, tag);
}

// Assigns a value to an operand used as an lvalue: a register, a global
// variable (growing the vector) or a local variable. Any other tag reports
// "Illegal lvalue in statement"; an index outside its variable file reports
// its own script error. Neither stores anything.
void store_operand(int64_t operand_word, int64_t* locals, int64_t value);

}  // namespace zyn::script
