#pragma once
// The interpreter's fast lane: the statements of a compiled block that
// neither report nor call out, run in a loop of their own so that what they
// need stays in registers. They are an operation with a value form (its two
// plain operands, the function, op0 stored straight) and the closing
// statement of a counting loop with a plain bound. Each has its lane
// (PlainLane) and the addresses it reads and stores, so that the lane jumps
// from one statement's code straight to the next one's. The general loop of
// run_statement_block hands over at every statement and takes back the
// first one the lane leaves to it.

#include <cstdint>

#include "script/compiled_block.h"
#include "script/opcodes.h"
#include "script/script_interpreter.h"

struct LoopStack;

// Where a run reads its operands (OperandSource): the block's literals, the
// registers, the run's locals; the last entry is null, so that a store
// through an operand that is no plain register or local finds no slot.
using SourceTable = int64_t* [kSourceTableSize];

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

struct PlainRun {
    CompiledBlock* compiled;
    int32_t count;             // statements in the block
    const SourceTable* table;
    LoopStack* loops;
    bool branch_ran;           // as the general loop keeps it
    bool failed = false;       // a false statement outside every loop and try ended the run
};

// Whether the lane may run the statement (it checks the rest itself).
[[nodiscard]] inline bool is_plain_candidate(const CompiledStatement& code)
{
    return code.lane != kLaneNone;
}

// Runs statements from `line` while they are plain; answers the first line
// the lane leaves to the general loop (`count` at the block's end). Runs
// nothing while an or-chain is open or the operation handlers are stale.
int32_t run_plain_statements(PlainRun& run, int32_t line);
