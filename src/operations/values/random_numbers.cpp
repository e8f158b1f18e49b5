// The base set's random numbers: draws from the C runtime sequence of the
// original platform (core/random/crt_random.h), taken modulo the range, so that a
// module's outcomes follow that sequence draw by draw.

#include <utility>

#include "core/random/random_draws.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

// Shuffles registers [first, end): each register in turn is swapped
// with one drawn from the whole range.
void shuffle_registers(script::OperationCall& call)
{
    const int32_t first = call.ints[0];
    const int32_t end = call.ints[1];
    if (!script::check_register_id(first) || !script::check_register_id(end))
        return;
    if (first >= end)
        return;
    const int32_t n = end - first;
    int64_t* registers = script::script_context().registers;
    for (int32_t i = first; i < end; ++i) {
        const int32_t other = first + (n > 1 ? core::random_int(n) : 0);
        std::swap(registers[i], registers[other]);
    }
}

// 0 .. range - 1; a range of 1 or less gives 0.
void store_random(script::OperationCall& call)
{
    const int32_t range = call.ints[1];
    call.store_int(range > 1 ? core::random_int(range) : 0);
}

// low .. end - 1, in 32-bit arithmetic; a range of 1 or less gives low.
void store_random_in_range(script::OperationCall& call)
{
    const int32_t low = call.ints[1];
    const int32_t range = static_cast<int32_t>(static_cast<uint32_t>(call.ints[2]) - static_cast<uint32_t>(low));
    if (range <= 1) {
        call.store_int(low);
        return;
    }
    call.store_int(static_cast<int32_t>(static_cast<uint32_t>(low) + static_cast<uint32_t>(core::random_int(range))));
}

constexpr OperationEntry kRandomNumbersOperations[] = {
    {script::kOpShuffleRegisters, shuffle_registers},
    {script::kOpStoreRandom, store_random},
    {script::kOpStoreRandomInRange, store_random_in_range},
};
static_assert(entries_match(kRandomNumbersOperations, kRandomNumberOpcodes));

}  // namespace

std::span<const OperationEntry> random_number_operations() { return kRandomNumbersOperations; }

}  // namespace zyn::operations
