#include "extension/extension_operation_executor.h"

#include <cassert>

#include "extension/extension_families.h"
#include "script/script_errors.h"

ExtensionOperationExecutor::ExtensionOperationExecutor()
{
    for (const OperationFamily& family : extension_operation_families()) {
        for (const OperationEntry& entry : family.entries) {
            assert(entry.opcode < kExtensionOpcodeEnd);
            OperationHandler& slot = m_handlers[entry.opcode];
            assert(slot == nullptr && "an opcode belongs to one family");
            slot = entry.handler;
        }
    }
}

OperationHandler ExtensionOperationExecutor::find_handler(uint32_t opcode) const
{
    return opcode < kExtensionOpcodeEnd ? m_handlers[opcode] : nullptr;
}

bool ExtensionOperationExecutor::execute_extension_operation(OperationCall& call)
{
    // The condition the base executor hands over may come from a Lua hook;
    // the extension set starts every operation true.
    call.condition = true;
    const uint32_t opcode = call.opcode();
    const OperationHandler handler = opcode < kExtensionOpcodeEnd ? m_handlers[opcode] : nullptr;
    if (handler == nullptr) [[unlikely]] {
        report_script_error("Unrecognized opcode %d", static_cast<int32_t>(opcode));
        return true;
    }
    handler(call);
    return call.condition;
}

ExtensionOperationExecutor& extension_operation_executor()
{
    static ExtensionOperationExecutor executor;
    return executor;
}
