#pragma once
// The module's Lua state, as the application tick sees it.

#include <cstdint>

class LuaHost {
public:
    [[nodiscard]] bool has_state() const { return false; }
    [[nodiscard]] int32_t stack_size() const { return 0; }
    void clear_stack() {}
};

LuaHost& lua_host();
