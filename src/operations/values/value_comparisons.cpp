// Comparisons of full 64-bit values: the numeric conditions of every module
// script, and the constant false.

#include "operations/operation_families.h"
#include "script/interpreter/value_functions.h"

namespace zyn::operations {

namespace {

// lo <= a < hi
void in_range(script::OperationCall& call)
{
    // values[0] is the value tested, values[1] the inclusive lower bound, values[2] the exclusive
    // upper one. With bounds 5 and 10, 5 passes and 10 fails; equal or reversed bounds let nothing
    // pass.
    call.condition = call.values[1] <= call.values[0] && call.values[0] < call.values[2];
}

void always_false(script::OperationCall& call) { call.condition = false; }

// The first three handlers wrap the same script functions that the value table below names, so a
// change to one of those functions reaches both tables.
constexpr OperationEntry kValueComparisonsOperations[] = {
    {script::kOpGreaterOrEqual, test_values<script::is_greater_or_equal>},
    {script::kOpEqual, test_values<script::is_equal>},
    {script::kOpGreater, test_values<script::is_greater>},
    {script::kOpInRange, in_range},
    {script::kOpAlwaysFalse, always_false},
};
// The build stops when the table and the opcode list disagree, so edit them together.
static_assert(entries_match(kValueComparisonsOperations, kValueComparisonOpcodes));

// in_range and always_false have no entry here; they exist only as handlers that write
// call.condition.
constexpr ValueOperationEntry kValueComparisonsValueOperations[] = {
    {script::kOpGreaterOrEqual, script::ValueForm::kTest, script::is_greater_or_equal},
    {script::kOpEqual, script::ValueForm::kTest, script::is_equal},
    {script::kOpGreater, script::ValueForm::kTest, script::is_greater},
};
static_assert(value_entries_match(kValueComparisonsValueOperations, kValueComparisonsOperations));

}  // namespace

std::span<const OperationEntry> value_comparison_operations() { return kValueComparisonsOperations; }
std::span<const ValueOperationEntry> value_comparison_value_operations() { return kValueComparisonsValueOperations; }

}  // namespace zyn::operations
