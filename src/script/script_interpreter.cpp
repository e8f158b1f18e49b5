#include "script/script_interpreter.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "config/application_settings.h"
#include "core/profiler.h"
#include "script/loop_stack.h"
#include "script/operand.h"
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
};

std::vector<std::unique_ptr<RunFrame>> g_frames;
int32_t g_nesting = 0;

// Takes the frame of the next nesting level for the lifetime of one run.
class FrameLease {
public:
    FrameLease()
    {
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
int32_t find_innermost_loop(const StatementBlock& block, const LoopStack& loops)
{
    for (int32_t i = loops.depth - 1; i >= 0; --i) {
        if (block.statements[loops.entries[i].opener].opcode_word != kOpTryBegin)
            return i;
    }
    return -1;
}

// call_script: operand 0 names the script, the others are its parameters.
// An unknown script or a full call stack fails like a false condition.
bool call_script(const Statement& statement, int64_t* locals, int32_t trigger_code, int32_t depth,
                 ScriptCallStack& call_stack, bool& valid_call)
{
    const int64_t script_id = statement.operands[0];
    valid_call = statement.operand_count >= 1 && script_id >= 0 && script_id < script_count()
                 && depth < kMaxScriptCallDepth && call_stack.get_count() < ScriptCallStack::kMaxBlocks;
    if (!valid_call)
        return false;
    int64_t params[kMaxOperands];
    const int32_t param_count = statement.operand_count - 1;
    for (int32_t i = 0; i < param_count; ++i) {
        int32_t tag = 0;
        params[i] = evaluate_operand(statement, locals, i + 1, tag);
    }
    return run_statement_block(get_script(static_cast<int32_t>(script_id)).block, trigger_code, depth + 1,
                               param_count, params, &call_stack);
}

void store_parameter(const Statement& statement, int64_t* locals, int32_t index, int32_t param_count,
                     const int64_t* params)
{
    if (index < param_count)
        store_operand(statement.operands[0], locals, params[index]);
    else
        report_script_error("Invalid Script Parameter ID: %d", index);
}

void store_numbered_parameter(const Statement& statement, int64_t* locals, int32_t param_count,
                              const int64_t* params)
{
    // Parameters are numbered from 1; operands are read as 32-bit ints.
    const int64_t number = static_cast<int32_t>(evaluate_operand_or_zero(statement, locals, 1));
    const int64_t index = number - 1;
    if (index < 0 || index >= param_count) {
        report_script_error("Invalid Script Parameter ID: %d", static_cast<int32_t>(index));
        return;
    }
    store_operand(statement.operands[0], locals, params[index]);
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
    bool condition = result == OperationResult::kTrue;
    if ((statement.opcode_word & kNegateFlag) != 0)
        condition = !condition;
    if (this_or_next) {
        if (condition)
            g_or_chain_flag = true;
        else
            condition = true;
    }
    return condition;
}

// The dispatch loop. Structure statements are decided by the whole opcode
// word (a flag bit makes any of them an unknown loop opcode); operations go to
// the executor. A false statement jumps to its precomputed target; only at
// loop depth 0 does it end the run.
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
    int64_t* const locals = frame.locals;
    if (settings::general.bLocalVariablesZeroInitialization)
        std::fill_n(locals, kLocalVariableCount, 0);
    param_count = std::clamp(param_count, 0, kMaxOperands);
    int64_t* const run_params = frame.params;
    if (param_count > 0)
        std::copy_n(params, param_count, run_params);

    g_script_error_flag = false;
    compile_block_jumps(block);
    g_or_chain_flag = false;
    bool outcome = true;
    bool branch_ran = true;  // the previous branch of the innermost try block ran to its end
    int32_t line = 0;

    if (script_host().before_block(block, param_count, run_params)) {
        param_count = std::clamp(param_count, 0, kMaxOperands);
        const Statement* const statements = block.statements.data();
        const int32_t count = block.count();
        while (line < count && outcome) {
            stack.set_current_line(line);
            const Statement& statement = statements[line];
            const uint32_t opcode = statement.opcode();
            bool ok = true;
            int32_t next = line + 1;

            if (statement.is_malformed() && !tolerate_malformed(statement)) [[unlikely]] {
                if (is_loop_opener(statement.opcode_word)) {
                    open_dead_loop(block, loops, next);
                } else {
                    ok = false;
                    next = statement.jump_target;
                    branch_ran = false;
                }
            } else if (opcode >= kFirstOperationOpcode) [[likely]] {
                ok = execute_operation(statement, locals, trigger_code, false);
                if (!ok) {
                    next = statement.jump_target;
                    branch_ran = false;
                }
            } else if (opcode == kOpCallScript) {
                bool valid_call = false;
                ok = call_script(statement, locals, trigger_code, depth, stack, valid_call);
                if (!ok) {
                    next = statement.jump_target;
                    if (valid_call)
                        branch_ran = false;
                }
            } else if (opcode == kOpStoreFirstParameter) {
                store_parameter(statement, locals, 0, param_count, run_params);
            } else if (opcode == kOpStoreSecondParameter) {
                store_parameter(statement, locals, 1, param_count, run_params);
            } else if (opcode == kOpStoreParameter) {
                store_numbered_parameter(statement, locals, param_count, run_params);
            } else if (opcode > kOpStoreParameter) {
                // 24..29: no effect.
            } else {
                switch (statement.opcode_word) {
                case kOpTryBegin:
                    if (loops.depth < kMaxNestingDepth) {
                        LoopEntry& entry = loops.entries[loops.depth++];
                        entry.opener = line;
                        entry.cursor = 0;
                        entry.walk = LoopWalk::kPlain;
                    }
                    branch_ran = true;
                    break;
                case kOpElseTry:
                    if (branch_ran)
                        next = statement.jump_target;
                    branch_ran = true;
                    break;
                case kOpTryEnd:
                    branch_ran = true;
                    loop_next(block, locals, loops, next = line);
                    break;
                case kOpBreak: {
                    const int32_t loop = find_innermost_loop(block, loops);
                    if (loop >= 0) {
                        next = statements[loops.entries[loop].opener].jump_target + 1;
                        loops.depth = loop;
                    }
                    break;
                }
                case kOpContinue: {
                    const int32_t loop = find_innermost_loop(block, loops);
                    if (loop >= 0) {
                        next = statements[loops.entries[loop].opener].jump_target;
                        loops.depth = loop + 1;
                    }
                    break;
                }
                default:
                    branch_ran = true;
                    loop_begin(block, locals, loops, next = line);
                    break;
                }
            }

            if (loops.depth == 0)
                outcome = ok;
            if (g_script_error_flag) [[unlikely]] {
                stack.print();
                g_script_error_flag = false;
            }
            line = next;
        }
    }

    stack.pop();
    set_active_call_stack(stack.get_count() > 0 ? &stack : previous_active);
    profile_block_leave(depth != 0);
    return outcome;
}
