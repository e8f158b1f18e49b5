/*
 * Keeps one Lua state for the running module and the steps that build and close it.
 * create_lua_state works out the Lua folder, closes the previous state, opens a new one, reads the
 * module-system tables, prepares libraries and searcher, and then runs main.lua. The pieces share
 * the LuaRuntime that lua_runtime() returns: its `state` is set before main.lua runs, its `active`
 * flag only afterwards. Script code runs through call_lua_chunk, which adds the time and traceback
 * to an error before report_lua_error shows it.
 */
#include "extension/lua/lua_runtime.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

#include <lua.hpp>

#include "core/files/current_module.h"
#include "core/log/log.h"
#include "core/seam.h"
#include "core/text/engine_string.h"
#include "extension/lua/lua_budget.h"
#include "extension/lua/lua_constants.h"
#include "extension/lua/lua_game_table.h"
#include "extension/lua/lua_library_guard.h"
#include "extension/lua/lua_regex_module.h"
#include "extension/lua/lua_sqlite_module.h"
#include "platform/fs/file_system.h"

namespace zyn::extension {

namespace {

// 100-nanosecond units since 1970 from the system clock.
int64_t system_time_100ns()
{
    using namespace std::chrono;
    // One second is 1,000,000,000 ns, which gives 10,000,000 units; the remainder below 100 ns is
    // dropped.
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

std::string backslashed(std::string path)
{
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

// The searcher after the standard ones: the program's own modules, by exact name.
int find_preloaded_module(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    for (const PreloadEntry& entry : lua_runtime().preloads) {
        if (std::string_view(entry.name) == name) {
            lua_pushcfunction(L, entry.opener);
            return 1;
        }
    }
    // With no result pushed, `require` sees nil and goes on to its next searcher or its "not
    // found" error.
    return 0;
}

void install_preload_searcher(lua_State* L)
{
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, find_preloaded_module);
        // The function is on top and the table below it, so -2 is the table in both places. With
        // four loaders present the function goes into slot 5, and the earlier ones keep
        // precedence.
        lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
    }
    lua_pop(L, 2);
}

// main.lua is read as module Lua reads its files: from inside the Lua
// folder once links are followed, and as source text only.
void run_main_lua(lua_State* L)
{
    const std::string& lua_folder = lua_runtime().lua_folder;
    const std::string host_path = platform::resolve_path(lua_folder + "main.lua");
    if (!platform::file_exists(host_path))
        return;
    const std::optional<std::string> confined = platform::confined_path(host_path, lua_folder);
    if (!confined) {
        core::log_error_on_screen("Lua error: %s leads outside the module's Lua folder", host_path.c_str());
        return;
    }
    // On failure the loader leaves its message on the stack, which report_lua_error reads and
    // pops.
    if (luaL_loadfilex(L, confined->c_str(), kSourceTextOnly) != 0) {
        report_lua_error(L, nullptr);
        return;
    }
    call_lua_chunk(L, nullptr);
}

}  // namespace

LuaRuntime::LuaRuntime() : start_time(system_time_100ns())
{
    // The array has no initializer of its own, so without this loop its entries would be
    // indeterminate.
    for (int32_t& hook : operation_hooks)
        hook = kNoLuaHook;
    preloads.push_back({"lsqlite3", &open_sqlite_module});
    preloads.push_back({"regex", &open_regex_module});
}

LuaRuntime::~LuaRuntime()
{
    // Works on its own members instead of calling lua_runtime(), because that static object is the
    // one being destroyed here.
    lua_State* L = state;
    active = false;
    state = nullptr;
    close_bounded_lua_state(L);
}

LuaRuntime& lua_runtime()
{
    // Built on the first call, which also fixes start_time.
    static LuaRuntime runtime;
    return runtime;
}

void report_lua_error(lua_State* L, const char* name)
{
    // Null when the error value is neither a string nor a number, as after error({}).
    const char* text = lua_tostring(L, -1);
    if (text == nullptr)
        text = "";
    if (name != nullptr)
        core::log_error_on_screen("Lua error in %s: %s", name, text);
    else
        core::log_error_on_screen("Lua error: %s", text);
    // Popped last, since `text` points into the Lua string on the stack.
    lua_pop(L, 1);
}

int lua_traceback_handler(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    // Copied before the pop, after which Lua may collect the string.
    const std::string message = text != nullptr ? text : "";
    lua_pop(L, 1);

    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int32_t millis = static_cast<int32_t>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // The fields are not zero-padded: 09:05:03.007 is written as 9:5:3:7.
    lua_pushfstring(L, "%s\n#Time: %d:%d:%d:%d", message.c_str(), local.tm_hour, local.tm_min, local.tm_sec, millis);

    lua_getglobal(L, "debug");
    // If `debug` or its traceback function is absent, the message with the time is returned alone.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    lua_getfield(L, -1, "traceback");
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    lua_insert(L, -2);
    // Level 2 skips this handler, so the traceback starts at the function that raised the error.
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

bool call_lua_chunk(lua_State* L, const char* name)
{
    lua_pushcfunction(L, lua_traceback_handler);
    // The handler must lie below the chunk. A chunk at index 5 moves to 6 and the handler takes 5,
    // which is lua_gettop - 1. The absolute index stays valid after the call has consumed the
    // chunk.
    lua_insert(L, -2);
    const int handler = lua_gettop(L) - 1;
    const bool ok = bounded_lua_pcall(L, 0, 0, handler) == 0;
    if (!ok)
        report_lua_error(L, name);
    lua_remove(L, handler);
    return ok;
}

void create_lua_state()
{
    LuaRuntime& runtime = lua_runtime();
    runtime.module_folder = core::module_selection().module_path.c_str();
    std::string folder = backslashed(runtime.module_folder);
    // Both "mods\native\" and "mods\native" become "mods\native\lua\".
    runtime.lua_folder = folder + (!folder.empty() && folder.back() == '\\' ? "lua\\" : "\\lua\\");

    // Hooks are references into the old state's registry: they go with it.
    close_lua_state();
    for (int32_t& hook : runtime.operation_hooks)
        hook = kNoLuaHook;
    runtime.any_operation_hook = false;
    core::note_seam_change();
    runtime.script_hooks.clear();
    runtime.condition_stack.clear();

    lua_State* L = new_bounded_lua_state();
    // close_lua_state has already cleared the pointer and the flag, so a failure here leaves the
    // runtime without a state.
    if (L == nullptr) {
        core::log_error_on_screen("Lua error: could not create a Lua state");
        return;
    }
    runtime.state = L;
    luaL_openlibs(L);

    // The tables the game table is built from come first; the state itself
    // is made as every further state is, and only the main state runs main.lua.
    const std::string msfiles = runtime.lua_folder + "msfiles\\";
    read_operation_table(msfiles + "header_operations.py");
    read_constant_folder(msfiles);
    read_global_variable_names(runtime.module_folder + "variables.txt");
    prepare_lane_state(L);
    run_main_lua(L);
    // Set even when main.lua is absent or has failed. Until then guard_lua_stack leaves the stack
    // alone, so it cannot empty it under a running main.lua.
    runtime.active = true;
}

void prepare_lane_state(lua_State* L)
{
    install_sandboxed_libraries(L);
    install_preload_searcher(L);
    build_game_table(L);
}

void close_lua_state()
{
    LuaRuntime& runtime = lua_runtime();
    lua_State* L = runtime.state;
    runtime.active = false;
    runtime.state = nullptr;
    close_bounded_lua_state(L);
}

void guard_lua_stack(int32_t limit)
{
    // The stack is emptied entirely, not cut back to the limit: with a limit of 10, eleven values
    // become none.
    const LuaRuntime& runtime = lua_runtime();
    if (runtime.active && runtime.state != nullptr && lua_gettop(runtime.state) > limit)
        lua_settop(runtime.state, 0);
}

}  // namespace zyn::extension
