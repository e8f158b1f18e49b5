// Module scripts on the main Lua state's stack: statements of the Lua stack
// operations run through both executors against a state started from a
// module folder, as in the game.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <lua.hpp>

#include "extension/lua/lua_runtime.h"
#include "lua_fixture.h"

namespace zyn::extension {

namespace {

// The functions cover the outcomes a call can have: two results, none, false, a raised error, and
// the number 0, which counts as true in Lua. failing() still returns 1 after game.fail(), so a
// failed condition and a returned value can be seen together.
constexpr const char* kMainLua = "mods = {util = {add = function(a, b) return a + b, a * b end}, count = 3}\n"
                                 "function my_func() return 'blank' end\n"
                                 "function failing() game.fail() return 1 end\n"
                                 "function broken() error('boom') end\n"
                                 "function returns_nothing() end\n"
                                 "function returns_false() return false end\n"
                                 "function returns_number() return 0 end\n";

class LuaStackOperationsTest : public LuaTest {
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        write_module_file("lua/main.lua", kMainLua);
        start_lua();
        // Tests count stack slots from 1 and compare whole logs, so whatever the start left on the
        // stack or in the log has to go first.
        lua_settop(state(), 0);
        clear_log();
    }

    int32_t stack_size() const { return lua_gettop(state()); }

    bool any_line_contains(const std::string& text) const
    {
        for (const std::string& line : log_lines()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // Puts the name into string register 5 and passes that register's number as the operand, so a
    // test must not keep its own text there. The arguments must already be on the stack; the
    // result is that of the statement, false when it fails as a condition.
    bool call_function(const char* name, int64_t argument_count)
    {
        context().string_registers[5] = core::EngineString(name);
        return run(script::kOpLuaCallFunction, {5, argument_count});
    }

    // luaL_ref pops the global it stores, so the stack ends as it began. The caller owns the
    // reference and has to release it with luaL_unref.
    int32_t reference_of(const char* global)
    {
        lua_getglobal(state(), global);
        return luaL_ref(state(), LUA_REGISTRYINDEX);
    }
};

TEST_F(LuaStackOperationsTest, PushedValuesReadBackIntoRegistersAndPopAway)
{
    EXPECT_TRUE(run(script::kOpLuaPushInteger, {5}));
    // Index -1 is the top of the stack. The store statements only read: the value stays until the
    // pop below brings the size back to 0.
    EXPECT_TRUE(run(script::kOpLuaStoreInteger, {test_support::reg(0), -1}));
    EXPECT_EQ(context().registers[0], 5);
    EXPECT_TRUE(run(script::kOpLuaStoreType, {test_support::reg(1), -1}));
    EXPECT_EQ(context().registers[1], LUA_TNUMBER);
    EXPECT_TRUE(run(script::kOpLuaPop, {1}));
    EXPECT_EQ(stack_size(), 0);

    // Only the low 32 bits are pushed, and read back sign-extended.
    EXPECT_TRUE(run(script::kOpLuaPushInteger, {0x1FFFFFFFFLL}));
    // 0x1FFFFFFFF loses its upper bit and leaves 0xFFFFFFFF, which is -1 as a signed 32-bit
    // number. It stays at index 1 for the text read further down.
    EXPECT_TRUE(run(script::kOpLuaStoreInteger, {test_support::reg(0), 1}));
    EXPECT_EQ(context().registers[0], -1);

    context().string_registers[2] = core::EngineString("tall tower");
    EXPECT_TRUE(run(script::kOpLuaPushString, {2}));
    EXPECT_TRUE(run(script::kOpLuaStoreString, {3, -1}));
    EXPECT_STREQ(context().string_registers[3].c_str(), "tall tower");
    // A string that is no number reads as 0; a number reads as its text.
    EXPECT_TRUE(run(script::kOpLuaStoreInteger, {test_support::reg(0), -1}));
    EXPECT_EQ(context().registers[0], 0);
    // Index 1 still holds the -1 pushed earlier, now below the string.
    EXPECT_TRUE(run(script::kOpLuaStoreString, {4, 1}));
    EXPECT_STREQ(context().string_registers[4].c_str(), "-1");

    pos(1).set_identity();
    // These values are exact in binary, so the float comparisons after the round trip through Lua
    // can be exact too.
    pos(1).origin = core::Vec4{1.5f, -2.0f, 3.25f, 1.0f};
    EXPECT_TRUE(run(script::kOpLuaPushPosition, {1}));
    EXPECT_TRUE(run(script::kOpLuaStorePosition, {2, -1}));
    EXPECT_EQ(pos(2).origin.x, 1.5f);
    EXPECT_EQ(pos(2).origin.y, -2.0f);
    EXPECT_EQ(pos(2).origin.z, 3.25f);
    EXPECT_TRUE(run(script::kOpLuaStoreType, {test_support::reg(1), -1}));
    EXPECT_EQ(context().registers[1], LUA_TTABLE);

    EXPECT_TRUE(run(script::kOpLuaStoreStackSize, {test_support::reg(5)}));
    // The three values left are the number -1, the string and the position's table.
    EXPECT_EQ(context().registers[5], 3);
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(LuaStackOperationsTest, InsertRemoveAndTruth)
{
    for (const int64_t value : {1, 2, 3})
        ASSERT_TRUE(run(script::kOpLuaPushInteger, {value}));
    EXPECT_TRUE(run(script::kOpLuaInsert, {1}));   // 3 1 2
    // Starting from 1 2 3, the insert moves the top value to index 1 and the remove then drops the
    // 2 at the top.
    EXPECT_TRUE(run(script::kOpLuaRemove, {-1}));  // 3 1
    EXPECT_EQ(stack_size(), 2);
    EXPECT_EQ(lua_tointeger(state(), 1), 3);
    EXPECT_EQ(lua_tointeger(state(), 2), 1);

    // The stack is now 3 1 false nil, so -2 is false and -1 is nil. Both make the statement fail
    // as a condition, which is an ordinary outcome and logs nothing.
    lua_pushboolean(state(), 0);
    lua_pushnil(state());
    EXPECT_TRUE(run(script::kOpLuaIsTrue, {1}));
    EXPECT_FALSE(run(script::kOpLuaIsTrue, {-2}));
    EXPECT_FALSE(run(script::kOpLuaIsTrue, {-1}));
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(LuaStackOperationsTest, BadIndexesAreReportedAndNothingChanges)
{
    // With a single value on the stack only 1 and -1 are valid indexes; 2, 0, -2, 5 and 3 all fall
    // outside.
    ASSERT_TRUE(run(script::kOpLuaPushInteger, {7}));
    // A marker value: the refused stores below aim at this register and must leave it alone.
    context().registers[0] = 42;
    EXPECT_TRUE(run(script::kOpLuaStoreType, {test_support::reg(0), 2}));
    EXPECT_TRUE(run(script::kOpLuaStoreInteger, {test_support::reg(0), 0}));
    EXPECT_TRUE(run(script::kOpLuaInsert, {-2}));
    EXPECT_TRUE(run(script::kOpLuaRemove, {5}));
    // A bad index does not make the condition false: it is reported and the statement still gives
    // true.
    EXPECT_TRUE(run(script::kOpLuaIsTrue, {3}));
    EXPECT_TRUE(run(script::kOpLuaStoreString, {200, 1}));  // register first
    EXPECT_TRUE(run(script::kOpLuaStorePosition, {1, 1}));  // an integer is no position
    EXPECT_EQ(context().registers[0], 42);
    EXPECT_EQ(stack_size(), 1);
    // The whole log is compared, so each bad statement must give exactly one line, in the order
    // run.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "SCRIPT ERROR: invalid stack index: 2",
                               "SCRIPT ERROR: invalid stack index: 0",
                               "SCRIPT ERROR: invalid stack index: -2",
                               "SCRIPT ERROR: invalid stack index: 5",
                               "SCRIPT ERROR: invalid stack index: 3",
                               "SCRIPT ERROR: Invalid Register ID: 200",
                               "SCRIPT ERROR: value at index 1 is not a valid position",
                           }));

    clear_log();
    // A table has no string form, unlike a number, so the index is valid here but the value is
    // not.
    lua_newtable(state());
    EXPECT_TRUE(run(script::kOpLuaStoreString, {1, -1}));
    EXPECT_EQ(log_lines(), std::vector<std::string>{"SCRIPT ERROR: value at index -1 is not a valid string"});

    // A table whose fields raise when read is reported, not fatal, and the
    // register keeps its position.
    clear_log();
    pos(1).origin.x = 9.0f;
    // Every field read on trap finds nothing and calls __index, which raises. Reading a position
    // therefore has to be protected, or the error would leave the statement.
    ASSERT_EQ(run_lua("trap = setmetatable({}, {__index = function() error('no fields here') end})"), "");
    lua_getglobal(state(), "trap");
    EXPECT_TRUE(run(script::kOpLuaStorePosition, {1, -1}));
    EXPECT_TRUE(any_line_contains("no fields here"));
    EXPECT_EQ(pos(1).origin.x, 9.0f);
    // The 7, the empty table and trap remain; the error message must not be left on top of them.
    EXPECT_EQ(stack_size(), 3);
}

// The counts of settop and pop are a script's: a count the stack cannot take
// is refused and the stack stays as it was.
TEST_F(LuaStackOperationsTest, SetTopAndPopCountsAreBounded)
{
    struct Case {
        uint32_t opcode;
        int64_t count;
        int32_t size_after;  // from a stack of two values
        const char* error;   // empty when none
    };
    // A negative top counts from the end: with two values, -1 keeps both, -3 leaves 2 - 3 + 1 = 0,
    // and -4 would go below the bottom. Lua's own lua_pop with -1 becomes settop(0) and would
    // empty the stack, so negative pop counts need refusing. INT32_MIN is included because its
    // negation does not fit in 32 bits.
    const Case cases[] = {
        {script::kOpLuaSetStackTop, 4, 4, ""},
        {script::kOpLuaSetStackTop, 0, 0, ""},
        {script::kOpLuaSetStackTop, -1, 2, ""},
        {script::kOpLuaSetStackTop, -3, 0, ""},
        {script::kOpLuaSetStackTop, -4, 2, "SCRIPT ERROR: invalid stack top: -4"},
        {script::kOpLuaSetStackTop, 2000000000, 2, "SCRIPT ERROR: invalid stack top: 2000000000"},
        {script::kOpLuaSetStackTop, INT32_MIN, 2, "SCRIPT ERROR: invalid stack top: -2147483648"},
        {script::kOpLuaPop, 2, 0, ""},
        {script::kOpLuaPop, 0, 2, ""},
        {script::kOpLuaPop, 3, 2, "SCRIPT ERROR: invalid pop count: 3"},
        {script::kOpLuaPop, -1, 2, "SCRIPT ERROR: invalid pop count: -1"},
        {script::kOpLuaPop, INT32_MIN, 2, "SCRIPT ERROR: invalid pop count: -2147483648"},
    };
    for (const Case& c : cases) {
        // Each case starts from the same two values, 10 and 20, whatever the one before it left.
        lua_settop(state(), 0);
        lua_pushinteger(state(), 10);
        lua_pushinteger(state(), 20);
        clear_log();
        EXPECT_TRUE(run(c.opcode, {c.count})) << c.opcode << " " << c.count;
        EXPECT_EQ(stack_size(), c.size_after) << c.opcode << " " << c.count;
        // Where at least two slots remain, the 20 must still be in the second, whether the top was
        // raised, kept or refused.
        if (c.size_after >= 2) {
            EXPECT_EQ(lua_tointeger(state(), 2), 20) << c.opcode << " " << c.count;
        }
        const std::vector<std::string> expected = *c.error != '\0' ? std::vector<std::string>{c.error}
                                                                   : std::vector<std::string>{};
        EXPECT_EQ(log_lines(), expected) << c.opcode << " " << c.count;
    }
}

// Pushing never goes past the stack the state can give: a script that keeps
// pushing gets an error for each push beyond it, and the state stays usable.
TEST_F(LuaStackOperationsTest, PushesStopAtAFullStack)
{
    context().string_registers[1] = core::EngineString("x");
    int32_t refused = 0;
    // The loop ends at the first push that sets the error flag; the limit of 20000 only keeps it
    // finite if no push is ever refused.
    for (int32_t i = 0; i < 20000 && refused == 0; ++i) {
        run(script::kOpLuaPushInteger, {i});
        refused = script::g_script_error_flag ? 1 : 0;
    }
    ASSERT_EQ(refused, 1);
    const int32_t full = stack_size();
    EXPECT_GT(full, 1000);
    EXPECT_TRUE(any_line_contains("SCRIPT ERROR: Lua stack overflow"));
    clear_log();
    // The other two kinds of push must be refused on the full stack as well, each with one log
    // line of its own and no change in size.
    EXPECT_TRUE(run(script::kOpLuaPushString, {1}));
    EXPECT_TRUE(run(script::kOpLuaPushPosition, {1}));
    EXPECT_EQ(stack_size(), full);
    EXPECT_EQ(log_lines().size(), 2u);

    // Called on the full stack, this has to leave it empty; the eval that follows shows the state
    // still runs code.
    guard_lua_stack(100);
    EXPECT_EQ(stack_size(), 0);
    EXPECT_EQ(eval("1 + 1"), std::vector<std::string>{"2"});
}

TEST_F(LuaStackOperationsTest, CallByDottedNameLeavesOnlyTheResults)
{
    // A value that is not an argument, placed under the two that are. The call must take 2 and 3,
    // leave this one, and put 2 + 3 = 5 and 2 * 3 = 6 above it.
    lua_pushstring(state(), "below");
    ASSERT_TRUE(run(script::kOpLuaPushInteger, {2}));
    ASSERT_TRUE(run(script::kOpLuaPushInteger, {3}));
    EXPECT_TRUE(call_function("mods.util.add", 2));
    EXPECT_EQ(stack_size(), 3);
    EXPECT_STREQ(lua_tostring(state(), 1), "below");
    EXPECT_EQ(lua_tointeger(state(), 2), 5);
    EXPECT_EQ(lua_tointeger(state(), 3), 6);

    lua_settop(state(), 0);
    EXPECT_TRUE(call_function("my func", 0));  // blanks become underscores
    EXPECT_EQ(stack_size(), 1);
    EXPECT_STREQ(lua_tostring(state(), 1), "blank");

    lua_settop(state(), 0);
    // game.fail() makes the statement false, yet the function runs to its end and its 1 stays on
    // the stack. The condition stack must be empty again, and a failed condition is no error, so
    // the log is empty too.
    EXPECT_FALSE(call_function("failing", 0));
    EXPECT_EQ(stack_size(), 1);
    EXPECT_TRUE(lua_runtime().condition_stack.empty());
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(LuaStackOperationsTest, CallFailuresAreReportedAndCallNothing)
{
    struct Case {
        const char* name;
        int64_t argument_count;
        const char* error;
    };
    // The name is looked up part by part from _G, and the message names the first part that is
    // nil. An empty part, as in mods..add or .mods, makes the name itself bad. Asking for 3
    // arguments fails because the stack holds 2. For mods.count.x Lua words the error, so only its
    // prefix is given.
    const Case cases[] = {
        {"mods.nothing.add", 1, "SCRIPT ERROR: '_G.mods.nothing' is nil"},
        {"missing", 0, "SCRIPT ERROR: '_G.missing' is nil"},
        {"mods..add", 1, "SCRIPT ERROR: bad func_name: 'mods..add'"},
        {".mods", 0, "SCRIPT ERROR: bad func_name: '.mods'"},
        {"mods.util.add", 3, "SCRIPT ERROR: not enough arguments on stack"},
        {"mods.util.add", -1, "SCRIPT ERROR: invalid argument count: -1"},
        {"mods.count.x", 0, "Lua error: "},  // a number cannot be indexed
    };
    for (const Case& c : cases) {
        lua_settop(state(), 0);
        lua_pushinteger(state(), 1);
        lua_pushinteger(state(), 2);
        clear_log();
        // The result is ignored; what counts is that the two values stay in place and an error is
        // logged.
        call_function(c.name, c.argument_count);
        EXPECT_EQ(stack_size(), 2) << c.name;
        EXPECT_EQ(lua_tointeger(state(), 2), 2) << c.name;
        ASSERT_FALSE(log_lines().empty()) << c.name;
        // rfind with position 0 tests whether the line starts with the expected text.
        EXPECT_EQ(log_lines()[0].rfind(c.error, 0), 0u) << c.name << ": " << log_lines()[0];
        EXPECT_TRUE(lua_runtime().condition_stack.empty()) << c.name;
    }

    // An error inside the function is reported; the script goes on.
    lua_settop(state(), 0);
    clear_log();
    // An error raised in a called function leaves the statement true, unlike a trigger, where the
    // same function gives false.
    EXPECT_TRUE(call_function("broken", 0));
    EXPECT_TRUE(any_line_contains("boom"));
    EXPECT_EQ(stack_size(), 0);
}

TEST_F(LuaStackOperationsTest, TriggerBodiesAndConditions)
{
    struct Case {
        const char* function;
        int64_t kind;
        bool result;
    };
    // With kind 0 only a returned false gives false: no result and the number 0 both count as
    // true. With kind 1 the returned false is ignored. A raised error gives false for either kind.
    const Case cases[] = {
        {"returns_nothing", 0, true}, {"returns_false", 0, false}, {"returns_number", 0, true},
        {"returns_false", 1, true},   {"broken", 1, false},        {"broken", 0, false},
    };
    for (const Case& c : cases) {
        const int32_t reference = reference_of(c.function);
        // The 99 lies under the trigger's call and must be the only value left, so neither results
        // nor an error message may remain.
        lua_pushinteger(state(), 99);
        EXPECT_EQ(run(script::kOpLuaTrigger, {reference, c.kind, -7}), c.result) << c.function << " " << c.kind;
        EXPECT_EQ(stack_size(), 1) << c.function;
        // The third operand has to reach the runtime's trigger_code, even when the function
        // raises.
        EXPECT_EQ(lua_runtime().trigger_code, -7);
        lua_settop(state(), 0);
        // Gives back the registry slot taken by reference_of, so the cases do not pile up
        // references.
        luaL_unref(state(), LUA_REGISTRYINDEX, reference);
    }
    EXPECT_TRUE(any_line_contains("boom"));
}

}  // namespace

}  // namespace zyn::extension
