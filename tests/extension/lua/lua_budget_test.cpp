// The time budget of each call into module Lua and the memory limit of its
// state, through the engine's real calls into the state main.lua built.

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "core/files/text_file_reader.h"
#include "core/text/engine_string.h"
#include "extension/lua/lua_budget.h"
#include "extension/lua/lua_events.h"
#include "extension/lua/lua_game_table.h"
#include "extension/lua/lua_hooks.h"
#include "extension/lua/lua_runtime.h"
#include "lua_fixture.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::extension {

namespace {

using Results = std::vector<std::string>;

constexpr int32_t kBudgetMs = 100;
constexpr int32_t kMemoryLimitMb = 32;

constexpr const char* kMainLua =
    "function spin() while true do end end\n"
    // Catches every error, its own and the budget's, and goes on.
    "function stubborn() while true do pcall(spin) end end\n"
    "function spin_in_coroutine() coroutine.wrap(spin)() end\n"
    "function endless_query()\n"
    "  local db = require('lsqlite3').open_memory()\n"
    "  db:exec('WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c')\n"
    "  spun = true\n"
    "end\n"
    "function grow() local t = {} while true do t[#t + 1] = {} end end\n"
    "function big() local s = string.rep('x', 64 * 1024 * 1024) return #s end\n"
    "function careful()\n"
    "  recovered = not pcall(grow)\n"
    "  local t = {} for i = 1, 1000 do t[i] = i end\n"
    "  after = #t\n"
    "end\n"
    "function fine() small = {} for i = 1, 10000 do small[i] = i end end\n"
    "function start_growing() grow() end\n"
    "function call_big() return big() end\n";

class LuaBudgetTest : public LuaTest {
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        config::settings::general.iLuaTimeBudgetMs = kBudgetMs;
        config::settings::general.iLuaMemoryLimitMB = kMemoryLimitMb;
    }

    // Whether a logged or shown line holds the text.
    bool reported(const std::string& text) const
    {
        for (const std::string& line : log_lines()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        for (const std::string& line : screen_lines()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    bool call_function(const char* name)
    {
        context().string_registers[5] = core::EngineString(name);
        return run(script::kOpLuaCallFunction, {5, 0});
    }

    void load_scripts(const std::string& text)
    {
        const std::string path = m_home.write_file("scripts.txt", text);
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(path.c_str()));
        script::read_scripts(reader);
    }

    static std::string time_message() { return "ran over its time budget of " + std::to_string(kBudgetMs) + " ms"; }
    static std::string memory_message()
    {
        return "went over the Lua memory limit of " + std::to_string(kMemoryLimitMb) + " MB";
    }
};

TEST_F(LuaBudgetTest, AnEndlessMainLuaIsStoppedAndTheStartGoesOn)
{
    write_module_file("lua/main.lua", "before = 1\nwhile true do end\n");
    start_lua();
    EXPECT_TRUE(lua_runtime().active);
    EXPECT_TRUE(reported("Lua error: "));
    EXPECT_TRUE(reported("main.lua:2: stopped: the script " + time_message())) << "names the script and its line";
    EXPECT_EQ(eval("before"), Results{"1"});
    // The next call has a budget of its own.
    ASSERT_EQ(run_lua("function game.OnSave() saved = true end"), "");
    lua_on_save();
    EXPECT_EQ(eval("saved"), Results{"true"});
}

// Every way the engine calls into Lua runs under the budget: each call below
// would never return without it.
TEST_F(LuaBudgetTest, EveryCallIntoLuaIsStoppedAtItsBudget)
{
    write_module_file("lua/main.lua", kMainLua);
    // Script 0 stores 5 into reg 3.
    load_scripts("scriptsfile version 1\n1\nscript_0 0\n1\n2133 2 " +
                 std::to_string(script::make_operand(script::kTagRegister, 3)) + " 5\n");
    start_lua();
    ASSERT_FALSE(reported("Lua error")) << log_lines().front();
    const int64_t r0 = script::make_operand(script::kTagRegister, 0);
    struct Case {
        const char* name;
        const char* setup;  // Lua run first
        std::function<void()> call;
    };
    const Case cases[] = {
        {"operation hook", "game.hookOperation(2120, spin)",
         [&] {
             EXPECT_TRUE(run(script::kOpStoreSum, {r0, 20, 22}));
             EXPECT_EQ(context().registers[0], 42) << "the built-in operation ran";
         }},
        {"script hook", "game.hookScript(0, spin)",
         [&] {
             context().registers[3] = 0;
             EXPECT_TRUE(script::run_statement_block(script::get_script(0).block, 0, 0, 0, nullptr, nullptr));
             EXPECT_EQ(context().registers[3], 5) << "the script ran";
         }},
        {"event", "game.OnSave = spin", [] { lua_on_save(); }},
        {"log event", "game.OnQelLogWrite = spin", [] { lua_on_log_write(core::EngineString("a line")); }},
        {"chat event", "game.OnChatMessageReceived = spin",
         [] { lua_on_chat_message_received(true, 1, core::EngineString("hello")); }},
        {"function called by a script", "", [&] { call_function("spin"); }},
        {"Lua trigger", "",
         [&] {
             lua_getglobal(state(), "spin");
             const int reference = luaL_ref(state(), LUA_REGISTRYINDEX);
             run(script::kOpLuaTrigger, {reference, kLuaTriggerBody, 0});
             luaL_unref(state(), LUA_REGISTRYINDEX, reference);
         }},
        {"position read by a script", "",
         [&] {
             ASSERT_EQ(run_lua("looper = setmetatable({}, {__index = function() spin() end})"), "");
             lua_getglobal(state(), "looper");
             run(script::kOpLuaStorePosition, {1, -1});
             lua_settop(state(), 0);
         }},
        {"a script that catches the stop", "", [&] { call_function("stubborn"); }},
        {"a coroutine", "", [&] { call_function("spin_in_coroutine"); }},
        {"an SQLite query", "", [&] { call_function("endless_query"); }},
    };
    for (const Case& c : cases) {
        clear_log();
        ASSERT_EQ(run_lua(c.setup), "") << c.name;
        c.call();
        EXPECT_TRUE(reported("stopped: the script " + time_message())) << c.name;
        EXPECT_EQ(lua_gettop(state()), 0) << c.name;
        EXPECT_EQ(eval("1 + 1"), Results{"2"}) << c.name << ": the state goes on";
        ASSERT_EQ(run_lua("game.unhookOperation(2120) game.hookScript(0, nil) game.OnSave = nil "
                          "game.OnQelLogWrite = nil game.OnChatMessageReceived = nil"),
                  "");
    }
    EXPECT_EQ(eval("spun"), Results{"nil"}) << "the interrupted query did not end normally";
    load_scripts("scriptsfile version 1\n0\n");
}

// A script's metatables cannot make the engine run Lua where no call into Lua
// is made: there it would run out of the budget's reach, and an error would
// end the program.
TEST_F(LuaBudgetTest, EngineLookUpsRunNoMetamethodOfTheScript)
{
    start_lua();
    ASSERT_EQ(run_lua("vector3 = setmetatable({}, {__index = function() error('looked up') end})\n"
                      "game = nil\n"
                      "setmetatable(_G, {__index = function() error('looked up') end})"),
              "");
    lua_settop(state(), 0);
    EXPECT_TRUE(run(script::kOpLuaPushPosition, {2}));
    EXPECT_EQ(lua_gettop(state()), 1);
    EXPECT_TRUE(lua_istable(state(), -1));
    lua_settop(state(), 0);
    lua_on_save();
    lua_on_log_write(core::EngineString("a line"));
    EXPECT_FALSE(reported("looked up"));
}

constexpr const char* kNestingLua =
    "function gsub_chain() local function f(s) return (s:gsub('.', f)) end f('x') end\n"
    "function resume_chain()\n"
    "  local function nest() local ok, e = coroutine.resume(coroutine.create(nest)) if not ok then error(e, 0) end "
    "end\n"
    "  nest()\n"
    "end\n"
    "function wrap_chain() local function nest() coroutine.wrap(nest)() end nest() end\n"
    "function sort_chain() local function f() table.sort({3, 2, 1}, function(a, b) f() return a < b end) end f() end\n"
    "function require_chain()\n"
    "  table.insert(package.loaders, 1, function(name) return require(name .. 'x') end)\n"
    "  require('a')\n"
    "end\n"
    "function regex_chain() local regex = require('regex') local function f(s) return regex.gsub(s, '.', f) end f('x') "
    "end\n"
    "function metamethod_chain()\n"
    "  local t = setmetatable({}, {__index = function(t) game.setReg(2, 0, t) end})\n"
    "  game.setReg(2, 0, t)\n"
    "end\n"
    "function engine_chain() game.hookScript(0, function() game.execOperation('call_script', 0) end) "
    "game.execOperation('call_script', 0) end\n"
    // Nesting a script may need: 150 gsub callbacks deep.
    "function nest(n)\n"
    "  if n == 0 then return 'deep enough' end\n"
    "  local out\n"
    "  ('x'):gsub('x', function() out = nest(n - 1) end)\n"
    "  return out\n"
    "end\n"
    "function caught_many()\n"
    "  for i = 1, 1000 do pcall(string.gsub, 'x', 'x', error) pcall(coroutine.wrap(error)) end\n"
    "  reached = nest(150)\n"
    "end\n";

// Recursion that passes through C on every level used to overflow the C
// stack and end the program; it now fails with a Lua error at the bound and
// the state takes the next call. Levels that errors unwind are given back.
TEST_F(LuaBudgetTest, CallsNestedThroughCStopAtTheirBoundAndTheStateGoesOn)
{
    config::settings::general.iLuaTimeBudgetMs = 60000;  // depth, not time, stops these
    write_module_file("lua/msfiles/header_operations.py", "call_script = 1\n");
    write_module_file("lua/main.lua", kNestingLua);
    load_scripts("scriptsfile version 1\n1\nscript_0 0\n0\n");
    start_lua();
    ASSERT_FALSE(reported("Lua error"));
    const std::string too_deep = "stopped: the script nests calls through C functions deeper than " +
                                 std::to_string(kMaxNestedCallsThroughC);
    for (const char* chain : {"gsub_chain", "resume_chain", "wrap_chain", "sort_chain", "require_chain", "regex_chain",
                              "metamethod_chain", "engine_chain"}) {
        clear_log();
        call_function(chain);
        bool placed = false;
        for (const std::string& line : log_lines())
            placed = placed ||
                     (line.find("Lua error") != std::string::npos && line.find("main.lua:") != std::string::npos &&
                      line.find(too_deep) != std::string::npos);
        EXPECT_TRUE(placed) << chain << ": " << (log_lines().empty() ? "" : log_lines().back());
        EXPECT_EQ(lua_gettop(state()), 0) << chain;
        EXPECT_EQ(eval("nest(150)"), Results{"deep enough"}) << chain << ": the bound is whole again";
    }
    ASSERT_EQ(run_lua("game.hookScript(0, nil)"), "");
    clear_log();
    call_function("caught_many");
    EXPECT_FALSE(reported("Lua error"));
    EXPECT_EQ(eval("reached"), Results{"deep enough"});
    load_scripts("scriptsfile version 1\n0\n");
}

// The library functions that count their nesting give the same errors as
// before: naming the script's line and the function, as the library does.
TEST_F(LuaBudgetTest, CountedLibraryFunctionsNameTheCallersLineInTheirErrors)
{
    start_lua();
    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"\nrequire('nope')", "]:2: module 'nope' not found"},
        {"\ntable.sort({3, 2, 1, 5, 4, 6, 7, 8, 9, 10, 11, 12, 13}, function() return true end)",
         "]:2: invalid order function for sorting"},
        {"\ncoroutine.resume(5)", "]:2: bad argument #1 to 'resume' (coroutine expected)"},
        {"local f = coroutine.wrap(function() end) f()\nf()", "]:2: cannot resume dead coroutine"},
        {"table.sort({1, 2}, function()\nerror('kept') end)", "]:2: kept"},
    };
    for (const Case& c : cases) {
        const std::string error = run_lua(c.code);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
        EXPECT_EQ(error.find("]:1:"), std::string::npos) << c.code << ": " << error;
    }
}

// The processor time the calling thread has used.
std::chrono::nanoseconds lua_budget_thread_cpu_time()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The library's matcher ran in C where the budget never looked: minutes for
// one call. Each of these is stopped at its budget with the budget's error,
// and the state takes the next call.
TEST_F(LuaBudgetTest, PatternMatchingStopsAtTheBudget)
{
    write_module_file(
        "lua/main.lua",
        "function backtracking() local s = string.rep('a', 50) return s:find(string.rep('a?', 50) .. s) end\n"
        "function quadratic_find() return string.rep('a', 300000):find('a-b') end\n"
        "function quadratic_match() return string.rep('a', 300000):match('(.-)b') end\n"
        "function quadratic_gsub() return string.rep('a', 300000):gsub('a*b', '') end\n"
        "function quadratic_gmatch() for x in string.rep('a', 300000):gmatch('a*b') do end end\n"
        "function captures() return string.rep('a', 40):match(string.rep('(a*)', 30) .. 'b') end\n"
        "function slow_finds() local s = string.rep('a', 3000) while true do s:find('a-b') end end\n"
        "function plain_finds()\n"
        "  local s, n = string.rep('a', 200000), string.rep('a', 2000) .. 'b'\n"
        "  while true do s:find(n, 1, true) end\n"
        "end\n");
    start_lua();
    ASSERT_FALSE(reported("Lua error"));
    for (const char* function : {"backtracking", "quadratic_find", "quadratic_match", "quadratic_gsub",
                                 "quadratic_gmatch", "captures", "slow_finds", "plain_finds"}) {
        clear_log();
        const std::chrono::nanoseconds start = lua_budget_thread_cpu_time();
        call_function(function);
        const std::chrono::nanoseconds took = lua_budget_thread_cpu_time() - start;
        EXPECT_TRUE(reported("main.lua:")) << function << ": " << (log_lines().empty() ? "" : log_lines().back());
        EXPECT_TRUE(reported("stopped: the script " + time_message())) << function;
        // A generous margin: what it guards against took minutes. The
        // thread's own processor time, which a loaded machine does not
        // stretch as it stretches the clock on the wall.
        EXPECT_LT(took, std::chrono::milliseconds(kBudgetMs * 50)) << function;
        EXPECT_EQ(eval("('key = value'):match('(%w+)%s*=%s*(%w+)')"), (Results{"key", "value"})) << function;
    }
}

// An event handler its budget stopped would cost its whole budget again at
// every event: it is switched off for the session, with one message that
// names it. Another function in its place runs.
TEST_F(LuaBudgetTest, AHandlerStoppedByItsBudgetIsSwitchedOff)
{
    write_module_file("lua/main.lua", "function spin() while true do end end\n"
                                      "function fail() failed = (failed or 0) + 1 error('not time') end\n");
    start_lua();
    struct Case {
        const char* event;
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"OnSave", [] { lua_on_save(); }},
        {"OnQelLogWrite", [] { lua_on_log_write(core::EngineString("a line")); }},
        {"OnChatMessageReceived", [] { lua_on_chat_message_received(true, 1, core::EngineString("hello")); }},
    };
    for (const Case& c : cases) {
        const std::string field = std::string("game.") + c.event;
        const std::string switched_off = "Lua error in " + field + ": " + m_module_folder +
                                         "lua/main.lua:1: stopped: the script " + time_message() +
                                         "; the handler is switched off for this session";
        ASSERT_EQ(run_lua(field + " = spin"), "");
        clear_log();
        c.raise();
        c.raise();
        c.raise();
        int messages = 0;
        for (const std::string& line : log_lines())
            messages += line.find(switched_off) != std::string::npos ? 1 : 0;
        EXPECT_EQ(messages, 1) << c.event << ": " << (log_lines().empty() ? "" : log_lines().front());
        EXPECT_EQ(lua_gettop(state()), 0) << c.event;

        // A handler that fails for another reason stays on.
        ASSERT_EQ(run_lua(field + " = fail"), "");
        clear_log();
        c.raise();
        c.raise();
        EXPECT_EQ(eval("failed"), Results{"2"}) << c.event;
        EXPECT_TRUE(reported("not time")) << c.event;
        EXPECT_FALSE(reported("switched off")) << c.event;

        ASSERT_EQ(run_lua(field + " = function() ran = (ran or 0) + 1 end"), "");
        c.raise();
        EXPECT_EQ(eval("ran"), Results{"1"}) << c.event;
        ASSERT_EQ(run_lua(field + " = nil ran = nil failed = nil"), "");
    }
}

TEST_F(LuaBudgetTest, AGrowingTableStopsWithAMemoryErrorAndTheStateStaysUsable)
{
    config::settings::general.iLuaTimeBudgetMs = 60000;  // memory runs out first, however slow the build
    write_module_file("lua/main.lua", kMainLua);
    start_lua();
    struct Case {
        const char* function;
        const char* place;  // where the message says the script stopped
    };
    const Case cases[] = {
        // Small blocks: the hook stops the script at the line that grows.
        {"start_growing", "main.lua:9: stopped"},
        // One block past the limit and a half: the allocator refuses it, and
        // the message names the function the engine called.
        {"call_big", "main.lua:18: stopped"},
    };
    for (const Case& c : cases) {
        clear_log();
        call_function(c.function);
        EXPECT_TRUE(reported(memory_message())) << c.function;
        bool placed = false;
        for (const std::string& line : log_lines())
            placed = placed ||
                     (line.find(c.place) != std::string::npos && line.find(memory_message()) != std::string::npos);
        EXPECT_TRUE(placed) << c.function;
        // What the stopped script built is gone, and the state takes new work.
        EXPECT_LT(lua_gc(state(), LUA_GCCOUNT, 0), kMemoryLimitMb * 1024 / 2) << c.function;
        clear_log();
        call_function("fine");
        EXPECT_FALSE(reported("Lua error")) << c.function;
        EXPECT_EQ(eval("#small"), Results{"10000"}) << c.function;
    }
    // A script may catch the memory error itself and go on.
    clear_log();
    call_function("careful");
    EXPECT_FALSE(reported("Lua error"));
    EXPECT_EQ(eval("recovered, after"), (Results{"true", "1000"}));
}

}  // namespace

}  // namespace zyn::extension
