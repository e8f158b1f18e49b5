#pragma once
// The extension operation set as the base executor sees it: every opcode
// without a base handler goes there with its operands already evaluated.
// The extension library implements it and the program's wiring installs it;
// by default every such opcode is unknown ("Unrecognized opcode %d", true).

#include <cstdint>

#include "script/interpreter/operation_call.h"

namespace zyn::core {
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::operations {

class ExtensionOperations {
public:
    virtual ~ExtensionOperations() = default;
    // Runs the operation; the answer is its condition before negate and this_or_next.
    virtual bool execute_extension_operation(script::OperationCall& call) = 0;
    // The handler of the opcode, which leaves the condition in the call as
    // execute_extension_operation would answer it from a call whose
    // condition starts true; null when only execute_extension_operation runs it.
    [[nodiscard]] virtual script::OperationHandler find_direct_handler(uint32_t opcode) { return nullptr; }
};

core::Seam<ExtensionOperations>& extension_operations_seam();
void set_extension_operations(ExtensionOperations* operations);  // null restores the default
ExtensionOperations& extension_operations();

}  // namespace zyn::operations
