#pragma once
// The condition of the array element comparisons (opcodes 5017-5022): one
// element of an array, found by the index path in operands 2 and on,
// against the value in operand 1, always element on the left. Integer
// elements compare as signed 32-bit values, strings byte by byte with the
// value's {tokens} expanded, positions (the value names a position
// register) only for equality, after both are orthonormalised. Every
// failure is a script error and false.

#include <cstdint>

namespace zyn::script {
struct OperationCall;
}

namespace zyn::extension {

enum ElementComparison : int32_t {
    kElementEqual = 0,
    kElementNotEqual = 1,
    kElementGreater = 2,
    kElementGreaterOrEqual = 3,
    kElementLess = 4,
    kElementLessOrEqual = 5,
};

[[nodiscard]] bool compare_array_element(const script::OperationCall& call, int32_t comparison);

}  // namespace zyn::extension
