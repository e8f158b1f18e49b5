#pragma once
// The module's Lua state, as the application tick sees it.

#include "app/engine_services.h"

class LuaHost final : public LuaServices {
public:
    bool has_state() const override { return false; }
    int32_t stack_size() const override { return 0; }
    void clear_stack() override {}
};

LuaHost& lua_host();
