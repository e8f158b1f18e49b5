#pragma once
// Lua hooks on operations and scripts: the executor asks before an
// operation, the interpreter before a script's first statement. An error or a
// malformed result of a hook runs the built-in work as if there were no hook.

#include <cstdint>

namespace zyn::script {
struct StatementBlock;
}

namespace zyn::extension {

// Calls the hook registered under `reference` with the operands. It may set
// `condition`, and a value for the first operand (`value_given`, `value`).
// Answers whether the built-in operation is to run.
bool lua_call_operation_hook(int32_t reference, int32_t operand_count, const int32_t* kinds, const int64_t* values,
                             bool& condition, bool& value_given, int64_t& value);

// Calls the hook of the block's script, when it has one. It may replace the
// parameters (up to 32) and their count. Answers whether the script is to run.
bool lua_call_script_hook(const script::StatementBlock& block, int32_t& param_count, int64_t* params);
// Whether any script has a hook (a Lua state holds one); registering a hook
// notes a seam change, so that the answer may be kept until the seams change.
[[nodiscard]] bool lua_may_hook_scripts();

}  // namespace zyn::extension
