#pragma once
// The script machine's context: the variables every statement block shares
// (the register group of the game context, core/context/script_registers.h) and the
// bounds the interpreter puts on them. Main thread only.

#include <cstdint>

#include "core/context/script_registers.h"

namespace zyn::script {

constexpr int32_t kRegisterCount = core::ScriptRegisters::kRegisterCount;  // of each register file
constexpr int32_t kLocalVariableCount = 1024;                              // per run of a block
// Global variables are indexed by the module's compiler from 0 upwards; an
// assignment beyond this bound is a script error rather than an allocation
// of gigabytes.
constexpr int32_t kMaxGlobalVariables = 1 << 20;

using ScriptContext = core::ScriptRegisters;
inline ScriptContext& script_context() { return core::script_registers(); }

// Grows the vector to index + 1 when needed (to a power of two from 16 up to
// 65,536, exactly beyond that) and stores. An index outside
// [0, kMaxGlobalVariables) changes nothing and answers false; the caller reports it.
[[nodiscard]] bool set_global_variable(int64_t index, int64_t value);

}  // namespace zyn::script
