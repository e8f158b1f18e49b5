#pragma once
// Statement: one statement of a module block. The opcode word carries the
// opcode in bits 0-27 and two condition flags on top; operands are 64-bit
// words whose tag says how to read them (operand.h). Blocks hold statements
// by value, so a statement is a fixed-size record with room for every operand.

#include <cstdint>

#include "script/interpreter/opcodes.h"

namespace zyn::script {

constexpr int32_t kMaxOperands = 32;

// The opcode word.
constexpr uint32_t kOpcodeMask = 0x0FFFFFFF;
constexpr uint32_t kThisOrNextFlag = 0x40000000;
constexpr uint32_t kNegateFlag = 0x80000000;
constexpr uint32_t kModifierMask = 0xF0000000;  // what the call-stack print shows as the modifier

struct Statement {
    uint32_t opcode_word = 0;
    int32_t operand_count = 0;  // 0..kMaxOperands
    int64_t operands[kMaxOperands] = {};
    int32_t jump_target = -1;  // where to go when this statement fails inside a try or loop; -1 until computed
    // The file gave more operands than a statement holds (or a negative
    // count): only the first kMaxOperands were kept and the statement reports
    // a script error instead of running.
    int32_t file_operand_count = 0;

    [[nodiscard]] uint32_t opcode() const { return opcode_word & kOpcodeMask; }
    [[nodiscard]] bool is_malformed() const { return file_operand_count != operand_count; }
};

}  // namespace zyn::script
