// Comparisons of full 64-bit values: the numeric conditions of every module
// script, and the constant false.

#include "operations/operation_families.h"

namespace {

void greater_or_equal(OperationCall& call) { call.condition = call.values[0] >= call.values[1]; }

void equal(OperationCall& call) { call.condition = call.values[0] == call.values[1]; }

void greater(OperationCall& call) { call.condition = call.values[0] > call.values[1]; }

// lo <= a < hi
void in_range(OperationCall& call)
{
    call.condition = call.values[1] <= call.values[0] && call.values[0] < call.values[2];
}

void always_false(OperationCall& call) { call.condition = false; }

constexpr OperationEntry kOperations[] = {
    {kOpGreaterOrEqual, greater_or_equal},
    {kOpEqual, equal},
    {kOpGreater, greater},
    {kOpInRange, in_range},
    {kOpAlwaysFalse, always_false},
};
static_assert(entries_match(kOperations, kValueComparisonOpcodes));

}  // namespace

std::span<const OperationEntry> value_comparison_operations() { return kOperations; }
