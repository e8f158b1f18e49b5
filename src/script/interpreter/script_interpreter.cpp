#include "script/interpreter/script_interpreter.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "config/application_settings.h"
#include "core/log/profiler.h"
#include "core/seam.h"
#include "script/interpreter/block_run.h"
#include "script/interpreter/compiled_block.h"
#include "script/interpreter/loop_stack.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/operation_call.h"
#include "script/interpreter/plain_statements.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_call_stack.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/statement_block.h"

namespace zyn::script {

bool g_or_chain_flag = false;

namespace {

bool g_fast_lane = true;

// Holds the frame of the next nesting level for the lifetime of one run.
class FrameLease {
public:
    FrameLease() : m_frame(enter_frame()) {}
    ~FrameLease() { leave_frame(); }
    FrameLease(const FrameLease&) = delete;
    FrameLease& operator=(const FrameLease&) = delete;

    RunFrame& frame() { return m_frame; }

private:
    RunFrame& m_frame;
};

// Operand `index` of a statement, 0 when the statement leaves it out.
int64_t read_operand_or_zero(const BlockRun& run, const CompiledStatement& code, int32_t index)
{
    return index < code.operand_count ? read_operand(run.table, run.operands[code.first_operand + index]) : 0;
}

// Assigns to op0 as an lvalue: straight into a register or local the
// compiled statement names, otherwise through store_operand and its reports.
void store_into_op0(const BlockRun& run, const CompiledStatement& code, int32_t line, int64_t value)
{
    if (int64_t* slot = run.table[code.store_source] + code.store_index)
        *slot = value;
    else
        store_operand(run.records[line].operands[0], run.frame->locals, value);
}

// A statement whose file gave more operands than it holds reports a script
// error. The structure statements that read no operands still run, so that
// try blocks and loops stay paired; a loop opener runs no round; any other
// statement does nothing and fails. Answers whether the statement runs.
[[gnu::cold]] bool tolerate_malformed(const Statement& statement)
{
    report_script_error("Statement with %d operands, at most %d allowed", statement.file_operand_count, kMaxOperands);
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
int32_t find_innermost_loop(const LoopStack& loops)
{
    for (int32_t i = loops.depth - 1; i >= 0; --i) {
        if (loops.entries[i].walk != LoopWalk::kTry)
            return i;
    }
    return -1;
}

// The closing statement of a counting loop: the next value, and another
// round (the value stored into the opener's op0) while it passes the
// loop's bound; otherwise the loop ends. Answers the next line.
int32_t step_counting_loop(const BlockRun& run, LoopStack& loops, int32_t closing_line)
{
    LoopEntry& entry = loops.entries[loops.depth - 1];
    const CompiledStatement& opener = run.codes[entry.opener];
    const bool up = entry.walk == LoopWalk::kCountUp;
    // Loop values are 32-bit and wrap, as the cursor always has.
    const int32_t c = static_cast<int32_t>(static_cast<uint32_t>(entry.cursor) + (up ? 1u : ~0u));
    entry.cursor = c;
    const bool more = up ? c < read_operand_or_zero(run, opener, 2) : c >= read_operand_or_zero(run, opener, 1);
    if (!more) {
        --loops.depth;
        return closing_line + 1;
    }
    store_into_op0(run, opener, entry.opener, c);
    return entry.opener + 1;
}

void store_parameter(const BlockRun& run, const CompiledStatement& code, int32_t line, int32_t index)
{
    if (index < run.param_count)
        store_into_op0(run, code, line, run.params[index]);
    else
        report_script_error("Invalid Script Parameter ID: %d", index);
}

void store_numbered_parameter(const BlockRun& run, const CompiledStatement& code, int32_t line)
{
    // Parameters are numbered from 1; operands are read as 32-bit ints.
    const int64_t number = static_cast<int32_t>(read_operand_or_zero(run, code, 1));
    const int64_t index = number - 1;
    if (index < 0 || index >= run.param_count) {
        report_script_error("Invalid Script Parameter ID: %d", static_cast<int32_t>(index));
        return;
    }
    store_into_op0(run, code, line, run.params[index]);
}

// A whole run in the frame, its parameters in place.
bool run_in_frame(StatementBlock& block, RunFrame& frame, int32_t trigger_code, int32_t depth, int32_t param_count,
                  ScriptCallStack* call_stack)
{
    switch (begin_run(block, frame, trigger_code, depth, param_count, call_stack)) {
    case RunStart::kFull:
        return false;
    case RunStart::kSkipped:
        end_run(frame.run);
        return true;
    case RunStart::kRunning:
        break;
    }
    const bool outcome = run_statements(frame.run, 0);
    end_run(frame.run);
    return outcome;
}

// A valid call_script through a nested general loop (a call the lane makes
// runs in the lane).
bool run_call_script(BlockRun& run, const CompiledStatement& code, StatementBlock& called)
{
    FrameLease lease;
    RunFrame& frame = lease.frame();
    const int32_t param_count = code.operand_count - 1;
    const CompiledOperand* const first = run.operands + code.first_operand + 1;
    for (int32_t i = 0; i < param_count; ++i)
        frame.run.params[i] = read_operand(run.table, first[i]);
    return run_in_frame(called, frame, run.trigger_code, run.depth + 1, param_count, run.stack);
}

// How a statement compiled as malformed runs. One whose record is sound
// again is compiled anew and answers no kind (the line runs again); one
// the reader tolerates runs as its structure kind; a loop opener opens a
// loop that runs nothing; any other is a false statement.
std::optional<StatementKind> resolve_malformed(BlockRun& run, int32_t line, bool& ok, int32_t& next)
{
    StatementBlock& block = *run.block;
    const Statement& record = run.records[line];
    if (!record.is_malformed()) {
        recompile_statement(block, line);
        return std::nullopt;
    }
    if (tolerate_malformed(record))
        return structure_statement_kind(record.opcode_word);
    if (is_loop_opener(record.opcode_word)) {
        open_dead_loop(block, run.frame->loops, next = line);
        return StatementKind::kNoEffect;
    }
    ok = false;
    next = run.codes[line].jump_target;
    run.branch_ran = false;
    return StatementKind::kNoEffect;
}

}  // namespace

// The general loop: runs any statement, and hands the run to the fast lane
// at every statement the lane covers. A false statement jumps to its
// precomputed target; only at loop depth 0 does it end the run. Answers the
// run's outcome.
bool run_statements(BlockRun& run, int32_t line)
{
    StatementBlock& block = *run.block;
    CompiledBlock& compiled = *run.compiled;
    const CompiledStatement* const codes = run.codes;
    const Statement* const records = run.records;
    RunFrame& frame = *run.frame;
    int64_t* const locals = frame.locals;
    LoopStack& loops = frame.loops;
    ScriptCallStack& stack = *run.stack;
    const int32_t count = run.count;
    bool outcome = true;

    while (line < count) {
        if (g_fast_lane && is_plain_candidate(codes[line])) {
            bool failed = false;
            line = run_plain_statements(run, line, failed);
            if (failed)
                return false;
            if (line >= count)
                break;
        }

        const CompiledStatement& code = codes[line];
        stack.set_current_line(line);
        bool ok = true;
        int32_t next = line + 1;

        if (code.handler != nullptr && compiled.generation == core::seam_generation()) [[likely]] {
            // An operation the interpreter runs itself, with the executor's condition rules.
            g_script_error_flag = false;
            if (g_or_chain_flag) [[unlikely]] {
                g_or_chain_flag = (code.opcode_word & kThisOrNextFlag) != 0;
            } else {
                ok = run_operation_handler(run, code, line);
                if (!ok) {
                    next = code.jump_target;
                    run.branch_ran = false;
                }
            }
        } else {
            StatementKind kind = code.kind;
            if (kind == StatementKind::kMalformed) [[unlikely]] {
                const std::optional<StatementKind> resolved = resolve_malformed(run, line, ok, next);
                if (!resolved)
                    continue;
                kind = *resolved;
            }

            switch (kind) {
            case StatementKind::kOperation:
                if (compiled.generation != core::seam_generation()) {
                    // The seams changed: find the handlers again and run the statement anew.
                    bind_block_handlers(compiled);
                    continue;
                }
                ok = execute_operation(records[line], locals, run.trigger_code, false);
                if (!ok) {
                    next = code.jump_target;
                    run.branch_ran = false;
                }
                break;
            case StatementKind::kCallScript: {
                StatementBlock* const called = find_called_block(run, code);
                const bool valid_call = called != nullptr;
                ok = valid_call && run_call_script(run, code, *called);
                if (!ok) {
                    next = code.jump_target;
                    if (valid_call)
                        run.branch_ran = false;
                }
                break;
            }
            case StatementKind::kStoreFirstParameter:
                store_parameter(run, code, line, 0);
                break;
            case StatementKind::kStoreSecondParameter:
                store_parameter(run, code, line, 1);
                break;
            case StatementKind::kStoreParameter:
                store_numbered_parameter(run, code, line);
                break;
            case StatementKind::kNoEffect:
            case StatementKind::kMalformed:
                break;
            case StatementKind::kTryBegin:
                if (loops.depth < kMaxNestingDepth) {
                    LoopEntry& entry = loops.entries[loops.depth++];
                    entry.opener = line;
                    entry.cursor = 0;
                    entry.walk = LoopWalk::kTry;
                }
                run.branch_ran = true;
                break;
            case StatementKind::kElseTry:
                if (run.branch_ran)
                    next = code.jump_target;
                run.branch_ran = true;
                break;
            case StatementKind::kTryEnd:
                run.branch_ran = true;
                if (loops.depth > 0) {
                    const LoopWalk walk = loops.entries[loops.depth - 1].walk;
                    if (walk == LoopWalk::kCountUp || walk == LoopWalk::kCountDown)
                        next = step_counting_loop(run, loops, line);
                    else
                        loop_next(block, locals, loops, next = line);
                }
                break;
            case StatementKind::kBreak: {
                const int32_t loop = find_innermost_loop(loops);
                if (loop >= 0) {
                    next = codes[loops.entries[loop].opener].jump_target + 1;
                    loops.depth = loop;
                }
                break;
            }
            case StatementKind::kContinue: {
                const int32_t loop = find_innermost_loop(loops);
                if (loop >= 0) {
                    next = codes[loops.entries[loop].opener].jump_target;
                    loops.depth = loop + 1;
                }
                break;
            }
            case StatementKind::kLoopBegin:
                run.branch_ran = true;
                loop_begin(block, locals, loops, next = line);
                break;
            }
        }

        if (!ok && loops.depth == 0)
            outcome = false;
        print_reported_error(run);
        if (!outcome)
            break;
        line = next;
    }
    return outcome;
}

int64_t read_checked_operand(const CompiledOperand& operand)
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

void set_interpreter_fast_lane(bool on) { g_fast_lane = on; }
bool interpreter_fast_lane() { return g_fast_lane; }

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

std::vector<std::unique_ptr<RunFrame>> g_run_frames;
int32_t g_run_nesting = 0;

namespace {

// The registers never move.
int64_t* const kRegisters = script_context().registers;

}  // namespace

void add_run_frame()
{
    // Value-initialised: the call's slots start at 0. What of a run only
    // depends on its frame is set once here.
    RunFrame* const previous = g_run_frames.empty() ? nullptr : g_run_frames.back().get();
    RunFrame& frame = *g_run_frames.emplace_back(std::make_unique<RunFrame>());
    if (previous != nullptr)
        previous->next = &frame;
    BlockRun& run = frame.run;
    run.table[kSourceRegister] = kRegisters;
    run.table[kSourceLocal] = frame.locals;
    run.table[kStoreChecked] = nullptr;
    run.compiled = nullptr;
    run.frame = &frame;
    frame.call.locals = frame.locals;
}

StatementBlock* look_up_called_block(const CompiledStatement& code)
{
    const int64_t script_id = code.record->operands[0];
    if (code.operand_count < 1 || script_id < 0 || script_id >= script_count())
        return nullptr;
    code.callee = &get_script(static_cast<int32_t>(script_id)).block;
    code.callee_generation = script_table_generation();
    return code.callee;
}

bool run_statement_block(StatementBlock& block, int32_t trigger_code, int32_t depth, int32_t param_count,
                         const int64_t* params, ScriptCallStack* call_stack)
{
    FrameLease lease;
    RunFrame& frame = lease.frame();
    param_count = std::clamp(param_count, 0, kMaxOperands);
    if (param_count > 0)
        std::copy_n(params, param_count, frame.run.params);
    return run_in_frame(block, frame, trigger_code, depth, param_count, call_stack);
}

}  // namespace zyn::script
