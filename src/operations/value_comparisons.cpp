// Comparisons of full 64-bit values: the numeric conditions of every module
// script, and the constant false.

#include "operations/operation_families.h"
#include "script/value_functions.h"

namespace {

// lo <= a < hi
void in_range(OperationCall& call)
{
    // The lower bound counts and the upper one does not: with 5 and 8 as bounds, 5 and 7 pass and
    // 8 fails. Bounds that are equal or reversed let no value through.
    call.condition = call.values[1] <= call.values[0] && call.values[0] < call.values[2];
}

void always_false(OperationCall& call) { call.condition = false; }

constexpr OperationEntry kOperations[] = {
    {kOpGreaterOrEqual, test_values<is_greater_or_equal>},
    {kOpEqual, test_values<is_equal>},
    {kOpGreater, test_values<is_greater>},
    {kOpInRange, in_range},
    {kOpAlwaysFalse, always_false},
};
static_assert(entries_match(kOperations, kValueComparisonOpcodes));

// Only the tests that compare two values appear here, with the same comparison functions as in
// kOperations, so a change to one reaches both tables. in_range needs a third value and
// always_false reads none.
constexpr ValueOperationEntry kValueOperations[] = {
    {kOpGreaterOrEqual, ValueForm::kTest, is_greater_or_equal},
    {kOpEqual, ValueForm::kTest, is_equal},
    {kOpGreater, ValueForm::kTest, is_greater},
};
static_assert(value_entries_match(kValueOperations, kOperations));

}  // namespace

std::span<const OperationEntry> value_comparison_operations() { return kOperations; }
std::span<const ValueOperationEntry> value_comparison_value_operations() { return kValueOperations; }
