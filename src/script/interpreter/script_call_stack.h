#pragma once
// ScriptCallStack: the blocks a top-level run has entered through
// call_script, outermost first, with the statement each one was executing.
// It lives in the frame of the outermost run and is shared by the nested
// runs; script errors and crash reports print it.

#include <cstdint>

#include "core/crash/crash_reporter.h"

namespace zyn::script {

struct StatementBlock;

class ScriptCallStack {
public:
    static constexpr int32_t kMaxBlocks = 256;

    // Enters a block: its caller's current line is kept and the new block
    // has not started a statement yet. False (nothing changed) when full.
    // Every script call pushes and pops, so both are inline.
    [[nodiscard]] bool push(const StatementBlock* block)
    {
        if (m_count >= kMaxBlocks)
            return false;
        push_into_room(block);
        return true;
    }
    // The same for a caller that has seen the stack is not full.
    void push_into_room(const StatementBlock* block)
    {
        m_blocks[m_count] = block;
        m_saved_lines[m_count] = m_current_line;
        ++m_count;
        m_current_line = -1;
    }
    // Leaves the innermost block; the caller's current line comes back.
    void pop()
    {
        if (m_count > 0)
            pop_entered();
    }
    // The same for a caller whose block is on the stack.
    void pop_entered()
    {
        --m_count;
        m_current_line = m_saved_lines[m_count];
    }
    // Empty, for a new top-level run.
    void clear()
    {
        m_count = 0;
        m_current_line = -1;
    }

    void set_current_line(int32_t line) { m_current_line = line; }
    [[nodiscard]] int32_t get_current_line() const { return m_current_line; }
    [[nodiscard]] int32_t get_count() const { return m_count; }
    [[nodiscard]] const StatementBlock* get_block(int32_t index) const { return m_blocks[index]; }

    // Innermost first. The innermost block with a current statement as
    // "- <name> (line L, opcode O, modifier 0xM0000000)" through the
    // script-error log; every other block, and an innermost one that has not
    // started, as "- <name> (line L)" through the plain log.
    void print() const;

private:
    int32_t m_count = 0;
    const StatementBlock* m_blocks[kMaxBlocks] = {};
    int32_t m_saved_lines[kMaxBlocks] = {};  // entry i: the line block i-1 was at when it entered block i
    int32_t m_current_line = -1;             // the innermost block's statement, -1 before its first
};

// The call stack of the script that runs now, or null; the crash reporter prints it.
extern ScriptCallStack* g_active_call_stack;
[[nodiscard]] inline ScriptCallStack* get_active_call_stack() { return g_active_call_stack; }
inline void set_active_call_stack(ScriptCallStack* stack) { g_active_call_stack = stack; }

// The active call stack as the crash reporter sees and prints it; the
// program's wiring installs it.
class ActiveCallStackView final : public core::ScriptCallStackView {
public:
    [[nodiscard]] int32_t entry_count() const override;
    void print() const override;
};

ActiveCallStackView& active_call_stack_view();

}  // namespace zyn::script
