#pragma once
// StatementBlock: a named array of statements, the unit every piece of module
// logic is made of (scripts, trigger conditions and consequences, simple
// triggers, menu and dialogue conditions). Its jump targets are computed once,
// on the first run, so that try blocks and loops become plain jumps; the
// interpreter then runs it from its compiled form (compiled_block.h).
//
// Text form (whitespace-separated decimal tokens; statements may span lines):
//   <statement count>
//   per statement: <opcode word> <operand count> <operand>...
// The opcode word is taken modulo 2^32 (the flag bits make it exceed 2^31);
// operands are signed 64-bit.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"
#include "script/interpreter/compiled_block.h"
#include "script/interpreter/statement.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::script {

// Try blocks and loops nest at most this deep (the depth after a push must
// stay below it).
constexpr int32_t kMaxNestingDepth = 128;

struct StatementBlock {
    std::vector<Statement> statements;
    bool jumps_computed = false;
    core::EngineString name;  // shown in errors and the call stack, e.g. "Script [3] game_start"
    CompiledBlock compiled;   // made by the first run

    [[nodiscard]] int32_t count() const { return static_cast<int32_t>(statements.size()); }
};

// Reads a block at the reader's position. The statements it held are
// replaced and its jumps must be computed and it compiled again; the name is kept.
void read_statement_block(StatementBlock& block, core::TextFileReader& reader);

// Computes every jump target once; does nothing when they are computed.
// Nesting of kMaxNestingDepth levels is a fatal error; an unmatched else_try
// or try_end is warned about once and the block still runs.
void compile_block_jumps(StatementBlock& block);

}  // namespace zyn::script
