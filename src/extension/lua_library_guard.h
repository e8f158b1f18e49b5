#pragma once
// The standard libraries as module Lua sees them. Module Lua is outside
// input, so the state keeps only what cannot reach past the module's
// folders: no programs (os.execute, io.popen), no native code (package.loadlib,
// the C searchers, ffi), no debug library but its traceback, no bytecode
// chunks, and every function that opens a file by name goes through the
// sandbox path rule (lua_sandbox_path.h).

struct lua_State;

// After luaL_openlibs: removes and wraps as above. The wrapped originals live
// only as upvalues of the wrappers, out of reach without the debug library.
void install_sandboxed_libraries(lua_State* L);

// The message a refused path gives: "<path>: Can't access outside ZYN allowed folders".
extern const char* const kSandboxRefusal;
