#include "extension/lua_host.h"

// No Lua state is created yet, so there is no stack to empty.
LuaHost& lua_host()
{
    static LuaHost host;
    return host;
}
