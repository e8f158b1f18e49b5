/*
 * Runs an engine hook's script with two numbers and takes its answer from the shared
 * trigger-result register, where the hook's value stays after the call.
 */
#include "campaign/hooks/party_hooks.h"

#include "core/context/script_registers.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::campaign {

std::optional<int64_t> ask_hook_number(int32_t hook, int64_t fallback, int32_t first, int32_t second)
{
    const int32_t script = script::get_engine_hook_script(hook);
    // An empty answer lets the caller tell a hook without a script from one that kept the
    // fallback.
    if (script < 0 || script >= script::script_count())
        return std::nullopt;
    core::ScriptRegisters& registers = core::script_registers();
    registers.trigger_result = fallback;
    const int64_t params[2] = {first, second};
    const bool ended = script::run_statement_block(script::get_script(script).block, 0, 0, 2, params, nullptr);
    return ended ? registers.trigger_result : fallback;
}

}  // namespace zyn::campaign
