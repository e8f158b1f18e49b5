#pragma once
// The open try blocks and loops of one run of a block, and the loop steps the
// interpreter takes at a loop's opener (loop_begin), at its closing statement
// (loop_next) and to decide whether another round runs (loop_test).

#include <cstdint>

#include "script/interpreter/script_host.h"
#include "script/interpreter/statement_block.h"

namespace zyn::script {

// How a loop walks, fixed when it starts.
enum class LoopWalk : int32_t {
    kTry,      // a try block, not a loop
    kPlain,    // a loop whose walk is not chosen yet
    kCountUp,  // the counting loops, which the interpreter steps itself at their closing statement
    kCountDown,
    kHost,  // the loops over the game's objects, which the script host walks (ScriptHost::begin_walk)
    kDead,  // an opener that could not run, or a walk that ended: no round, dropped at its closing statement
};

// A power of two in size, so that the fast lane finds an entry by a shift.
struct alignas(64) LoopEntry {
    int32_t opener = 0;  // statement index of the loop statement (a try block's may be left as it was)
    int32_t cursor = 0;  // the loop value
    LoopWalk walk = LoopWalk::kPlain;
    LoopWalkState state;  // the host's walk
};

struct LoopStack {
    int32_t depth = 0;
    LoopEntry entries[kMaxNestingDepth];
};

// `line` is the statement index of the opener or closing statement; each sets
// it to the next line to run.
void loop_begin(const StatementBlock& block, int64_t* locals, LoopStack& loops, int32_t& line);
void loop_next(const StatementBlock& block, int64_t* locals, LoopStack& loops, int32_t& line);
[[nodiscard]] bool loop_test(const StatementBlock& block, int64_t* locals, const LoopStack& loops);

// An opener whose statement is malformed: opens a loop that runs no round so
// that its closing statement still closes it.
void open_dead_loop(const StatementBlock& block, LoopStack& loops, int32_t& line);

}  // namespace zyn::script
