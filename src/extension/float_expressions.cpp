/*
 * Hands a float expression to the game context's parser, keeping only success and error text.
 */
#include "extension/float_expressions.h"

#include "core/engine_string.h"
#include "core/game_context.h"

bool evaluate_float_expression(const EngineString& expression, EngineString& error)
{
    float value = 0.0f;
    return game_context().parser.evaluate(expression, value, error);
}
