#pragma once
// Float expressions of script operations, evaluated by the game context's
// expression parser on the float registers (fp0..fp127) and the position
// registers. The value is discarded: expressions act by assigning registers.

namespace zyn::core {
class EngineString;
}

namespace zyn::extension {

// False with the parser's message in error when the expression fails.
[[nodiscard]] bool evaluate_float_expression(const core::EngineString& expression, core::EngineString& error);

}  // namespace zyn::extension
