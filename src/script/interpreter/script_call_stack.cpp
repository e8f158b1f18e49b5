/*
 * Prints the chain of script calls, directly or through the view of whichever stack is active.
 * With no active stack the view counts 0 entries and prints nothing.
 */
#include "script/interpreter/script_call_stack.h"

#include "core/crash/crash_reporter.h"
#include "core/log/log.h"
#include "script/interpreter/statement_block.h"

namespace zyn::script {

ScriptCallStack* g_active_call_stack = nullptr;

void ScriptCallStack::print() const
{
    if (m_count == 0)
        return;
    const int32_t innermost = m_count - 1;
    const StatementBlock* block = m_blocks[innermost];
    // The line is -1 before the first statement, so it must be checked before it indexes the
    // statements.
    if (m_current_line >= 0 && m_current_line < block->count()) {
        const uint32_t word = block->statements[m_current_line].opcode_word;
        core::log_script_error("- %s (line %d, opcode %d, modifier 0x%X)", block->name.c_str(), m_current_line,
                               static_cast<int32_t>(word & kOpcodeMask), word & kModifierMask);
    } else {
        core::log_message("- %s (line %d)", block->name.c_str(), m_current_line);
    }
    // Entry i + 1 holds block i's line: with three blocks, block 1's is in m_saved_lines[2] and
    // block 0's in m_saved_lines[1].
    for (int32_t i = innermost - 1; i >= 0; --i)
        core::log_message("- %s (line %d)", m_blocks[i]->name.c_str(), m_saved_lines[i + 1]);
}

ActiveCallStackView& active_call_stack_view()
{
    static ActiveCallStackView view;
    return view;
}

int32_t ActiveCallStackView::entry_count() const
{
    return g_active_call_stack != nullptr ? g_active_call_stack->get_count() : 0;
}

void ActiveCallStackView::print() const
{
    if (g_active_call_stack != nullptr)
        g_active_call_stack->print();
}

}  // namespace zyn::script
