// The loops of bench/script_operations.cpp in Lua: built once against Lua
// 5.1 and once against LuaJIT (with ZYN_LUAJIT, its compiler switched off
// with jit.off(), so that both run as interpreters). The two libraries
// export the same C symbols and cannot share one executable, so each is a
// helper program of its own that the benchmark starts.
//
//   zyn_bench_lua51_loop <program> <rounds> <result file>
// writes "<seconds> <value>..." to the result file: the time of the loop
// alone, measured here so that starting the process and the state is not
// counted, and the values the program returns, which the benchmark compares
// with the registers its script left.
//
// Each program is the Lua a module programmer would write for the script
// loop of the same name (tests/support/script_loop_shapes.h): registers are
// the table r (register k at r[k + 1]), global variables the table g,
// string registers the table s, locals Lua locals, scripts local functions.
// Under callgrind (valgrind --tool=callgrind --collect-atstart=no) only the
// loop is counted.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

struct Program {
    const char* name;
    const char* source;
};

// The variables every program starts from: what the script machine holds
// when a shape starts (tests/support/script_loop_shapes.h).
#define ZYN_LUA_VARIABLES            \
    "local n = ...\n"                \
    "local r = {0, 0, 0, 0, 0, 0}\n" \
    "local g = {4}\n"                \
    "local s = {'', 'abc', 'abd'}\n"

const Program kPrograms[] = {
    // An add, a compare and a conditional subtract (the sum of the loop
    // values modulo 10,000,019), the sum in a local.
    {"anchor", R"(
local n = ...
local s = 0
for i = 0, n - 1 do
  s = s + i
  if s >= 10000019 then s = s - 10000019 end
end
return s
)"},
    {"conditions", ZYN_LUA_VARIABLES R"(
for i = 0, n - 1 do
  local m = i % 3
  if m == 0 then
    r[2] = r[2] + i
  elseif m == 1 then
    r[2] = r[2] - 1
  else
    r[3] = r[3] + 1
  end
end
return r[2], r[3]
)"},
    {"nested_break", ZYN_LUA_VARIABLES R"(
for i = 0, n - 1 do
  local sum = 0
  for j = 0, 31 do
    sum = sum + j
    if sum >= 100 then break end
    r[2] = r[2] + 1
  end
  r[4] = r[4] + sum
end
return r[2], r[4]
)"},
    {"search_end", ZYN_LUA_VARIABLES R"(
for i = 0, n - 1 do
  local target = i % 29
  local last = 40
  local found = -1
  local j = 0
  while j < last do
    if j == target then
      found = j
      last = 0
    end
    j = j + 1
  end
  r[2] = r[2] + found
end
return r[2]
)"},
    {"calls", ZYN_LUA_VARIABLES R"(
local function pick(a, b)
  if a > g[1] then
    r[1] = a
  else
    r[1] = a + b
  end
end
for i = 0, n - 1 do
  local m = i % 7
  pick(m, 3)
  r[2] = r[2] + r[1]
end
return r[1], r[2]
)"},
    {"or_chains", ZYN_LUA_VARIABLES R"(
for i = 0, n - 1 do
  local m = i % 7
  if (m == 1 or m == 3 or m == 5) and i ~= 10 then
    r[2] = r[2] + 1
  elseif m < 2 then
    r[3] = r[3] + 1
  end
end
return r[2], r[3]
)"},
    {"positions_strings", ZYN_LUA_VARIABLES R"(
local floor = math.floor
local p = {x = 0, y = 0, z = 0, sx = 1, sy = 0, sz = 0}
for i = 0, n - 1 do
  local m = i % 1000
  p.x = m / 100
  local metres = 250 / 100
  p.x = p.x + p.sx * metres
  p.y = p.y + p.sy * metres
  p.z = p.z + p.sz * metres
  local v = p.x * 100
  local x = floor(v)
  if v - x > 0.5 then x = x + 1 end
  r[2] = r[2] + x
  r[3] = r[3] + #s[2]
  if s[2] == s[3] then r[4] = r[4] + 1 end
end
return r[2], r[3], r[4]
)"},
    {"sample_flow", ZYN_LUA_VARIABLES R"(
local function note(a, b)
  if b == 1 then
    r[2] = r[2] + a
  else
    r[3] = r[3] + b
  end
end
for i = n - 1, 0, -1 do
  local m = i % 4
  if m ~= 0 then note(i, m) end
end
return r[2], r[3]
)"},
};

#undef ZYN_LUA_VARIABLES

const Program* find_program(const char* name)
{
    for (const Program& program : kPrograms) {
        if (std::strcmp(program.name, name) == 0)
            return &program;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <program> <rounds> <result file>\n", argv[0]);
        return 2;
    }
    const Program* program = find_program(argv[1]);
    if (program == nullptr) {
        std::fprintf(stderr, "no program '%s'\n", argv[1]);
        return 2;
    }
    const long long rounds = std::atoll(argv[2]);
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
#ifdef ZYN_LUAJIT
    if (luaL_dostring(state, "jit.off()") != 0) {
        std::fprintf(stderr, "jit.off failed: %s\n", lua_tostring(state, -1));
        return 1;
    }
#endif
    if (luaL_loadstring(state, program->source) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(state, -1));
        return 1;
    }
    lua_pushnumber(state, static_cast<lua_Number>(rounds));
    CALLGRIND_TOGGLE_COLLECT;
    const auto start = std::chrono::steady_clock::now();
    const int status = lua_pcall(state, 1, LUA_MULTRET, 0);
    const auto end = std::chrono::steady_clock::now();
    CALLGRIND_TOGGLE_COLLECT;
    if (status != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(state, -1));
        return 1;
    }

    std::FILE* out = std::fopen(argv[3], "w");
    if (out == nullptr)
        return 1;
    std::fprintf(out, "%.9f", std::chrono::duration<double>(end - start).count());
    for (int i = 1; i <= lua_gettop(state); ++i)
        std::fprintf(out, " %.0f", lua_tonumber(state, i));
    std::fprintf(out, "\n");
    lua_close(state);
    return std::fclose(out) == 0 ? 0 : 1;
}
