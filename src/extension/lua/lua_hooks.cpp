/*
 * Keeps Lua functions as hooks on operations and scripts, and calls them when the interpreter is
 * about to run the hooked work. The functions sit in the Lua registry; lua_runtime() holds their
 * reference numbers, in a list by opcode for operations and in a map by text key for scripts. Both
 * call paths note the stack top, push the function and its operands, run a bounded protected call,
 * read the results above the old top and restore it. Their answer says whether the built-in work
 * still runs, and an error raised in the hook answers yes. Registration notes a seam change where
 * the interpreter may have kept an older answer.
 */
#include "extension/lua/lua_hooks.h"

#include <cstdio>
#include <string>

#include <lua.hpp>

#include "campaign/text_tokens.h"
#include "core/text/engine_string.h"
#include "core/seam.h"
#include "core/log/log.h"
#include "extension/lua/lua_game_table.h"
#include "extension/lua/lua_budget.h"
#include "extension/lua/lua_runtime.h"
#include "script/loading/module_strings.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script.h"
#include "script/interpreter/statement_block.h"

namespace zyn::extension {

namespace {

// The runtime never moves: the hook before every block finds it once.
const LuaRuntime& g_hook_runtime = lua_runtime();

// Builds the map key, such as "Script [12] " followed by the script's name. lua_call_script_hook
// looks hooks up by the block's own name, so the two texts must agree to the last space. The name
// is appended outside the fixed buffer, so a long one is not cut.
std::string script_hook_key(int32_t number)
{
    char key[64];
    std::snprintf(key, sizeof(key), "Script [%d] ", number);
    return key + std::string(script::get_script(number).name.c_str());
}

// Once released, the function may be collected and luaL_ref may give the same number to another
// value, so the caller must drop or overwrite its stored copy.
void release_reference(lua_State* L, int32_t reference)
{
    if (reference != kNoLuaHook)
        luaL_unref(L, LUA_REGISTRYINDEX, reference);
}

// The opcode a hook call names: a number, or an operation of the module's header files.
int32_t hooked_opcode(lua_State* L)
{
    // The exact type is tested, not whether the value converts to a number: the string "12" is
    // looked up as an operation name.
    if (lua_type(L, 1) == LUA_TNUMBER) {
        const lua_Number number = lua_tonumber(L, 1);
        const int32_t opcode = static_cast<int32_t>(number);
        // The limits are checked on the number before truncation, so -0.5 is refused although it
        // would truncate to 0.
        if (number < 0 || number >= kLuaHookableOpcodes)
            return luaL_error(L, "opcode %d out of range", opcode);
        return opcode;
    }
    const char* name = lua_tostring(L, 1);
    const auto& operations = lua_runtime().operations;
    const auto found = operations.find(name);
    if (found == operations.end())
        return luaL_error(L, "undefined module system operation: [%s]", name);
    // Taken as unsigned, so one comparison refuses both ends: a value of -1 becomes 4294967295 and
    // fails. The message casts it back and shows -1.
    const uint32_t opcode = found->second->value;
    if (opcode >= static_cast<uint32_t>(kLuaHookableOpcodes))
        return luaL_error(L, "opcode %d out of range", static_cast<int32_t>(opcode));
    return static_cast<int32_t>(opcode);
}

void set_operation_hook_reference(lua_State* L, int32_t opcode, int32_t reference)
{
    LuaRuntime& runtime = lua_runtime();
    release_reference(L, runtime.operation_hooks[opcode]);
    runtime.operation_hooks[opcode] = reference;
    // Clearing one hook does not tell whether others remain, so the flag is worked out again from
    // the whole list. LuaHost::is_hooked trusts it and does not look at the list while it is
    // false.
    runtime.any_operation_hook = false;
    for (const int32_t hook : runtime.operation_hooks) {
        if (hook != kNoLuaHook) {
            runtime.any_operation_hook = true;
            break;
        }
    }
    // The interpreter keeps, per statement, whether it may run the operation
    // without asking the hook: have it look again.
    core::note_seam_change();
}

// The two string kinds reach Lua as text with their tokens substituted. Other operands are cut to
// their low 32 bits, so 4294967301 arrives as 5.
void push_operand(lua_State* L, int32_t kind, int64_t value)
{
    if (kind == script::kTagModuleString || kind == script::kTagQuickString) {
        core::EngineString text;
        campaign::substitute_text_tokens(text, script::get_string_operand_text(value, kind), false);
        lua_pushstring(L, text.c_str());
    } else {
        lua_pushinteger(L, static_cast<int32_t>(value));
    }
}

}  // namespace

int lua_hook_operation(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgNumber | kArgString, kArgNil | kArgFunction};
    check_lua_args(L, 1, 2, kKinds);
    // Comes before luaL_ref because it may raise an error and not return; a reference taken
    // earlier would then never be released.
    const int32_t opcode = hooked_opcode(L);
    int32_t reference = kNoLuaHook;
    // With nil or no second argument the reference stays kNoLuaHook, and the call below removes
    // the hook instead of setting one.
    if (lua_isfunction(L, 2)) {
        lua_pushvalue(L, 2);
        reference = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    set_operation_hook_reference(L, opcode, reference);
    return 0;
}

int lua_unhook_operation(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgNumber | kArgString};
    check_lua_args(L, 1, 1, kKinds);
    set_operation_hook_reference(L, hooked_opcode(L), kNoLuaHook);
    return 0;
}

int lua_hook_script(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgNumber, kArgNil | kArgFunction};
    check_lua_args(L, 1, 2, kKinds);
    const lua_Number number = lua_tonumber(L, 1);
    if (number < 0 || number >= script::script_count())
        return luaL_error(L, "invalid script no: %d", static_cast<int32_t>(number));
    int32_t reference = kNoLuaHook;
    if (lua_isfunction(L, 2)) {
        lua_pushvalue(L, 2);
        reference = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    auto& hooks = lua_runtime().script_hooks;
    const std::string key = script_hook_key(static_cast<int32_t>(number));
    // The old entry is released and erased even when a new function follows. The map so holds only
    // live references, and lua_may_hook_scripts can rely on its being empty when no script is
    // hooked.
    const auto old = hooks.find(key);
    if (old != hooks.end()) {
        release_reference(L, old->second);
        hooks.erase(old);
    }
    // Removal notes no seam change: a kept answer that hooks may exist only leads to a look-up
    // that finds nothing and lets the script run.
    if (reference != kNoLuaHook) {
        hooks[key] = reference;
        // The interpreter leaves the hook out while there is none.
        core::note_seam_change();
    }
    return 0;
}

// The first result decides, by Lua truth, whether the operation runs. A second may be a boolean
// for `condition` or a number for the value; with three they are both, in that order. For example,
// "return false, 7" skips the operation and gives 7. No results mean run, and beyond three only
// the first counts.
bool lua_call_operation_hook(int32_t reference, int32_t operand_count, const int32_t* kinds, const int64_t* values,
                             bool& condition, bool& value_given, int64_t& value)
{
    value_given = false;
    lua_State* L = lua_runtime().state;
    if (L == nullptr)
        return true;
    // The stack may already hold values, so results are counted from this mark and not from the
    // bottom.
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
    for (int32_t i = 0; i < operand_count; ++i)
        push_operand(L, kinds[i], values[i]);
    if (bounded_lua_pcall(L, operand_count, LUA_MULTRET, 0) != 0) {
        // lua_tostring answers null for an error value that is neither a string nor a number, such
        // as a table.
        const char* text = lua_tostring(L, -1);
        core::log_error_on_screen("Lua error: %s", text != nullptr ? text : "");
        lua_settop(L, top);
        return true;
    }
    const int results = lua_gettop(L) - top;
    if (results == 0)
        return true;
    const int first = top + 1;
    if (results == 2) {
        const int type = lua_type(L, first + 1);
        if (type == LUA_TBOOLEAN) {
            condition = lua_toboolean(L, first + 1) != 0;
        } else if (type == LUA_TNUMBER) {
            value_given = true;
            value = static_cast<int64_t>(lua_tonumber(L, first + 1));
        } else {
            core::log_error_on_screen("invalid return value #2 type, must be bool or num");
            lua_settop(L, top);
            return true;
        }
    } else if (results == 3) {
        if (lua_type(L, first + 1) != LUA_TBOOLEAN || lua_type(L, first + 2) != LUA_TNUMBER) {
            core::log_error_on_screen("invalid return values #2 and #3, must be bool and num");
            lua_settop(L, top);
            return true;
        }
        condition = lua_toboolean(L, first + 1) != 0;
        value_given = true;
        value = static_cast<int64_t>(lua_tonumber(L, first + 2));
    }
    // Read before the stack is cut back, since that removes the result.
    const bool run = lua_toboolean(L, first) != 0;
    lua_settop(L, top);
    return run;
}

bool lua_may_hook_scripts() { return g_hook_runtime.state != nullptr && !g_hook_runtime.script_hooks.empty(); }

bool lua_call_script_hook(const script::StatementBlock& block, int32_t& param_count, int64_t* params)
{
    const LuaRuntime& runtime = g_hook_runtime;
    lua_State* L = runtime.state;
    if (L == nullptr || runtime.script_hooks.empty())
        return true;
    const auto found = runtime.script_hooks.find(block.name.c_str());
    if (found == runtime.script_hooks.end() || found->second == kNoLuaHook)
        return true;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, found->second);
    for (int32_t i = 0; i < param_count; ++i)
        lua_pushinteger(L, static_cast<int32_t>(params[i]));
    if (bounded_lua_pcall(L, param_count, LUA_MULTRET, 0) != 0) {
        report_lua_error(L, nullptr);
        lua_settop(L, top);
        return true;
    }
    // A boolean first result only decides whether the script runs, and further results are
    // ignored. Anything else means run, with the results as the new parameters: "return 5, 6"
    // starts the script with two parameters, 5 and 6.
    bool run = true;
    const int results = lua_gettop(L) - top;
    const int first = top + 1;
    if (results > 0) {
        if (lua_type(L, first) == LUA_TBOOLEAN) {
            run = lua_toboolean(L, first) != 0;
        } else if (results > script::kMaxOperands) {
            core::log_error_on_screen("too many return values");
        } else {
            // When the hook gives fewer parameters than came in, the rest are zeroed so that no
            // old value stays behind the new count: 1, 2, 3 with the result 9 becomes 9, 0, 0. The
            // array must have room for kMaxOperands entries.
            if (results < param_count) {
                for (int32_t i = results; i < script::kMaxOperands; ++i)
                    params[i] = 0;
            }
            param_count = results;
            for (int i = 0; i < results; ++i) {
                if (lua_type(L, first + i) != LUA_TNUMBER) {
                    core::log_error_on_screen("invalid return value #%i, must be integer", i + 1);
                    break;
                }
                params[i] = static_cast<int64_t>(lua_tonumber(L, first + i));
            }
        }
    }
    lua_settop(L, top);
    return run;
}

}  // namespace zyn::extension
