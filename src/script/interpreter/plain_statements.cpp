#include "script/interpreter/plain_statements.h"

#include <algorithm>

#include "core/seam.h"
#include "script/interpreter/loop_stack.h"
#include "script/interpreter/script_errors.h"

namespace zyn::script {

namespace {

// The script machine's variables, which never move.
ScriptContext& g_context = script_context();

// A value form's result from its operand values: an update stores it into
// op0 (its slot, or the global variable op0 names) and holds; a test holds
// when its function does. For the statements the lane does not compute
// inline: those with condition flags or global variables.
[[gnu::noinline]] bool run_value_form(const BlockRun& run, const CompiledStatement& code, int64_t a, int64_t b)
{
    int64_t value = 0;
    switch (code.value_operator) {
    case ValueOperator::kAdd:
        value = wrapping_add(a, b);
        break;
    case ValueOperator::kSubtract:
        value = wrapping_sub(a, b);
        break;
    case ValueOperator::kAssign:
        value = b;
        break;
    case ValueOperator::kMultiply:
        value = wrapping_mul(a, b);
        break;
    case ValueOperator::kDivide:
    case ValueOperator::kRemainder:  // never here: the lane's own entries only
        value = code.value(a, b);
        break;
    case ValueOperator::kCallUpdate:
        value = code.value(a, b);
        break;
    case ValueOperator::kGreaterOrEqual:
        return a >= b;
    case ValueOperator::kEqual:
        return a == b;
    case ValueOperator::kGreater:
        return a > b;
    case ValueOperator::kCallTest:
        return code.value(a, b) != 0;
    }
    if (code.lane_slot != nullptr)
        *code.lane_slot = value;
    else
        static_cast<void>(set_global_variable(run.operands[code.first_operand].index, value));
    return true;
}

// An operand of a value form: a plain one, or a global variable.
[[gnu::always_inline]] inline int64_t read_value_operand(const BlockRun& run, const CompiledOperand& operand)
{
    if (operand.source == kSourceGlobal)
        return g_context.get_global_variable(operand.index);
    return run.table[operand.source][operand.index];
}

// Loop values are 32-bit and wrap, as the cursor always has.
[[gnu::always_inline]] inline int32_t lane_cursor(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
[[gnu::always_inline]] inline int32_t step_cursor(int32_t cursor, uint32_t step)
{
    return static_cast<int32_t>(static_cast<uint32_t>(cursor) + step);
}

// Points the lane's addresses at this run's locals when another run of the
// block (at another nesting level) pointed them at its own, finds the
// handlers again when the seams changed since they were found, and gives
// each statement its lane's code (`labels`) when its lane was chosen anew.
[[gnu::always_inline]] inline void bind_for_run(BlockRun& run, const void* const* labels)
{
    CompiledBlock& compiled = *run.compiled;
    if (compiled.generation != core::seam_generation()) [[unlikely]]
        bind_block_handlers(compiled);
    // The registers never move: the locals tell whether the lane is bound
    // for this run (a lane chosen anew clears them).
    if (compiled.lane_locals != run.table[kSourceLocal]) [[unlikely]] {
        bind_lane_addresses(compiled, run.table[kSourceRegister], run.table[kSourceLocal]);
        bind_lane_labels(compiled, labels);
    }
}

// The innermost open loop (not a try block), or -1.
[[gnu::always_inline]] inline int32_t innermost_loop(const LoopStack& loops, int32_t depth)
{
    for (int32_t i = depth - 1; i >= 0; --i) {
        if (loops.entries[i].walk != LoopWalk::kTry)
            return i;
    }
    return -1;
}

// The operands of a statement the lane hands to its handler, read where
// the lane's binding put them; the checked sources report as they are read.
[[gnu::always_inline]] inline void evaluate_bound(RunFrame& frame, const CompiledOperand* operands, int32_t count)
{
    OperationCall& call = frame.call;
    for (int32_t i = 0; i < count; ++i) {
        const CompiledOperand& operand = operands[i];
        const int64_t value = operand.address != nullptr ? *operand.address : read_checked_operand(operand);
        call.values[i] = value;
        call.ints[i] = static_cast<int32_t>(value);
        call.kinds[i] = operand.tag;
    }
    clear_call_from(frame, count);
}

// Operand i of a statement whose operands are all plain, into the call.
[[gnu::always_inline]] inline void put_operand(OperationCall& call, const CompiledOperand* operands, int32_t i)
{
    const int64_t value = *operands[i].address;
    call.values[i] = value;
    call.ints[i] = static_cast<int32_t>(value);
    call.kinds[i] = operands[i].tag;
}

// The call stack names a script call's statement while it runs; the frame
// the called script (`callee`) runs in, or null when the call is invalid.
[[gnu::always_inline]] inline RunFrame* enter_call(const BlockRun& run, const CompiledStatement& code,
                                                   StatementBlock*& callee)
{
    run.stack->set_current_line(code.line);
    callee = find_called_block(run, code);
    return callee != nullptr ? &enter_frame_after(*run.frame) : nullptr;
}

}  // namespace

// Threaded: each statement's code ends by jumping to the code of the next
// statement's lane, so that every jump has a place of its own to be
// predicted from. The statement past the block's end has no lane, and ends
// the run like any statement the lane leaves to the general loop.
//
// A script call runs in the lane too: the calling run waits in its frame
// (BlockRun::caller) while the lane runs the called one, and goes on at its
// call statement when that one ends. A called run that needs the general
// loop finishes in it, from the statement the lane left to it.
//
// The or-chain flag is clear whenever a statement's code starts; the
// statements that may set it (an operation with flags, a handler, the
// executor, a script call) look at it after they ran, and while it is set
// the chain's remaining members are skipped at `chain`.
int32_t run_plain_statements(BlockRun& base, int32_t line, bool& failed)
{
    BlockRun* run = &base;

    static_assert(kLaneCount == 38, "one label per lane, in the order of PlainLane, and the block's end");
    static const void* const kLanes[kLaneCount + 1] = {
        &&leave,
        &&add,
        &&subtract,
        &&assign,
        &&multiply,
        &&divide,
        &&remainder,
        &&divide_by_literal,
        &&remainder_by_literal,
        &&call_update,
        &&greater_or_equal,
        &&equal,
        &&greater,
        &&call_test,
        &&greater_or_equal_flagged,
        &&equal_flagged,
        &&greater_flagged,
        &&flagged,
        &&global_value,
        &&handler,
        &&handler_plain,
        &&executor,
        &&try_begin,
        &&else_try,
        &&try_end,
        &&count_up_close,
        &&count_down_close,
        &&count_up_open,
        &&count_down_open,
        &&break_loop,
        &&continue_loop,
        &&call_script,
        &&call_script_plain,
        &&store_first_parameter,
        &&store_second_parameter,
        &&store_parameter,
        &&store_parameter_at,
        &&no_effect,
        &&block_end,
    };
    bind_for_run(*run, kLanes);
    const CompiledStatement* codes = run->codes;
    const CompiledStatement* code = codes + line;
    LoopStack* loops = &run->frame->loops;
    // The run's open try blocks and loops, kept here while the lane runs it
    // (nothing the lane calls reads them) and in `loops` whenever it hands
    // the run over or runs another.
    int32_t depth = loops->depth;
    bool branch_ran = run->branch_ran;
    bool ok = true;
    bool valid_call = true;
    // The block and frame of the script call being made.
    StatementBlock* callee = nullptr;
    RunFrame* callee_frame = nullptr;

// Each statement jumps straight to the next one's code.
#define ZYN_NEXT_STATEMENT() goto * code->lane_label
// A statement whose result may have started an or-chain: the chain's skip
// when it did.
#define ZYN_NEXT_STATEMENT_OR_CHAIN() \
    do {                              \
        if (g_or_chain_flag)          \
            goto chain;               \
        ZYN_NEXT_STATEMENT();         \
    } while (false)

// A test with condition flags, as apply_condition_flags decides it, without
// asking the or-chain flag again: a member of an or-chain that holds starts
// the chain's skip, one that fails leaves the decision to the next member.
#define ZYN_FLAGGED_TEST(test)                                    \
    do {                                                          \
        const uint32_t word = code->opcode_word;                  \
        const bool holds = ((word & kNegateFlag) != 0) != (test); \
        ++code;                                                   \
        if ((word & kThisOrNextFlag) != 0) {                      \
            if (holds) {                                          \
                g_or_chain_flag = true;                           \
                goto chain;                                       \
            }                                                     \
            ZYN_NEXT_STATEMENT();                                 \
        }                                                         \
        if (holds)                                                \
            ZYN_NEXT_STATEMENT();                                 \
        --code;                                                   \
        goto failed_condition;                                    \
    } while (false)

    if (g_or_chain_flag) [[unlikely]]
        goto chain;
    ZYN_NEXT_STATEMENT();

    // --- operations with a value form -----------------------------------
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
multiply:
    *code->lane_slot = wrapping_mul(*code->lane_a, *code->lane_b);
    ++code;
    ZYN_NEXT_STATEMENT();
divide : {
    // A zero divisor is the handler's: it reports, and stores what it stores.
    const int64_t b = *code->lane_b;
    if (b == 0) [[unlikely]]
        goto handler_plain;
    *code->lane_slot = quotient_of(*code->lane_a, b);
    ++code;
    ZYN_NEXT_STATEMENT();
}
remainder : {
    const int64_t b = *code->lane_b;
    if (b == 0) [[unlikely]]
        goto handler_plain;
    *code->lane_slot = remainder_of(*code->lane_a, b);
    ++code;
    ZYN_NEXT_STATEMENT();
}
divide_by_literal:
    *code->lane_slot = *code->lane_a / *code->lane_b;
    ++code;
    ZYN_NEXT_STATEMENT();
remainder_by_literal:
    *code->lane_slot = *code->lane_a % *code->lane_b;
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
    goto failed_condition;
equal:
    if (*code->lane_a == *code->lane_b) {
        ++code;
        ZYN_NEXT_STATEMENT();
    }
    goto failed_condition;
greater:
    if (*code->lane_a > *code->lane_b) {
        ++code;
        ZYN_NEXT_STATEMENT();
    }
    goto failed_condition;
call_test:
    if (code->value(*code->lane_a, *code->lane_b) != 0) {
        ++code;
        ZYN_NEXT_STATEMENT();
    }
    goto failed_condition;
greater_or_equal_flagged:
    ZYN_FLAGGED_TEST(*code->lane_a >= *code->lane_b);
equal_flagged:
    ZYN_FLAGGED_TEST(*code->lane_a == *code->lane_b);
greater_flagged:
    ZYN_FLAGGED_TEST(*code->lane_a > *code->lane_b);
flagged:
    if (apply_condition_flags(run_value_form(*run, *code, *code->lane_a, *code->lane_b), code->opcode_word)) {
        ++code;
        ZYN_NEXT_STATEMENT_OR_CHAIN();
    }
    goto failed_condition;
global_value : {
    // The everyday tests against a global variable (a threshold, a mode)
    // are compared here; the rest compute and store in run_value_form.
    const CompiledOperand* const operands = run->operands + code->first_operand;
    const int64_t a = read_value_operand(*run, operands[0]);
    const int64_t b = read_value_operand(*run, operands[1]);
    bool holds = false;
    switch (code->value_operator) {
    case ValueOperator::kGreaterOrEqual:
        holds = a >= b;
        break;
    case ValueOperator::kEqual:
        holds = a == b;
        break;
    case ValueOperator::kGreater:
        holds = a > b;
        break;
    default:
        holds = run_value_form(*run, *code, a, b);
        break;
    }
    if (apply_condition_flags(holds, code->opcode_word)) {
        ++code;
        ZYN_NEXT_STATEMENT_OR_CHAIN();
    }
    goto failed_condition;
}

    // --- statements that call out ----------------------------------------
    // The call stack names the statement while it runs (its reports, a
    // crash report, a call it makes); afterwards a report is followed by the
    // call stack. The called code may have changed the seams or run this
    // block at another nesting level: the lane binds itself again then.
handler:
    run->stack->set_current_line(code->line);
    g_script_error_flag = false;
    evaluate_bound(*run->frame, run->operands + code->first_operand, code->operand_count);
    goto call_handler;
handler_plain : {
    // The same with the operands read unrolled: none of them reports, so
    // the order they are read in does not show.
    run->stack->set_current_line(code->line);
    g_script_error_flag = false;
    RunFrame& frame = *run->frame;
    OperationCall& call = frame.call;
    const CompiledOperand* const operands = run->operands + code->first_operand;
    const int32_t count = code->operand_count;
    static_assert(kLanePlainOperands == 4, "one case per operand");
    switch (count) {
    case 4:
        put_operand(call, operands, 3);
        [[fallthrough]];
    case 3:
        put_operand(call, operands, 2);
        [[fallthrough]];
    case 2:
        put_operand(call, operands, 1);
        [[fallthrough]];
    case 1:
        put_operand(call, operands, 0);
        [[fallthrough]];
    default:
        break;
    }
    clear_call_from(frame, count);
}
call_handler : {
    OperationCall& call = run->frame->call;
    call.statement = code->record;
    call.condition = true;
    call.store_slot = code->lane_slot;
    code->handler(call);
    ok = call.condition;
    if ((code->opcode_word & (kNegateFlag | kThisOrNextFlag)) != 0) [[unlikely]]
        ok = apply_condition_flags(ok, code->opcode_word);
    goto called_out;
}
executor:
    run->stack->set_current_line(code->line);
    ok = execute_operation(*code->record, run->frame->locals, run->trigger_code, false);
    goto called_out;
called_out:
    print_reported_error(*run);
called_back:
    bind_for_run(*run, kLanes);
    if (ok) {
        ++code;
    } else {
        // An invalid call fails without touching the branch flag.
        const bool invalid_call = !valid_call;
        valid_call = true;
        if (depth == 0)
            goto failed_run;
        if (!invalid_call)
            branch_ran = false;
        code = code->lane_jump;
    }
    // The called code may have left an or-chain open.
    ZYN_NEXT_STATEMENT_OR_CHAIN();

    // --- script calls -------------------------------------------------------
call_script : {
    callee_frame = enter_call(*run, *code, callee);
    if (callee_frame == nullptr)
        goto invalid_call;
    const int32_t param_count = code->operand_count - 1;
    const CompiledOperand* const params = run->operands + code->first_operand + 1;
    for (int32_t i = 0; i < param_count; ++i) {
        const int64_t* const address = params[i].address;
        callee_frame->run.params[i] = address != nullptr ? *address : read_checked_operand(params[i]);
    }
    goto start_call;
}
call_script_plain:
    // The same with both parameters read from the lane's addresses: neither
    // reports.
    callee_frame = enter_call(*run, *code, callee);
    if (callee_frame == nullptr)
        goto invalid_call;
    static_assert(kLaneCallPlainParameters == 2, "lane_a and lane_b");
    callee_frame->run.params[0] = *code->lane_a;
    callee_frame->run.params[1] = *code->lane_b;
start_call:
    if (begin_lane_call(*callee, *callee_frame, *run, code->operand_count - 1) != RunStart::kRunning) {
        // The Lua hook skipped it: it ends true.
        end_lane_call(callee_frame->run);
        leave_frame();
        ok = true;
        goto called_out;
    }
    // The caller waits at its call statement.
    loops->depth = depth;
    run->branch_ran = branch_ran;
    run->call = code;
    callee_frame->run.caller = run;
    run = &callee_frame->run;
    bind_for_run(*run, kLanes);
    codes = run->codes;
    code = codes;
    loops = &callee_frame->loops;
    depth = 0;
    branch_ran = true;
    ZYN_NEXT_STATEMENT();
invalid_call:
    ok = false;
    valid_call = false;
    goto called_out;
called_run_ended:
    // `ok` is the called run's outcome: back to its caller, which takes it
    // as its call statement's.
    {
        BlockRun* const ended = run;
        end_lane_call(*ended);
        leave_frame();
        run = ended->caller;
        codes = run->codes;
        code = run->call;
        loops = &run->frame->loops;
        depth = loops->depth;
        branch_ran = run->branch_ran;
    }
    // Every statement of the called run that reported printed its report.
    goto called_back;

failed_condition:
    // Outside every loop and try a false statement ends the run; inside one
    // it goes to its target.
    if (depth == 0)
        goto failed_run;
    branch_ran = false;
    code = code->lane_jump;
    ZYN_NEXT_STATEMENT();
failed_run:
    if (run == &base) {
        failed = true;
        goto leave;
    }
    ok = false;
    goto called_run_ended;

chain:
    // An earlier member of an or-chain succeeded: every operation up to and
    // including the chain's last member (the first without this_or_next)
    // succeeds without running. Anything else while the chain is open is
    // the general loop's.
    while (code->kind == StatementKind::kOperation) {
        g_script_error_flag = false;
        const bool more = (code->opcode_word & kThisOrNextFlag) != 0;
        g_or_chain_flag = more;
        ++code;
        if (!more)
            ZYN_NEXT_STATEMENT();
    }
    goto leave;

    // --- parameters ---------------------------------------------------------
    // A missing parameter is reported by the general loop.
store_first_parameter:
    if (run->param_count < 1)
        goto leave;
    *code->lane_slot = run->params[0];
    ++code;
    ZYN_NEXT_STATEMENT();
store_second_parameter:
    if (run->param_count < 2)
        goto leave;
    *code->lane_slot = run->params[1];
    ++code;
    ZYN_NEXT_STATEMENT();
store_parameter : {
    // Numbered from 1, the number read as a 32-bit int.
    const int64_t index = static_cast<int64_t>(static_cast<int32_t>(*code->lane_b)) - 1;
    if (index < 0 || index >= run->param_count)
        goto leave;
    *code->lane_slot = run->params[index];
    ++code;
    ZYN_NEXT_STATEMENT();
}
store_parameter_at : {
    const int32_t index = code->lane_parameter;
    if (index >= run->param_count)
        goto leave;
    *code->lane_slot = run->params[index];
    ++code;
    ZYN_NEXT_STATEMENT();
}
no_effect:
    ++code;
    ZYN_NEXT_STATEMENT();

    // --- try blocks ---------------------------------------------------------
try_begin:
    // Nothing reads a try block's opener or cursor.
    if (depth < kMaxNestingDepth)
        loops->entries[depth++].walk = LoopWalk::kTry;
    branch_ran = true;
    ++code;
    ZYN_NEXT_STATEMENT();
else_try:
    // A branch that ran to its end skips the rest; a failed one starts this one.
    if (branch_ran) {
        code = code->lane_jump;
        ZYN_NEXT_STATEMENT();
    }
    branch_ran = true;
    ++code;
    ZYN_NEXT_STATEMENT();
try_end : {
    // Closes the innermost try block; a loop is the general loop's.
    branch_ran = true;
    if (depth == 0) {
        ++code;
        ZYN_NEXT_STATEMENT();
    }
    if (loops->entries[depth - 1].walk != LoopWalk::kTry)
        goto leave;
    --depth;
    ++code;
    ZYN_NEXT_STATEMENT();
}

    // --- counting loops -----------------------------------------------------
    // The closing statement steps its loop: the next value, and another
    // round while it passes the bound, read again every round. Only the
    // loop it closes is stepped here; anything else on top is try_end's.
count_up_close : {
    branch_ran = true;
    if (depth == 0)
        goto try_end;
    LoopEntry& entry = loops->entries[depth - 1];
    if (entry.opener != code->loop_opener || entry.walk != LoopWalk::kCountUp)
        goto try_end;
    const int32_t c = step_cursor(entry.cursor, 1u);
    entry.cursor = c;
    if (c < *code->lane_a) {
        *code->lane_slot = c;
        code = code->lane_round;
        ZYN_NEXT_STATEMENT();
    }
    --depth;
    ++code;
    ZYN_NEXT_STATEMENT();
}
count_down_close : {
    branch_ran = true;
    if (depth == 0)
        goto try_end;
    LoopEntry& entry = loops->entries[depth - 1];
    if (entry.opener != code->loop_opener || entry.walk != LoopWalk::kCountDown)
        goto try_end;
    const int32_t c = step_cursor(entry.cursor, ~0u);
    entry.cursor = c;
    if (c >= *code->lane_a) {
        *code->lane_slot = c;
        code = code->lane_round;
        ZYN_NEXT_STATEMENT();
    }
    --depth;
    ++code;
    ZYN_NEXT_STATEMENT();
}

    // The first value goes into op0 before the bound is read, which op0 may be.
count_up_open : {
    branch_ran = true;
    if (depth >= kMaxNestingDepth)
        goto leave;
    const int32_t c = lane_cursor(*code->lane_a);
    LoopEntry& entry = loops->entries[depth++];
    entry.opener = code->line;
    entry.cursor = c;
    entry.walk = LoopWalk::kCountUp;
    *code->lane_slot = c;
    code = c < *code->lane_b ? code + 1 : code->lane_jump;
    ZYN_NEXT_STATEMENT();
}
count_down_open : {
    branch_ran = true;
    if (depth >= kMaxNestingDepth)
        goto leave;
    const int32_t c = step_cursor(lane_cursor(*code->lane_b), ~0u);
    LoopEntry& entry = loops->entries[depth++];
    entry.opener = code->line;
    entry.cursor = c;
    entry.walk = LoopWalk::kCountDown;
    *code->lane_slot = c;
    code = c >= *code->lane_a ? code + 1 : code->lane_jump;
    ZYN_NEXT_STATEMENT();
}
break_loop : {
    // Leaves the innermost loop, dropping the try blocks inside it; outside
    // every loop nothing happens.
    const int32_t loop = innermost_loop(*loops, depth);
    if (loop < 0) {
        ++code;
        ZYN_NEXT_STATEMENT();
    }
    const int32_t closing = codes[loops->entries[loop].opener].jump_target;
    depth = loop;
    code = codes + std::min(closing + 1, run->count);
    ZYN_NEXT_STATEMENT();
}
continue_loop : {
    // Goes to the innermost loop's closing statement, which steps it.
    const int32_t loop = innermost_loop(*loops, depth);
    if (loop < 0) {
        ++code;
        ZYN_NEXT_STATEMENT();
    }
    depth = loop + 1;
    code = codes + codes[loops->entries[loop].opener].jump_target;
    ZYN_NEXT_STATEMENT();
}

block_end:
    // The statement past the block's end: a run the lane called ends true.
    if (run == &base)
        goto leave;
    ok = true;
    goto called_run_ended;

leave:
    // The statement past the block's end, or one the lane leaves to the
    // general loop. A run the lane called itself finishes here: in the
    // general loop from that statement when it is not the end.
    loops->depth = depth;
    if (run != &base) {
        ok = code->line >= run->count;
        if (!ok) {
            run->branch_ran = branch_ran;
            ok = run_statements(*run, code->line);
        }
        goto called_run_ended;
    }
#undef ZYN_FLAGGED_TEST
#undef ZYN_NEXT_STATEMENT_OR_CHAIN
#undef ZYN_NEXT_STATEMENT
    run->branch_ran = branch_ran;
    return code->line;
}

}  // namespace zyn::script
