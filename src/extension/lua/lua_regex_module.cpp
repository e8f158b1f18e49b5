/*
 * Gives Lua a table of four regular expression functions (find, match, gmatch, gsub) that follow
 * the calling style of Lua's own string library but run on core::BoundedRegex. A call reads its
 * subject from argument 1 and compiles the pattern in argument 2, raising if it is invalid. find
 * and match share one search, while gmatch and gsub step through successive matches with a
 * RegexMatchWalker. A search ends as a match, no match or a failure: no match is an ordinary
 * result for the script, and a failure becomes a Lua error.
 */
#include "extension/lua/lua_regex_module.h"

#include <new>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "core/text/bounded_regex.h"
#include "extension/lua/lua_budget.h"
#include "extension/lua/lua_library_guard.h"

namespace zyn::extension {

namespace {

constexpr const char* kGmatchMetatable = "regex_gmatch";

void compile_or_raise(lua_State* L, core::BoundedRegex& regex)
{
    size_t length = 0;
    // The pattern keeps its full length, zero bytes included, unlike the subject.
    const char* pattern = luaL_checklstring(L, 2, &length);
    std::string error;
    if (!regex.compile(std::string_view(pattern, length), error)) {
        const std::string message = "invalid regex: " + error;
        luaL_argerror(L, 2, message.c_str());
    }
}

// The subject ends at its first zero byte.
std::string_view subject_argument(lua_State* L) { return std::string_view(luaL_checkstring(L, 1)); }

// Turns Lua's 1-based start position into a 0-based offset within 0..length; a missing argument
// counts as 1. With length 3, 2 gives 1 and 9 gives 3, the end of the subject. Negative positions
// count from the end: -1 gives 2, while -3 and anything lower give 0, as does 0 itself.
size_t start_offset(lua_State* L, int arg, size_t length)
{
    const lua_Integer init = luaL_optinteger(L, arg, 1);
    const auto len = static_cast<lua_Integer>(length);
    if (init >= 1)
        return static_cast<size_t>(init > len ? len : init - 1);
    if (init < 0) {
        const lua_Integer from_end = init + len;
        return from_end >= 1 && from_end <= len - 1 ? static_cast<size_t>(from_end) : 0;
    }
    return 0;
}

// Pushes the captures of a match: the groups, or the whole match when
// `whole_when_no_groups` and there are none. Answers how many were pushed.
int push_captures(lua_State* L, std::string_view subject, const core::RegexMatch& match, bool whole_when_no_groups)
{
    // Group 0, the whole match, is included in the count, so 1 means the pattern has no groups of
    // its own.
    const int32_t groups = match.group_count();
    if (groups == 1) {
        if (!whole_when_no_groups)
            return 0;
        const std::string_view whole = match.group(subject, 0);
        lua_pushlstring(L, whole.data(), whole.size());
        return 1;
    }
    // A C function is only promised a small number of free stack slots, and a pattern may have
    // more groups than that.
    luaL_checkstack(L, groups - 1, "too many captures");
    for (int32_t g = 1; g < groups; ++g) {
        const std::string_view text = match.group(subject, g);
        lua_pushlstring(L, text.data(), text.size());
    }
    return groups - 1;
}

[[noreturn]] void raise_failed(lua_State* L, const std::string& error)
{
    luaL_error(L, "regex: %s", error.c_str());
    // luaL_error never returns but is declared to return int, so the compiler has to be told for
    // [[noreturn]] to hold.
    __builtin_unreachable();
}

int search_first(lua_State* L, bool find)
{
    const std::string_view subject = subject_argument(L);
    core::BoundedRegex regex;
    compile_or_raise(L, regex);
    const size_t offset = start_offset(L, 3, subject.size());
    core::RegexMatch match;
    std::string error;
    const core::RegexOutcome outcome = regex.search(subject, offset, match, error);
    if (outcome == core::RegexOutcome::failed)
        raise_failed(L, error);
    if (outcome == core::RegexOutcome::no_match) {
        lua_pushnil(L);
        return 1;
    }
    if (!find)
        return push_captures(L, subject, match, true);
    // Lua positions are 1-based with an inclusive end, so only the start shifts: a match over
    // offsets 2 to 5 answers 3 and 5. An empty match at offset 2 answers 3 and 2.
    lua_pushinteger(L, static_cast<lua_Integer>(match.begin()) + 1);
    lua_pushinteger(L, static_cast<lua_Integer>(match.end()));
    return 2 + push_captures(L, subject, match, false);
}

int regex_find(lua_State* L) { return search_first(L, true); }
int regex_match(lua_State* L) { return search_first(L, false); }

// The state of a gmatch loop: its own copy of the subject, the compiled
// expression and the walker over the copy.
struct GmatchState {
    std::string subject;
    core::BoundedRegex regex;
    core::RegexMatchWalker walker;

    // The walker is built from the other two members, so it must stay declared after them. It is
    // created before the expression is compiled; regex_gmatch compiles in place afterwards.
    GmatchState(std::string text, size_t offset) : subject(std::move(text)), walker(regex, subject, offset) {}
};

int collect_gmatch_state(lua_State* L)
{
    auto* state = static_cast<GmatchState*>(luaL_checkudata(L, 1, kGmatchMetatable));
    // Lua frees the userdata's memory itself but knows nothing of C++ members, so only the
    // destructor is run here.
    state->~GmatchState();
    return 0;
}

int next_gmatch(lua_State* L)
{
    // The generic for passes the state as argument 1 on each step. The previous captures that
    // follow it are ignored, since the position lives in the walker.
    auto* state = static_cast<GmatchState*>(luaL_checkudata(L, 1, kGmatchMetatable));
    core::RegexMatch match;
    std::string error;
    const core::RegexOutcome outcome = state->walker.next(match, error);
    if (outcome == core::RegexOutcome::failed)
        raise_failed(L, error);
    if (outcome == core::RegexOutcome::no_match) {
        lua_pushnil(L);
        return 1;
    }
    return push_captures(L, state->subject, match, true);
}

int regex_gmatch(lua_State* L)
{
    const std::string_view subject = subject_argument(L);
    luaL_checkstring(L, 2);
    const size_t offset = start_offset(L, 3, subject.size());
    void* memory = lua_newuserdata(L, sizeof(GmatchState));
    // The subject is copied because the loop keeps only the state alive, not the script's string.
    auto* state = new (memory) GmatchState(std::string(subject), offset);
    // Nonzero only the first time in a Lua state; later calls find the registered metatable and
    // skip filling it.
    if (luaL_newmetatable(L, kGmatchMetatable)) {
        lua_pushcfunction(L, collect_gmatch_state);
        lua_setfield(L, -2, "__gc");
        lock_metatable(L, -1);  // the state is the generic for's value, which the script holds
    }
    lua_setmetatable(L, -2);
    // Compiled only once the metatable is set, so a pattern error still leaves a userdata whose
    // "__gc" destroys the state.
    compile_or_raise(L, state->regex);
    const int state_index = lua_gettop(L);
    lua_pushcfunction(L, next_gmatch);
    lua_pushvalue(L, state_index);
    lua_pushnil(L);
    return 3;
}

// Appends the replacement of one match for a table or function replacement.
void append_looked_up(lua_State* L, std::string& out, std::string_view subject, const core::RegexMatch& match)
{
    CallThroughC nested(L);  // the function, or the table's metamethod, may call back in
    const std::string_view whole = match.group(subject, 0);
    // A table is looked up by the first group, or by the whole match without groups; a function
    // receives every group.
    const std::string_view key = match.group_count() > 1 ? match.group(subject, 1) : whole;
    if (lua_type(L, 3) == LUA_TTABLE) {
        lua_pushlstring(L, key.data(), key.size());
        lua_gettable(L, 3);
    } else {
        lua_pushvalue(L, 3);
        const int count = push_captures(L, subject, match, true);
        lua_call(L, count, 1);
    }
    // nil or false keeps the matched text unchanged. Numbers pass the string test below and are
    // converted.
    if (!lua_toboolean(L, -1)) {
        out.append(whole);
    } else if (lua_isstring(L, -1)) {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        out.append(text, length);
    } else {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    lua_pop(L, 1);
}

int regex_gsub(lua_State* L)
{
    const std::string_view subject = subject_argument(L);
    core::BoundedRegex regex;
    compile_or_raise(L, regex);
    const int type = lua_type(L, 3);
    if (!(type == LUA_TSTRING || type == LUA_TNUMBER || type == LUA_TFUNCTION || type == LUA_TTABLE))
        luaL_typerror(L, 3, "string/function/table");
    // Zero, a negative number or no argument means no limit on replacements.
    const lua_Integer limit = luaL_optinteger(L, 4, 0);

    std::string out;
    size_t copied = 0;
    lua_Integer count = 0;
    core::RegexMatchWalker walker(regex, subject);
    core::RegexMatch match;
    std::string error;
    while (limit <= 0 || count < limit) {
        const core::RegexOutcome outcome = walker.next(match, error);
        if (outcome == core::RegexOutcome::failed)
            raise_failed(L, error);
        if (outcome == core::RegexOutcome::no_match)
            break;
        // `copied` marks the end of the subject already written out. Replacing [0-9] by "x" in
        // "a1b2" appends "a" and "x" (copied 2), then "b" and "x" (copied 4), and the tail after
        // the loop is empty.
        out.append(subject.substr(copied, match.begin() - copied));
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            size_t length = 0;
            const char* format = lua_tolstring(L, 3, &length);
            core::append_regex_format(out, std::string_view(format, length), subject, match);
        } else {
            append_looked_up(L, out, subject, match);
        }
        copied = match.end();
        ++count;
    }
    if (count == 0)
        lua_pushvalue(L, 1);
    else {
        out.append(subject.substr(copied));
        lua_pushlstring(L, out.data(), out.size());
    }
    lua_pushinteger(L, count);
    return 2;
}

}  // namespace

// Leaves the new module table on the stack as the single result and sets no global itself.
int open_regex_module(lua_State* L)
{
    lua_createtable(L, 0, 4);
    lua_pushcfunction(L, regex_find);
    lua_setfield(L, -2, "find");
    lua_pushcfunction(L, regex_gmatch);
    lua_setfield(L, -2, "gmatch");
    lua_pushcfunction(L, regex_gsub);
    lua_setfield(L, -2, "gsub");
    lua_pushcfunction(L, regex_match);
    lua_setfield(L, -2, "match");
    return 1;
}

}  // namespace zyn::extension
