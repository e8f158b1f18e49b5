#pragma once
// The Lua operation hook as the base executor sees it: a module's Lua code
// may hook an opcode to replace or prepare the built-in operation. The Lua
// layer, built above this library, implements it and the program's wiring
// installs it; the default hooks no opcode.

#include <cstdint>

namespace zyn::core {
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::operations {

// Opcodes at or above this are never hooked.
constexpr uint32_t kHookableOpcodeEnd = 5300;

class OperationHook {
public:
    virtual ~OperationHook() = default;
    // Whether a Lua function is hooked on the opcode (below kHookableOpcodeEnd).
    virtual bool is_hooked(uint32_t opcode) = 0;
    // Calls the opcode's hook with the evaluated operands. It may write the
    // condition, and give a value for op0 (value_given, cleared before the
    // call). Answers whether the built-in operation is to run; a hook that
    // fails answers true and leaves the condition as it was.
    virtual bool call(uint32_t opcode, int32_t operand_count, const int32_t* kinds, const int64_t* values,
                      bool& condition, bool& value_given, int64_t& value) = 0;
    // Whether is_hooked may answer true for some opcode. While it is false
    // the interpreter runs operations without consulting the hook at all; a
    // hook whose answer turns true calls note_seam_change() (core/seam.h)
    // so that the interpreter asks again.
    [[nodiscard]] virtual bool may_hook() const { return true; }
};

core::Seam<OperationHook>& operation_hook_seam();
void set_operation_hook(OperationHook* hook);  // null restores the default: no hooks

}  // namespace zyn::operations
