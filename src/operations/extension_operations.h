#pragma once
// The extension operation set as the base executor sees it: every opcode
// without a base handler goes there with its operands already evaluated.
// The extension library implements it and the executable installs it; until
// then every such opcode is unknown ("Unrecognized opcode %d", true).

struct OperationCall;

class ExtensionOperations {
public:
    virtual ~ExtensionOperations() = default;
    // Runs the operation; the answer is its condition before negate and this_or_next.
    virtual bool execute_extension_operation(OperationCall& call) = 0;
};

// Null restores the default.
void set_extension_operations(ExtensionOperations* operations);
ExtensionOperations& extension_operations();
