#include "extension/lua/lua_library_guard.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "extension/lua/lua_budget.h"
#include "extension/lua/lua_sandbox_path.h"
#include "extension/lua/lua_string_patterns.h"
#include "platform/fs/file_system.h"

namespace zyn::extension {

const char* const kSandboxRefusal = "Can't access outside ZYN allowed folders";

namespace {

// Replaces argument `index` (a string) by its mapped path; false when refused.
bool map_path_argument(lua_State* L, int index)
{
    const char* path = lua_tostring(L, index);
    const std::optional<std::string> mapped = sandbox_host_path(path);
    if (!mapped)
        return false;
    lua_pushlstring(L, mapped->data(), mapped->size());
    lua_replace(L, index);
    return true;
}

// What a refused open answers, as io.open answers a file it cannot open.
int push_refusal(lua_State* L, int index)
{
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", lua_tostring(L, index), kSandboxRefusal);
    lua_pushinteger(L, EACCES);
    return 3;
}

// Calls the original (upvalue 1) with every argument, all results.
int call_original(lua_State* L)
{
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, count, LUA_MULTRET);
    return lua_gettop(L);
}

// Whether an error text names a place ("<chunk>:<line>: ") on its first line.
bool names_a_place(std::string_view text)
{
    const size_t line_end = std::min(text.find('\n'), text.size());
    for (size_t colon = text.find(':'); colon < line_end; colon = text.find(':', colon + 1)) {
        size_t digits = colon + 1;
        while (digits < line_end && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        if (digits > colon + 1 && digits < line_end && text[digits] == ':')
            return true;
    }
    return false;
}

// A library function called from this wrapper names this wrapper where it
// would name the script: no line ("module 'x' not found") and no function
// name ("bad argument #1 to '?'"). Gives both back to the error on top.
void name_the_caller(lua_State* L)
{
    std::string text = lua_tostring(L, -1);
    static constexpr std::string_view kUnnamed = "to '?'";
    const char* name = lua_tostring(L, lua_upvalueindex(2));
    const size_t unnamed = text.find(kUnnamed);
    if (name != nullptr && text.rfind("bad argument #", 0) == 0 && unnamed != std::string::npos)
        text.replace(unnamed, kUnnamed.size(), std::string("to '") + name + "'");
    if (!names_a_place(text)) {
        luaL_where(L, 1);
        text.insert(0, lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_pushlstring(L, text.data(), text.size());
}

// A library function that calls back into Lua from C (a sort's comparison,
// a module loader, a coroutine's body): the call counts one level of nesting
// through C while it runs. Its error is raised again as it was, but for the
// caller's place and name that calling it from here took away.
int call_original_nested(lua_State* L)
{
    CallThroughC nested(L);
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    if (lua_pcall(L, count, LUA_MULTRET, 0) == 0)
        return lua_gettop(L);
    if (lua_type(L, -1) == LUA_TSTRING)
        name_the_caller(L);
    return lua_error(L);
}

// coroutine.wrap: the function it gives resumes the coroutine from C too.
int wrap_coroutine_nested(lua_State* L)
{
    call_original(L);
    lua_pushnil(L);
    lua_pushcclosure(L, call_original_nested, 2);
    return 1;
}

// io.open, os.remove: a refused path answers nil and the reason.
int open_mapped_or_refuse(lua_State* L)
{
    luaL_checkstring(L, 1);
    if (!map_path_argument(L, 1))
        return push_refusal(L, 1);
    return call_original(L);
}

// io.lines, io.input, io.output: a string names a file; anything else
// (a handle, nothing) passes unchanged. A refused path raises, as these do
// for a file they cannot open.
int open_mapped_or_raise(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TSTRING && !map_path_argument(L, 1))
        return luaL_error(L, "%s: %s", lua_tostring(L, 1), kSandboxRefusal);
    return call_original(L);
}

int rename_mapped(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    if (!map_path_argument(L, 1))
        return push_refusal(L, 1);
    if (!map_path_argument(L, 2))
        return push_refusal(L, 2);
    return call_original(L);
}

// Module code is loaded from source text only (kSourceTextOnly). The
// library's own mode check decides (it also refuses bytecode behind a "#"
// line or a BOM), so every loader passes "t", whatever the script asked for.
// Here load(chunk, name, mode, env) and loadstring(text, name), which is the
// same function in LuaJIT: the mode argument becomes "t".
int load_source_only(lua_State* L)
{
    CallThroughC nested(L);  // a reader function is called from C
    if (lua_gettop(L) < 3)
        lua_settop(L, 3);
    lua_pushstring(L, kSourceTextOnly);
    lua_replace(L, 3);
    return call_original(L);
}

// loadfile(path, mode, env): the chunk, or nil and the message; a refused
// path answers nil and the reason. Reading the standard input (no name) is
// not offered.
int loadfile_source_only(lua_State* L)
{
    luaL_checkstring(L, 1);
    lua_settop(L, 3);
    if (!map_path_argument(L, 1))
        return push_refusal(L, 1);
    if (luaL_loadfilex(L, lua_tostring(L, 1), kSourceTextOnly) != 0) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (lua_istable(L, 3)) {
        lua_pushvalue(L, 3);
        lua_setfenv(L, -2);
    }
    return 1;
}

// dofile(path): runs the chunk and gives its results; every failure raises.
int dofile_source_only(lua_State* L)
{
    CallThroughC nested(L);
    const char* path = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    const std::optional<std::string> mapped = sandbox_host_path(path);
    if (!mapped)
        return luaL_error(L, "%s: %s", path, kSandboxRefusal);
    if (luaL_loadfilex(L, mapped->c_str(), kSourceTextOnly) != 0)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// The original becomes the wrapper's first upvalue; with `named`, the
// field's name its second (call_original_nested names the function in errors).
void wrap_field(lua_State* L, const char* table, const char* name, lua_CFunction wrapper, bool named = false)
{
    lua_getglobal(L, table);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, name);
    if (lua_isfunction(L, -1)) {
        if (named)
            lua_pushstring(L, name);
        lua_pushcclosure(L, wrapper, named ? 2 : 1);
        lua_setfield(L, -2, name);
    } else
        lua_pop(L, 1);
    lua_pop(L, 1);
}

void wrap_global(lua_State* L, const char* name, lua_CFunction wrapper)
{
    lua_getglobal(L, name);
    if (lua_isfunction(L, -1)) {
        lua_pushcclosure(L, wrapper, 1);
        lua_setglobal(L, name);
    } else
        lua_pop(L, 1);
}

void remove_field(lua_State* L, const char* table, const char* name)
{
    lua_getglobal(L, table);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

// require's Lua searcher: the templates of package.path, each through the
// sandbox; a refused or missing file is one line of the "not found" message.
int search_lua_file(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    std::string file_name(name);
    for (char& c : file_name) {
        if (c == '.')
            c = '\\';
    }
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "path");
    const char* path_list = lua_tostring(L, -1);
    const std::string templates = path_list != nullptr ? path_list : "";
    lua_pop(L, 2);

    std::string tried;
    size_t start = 0;
    while (start <= templates.size()) {
        size_t end = templates.find(';', start);
        if (end == std::string::npos)
            end = templates.size();
        std::string candidate = templates.substr(start, end - start);
        start = end + 1;
        if (candidate.empty())
            continue;
        for (size_t at = candidate.find('?'); at != std::string::npos; at = candidate.find('?', at + file_name.size()))
            candidate.replace(at, 1, file_name);
        const std::optional<std::string> mapped = sandbox_host_path(candidate);
        if (mapped && platform::file_exists(*mapped)) {
            if (luaL_loadfilex(L, mapped->c_str(), kSourceTextOnly) != 0)
                return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, candidate.c_str(),
                                  lua_tostring(L, -1));
            return 1;
        }
        tried += "\n\tno file '" + candidate + "'";
    }
    lua_pushlstring(L, tried.data(), tried.size());
    return 1;
}

// package: no loadlib, no C searchers or C path, no preloads of the
// library's own (ffi, jit.*); the searchers are the preload table and the
// sandboxed Lua searcher, and module files are looked for in the Lua folder.
void restrict_package(lua_State* L)
{
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushnil(L);
    lua_setfield(L, -2, "loadlib");
    lua_pushnil(L);
    lua_setfield(L, -2, "searchpath");  // it opens any path to see whether a file is there
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_pushliteral(L, ".\\?.lua;.\\?\\init.lua");
    lua_setfield(L, -2, "path");
    lua_newtable(L);
    lua_setfield(L, -2, "preload");

    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);  // the preload searcher
        lua_newtable(L);
        lua_insert(L, -2);
        lua_rawseti(L, -2, 1);
        lua_pushcfunction(L, search_lua_file);
        lua_rawseti(L, -2, 2);
        lua_setfield(L, -3, "loaders");
    }
    lua_pop(L, 1);

    lua_getfield(L, -1, "loaded");
    if (lua_istable(L, -1)) {
        for (const char* name : {"ffi", "jit.util", "jit.profile"}) {
            lua_pushnil(L);
            lua_setfield(L, -2, name);
        }
    }
    lua_pop(L, 2);
}

// debug: only traceback, which error reports need.
void restrict_debug(lua_State* L)
{
    lua_getglobal(L, "debug");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "traceback");
    lua_newtable(L);
    lua_insert(L, -2);
    lua_setfield(L, -2, "traceback");
    lua_pushvalue(L, -1);
    lua_setglobal(L, "debug");
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaded");
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, -3);
            lua_setfield(L, -2, "debug");
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 3);
}

// jit: the compiler stays off, since compiled loops never reach the count
// hook that bounds a call's time (lua_budget.h); "on" would turn it back on.
// "attach" would run Lua at the VM's own events, where no hook runs.
void restrict_jit(lua_State* L)
{
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    for (const char* name : {"on", "attach"})
        remove_field(L, "jit", name);
}

// File handles: their metatable doubled as their method table, so a script
// reached it through getmetatable or a handle's "__index" and could set its
// own "__gc". Finalizers run with every hook off, out of the time budget's
// reach. The handles now index a plain copy of the methods, and the
// metatable is locked.
void lock_file_metatable(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_FILEHANDLE);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const int metatable = lua_gettop(L);
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, metatable) != 0) {
        const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : nullptr;
        if (key != nullptr && !(key[0] == '_' && key[1] == '_')) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -4);
        } else
            lua_pop(L, 1);
    }
    lua_setfield(L, metatable, "__index");
    lock_metatable(L, metatable);
    lua_pop(L, 1);
}

}  // namespace

void lock_metatable(lua_State* L, int index)
{
    lua_pushstring(L, kLockedMetatable);
    lua_setfield(L, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index, "__metatable");
}

void install_sandboxed_libraries(lua_State* L)
{
    for (const char* name : {"execute", "exit", "tmpname"})
        remove_field(L, "os", name);
    remove_field(L, "io", "popen");
    remove_field(L, "_G", "ffi");
    // A userdata with a metatable of the script's own, whose "__gc" would run
    // outside the time budget.
    remove_field(L, "_G", "newproxy");

    wrap_field(L, "io", "open", open_mapped_or_refuse);
    wrap_field(L, "io", "lines", open_mapped_or_raise);
    wrap_field(L, "io", "input", open_mapped_or_raise);
    wrap_field(L, "io", "output", open_mapped_or_raise);
    wrap_field(L, "os", "remove", open_mapped_or_refuse);
    wrap_field(L, "os", "rename", rename_mapped);
    wrap_global(L, "loadstring", load_source_only);
    wrap_global(L, "load", load_source_only);
    lua_register(L, "loadfile", loadfile_source_only);
    wrap_field(L, "_G", "require", call_original_nested, true);
    for (const char* name : {"sort", "foreach", "foreachi"})
        wrap_field(L, "table", name, call_original_nested, true);
    install_bounded_string_patterns(L);
    wrap_field(L, "coroutine", "resume", call_original_nested, true);
    wrap_field(L, "coroutine", "wrap", wrap_coroutine_nested);
    lua_register(L, "dofile", dofile_source_only);

    restrict_package(L);
    restrict_debug(L);
    restrict_jit(L);
    lock_file_metatable(L);
}

}  // namespace zyn::extension
