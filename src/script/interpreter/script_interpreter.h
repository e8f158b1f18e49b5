#pragma once
// The statement-block interpreter: runs one block to a boolean outcome. It
// handles the structural statements itself (script calls and parameters, try
// blocks, loops, break and continue) and hands every statement with opcode
// 30 or above to the operation executor. Main thread only: the registers,
// variables and flags it uses are unguarded globals.

#include <cstdint>

namespace zyn::script {

struct Statement;
struct StatementBlock;
class ScriptCallStack;

// Depth of nested script calls a run may reach (depth of a top-level run: 0).
constexpr int32_t kMaxScriptCallDepth = 256;

// Runs the block. `trigger_code` reaches every operation and nested call
// unchanged. `params` holds `param_count` values (at most kMaxOperands; more
// are ignored). A null `call_stack` starts a new one for this run.
bool run_statement_block(StatementBlock& block, int32_t trigger_code, int32_t depth, int32_t param_count,
                         const int64_t* params, ScriptCallStack* call_stack);

// Runs one operation statement with the condition rules: clears the
// script-error flag; inside a satisfied or-chain skips the statement (true,
// the chain goes on only while statements carry this_or_next); otherwise runs
// it, inverts the result for negate, and for this_or_next turns a true into
// the or-chain flag and a false into true.
bool execute_operation(const Statement& statement, int64_t* locals, int32_t trigger_code, bool bypass_hook);

// Set while an earlier member of an or-chain has succeeded; every run of a
// block clears it at its start.
extern bool g_or_chain_flag;

// The fast lane (plain_statements.h) is on unless turned off; off, every
// statement takes the general path, which tests and benchmarks compare it
// with. Either way a block's results are the same.
void set_interpreter_fast_lane(bool on);
[[nodiscard]] bool interpreter_fast_lane();

}  // namespace zyn::script
