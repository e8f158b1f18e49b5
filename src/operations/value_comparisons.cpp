// Comparisons of full 64-bit values: the numeric conditions of every module
// script. Opcode 250 is the constant false.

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
    {30, greater_or_equal},
    {31, equal},
    {32, greater},
    {33, in_range},
    {250, always_false},
};

}  // namespace

std::span<const OperationEntry> value_comparison_operations() { return kOperations; }
