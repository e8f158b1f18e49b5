// Opcodes 3015-3017: up to 16 values a called script hands back, kept until
// the next set (the array sort's comparator scripts answer through them).

#include <algorithm>

#include "extension/extension_families.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

// 3015: value 0, value 1, ...
void set_script_results(script::OperationCall& call)
{
    script::ScriptContext& context = script::script_context();
    // Clamping keeps the copy inside the array: with 16 slots, a call with 20 operands stores the
    // first 16 and drops the rest.
    const int32_t count = std::min(call.operand_count(), core::ScriptRegisters::kScriptResultCount);
    std::copy_n(call.values, count, context.script_results);
    // Slots past the new count still hold values of an earlier, longer set; this count alone marks
    // them as unset, so it must change together with the copy.
    context.script_result_count = count;
}

// 3016: destination.
void get_script_result_count(script::OperationCall& call)
{
    call.store_int(script::script_context().script_result_count);
}

// 3017: destination, index 1..16.
void get_script_result(script::OperationCall& call)
{
    const script::ScriptContext& context = script::script_context();
    const int32_t index = call.ints[1];
    // The fixed range comes first, so index 17 is reported as invalid, while index 5 after a set
    // of 3 is reported as unset. Either way the destination is not written.
    if (index < 1 || index > core::ScriptRegisters::kScriptResultCount) {
        script::report_script_error("invalid script result index %d", index);
        return;
    }
    if (index > context.script_result_count) {
        script::report_script_error("unset result value %d", index);
        return;
    }
    // Scripts count from 1, the array from 0: index 1 reads slot 0.
    call.store(context.script_results[index - 1]);
}

constexpr operations::OperationEntry kScriptResultsTable[] = {
    {script::kOpSetScriptResults, set_script_results},
    {script::kOpStoreScriptResultCount, get_script_result_count},
    {script::kOpStoreScriptResult, get_script_result},
};
static_assert(operations::entries_match(kScriptResultsTable, kScriptResultOpcodes));

}  // namespace

std::span<const operations::OperationEntry> script_result_operations() { return kScriptResultsTable; }

}  // namespace zyn::extension
