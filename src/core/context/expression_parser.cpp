#include "core/context/expression_parser.h"

#include <muParser.h>

#include <bitset>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "core/math/math_constants.h"
#include "core/math/position.h"

namespace zyn::core {

namespace {

constexpr int32_t kFloatsPerPosition = 16;  // four rows of four floats: s, f, u, origin

// The functions compute as the float parser of the scripts did: their
// arguments are taken as floats and the result is a float, widened only to
// hand it back to the library.
double deg2rad(double x) { return static_cast<float>(x) * kDegreesToRadians; }
double rad2deg(double x) { return static_cast<float>(x) * kRadiansToDegrees; }
double floor_of(double x) { return std::floor(static_cast<float>(x)); }
double ceil_of(double x) { return std::ceil(static_cast<float>(x)); }
double fmod_of(double x, double y)
{
    return static_cast<float>(std::fmod(static_cast<double>(static_cast<float>(x)), static_cast<float>(y)));
}
double atan2_of(double y, double x)
{
    return static_cast<float>(std::atan2(static_cast<double>(static_cast<float>(y)), static_cast<float>(x)));
}
double clamp_of(double xd, double ad, double bd)
{
    const float x = static_cast<float>(xd);
    float a = static_cast<float>(ad);
    float b = static_cast<float>(bd);
    if (a > b) {
        const float t = a;
        a = b;
        b = t;
    }
    if (x < a)
        return a;
    if (x > b)
        return b;
    return x;
}

// The float index within a Position of a posN... variable's suffix, or -1.
int32_t position_float_index(const char* suffix, size_t length)
{
    if (length < 1 || length > 2)
        return -1;
    auto axis = [](char c) { return c == 'x' ? 0 : c == 'y' ? 1 : c == 'z' ? 2 : -1; };
    const int32_t origin_axis = axis(suffix[0]);
    if (origin_axis >= 0)
        return 12 + origin_axis;  // the second character is not looked at
    const int32_t row = suffix[0] == 's' ? 0 : suffix[0] == 'f' ? 1 : suffix[0] == 'u' ? 2 : -1;
    if (row < 0 || length != 2 || axis(suffix[1]) < 0)
        return -1;
    return row * 4 + axis(suffix[1]);
}

}  // namespace

struct ExpressionParser::State {
    mu::Parser parser;
    float* float_registers = nullptr;
    Position* position_registers = nullptr;
    // What the library reads and writes: one double per register float.
    double float_values[kRegisterCount] = {};
    double position_values[kRegisterCount][kFloatsPerPosition] = {};
    // Position floats that some expression names, each once.
    std::bitset<kRegisterCount * kFloatsPerPosition> bound;
    std::vector<int32_t> bound_slots;

    float& position_float(int32_t slot)
    {
        float* rows = &position_registers[slot / kFloatsPerPosition].s.x;
        return rows[slot % kFloatsPerPosition];
    }

    void copy_in()
    {
        for (int32_t i = 0; i < kRegisterCount; ++i)
            float_values[i] = float_registers[i];
        for (const int32_t slot : bound_slots)
            position_values[slot / kFloatsPerPosition][slot % kFloatsPerPosition] = position_float(slot);
    }

    void copy_out()
    {
        for (int32_t i = 0; i < kRegisterCount; ++i)
            float_registers[i] = static_cast<float>(float_values[i]);
        for (const int32_t slot : bound_slots)
            position_float(slot) = static_cast<float>(
                position_values[slot / kFloatsPerPosition][slot % kFloatsPerPosition]);
    }

    // The library's factory for names it does not know: posN coordinates.
    static double* create_parser_variable(const char* name, void* user_data)
    {
        State& state = *static_cast<State*>(user_data);
        if (std::strncmp(name, "pos", 3) == 0) {
            char* end = nullptr;
            const long n = std::strtol(name + 3, &end, 10);
            const int32_t index = position_float_index(end, std::strlen(end));
            if (n >= 0 && n < kRegisterCount && index >= 0) {
                const int32_t slot = static_cast<int32_t>(n) * kFloatsPerPosition + index;
                // Bound during parsing, after this evaluation's copy_in: take
                // the current value now.
                state.position_values[n][index] = state.position_float(slot);
                if (!state.bound.test(static_cast<size_t>(slot))) {
                    state.bound.set(static_cast<size_t>(slot));
                    state.bound_slots.push_back(slot);
                }
                return &state.position_values[n][index];
            }
        }
        char message[256];
        std::snprintf(message, sizeof(message), "Unrecognized variable: %s", name);
        throw mu::Parser::exception_type(message);
    }
};

ExpressionParser::ExpressionParser(float* float_registers, Position* position_registers)
    : m_state(std::make_unique<State>())
{
    State& state = *m_state;
    state.float_registers = float_registers;
    state.position_registers = position_registers;
    try {
        state.parser.DefineFun("deg2rad", deg2rad, true);
        state.parser.DefineFun("rad2deg", rad2deg, true);
        state.parser.DefineFun("floor", floor_of, true);
        state.parser.DefineFun("ceil", ceil_of, true);
        state.parser.DefineFun("fmod", fmod_of, true);
        state.parser.DefineFun("atan2", atan2_of, true);
        state.parser.DefineFun("clamp", clamp_of, true);
        for (int32_t i = 0; i < kRegisterCount; ++i) {
            char name[16];  // "fp" and any int
            std::snprintf(name, sizeof(name), "fp%d", i);
            state.parser.DefineVar(name, &state.float_values[i]);
        }
        state.parser.SetVarFactory(State::create_parser_variable, &state);
    } catch (const mu::Parser::exception_type&) {
        // Only a programming error in the names above can get here; the
        // parser then fails every evaluation with its own message.
    }
}

ExpressionParser::~ExpressionParser() = default;

bool ExpressionParser::evaluate(const EngineString& expression, float& result, EngineString& error)
{
    State& state = *m_state;
    state.copy_in();
    bool ok = false;
    try {
        state.parser.SetExpr(expression.c_str());
        result = static_cast<float>(state.parser.Eval());
        ok = true;
    } catch (const mu::Parser::exception_type& e) {
        error.assign_standard_string(e.GetMsg());
    } catch (const std::exception& e) {
        error.assign_cstr(e.what());
    }
    state.copy_out();
    return ok;
}

}  // namespace zyn::core
