// Opcodes 5100-5114: module scripts working on the main Lua state's stack the
// way Lua's own C interface does: push and read values, move and remove
// them, call a Lua function by its dotted name, and run the body of a Lua
// trigger. Stack indexes are checked against the values on the stack; every
// push first makes sure the state has room, and the counts of 5101 and 5104
// are bounded, so no script operand can take the state past its stack.

#include <cstdint>
#include <string>

#include <lua.hpp>

#include "core/math/position.h"
#include "extension/extension_families.h"
#include "extension/lua/lua_game_table.h"
#include "extension/lua/lua_host.h"
#include "extension/lua/lua_budget.h"
#include "extension/lua/lua_runtime.h"
#include "extension/strings/string_operands.h"
#include "operations/operand_values.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

// Slots one operation may push at most: a position table with its rotation
// and vectors, or a handler with the function being looked up.
constexpr int kPushSlots = 8;

// The main state with room for kPushSlots more values, or null after a script error.
lua_State* state_with_room()
{
    lua_State* L = lua_runtime().state;
    if (L == nullptr || !lua_runtime().active) {
        script::report_script_error("Lua is not running");
        return nullptr;
    }
    if (!lua_checkstack(L, kPushSlots)) {
        script::report_script_error("Lua stack overflow (%d values)", lua_gettop(L));
        return nullptr;
    }
    return L;
}

// Reports "invalid stack index: %d" for 0 or an index beyond the Lua stack's size.
bool check_lua_stack_index(int32_t index)
{
    const int64_t magnitude = index < 0 ? -static_cast<int64_t>(index) : index;
    if (index != 0 && magnitude <= lua_host().stack_size())
        return true;
    script::report_script_error("invalid stack index: %d", index);
    return false;
}

// The main state when the stack index is valid (the check reported otherwise).
lua_State* state_at_index(int32_t index) { return check_lua_stack_index(index) ? lua_runtime().state : nullptr; }

// A Lua number as the script's 32-bit integer, sign-extended; values out of
// range (and NaN) read as the lowest integer, as the hardware conversion gives.
int64_t to_script_integer(lua_Number n)
{
    if (!(n > -2147483649.0 && n < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(n);
}

// 5100: d: the number of values on the stack.
void store_stack_size(script::OperationCall& call)
{
    lua_State* L = lua_runtime().state;
    call.store_int(L != nullptr ? lua_gettop(L) : 0);
}

// 5101: n: settop. The new top lies between the bottom of the stack and the
// room the state can give.
void set_stack_top(script::OperationCall& call)
{
    lua_State* L = lua_runtime().state;
    const int32_t n = call.ints[0];
    const int32_t top = L != nullptr ? lua_gettop(L) : 0;
    const bool below_bottom = n < 0 && -static_cast<int64_t>(n) > static_cast<int64_t>(top) + 1;
    if (L == nullptr || below_bottom || (n > top && !lua_checkstack(L, n - top))) {
        script::report_script_error("invalid stack top: %d", n);
        return;
    }
    lua_settop(L, n);
}

// 5102: index: the top value moves there.
void insert_top(script::OperationCall& call)
{
    if (lua_State* L = state_at_index(call.ints[0]))
        lua_insert(L, call.ints[0]);
}

// 5103: index: the value there is removed.
void remove_value(script::OperationCall& call)
{
    if (lua_State* L = state_at_index(call.ints[0]))
        lua_remove(L, call.ints[0]);
}

// 5104: n: pops n values, at most all of them.
void pop_values(script::OperationCall& call)
{
    lua_State* L = lua_runtime().state;
    const int32_t n = call.ints[0];
    if (L == nullptr || n < 0 || n > lua_gettop(L)) {
        script::report_script_error("invalid pop count: %d", n);
        return;
    }
    lua_pop(L, n);
}

// 5105: d, index: the value as an integer, 0 for anything not a number.
void store_integer(script::OperationCall& call)
{
    lua_State* L = state_at_index(call.ints[1]);
    if (L == nullptr)
        return;
    const int index = call.ints[1];
    call.store(lua_isnumber(L, index) ? to_script_integer(lua_tonumber(L, index)) : 0);
}

// 5106: string register, index: the value's text (a number becomes its text in place).
void store_string(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    if (target == nullptr)
        return;
    lua_State* L = state_at_index(call.ints[1]);
    if (L == nullptr)
        return;
    size_t length = 0;
    const char* text = lua_tolstring(L, call.ints[1], &length);
    if (text == nullptr) {
        script::report_script_error("value at index %i is not a valid string", call.ints[1]);
        return;
    }
    core::EngineString copy;
    copy.append_bytes(text, static_cast<int32_t>(length));
    *target = copy;
}

// Runs protected for 5107: argument 1 the value, argument 2 the Position to
// fill; returns whether the value is a position table. Reading its fields
// runs metamethods, which may raise: the protected call keeps that a Lua error.
int read_position_protected(lua_State* L)
{
    auto* target = static_cast<core::Position*>(lua_touserdata(L, 2));
    const bool ok = is_position(L, 1);
    if (ok)
        read_position(L, 1, *target);
    lua_pushboolean(L, ok);
    return 1;
}

// 5107: position register, index: a position table into the register.
void store_position(script::OperationCall& call)
{
    core::Position* target = operations::get_position_register(call, 0);
    if (target == nullptr || state_at_index(call.ints[1]) == nullptr)
        return;
    lua_State* L = state_with_room();
    if (L == nullptr)
        return;
    const int index = call.ints[1] < 0 ? lua_gettop(L) + call.ints[1] + 1 : call.ints[1];
    core::Position read = *target;
    lua_pushcfunction(L, read_position_protected);
    lua_pushvalue(L, index);
    lua_pushlightuserdata(L, &read);
    if (bounded_lua_pcall(L, 2, 1, 0) != 0) {
        report_lua_error(L, nullptr);
        return;
    }
    const bool is_position_table = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    if (!is_position_table) {
        script::report_script_error("value at index %i is not a valid position", call.ints[1]);
        return;
    }
    *target = read;
}

// 5108: value: its low 32 bits as an integer.
void push_integer(script::OperationCall& call)
{
    if (lua_State* L = state_with_room())
        lua_pushinteger(L, call.ints[0]);
}

// 5109: string: its text with the tokens substituted.
void push_string(script::OperationCall& call)
{
    core::EngineString text;
    if (!read_text_operand(call, 0, text))
        return;
    if (lua_State* L = state_with_room())
        lua_pushlstring(L, text.c_str(), static_cast<size_t>(text.get_length()));
}

// 5110: position register: a position table.
void push_position_register(script::OperationCall& call)
{
    const core::Position* source = operations::get_position_register(call, 0);
    if (source == nullptr)
        return;
    if (lua_State* L = state_with_room())
        push_position(L, *source);
}

// 5111: d, index: the value's Lua type number.
void store_type(script::OperationCall& call)
{
    if (lua_State* L = state_at_index(call.ints[1]))
        call.store_int(lua_type(L, call.ints[1]));
}

// Runs protected for 5112: looks up the dotted name (argument 1) from the
// global table and returns the value, or nil and the script error's text.
// Indexing runs metamethods and can fail on a value that is no table; the
// protected call keeps such an error a Lua error.
int find_dotted_function(lua_State* L)
{
    const std::string name = lua_tostring(L, 1);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (true) {
        const size_t dot = name.find('.', start);
        const size_t end = dot == std::string::npos ? name.size() : dot;
        if (end == start) {
            lua_pushnil(L);
            lua_pushfstring(L, "bad func_name: '%s'", name.c_str());
            return 2;
        }
        lua_pushlstring(L, name.data() + start, end - start);
        lua_gettable(L, -2);
        lua_remove(L, -2);
        if (lua_isnil(L, -1)) {
            lua_pushfstring(L, "'_G.%s' is nil", name.substr(0, end).c_str());
            return 2;
        }
        if (dot == std::string::npos)
            return 1;
        start = dot + 1;
    }
}

// 5112: function name, argument count: calls the function with the top n
// values; its results stay on the stack. The condition is what the call
// leaves on the condition stack (false after game.fail).
void call_function(script::OperationCall& call)
{
    if (!operations::check_string_operand(call, 0))
        return;
    lua_State* L = state_with_room();
    if (L == nullptr)
        return;
    const int32_t top = lua_gettop(L);
    const int32_t n = call.ints[1];
    if (n < 0) {
        script::report_script_error("invalid argument count: %d", n);
        return;
    }
    if (top < n) {
        script::report_script_error("not enough arguments on stack");
        return;
    }
    LuaRuntime& runtime = lua_runtime();
    runtime.trigger_code = call.trigger_code;
    std::string name = operations::get_expanded_string_operand(call, 0).c_str();
    for (char& c : name) {
        if (c == ' ')
            c = '_';
    }

    lua_pushcfunction(L, find_dotted_function);
    lua_pushlstring(L, name.data(), name.size());
    if (bounded_lua_pcall(L, 1, 2, 0) != 0) {
        report_lua_error(L, nullptr);
        return;
    }
    if (lua_isnil(L, -2)) {
        script::report_script_error("%s", lua_tostring(L, -1));
        lua_pop(L, 2);
        return;
    }
    lua_pop(L, 1);

    const int base = top - n + 1;
    lua_insert(L, base);
    lua_pushcfunction(L, lua_traceback_handler);
    lua_insert(L, base);
    runtime.condition_stack.push_back(true);
    if (bounded_lua_pcall(L, n, LUA_MULTRET, base) != 0)
        report_lua_error(L, nullptr);
    lua_remove(L, base);
    call.condition = runtime.condition_stack.back();
    runtime.condition_stack.pop_back();
}

// 5113: registry reference, kind, trigger code: the body of a Lua trigger.
void run_lua_trigger(script::OperationCall& call)
{
    lua_runtime().trigger_code = call.ints[2];
    lua_State* L = state_with_room();
    if (L == nullptr) {
        call.condition = false;
        return;
    }
    const bool is_condition = call.ints[1] == kLuaTriggerCondition;
    const int base = lua_gettop(L) + 1;
    lua_pushcfunction(L, lua_traceback_handler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, call.ints[0]);
    if (bounded_lua_pcall(L, 0, is_condition ? 1 : 0, base) != 0) {
        report_lua_error(L, nullptr);
        lua_settop(L, base - 1);
        call.condition = false;
        return;
    }
    call.condition = !is_condition || !lua_isboolean(L, -1) || lua_toboolean(L, -1);
    lua_settop(L, base - 1);
}

// 5114: index: the value is neither nil nor false.
void is_true(script::OperationCall& call)
{
    if (lua_State* L = state_at_index(call.ints[0]))
        call.condition = lua_toboolean(L, call.ints[0]) != 0;
}

constexpr operations::OperationEntry kLuaStackOperationsTable[] = {
    {script::kOpLuaStoreStackSize, store_stack_size},
    {script::kOpLuaSetStackTop, set_stack_top},
    {script::kOpLuaInsert, insert_top},
    {script::kOpLuaRemove, remove_value},
    {script::kOpLuaPop, pop_values},
    {script::kOpLuaStoreInteger, store_integer},
    {script::kOpLuaStoreString, store_string},
    {script::kOpLuaStorePosition, store_position},
    {script::kOpLuaPushInteger, push_integer},
    {script::kOpLuaPushString, push_string},
    {script::kOpLuaPushPosition, push_position_register},
    {script::kOpLuaStoreType, store_type},
    {script::kOpLuaCallFunction, call_function},
    {script::kOpLuaTrigger, run_lua_trigger},
    {script::kOpLuaIsTrue, is_true},
};
static_assert(operations::entries_match(kLuaStackOperationsTable, kLuaStackOpcodes));

}  // namespace

std::span<const operations::OperationEntry> lua_stack_operations() { return kLuaStackOperationsTable; }

}  // namespace zyn::extension
