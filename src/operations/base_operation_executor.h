#pragma once
// The executor of the base operation set: every statement of opcode 30 or
// above that the interpreter runs comes here. It evaluates the operands once,
// gives the Lua operation hook its chance, and dispatches by opcode to the
// family that handles it; an opcode no base family handles goes to the
// extension set with the operands already evaluated. The statement's negate
// and this_or_next flags are applied by the interpreter (execute_operation).

#include <cstdint>

#include "operations/operation_call.h"
#include "script/interpreter/script_host.h"

namespace zyn::operations {

// Opcodes of the base set: kFirstBaseOpcode .. kLastBaseOpcode.
constexpr uint32_t kFirstBaseOpcode = 30;
constexpr uint32_t kLastBaseOpcode = 2767;
constexpr uint32_t kBaseOpcodeCount = kLastBaseOpcode - kFirstBaseOpcode + 1;  // 2,738

class BaseOperationExecutor final : public script::OperationExecutor {
public:
    // Builds the dispatch table from every family of the base set.
    BaseOperationExecutor();

    script::OperationResult run_operation(const script::Statement& statement, int64_t* locals, int32_t trigger_code,
                                          bool bypass_hook) override;
    // The base handler and its value form, else the extension set's own
    // handler, else a call of the extension set's dispatch; nothing for any
    // opcode while the Lua hook may hook one (run_operation then consults it).
    script::DirectOperation find_direct_operation(uint32_t opcode) override;

    // The handler of a base opcode, or null when the extension set runs it.
    [[nodiscard]] script::OperationHandler find_handler(uint32_t opcode) const;

private:
    script::OperationHandler m_handlers[kBaseOpcodeCount] = {};  // index: opcode - kFirstBaseOpcode
    script::ValueFunction m_values[kBaseOpcodeCount] = {};
    script::ValueForm m_forms[kBaseOpcodeCount] = {};
};

// The program's one base executor.
BaseOperationExecutor& base_operation_executor();

}  // namespace zyn::operations
