/*
 * Turns a block's text into statement records, then works out where each one goes when it fails,
 * so that a run needs no search for the matching else_try or try_end. Reading drops the old jumps
 * and compiled form, and the jump pass then does its work once until the next read. That pass
 * relies on freshly read statements having a target of -1, which marks them as unresolved.
 */
#include "script/interpreter/statement_block.h"

#include <algorithm>

#include "core/files/text_file_reader.h"
#include "core/log/log.h"

namespace zyn::script {

namespace {

// Statements are kept as they are read, never pre-sized from the file's own
// count: a corrupt count then runs into the reader's end-of-file error
// instead of a huge allocation.
constexpr int32_t kReserveLimit = 4096;

bool is_structure_opener(uint32_t opcode) { return opcode == kOpTryBegin || is_loop_opener(opcode); }

struct OpenLevel {
    int32_t opener;
    int32_t branch_start;  // the opener or the latest else_try
};

// Gives every statement in [first, last) that has no target yet the target.
void assign_targets(std::vector<Statement>& statements, int32_t first, int32_t last, int32_t target)
{
    for (int32_t i = first; i < last; ++i) {
        // Inner levels close first, so their statements already have targets that an outer level
        // must not overwrite.
        if (statements[i].jump_target == -1)
            statements[i].jump_target = target;
    }
}

}  // namespace

void read_statement_block(StatementBlock& block, core::TextFileReader& reader)
{
    block.statements.clear();
    block.jumps_computed = false;
    block.compiled = CompiledBlock{};

    int32_t count = 0;
    reader.read_int(count);
    block.statements.reserve(static_cast<size_t>(std::clamp(count, 0, kReserveLimit)));
    for (int32_t i = 0; i < count; ++i) {
        Statement& statement = block.statements.emplace_back();
        reader.read_uint(statement.opcode_word);
        int32_t operand_count = 0;
        reader.read_int(operand_count);
        statement.file_operand_count = operand_count;
        statement.operand_count = std::clamp(operand_count, 0, kMaxOperands);
        for (int32_t k = 0; k < operand_count; ++k) {
            int64_t operand = 0;
            reader.read_int64(operand);
            // Operands past the limit are still consumed, so the next statement starts at the
            // right token: of 40, 32 are kept and 8 dropped.
            if (k < kMaxOperands)
                statement.operands[k] = operand;
        }
    }
}

void compile_block_jumps(StatementBlock& block)
{
    if (block.jumps_computed)
        return;

    std::vector<Statement>& statements = block.statements;
    const int32_t count = block.count();
    OpenLevel levels[kMaxNestingDepth];
    int32_t depth = 0;

    for (int32_t line = 0; line < count; ++line) {
        const uint32_t opcode = statements[line].opcode();
        if (is_structure_opener(opcode)) {
            levels[depth] = {line, line};
            ++depth;
            // Tested after the push, so the last slot written is 127 and a 128th open level is
            // fatal.
            if (depth >= kMaxNestingDepth)
                core::fatal_error("Amount of nested loops in %s is greater than %d", block.name.c_str(),
                                  kMaxNestingDepth);
        } else if (opcode == kOpElseTry) {
            if (depth == 0) {
                core::log_warning_once("Unmatched else_try in %s, line %d", block.name.c_str(), line);
                continue;
            }
            OpenLevel& level = levels[depth - 1];
            // A failure in the branch that ends here lands on this else_try. The line at
            // branch_start is left out because it must go to the try_end instead.
            assign_targets(statements, level.branch_start + 1, line, line);
            level.branch_start = line;
        } else if (opcode == kOpTryEnd) {
            if (depth == 0) {
                core::log_warning_once("Unmatched try_end in %s, line %d", block.name.c_str(), line);
                continue;
            }
            --depth;
            assign_targets(statements, levels[depth].opener, line, line);
        }
    }

    // Whatever is still unresolved, such as a top-level statement, goes one past the last line.
    assign_targets(statements, 0, count, count);
    block.jumps_computed = true;
}

}  // namespace zyn::script
