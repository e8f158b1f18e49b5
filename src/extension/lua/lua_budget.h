#pragma once
// Bounds on what module Lua may take: each call from the engine into Lua
// gets a time budget ([General] iLuaTimeBudgetMs) and the state a memory
// limit ([General] iLuaMemoryLimitMB). A script over either is stopped with a
// Lua error that names it ("<chunk>:<line>: stopped: ..."), which the caller
// reports like any other Lua error; the engine and the state go on.
//
// Calls that pass through C (an engine function Lua calls, a library
// function that calls back into Lua, a coroutine resume, the engine's own
// call into Lua) each take C stack that the Lua stack limit does not see:
// their nesting is bounded, so a script that recurses through them fails
// with a Lua error instead of overflowing the C stack.
//
// Time is counted by an instruction-count hook, which runs only in the
// interpreter: the state's JIT compiler is off (lua_library_guard.cpp), so no
// compiled loop escapes it. Long work in C on a script's behalf (pattern
// matching, an SQLite statement) looks at the same deadline itself. Memory is
// counted by the state's own allocator.

struct lua_State;

namespace zyn::extension {

struct LuaBudget;

// A state on the limited allocator with the count hook set, or null when it
// cannot be made. Close it with close_bounded_lua_state.
lua_State* new_bounded_lua_state();
void close_bounded_lua_state(lua_State* L);

// lua_pcall under the budget (same arguments and results; `handler` is 0 or
// an absolute index below the function). The outermost call starts the clock; calls nested in
// it (a hook run by an operation that Lua ran) share its deadline. On a state
// not made by new_bounded_lua_state it is a plain lua_pcall.
int bounded_lua_pcall(lua_State* L, int nargs, int nresults, int handler);

// How deep calls through C may nest: far below what the main thread's stack
// holds even for the engine's own calls, and far above what scripts need.
constexpr int kMaxNestedCallsThroughC = 200;

// Counts one call through C for as long as it lives (also when a Lua error
// unwinds it). At the bound it raises the Lua error instead, and counts
// nothing. No-op on a state not made by new_bounded_lua_state.
class CallThroughC {
public:
    explicit CallThroughC(lua_State* L);
    ~CallThroughC();
    CallThroughC(const CallThroughC&) = delete;
    CallThroughC& operator=(const CallThroughC&) = delete;

private:
    struct LuaBudget* m_budget;
};

// Whether the last outermost call that bounded_lua_pcall made (the one that
// started the clock) was stopped by its time budget.
bool lua_call_ran_over_time(lua_State* L);

// The state's budget, for work that runs outside the interpreter on Lua's
// behalf and must stop with it (an SQLite statement); null for a state not
// made by new_bounded_lua_state. It lives as long as the state.
LuaBudget* lua_budget(lua_State* L);
// Whether the running call has used up its time; once it has, the script
// stops at its next instruction.
bool lua_time_budget_spent(LuaBudget* budget);
// Stops the script for its time, from C work done on its behalf: raises the
// budget's Lua error, naming the innermost Lua function that runs.
int raise_over_time_budget(lua_State* L);

}  // namespace zyn::extension
