#include "extension/extension_operation_executor.h"

#include "extension/extension_families.h"
#include "operations/base_operation_executor.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

// The extension set's own opcodes: the constant false and the range.
consteval bool within_extension_set(std::span<const operations::OpcodeList> lists)
{
    for (const operations::OpcodeList list : lists) {
        for (const script::Opcode opcode : list) {
            if (opcode != script::kOpExtensionFalse &&
                (opcode < kFirstExtensionOpcode || opcode > kLastExtensionOpcode))
                return false;
        }
    }
    return true;
}

}  // namespace

// Every family's opcodes belong to the set and lie in the dispatch table,
// each in one family only and none behind a base handler; each family's
// handler table matches its list (checked in its own file).
static_assert(within_extension_set(kExtensionFamilyOpcodes));
static_assert(operations::opcodes_within(kExtensionFamilyOpcodes, 0, kExtensionOpcodeEnd - 1));
static_assert(operations::opcodes_distinct(kExtensionFamilyOpcodes));
static_assert(operations::kLastBaseOpcode < kFirstExtensionOpcode);
// No extension opcode has a base handler, which would run in its place.
static_assert(!operations::lists_overlap(operations::kBaseFamilyOpcodes, kExtensionFamilyOpcodes));

ExtensionOperationExecutor::ExtensionOperationExecutor()
{
    for (const operations::OperationFamily& family : extension_operation_families()) {
        for (const operations::OperationEntry& entry : family.entries)
            m_handlers[entry.opcode] = entry.handler;
    }
}

script::OperationHandler ExtensionOperationExecutor::find_handler(uint32_t opcode) const
{
    return opcode < kExtensionOpcodeEnd ? m_handlers[opcode] : nullptr;
}

bool ExtensionOperationExecutor::execute_extension_operation(script::OperationCall& call)
{
    // The condition the base executor hands over may come from a Lua hook;
    // the extension set starts every operation true.
    call.condition = true;
    const uint32_t opcode = call.opcode();
    const script::OperationHandler handler = opcode < kExtensionOpcodeEnd ? m_handlers[opcode] : nullptr;
    if (handler == nullptr) [[unlikely]] {
        script::report_script_error("Unrecognized opcode %d", static_cast<int32_t>(opcode));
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

}  // namespace zyn::extension
