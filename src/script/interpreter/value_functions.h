#pragma once
// The pure value functions of the everyday operations (sums, differences,
// assignments, comparisons), on signed 64-bit script values with wrap-around.
// The operation families run them through their handlers; the interpreter's
// fast lane recognises a statement whose value function is one of these and
// computes it inline, with no call. Being inline, each has one address in
// the program, which is how the lane knows them.

#include <cstdint>

#include "script/interpreter/operation_call.h"

namespace zyn::script {

inline int64_t wrapping_add(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline int64_t wrapping_sub(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

inline int64_t wrapping_mul(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Division truncating toward zero, the remainder taking the dividend's sign;
// b is never 0 here (the handlers report that). The smallest value divided
// by -1 overflows: it stays the smallest value, and its remainder is 0.
inline int64_t quotient_of(int64_t a, int64_t b) { return b == -1 ? wrapping_sub(0, a) : a / b; }
inline int64_t remainder_of(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

inline int64_t second_value(int64_t, int64_t b) { return b; }
inline int64_t is_greater_or_equal(int64_t a, int64_t b) { return a >= b ? 1 : 0; }
inline int64_t is_equal(int64_t a, int64_t b) { return a == b ? 1 : 0; }
inline int64_t is_greater(int64_t a, int64_t b) { return a > b ? 1 : 0; }

// What the fast lane runs for a statement with a value form: one of the
// functions above inline, or the statement's function through its pointer.
enum class ValueOperator : uint8_t {
    kCallUpdate,
    kCallTest,
    kAdd,
    kSubtract,
    kAssign,
    kMultiply,
    kDivide,  // the lane leaves a zero divisor to the handler
    kRemainder,
    kGreaterOrEqual,
    kEqual,
    kGreater,
};

// The operator for `value` in `form` (kNone has none: answers kCallTest, unused).
[[nodiscard]] inline ValueOperator value_operator_of(ValueFunction value, ValueForm form)
{
    if (form == ValueForm::kUpdate || form == ValueForm::kStore) {
        if (value == &wrapping_add)
            return ValueOperator::kAdd;
        if (value == &wrapping_sub)
            return ValueOperator::kSubtract;
        if (value == &second_value)
            return ValueOperator::kAssign;
        if (value == &wrapping_mul)
            return ValueOperator::kMultiply;
        if (value == &quotient_of)
            return ValueOperator::kDivide;
        if (value == &remainder_of)
            return ValueOperator::kRemainder;
        return ValueOperator::kCallUpdate;
    }
    if (value == &is_greater_or_equal)
        return ValueOperator::kGreaterOrEqual;
    if (value == &is_equal)
        return ValueOperator::kEqual;
    if (value == &is_greater)
        return ValueOperator::kGreater;
    return ValueOperator::kCallTest;
}

}  // namespace zyn::script
