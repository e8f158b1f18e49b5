/*
 * Runs a float expression through the game context's parser and returns its verdict, dropping the
 * number it computes.
 */
#include "extension/math/float_expressions.h"

#include "core/context/game_context.h"
#include "core/text/engine_string.h"

namespace zyn::extension {

bool evaluate_float_expression(const core::EngineString& expression, core::EngineString& error)
{
    float value = 0.0f;
    return core::game_context().parser.evaluate(expression, value, error);
}

}  // namespace zyn::extension
