// The reference loop of bench/script_operations.cpp in Lua: built once
// against Lua 5.1 and once against LuaJIT (with ZYN_LUAJIT, its compiler
// switched off with jit.off(), so that both run as interpreters). The two
// libraries export the same C symbols and cannot share one executable, so
// each is a helper program of its own that the benchmark starts.
//
//   zyn_bench_lua51_loop <iterations> <result file>
// writes "<seconds> <sum>" to the result file: the time of the loop alone,
// measured here so that starting the process and the state is not counted.

#include <chrono>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// The same round as the script block: an add, a compare and a conditional
// subtract (the sum of the loop values modulo 10,000,019).
const char* const kLoop = R"(
local n = ...
local s = 0
for i = 0, n - 1 do
  s = s + i
  if s >= 10000019 then s = s - 10000019 end
end
return s
)";

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <iterations> <result file>\n", argv[0]);
        return 2;
    }
    const long long iterations = std::atoll(argv[1]);
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
#ifdef ZYN_LUAJIT
    if (luaL_dostring(state, "jit.off()") != 0) {
        std::fprintf(stderr, "jit.off failed: %s\n", lua_tostring(state, -1));
        return 1;
    }
#endif
    if (luaL_loadstring(state, kLoop) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(state, -1));
        return 1;
    }
    lua_pushnumber(state, static_cast<lua_Number>(iterations));
    const auto start = std::chrono::steady_clock::now();
    const int status = lua_pcall(state, 1, 1, 0);
    const auto end = std::chrono::steady_clock::now();
    if (status != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(state, -1));
        return 1;
    }
    const double sum = lua_tonumber(state, -1);
    lua_close(state);

    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr)
        return 1;
    std::fprintf(out, "%.9f %.0f\n", std::chrono::duration<double>(end - start).count(), sum);
    return std::fclose(out) == 0 ? 0 : 1;
}
