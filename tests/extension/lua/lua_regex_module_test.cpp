// The Lua module "regex" on the bounded engine.

#include <gtest/gtest.h>

#include "lua_fixture.h"

namespace zyn::extension {

namespace {

using Results = std::vector<std::string>;

// The module is kept in the Lua global `regex`, without `local`, so that every later chunk of a
// test can use it.
class LuaRegexModuleTest : public LuaTest {
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        start_lua();
        ASSERT_EQ(run_lua("regex = require('regex')"), "");
    }
};

TEST_F(LuaRegexModuleTest, FindMatchGmatchAndGsubFollowTheStringLibrary)
{
    struct Case {
        const char* expression;
        Results expected;
    };
    // Backslashes pass through two languages: four in C++ are two in the Lua source and one in the
    // pattern. A group that took no part, as (a) in '(a)|(y)', gives an empty string and not nil.
    // The start -2 in 'a1b2c' is position 4, so the next letter is c at 5. A match without an
    // entry in the replacement table stays as it is but still counts, hence "A b" with 2.
    const Case cases[] = {
        {"regex.find('ab12c', '(\\\\d)(\\\\d)')", {"3", "4", "1", "2"}},
        {"regex.find('ab12c', '\\\\d\\\\d')", {"3", "4"}},
        {"regex.find('abc', 'x')", {"nil"}},
        {"regex.match('xyz', '(a)|(y)')", {"", "y"}},
        {"regex.match('key=value', '\\\\w+')", {"key"}},
        {"regex.find('a1b2c', '[a-z]', -2)", {"5", "5"}},
        {"regex.gsub('banana', 'a', '[$&]')", {"b[a]n[a]n[a]", "3"}},
        {"regex.gsub('banana', 'a', '[$&]', 1)", {"b[a]nana", "1"}},
        {"regex.gsub('a b', '(\\\\w)', {a = 'A'})", {"A b", "2"}},
        {"regex.gsub('a b', '\\\\w', function(w) return w:upper() end)", {"A B", "2"}},
        {"regex.gsub('abc', 'x', 'y')", {"abc", "0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;

    EXPECT_EQ(run_lua("out = {}; for run in regex.gmatch('1 and 22', '\\\\d+') do out[#out + 1] = run end"), "");
    EXPECT_EQ(eval("#out, out[1], out[2]"), (Results{"2", "1", "22"}));
}

TEST_F(LuaRegexModuleTest, BadPatternsAndRunawayMatchesRaiseErrors)
{
    EXPECT_NE(run_lua("regex.find('abc', '(a')").find("invalid regex: "), std::string::npos);
    EXPECT_NE(run_lua("regex.gsub('abc', 'a', true)").find("string/function/table"), std::string::npos);
    EXPECT_NE(run_lua("regex.gsub('abc', 'a', function() return {} end)").find("invalid replacement value (a table)"),
              std::string::npos);
    // Catastrophic backtracking ends in an error, not a hang.
    const std::string error = run_lua("regex.find(string.rep('a', 40) .. 'b', '(a+)+$')");
    // The b at the end rules out every match, and a run of 40 letters can be split among the
    // nested repeats in 2^39 ways.
    EXPECT_NE(error, "");
    EXPECT_NE(run_lua("for m in regex.gmatch(string.rep('a', 40) .. 'b', '(a|aa)+$') do end"), "");
}

}  // namespace

}  // namespace zyn::extension
