#include "script/script_interpreter.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "config/application_settings.h"
#include "core/profiler.h"
#include "core/seam.h"
#include "script/compiled_block.h"
#include "script/loop_stack.h"
#include "script/operand.h"
#include "script/operation_call.h"
#include "script/plain_statements.h"
#include "script/script.h"
#include "script/script_call_stack.h"
#include "script/script_context.h"
#include "script/script_errors.h"
#include "script/script_host.h"
#include "script/statement_block.h"

bool g_or_chain_flag = false;

namespace {

// Everything one run keeps besides a few scalars. Runs nest strictly (a
// nested run always ends before the run that started it), so the frames are
// a stack indexed by the nesting level, allocated once per level and reused:
// a run allocates nothing, and deep recursion costs the thread's stack only
// a small frame per level.
struct RunFrame {
    int64_t locals[kLocalVariableCount];
    int64_t params[kMaxOperands];
    LoopStack loops;
    ScriptCallStack own_call_stack;  // used when the run starts a call stack of its own
    // The operation statement this level runs. Its slots from call_width on
    // are 0, so that a statement clears only the slots an earlier one with
    // more operands left behind.
    OperationCall call;
    int32_t call_width = 0;
};

std::vector<std::unique_ptr<RunFrame>> g_frames;
int32_t g_nesting = 0;

// Takes the frame of the next nesting level for the lifetime of one run.
class FrameLease {
public:
    FrameLease()
    {
        // Value-initialised: the call's slots start at 0.
        if (static_cast<size_t>(g_nesting) == g_frames.size())
            g_frames.push_back(std::make_unique<RunFrame>());
        m_frame = g_frames[static_cast<size_t>(g_nesting)].get();
        ++g_nesting;
    }
    ~FrameLease() { --g_nesting; }
    FrameLease(const FrameLease&) = delete;
    FrameLease& operator=(const FrameLease&) = delete;

    RunFrame& frame() { return *m_frame; }

private:
    RunFrame* m_frame;
};

[[gnu::cold]] [[gnu::noinline]] int64_t read_checked_operand(const CompiledOperand& operand)
{
    switch (operand.source) {
    case kSourceGlobal:
        return script_context().get_global_variable(operand.index);
    case kSourceInvalidRegister:
        return report_invalid_register_read(operand.index);
    default:
        return report_invalid_local_read(operand.index);
    }
}

[[gnu::always_inline]] inline int64_t read_operand(const SourceTable& table, const CompiledOperand& operand)
{
    if (operand.source < kFirstCheckedSource) [[likely]]
        return table[operand.source][operand.index];
    return read_checked_operand(operand);
}

// Operand `index` of a statement, 0 when the statement leaves it out.
int64_t read_operand_or_zero(const SourceTable& table, const CompiledOperand* operands,
                             const CompiledStatement& code, int32_t index)
{
    return index < code.operand_count ? read_operand(table, operands[code.first_operand + index]) : 0;
}

// Assigns to op0 as an lvalue: straight into a register or local the
// compiled statement names, otherwise through store_operand and its reports.
void store_into_op0(const SourceTable& table, const CompiledStatement& code, const Statement& record,
                    int64_t* locals, int64_t value)
{
    if (int64_t* slot = table[code.store_source] + code.store_index)
        *slot = value;
    else
        store_operand(record.operands[0], locals, value);
}

// Evaluates the statement's operands into the call and clears the slots a
// longer statement left behind.
[[gnu::always_inline]] inline void evaluate_into(RunFrame& frame, const SourceTable& table,
                                                 const CompiledOperand* operands, int32_t count)
{
    OperationCall& call = frame.call;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t value = read_operand(table, operands[i]);
        call.values[i] = value;
        call.ints[i] = static_cast<int32_t>(value);
        call.kinds[i] = operands[i].tag;
    }
    for (int32_t i = count; i < frame.call_width; ++i) {
        call.values[i] = 0;
        call.ints[i] = 0;
        call.kinds[i] = 0;
    }
    frame.call_width = count;
}

// A statement whose file gave more operands than it holds reports a script
// error. The structure statements that read no operands still run, so that
// try blocks and loops stay paired; a loop opener runs no round; any other
// statement does nothing and fails. Answers whether the statement runs.
[[gnu::cold]] bool tolerate_malformed(const Statement& statement)
{
    report_script_error("Statement with %d operands, at most %d allowed", statement.file_operand_count,
                        kMaxOperands);
    switch (statement.opcode_word) {
    case kOpTryBegin:
    case kOpTryEnd:
    case kOpElseTry:
    case kOpBreak:
    case kOpContinue:
        return true;
    default:
        return false;
    }
}

// The innermost open loop (not a try block), or -1.
int32_t find_innermost_loop(const CompiledStatement* codes, const LoopStack& loops)
{
    for (int32_t i = loops.depth - 1; i >= 0; --i) {
        if (codes[loops.entries[i].opener].opcode_word != kOpTryBegin)
            return i;
    }
    return -1;
}

// The closing statement of a counting loop: the next value, and another
// round (the value stored into the opener's op0) while it passes the
// loop's bound; otherwise the loop ends. Answers the next line.
int32_t step_counting_loop(const SourceTable& table, const CompiledStatement* codes,
                           const CompiledOperand* operands, const Statement* records, int64_t* locals,
                           LoopStack& loops, int32_t closing_line)
{
    LoopEntry& entry = loops.entries[loops.depth - 1];
    const CompiledStatement& opener = codes[entry.opener];
    const bool up = entry.walk == LoopWalk::kCountUp;
    // Loop values are 32-bit and wrap, as the cursor always has.
    const int32_t c = static_cast<int32_t>(static_cast<uint32_t>(entry.cursor) + (up ? 1u : ~0u));
    entry.cursor = c;
    const bool more = up ? c < read_operand_or_zero(table, operands, opener, 2)
                         : c >= read_operand_or_zero(table, operands, opener, 1);
    if (!more) {
        --loops.depth;
        return closing_line + 1;
    }
    store_into_op0(table, opener, records[entry.opener], locals, c);
    return entry.opener + 1;
}

// call_script: operand 0 names the script, the others are its parameters.
// An unknown script or a full call stack fails like a false condition.
bool call_script(const SourceTable& table, const CompiledStatement& code, const CompiledOperand* operands,
                 const Statement& record, int32_t trigger_code, int32_t depth, ScriptCallStack& call_stack,
                 bool& valid_call)
{
    const int64_t script_id = record.operands[0];
    valid_call = code.operand_count >= 1 && script_id >= 0 && script_id < script_count()
                 && depth < kMaxScriptCallDepth && call_stack.get_count() < ScriptCallStack::kMaxBlocks;
    if (!valid_call)
        return false;
    int64_t params[kMaxOperands];
    const int32_t param_count = code.operand_count - 1;
    const CompiledOperand* const first = operands + code.first_operand + 1;
    for (int32_t i = 0; i < param_count; ++i)
        params[i] = read_operand(table, first[i]);
    return run_statement_block(get_script(static_cast<int32_t>(script_id)).block, trigger_code, depth + 1,
                               param_count, params, &call_stack);
}

void store_parameter(const SourceTable& table, const CompiledStatement& code, const Statement& record,
                     int64_t* locals, int32_t index, int32_t param_count, const int64_t* params)
{
    if (index < param_count)
        store_into_op0(table, code, record, locals, params[index]);
    else
        report_script_error("Invalid Script Parameter ID: %d", index);
}

void store_numbered_parameter(const SourceTable& table, const CompiledStatement& code,
                              const CompiledOperand* operands, const Statement& record, int64_t* locals,
                              int32_t param_count, const int64_t* params)
{
    // Parameters are numbered from 1; operands are read as 32-bit ints.
    const int64_t number = static_cast<int32_t>(read_operand_or_zero(table, operands, code, 1));
    const int64_t index = number - 1;
    if (index < 0 || index >= param_count) {
        report_script_error("Invalid Script Parameter ID: %d", static_cast<int32_t>(index));
        return;
    }
    store_into_op0(table, code, record, locals, params[index]);
}

}  // namespace

bool execute_operation(const Statement& statement, int64_t* locals, int32_t trigger_code, bool bypass_hook)
{
    g_script_error_flag = false;
    const bool this_or_next = (statement.opcode_word & kThisOrNextFlag) != 0;
    if (g_or_chain_flag) {
        g_or_chain_flag = this_or_next;
        return true;
    }
    const OperationResult result = operation_executor().run_operation(statement, locals, trigger_code, bypass_hook);
    if (result == OperationResult::kHookDeclined)
        return false;
    return apply_condition_flags(result == OperationResult::kTrue, statement.opcode_word);
}

// The dispatch loop, over the block's compiled form. An operation whose
// handler the executor gave runs here: its operands are evaluated into the
// level's call and the handler is called, with no executor in between; any
// other operation goes to the executor. A false statement jumps to its
// precomputed target; only at loop depth 0 does it end the run.
bool run_statement_block(StatementBlock& block, int32_t trigger_code, int32_t depth, int32_t param_count,
                         const int64_t* params, ScriptCallStack* call_stack)
{
    FrameLease lease;
    RunFrame& frame = lease.frame();

    ScriptCallStack& stack = call_stack != nullptr ? *call_stack : frame.own_call_stack;
    if (call_stack == nullptr)
        stack.clear();
    if (!stack.push(&block))
        return false;
    ScriptCallStack* const previous_active = get_active_call_stack();
    set_active_call_stack(&stack);
    profile_block_enter(block.name);

    LoopStack& loops = frame.loops;
    loops.depth = 0;
    g_script_error_flag = false;
    if (!block.compiled.ready)
        compile_block(block);
    CompiledBlock& compiled = block.compiled;

    // Only the locals the block's operands name are cleared: no statement
    // reads any other.
    int64_t* const locals = frame.locals;
    if (settings::general.bLocalVariablesZeroInitialization)
        std::fill_n(locals, compiled.locals_used, 0);
    param_count = std::clamp(param_count, 0, kMaxOperands);
    int64_t* const run_params = frame.params;
    if (param_count > 0)
        std::copy_n(params, param_count, run_params);

    g_or_chain_flag = false;
    bool outcome = true;
    bool branch_ran = true;  // the previous branch of the innermost try block ran to its end

    if (script_host().before_block(block, param_count, run_params)) {
        param_count = std::clamp(param_count, 0, kMaxOperands);
        const SourceTable table = {compiled.literals.data(), script_context().registers, locals, nullptr};
        const Statement* const records = block.statements.data();
        const CompiledStatement* const codes = compiled.statements.data();
        const CompiledOperand* const operands = compiled.operands.data();
        OperationCall& call = frame.call;
        call.locals = locals;
        call.trigger_code = trigger_code;
        const int32_t count = block.count();
        int32_t line = 0;
        PlainRun plain{&compiled, count, &table, &loops, branch_ran};

        while (line < count) {
            if (is_plain_candidate(codes[line])) {
                plain.branch_ran = branch_ran;
                line = run_plain_statements(plain, line);
                branch_ran = plain.branch_ran;
                if (plain.failed) {
                    outcome = false;
                    break;
                }
                if (line >= count)
                    break;
            }

            const CompiledStatement& code = codes[line];
            stack.set_current_line(line);
            bool ok = true;
            int32_t next = line + 1;

            if (code.handler != nullptr && compiled.generation == seam_generation()) [[likely]] {
                // An operation the interpreter runs itself, with the executor's condition rules.
                g_script_error_flag = false;
                if (g_or_chain_flag) [[unlikely]] {
                    g_or_chain_flag = (code.opcode_word & kThisOrNextFlag) != 0;
                } else {
                    evaluate_into(frame, table, operands + code.first_operand, code.operand_count);
                    call.statement = records + line;
                    call.condition = true;
                    call.store_slot = table[code.store_source] + code.store_index;
                    code.handler(call);
                    ok = apply_condition_flags(call.condition, code.opcode_word);
                    if (!ok) {
                        next = code.jump_target;
                        branch_ran = false;
                    }
                }
            } else {
                StatementKind kind = code.kind;
                if (kind == StatementKind::kMalformed) [[unlikely]] {
                    const Statement& record = records[line];
                    if (!record.is_malformed()) {
                        recompile_statement(block, line);
                        continue;
                    }
                    if (tolerate_malformed(record)) {
                        kind = structure_statement_kind(record.opcode_word);
                    } else if (is_loop_opener(record.opcode_word)) {
                        open_dead_loop(block, loops, next = line);
                        kind = StatementKind::kNoEffect;
                    } else {
                        ok = false;
                        next = code.jump_target;
                        branch_ran = false;
                        kind = StatementKind::kNoEffect;
                    }
                }

                switch (kind) {
                case StatementKind::kOperation:
                    if (compiled.generation != seam_generation()) {
                        // The seams changed: find the handlers again and run the statement anew.
                        bind_block_handlers(compiled);
                        continue;
                    }
                    ok = execute_operation(records[line], locals, trigger_code, false);
                    if (!ok) {
                        next = code.jump_target;
                        branch_ran = false;
                    }
                    break;
                case StatementKind::kCallScript: {
                    bool valid_call = false;
                    ok = call_script(table, code, operands, records[line], trigger_code, depth, stack, valid_call);
                    if (!ok) {
                        next = code.jump_target;
                        if (valid_call)
                            branch_ran = false;
                    }
                    break;
                }
                case StatementKind::kStoreFirstParameter:
                    store_parameter(table, code, records[line], locals, 0, param_count, run_params);
                    break;
                case StatementKind::kStoreSecondParameter:
                    store_parameter(table, code, records[line], locals, 1, param_count, run_params);
                    break;
                case StatementKind::kStoreParameter:
                    store_numbered_parameter(table, code, operands, records[line], locals, param_count, run_params);
                    break;
                case StatementKind::kNoEffect:
                case StatementKind::kMalformed:
                    break;
                case StatementKind::kTryBegin:
                    if (loops.depth < kMaxNestingDepth) {
                        LoopEntry& entry = loops.entries[loops.depth++];
                        entry.opener = line;
                        entry.cursor = 0;
                        entry.walk = LoopWalk::kPlain;
                    }
                    branch_ran = true;
                    break;
                case StatementKind::kElseTry:
                    if (branch_ran)
                        next = code.jump_target;
                    branch_ran = true;
                    break;
                case StatementKind::kTryEnd:
                    branch_ran = true;
                    if (loops.depth > 0) {
                        const LoopWalk walk = loops.entries[loops.depth - 1].walk;
                        if (walk == LoopWalk::kCountUp || walk == LoopWalk::kCountDown)
                            next = step_counting_loop(table, codes, operands, records, locals, loops, line);
                        else
                            loop_next(block, locals, loops, next = line);
                    }
                    break;
                case StatementKind::kBreak: {
                    const int32_t loop = find_innermost_loop(codes, loops);
                    if (loop >= 0) {
                        next = codes[loops.entries[loop].opener].jump_target + 1;
                        loops.depth = loop;
                    }
                    break;
                }
                case StatementKind::kContinue: {
                    const int32_t loop = find_innermost_loop(codes, loops);
                    if (loop >= 0) {
                        next = codes[loops.entries[loop].opener].jump_target;
                        loops.depth = loop + 1;
                    }
                    break;
                }
                case StatementKind::kLoopBegin:
                    branch_ran = true;
                    loop_begin(block, locals, loops, next = line);
                    break;
                }
            }

            if (!ok && loops.depth == 0)
                outcome = false;
            if (g_script_error_flag) [[unlikely]] {
                stack.print();
                g_script_error_flag = false;
            }
            if (!outcome)
                break;
            line = next;
        }
    }

    stack.pop();
    set_active_call_stack(stack.get_count() > 0 ? &stack : previous_active);
    profile_block_leave(depth != 0);
    return outcome;
}
