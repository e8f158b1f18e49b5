// execOperation: any script operation run from Lua by its module-system name.

#include <lua.hpp>

#include "core/log/log.h"
#include "extension/lua/lua_game_table.h"
#include "extension/lua/lua_runtime.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_call_stack.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_interpreter.h"
#include "script/interpreter/statement_block.h"

namespace zyn::extension {

namespace {

// Trigger code handed to a script called from Lua; other operations run under
// lua_runtime().trigger_code instead.
constexpr int32_t kLuaScriptTriggerCode = 0x200000;
constexpr uint32_t kCallScriptValue = 1;

// Fills operand `operand` from argument `arg`; strings and positions go to
// registers counted down from 127.
void fill_operand(lua_State* L, script::Statement& statement, int32_t operand, int arg, int32_t& next_string,
                  int32_t& next_position, int32_t shown_number, const char* name)
{
    script::ScriptContext& context = script::script_context();
    const int type = lua_type(L, arg);
    // lua_type is strict, so the string "5" goes to a string register and isn't read as a number.
    // A real number loses its fraction: 2.9 becomes 2.
    if (type == LUA_TNUMBER) {
        statement.operands[operand] = static_cast<int64_t>(lua_tonumber(L, arg));
    } else if (type == LUA_TSTRING) {
        if (next_string < 0)
            luaL_error(L, "invalid operand #%d (%s) to module operation '%s'", shown_number, "string", name);
        context.string_registers[next_string] = core::EngineString(lua_tostring(L, arg));
        // The operand holds the register's number, not the text: a call's first string lands in
        // 127, the second in 126. What those registers held before is overwritten and not put
        // back.
        statement.operands[operand] = next_string--;
    } else if (is_position(L, arg)) {
        if (next_position < 0)
            luaL_error(L, "invalid operand #%d (%s) to module operation '%s'", shown_number, "table", name);
        read_position(L, arg, context.position_registers[next_position]);
        statement.operands[operand] = next_position--;
    } else {
        luaL_error(L, "invalid operand #%d (%s) to module operation '%s'", shown_number, luaL_typename(L, arg), name);
    }
}

}  // namespace

// Builds one statement from the Lua arguments and runs it: argument 1 is the operation's name, the
// rest its operands. Except for a script call, it answers, in this order, a success flag if the
// operation can fail, the value if it writes one, and a closing 0.
int lua_exec_operation(lua_State* L)
{
    const int n = lua_gettop(L);
    if (n == 0)
        return luaL_error(L, "need operation identifier");
    if (n > script::kMaxOperands + 1)
        return luaL_error(L, "operand count can't be > %d", script::kMaxOperands);
    if (!lua_isstring(L, 1))
        return luaL_error(L, "invalid operation identifier");
    const char* name = lua_tostring(L, 1);
    const auto& operations = lua_runtime().operations;
    const auto found = operations.find(name);
    if (found == operations.end())
        return luaL_error(L, "undefined module system operation: '%s'", name);
    const OperationInfo info = *found->second;

    script::Statement statement;
    statement.opcode_word = info.value;
    statement.operand_count = n - 1;
    statement.file_operand_count = n - 1;
    int64_t locals[script::kLocalVariableCount] = {};
    const bool lhs = (info.flags & kOperationLhs) != 0;
    int32_t next_string = script::kRegisterCount - 1;
    int32_t next_position = script::kRegisterCount - 1;
    int32_t operand = 0;
    int arg = 2;
    // For an operation that writes a value, argument 2 only gives local 0 its starting value, and
    // operand 0 refers to that local. With (name, 5, 7), locals[0] is 5, operand 0 names local 0
    // and operand 1 is 7.
    if (lhs && n >= 2) {
        locals[0] = static_cast<int64_t>(lua_tonumber(L, 2));
        statement.operands[0] = script::make_operand(script::kTagLocalVariable, 0);
        operand = 1;
        arg = 3;
    }
    for (; arg <= n; ++arg, ++operand)
        fill_operand(L, statement, operand, arg, next_string, next_position, arg - 1, name);

    bool result = true;
    // A script call bypasses execute_operation: operand 0 is the script's number and the operands
    // after it are the script's arguments, hence the count less one. Without operands the call is
    // rejected whatever operands[0] holds, and the message shows -1.
    if (info.value == kCallScriptValue) {
        const int64_t number = statement.operands[0];
        if (n < 2 || number < 0 || number >= script::script_count())
            return luaL_error(L, "invalid script no %lld", static_cast<long long>(n < 2 ? -1 : number));
        result = script::run_statement_block(script::get_script(static_cast<int32_t>(number)).block,
                                             kLuaScriptTriggerCode, 0, statement.operand_count - 1,
                                             statement.operands + 1, nullptr);
        lua_pushboolean(L, result);
        return 1;
    }
    result = script::execute_operation(statement, locals, lua_runtime().trigger_code, true);

    int pushed = 0;
    if (info.flags & kOperationCanFail) {
        lua_pushboolean(L, result);
        ++pushed;
    }
    // Read back from local 0, to which operand 0 pointed the operation, and cut to 32 bits.
    if (lhs) {
        lua_pushinteger(L, static_cast<int32_t>(locals[0]));
        ++pushed;
    }
    lua_pushinteger(L, 0);
    ++pushed;

    // A script error doesn't become a Lua error: it is logged, with the call stack if there is
    // one, and the flag is cleared so that it isn't taken for a later operation's. The results
    // pushed above are still returned.
    if (script::g_script_error_flag) {
        core::log_message("- Lua (line 0, opcode %d, modifier 0x%X)",
                          static_cast<int32_t>(info.value & script::kOpcodeMask), info.value & script::kModifierMask);
        if (const script::ScriptCallStack* stack = script::get_active_call_stack())
            stack->print();
        script::g_script_error_flag = false;
    }
    return pushed;
}

}  // namespace zyn::extension
