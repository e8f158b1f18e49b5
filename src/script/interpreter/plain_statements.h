#pragma once
// The interpreter's fast lane: the statements module scripts are mostly made
// of, run in a loop of their own so that what they need stays in machine
// registers: operations (a value form inline, any other through its handler
// or the executor), try blocks with their else_try branches and failing
// conditions, counting loops, break and continue, or-chains, script calls
// and parameter stores. Each statement has its lane (PlainLane), chosen when
// the block is compiled, and the lane jumps from one statement's code
// straight to the next one's. What the lane does not cover (the other
// loops, reports of missing parameters, malformed statements, a full loop
// stack) it leaves to the general loop of run_statement_block, before doing
// any of that statement's work; the general loop hands back at the next
// statement the lane covers. Either way a run ends alike.

#include <cstdint>

#include "script/interpreter/block_run.h"

namespace zyn::script {

// Whether the lane may run the statement (it checks the rest itself).
[[nodiscard]] inline bool is_plain_candidate(const CompiledStatement& code) { return code.lane != kLaneNone; }

// Runs statements from `line` while the lane covers them; answers the first
// line it leaves to the general loop (`count` at the block's end). `failed`
// is set when a false statement outside every try block and loop ended the
// run.
int32_t run_plain_statements(BlockRun& run, int32_t line, bool& failed);

}  // namespace zyn::script
