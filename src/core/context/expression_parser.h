#pragma once
// The arithmetic expressions of script operations. Expressions read and
// write the float registers fp0..fp127 by name and the coordinates of the
// position registers as posN followed by x, y or z (the origin) or by s, f
// or u and then x, y or z (that axis row), for N from 0 to 127. Besides the
// library's own functions there are deg2rad, rad2deg, floor, ceil, fmod,
// atan2 and clamp.
//
// The registers are floats; the parser computes in double. Every evaluation
// copies the registers in before and back out after, so the registers keep
// their type and an assignment such as "fp7 = 2" lands in the float.
// The parser's own exceptions never leave this adapter.

#include <cstdint>
#include <memory>

#include "core/text/engine_string.h"

namespace zyn::core {

struct Position;

class ExpressionParser {
public:
    static constexpr int32_t kRegisterCount = 128;

    // Binds the parser to 128 float registers and 128 position registers,
    // which must outlive it.
    ExpressionParser(float* float_registers, Position* position_registers);
    ~ExpressionParser();
    ExpressionParser(const ExpressionParser&) = delete;
    ExpressionParser& operator=(const ExpressionParser&) = delete;

    // Evaluates the expression; on success the value, narrowed to a float,
    // is stored in result. On failure the parser's message is stored in
    // error (for an unknown name "Unrecognized variable: <name>") and false
    // is returned; registers assigned before the failure may have changed.
    [[nodiscard]] bool evaluate(const EngineString& expression, float& result, EngineString& error);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace zyn::core
