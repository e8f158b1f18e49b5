#pragma once
// The executor of the extension operation set (the constant false and the
// opcodes from 2800 to 5202), reached from the base executor for every
// opcode without a base handler, with the operands already evaluated. One
// dispatch by opcode into the families; an opcode no family handles is
// reported as unrecognized and leaves the statement true.

#include <cstdint>

#include "operations/extension_operations.h"
#include "operations/operation_call.h"

namespace zyn::extension {

// The extension set: kOpExtensionFalse and kFirstExtensionOpcode ..
// kLastExtensionOpcode; the dispatch table is indexed by the opcode itself.
constexpr uint32_t kFirstExtensionOpcode = 2800;
constexpr uint32_t kLastExtensionOpcode = 5202;
constexpr uint32_t kExtensionOpcodeEnd = kLastExtensionOpcode + 1;

class ExtensionOperationExecutor final : public operations::ExtensionOperations {
public:
    // Builds the dispatch table from every family of the extension set.
    ExtensionOperationExecutor();

    bool execute_extension_operation(script::OperationCall& call) override;
    script::OperationHandler find_direct_handler(uint32_t opcode) override { return find_handler(opcode); }

    // The handler of an opcode, or null when none handles it.
    [[nodiscard]] script::OperationHandler find_handler(uint32_t opcode) const;

private:
    script::OperationHandler m_handlers[kExtensionOpcodeEnd] = {};
};

// The program's one extension executor.
ExtensionOperationExecutor& extension_operation_executor();

}  // namespace zyn::extension
