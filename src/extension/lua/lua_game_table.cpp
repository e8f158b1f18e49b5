/*
 * Builds the "game" table and the global functions through which module Lua reaches the engine,
 * and converts vectors and positions between Lua tables and engine structs. Each function is
 * registered inside a closure that counts nesting through C before the real one runs; the built-in
 * chunk runs last, when the table is already filled. Registers, global variables and operation
 * names live in the script context and lua_runtime(), not here. A position is a table {o, rot =
 * {s, f, u}} whose four vectors each have x, y and z.
 */
#include "extension/lua/lua_game_table.h"

#include <cmath>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "core/math/position.h"
#include "core/os_helpers.h"
#include "extension/lua/lua_budget.h"
#include "extension/lua/lua_constants.h"
#include "extension/lua/lua_runtime.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_context.h"

namespace zyn::extension {

namespace {

constexpr int32_t kLuaGlobalsResource = 105;

// Entry n names bit n of a kinds mask in check_lua_args' message, so the order must follow the
// kArg flags.
constexpr const char* kArgKindNames[] = {
    "LUA_TNIL",   "LUA_TBOOLEAN",  "LUA_TLIGHTUSERDATA", "LUA_TNUMBER", "LUA_TSTRING",
    "LUA_TTABLE", "LUA_TFUNCTION", "LUA_TUSERDATA",      "LUA_TTHREAD", "LUA_ZYN_POS",
};

// True when the value fits at least one kind in the mask. Numbers and strings follow Lua's
// conversions: "12" passes as a number and 12 as a string. Light userdata also passes as userdata,
// but booleans, tables and functions must match exactly.
bool accepts(lua_State* L, int index, int32_t kinds)
{
    const int type = lua_type(L, index);
    return ((kinds & kArgNil) && type == LUA_TNIL) || ((kinds & kArgBoolean) && type == LUA_TBOOLEAN) ||
           ((kinds & kArgLightUserdata) && type == LUA_TLIGHTUSERDATA) ||
           ((kinds & kArgNumber) && lua_isnumber(L, index)) || ((kinds & kArgString) && lua_isstring(L, index)) ||
           ((kinds & kArgTable) && type == LUA_TTABLE) || ((kinds & kArgFunction) && type == LUA_TFUNCTION) ||
           ((kinds & kArgUserdata) && lua_isuserdata(L, index)) || ((kinds & kArgThread) && type == LUA_TTHREAD) ||
           ((kinds & kArgPosition) && is_position(L, index));
}

// Register operands name registers 0..127.
bool is_register_number(lua_Number n) { return n >= 0 && n < script::kRegisterCount; }

// An unknown name raises a Lua error rather than answering nil, as in execOperation.
int get_operation_flags(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgString};
    check_lua_args(L, 1, 1, kKinds);
    const char* name = lua_tostring(L, 1);
    const auto& operations = lua_runtime().operations;
    const auto found = operations.find(name);
    if (found == operations.end())
        return luaL_error(L, "undefined module system operation: '%s'", name);
    lua_pushinteger(L, found->second->flags);
    return 1;
}

// Argument 1 picks the bank (0 numbers, 1 strings, 2 positions) and argument 2 the register.
int get_register(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgNumber, kArgNumber};
    check_lua_args(L, 2, 2, kKinds);
    const lua_Number index = lua_tonumber(L, 2);
    if (!is_register_number(index))
        return luaL_error(L, "index out of range");
    // The range was tested on the Lua number, before this cast, so a huge value or NaN never
    // reaches it. A fraction is dropped: 127.5 passes and reads register 127.
    const int32_t i = static_cast<int32_t>(index);
    script::ScriptContext& context = script::script_context();
    switch (lua_tointeger(L, 1)) {
    case 0:
        // Registers are 64 bits wide, but Lua gets the value cut to 32.
        lua_pushinteger(L, static_cast<int32_t>(context.registers[i]));
        break;
    case 1:
        lua_pushstring(L, context.string_registers[i].c_str());
        break;
    case 2:
        push_position(L, context.position_registers[i]);
        break;
    default:
        break;  // nothing pushed: the call answers its second argument
    }
    return 1;
}

// Takes the same bank and index as get_register, with the value third. The value's type depends on
// the bank, so it is checked in each case and not through check_lua_args.
int set_register(lua_State* L)
{
    if (lua_gettop(L) != 3)
        return luaL_error(L, "invalid arg count");
    if (!lua_isnumber(L, 1) || !lua_isnumber(L, 2))
        return luaL_error(L, "arg is not number");
    const lua_Number index = lua_tonumber(L, 2);
    if (!is_register_number(index))
        return luaL_error(L, "index out of range");
    const int32_t i = static_cast<int32_t>(index);
    script::ScriptContext& context = script::script_context();
    switch (lua_tointeger(L, 1)) {
    case 0:
        if (!lua_isnumber(L, 3))
            return luaL_error(L, "val is not number");
        context.registers[i] = static_cast<int64_t>(lua_tonumber(L, 3));
        break;
    case 1:
        if (!lua_isstring(L, 3))
            return luaL_error(L, "val is not string");
        context.string_registers[i] = core::EngineString(lua_tostring(L, 3));
        break;
    case 2:
        if (!is_position(L, 3))
            return luaL_error(L, "val is not pos");
        // read_position expects a complete position, so the is_position test has to come first.
        read_position(L, 3, context.position_registers[i]);
        break;
    // An unknown bank stores nothing and raises no error.
    default:
        break;
    }
    return 0;
}

// Looks up the variable named by argument 1. An unknown name raises a Lua error and doesn't
// return, so callers use the index without a test; they must have checked that argument 1 is a
// string.
int32_t find_global_variable(lua_State* L)
{
    const char* name = lua_tostring(L, 1);
    const auto& names = lua_runtime().global_variable_names;
    const auto found = names.find(name);
    if (found == names.end())
        return luaL_error(L, "invalid gvar '%s'", name);
    return found->second;
}

int get_global_variable(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgString};
    check_lua_args(L, 1, 1, kKinds);
    const int32_t index = find_global_variable(L);
    lua_pushinteger(L, static_cast<int32_t>(script::script_context().get_global_variable(index)));
    return 1;
}

// The name is resolved first; an index that set_global_variable refuses gives the same message as
// an unknown name.
int set_global_variable_from_lua(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgString, kArgNumber};
    check_lua_args(L, 2, 2, kKinds);
    const int32_t index = find_global_variable(L);
    if (!script::set_global_variable(index, static_cast<int64_t>(lua_tonumber(L, 2))))
        return luaL_error(L, "invalid gvar '%s'", lua_tostring(L, 1));
    return 0;
}

// Linear search by exact, case-sensitive name; the first match wins. Unlike an unknown global
// variable, an unknown script answers nil, so Lua can test for its presence.
int get_script_number(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgString};
    check_lua_args(L, 1, 1, kKinds);
    const char* name = lua_tostring(L, 1);
    for (int32_t id = 0; id < script::script_count(); ++id) {
        if (std::strcmp(script::get_script(id).name.c_str(), name) == 0) {
            lua_pushinteger(L, id);
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}

// Marks only the innermost entry of the condition stack as failed, leaving outer ones alone. It
// doesn't stop the Lua function that calls it, and does nothing when the stack is empty.
int fail_condition(lua_State* L)
{
    std::vector<bool>& stack = lua_runtime().condition_stack;
    if (!stack.empty())
        stack.back() = false;
    return 0;
}

struct LuaFunctionEntry {
    const char* name;
    lua_CFunction function;
};

// The iterators answer to their names with and without the final "t".
constexpr LuaFunctionEntry kGameFunctions[] = {
    {"execOperation", lua_exec_operation},
    {"getOperationFlags", get_operation_flags},
    {"getReg", get_register},
    {"setReg", set_register},
    {"getGvar", get_global_variable},
    {"setGvar", set_global_variable_from_lua},
    {"getScriptNo", get_script_number},
    {"getCurTemplateNo", lua_get_current_template_no},
    {"getCurTemplateId", lua_get_current_template_id},
    {"getNumTemplates", lua_get_template_count},
    {"getTemplateId", lua_get_template_id},
    {"addTrigger", lua_add_template_trigger},
    {"removeTrigger", lua_remove_template_trigger},
    {"getNumTriggers", lua_get_template_trigger_count},
    {"addItemTrigger", lua_add_item_trigger},
    {"removeItemTrigger", lua_remove_item_trigger},
    {"getNumItemTriggers", lua_get_item_trigger_count},
    {"addScenePropTrigger", lua_add_scene_prop_trigger},
    {"removeScenePropTrigger", lua_remove_scene_prop_trigger},
    {"getNumScenePropTriggers", lua_get_scene_prop_trigger_count},
    {"addPrsnt", lua_add_presentation},
    {"removePrsnt", lua_remove_presentation},
    {"addPsys", lua_add_particle_system},
    {"removePsys", lua_remove_particle_system},
    {"getMeshId", lua_get_mesh_id},
    {"getNumMeshes", lua_get_mesh_count},
    {"hookOperation", lua_hook_operation},
    {"unhookOperation", lua_unhook_operation},
    {"hookScript", lua_hook_script},
    {"fail", fail_condition},
    {"partiesIt", lua_parties_iterator},
    {"partiesI", lua_parties_iterator},
    {"agentsIt", lua_agents_iterator},
    {"agentsI", lua_agents_iterator},
    {"propInstIt", lua_prop_instances_iterator},
    {"propInstI", lua_prop_instances_iterator},
    {"playersIt", lua_players_iterator},
    {"playersI", lua_players_iterator},
};

constexpr LuaFunctionEntry kGlobalFunctions[] = {
    {"lsdir", lua_list_folder},      {"mkdir", lua_make_folder},      {"rmdir", lua_remove_folder},
    {"printStack", lua_print_stack}, {"_print", lua_print_on_screen}, {"_log", lua_log_line},
    {"getTime", lua_get_time},
};

// Reads the named field, or the array slot `position` when that field is nil, so {x=1, y=2, z=3}
// and {1, 2, 3} read alike. A value that is no number reads as 0. `index` must not be relative to
// the top, because the lookup pushes a value before the second read.
double field_number(lua_State* L, int index, const char* name, int position)
{
    lua_getfield(L, index, name);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_rawgeti(L, index, position);
    }
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

// A table whose named fields x, y and z are numbers.
bool is_vector_table(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return false;
    for (const char* name : {"x", "y", "z"}) {
        lua_getfield(L, index, name);
        const bool number = lua_type(L, -1) == LUA_TNUMBER;
        lua_pop(L, 1);
        if (!number)
            return false;
    }
    return true;
}

// Gives the table on top of the stack the metatable found at `path`. If no table is there, the
// value found is popped and the object stays plain; either way the object is on top again.
void set_metatable_from_path(lua_State* L, const char* path)
{
    find_global_path(L, path);
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
}

void push_vector4(lua_State* L, const core::Vec4& v) { push_vector(L, core::Vec3{v.x, v.y, v.z}); }

// Copies one vector field of the table at `index` into x, y and z, and leaves the row's w as it
// was. A field that is no table gives zeros.
void read_row(lua_State* L, int index, const char* name, core::Vec4& row)
{
    lua_getfield(L, index, name);
    const core::Vec3 v = read_vector(L, lua_gettop(L));
    lua_pop(L, 1);
    row.x = v.x;
    row.y = v.y;
    row.z = v.z;
}

}  // namespace

// A negative index counts back from the end: with count 4, -4 to 3 pass and 4 fails. With count 0
// nothing passes. Taking a double lets callers test before casting, and NaN fails too.
bool is_removable_index(double index, int32_t count) { return index >= -count && index < count; }

// Checks the argument count, then each argument given against its mask; optional ones left out
// aren't checked. `kinds` needs an entry for each argument up to `max`. Returns the count, or
// raises a Lua error.
int check_lua_args(lua_State* L, int min, int max, const int32_t* kinds)
{
    const int n = lua_gettop(L);
    if (n < min || n > max)
        return luaL_error(L, "invalid arg count: %d - min is %d, max is %d", n, min, max);
    for (int i = 1; i <= n && i <= max; ++i) {
        const int32_t kind = kinds[i - 1];
        if (accepts(L, i, kind))
            continue;
        std::string names;
        for (int32_t bit = 0; bit < 10; ++bit) {
            if (kind & (1 << bit)) {
                names += '|';
                names += kArgKindNames[bit];
            }
        }
        // Each name was added with a '|' before it, so the first one is dropped:
        // "|LUA_TNUMBER|LUA_TSTRING" becomes "LUA_TNUMBER|LUA_TSTRING".
        if (!names.empty())
            names.erase(0, 1);
        return luaL_error(L, "arg %d must have type %s but is %s", i, names.c_str(), luaL_typename(L, i));
    }
    return n;
}

// Pushes exactly one value, the one at the dotted path, or nil when a step before the last isn't a
// table. For "vector3.mt" it reads "vector3" from the globals, then "mt" from that.
void find_global_path(lua_State* L, const char* path)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    const std::string text(path);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string::npos)
            end = text.size();
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        // Raw: positions are pushed by script operations too, outside any
        // call into Lua; a metatable of the script's would run its Lua there,
        // unprotected and out of the time budget's reach.
        const std::string name = text.substr(start, end - start);
        lua_pushlstring(L, name.data(), name.size());
        lua_rawget(L, -2);
        // Drops the parent table, so that only the value just read stays on the stack for the next
        // step.
        lua_remove(L, -2);
        // After the last name this is size + 1, which ends the loop.
        start = end + 1;
    }
}

void push_vector(lua_State* L, const core::Vec3& v)
{
    lua_createtable(L, 0, 3);
    lua_pushnumber(L, v.x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, v.y);
    lua_setfield(L, -2, "y");
    lua_pushnumber(L, v.z);
    lua_setfield(L, -2, "z");
    set_metatable_from_path(L, "vector3.mt");
}

// Builds the outer table, then "rot" above it. Each setfield pops the value just built, so a
// metatable must be set while its table is still on top: the rotation's before it is stored in
// "rot", the position's at the very end.
void push_position(lua_State* L, const core::Position& pos)
{
    lua_createtable(L, 0, 2);
    lua_createtable(L, 0, 3);
    push_vector4(L, pos.s);
    lua_setfield(L, -2, "s");
    push_vector4(L, pos.f);
    lua_setfield(L, -2, "f");
    push_vector4(L, pos.u);
    lua_setfield(L, -2, "u");
    set_metatable_from_path(L, "game.rotation.mt");
    lua_setfield(L, -2, "rot");
    push_vector4(L, pos.origin);
    lua_setfield(L, -2, "o");
    set_metatable_from_path(L, "game.pos.mt");
}

// Checks the shape, not the metatable, so a hand-written table passes too. x, y and z must be
// named fields holding real numbers: {1, 2, 3} or numeric strings fail here, though read_vector
// would take them.
bool is_position(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return false;
    // Makes a relative index absolute, since the pushes below would shift it: with 5 values on the
    // stack, -1 becomes 5. Pseudo-indices such as LUA_GLOBALSINDEX are left as they are.
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    lua_getfield(L, index, "o");
    bool ok = is_vector_table(L, -1);
    lua_pop(L, 1);
    if (!ok)
        return false;
    lua_getfield(L, index, "rot");
    const int rot = lua_gettop(L);
    ok = lua_istable(L, rot);
    for (const char* row : {"s", "f", "u"}) {
        if (!ok)
            break;
        lua_getfield(L, rot, row);
        ok = is_vector_table(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return ok;
}

// Lenient counterpart of push_vector: a value that is no table gives a zero vector, and missing
// parts read as 0.
core::Vec3 read_vector(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return core::Vec3{};
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    return core::Vec3{static_cast<float>(field_number(L, index, "x", 1)),
                      static_cast<float>(field_number(L, index, "y", 2)),
                      static_cast<float>(field_number(L, index, "z", 3))};
}

// Needs a table that is_position accepts; a "rot" that is nil would make the row lookups raise a
// Lua error. The w of each row keeps its old value.
void read_position(lua_State* L, int index, core::Position& pos)
{
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    lua_getfield(L, index, "rot");
    const int rot = lua_gettop(L);
    read_row(L, rot, "s", pos.s);
    read_row(L, rot, "f", pos.f);
    read_row(L, rot, "u", pos.u);
    lua_pop(L, 1);
    read_row(L, index, "o", pos.origin);
}

namespace {

// Every engine function counts one level of nesting through C while it runs:
// it may call back into Lua (an operation that runs a hooked script, a
// metamethod of a table it reads), and that Lua may call it again.
int call_engine_function(lua_State* L)
{
    // The real function travels as the closure's only upvalue, put there by push_engine_function.
    // It sees the caller's arguments unchanged, as an upvalue takes no stack slot.
    const auto function = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
    CallThroughC nested(L);
    return function(L);
}

void push_engine_function(lua_State* L, lua_CFunction function)
{
    lua_pushlightuserdata(L, reinterpret_cast<void*>(function));
    lua_pushcclosure(L, call_engine_function, 1);
}

}  // namespace

// Fills the table completely before it becomes the global "game", then sets the plain globals. The
// stack is back at its starting height before the chunk is loaded.
void build_game_table(lua_State* L)
{
    lua_newtable(L);
    for (const LuaFunctionEntry& entry : kGameFunctions) {
        push_engine_function(L, entry.function);
        lua_setfield(L, -2, entry.name);
    }
    push_const_table(L);
    lua_setfield(L, -2, "const");
    lua_setglobal(L, "game");
    for (const LuaFunctionEntry& entry : kGlobalFunctions) {
        push_engine_function(L, entry.function);
        lua_setglobal(L, entry.name);
    }

    // Loaded after all the registrations, so the chunk can use them as it runs. If it doesn't
    // compile, the error is reported and the functions set above stay available.
    const std::string chunk = core::load_resource_text(kLuaGlobalsResource);
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "LuaGlobals") != 0) {
        report_lua_error(L, "LuaGlobals");
        return;
    }
    call_lua_chunk(L, "LuaGlobals");
}

}  // namespace zyn::extension
