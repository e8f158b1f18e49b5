#pragma once
// The variables every statement block shares: the 128 registers, string
// registers, position registers and float registers, the growable global
// variables and the fixed-point multiplier. They live in the game context,
// their one home, which the text tokens and the expression parser read too;
// the script machine names that record its ScriptContext. Main thread only.

#include <cstdint>
#include <vector>

#include "core/game_context.h"

constexpr int32_t kRegisterCount = GameContext::kRegisterCount;  // of each register file
constexpr int32_t kLocalVariableCount = 1024;    // per run of a block
// Global variables are indexed by the module's compiler from 0 upwards; an
// assignment beyond this bound is a script error rather than an allocation
// of gigabytes.
constexpr int32_t kMaxGlobalVariables = 1 << 20;

using ScriptContext = GameContext;
inline ScriptContext& script_context() { return game_context(); }

// Back to the start of a new game: the global variables are emptied
// (storage kept) and the multiplier is 100; registers are kept.
void reset_script_context();

// 0 for a negative index or one at or beyond the vector's size.
[[nodiscard]] inline int64_t get_global_variable(int64_t index)
{
    const std::vector<int64_t>& globals = script_context().global_variables;
    if (index < 0 || index >= static_cast<int64_t>(globals.size()))
        return 0;
    return globals[static_cast<size_t>(index)];
}

// Grows the vector to index + 1 when needed (to a power of two from 16 up to
// 65,536, exactly beyond that) and stores. An index outside
// [0, kMaxGlobalVariables) changes nothing and answers false; the caller reports it.
[[nodiscard]] bool set_global_variable(int64_t index, int64_t value);
