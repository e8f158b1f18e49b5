#pragma once
// The standard libraries as module Lua sees them. Module Lua is outside
// input, so the state keeps only what cannot reach past the module's
// folders or its budget (lua_budget.h): no programs (os.execute, io.popen), no
// native code (package.loadlib, the C searchers, ffi), no debug library but
// its traceback, no bytecode chunks from any loader, no JIT compiler, no
// finalizers of the script's own, and every function that opens a file by
// name goes through the sandbox path rule (lua_sandbox_path.h). Functions
// that call back into Lua from C count their nesting (lua_budget.h), and the
// pattern functions count their steps (lua_string_patterns.h).

struct lua_State;

namespace zyn::extension {

// After luaL_openlibs: removes and wraps as above. The wrapped originals live
// only as upvalues of the wrappers, out of reach without the debug library.
void install_sandboxed_libraries(lua_State* L);

// The message a refused path gives: "<path>: Can't access outside ZYN allowed folders".
extern const char* const kSandboxRefusal;

// Sets "__metatable" on the metatable at `index`, so getmetatable gives a
// text instead of the table. Every metatable of a userdata that Lua can hold
// is locked and keeps its methods in a table of their own: a script that
// reached one could make its own function the "__gc", which runs outside the
// time budget.
void lock_metatable(lua_State* L, int index);
constexpr const char* kLockedMetatable = "locked";

// The mode every loader passes: source text only. LuaJIT does not verify
// bytecode, and a crafted chunk can corrupt memory.
constexpr const char* kSourceTextOnly = "t";

}  // namespace zyn::extension
