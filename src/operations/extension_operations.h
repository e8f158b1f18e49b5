#pragma once
// The extension operation set as the base executor sees it: every opcode
// without a base handler goes there with its operands already evaluated.
// The extension library implements it and the program's wiring installs it;
// by default every such opcode is unknown ("Unrecognized opcode %d", true).

struct OperationCall;

class ExtensionOperations {
public:
    virtual ~ExtensionOperations() = default;
    // Runs the operation; the answer is its condition before negate and this_or_next.
    virtual bool execute_extension_operation(OperationCall& call) = 0;
};

template <class Interface>
class Seam;

Seam<ExtensionOperations>& extension_operations_seam();
void set_extension_operations(ExtensionOperations* operations);  // null restores the default
ExtensionOperations& extension_operations();
