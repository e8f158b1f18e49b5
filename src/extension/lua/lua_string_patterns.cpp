/*
 * Replaces find, match, gmatch and gsub in Lua's string table with a backtracking matcher whose
 * work is counted, so that a script is stopped inside a long match once its time is spent. An
 * entry point builds a MatchState and calls match() at successive subject positions, clearing the
 * level and depth before each attempt, then pushes the captures. match() and its helpers call each
 * other with the rest of the pattern, so a null return means that this path failed and the caller
 * may try another. Errors leave through luaL_error, which does not return.
 */
#include "extension/lua/lua_string_patterns.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include <lua.hpp>

#include "extension/lua/lua_budget.h"

namespace zyn::extension {

namespace {

constexpr char kEscape = '%';
// Holds neither ')' nor ']', so a pattern whose punctuation is only these is still searched as
// plain text by find.
constexpr const char* kSpecials = "^$*+?.([%-";
constexpr int kMaxCaptures = 32;
// The matcher recurses once per pattern item it tries; past this depth the
// pattern is refused as the library refuses it.
constexpr int kMaxMatchDepth = 200;
// Marks stored in Capture::length. Both are negative so that they cannot be confused with a real
// length, which may be 0.
constexpr ptrdiff_t kCaptureUnfinished = -1;
constexpr ptrdiff_t kCapturePosition = -2;
// The deadline is read once per this many steps (a power of two).
constexpr unsigned kStepsPerDeadlineCheck = 4096;

struct Capture {
    // Points into the subject string, which must stay on the stack or in an upvalue while the
    // capture is in use.
    const char* init;
    ptrdiff_t length;
};

struct MatchState {
    // Start of the whole subject, not of the current attempt: position captures and the %f
    // look-behind are measured from it.
    const char* src_init;
    const char* src_end;
    lua_State* L;
    LuaBudget* budget;
    // Runs on across the start positions tried in one call, since the entry points reset only
    // level and depth.
    unsigned steps;
    int level;  // captures open or closed
    int depth;  // nested match calls
    Capture capture[kMaxCaptures];
};

// The <cctype> functions accept only unsigned char values and EOF, so a byte above 127 held in a
// signed char must be converted first.
unsigned char uchar(char c) { return static_cast<unsigned char>(c); }

// One step of matching work; stops the script once its time is up.
void count_step(MatchState& ms)
{
    // The mask keeps the low 12 bits, so the budget is consulted when they reach zero, for example
    // at step 4096 or 8192. This works only while the constant is a power of two.
    if ((++ms.steps & (kStepsPerDeadlineCheck - 1)) == 0 && lua_time_budget_spent(ms.budget))
        raise_over_time_budget(ms.L);
}

MatchState new_match_state(lua_State* L, const char* subject, size_t length)
{
    MatchState ms;
    ms.src_init = subject;
    ms.src_end = subject + length;
    ms.L = L;
    ms.budget = lua_budget(L);
    ms.steps = 0;
    ms.level = 0;
    ms.depth = 0;
    return ms;
}

const char* match(MatchState& ms, const char* s, const char* p);

// Turns the digit of a back reference into an array index: '1' gives 0, while '0' gives -1 and is
// refused. A capture that is still open is refused too, as it has no length yet.
int check_capture(MatchState& ms, int l)
{
    l -= '1';
    if (l < 0 || l >= ms.level || ms.capture[l].length == kCaptureUnfinished)
        return luaL_error(ms.L, "invalid capture index");
    return l;
}

// Searches from the newest capture down, so a ')' closes the innermost open one. Position captures
// carry their own mark and are passed over.
int capture_to_close(MatchState& ms)
{
    for (int level = ms.level - 1; level >= 0; --level) {
        if (ms.capture[level].length == kCaptureUnfinished)
            return level;
    }
    return luaL_error(ms.L, "invalid pattern capture");
}

// Returns the position just after one single-character item, which is where a quantifier would
// stand. Callers deal with the end of the pattern first, because the default case steps over one
// character unconditionally.
const char* class_end(MatchState& ms, const char* p)
{
    switch (*p++) {
    case kEscape:
        if (*p == '\0')
            luaL_error(ms.L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^')
            p++;
        // The body runs before ']' is tested, so a ']' directly after '[' or '[^' is a member of
        // the set: "[]]" is a complete set holding one bracket.
        do {
            if (*p == '\0')
                luaL_error(ms.L, "malformed pattern (missing ']')");
            // The character after '%' is skipped as well, so "%]" does not end the set.
            if (*(p++) == kEscape && *p != '\0')
                p++;
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

bool match_class(int c, int cl)
{
    bool res = false;
    switch (std::tolower(cl)) {
    case 'a':
        res = std::isalpha(c) != 0;
        break;
    case 'c':
        res = std::iscntrl(c) != 0;
        break;
    case 'd':
        res = std::isdigit(c) != 0;
        break;
    case 'g':
        res = std::isgraph(c) != 0;
        break;
    case 'l':
        res = std::islower(c) != 0;
        break;
    case 'p':
        res = std::ispunct(c) != 0;
        break;
    case 's':
        res = std::isspace(c) != 0;
        break;
    case 'u':
        res = std::isupper(c) != 0;
        break;
    case 'w':
        res = std::isalnum(c) != 0;
        break;
    case 'x':
        res = std::isxdigit(c) != 0;
        break;
    case 'z':
        res = c == 0;
        break;
    default:
        // Not a class letter: '%' then makes the character stand for itself, as in "%.".
        return cl == c;
    }
    // An upper-case letter gives the complement: for '7', "%d" is true and "%D" is false.
    return std::islower(cl) != 0 ? res : !res;
}

// `p` at the '[', `ec` at the closing ']'.
bool match_bracket_class(int c, const char* p, const char* ec)
{
    // The answer to give when a member matches; a leading '^' turns it round, and falling off the
    // end gives the opposite.
    bool sig = true;
    if (*(p + 1) == '^') {
        sig = false;
        p++;
    }
    while (++p < ec) {
        if (*p == kEscape) {
            p++;
            if (match_class(c, uchar(*p)))
                return sig;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            // Moves to the upper bound: in "[0-9]" p goes from '0' to '9' and the bounds are read
            // at p - 2 and p. A '-' just before the closing ']' fails the test above and counts as
            // a plain character.
            p += 2;
            if (uchar(*(p - 2)) <= c && c <= uchar(*p))
                return sig;
        } else if (uchar(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

bool single_match(int c, const char* p, const char* ep)
{
    switch (*p) {
    case '.':
        return true;
    case kEscape:
        return match_class(c, uchar(*(p + 1)));
    case '[':
        return match_bracket_class(c, p, ep - 1);
    default:
        return uchar(*p) == c;
    }
}

// With "%b()" on "(a(b))c" the depth goes 1, 2, 1, 0 and the result points at 'c'.
const char* match_balance(MatchState& ms, const char* s, const char* p)
{
    if (*p == '\0' || *(p + 1) == '\0')
        luaL_error(ms.L, "unbalanced pattern");
    if (s >= ms.src_end || *s != *p)
        return nullptr;
    const char open = *p;
    const char close = *(p + 1);
    int depth = 1;
    while (++s < ms.src_end) {
        count_step(ms);
        // The closing character is tested first, so when both delimiters are the same the next
        // occurrence ends the match instead of nesting.
        if (*s == close) {
            if (--depth == 0)
                return s + 1;
        } else if (*s == open) {
            depth++;
        }
    }
    return nullptr;
}

// Takes as many characters as fit, then gives them back one at a time until the rest of the
// pattern matches. For "a*ab" on "aab" it takes two, fails at 'b', and succeeds after giving one
// back.
const char* max_expand(MatchState& ms, const char* s, const char* p, const char* ep)
{
    ptrdiff_t i = 0;
    while (s + i < ms.src_end && single_match(uchar(*(s + i)), p, ep)) {
        count_step(ms);
        i++;
    }
    while (i >= 0) {
        if (const char* res = match(ms, s + i, ep + 1))
            return res;
        i--;
    }
    return nullptr;
}

// Tries the rest of the pattern first and takes one more character only when that fails, so "<.->"
// on "<a><b>" stops at "<a>". The steps are counted inside match().
const char* min_expand(MatchState& ms, const char* s, const char* p, const char* ep)
{
    for (;;) {
        if (const char* res = match(ms, s, ep + 1))
            return res;
        if (s < ms.src_end && single_match(uchar(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

// Matches the whole rest of the pattern before returning, so that on failure the capture can be
// taken off again and the caller can backtrack with the level it had.
const char* start_capture(MatchState& ms, const char* s, const char* p, ptrdiff_t what)
{
    const int level = ms.level;
    if (level >= kMaxCaptures)
        luaL_error(ms.L, "too many captures");
    ms.capture[level].init = s;
    ms.capture[level].length = what;
    ms.level = level + 1;
    const char* res = match(ms, s, p);
    if (res == nullptr)
        ms.level--;
    return res;
}

// On failure the capture is marked open again, because an earlier item may backtrack and reach
// this ')' at another subject position.
const char* end_capture(MatchState& ms, const char* s, const char* p)
{
    const int l = capture_to_close(ms);
    ms.capture[l].length = s - ms.capture[l].init;
    const char* res = match(ms, s, p);
    if (res == nullptr)
        ms.capture[l].length = kCaptureUnfinished;
    return res;
}

const char* match_capture(MatchState& ms, const char* s, int l)
{
    l = check_capture(ms, l);
    // A position capture's mark becomes a huge value here, so the length test below fails before
    // memcmp and the back reference does not match.
    const auto length = static_cast<size_t>(ms.capture[l].length);
    ms.steps += static_cast<unsigned>(length / 64);  // the comparison's share of the work
    count_step(ms);
    if (static_cast<size_t>(ms.src_end - s) >= length && std::memcmp(ms.capture[l].init, s, length) == 0)
        return s + length;
    return nullptr;
}

// Tries the pattern from `p` at `s`: the end of the match, or null.
const char* match_item(MatchState& ms, const char* s, const char* p)
{
    for (;;) {
        count_step(ms);
        switch (*p) {
        case '(':
            if (*(p + 1) == ')')
                return start_capture(ms, s, p + 2, kCapturePosition);
            return start_capture(ms, s, p + 1, kCaptureUnfinished);
        case ')':
            return end_capture(ms, s, p + 1);
        case '\0':
            return s;
        case '$':
            // '$' is an anchor only as the last pattern character; elsewhere it goes on to be
            // matched literally.
            if (*(p + 1) == '\0')
                return s == ms.src_end ? s : nullptr;
            break;
        case kEscape:
            if (*(p + 1) == 'b') {
                s = match_balance(ms, s, p + 2);
                if (s == nullptr)
                    return nullptr;
                // Skips '%', 'b' and the two delimiters.
                p += 4;
                continue;
            }
            if (*(p + 1) == 'f') {
                p += 2;
                if (*p != '[')
                    luaL_error(ms.L, "missing '[' after '%%f' in pattern");
                const char* ep = class_end(ms, p);
                // Both ends of the subject read as '\0'. At the start of "ab", "%f[%a]" matches
                // because '\0' is outside the set and 'a' is inside; no character is consumed.
                const char previous = s == ms.src_init ? '\0' : *(s - 1);
                const char current = s < ms.src_end ? *s : '\0';
                if (match_bracket_class(uchar(previous), p, ep - 1) || !match_bracket_class(uchar(current), p, ep - 1))
                    return nullptr;
                p = ep;
                continue;
            }
            if (std::isdigit(uchar(*(p + 1))) != 0) {
                s = match_capture(ms, s, uchar(*(p + 1)));
                if (s == nullptr)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }
        // A single character class, with its quantifier if any.
        const char* ep = class_end(ms, p);
        // False at the end of the subject, which also keeps *s from being read there. '*', '?' and
        // '-' can still match nothing.
        const bool m = s < ms.src_end && single_match(uchar(*s), p, ep);
        switch (*ep) {
        case '?':
            if (m) {
                // Tries with the character first; if the rest then fails, the loop goes on from
                // the same s without it.
                if (const char* res = match(ms, s + 1, ep + 1))
                    return res;
            }
            p = ep + 1;
            continue;
        case '*':
            return max_expand(ms, s, p, ep);
        case '+':
            // The first character is required; the others are optional and handled as for '*'.
            return m ? max_expand(ms, s + 1, p, ep) : nullptr;
        case '-':
            return min_expand(ms, s, p, ep);
        default:
            if (!m)
                return nullptr;
            // A plain item goes round the loop without recursing, so long literal text adds
            // nothing to the match depth.
            s++;
            p = ep;
            continue;
        }
    }
}

const char* match(MatchState& ms, const char* s, const char* p)
{
    // An error leaves depth raised, which does no harm because the state is dropped with the call.
    if (++ms.depth > kMaxMatchDepth)
        luaL_error(ms.L, "pattern too complex");
    const char* res = match_item(ms, s, p);
    ms.depth--;
    return res;
}

void push_one_capture(MatchState& ms, int i, const char* s, const char* e)
{
    // Without captures, index 0 stands for the whole match, so "%1" in a replacement works for a
    // pattern that has none.
    if (i >= ms.level) {
        if (i == 0)
            lua_pushlstring(ms.L, s, static_cast<size_t>(e - s));
        else
            luaL_error(ms.L, "invalid capture index");
        return;
    }
    const ptrdiff_t length = ms.capture[i].length;
    // Reached when the pattern ended with a '(' still open, as in "(a".
    if (length == kCaptureUnfinished)
        luaL_error(ms.L, "unfinished capture");
    if (length == kCapturePosition)
        lua_pushinteger(ms.L, ms.capture[i].init - ms.src_init + 1);
    else
        lua_pushlstring(ms.L, ms.capture[i].init, static_cast<size_t>(length));
}

// The captures, or the whole match when the pattern has none and `s` is given.
int push_pattern_captures(MatchState& ms, const char* s, const char* e)
{
    // find passes null for s because it has already pushed the match's positions; with no captures
    // it then adds nothing.
    const int levels = (ms.level == 0 && s != nullptr) ? 1 : ms.level;
    luaL_checkstack(ms.L, levels, "too many captures");
    for (int i = 0; i < levels; i++)
        push_one_capture(ms, i, s, e);
    return levels;
}

// A plain search, counted like the matcher's steps.
const char* find_plain(MatchState& ms, const char* s, size_t length, const char* needle, size_t needle_length)
{
    // An empty needle is found at once, so find("abc", "") returns 1 and 0. The first-byte
    // comparison below relies on the needle not being empty.
    if (needle_length == 0)
        return s;
    // Must come before the subtraction below, which is unsigned and would wrap.
    if (needle_length > length)
        return nullptr;
    const char* last = s + (length - needle_length);
    for (const char* at = s; at <= last; ++at) {
        count_step(ms);
        if (*at == *needle && std::memcmp(at + 1, needle + 1, needle_length - 1) == 0)
            return at;
        ms.steps += static_cast<unsigned>(needle_length / 64);
    }
    return nullptr;
}

// A string position as the library reads it: negative counts from the end.
ptrdiff_t relative_position(lua_Integer position, size_t length)
{
    // For length 5, -2 becomes 4; -9 becomes -3, which is returned as 0 and clamped to the start
    // by the caller.
    if (position < 0)
        position += static_cast<lua_Integer>(length) + 1;
    return position >= 0 ? static_cast<ptrdiff_t>(position) : 0;
}

int find_or_match(lua_State* L, bool find)
{
    size_t length = 0;
    size_t pattern_length = 0;
    const char* s = luaL_checklstring(L, 1, &length);
    const char* p = luaL_checklstring(L, 2, &pattern_length);
    // From here on init is a zero-based offset, held between 0 and length.
    ptrdiff_t init = relative_position(luaL_optinteger(L, 3, 1), length) - 1;
    if (init < 0)
        init = 0;
    else if (static_cast<size_t>(init) > length)
        init = static_cast<ptrdiff_t>(length);
    MatchState ms = new_match_state(L, s, length);
    if (find && (lua_toboolean(L, 4) != 0 || std::strpbrk(p, kSpecials) == nullptr)) {
        const char* found = find_plain(ms, s + init, length - static_cast<size_t>(init), p, pattern_length);
        if (found != nullptr) {
            lua_pushinteger(L, found - s + 1);
            lua_pushinteger(L, static_cast<lua_Integer>(found - s + static_cast<ptrdiff_t>(pattern_length)));
            return 2;
        }
    } else {
        // '^' ties the match to init, not to the start of the subject.
        const bool anchor = *p == '^';
        if (anchor)
            p++;
        const char* s1 = s + init;
        // The test follows the attempt, so the position at the very end is tried too, where an
        // empty match is still possible.
        do {
            ms.level = 0;
            ms.depth = 0;
            if (const char* res = match(ms, s1, p)) {
                if (find) {
                    lua_pushinteger(L, s1 - s + 1);
                    lua_pushinteger(L, res - s);
                    return push_pattern_captures(ms, nullptr, nullptr) + 2;
                }
                return push_pattern_captures(ms, s1, res);
            }
        } while (s1++ < ms.src_end && !anchor);
    }
    lua_pushnil(L);
    return 1;
}

int string_find(lua_State* L) { return find_or_match(L, true); }
int string_match(lua_State* L) { return find_or_match(L, false); }

// The iterator: upvalues subject, pattern and the position to go on from.
int gmatch_step(lua_State* L)
{
    size_t length = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &length);
    const char* p = lua_tostring(L, lua_upvalueindex(2));
    MatchState ms = new_match_state(L, s, length);
    // Upvalue 3 is a zero-based offset. After an empty match at the end it is length + 1, so the
    // next call skips the loop and returns no values, which ends a for loop. A leading '^' is not
    // an anchor here: the matcher takes it as an ordinary character.
    for (const char* src = s + static_cast<ptrdiff_t>(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.src_end;
         src++) {
        ms.level = 0;
        ms.depth = 0;
        if (const char* e = match(ms, src, p)) {
            lua_Integer next = e - s;
            if (e == src)
                next++;  // an empty match: go on one further
            lua_pushinteger(L, next);
            lua_replace(L, lua_upvalueindex(3));
            return push_pattern_captures(ms, src, e);
        }
    }
    return 0;
}

int string_gmatch(lua_State* L)
{
    // The checks also turn a number argument into a string in place, so the iterator finds strings
    // in its upvalues.
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    // Drops extra arguments so that subject, pattern and offset are the three values the closure
    // takes, in that order.
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, gmatch_step, 3);
    return 1;
}

// With captures "a" and "b", the replacement "%2%1" adds "ba". '%' before a character that is not
// a digit adds that character, so "%%" gives one percent sign.
void add_replacement_text(MatchState& ms, luaL_Buffer& b, const char* s, const char* e)
{
    size_t length = 0;
    const char* news = lua_tolstring(ms.L, 3, &length);
    for (size_t i = 0; i < length; i++) {
        count_step(ms);
        if (news[i] != kEscape) {
            luaL_addchar(&b, news[i]);
            continue;
        }
        i++;
        if (std::isdigit(uchar(news[i])) == 0) {
            luaL_addchar(&b, news[i]);
        } else if (news[i] == '0') {
            luaL_addlstring(&b, s, static_cast<size_t>(e - s));
        } else {
            push_one_capture(ms, news[i] - '1', s, e);
            // luaL_addvalue takes the value from the top of the stack, so push_one_capture must
            // leave exactly one there.
            luaL_addvalue(&b);
        }
    }
}

void add_replacement(MatchState& ms, luaL_Buffer& b, const char* s, const char* e)
{
    lua_State* L = ms.L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        add_replacement_text(ms, b, s, e);
        return;
    case LUA_TFUNCTION: {
        CallThroughC nested(L);
        lua_pushvalue(L, 3);
        // The count is both the number of values pushed and the number of arguments passed, so the
        // function gets the captures, or the whole match if there are none.
        const int count = push_pattern_captures(ms, s, e);
        lua_call(L, count, 1);
        break;
    }
    case LUA_TTABLE: {
        CallThroughC nested(L);  // the table's metamethods are Lua too
        // The key is the first capture, or the whole match when the pattern has none.
        push_one_capture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    }
    default:
        break;
    }
    // A nil or false result keeps the matched text unchanged. Numbers pass the next test because
    // lua_isstring accepts them.
    if (lua_toboolean(L, -1) == 0) {
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    } else if (lua_isstring(L, -1) == 0) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(&b);
}

int string_gsub(lua_State* L)
{
    size_t length = 0;
    const char* src = luaL_checklstring(L, 1, &length);
    const char* p = luaL_checkstring(L, 2);
    const int replacement = lua_type(L, 3);
    // The default allows a match at each position and one at the end: gsub("abc", "", "-") gives
    // "-a-b-c-" and 4.
    const lua_Integer max_s = luaL_optinteger(L, 4, static_cast<lua_Integer>(length) + 1);
    const bool anchor = *p == '^';
    if (anchor)
        p++;
    luaL_argcheck(L,
                  replacement == LUA_TNUMBER || replacement == LUA_TSTRING || replacement == LUA_TFUNCTION ||
                      replacement == LUA_TTABLE,
                  3, "string/function/table expected");
    luaL_Buffer b;
    // The buffer may keep pieces on the Lua stack, so code between two additions must leave the
    // stack as it found it, apart from a value about to be added.
    luaL_buffinit(L, &b);
    MatchState ms = new_match_state(L, src, length);
    lua_Integer n = 0;
    while (n < max_s) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = match(ms, src, p);
        if (e != nullptr) {
            n++;
            add_replacement(ms, b, src, e);
        }
        // Each round moves src forward or leaves the loop. After an empty match or none, one
        // subject character is copied, so the same position is not matched again.
        if (e != nullptr && e > src)
            src = e;
        else if (src < ms.src_end)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor)
            break;
    }
    // Copies whatever was not reached, whether the limit, the anchor or the end of the subject
    // stopped the loop.
    luaL_addlstring(&b, src, static_cast<size_t>(ms.src_end - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

}  // namespace

// Has to run after the string library is opened, since without a "string" table nothing is
// installed. The other string functions stay as they are, and the stack ends at its former height.
void install_bounded_string_patterns(lua_State* L)
{
    lua_getglobal(L, "string");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    static constexpr luaL_Reg kFunctions[] = {{"find", string_find},
                                              {"match", string_match},
                                              {"gmatch", string_gmatch},
                                              {"gsub", string_gsub}};
    for (const luaL_Reg& function : kFunctions) {
        lua_pushcfunction(L, function.func);
        // lua_setfield pops the function, so the table is back on top for the next round.
        lua_setfield(L, -2, function.name);
    }
    lua_pop(L, 1);
}

}  // namespace zyn::extension
