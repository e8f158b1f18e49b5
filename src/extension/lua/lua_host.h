#pragma once
// The module's Lua state as the layers below see it: the base executor's
// operation hook, the stack the application tick guards, and the log's event.

#include <cstdint>

#include "operations/operation_hook.h"

namespace zyn::core {
class EngineString;
}

namespace zyn::extension {

class LuaHost final : public operations::OperationHook {
public:
    [[nodiscard]] bool has_state() const;
    [[nodiscard]] int32_t stack_size() const;
    void clear_stack();

    bool is_hooked(uint32_t opcode) override;
    bool may_hook() const override;
    bool call(uint32_t opcode, int32_t operand_count, const int32_t* kinds, const int64_t* values, bool& condition,
              bool& value_given, int64_t& value) override;
};

LuaHost& lua_host();

// The log's event hook: hands a logged line to the module's Lua handler.
void deliver_lua_log_event(const core::EngineString& message);

}  // namespace zyn::extension
