#include "operations/base_operation_executor.h"

#include <initializer_list>
#include <span>

#include "core/seam.h"
#include "operations/extension_operations.h"
#include "operations/operation_families.h"
#include "operations/operation_hook.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

// Until the extension set is installed every opcode it would run is unknown.
class NoExtensionOperations final : public ExtensionOperations {
public:
    bool execute_extension_operation(script::OperationCall& call) override
    {
        script::report_script_error("Unrecognized opcode %d", static_cast<int32_t>(call.opcode()));
        return true;
    }
};

// Until the Lua layer's hook is installed no opcode is hooked.
class NoOperationHook final : public OperationHook {
public:
    bool is_hooked(uint32_t) override { return false; }
    bool call(uint32_t, int32_t, const int32_t*, const int64_t*, bool&, bool&, int64_t&) override { return true; }
    bool may_hook() const override { return false; }
};

// An opcode without a handler of either set that the interpreter could call
// directly: the extension set's dispatch runs it (and reports it when unknown).
void run_extension_operation(script::OperationCall& call)
{
    call.condition = extension_operations().execute_extension_operation(call);
}

}  // namespace

core::Seam<OperationHook>& operation_hook_seam()
{
    static NoOperationHook no_hook;
    static core::Seam<OperationHook> seam("operations: Lua operation hook", no_hook);
    return seam;
}
void set_operation_hook(OperationHook* hook) { operation_hook_seam().set(hook); }

core::Seam<ExtensionOperations>& extension_operations_seam()
{
    static NoExtensionOperations no_extension;
    static core::Seam<ExtensionOperations> seam("operations: extension operations", no_extension);
    return seam;
}
void set_extension_operations(ExtensionOperations* operations) { extension_operations_seam().set(operations); }
ExtensionOperations& extension_operations() { return extension_operations_seam().get(); }

namespace {

// Made now, so all_seams() lists them before a script runs.
[[maybe_unused]] const bool g_seams_made = (operation_hook_seam(), extension_operations_seam(), true);

}  // namespace

// Every family's opcodes lie in the dispatch table, each in one family only;
// each family's handler table matches its list (checked in its own file).
static_assert(opcodes_within(kBaseFamilyOpcodes, kFirstBaseOpcode, kLastBaseOpcode));
static_assert(opcodes_distinct(kBaseFamilyOpcodes));

BaseOperationExecutor::BaseOperationExecutor()
{
    for (const OperationFamily& family : base_operation_families()) {
        for (const OperationEntry& entry : family.entries)
            m_handlers[entry.opcode - kFirstBaseOpcode] = entry.handler;
    }
    for (const std::span<const ValueOperationEntry> list :
         {value_comparison_value_operations(), integer_arithmetic_value_operations()}) {
        for (const ValueOperationEntry& entry : list) {
            m_values[entry.opcode - kFirstBaseOpcode] = entry.value;
            m_forms[entry.opcode - kFirstBaseOpcode] = entry.form;
        }
    }
}

script::OperationHandler BaseOperationExecutor::find_handler(uint32_t opcode) const
{
    if (opcode < kFirstBaseOpcode || opcode > kLastBaseOpcode)
        return nullptr;
    return m_handlers[opcode - kFirstBaseOpcode];
}

script::OperationResult BaseOperationExecutor::run_operation(const script::Statement& statement, int64_t* locals,
                                                             int32_t trigger_code, bool bypass_hook)
{
    script::OperationCall call;
    evaluate_operands(call, statement, locals, trigger_code);
    const uint32_t opcode = statement.opcode();

    OperationHook& hook = operation_hook_seam().get();
    if (!bypass_hook && opcode < kHookableOpcodeEnd && hook.is_hooked(opcode)) [[unlikely]] {
        bool value_given = false;
        int64_t value = 0;
        const bool run_built_in = hook.call(opcode, statement.operand_count, call.kinds, call.values, call.condition,
                                            value_given, value);
        if (value_given)
            call.store(value);
        if (!run_built_in)
            return script::OperationResult::kHookDeclined;
    }

    // One bounds test and one table lookup; an empty slot and every opcode
    // outside the base range belong to the extension set.
    const uint32_t index = opcode - kFirstBaseOpcode;
    const script::OperationHandler handler = index < kBaseOpcodeCount ? m_handlers[index] : nullptr;
    if (handler != nullptr)
        handler(call);
    else
        call.condition = extension_operations().execute_extension_operation(call);
    return call.condition ? script::OperationResult::kTrue : script::OperationResult::kFalse;
}

script::DirectOperation BaseOperationExecutor::find_direct_operation(uint32_t opcode)
{
    if (operation_hook_seam().get().may_hook())
        return {};
    if (const script::OperationHandler handler = find_handler(opcode)) {
        const uint32_t index = opcode - kFirstBaseOpcode;
        return {handler, m_values[index], m_forms[index]};
    }
    if (const script::OperationHandler handler = extension_operations().find_direct_handler(opcode))
        return {handler};
    return {&run_extension_operation};
}

BaseOperationExecutor& base_operation_executor()
{
    static BaseOperationExecutor executor;
    return executor;
}

}  // namespace zyn::operations
