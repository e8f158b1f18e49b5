#include "extension/lua_host.h"

#include "core/engine_string.h"

LuaHost& lua_host()
{
    static LuaHost host;
    return host;
}

// No Lua state is created yet: there is no stack to empty, no opcode is
// hooked, and no handler listens to the log.
bool LuaHost::is_hooked(uint32_t opcode)
{
    (void)opcode;
    return false;
}

bool LuaHost::may_hook() const { return false; }

bool LuaHost::call(uint32_t, int32_t, const int32_t*, const int64_t*, bool&, bool&, int64_t&) { return true; }

void deliver_lua_log_event(const EngineString& message) { (void)message; }
