#pragma once
// BlockRun: one run of a block as the interpreter's two loops share it: the
// general loop of run_statement_block, which runs any statement, and the
// fast lane (plain_statements.h), which runs the statements module scripts
// are mostly made of without leaving its own loop. Both read operands
// through the run's source table, keep the branch flag and the open try
// blocks and loops in the run, and start and end runs and call operations
// the same way, through the helpers here, so that either can hand a run over
// to the other at any statement.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "config/application_settings.h"
#include "core/log/profiler.h"
#include "core/seam.h"
#include "script/interpreter/compiled_block.h"
#include "script/interpreter/loop_stack.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/operation_call.h"
#include "script/interpreter/script_call_stack.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::script {

struct RunFrame;
struct StatementBlock;

// Where a run reads its operands (OperandSource): the block's literals, the
// registers, the run's locals; the last entry is null, so that a store
// through an operand that is no plain register or local finds no slot.
using SourceTable = int64_t* [kSourceTableSize];

struct BlockRun {
    StatementBlock* block;
    CompiledBlock* compiled;
    const Statement* records;        // the block's statements
    const CompiledStatement* codes;  // their compiled form, one more past the end
    const CompiledOperand* operands;
    uint64_t compiled_serial;  // CompiledBlock::serial of `compiled` when the fields above were read
    SourceTable table;
    RunFrame* frame;
    ScriptCallStack* stack;
    ScriptCallStack* previous_active;  // the active call stack before the run, put back after it
    int32_t count;                     // statements in the block
    int32_t depth;                     // of script calls; 0 at the top level
    int32_t trigger_code;
    int32_t param_count;  // in params
    bool branch_ran;      // the previous branch of the innermost try block ran to its end
    // A script call the lane makes runs in the same lane: the calling run
    // waits here, to go on at its call statement when the called one ends.
    BlockRun* caller;
    const CompiledStatement* call;
    // Its parameters; kept here, where the lane reads them without finding the frame first.
    int64_t params[kMaxOperands];
};

// Everything one run keeps. Runs nest strictly (a nested run always ends
// before the run that started it), so the frames are a stack indexed by the
// nesting level, allocated once per level and reused: a run allocates
// nothing, and deep recursion costs the thread's stack little or nothing.
struct RunFrame {
    int64_t locals[kLocalVariableCount];
    LoopStack loops;
    ScriptCallStack own_call_stack;  // used when the run starts a call stack of its own
    // The operation statement this level runs. Its slots from call_width on
    // are 0, so that a statement clears only the slots an earlier one with
    // more operands left behind.
    OperationCall call;
    int32_t call_width = 0;
    BlockRun run;
    RunFrame* next = nullptr;  // the frame of the next nesting level, once there is one
};

// The frames, and how many runs are open.
extern std::vector<std::unique_ptr<RunFrame>> g_run_frames;
extern int32_t g_run_nesting;
[[gnu::cold]] void add_run_frame();

// Takes the frame of the next nesting level, until leave_frame.
[[gnu::always_inline]] inline RunFrame& enter_frame()
{
    if (static_cast<size_t>(g_run_nesting) == g_run_frames.size()) [[unlikely]]
        add_run_frame();
    return *g_run_frames[static_cast<size_t>(g_run_nesting++)];
}
// The same for a run made by the innermost open run, in `current`.
[[gnu::always_inline]] inline RunFrame& enter_frame_after(RunFrame& current)
{
    if (current.next == nullptr) [[unlikely]]
        add_run_frame();
    ++g_run_nesting;
    return *current.next;
}
[[gnu::always_inline]] inline void leave_frame() { --g_run_nesting; }

// How a run starts.
enum class RunStart : uint8_t {
    kRunning,  // its statements run; end_run when they are done
    kSkipped,  // the Lua hook skipped every statement: it ends true (end_run)
    kFull,     // the call stack is full: it ends false, and has nothing to end
};

// The general loop from `line` on, to the run's outcome.
[[nodiscard]] bool run_statements(BlockRun& run, int32_t line);

// The block of the script call_script at `code` calls, found in the script
// table (and kept in the statement); null when the script does not exist.
[[nodiscard]] StatementBlock* look_up_called_block(const CompiledStatement& code);

// The block of the script call_script at `code` calls; null when the call
// is invalid: its script does not exist, or the call depth or the call stack
// is full. An invalid call fails without a report and without touching the
// branch flag.
[[gnu::always_inline]] inline StatementBlock* find_called_block(const BlockRun& run, const CompiledStatement& code)
{
    // Both bounds are the same power of two: either count reaches it when
    // the two together have a bit at or above it.
    static_assert(kMaxScriptCallDepth == ScriptCallStack::kMaxBlocks &&
                      (kMaxScriptCallDepth & (kMaxScriptCallDepth - 1)) == 0,
                  "one bound for the depth and the call stack");
    const uint32_t counts = static_cast<uint32_t>(run.depth) | static_cast<uint32_t>(run.stack->get_count());
    if (counts >= static_cast<uint32_t>(kMaxScriptCallDepth))
        return nullptr;
    // A generation of 0 never matches: the call found no block yet. One
    // that matches came with the block it found.
    if (code.callee_generation == script_table_generation()) [[likely]] {
        if (code.callee == nullptr)
            __builtin_unreachable();
        return code.callee;
    }
    return look_up_called_block(code);
}

// The statement's result from its operation's condition: negate inverts it;
// with this_or_next a true one starts the or-chain skip and a false one
// becomes true, so that the next member decides.
[[gnu::always_inline]] inline bool apply_condition_flags(bool condition, uint32_t word)
{
    if ((word & kNegateFlag) != 0)
        condition = !condition;
    if ((word & kThisOrNextFlag) != 0) {
        if (condition)
            g_or_chain_flag = true;
        else
            condition = true;
    }
    return condition;
}

// An operand from a checked source: a global variable, or an index that
// reports as it is read.
[[gnu::cold]] int64_t read_checked_operand(const CompiledOperand& operand);

[[gnu::always_inline]] inline int64_t read_operand(const SourceTable& table, const CompiledOperand& operand)
{
    if (operand.source < kFirstCheckedSource) [[likely]]
        return table[operand.source][operand.index];
    return read_checked_operand(operand);
}

// Keeps gcc from turning a short loop over `i` into calls of memset, which
// cost more than the few stores a statement's loop makes.
[[gnu::always_inline]] inline void keep_as_loop(int32_t& i) { __asm__("" : "+r"(i)); }

// Clears the slots of the frame's call from `count` on that a statement with
// more operands left behind.
[[gnu::always_inline]] inline void clear_call_from(RunFrame& frame, int32_t count)
{
    OperationCall& call = frame.call;
    for (int32_t i = count; i < frame.call_width; ++i) {
        call.values[i] = 0;
        call.ints[i] = 0;
        call.kinds[i] = 0;
        keep_as_loop(i);
    }
    frame.call_width = count;
}

// Evaluates the statement's operands into the frame's call and clears the
// slots a longer statement left behind.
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
    clear_call_from(frame, count);
}

// Runs the operation at `line` through the handler its compiled statement
// names, with the executor's condition rules; the or-chain flag is clear.
// Answers the statement's result.
[[gnu::always_inline]] inline bool run_operation_handler(BlockRun& run, const CompiledStatement& code, int32_t line)
{
    RunFrame& frame = *run.frame;
    evaluate_into(frame, run.table, run.operands + code.first_operand, code.operand_count);
    OperationCall& call = frame.call;
    call.statement = run.records + line;
    call.condition = true;
    call.store_slot = run.table[code.store_source] + code.store_index;
    code.handler(call);
    return apply_condition_flags(call.condition, code.opcode_word);
}

// After a statement that may have reported: prints the call stack and
// clears the flag.
[[gnu::always_inline]] inline void print_reported_error(const BlockRun& run)
{
    if (g_script_error_flag) [[unlikely]] {
        run.stack->print();
        g_script_error_flag = false;
    }
}

// The installed host and whether it may hook blocks, found again only when
// the seams changed: every run asks, and the seam's lookup costs more than
// the answer. Null while the host has no hook to run.
[[gnu::always_inline]] inline ScriptHost* current_block_hook()
{
    static ScriptHost* hook = nullptr;
    // Wider than a seam generation, so that the first run finds the host.
    static uint64_t generation = ~uint64_t{0};
    const uint32_t now = core::seam_generation();
    if (generation != now) [[unlikely]] {
        ScriptHost& host = script_host();
        hook = host.may_hook_blocks() ? &host : nullptr;
        generation = now;
    }
    return hook;
}

// Starts a run of the block in the frame once its call stack holds it, its
// first `param_count` parameters (0 .. kMaxOperands) in place: enters the
// profiler, compiles the block when needed, clears its locals and the error
// flag, and asks the Lua hook (the or-chain flag is clear). The run is
// frame.run.
[[gnu::always_inline]] inline RunStart start_run(StatementBlock& block, RunFrame& frame, int32_t trigger_code,
                                                 int32_t param_count)
{
    core::profile_block_enter(block.name);
    BlockRun& run = frame.run;
    g_script_error_flag = false;
    CompiledBlock& compiled = block.compiled;
    // A frame mostly runs the block it ran last (a loop calling a script),
    // whose compiled form is then ready: a form not compiled yet has a
    // serial of its own.
    if (run.compiled != &compiled || run.compiled_serial != compiled.serial) [[unlikely]] {
        if (!compiled.ready)
            compile_block(block);
        run.compiled = &compiled;
        run.compiled_serial = compiled.serial;
        run.records = block.statements.data();
        run.codes = compiled.statements.data();
        run.operands = compiled.operands.data();
        run.table[kSourceLiteral] = compiled.literals.data();
        run.count = static_cast<int32_t>(compiled.statements.size()) - 1;
    }

    // Only the locals the block's operands name are cleared: no statement
    // reads any other. A block names few: two to four clear as two pairs
    // that may overlap, more in a loop, which beats a call of memset.
    if (config::settings::general.bLocalVariablesZeroInitialization) {
        const int32_t used = compiled.locals_used;
        if (used >= 2 && used <= 4) [[likely]] {
            frame.locals[0] = 0;
            frame.locals[1] = 0;
            frame.locals[used - 2] = 0;
            frame.locals[used - 1] = 0;
        } else {
            for (int32_t i = 0; i < used; ++i) {
                frame.locals[i] = 0;
                keep_as_loop(i);
            }
        }
    }

    if (ScriptHost* const hook = current_block_hook();
        hook != nullptr && !hook->before_block(block, param_count, run.params))
        return RunStart::kSkipped;
    run.trigger_code = trigger_code;
    run.param_count = param_count;
    frame.call.trigger_code = trigger_code;
    return RunStart::kRunning;
}

// Starts a run of the block in the frame, whose first `param_count`
// parameters (0 .. kMaxOperands) are in place: enters the call stack
// (`call_stack`, or a new one of the frame's when null) and makes it the
// active one, clears the flags and opens no loop, then starts the run
// (start_run).
// Inline: a script call runs it, and the call itself costs what it does.
[[gnu::always_inline]] inline RunStart begin_run(StatementBlock& block, RunFrame& frame, int32_t trigger_code,
                                                 int32_t depth, int32_t param_count, ScriptCallStack* call_stack)
{
    ScriptCallStack& stack = call_stack != nullptr ? *call_stack : frame.own_call_stack;
    if (call_stack == nullptr)
        stack.clear();
    if (!stack.push(&block))
        return RunStart::kFull;
    BlockRun& run = frame.run;
    run.block = &block;
    run.stack = &stack;
    run.previous_active = get_active_call_stack();
    run.depth = depth;
    set_active_call_stack(&stack);
    g_or_chain_flag = false;
    frame.loops.depth = 0;
    run.branch_ran = true;
    return start_run(block, frame, trigger_code, param_count);
}

// Leaves the call stack and the profiler.
[[gnu::always_inline]] inline void end_run(const BlockRun& run)
{
    ScriptCallStack& stack = *run.stack;
    stack.pop();
    set_active_call_stack(stack.get_count() > 0 ? &stack : run.previous_active);
    core::profile_block_leave(run.depth != 0);
}

// The same pair for a script call the lane makes from `caller`, whose call
// stack find_called_block found room in. That call stack is the active one
// while the caller runs (every run that ends puts the active one back), and
// stays so: the called run only enters and leaves it. The or-chain flag is
// clear, as whenever a statement of the lane starts; the lane keeps the
// called run's loop depth (0) and branch flag (set) itself until it hands
// the run over.
[[gnu::always_inline]] inline RunStart begin_lane_call(StatementBlock& block, RunFrame& frame, const BlockRun& caller,
                                                       int32_t param_count)
{
    ScriptCallStack& stack = *caller.stack;
    stack.push_into_room(&block);
    BlockRun& run = frame.run;
    run.block = &block;
    run.stack = &stack;
    run.previous_active = &stack;
    run.depth = caller.depth + 1;
    return start_run(block, frame, caller.trigger_code, param_count);
}
[[gnu::always_inline]] inline void end_lane_call(const BlockRun& run)
{
    run.stack->pop_entered();
    core::profile_block_leave(true);
}

}  // namespace zyn::script
