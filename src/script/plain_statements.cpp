#include "script/plain_statements.h"

#include "core/seam.h"
#include "script/loop_stack.h"

namespace {

// A lane statement whose operator is not one of the everyday ones inline, or
// that carries condition flags: its condition (true for an update).
[[gnu::noinline]] bool run_flagged_value(const CompiledStatement& code)
{
    const int64_t a = *code.lane_a;
    const int64_t b = *code.lane_b;
    switch (code.value_operator) {
    case ValueOperator::kAdd:
        *code.lane_slot = wrapping_add(a, b);
        return true;
    case ValueOperator::kSubtract:
        *code.lane_slot = wrapping_sub(a, b);
        return true;
    case ValueOperator::kAssign:
        *code.lane_slot = b;
        return true;
    case ValueOperator::kCallUpdate:
        *code.lane_slot = code.value(a, b);
        return true;
    case ValueOperator::kGreaterOrEqual:
        return a >= b;
    case ValueOperator::kEqual:
        return a == b;
    case ValueOperator::kGreater:
        return a > b;
    case ValueOperator::kCallTest:
        return code.value(a, b) != 0;
    }
    return true;
}

// The next value of a counting loop: 32-bit, wrapping, as the cursor always has.
[[gnu::always_inline]] inline int32_t step_cursor(int32_t cursor, uint32_t step)
{
    return static_cast<int32_t>(static_cast<uint32_t>(cursor) + step);
}

// The closing statement of a counting loop: the next value, and another
// round while it passes the bound, read again every round. Answers the
// statement to run next; null when the innermost open loop is not this
// statement's, which the general loop then handles.
[[gnu::always_inline]] inline const CompiledStatement* close_counting_loop(const CompiledStatement* code,
                                                                          const CompiledStatement* codes,
                                                                          LoopStack& loops, bool up)
{
    if (loops.depth == 0)
        return nullptr;
    LoopEntry& entry = loops.entries[loops.depth - 1];
    if (entry.opener != code->loop_opener || entry.walk != (up ? LoopWalk::kCountUp : LoopWalk::kCountDown))
        [[unlikely]]
        return nullptr;
    const int32_t c = step_cursor(entry.cursor, up ? 1u : ~0u);
    entry.cursor = c;
    if (up ? c < *code->lane_a : c >= *code->lane_a) {
        *code->lane_slot = c;
        return codes + entry.opener + 1;
    }
    --loops.depth;
    return code + 1;
}

}  // namespace

// Threaded: each statement's code ends by jumping to the code of the next
// statement's lane, so that every jump has a place of its own to be
// predicted from. The statement past the block's end has no lane, and ends
// the run like any statement the lane leaves to the general loop.
int32_t run_plain_statements(PlainRun& run, int32_t line)
{
    CompiledBlock& compiled = *run.compiled;
    if (g_or_chain_flag || compiled.generation != seam_generation())
        return line;
    const SourceTable& table = *run.table;
    if (compiled.lane_locals != table[kSourceLocal] || compiled.lane_registers != table[kSourceRegister]) [[unlikely]]
        bind_lane_addresses(compiled, table[kSourceRegister], table[kSourceLocal]);

    const CompiledStatement* const codes = compiled.statements.data();
    const CompiledStatement* code = codes + line;
    LoopStack& loops = *run.loops;
    bool branch_ran = run.branch_ran;
    const CompiledStatement* next = nullptr;

    static const void* const kLanes[kLaneCount] = {
        &&leave, &&add, &&subtract, &&assign, &&call_update, &&greater_or_equal, &&equal, &&greater, &&call_test,
        &&flagged, &&count_up_close, &&count_down_close,
    };
#define ZYN_NEXT_STATEMENT() goto* kLanes[code->lane]

    ZYN_NEXT_STATEMENT();

add:
    *code->lane_slot = wrapping_add(*code->lane_a, *code->lane_b);
    ++code;
    ZYN_NEXT_STATEMENT();
subtract:
    *code->lane_slot = wrapping_sub(*code->lane_a, *code->lane_b);
    ++code;
    ZYN_NEXT_STATEMENT();
assign:
    *code->lane_slot = *code->lane_b;
    ++code;
    ZYN_NEXT_STATEMENT();
call_update:
    *code->lane_slot = code->value(*code->lane_a, *code->lane_b);
    ++code;
    ZYN_NEXT_STATEMENT();
greater_or_equal:
    if (*code->lane_a >= *code->lane_b) {
        ++code;
        ZYN_NEXT_STATEMENT();
    }
    goto failed;
equal:
    if (*code->lane_a == *code->lane_b) {
        ++code;
        ZYN_NEXT_STATEMENT();
    }
    goto failed;
greater:
    if (*code->lane_a > *code->lane_b) {
        ++code;
        ZYN_NEXT_STATEMENT();
    }
    goto failed;
call_test:
    if (code->value(*code->lane_a, *code->lane_b) != 0) {
        ++code;
        ZYN_NEXT_STATEMENT();
    }
    goto failed;
flagged:
    if (apply_condition_flags(run_flagged_value(*code), code->opcode_word)) {
        ++code;
        if (g_or_chain_flag)
            goto leave;  // the chain's skip is the general loop's
        ZYN_NEXT_STATEMENT();
    }
    goto failed;

failed:
    // Outside every loop and try a false statement ends the run; inside one
    // it goes to its target.
    if (loops.depth == 0) {
        run.failed = true;
        goto leave;
    }
    branch_ran = false;
    code = codes + code->jump_target;
    ZYN_NEXT_STATEMENT();

count_up_close:
    next = close_counting_loop(code, codes, loops, true);
    if (next == nullptr)
        goto leave;
    branch_ran = true;
    code = next;
    ZYN_NEXT_STATEMENT();
count_down_close:
    next = close_counting_loop(code, codes, loops, false);
    if (next == nullptr)
        goto leave;
    branch_ran = true;
    code = next;
    ZYN_NEXT_STATEMENT();

leave:
#undef ZYN_NEXT_STATEMENT
    run.branch_ran = branch_ran;
    return static_cast<int32_t>(code - codes);
}
