#pragma once
// The module's Lua state, as the application tick sees it, and its two hooks
// into the layers below: the operation hook of the base executor and the
// log's events.

#include <cstdint>

#include "operations/operation_hook.h"

class EngineString;

class LuaHost final : public OperationHook {
public:
    [[nodiscard]] bool has_state() const { return false; }
    [[nodiscard]] int32_t stack_size() const { return 0; }
    void clear_stack() {}

    bool is_hooked(uint32_t opcode) override;
    bool may_hook() const override;
    bool call(uint32_t opcode, int32_t operand_count, const int32_t* kinds, const int64_t* values, bool& condition,
              bool& value_given, int64_t& value) override;
};

LuaHost& lua_host();

// The log's event hook: hands a logged line to the module's Lua handler.
void deliver_lua_log_event(const EngineString& message);
