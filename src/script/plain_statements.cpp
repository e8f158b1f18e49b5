#include "script/plain_statements.h"

#include "core/seam.h"
#include "script/loop_stack.h"

int32_t run_plain_statements(PlainRun& run, int32_t line)
{
    const CompiledBlock& compiled = *run.compiled;
    if (g_or_chain_flag || compiled.generation != seam_generation())
        return line;
    const CompiledStatement* const codes = compiled.statements.data();
    const SourceTable& table = *run.table;
    LoopStack& loops = *run.loops;
    const int32_t count = run.count;

    while (line < count) {
        const CompiledStatement& code = codes[line];
        if (code.value_form != ValueForm::kNone) {
            const CompiledOperand* const own = code.value_operands;
            const int64_t a = table[own[0].source][own[0].index];
            const int64_t b = table[own[1].source][own[1].index];
            int64_t* const slot = table[code.store_source] + code.store_index;
            bool condition = true;
            // The everyday operators inline; any other through its function.
            switch (code.value_operator) {
            case ValueOperator::kAdd:
                *slot = wrapping_add(a, b);
                break;
            case ValueOperator::kSubtract:
                *slot = wrapping_sub(a, b);
                break;
            case ValueOperator::kAssign:
                *slot = b;
                break;
            case ValueOperator::kGreaterOrEqual:
                condition = a >= b;
                break;
            case ValueOperator::kEqual:
                condition = a == b;
                break;
            case ValueOperator::kGreater:
                condition = a > b;
                break;
            case ValueOperator::kCallUpdate:
                *slot = code.value(a, b);
                break;
            case ValueOperator::kCallTest:
                condition = code.value(a, b) != 0;
                break;
            }
            if ((code.opcode_word & (kNegateFlag | kThisOrNextFlag)) != 0) [[unlikely]] {
                condition = apply_condition_flags(condition, code.opcode_word);
                if (g_or_chain_flag)
                    return line + 1;  // the chain's skip is the general loop's
            }
            if (condition) [[likely]] {
                ++line;
            } else if (loops.depth == 0) {
                run.failed = true;
                return line;
            } else {
                line = code.jump_target;
                run.branch_ran = false;
            }
            continue;
        }

        if (code.loop_opener < 0 || loops.depth == 0)
            return line;
        // The closing statement of a counting loop: the next value, and
        // another round while it passes the bound.
        LoopEntry& entry = loops.entries[loops.depth - 1];
        const bool up = entry.walk == LoopWalk::kCountUp;
        if (entry.opener != code.loop_opener || (!up && entry.walk != LoopWalk::kCountDown)) [[unlikely]]
            return line;
        // Loop values are 32-bit and wrap, as the cursor always has.
        const int32_t c = static_cast<int32_t>(static_cast<uint32_t>(entry.cursor) + (up ? 1u : ~0u));
        entry.cursor = c;
        const int64_t bound = table[code.loop_bound.source][code.loop_bound.index];
        run.branch_ran = true;
        if (up ? c < bound : c >= bound) {
            table[code.store_source][code.store_index] = c;
            line = entry.opener + 1;
        } else {
            --loops.depth;
            ++line;
        }
    }
    return line;
}
