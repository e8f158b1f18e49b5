// 64-bit shifts, exclusive or and complement on script values. Shift counts
// are the count operand's low 8 bits; a count of 64 or more gives 0 for the
// left and the logical right shift and the sign fill for the arithmetic one.

#include <cstdint>

#include "extension/extension_families.h"

namespace zyn::extension {

namespace {

// Truncation to 32 bits followed by the mask keeps just the low byte, so an operand of 256 shifts
// by 0 and an operand of -1 shifts by 255, which the helpers below treat as 64 or more.
uint32_t shift_count(int64_t operand) { return static_cast<uint32_t>(operand) & 0xFFu; }

// For counts below 64 the vacated high bits take the sign, so -8 shifted by 1 gives -4.
int64_t arithmetic_right(int64_t value, uint32_t count)
{
    // C++ leaves a shift by the full width or more undefined, so large counts must be settled
    // before the shift: by 70, -8 gives -1 and 8 gives 0.
    if (count >= 64)
        return value < 0 ? -1 : 0;
    return value >> count;
}

int64_t logical_right(int64_t value, uint32_t count)
{
    // The unsigned cast fills the vacated high bits with zeros: -1 shifted by 60 gives 15.
    return count >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(value) >> count);
}

int64_t left(int64_t value, uint32_t count)
{
    // Shifting as unsigned lets bits fall off the top without signed overflow.
    return count >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(value) << count);
}

void shift_right(script::OperationCall& call)
{
    // This form takes the value from operand 0 and the count from operand 1; the store forms read
    // both one place later, since their operand 0 is the destination.
    call.store(arithmetic_right(call.values[0], shift_count(call.values[1])));
}
void store_shift_right(script::OperationCall& call)
{
    call.store(arithmetic_right(call.values[1], shift_count(call.values[2])));
}
void shift_right_logical(script::OperationCall& call)
{
    call.store(logical_right(call.values[0], shift_count(call.values[1])));
}
void store_shift_right_logical(script::OperationCall& call)
{
    call.store(logical_right(call.values[1], shift_count(call.values[2])));
}
void shift_left(script::OperationCall& call) { call.store(left(call.values[0], shift_count(call.values[1]))); }
void store_shift_left(script::OperationCall& call) { call.store(left(call.values[1], shift_count(call.values[2]))); }
void exclusive_or(script::OperationCall& call) { call.store(call.values[0] ^ call.values[1]); }
void store_exclusive_or(script::OperationCall& call) { call.store(call.values[1] ^ call.values[2]); }
void complement(script::OperationCall& call) { call.store(~call.values[0]); }
void store_complement(script::OperationCall& call) { call.store(~call.values[1]); }

constexpr operations::OperationEntry kBitOperationsTable[] = {
    {script::kOpBitShiftRight, shift_right},
    {script::kOpBitStoreShiftRight, store_shift_right},
    {script::kOpBitShiftRightLogical, shift_right_logical},
    {script::kOpBitStoreShiftRightLogical, store_shift_right_logical},
    {script::kOpBitShiftLeft, shift_left},
    {script::kOpBitStoreShiftLeft, store_shift_left},
    {script::kOpBitExclusiveOr, exclusive_or},
    {script::kOpBitStoreExclusiveOr, store_exclusive_or},
    {script::kOpBitComplement, complement},
    {script::kOpBitStoreComplement, store_complement},
};
// Checked at compile time, so an opcode added to or removed from the table needs the same change
// in kBitOpcodes.
static_assert(operations::entries_match(kBitOperationsTable, kBitOpcodes));

}  // namespace

std::span<const operations::OperationEntry> bit_operations() { return kBitOperationsTable; }

}  // namespace zyn::extension
