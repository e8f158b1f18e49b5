// Square root, power and trigonometry on fixed-point values, and the
// multiplier that scales them. Inputs become single-precision floats (the
// 64-bit value converted, then divided by the multiplier), the function is
// evaluated, and the result goes back times the multiplier: rounded for
// 2125-2129 (an exact half rounds down), truncated for 2140-2143, so a float
// product just below a whole number gives the number below. Angles are
// degrees in and out.

#include <cmath>

#include "core/math/math_constants.h"
#include "core/math/numeric_helpers.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_context.h"

namespace zyn::operations {

namespace {

using core::kDegreesToRadians;
using core::kRadiansToDegrees;

float degrees_operand_in_radians(const script::OperationCall& call, int32_t operand)
{
    return static_cast<float>(call.values[operand]) * kDegreesToRadians / static_cast<float>(fixed_point_multiplier());
}

void store_degrees_truncated(script::OperationCall& call, float radians)
{
    call.store(to_fixed_point_truncated(radians * kRadiansToDegrees));
}

// A multiplier of 0 or below is ignored, so it never becomes 0.
void set_multiplier(script::OperationCall& call)
{
    if (call.ints[0] > 0)
        script::script_context().fixed_point_multiplier = call.ints[0];
}

void square_root(script::OperationCall& call)
{
    if (call.values[1] <= 0)
        return;
    call.store(to_fixed_point_rounded(std::sqrt(from_fixed_point(call.values[1]))));
}

// pow is evaluated in double precision and narrowed to float.
void power(script::OperationCall& call)
{
    const double base = from_fixed_point(call.values[1]);
    const double exponent = from_fixed_point(call.values[2]);
    call.store(to_fixed_point_rounded(static_cast<float>(std::pow(base, exponent))));
}

void sine(script::OperationCall& call)
{
    call.store(to_fixed_point_rounded(std::sin(degrees_operand_in_radians(call, 1))));
}
void cosine(script::OperationCall& call)
{
    call.store(to_fixed_point_rounded(std::cos(degrees_operand_in_radians(call, 1))));
}
void tangent(script::OperationCall& call)
{
    call.store(to_fixed_point_rounded(std::tan(degrees_operand_in_radians(call, 1))));
}

void arc_sine(script::OperationCall& call)
{
    store_degrees_truncated(call, std::asin(from_fixed_point(call.values[1])));
}
void arc_cosine(script::OperationCall& call)
{
    store_degrees_truncated(call, std::acos(from_fixed_point(call.values[1])));
}
void arc_tangent(script::OperationCall& call)
{
    store_degrees_truncated(call, std::atan(from_fixed_point(call.values[1])));
}

void arc_tangent2(script::OperationCall& call)
{
    store_degrees_truncated(call, std::atan2(from_fixed_point(call.values[1]), from_fixed_point(call.values[2])));
}

constexpr OperationEntry kFixedPointMathTable[] = {
    {script::kOpSetFixedPointMultiplier, set_multiplier},
    {script::kOpFixedPointSquareRoot, square_root},
    {script::kOpFixedPointPower, power},
    {script::kOpFixedPointSine, sine},
    {script::kOpFixedPointCosine, cosine},
    {script::kOpFixedPointTangent, tangent},
    {script::kOpFixedPointArcSine, arc_sine},
    {script::kOpFixedPointArcCosine, arc_cosine},
    {script::kOpFixedPointArcTangent, arc_tangent},
    {script::kOpFixedPointArcTangent2, arc_tangent2},
};
static_assert(entries_match(kFixedPointMathTable, kFixedPointOpcodes));

}  // namespace

std::span<const OperationEntry> fixed_point_operations() { return kFixedPointMathTable; }

}  // namespace zyn::operations
