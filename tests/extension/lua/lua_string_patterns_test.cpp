// The sandbox's pattern functions against the library's own: the same
// results and the same errors for the pattern language's every item, and a
// backtracking pattern stopped at the time budget where the library's would
// run for minutes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "extension/lua/lua_string_patterns.h"

namespace zyn::extension {

namespace {

// Runs every call of `calls` (Lua expressions over s, p) for every subject
// and pattern, and gives one record per call (records apart by a \1): its
// results or its error.
constexpr const char* kProbe = R"lua(
local subjects, patterns, calls = ...
local function show(ok, ...)
  local out = {ok and "ok" or "error"}
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    out[#out + 1] = type(v) .. ":" .. tostring(v)
  end
  return table.concat(out, " ")
end
local lines = {}
for _, s in ipairs(subjects) do
  for _, p in ipairs(patterns) do
    for _, call in ipairs(calls) do
      local f = assert(loadstring("local s, p = ... return " .. call))
      lines[#lines + 1] = call .. " [" .. s .. "] [" .. p .. "] " .. show(pcall(f, s, p))
    end
  end
end
return table.concat(lines, "\1")
)lua";

// Runs kProbe in a fresh state, with the library's pattern functions or the bounded ones, and
// splits its answer into one string per call. If the probe cannot load or fails as a whole, the
// result is a single line holding the error.
std::vector<std::string> run_probe(bool bounded, const std::vector<std::string>& subjects,
                                   const std::vector<std::string>& patterns, const std::vector<std::string>& calls)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // Has to come after luaL_openlibs, which would otherwise put the library's own functions in
    // place again.
    if (bounded)
        install_bounded_string_patterns(L);
    std::vector<std::string> lines;
    // On success the compiled probe stays on the stack as a function, below the arguments pushed
    // next.
    if (luaL_loadstring(L, kProbe) != 0) {
        lines.push_back(lua_tostring(L, -1));
        lua_close(L);
        return lines;
    }
    // The order matters: the probe unpacks its arguments as subjects, patterns, calls.
    for (const auto* list : {&subjects, &patterns, &calls}) {
        lua_newtable(L);
        for (size_t i = 0; i < list->size(); ++i) {
            // Pushed with their length, because some subjects and patterns contain zero bytes that
            // would end a C string early. lua_rawseti then pops the string and stores it from
            // index 1 on, where ipairs starts.
            lua_pushlstring(L, (*list)[i].data(), (*list)[i].size());
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
    }
    if (lua_pcall(L, 3, 1, 0) != 0) {
        lines.push_back(std::string("probe failed: ") + lua_tostring(L, -1));
    } else {
        size_t length = 0;
        // The text can hold zero bytes, so its length is needed, and it belongs to the Lua state,
        // so it is copied before lua_close.
        const char* text = lua_tolstring(L, -1, &length);
        const std::string all(text, length);
        size_t start = 0;
        // Using <= keeps an empty last record: "a\1" gives "a" and "", while "a\1b" gives "a" and
        // "b". No subject, pattern or call may contain \1 itself, or the records would no longer
        // match the calls.
        while (start <= all.size()) {
            const size_t end = all.find('\1', start);
            lines.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    lua_close(L);
    return lines;
}

// Returns void because the ASSERT macros need that. They stop only this function, not the test
// that calls it.
void expect_same_as_library(const std::vector<std::string>& subjects, const std::vector<std::string>& patterns,
                            const std::vector<std::string>& calls)
{
    const std::vector<std::string> library = run_probe(false, subjects, patterns, calls);
    const std::vector<std::string> bounded = run_probe(true, subjects, patterns, calls);
    // One record is due for each combination of subject, pattern and call. A failed probe gives a
    // single line, which is printed here as the reason.
    ASSERT_EQ(library.size(), subjects.size() * patterns.size() * calls.size()) << library.front();
    ASSERT_EQ(bounded.size(), library.size());
    // Each record begins with its call, subject and pattern, so a mismatch shows by itself which
    // combination differs. Error texts are part of the record and must be equal too.
    for (size_t i = 0; i < library.size(); ++i)
        EXPECT_EQ(bounded[i], library[i]);
}

// Shared by both tests. The subjects give the patterns something to find and to miss: doubled
// letters, line breaks, digits, an empty string, and brackets where %b() takes ((a)(b(c))) and
// leaves x) over. The zero byte needs the explicit length 9, or the string would end after "zero".
const std::vector<std::string> kSubjects = {"",
                                            "hello world",
                                            "key = value ; other=2",
                                            "THE (quick) [brown] fox, 42 jumps!",
                                            "aaab",
                                            "((a)(b(c)))x)",
                                            "line one\nline two\n\nend",
                                            std::string("zero\0byte", 9),
                                            "  12.5e3  -7 0x1F"};

TEST(LuaStringPatterns, EveryPatternItemGivesTheLibrarysResults)
{
    // Valid items come first, with malformed patterns such as "[a", "%" and "(()" among the later
    // ones, since their errors are compared as well. On hello, "l-o" has to stretch to "llo"; on
    // aaab, "a?a?a?aaa" has to give back every optional a before it matches. The patterns with \0
    // carry explicit lengths.
    const std::vector<std::string> patterns = {"",
                                               "o",
                                               "l+",
                                               "l*",
                                               "l-o",
                                               "lo?",
                                               "x?y?",
                                               ".",
                                               ".-",
                                               ".*",
                                               "^h",
                                               "^",
                                               "d$",
                                               "$",
                                               "a$b",
                                               "^(%w+)",
                                               "(%w+)%s*=%s*(%w+)",
                                               "%a+",
                                               "%A+",
                                               "%d+",
                                               "%D",
                                               "%l",
                                               "%u+",
                                               "%p",
                                               "%s+",
                                               "%S+",
                                               "%w",
                                               "%W",
                                               "%x+",
                                               "%c",
                                               "%z",
                                               "%%",
                                               "[aeiou]",
                                               "[^aeiou ]+",
                                               "[a-f]+",
                                               "[%a_][%w_]*",
                                               "[]]",
                                               "[^]]",
                                               "[a-]",
                                               "[-a]",
                                               "%bxy",
                                               "%b()",
                                               "%b[]",
                                               "%f[%w]%w+",
                                               "%f[%W]",
                                               "()o()",
                                               "(l)(l)",
                                               "(a*(.)%w(%s*))",
                                               "(%w)%1",
                                               "(.)(.)%2%1",
                                               "[%d.]+",
                                               "%-?%d+",
                                               "(h)(e)(l)(l)(o)",
                                               "%.",
                                               "a-b",
                                               "a?a?a?aaa",
                                               "(()",
                                               "%",
                                               "[a",
                                               "(()))",
                                               "%1",
                                               "%b",
                                               "%f",
                                               "%fx",
                                               "%g",
                                               "[%",
                                               "x)",
                                               std::string("o\0b", 3),
                                               std::string("[\0a]+", 5),
                                               std::string("(.)\0", 4),
                                               "((((((((((((((((((((((((((((((((((a))))))))))))))))))))))))))))))))))"};
    // The start positions cover the inside of a subject, counting from its end, a place past the
    // end, and 0. The plain find takes the pattern as literal text. In gsub, %1 stands for the
    // whole match when the pattern has no captures. The gmatch loop sits in a function because the
    // probe puts "return" before each call and needs one expression; a missing second capture
    // shows as nil.
    const std::vector<std::string> calls = {"s:find(p)",
                                            "s:find(p, 3)",
                                            "s:find(p, -4)",
                                            "s:find(p, 100)",
                                            "s:find(p, 0)",
                                            "s:find(p, 1, true)",
                                            "s:match(p)",
                                            "s:match(p, 5)",
                                            "s:gsub(p, '<%0>')",
                                            "s:gsub(p, '%1', 2)",
                                            "(function() local t = {} for a, b in s:gmatch(p) do "
                                            "t[#t + 1] = tostring(a) .. '|' .. tostring(b) end "
                                            "return table.concat(t, ',') end)()"};
    expect_same_as_library(kSubjects, patterns, calls);
}

TEST(LuaStringPatterns, ReplacementsGiveTheLibrarysResults)
{
    // The patterns differ in their captures. With "(%w)(%w*)", the replacement '%2%1' turns hello
    // into elloh, while a pattern with one capture has no %2 to give. "()" captures a position, so
    // the callback receives a number, on which a:upper() raises. "x*" also matches the empty
    // string, so gsub must still move forward.
    const std::vector<std::string> patterns = {"(%w+)", "%w+", "(o)", "()", "x*", "^%s*", "(%w)(%w*)"};
    // A replacement table or function that gives false or nil keeps the matched text: with
    // "(%w+)", hello world becomes HI world. A returned table or a replacement of true is an
    // error. Counts of 0, -1 and 1.9 try the limits, and the calls with missing or wrong arguments
    // compare the argument errors. In the last call the replacement comes from an __index
    // function, so hello becomes hellohello; being joined by "and", it records only the first
    // result.
    const std::vector<std::string> calls = {
        "s:gsub(p, '%2%1')",
        "s:gsub(p, '%%')",
        "s:gsub(p, '%q')",
        "s:gsub(p, '100%')",
        "s:gsub(p, 5)",
        "s:gsub(p, {hello = 'HI', o = 0, world = false})",
        "s:gsub(p, function(a) return a:upper() end)",
        "s:gsub(p, function() return nil end)",
        "s:gsub(p, function() return {} end)",
        "s:gsub(p, true)",
        "s:gsub(p, 'x', 0)",
        "s:gsub(p, 'x', -1)",
        "s:gsub(p, '[%0]', 1.9)",
        "s.gsub(s)",
        "string.find(s)",
        "string.gmatch(s)",
        "string.match(nil, p)",
        "s:find(p, 'x')",
        "s:find(p, '2')",
        "setmetatable({}, {__index = function(t, k) return k .. k end}) and s:gsub(p, setmetatable({}, {__index = "
        "function(t, k) return k .. k end}))"};
    expect_same_as_library(kSubjects, patterns, calls);
}

}  // namespace

}  // namespace zyn::extension
