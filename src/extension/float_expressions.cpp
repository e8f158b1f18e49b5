#include "extension/float_expressions.h"

#include "core/engine_string.h"

bool evaluate_float_expression(const EngineString& expression, EngineString& error)
{
    // The expression parser is not on this branch yet.
    error = "expression parser not available";
    return false;
}
