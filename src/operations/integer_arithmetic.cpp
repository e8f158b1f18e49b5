// Integer arithmetic on signed 64-bit script values: two's complement with
// wrap-around (sums, differences and products keep their low 64 bits, no
// overflow is reported), division truncating toward zero with the remainder
// taking the dividend's sign. In the two-operand forms op0 is both the left
// input and the destination.

#include <cstdint>
#include <limits>

#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/script_errors.h"
#include "script/value_functions.h"

namespace {

constexpr int64_t kDivisionByZeroResult = 40000000;

void store_quotient(OperationCall& call, int64_t a, int64_t b)
{
    if (b == 0) {
        call.store(kDivisionByZeroResult);
        report_script_error("Division by zero");
        return;
    }
    call.store(quotient_of(a, b));
}

void store_remainder(OperationCall& call, int64_t a, int64_t b)
{
    if (b == 0) {
        report_script_error("Modulo by zero");
        return;
    }
    call.store(remainder_of(a, b));
}

// The count is op1's low 32 bits as unsigned; 64 or more gives 0.
void shift_left(OperationCall& call)
{
    const uint32_t count = static_cast<uint32_t>(call.ints[1]);
    call.store(count >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(call.values[0]) << count));
}

// The count is op1's lowest 8 bits; 64 or more fills with the sign.
void shift_right(OperationCall& call)
{
    const uint32_t count = static_cast<uint32_t>(call.values[1]) & 0xFFu;
    const int64_t value = call.values[0];
    call.store(count >= 64 ? (value < 0 ? -1 : 0) : value >> count);
}

void divide_by(OperationCall& call) { store_quotient(call, call.values[0], call.values[1]); }
void remainder_by(OperationCall& call) { store_remainder(call, call.values[0], call.values[1]); }

// Both taken as 32-bit ints.
void minimum(OperationCall& call) { call.store_int(call.ints[0] < call.ints[1] ? call.ints[0] : call.ints[1]); }
void maximum(OperationCall& call) { call.store_int(call.ints[0] > call.ints[1] ? call.ints[0] : call.ints[1]); }

void clamp(OperationCall& call) { call.store_int(clamp_to_range(call.ints[0], call.ints[1], call.ints[2])); }

// The smallest value has no positive counterpart and stays as it is.
void absolute(OperationCall& call)
{
    const int64_t value = call.values[0];
    call.store(value < 0 ? wrapping_sub(0, value) : value);
}

int64_t or_values(int64_t a, int64_t b) { return a | b; }
int64_t and_values(int64_t a, int64_t b) { return a & b; }
void store_or(OperationCall& call) { call.store(call.values[1] | call.values[2]); }
void store_and(OperationCall& call) { call.store(call.values[1] & call.values[2]); }
void store_remainder_of(OperationCall& call) { store_remainder(call, call.values[1], call.values[2]); }
void store_sum(OperationCall& call) { call.store(wrapping_add(call.values[1], call.values[2])); }
void store_difference(OperationCall& call) { call.store(wrapping_sub(call.values[1], call.values[2])); }
void store_product(OperationCall& call) { call.store(wrapping_mul(call.values[1], call.values[2])); }
void store_quotient_of(OperationCall& call) { store_quotient(call, call.values[1], call.values[2]); }

// Integer to fixed point and back (truncated), in 64 bits.
void to_fixed_point(OperationCall& call) { call.store(wrapping_mul(call.values[0], fixed_point_multiplier())); }
void from_fixed_point_value(OperationCall& call) { call.store(call.values[0] / fixed_point_multiplier()); }

constexpr OperationEntry kOperations[] = {
    {kOpShiftLeft, shift_left},
    {kOpShiftRight, shift_right},
    {kOpAdd, update_op0<wrapping_add>},
    {kOpSubtract, update_op0<wrapping_sub>},
    {kOpMultiply, update_op0<wrapping_mul>},
    {kOpDivide, divide_by},
    {kOpRemainder, remainder_by},
    {kOpMinimum, minimum},
    {kOpMaximum, maximum},
    {kOpClamp, clamp},
    {kOpAbsolute, absolute},
    {kOpBitwiseOr, update_op0<or_values>},
    {kOpBitwiseAnd, update_op0<and_values>},
    {kOpStoreOr, store_or},
    {kOpStoreAnd, store_and},
    {kOpStoreRemainder, store_remainder_of},
    {kOpStoreSum, store_sum},
    {kOpStoreDifference, store_difference},
    {kOpStoreProduct, store_product},
    {kOpStoreQuotient, store_quotient_of},
    {kOpToFixedPoint, to_fixed_point},
    {kOpFromFixedPoint, from_fixed_point_value},
    {kOpAssign, update_op0<second_value>},
};
static_assert(entries_match(kOperations, kIntegerArithmeticOpcodes));

constexpr ValueOperationEntry kValueOperations[] = {
    {kOpAdd, ValueForm::kUpdate, wrapping_add},
    {kOpSubtract, ValueForm::kUpdate, wrapping_sub},
    {kOpMultiply, ValueForm::kUpdate, wrapping_mul},
    {kOpBitwiseOr, ValueForm::kUpdate, or_values},
    {kOpBitwiseAnd, ValueForm::kUpdate, and_values},
    {kOpAssign, ValueForm::kUpdate, second_value},
    {kOpDivide, ValueForm::kUpdate, quotient_of},
    {kOpRemainder, ValueForm::kUpdate, remainder_of},
    {kOpStoreSum, ValueForm::kStore, wrapping_add},
    {kOpStoreDifference, ValueForm::kStore, wrapping_sub},
    {kOpStoreProduct, ValueForm::kStore, wrapping_mul},
    {kOpStoreQuotient, ValueForm::kStore, quotient_of},
    {kOpStoreRemainder, ValueForm::kStore, remainder_of},
};
static_assert(value_entries_match(kValueOperations, kOperations));

}  // namespace

std::span<const OperationEntry> integer_arithmetic_operations() { return kOperations; }
std::span<const ValueOperationEntry> integer_arithmetic_value_operations() { return kValueOperations; }
