/*
 * Gives each test a module folder under a temporary home, points the engine's module selection at
 * it and installs the Lua operation and script hosts. No Lua state exists until start_lua, so a
 * test can write its files first. run_lua and eval then use the state held by lua_runtime and
 * leave its stack as high as they found it. TearDown closes that state before it empties the
 * runtime tables and the selection.
 */
#include "lua_fixture.h"

#include <lua.hpp>

#include "core/files/current_module.h"
#include "core/text/engine_string.h"
#include "extension/game_world.h"
#include "extension/lua/lua_host.h"
#include "extension/lua/lua_runtime.h"
#include "script/interpreter/script_host.h"

namespace zyn::extension {

namespace {

void clear_runtime_tables()
{
    LuaRuntime& runtime = lua_runtime();
    runtime.operations.clear();
    runtime.constant_tables.clear();
    runtime.global_variable_names.clear();
    runtime.condition_stack.clear();
    runtime.trigger_code = 0;
}

}  // namespace

void LuaTest::SetUp()
{
    ExtensionTest::SetUp();
    m_module_folder = m_home.path() + "/Modules/LuaTest/";
    write_module_file("module.ini", "");
    core::module_selection().module_path = core::EngineString(m_module_folder.c_str());
    core::module_selection().current_module_name = core::EngineString("LuaTest");
    clear_runtime_tables();
    operations::set_operation_hook(&lua_host());
    script::set_script_host(&game_script_host());
}

void LuaTest::TearDown()
{
    close_lua_state();
    clear_runtime_tables();
    script::set_script_host(nullptr);
    core::module_selection().module_path = core::EngineString();
    core::module_selection().current_module_name = core::EngineString();
    ExtensionTest::TearDown();
}

void LuaTest::write_module_file(const std::string& relative_path, const std::string& text)
{
    m_home.write_file("Modules/LuaTest/" + relative_path, text);
}

void LuaTest::start_lua() { create_lua_state(); }

lua_State* LuaTest::state() const { return lua_runtime().state; }

std::string LuaTest::run_lua(const std::string& code)
{
    lua_State* L = state();
    if (L == nullptr)
        return "no state";
    const int top = lua_gettop(L);
    std::string error;
    // A failed load skips the call, so in both cases the error value is on top. It is copied
    // before the stack is reset, since the text belongs to Lua.
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        const char* text = lua_tostring(L, -1);
        error = text != nullptr ? text : "(error without text)";
    }
    lua_settop(L, top);
    return error;
}

std::vector<std::string> LuaTest::eval(const std::string& expression)
{
    lua_State* L = state();
    std::vector<std::string> results;
    if (L == nullptr)
        return {"no state"};
    const int top = lua_gettop(L);
    // The added "return" lets a comma list give several results.
    if (luaL_loadstring(L, ("return " + expression).c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
        const char* text = lua_tostring(L, -1);
        results.push_back(std::string("error: ") + (text != nullptr ? text : ""));
        lua_settop(L, top);
        return results;
    }
    // Each converted text is popped again, so the upper bound stays at the last result: from an
    // empty stack, three results are i = 1, 2, 3.
    for (int i = top + 1; i <= lua_gettop(L); ++i) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        results.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return results;
}

}  // namespace zyn::extension
