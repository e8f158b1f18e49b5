// The 128 float registers: conversions from and to fixed point, text and
// position coordinates, comparisons with a tolerance, arithmetic and the
// elementary functions. Functions compute in double precision on the
// register's value and round the result to float; angles are radians.

#include <cmath>

#include "core/position.h"
#include "extension/extension_families.h"
#include "extension/float_expressions.h"
#include "operations/operand_values.h"
#include "script/script_errors.h"

namespace {

// Two floats are equal within 2^-52 of each other.
constexpr double kEpsilon = 2.220446e-16;

// The tolerance is absolute, not scaled to the operands: 1e-17 and 0 are equal, while 1 and the
// next float above it, about 1.2e-7 away, are not. A NaN on either side gives false.
bool nearly_equal(float a, float b) { return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= kEpsilon; }

// f = fn(x) for registers f (op0) and x (op1).
template <typename Fn>
void apply_unary(OperationCall& call, Fn fn)
{
    // When the fetch fails nothing is written. The result is complete before the store, so f and x
    // may be the same register.
    float* f = nullptr;
    const float* x = nullptr;
    if (get_float_registers(call, 0, f, x))
        *f = static_cast<float>(fn(static_cast<double>(*x)));
}

// f = fn(a, b) for registers f (op0), a (op1) and b (op2).
template <typename Fn>
void apply_binary(OperationCall& call, Fn fn)
{
    float* f = nullptr;
    const float* a = nullptr;
    const float* b = nullptr;
    if (get_float_registers(call, 0, f, a, b))
        *f = static_cast<float>(fn(static_cast<double>(*a), static_cast<double>(*b)));
}

// cond on registers a (op0) and b (op1).
template <typename Test>
void compare(OperationCall& call, Test test)
{
    // When a register cannot be fetched the test is not run and call.condition keeps the value it
    // came with, which is true when execute_extension_operation dispatched the call.
    const float* a = nullptr;
    const float* b = nullptr;
    if (get_float_registers(call, 0, a, b))
        call.condition = test(*a, *b);
}

void set_from_fixed_point(OperationCall& call)
{
    if (float* f = get_float_register(call, 0))
        *f = from_fixed_point(call.values[1]);
}

// The text's leading decimal number, 0 when it has none.
void set_from_text(OperationCall& call)
{
    // The register is fetched first, so a bad one ends the operation before the text operand is
    // checked or expanded.
    float* f = get_float_register(call, 0);
    if (f == nullptr || !check_string_operand(call, 1))
        return;
    *f = get_expanded_string_operand(call, 1).to_float();
}

// The axis is 0 for x, 1 for y and 2 for z. It indexes a three-element array without a check, so
// callers must stay in that range.
void set_from_coordinate(OperationCall& call, int32_t axis)
{
    // The position is looked up only once f is known to be good, so the one null test on p covers
    // both operands.
    float* f = get_float_register(call, 0);
    const Position* p = f != nullptr ? get_position_register(call, 1) : nullptr;
    if (p == nullptr)
        return;
    const float coordinates[] = {p->origin.x, p->origin.y, p->origin.z};
    *f = coordinates[axis];
}

// A table entry takes a handler whose sole parameter is the call, so each axis needs its own
// wrapper.
void set_from_x(OperationCall& call) { set_from_coordinate(call, 0); }
void set_from_y(OperationCall& call) { set_from_coordinate(call, 1); }
void set_from_z(OperationCall& call) { set_from_coordinate(call, 2); }

// The register is operand 1 here, not 0, because the result leaves through call.store. Without a
// register nothing is stored.
void store_fixed_point(OperationCall& call)
{
    if (const float* f = get_float_register(call, 1))
        call.store(to_fixed_point_rounded(*f));
}

void copy(OperationCall& call)
{
    float* f = nullptr;
    const float* g = nullptr;
    if (get_float_registers(call, 0, f, g))
        *f = *g;
}

// Only the tests with equality use the tolerance; greater and less are strict. With a = 1e-17 and
// b = 0, both equal and greater hold.
void equal(OperationCall& call) { compare(call, nearly_equal); }
void greater(OperationCall& call) { compare(call, [](float a, float b) { return a > b; }); }
void less(OperationCall& call) { compare(call, [](float a, float b) { return a < b; }); }
void greater_or_equal(OperationCall& call)
{
    // The tolerance also admits an a slightly below b: 0 against 1e-17 passes.
    compare(call, [](float a, float b) { return a > b || nearly_equal(a, b); });
}
void less_or_equal(OperationCall& call)
{
    compare(call, [](float a, float b) { return a < b || nearly_equal(a, b); });
}

// Operand order matters: op1 = 7 and op2 = 2 give 5.
void subtract(OperationCall& call) { apply_binary(call, [](double a, double b) { return a - b; }); }
// Two 24-bit significands multiply to at most 48 bits, which a double holds exactly, so the
// product is rounded once, on its way to float.
void multiply(OperationCall& call) { apply_binary(call, [](double a, double b) { return a * b; }); }
// A zero divisor is not reported: under IEEE arithmetic 1 / 0 gives infinity and 0 / 0 gives NaN,
// and the condition is left alone.
void divide(OperationCall& call) { apply_binary(call, [](double a, double b) { return a / b; }); }
// A comparison with NaN is false, so b is taken whenever either value is NaN; minimum does the
// same.
void maximum(OperationCall& call) { apply_binary(call, [](double a, double b) { return a > b ? a : b; }); }
void minimum(OperationCall& call) { apply_binary(call, [](double a, double b) { return a < b ? a : b; }); }
void add(OperationCall& call) { apply_binary(call, [](double a, double b) { return a + b; }); }

// The bounds may come in either order.
void clamp(OperationCall& call)
{
    float* f = nullptr;
    const float* x = nullptr;
    const float* a = nullptr;
    const float* b = nullptr;
    if (!get_float_registers(call, 0, f, x, a, b))
        return;
    // The bounds are copied out in order before f is written, so f may share a register with
    // either. For x = 12, a = 10 and b = 2, lo is 2, hi is 10 and the result is 10. A NaN x fails
    // both tests and is stored as it is.
    const float lo = *a < *b ? *a : *b;
    const float hi = *a < *b ? *b : *a;
    *f = *x < lo ? lo : (*x > hi ? hi : *x);
}

// A negative x gives NaN, without a message or a change to the condition.
void square_root(OperationCall& call) { apply_unary(call, [](double x) { return std::sqrt(x); }); }
void absolute(OperationCall& call) { apply_unary(call, [](double x) { return std::fabs(x); }); }
// Ceiling and floor differ in direction for negatives too: -2.5 becomes -2 here and -3 in
// floor_of.
void ceiling(OperationCall& call) { apply_unary(call, [](double x) { return std::ceil(x); }); }
void floor_of(OperationCall& call) { apply_unary(call, [](double x) { return std::floor(x); }); }
void exponential(OperationCall& call) { apply_unary(call, [](double x) { return std::exp(x); }); }
void power(OperationCall& call) { apply_binary(call, [](double x, double y) { return std::pow(x, y); }); }
void log10_of(OperationCall& call) { apply_unary(call, [](double x) { return std::log10(x); }); }

// The base is a plain integer operand, 10 when the statement leaves it out.
void logarithm(OperationCall& call)
{
    float* f = nullptr;
    const float* x = nullptr;
    if (!get_float_registers(call, 0, f, x))
        return;
    // Registers f and x are the first two operands, so a count below 3 means no base was given.
    // The quotient changes the base: x = 8 with base 2 gives ln 8 / ln 2 = 3.
    const double base = call.operand_count() < 3 ? 10.0 : static_cast<double>(call.ints[2]);
    *f = static_cast<float>(std::log(static_cast<double>(*x)) / std::log(base));
}

// The result takes the sign of x, not of y: -7 and 3 give -1, not 2.
void remainder_of(OperationCall& call) { apply_binary(call, [](double x, double y) { return std::fmod(x, y); }); }
void sine(OperationCall& call) { apply_unary(call, [](double x) { return std::sin(x); }); }
void cosine(OperationCall& call) { apply_unary(call, [](double x) { return std::cos(x); }); }
void tangent(OperationCall& call) { apply_unary(call, [](double x) { return std::tan(x); }); }
void hyperbolic_sine(OperationCall& call) { apply_unary(call, [](double x) { return std::sinh(x); }); }
void hyperbolic_cosine(OperationCall& call) { apply_unary(call, [](double x) { return std::cosh(x); }); }
void hyperbolic_tangent(OperationCall& call) { apply_unary(call, [](double x) { return std::tanh(x); }); }
// Arc sine and arc cosine give NaN for an x outside -1 to 1.
void arc_sine(OperationCall& call) { apply_unary(call, [](double x) { return std::asin(x); }); }
void arc_cosine(OperationCall& call) { apply_unary(call, [](double x) { return std::acos(x); }); }
void arc_tangent(OperationCall& call) { apply_unary(call, [](double x) { return std::atan(x); }); }
// Op1 is y and op2 is x. Both signs choose the quadrant: y = 1 and x = -1 give about 2.356, where
// arc_tangent of their quotient would give about -0.785.
void arc_tangent2(OperationCall& call) { apply_binary(call, [](double y, double x) { return std::atan2(y, x); }); }

// The value is discarded; assignments to fpN change the registers. A
// parser error reports its message and fails the statement.
void evaluate_expression(OperationCall& call)
{
    if (!check_string_operand(call, 0))
        return;
    EngineString error;
    if (!evaluate_float_expression(get_expanded_string_operand(call, 0), error)) {
        // The message goes in as an argument, not as the format, so a percent sign in it is
        // printed as text.
        report_script_error("%s", error.c_str());
        call.condition = false;
    }
}

// Each entry pairs an opcode with its handler; the executor's constructor copies such pairs into
// the table it indexes by opcode.
constexpr OperationEntry kOperations[] = {
    {kOpFloatSetFromFixedPoint, set_from_fixed_point},
    {kOpFloatSetFromText, set_from_text},
    {kOpFloatSetFromX, set_from_x},
    {kOpFloatSetFromY, set_from_y},
    {kOpFloatSetFromZ, set_from_z},
    {kOpFloatStoreFixedPoint, store_fixed_point},
    {kOpFloatCopy, copy},
    {kOpFloatEqual, equal},
    {kOpFloatGreater, greater},
    {kOpFloatLess, less},
    {kOpFloatGreaterOrEqual, greater_or_equal},
    {kOpFloatLessOrEqual, less_or_equal},
    {kOpFloatSubtract, subtract},
    {kOpFloatMultiply, multiply},
    {kOpFloatDivide, divide},
    {kOpFloatMaximum, maximum},
    {kOpFloatMinimum, minimum},
    {kOpFloatClamp, clamp},
    {kOpFloatSquareRoot, square_root},
    {kOpFloatAbsolute, absolute},
    {kOpFloatCeiling, ceiling},
    {kOpFloatFloor, floor_of},
    {kOpFloatExponential, exponential},
    {kOpFloatPower, power},
    {kOpFloatLog10, log10_of},
    {kOpFloatLogarithm, logarithm},
    {kOpFloatRemainder, remainder_of},
    {kOpFloatSine, sine},
    {kOpFloatCosine, cosine},
    {kOpFloatTangent, tangent},
    {kOpFloatHyperbolicSine, hyperbolic_sine},
    {kOpFloatHyperbolicCosine, hyperbolic_cosine},
    {kOpFloatHyperbolicTangent, hyperbolic_tangent},
    {kOpFloatArcSine, arc_sine},
    {kOpFloatArcCosine, arc_cosine},
    {kOpFloatArcTangent, arc_tangent},
    {kOpFloatArcTangent2, arc_tangent2},
    {kOpFloatEvaluateExpression, evaluate_expression},
    {kOpFloatAdd, add},
};
// The executor checks range and overlap on the opcode lists but fills its dispatch table from the
// entries. This match is what makes those checks hold for the handlers, so a new operation has to
// go into both.
static_assert(entries_match(kOperations, kFloatRegisterOpcodes));

}  // namespace

// The span views an array with static storage, so it stays valid after the call.
std::span<const OperationEntry> float_register_operations() { return kOperations; }
