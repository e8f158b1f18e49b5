// The 128 float registers: conversions from and to fixed point, text and
// position coordinates, comparisons with a tolerance, arithmetic and the
// elementary functions. Functions compute in double precision on the
// register's value and round the result to float; angles are radians.

#include <cmath>

#include "core/math/position.h"
#include "extension/extension_families.h"
#include "extension/math/float_expressions.h"
#include "operations/operand_values.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

// Two floats are equal within 2^-52 of each other.
constexpr double kEpsilon = 2.220446e-16;

// The subtraction is done in double so that rounding to float cannot hide a difference. Floats
// near 1 lie about 6e-8 or more apart, so there just identical values pass; distinct floats pass
// when both are extremely close to zero. A NaN on either side gives false.
bool nearly_equal(float a, float b) { return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= kEpsilon; }

// f = fn(x) for registers f (op0) and x (op1).
template <typename Fn>
void apply_unary(script::OperationCall& call, Fn fn)
{
    float* f = nullptr;
    const float* x = nullptr;
    // Nothing is written unless both registers were found, so f keeps its old value otherwise. The
    // result is complete before the assignment, which lets f and x be the same register.
    if (operations::get_float_registers(call, 0, f, x))
        *f = static_cast<float>(fn(static_cast<double>(*x)));
}

// f = fn(a, b) for registers f (op0), a (op1) and b (op2).
template <typename Fn>
void apply_binary(script::OperationCall& call, Fn fn)
{
    float* f = nullptr;
    const float* a = nullptr;
    const float* b = nullptr;
    // Both inputs are read before f is written, so f may also be a or b, as in fp1 = fp1 - fp2.
    if (operations::get_float_registers(call, 0, f, a, b))
        *f = static_cast<float>(fn(static_cast<double>(*a), static_cast<double>(*b)));
}

// cond on registers a (op0) and b (op1).
template <typename Test>
void compare(script::OperationCall& call, Test test)
{
    const float* a = nullptr;
    const float* b = nullptr;
    // When a register is not found the test is skipped and this function leaves call.condition as
    // it was.
    if (operations::get_float_registers(call, 0, a, b))
        call.condition = test(*a, *b);
}

void set_from_fixed_point(script::OperationCall& call)
{
    // Operand 1 is read as a number here, not as a register index; the conversion removes the
    // fixed-point scale.
    if (float* f = operations::get_float_register(call, 0))
        *f = operations::from_fixed_point(call.values[1]);
}

// The text's leading decimal number, 0 when it has none.
void set_from_text(script::OperationCall& call)
{
    float* f = operations::get_float_register(call, 0);
    // Both operands must pass before the text is expanded and the register written, so a failed
    // check leaves the old value in place.
    if (f == nullptr || !operations::check_string_operand(call, 1))
        return;
    *f = operations::get_expanded_string_operand(call, 1).to_float();
}

// The axis must be 0, 1 or 2 because it indexes the three-element array below without a check; the
// wrappers pass just these constants.
void set_from_coordinate(script::OperationCall& call, int32_t axis)
{
    float* f = operations::get_float_register(call, 0);
    // The position is looked up only after the float register was found, so the single null test
    // on p covers both operands.
    const core::Position* p = f != nullptr ? operations::get_position_register(call, 1) : nullptr;
    if (p == nullptr)
        return;
    // Copying the origin into an array turns the axis number into a choice of coordinate: axis 2
    // picks z.
    const float coordinates[] = {p->origin.x, p->origin.y, p->origin.z};
    *f = coordinates[axis];
}

void set_from_x(script::OperationCall& call) { set_from_coordinate(call, 0); }
void set_from_y(script::OperationCall& call) { set_from_coordinate(call, 1); }
void set_from_z(script::OperationCall& call) { set_from_coordinate(call, 2); }

void store_fixed_point(script::OperationCall& call)
{
    // The source register is operand 1, because operand 0 names where the result is stored. The
    // value is rounded to the nearest fixed-point step rather than cut off.
    if (const float* f = operations::get_float_register(call, 1))
        call.store(operations::to_fixed_point_rounded(*f));
}

void copy(script::OperationCall& call)
{
    float* f = nullptr;
    const float* g = nullptr;
    // The float is assigned directly, without passing through double or fixed point, so the copy
    // is exact.
    if (operations::get_float_registers(call, 0, f, g))
        *f = *g;
}

void equal(script::OperationCall& call) { compare(call, nearly_equal); }
void greater(script::OperationCall& call)
{
    // The strict comparisons use no tolerance, so a pair can be both equal and greater: with a =
    // 1e-16 and b = 0 both tests hold.
    compare(call, [](float a, float b) { return a > b; });
}
void less(script::OperationCall& call)
{
    compare(call, [](float a, float b) { return a < b; });
}
void greater_or_equal(script::OperationCall& call)
{
    // The tolerance widens the test a little past b: a = 0 counts as greater than or equal to b =
    // 1e-16, since they differ by less than kEpsilon.
    compare(call, [](float a, float b) { return a > b || nearly_equal(a, b); });
}
void less_or_equal(script::OperationCall& call)
{
    compare(call, [](float a, float b) { return a < b || nearly_equal(a, b); });
}

void subtract(script::OperationCall& call)
{
    apply_binary(call, [](double a, double b) { return a - b; });
}
void multiply(script::OperationCall& call)
{
    apply_binary(call, [](double a, double b) { return a * b; });
}
void divide(script::OperationCall& call)
{
    // A zero divisor is not treated apart: under IEEE arithmetic 1 / 0 puts infinity in the
    // register and 0 / 0 puts NaN there.
    apply_binary(call, [](double a, double b) { return a / b; });
}
void maximum(script::OperationCall& call)
{
    // A comparison with NaN is false, so when either input is NaN the result is b; minimum behaves
    // the same way.
    apply_binary(call, [](double a, double b) { return a > b ? a : b; });
}
void minimum(script::OperationCall& call)
{
    apply_binary(call, [](double a, double b) { return a < b ? a : b; });
}
void add(script::OperationCall& call)
{
    apply_binary(call, [](double a, double b) { return a + b; });
}

// The bounds may come in either order.
void clamp(script::OperationCall& call)
{
    float* f = nullptr;
    const float* x = nullptr;
    const float* a = nullptr;
    const float* b = nullptr;
    if (!operations::get_float_registers(call, 0, f, x, a, b))
        return;
    // Sorting the bounds first makes the order of a and b irrelevant: with bounds 5 and 2, lo is 2
    // and hi is 5, so x = 7 becomes 5 and x = 1 becomes 2. The bounds are copies, so f may be one
    // of their registers.
    const float lo = *a < *b ? *a : *b;
    const float hi = *a < *b ? *b : *a;
    *f = *x < lo ? lo : (*x > hi ? hi : *x);
}

void square_root(script::OperationCall& call)
{
    // A negative input gives NaN, which is stored like any other result.
    apply_unary(call, [](double x) { return std::sqrt(x); });
}
void absolute(script::OperationCall& call)
{
    apply_unary(call, [](double x) { return std::fabs(x); });
}
void ceiling(script::OperationCall& call)
{
    // Rounds toward positive infinity, so -1.5 gives -1, while floor_of gives -2 for the same
    // input.
    apply_unary(call, [](double x) { return std::ceil(x); });
}
void floor_of(script::OperationCall& call)
{
    apply_unary(call, [](double x) { return std::floor(x); });
}
void exponential(script::OperationCall& call)
{
    apply_unary(call, [](double x) { return std::exp(x); });
}
void power(script::OperationCall& call)
{
    // A negative base with a fractional exponent has no real result and gives NaN; a negative base
    // with a whole exponent works, so -2 to the 3 gives -8.
    apply_binary(call, [](double x, double y) { return std::pow(x, y); });
}
void log10_of(script::OperationCall& call)
{
    // Zero gives negative infinity and a negative input gives NaN.
    apply_unary(call, [](double x) { return std::log10(x); });
}

// The base is a plain integer operand, 10 when the statement leaves it out.
void logarithm(script::OperationCall& call)
{
    float* f = nullptr;
    const float* x = nullptr;
    if (!operations::get_float_registers(call, 0, f, x))
        return;
    // The operand count is tested before ints[2] is read, since that entry belongs to the
    // statement only when a third operand was given. The quotient of natural logarithms changes
    // the base: x = 8 with base 2 gives 3.
    const double base = call.operand_count() < 3 ? 10.0 : static_cast<double>(call.ints[2]);
    *f = static_cast<float>(std::log(static_cast<double>(*x)) / std::log(base));
}

void remainder_of(script::OperationCall& call)
{
    // The quotient is cut toward zero, so the remainder takes the sign of x: -7 by 3 gives -1, not
    // 2.
    apply_binary(call, [](double x, double y) { return std::fmod(x, y); });
}
void sine(script::OperationCall& call)
{
    apply_unary(call, [](double x) { return std::sin(x); });
}
void cosine(script::OperationCall& call)
{
    apply_unary(call, [](double x) { return std::cos(x); });
}
void tangent(script::OperationCall& call)
{
    apply_unary(call, [](double x) { return std::tan(x); });
}
void hyperbolic_sine(script::OperationCall& call)
{
    apply_unary(call, [](double x) { return std::sinh(x); });
}
void hyperbolic_cosine(script::OperationCall& call)
{
    apply_unary(call, [](double x) { return std::cosh(x); });
}
void hyperbolic_tangent(script::OperationCall& call)
{
    apply_unary(call, [](double x) { return std::tanh(x); });
}
void arc_sine(script::OperationCall& call)
{
    // Inputs outside -1 to 1 give NaN; results lie between -pi/2 and pi/2.
    apply_unary(call, [](double x) { return std::asin(x); });
}
void arc_cosine(script::OperationCall& call)
{
    // Has the same input range as arc_sine, but its results run from 0 to pi.
    apply_unary(call, [](double x) { return std::acos(x); });
}
void arc_tangent(script::OperationCall& call)
{
    // A single ratio cannot tell opposite directions apart, so results stay between -pi/2 and
    // pi/2; arc_tangent2 covers the full circle.
    apply_unary(call, [](double x) { return std::atan(x); });
}
void arc_tangent2(script::OperationCall& call)
{
    // Operand 1 is y and operand 2 is x, and their signs choose the quadrant: y = 1 and x = -1
    // give 3pi/4, where arc_tangent of their ratio would give -pi/4.
    apply_binary(call, [](double y, double x) { return std::atan2(y, x); });
}

// The value is discarded; assignments to fpN change the registers. A
// parser error reports its message and fails the statement.
void evaluate_expression(script::OperationCall& call)
{
    if (!operations::check_string_operand(call, 0))
        return;
    core::EngineString error;
    if (!evaluate_float_expression(operations::get_expanded_string_operand(call, 0), error)) {
        // The message goes in as an argument, not as the format, so a percent sign in the
        // expression's error text is printed as it is. On success the condition is left untouched.
        script::report_script_error("%s", error.c_str());
        call.condition = false;
    }
}

constexpr operations::OperationEntry kFloatRegistersOperations[] = {
    {script::kOpFloatSetFromFixedPoint, set_from_fixed_point},
    {script::kOpFloatSetFromText, set_from_text},
    {script::kOpFloatSetFromX, set_from_x},
    {script::kOpFloatSetFromY, set_from_y},
    {script::kOpFloatSetFromZ, set_from_z},
    {script::kOpFloatStoreFixedPoint, store_fixed_point},
    {script::kOpFloatCopy, copy},
    {script::kOpFloatEqual, equal},
    {script::kOpFloatGreater, greater},
    {script::kOpFloatLess, less},
    {script::kOpFloatGreaterOrEqual, greater_or_equal},
    {script::kOpFloatLessOrEqual, less_or_equal},
    {script::kOpFloatSubtract, subtract},
    {script::kOpFloatMultiply, multiply},
    {script::kOpFloatDivide, divide},
    {script::kOpFloatMaximum, maximum},
    {script::kOpFloatMinimum, minimum},
    {script::kOpFloatClamp, clamp},
    {script::kOpFloatSquareRoot, square_root},
    {script::kOpFloatAbsolute, absolute},
    {script::kOpFloatCeiling, ceiling},
    {script::kOpFloatFloor, floor_of},
    {script::kOpFloatExponential, exponential},
    {script::kOpFloatPower, power},
    {script::kOpFloatLog10, log10_of},
    {script::kOpFloatLogarithm, logarithm},
    {script::kOpFloatRemainder, remainder_of},
    {script::kOpFloatSine, sine},
    {script::kOpFloatCosine, cosine},
    {script::kOpFloatTangent, tangent},
    {script::kOpFloatHyperbolicSine, hyperbolic_sine},
    {script::kOpFloatHyperbolicCosine, hyperbolic_cosine},
    {script::kOpFloatHyperbolicTangent, hyperbolic_tangent},
    {script::kOpFloatArcSine, arc_sine},
    {script::kOpFloatArcCosine, arc_cosine},
    {script::kOpFloatArcTangent, arc_tangent},
    {script::kOpFloatArcTangent2, arc_tangent2},
    {script::kOpFloatEvaluateExpression, evaluate_expression},
    {script::kOpFloatAdd, add},
};
// A handler is found by its opcode through this table, so the build stops if the table and
// kFloatRegisterOpcodes disagree.
static_assert(operations::entries_match(kFloatRegistersOperations, kFloatRegisterOpcodes));

}  // namespace

std::span<const operations::OperationEntry> float_register_operations() { return kFloatRegistersOperations; }

}  // namespace zyn::extension
