#pragma once
// LuaRuntime: the program's one Lua state and everything kept beside it: the
// module's Lua folder, the preloaded modules, the hooks on operations and
// scripts, the tables read from the module-system files, the condition stack
// of Lua calls from scripts. The main state is used on the main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace zyn::extension {

using LuaOpener = int (*)(lua_State*);

// Opcodes 0..kLuaHookableOpcodes-1 can carry a Lua hook.
constexpr int32_t kLuaHookableOpcodes = 5300;
constexpr int32_t kNoLuaHook = -2;

// One record of header_operations.py; several names may share one.
struct OperationInfo {
    uint32_t value = 0;  // the opcode, possibly with modifier bits
    uint16_t flags = 0;  // kOperationLhs | kOperationCanFail
};
constexpr uint16_t kOperationLhs = 1;
constexpr uint16_t kOperationCanFail = 2;

struct ConstantEntry {
    std::string name;
    double value = 0.0;  // exact for every 32-bit integer and every float the files hold
};
struct ConstantTable {
    std::string name;
    std::vector<ConstantEntry> entries;
};

struct PreloadEntry {
    const char* name;
    LuaOpener opener;
};

struct LuaRuntime {
    LuaRuntime();
    ~LuaRuntime();
    LuaRuntime(const LuaRuntime&) = delete;
    LuaRuntime& operator=(const LuaRuntime&) = delete;

    lua_State* state = nullptr;  // null until the first module load
    std::string lua_folder;      // the module folder with '\' separators, then "lua\"
    std::string module_folder;   // as the module selection gives it, ending in '\'
    bool active = false;         // create_lua_state has finished
    std::vector<PreloadEntry> preloads;

    int32_t operation_hooks[kLuaHookableOpcodes];  // registry references, kNoLuaHook where none
    bool any_operation_hook = false;               // a fast test for the executor's hot path
    std::map<std::string, int32_t> script_hooks;   // "Script [%d] %s" -> registry reference

    std::map<std::string, std::shared_ptr<OperationInfo>> operations;
    std::vector<ConstantTable> constant_tables;
    std::map<std::string, int32_t> global_variable_names;

    std::vector<bool> condition_stack;  // one entry per Lua function a script calls
    int32_t trigger_code = 0;           // the trigger code operations run from Lua see

    int64_t start_time = 0;  // 100-nanosecond units since 1970, when the runtime was built
};

LuaRuntime& lua_runtime();

// Builds a fresh state for the loaded module: Lua folder, sandboxed
// libraries, preloads, the module-system tables, the game table, main.lua.
// Closes the previous state first; hooks of that state are dropped with it.
void create_lua_state();
// Makes a state that already has the standard libraries open like the main
// one: the sandboxed libraries, the program's preloaded modules, the game
// table with its constants, the global functions and the globals layer. The
// operation table and the constants are those the main state read; main.lua
// is not run. The states of a Lua thread library would be made so; no such
// library is part of the program, so "lanes" is not among the preloads.
void prepare_lane_state(lua_State* L);
// Closes the state (exit, tests): the active flag and the pointer are cleared
// before the state is closed, so nothing reaches a closed state.
void close_lua_state();

// Shows "Lua error in <name>: <text>" (or "Lua error: <text>") on screen and
// in the log, and pops the error value.
void report_lua_error(lua_State* L, const char* name);
// Message handler of protected calls: the message with the local time,
// followed by the Lua traceback.
int lua_traceback_handler(lua_State* L);
// Runs the chunk on top of the stack protected, under the traceback handler,
// with no arguments and no results; an error is reported with the name (may
// be null). The chunk is popped either way.
bool call_lua_chunk(lua_State* L, const char* name);

// The application tick's guard: empties a stack that holds more than `limit` values.
void guard_lua_stack(int32_t limit);

}  // namespace zyn::extension
