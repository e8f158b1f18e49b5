// Integer arithmetic on signed 64-bit script values: two's complement with
// wrap-around (sums, differences and products keep their low 64 bits, no
// overflow is reported), division truncating toward zero with the remainder
// taking the dividend's sign. In the two-operand forms op0 is both the left
// input and the destination.

#include <cstdint>
#include <limits>

#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/value_functions.h"

namespace zyn::operations {

namespace {

// Stored as the quotient when the divisor is zero. A script cannot tell it from a real result such
// as 40000000 / 1.
constexpr int64_t kDivisionByZeroResult = 40000000;

void store_quotient(script::OperationCall& call, int64_t a, int64_t b)
{
    // Zero is caught before quotient_of is called. The substitute result is stored first and the
    // error reported after it, so the destination has already changed when the report goes out.
    if (b == 0) {
        call.store(kDivisionByZeroResult);
        script::report_script_error("Division by zero");
        return;
    }
    call.store(script::quotient_of(a, b));
}

// Unlike store_quotient, a zero divisor stores nothing here: the destination keeps its old value,
// which for remainder_by is the dividend itself. Otherwise -7 by 3 gives -1, and 7 by -3 gives 1.
void store_remainder(script::OperationCall& call, int64_t a, int64_t b)
{
    if (b == 0) {
        script::report_script_error("Modulo by zero");
        return;
    }
    call.store(script::remainder_of(a, b));
}

// The count is op1's low 32 bits as unsigned; 64 or more gives 0.
void shift_left(script::OperationCall& call)
{
    // A negative count turns into a huge unsigned one, so -1 becomes 4294967295 and the result is
    // 0.
    const uint32_t count = static_cast<uint32_t>(call.ints[1]);
    // The shift is done on the unsigned form, so bits pushed past the top are simply dropped. The
    // count is tested first because C++ leaves a 64-bit shift by 64 or more undefined.
    call.store(count >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(call.values[0]) << count));
}

// The count is op1's lowest 8 bits; 64 or more fills with the sign.
void shift_right(script::OperationCall& call)
{
    // The mask makes large counts wrap, which shift_left does not do: 256 becomes 0 and leaves the
    // value unchanged, 257 shifts by one, and -1 becomes 255 and leaves only the sign.
    const uint32_t count = static_cast<uint32_t>(call.values[1]) & 0xFFu;
    const int64_t value = call.values[0];
    // Shifting a negative value rounds down, not toward zero: -5 shifted by 1 gives -3, while
    // dividing -5 by 2 gives -2. The two are therefore not interchangeable.
    call.store(count >= 64 ? (value < 0 ? -1 : 0) : value >> count);
}

void divide_by(script::OperationCall& call) { store_quotient(call, call.values[0], call.values[1]); }
void remainder_by(script::OperationCall& call) { store_remainder(call, call.values[0], call.values[1]); }

// Both taken as 32-bit ints.
void minimum(script::OperationCall& call) { call.store_int(call.ints[0] < call.ints[1] ? call.ints[0] : call.ints[1]); }
// Works on the 32-bit operands as minimum does, so the upper half of a 64-bit value plays no part
// in the comparison or the result.
void maximum(script::OperationCall& call) { call.store_int(call.ints[0] > call.ints[1] ? call.ints[0] : call.ints[1]); }

void clamp(script::OperationCall& call) { call.store_int(clamp_to_range(call.ints[0], call.ints[1], call.ints[2])); }

// The smallest value has no positive counterpart and stays as it is.
void absolute(script::OperationCall& call)
{
    const int64_t value = call.values[0];
    // A plain negation of the smallest value would be signed overflow, which is undefined; the
    // wrapping subtraction from zero is defined for it.
    call.store(value < 0 ? script::wrapping_sub(0, value) : value);
}

// The bitwise pair are named functions so that update_op0 can take them as template arguments and
// kValueOperations can list them too.
int64_t or_values(int64_t a, int64_t b) { return a | b; }
int64_t and_values(int64_t a, int64_t b) { return a & b; }
// From here on the handlers read op1 and op2 and write to op0, whose former value is not an input.
void store_or(script::OperationCall& call) { call.store(call.values[1] | call.values[2]); }
void store_and(script::OperationCall& call) { call.store(call.values[1] & call.values[2]); }
void store_remainder_of(script::OperationCall& call) { store_remainder(call, call.values[1], call.values[2]); }
void store_sum(script::OperationCall& call) { call.store(script::wrapping_add(call.values[1], call.values[2])); }
void store_difference(script::OperationCall& call) { call.store(script::wrapping_sub(call.values[1], call.values[2])); }
void store_product(script::OperationCall& call) { call.store(script::wrapping_mul(call.values[1], call.values[2])); }
// Shares the zero check with divide_by, so a zero in op2 puts 40000000 into op0.
void store_quotient_of(script::OperationCall& call) { store_quotient(call, call.values[1], call.values[2]); }

// Integer to fixed point and back (truncated), in 64 bits.
void to_fixed_point(script::OperationCall& call)
{
    // With a multiplier of 100, 7 becomes 700. A product beyond 64 bits wraps like any other.
    call.store(script::wrapping_mul(call.values[0], fixed_point_multiplier()));
}
// Divides with no zero check of its own and relies on set_multiplier accepting only positive
// values. With a multiplier of 100, 799 gives 7 and -799 gives -7.
void from_fixed_point_value(script::OperationCall& call) { call.store(call.values[0] / fixed_point_multiplier()); }

constexpr OperationEntry kIntegerArithmeticOperations[] = {
    {script::kOpShiftLeft, shift_left},
    {script::kOpShiftRight, shift_right},
    {script::kOpAdd, update_op0<script::wrapping_add>},
    {script::kOpSubtract, update_op0<script::wrapping_sub>},
    {script::kOpMultiply, update_op0<script::wrapping_mul>},
    {script::kOpDivide, divide_by},
    {script::kOpRemainder, remainder_by},
    {script::kOpMinimum, minimum},
    {script::kOpMaximum, maximum},
    {script::kOpClamp, clamp},
    {script::kOpAbsolute, absolute},
    {script::kOpBitwiseOr, update_op0<or_values>},
    {script::kOpBitwiseAnd, update_op0<and_values>},
    {script::kOpStoreOr, store_or},
    {script::kOpStoreAnd, store_and},
    {script::kOpStoreRemainder, store_remainder_of},
    {script::kOpStoreSum, store_sum},
    {script::kOpStoreDifference, store_difference},
    {script::kOpStoreProduct, store_product},
    {script::kOpStoreQuotient, store_quotient_of},
    {script::kOpToFixedPoint, to_fixed_point},
    {script::kOpFromFixedPoint, from_fixed_point_value},
    {script::kOpAssign, update_op0<script::second_value>},
};
// The build stops if the table and the opcode list disagree, so an operation is added to or
// removed from both together.
static_assert(entries_match(kIntegerArithmeticOperations, kIntegerArithmeticOpcodes));

// The operations that can be given as one function of two values. kUpdate and kStore entries may
// share a function, as kOpAdd and kOpStoreSum share wrapping_add; the form tells them apart.
// Shifts, minimum, maximum, clamp, absolute, the fixed-point conversions and the storing bitwise
// forms have handlers only.
constexpr ValueOperationEntry kValueOperations[] = {
    {script::kOpAdd, script::ValueForm::kUpdate, script::wrapping_add},
    {script::kOpSubtract, script::ValueForm::kUpdate, script::wrapping_sub},
    {script::kOpMultiply, script::ValueForm::kUpdate, script::wrapping_mul},
    {script::kOpBitwiseOr, script::ValueForm::kUpdate, or_values},
    {script::kOpBitwiseAnd, script::ValueForm::kUpdate, and_values},
    {script::kOpAssign, script::ValueForm::kUpdate, script::second_value},
    {script::kOpDivide, script::ValueForm::kUpdate, script::quotient_of},
    {script::kOpRemainder, script::ValueForm::kUpdate, script::remainder_of},
    {script::kOpStoreSum, script::ValueForm::kStore, script::wrapping_add},
    {script::kOpStoreDifference, script::ValueForm::kStore, script::wrapping_sub},
    {script::kOpStoreProduct, script::ValueForm::kStore, script::wrapping_mul},
    {script::kOpStoreQuotient, script::ValueForm::kStore, script::quotient_of},
    {script::kOpStoreRemainder, script::ValueForm::kStore, script::remainder_of},
};
static_assert(value_entries_match(kValueOperations, kIntegerArithmeticOperations));

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it and
// own nothing.
std::span<const OperationEntry> integer_arithmetic_operations() { return kIntegerArithmeticOperations; }
std::span<const ValueOperationEntry> integer_arithmetic_value_operations() { return kValueOperations; }

}  // namespace zyn::operations
