// Opcodes 3015-3017: up to 16 values a called script hands back, kept until
// the next set (the array sort's comparator scripts answer through them).

#include <algorithm>

#include "extension/extension_families.h"
#include "script/script_context.h"
#include "script/script_errors.h"

namespace {

// 3015: value 0, value 1, ...
void set_script_results(OperationCall& call)
{
    ScriptContext& context = script_context();
    const int32_t count = std::min(call.operand_count(), ScriptRegisters::kScriptResultCount);
    std::copy_n(call.values, count, context.script_results);
    context.script_result_count = count;
}

// 3016: destination.
void get_script_result_count(OperationCall& call) { call.store_int(script_context().script_result_count); }

// 3017: destination, index 1..16.
void get_script_result(OperationCall& call)
{
    const ScriptContext& context = script_context();
    const int32_t index = call.ints[1];
    if (index < 1 || index > ScriptRegisters::kScriptResultCount) {
        report_script_error("invalid script result index %d", index);
        return;
    }
    if (index > context.script_result_count) {
        report_script_error("unset result value %d", index);
        return;
    }
    call.store(context.script_results[index - 1]);
}

constexpr OperationEntry kOperations[] = {
    {kOpSetScriptResults, set_script_results},
    {kOpStoreScriptResultCount, get_script_result_count},
    {kOpStoreScriptResult, get_script_result},
};
static_assert(entries_match(kOperations, kScriptResultOpcodes));

}  // namespace

std::span<const OperationEntry> script_result_operations() { return kOperations; }
