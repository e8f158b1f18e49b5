#pragma once
// ScriptContext: the variables every statement block shares: the 128
// registers, the growable global variables, the 128 string registers and the
// fixed-point multiplier. One instance for the whole program, used on the
// main thread only; the interpreter reads it on every statement, so it is a
// plain global behind an inline accessor.

#include <cstdint>
#include <vector>

#include "core/engine_string.h"

constexpr int32_t kRegisterCount = 128;          // registers, string registers and position registers each
constexpr int32_t kLocalVariableCount = 1024;    // per run of a block
// Global variables are indexed by the module's compiler from 0 upwards; an
// assignment beyond this bound is a script error rather than an allocation
// of gigabytes.
constexpr int32_t kMaxGlobalVariables = 1 << 20;

struct ScriptContext {
    int64_t registers[kRegisterCount] = {};
    std::vector<int64_t> global_variables;        // an index beyond the end reads 0
    EngineString string_registers[kRegisterCount];
    int32_t fixed_point_multiplier = 100;         // > 0; script value v stands for v / multiplier

    // Back to the start of a new game: the global variables are emptied
    // (storage kept) and the multiplier is 100; registers are kept.
    void reset();
};

extern ScriptContext g_script_context;
inline ScriptContext& script_context() { return g_script_context; }

// 0 for a negative index or one at or beyond the vector's size.
[[nodiscard]] inline int64_t get_global_variable(int64_t index)
{
    const std::vector<int64_t>& globals = g_script_context.global_variables;
    if (index < 0 || index >= static_cast<int64_t>(globals.size()))
        return 0;
    return globals[static_cast<size_t>(index)];
}

// Grows the vector to index + 1 when needed (to a power of two from 16 up to
// 65,536, exactly beyond that) and stores. An index outside
// [0, kMaxGlobalVariables) changes nothing and answers false; the caller reports it.
[[nodiscard]] bool set_global_variable(int64_t index, int64_t value);
