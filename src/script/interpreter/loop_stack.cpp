#include "script/interpreter/loop_stack.h"

#include "core/log/log.h"
#include "script/interpreter/operand.h"

namespace zyn::script {

namespace {

int64_t value_of(const Statement& statement, int64_t* locals, int32_t index)
{
    return evaluate_operand_or_zero(statement, locals, index);
}

// Loop values are 32-bit: they wrap explicitly, as the cursor always has.
int32_t to_cursor(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }
int32_t cursor_plus(int32_t c, int32_t step)
{
    return static_cast<int32_t>(static_cast<uint32_t>(c) + static_cast<uint32_t>(step));
}

// A dictionary's walk puts each key in the string register itself; every
// other walk's value goes to the opener's destination.
bool stores_cursor(uint32_t opener_word) { return opener_word != kOpLoopDictionaryKeys; }

LoopEntry* push_entry(LoopStack& loops, int32_t opener)
{
    if (loops.depth >= kMaxNestingDepth)
        return nullptr;
    LoopEntry& entry = loops.entries[loops.depth++];
    entry = LoopEntry{};
    entry.opener = opener;
    return &entry;
}

}  // namespace

bool loop_test(const StatementBlock& block, int64_t* locals, const LoopStack& loops)
{
    if (loops.depth == 0)
        return false;
    const LoopEntry& entry = loops.entries[loops.depth - 1];
    const Statement& opener = block.statements[entry.opener];
    const int64_t c = entry.cursor;
    switch (entry.walk) {
    case LoopWalk::kDead:
        return false;
    case LoopWalk::kHost:
        return true;  // a walk in progress stands on its value
    case LoopWalk::kCountUp:
        return c < value_of(opener, locals, 2);
    case LoopWalk::kCountDown:
        return c >= value_of(opener, locals, 1);
    default:
        return false;
    }
}

void loop_begin(const StatementBlock& block, int64_t* locals, LoopStack& loops, int32_t& line)
{
    const int32_t opener_line = line;
    const Statement& statement = block.statements[opener_line];
    const uint32_t word = statement.opcode_word;
    if (!is_loop_opener(word))
        core::fatal_error("Unrecognized loop opcode %d", static_cast<int32_t>(word));

    // Nesting is bounded when the jumps are computed; a full stack here
    // means the block jumped into a loop, which then runs no round.
    LoopEntry* entry = push_entry(loops, opener_line);
    if (entry == nullptr) {
        line = statement.jump_target;
        return;
    }

    switch (word) {
    case kOpLoopCountUp:
        entry->walk = LoopWalk::kCountUp;
        entry->cursor = to_cursor(value_of(statement, locals, 1));
        break;
    case kOpLoopCountDown:
        entry->walk = LoopWalk::kCountDown;
        entry->cursor = cursor_plus(to_cursor(value_of(statement, locals, 2)), -1);
        break;
    default: {
        const LoopStep step = script_host().begin_walk(statement, locals, entry->state);
        entry->cursor = step.cursor;
        // A walk without a first round is dropped at its closing statement.
        entry->walk = step.round ? LoopWalk::kHost : LoopWalk::kDead;
        break;
    }
    }
    if (stores_cursor(word))
        store_operand(statement.operands[0], locals, entry->cursor);
    line = loop_test(block, locals, loops) ? opener_line + 1 : statement.jump_target;
}

void loop_next(const StatementBlock& block, int64_t* locals, LoopStack& loops, int32_t& line)
{
    const int32_t closing_line = line;
    line = closing_line + 1;
    if (loops.depth == 0)
        return;
    LoopEntry& entry = loops.entries[loops.depth - 1];
    // A try block keeps no opener: only try_begin opens one.
    if (entry.walk == LoopWalk::kTry || entry.walk == LoopWalk::kDead) {
        --loops.depth;
        return;
    }
    const Statement& opener = block.statements[entry.opener];
    const uint32_t word = opener.opcode_word;

    switch (entry.walk) {
    case LoopWalk::kCountUp:
        entry.cursor = cursor_plus(entry.cursor, 1);
        break;
    case LoopWalk::kCountDown:
        entry.cursor = cursor_plus(entry.cursor, -1);
        break;
    default: {
        const LoopStep step = script_host().continue_walk(opener, locals, entry.cursor, entry.state);
        entry.cursor = step.cursor;
        if (!step.round)
            entry.walk = LoopWalk::kDead;
        break;
    }
    }
    if (loop_test(block, locals, loops)) {
        if (stores_cursor(word))
            store_operand(opener.operands[0], locals, entry.cursor);
        line = entry.opener + 1;
    } else {
        --loops.depth;
    }
}

void open_dead_loop(const StatementBlock& block, LoopStack& loops, int32_t& line)
{
    const int32_t opener_line = line;
    if (LoopEntry* entry = push_entry(loops, opener_line))
        entry->walk = LoopWalk::kDead;
    line = block.statements[opener_line].jump_target;
}

}  // namespace zyn::script
