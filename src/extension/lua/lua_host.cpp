/*
 * Presents the Lua state of lua_runtime() to the layers below through the operation hook
 * interface. LuaHost keeps no data of its own and reads the runtime at each call, so its answers
 * follow hooks as they are set and cleared. A call goes through is_hooked and then on to
 * lua_call_operation_hook.
 */
#include "extension/lua/lua_host.h"

#include <lua.hpp>

#include "core/text/engine_string.h"
#include "extension/lua/lua_events.h"
#include "extension/lua/lua_hooks.h"
#include "extension/lua/lua_runtime.h"

namespace zyn::extension {

LuaHost& lua_host()
{
    static LuaHost host;
    return host;
}

bool LuaHost::has_state() const { return lua_runtime().active && lua_runtime().state != nullptr; }

int32_t LuaHost::stack_size() const
{
    lua_State* L = lua_runtime().state;
    return L != nullptr ? lua_gettop(L) : 0;
}

void LuaHost::clear_stack()
{
    if (lua_State* L = lua_runtime().state)
        lua_settop(L, 0);
}

// While no operation hook is set the interpreter runs operations without
// asking; setting or clearing one notes a seam change (lua_hooks.cpp).
bool LuaHost::may_hook() const { return lua_runtime().any_operation_hook; }

bool LuaHost::is_hooked(uint32_t opcode)
{
    const LuaRuntime& runtime = lua_runtime();
    // The range test must come before the look-up, as the opcode is used directly as an index.
    return runtime.any_operation_hook && opcode < static_cast<uint32_t>(kLuaHookableOpcodes) &&
           runtime.operation_hooks[opcode] != kNoLuaHook;
}

bool LuaHost::call(uint32_t opcode, int32_t operand_count, const int32_t* kinds, const int64_t* values, bool& condition,
                   bool& value_given, int64_t& value)
{
    // Cleared before the early return, so the caller finds no value given when there is no hook.
    value_given = false;
    if (!is_hooked(opcode))
        return true;
    return lua_call_operation_hook(lua_runtime().operation_hooks[opcode], operand_count, kinds, values, condition,
                                   value_given, value);
}

void deliver_lua_log_event(const core::EngineString& message) { lua_on_log_write(message); }

}  // namespace zyn::extension
