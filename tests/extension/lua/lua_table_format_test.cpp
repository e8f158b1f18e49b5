// The table-format validator as a game-table function uses it: a Lua
// function of the module's state hands its argument to the validator, and
// the script sees the error it raises.

#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

#include "extension/lua/lua_table_format.h"
#include "lua_fixture.h"

namespace zyn::extension {

namespace {

// Square brackets around a key let it be missing, and parentheses give one rule for the entries
// not named: here triggers needs at least one entry, each with a number as key and a function as
// value. The top level has no such rule, so an extra key like extra=true passes.
constexpr const char* kPresentationFormat =
    "{id=str, [flags]={(val=num)}, [mesh]=num, triggers={(key=num, val=func, min=1)} }";

// check(table): validates its argument against the format in its upvalue; a
// check that passes must leave the stack as it found it.
int check_with_format(lua_State* L)
{
    // The height is taken before the validator runs, so a value it leaves behind shows up as a
    // difference.
    const int top = lua_gettop(L);
    // A failed check raises a Lua error and does not come back here, so the height comparison
    // below runs just for tables that pass. The closure holds the format string as its upvalue,
    // which keeps the pointer valid during the call.
    validate_lua_table(L, lua_tostring(L, lua_upvalueindex(1)));
    if (lua_gettop(L) != top)
        return luaL_error(L, "stack changed");
    return 0;
}

class LuaTableFormatTest : public LuaTest {
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        start_lua();
    }

    // The error the check raises for the Lua argument text, or empty.
    std::string check(const char* format, const std::string& argument)
    {
        // The closure takes the format off the stack and setglobal takes the closure, so nothing
        // stays behind. Each call replaces the global, so a case cannot meet the format of the one
        // before.
        lua_pushstring(state(), format);
        lua_pushcclosure(state(), check_with_format, 1);
        lua_setglobal(state(), "check");
        return run_lua("check(" + argument + ")");
    }
};

TEST_F(LuaTableFormatTest, TablesAgainstTheirFormats)
{
    struct Case {
        const char* format;
        const char* table;
        const char* error;  // empty when the table passes
    };
    const char* P = kPresentationFormat;
    // In the error paths "->" leads into a nested table and "." names the entry at fault, as in
    // table->a->b.c. A number in the format asks for that very value: for n=2, 'x' fails as not a
    // num and 3 as not 2. Keys named in the format are exempt from the parenthesised rule, so
    // id='x' passes beside val=table. Allowed types are listed in bit order, so str|num is
    // reported as 'num|str'.
    const Case cases[] = {
        {P, "{id='p', triggers={[1]=function() end}}", ""},
        {P, "{id='p', flags={1, 2}, mesh=4, triggers={function() end, function() end}, extra=true}", ""},
        {P, "{id='p', triggers={}}", "bad table, table->triggers must have min 1 entries"},
        {P, "{id='p', triggers={on=function() end}}", "bad table, key of table->triggers.on has invalid type"},
        {P, "{id='p', triggers={1}}", "bad table, val of table->triggers.1 has invalid type"},
        {P, "{id=5, triggers={function() end}}",
         "bad table, val of table.id has invalid type. Allowed  'str', got 'num'"},
        {P, "{triggers={function() end}}", "bad table, val of table.id has invalid type. Allowed  'str', got 'nil'"},
        {P, "{id='p', mesh='m', triggers={function() end}}",
         "bad table, val of table.mesh has invalid type. Allowed  'num', got 'str'"},
        {P, "{id='p', flags={1, 'x'}, triggers={function() end}}", "bad table, val of table->flags.2 has invalid type"},
        {P, "{id='p', triggers=5}", "bad table, val of table.triggers must be a table"},
        {P, "5", "argument must be a table"},
        {"{(min=1)}", "{a=1}", ""},
        {"{(min=1)}", "{}", "bad table, table must have min 1 entries"},
        {"{(max=1)}", "{1, 2}", "bad table, table must have max 1 entries"},
        {"{n=2}", "{n=2}", ""},
        {"{n=2}", "{n='x'}", "bad table, val of table.n must be a num"},
        {"{n=2}", "{n=3}", "bad table, val of table.n must be 2"},
        {"{1=str|num, [2]=any, [3]=table}", "{'a'}", ""},
        {"{1=str|num}", "{true}", "bad table, val of table.1 has invalid type. Allowed  'num|str', got 'bool'"},
        {"{id=str, (key=str, val=table)}", "{id='x', other={}}", ""},
        {"{id=str, (key=str, val=table)}", "{id='x', other=1}", "bad table, val of table.other has invalid type"},
        {"{id=str, (key=str, val=table)}", "{id='x', [true]={}}", "bad table, key of table.boolean, has invalid type"},
        {"{a={b={c=num}}}", "{a={b={c='x'}}}",
         "bad table, val of table->a->b.c has invalid type. Allowed  'num', got 'str'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.format, c.table), c.error) << c.format << " " << c.table;
}

// Faults of a format text are the program's; they never depend on the table.
TEST_F(LuaTableFormatTest, FormatFaultsNameTheirPosition)
{
    struct Case {
        const char* format;
        const char* error;
    };
    // Positions count from 0 in the format text: in "{a=num|}" the missing value is noticed at the
    // closing bracket, position 7. The argument is an empty table throughout, so "{a=num} x" also
    // shows that the format fault is reported ahead of the missing a.
    const Case cases[] = {
        {"{a=num} x", "Structure does not stop behind closing bracket"},
        {"{a=num", "Missing closing bracket for '{' at position 0"},
        {"{a=wat}", "unrecognized flag 'wat'"},
        {"{a=}", "Empty value at position 3"},
        {"{a=num|}", "Empty value at position 7"},
        {"{a=num|5}", "Can't combine number and flag, at 7"},
        {"{a=5|num}", "Can't combine number and flag, at 3"},
        {"{abc}", "Could not find end of key name at 1"},
        {"{[a[b]]=num}", "Nesting at position 3 not allowed for '[' at position 1"},
        {"{([key]=num)}", "Option key can't be optional, at position 2"},
        {"{(val={})}", "Option val can't be a table, at position 2"},
        {"{(key=5)}", "Option [key] must be flag, at 2"},
        {"{(val=1)}", "Option [val] must be flag, at 2"},
        {"{(min=num)}", "Option [min] must be num, at 2"},
        {"{(max=str)}", "Option [max] must be num, at 2"},
        {"{(size=1)}", "Unrecognized option key at position 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.format, "{}"), std::string("table format error: ") + c.error) << c.format;
}

TEST(LuaTypeSetText, NamesTheBitsInOrder)
{
    // Bit n stands for the Lua type whose constant is n, and names come out from the lowest bit
    // up: string is 4 and nil is 0, yet nil is written first.
    EXPECT_EQ(type_set_text(0), "none");
    EXPECT_EQ(type_set_text((1 << LUA_TSTRING) | (1 << LUA_TNIL)), "nil|str");
    EXPECT_EQ(type_set_text(kAnyLuaType), "nil|bool|lusrdata|num|str|table|func|usrdata|thread|proto|cdata");
}

}  // namespace

}  // namespace zyn::extension
