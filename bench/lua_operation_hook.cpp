// The cost of a Lua hook on an operation: one store_sum statement through the
// base executor with no hook installed, with a hook that lets the built-in
// run (returns nothing), and, as the outside anchor, a bare lua_pcall of the
// same Lua function from C. Each reports operations per second; the hook and
// the anchor count their calls, and the run checks the hook ran every time.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "core/files/current_module.h"
#include "core/text/engine_string.h"
#include "extension/extension_operation_executor.h"
#include "extension/lua/lua_host.h"
#include "extension/lua/lua_runtime.h"
#include "operations/base_operation_executor.h"
#include "operations/extension_operations.h"
#include "operations/operation_hook.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/script_interpreter.h"

namespace {

zyn::script::Statement store_sum_statement()
{
    zyn::script::Statement statement;
    statement.opcode_word = zyn::script::kOpStoreSum;
    statement.operand_count = 3;
    statement.file_operand_count = 3;
    statement.operands[0] = zyn::script::make_operand(zyn::script::kTagRegister, 0);
    statement.operands[1] = 20;
    statement.operands[2] = 22;
    return statement;
}

// Starts the module's state; with hook code, false unless the hook took.
bool start_lua(const char* hook_code)
{
    zyn::core::module_selection().module_path = zyn::core::EngineString("/nonexistent-bench-module/");
    zyn::script::set_operation_executor(&zyn::operations::base_operation_executor());
    zyn::operations::set_extension_operations(&zyn::extension::extension_operation_executor());
    zyn::operations::set_operation_hook(&zyn::extension::lua_host());
    zyn::extension::create_lua_state();
    if (zyn::extension::lua_runtime().state == nullptr)
        return false;
    if (hook_code == nullptr)
        return true;
    return luaL_dostring(zyn::extension::lua_runtime().state, hook_code) == 0 &&
           zyn::extension::lua_host().is_hooked(zyn::script::kOpStoreSum);
}

// Runs the statement; with the hook, checks that it ran once a statement.
void run_statements(benchmark::State& state, bool hooked)
{
    const zyn::script::Statement statement = store_sum_statement();
    int64_t locals[zyn::script::kLocalVariableCount] = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(zyn::script::execute_operation(statement, locals, 0, false));
    state.SetItemsProcessed(state.iterations());
    if (zyn::script::script_context().registers[0] != 42)
        state.SkipWithError("store_sum did not store 42");
    if (hooked) {
        lua_State* L = zyn::extension::lua_runtime().state;
        lua_getglobal(L, "calls");
        if (lua_tointeger(L, -1) != static_cast<lua_Integer>(state.iterations()))
            state.SkipWithError("the hook did not run once a statement");
        lua_pop(L, 1);
    }
    zyn::extension::close_lua_state();
}

void BM_OperationWithoutHook(benchmark::State& state)
{
    if (!start_lua(nullptr)) {
        state.SkipWithError("no Lua state");
        return;
    }
    run_statements(state, false);
}
BENCHMARK(BM_OperationWithoutHook);

void BM_OperationWithHook(benchmark::State& state)
{
    if (!start_lua("calls = 0 game.hookOperation(2120, function(d, a, b) calls = calls + 1 end)")) {
        state.SkipWithError("the hook was not installed");
        zyn::extension::close_lua_state();
        return;
    }
    run_statements(state, true);
}
BENCHMARK(BM_OperationWithHook);

// The anchor: the Lua call alone, as any embedder makes it.
void BM_BareLuaCall(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "calls = 0 function hook(d, a, b) calls = calls + 1 end");
    for (auto _ : state) {
        lua_getglobal(L, "hook");
        lua_pushinteger(L, 0);
        lua_pushinteger(L, 20);
        lua_pushinteger(L, 22);
        benchmark::DoNotOptimize(lua_pcall(L, 3, LUA_MULTRET, 0));
        lua_settop(L, 0);
    }
    state.SetItemsProcessed(state.iterations());
    lua_close(L);
}
BENCHMARK(BM_BareLuaCall);

}  // namespace
