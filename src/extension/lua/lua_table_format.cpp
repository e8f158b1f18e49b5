/*
 * Checks the Lua table at argument 1 against a short format text and raises a Lua error at the
 * first mismatch. The entry function strips blanks from the format, finds the outer brackets and
 * hands the body between them to the checker, which parses it into entries and options and
 * compares the table with those. Nested tables recurse: an entry records just where its nested
 * body starts and ends, and that body is parsed when a table value reaches it. Table faults travel
 * in a string passed by reference, format faults in a member, and the member wins when it is set.
 */
#include "extension/lua/lua_table_format.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <vector>

#include <lua.hpp>

namespace zyn::extension {

namespace {

// A name's position is its Lua type number, so the order is fixed: "num" at position 3 becomes the
// bit 1 << 3 = 8, and type_set_text reads the same positions back into words.
constexpr const char* kTypeNames[] = {
    "nil", "bool", "lusrdata", "num", "str", "table", "func", "usrdata", "thread", "proto", "cdata",
};
constexpr int32_t kTypeNameCount = static_cast<int32_t>(std::size(kTypeNames));
constexpr int32_t kTableTypeBit = 1 << LUA_TTABLE;

bool is_word_char(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// An empty word, a sign or a decimal point gives false, so a negative number can't be written in a
// format.
bool is_digits(std::string_view word)
{
    if (word.empty())
        return false;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::optional<int32_t> type_bit(std::string_view word)
{
    if (word == "any")
        return kAnyLuaType;
    for (int32_t i = 0; i < kTypeNameCount; ++i) {
        if (word == kTypeNames[i])
            return 1 << i;
    }
    return std::nullopt;
}

int32_t to_int(lua_Number n)
{
    // The bounds lie one outside the int32_t range because the cast cuts toward zero: 2147483647.9
    // still becomes 2147483647. The negated test also sends NaN to INT32_MIN, since casting it
    // would be undefined.
    if (!(n > -2147483649.0 && n < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(n);
}

int32_t type_bit_of(lua_State* L, int index) { return 1 << lua_type(L, index); }

// The format with spaces and tabs removed, parsed on demand as the table is
// walked. A fault in the format text (the program's own) is kept apart from
// a mismatch of the table (the script's).
class TableFormatChecker {
public:
    // The format must come without blanks, since the parser skips none. Entries hold positions
    // into this copy, so it must not change during the check.
    TableFormatChecker(lua_State* L, std::string format) : m_L(L), m_format(std::move(format)) {}

    const std::string& format() const { return m_format; }
    const std::string& format_error() const { return m_format_error; }

    // The position of the bracket closing the one at `open`, or npos after a format error.
    size_t matching_bracket(size_t open);

    // `index` must be counted from the stack's bottom, as the check pushes values of its own.
    // False means either `error` or format_error() holds the reason; the stack height is the same
    // on both results.
    bool check_table_spec(int index, size_t first, size_t last, const std::string& path, std::string& error);

private:
    bool parse_body(size_t first, size_t last, std::vector<FormatEntry>& entries,
                    std::optional<FormatOptions>& options);
    // A key entry from `pos`; `next` is the position after the value's last character.
    bool parse_entry(size_t pos, size_t last, FormatEntry& entry, size_t& next);
    bool parse_words(size_t pos, size_t end, FormatValue& value);
    bool parse_options(size_t open, size_t close, FormatOptions& options);
    bool check_value(const FormatEntry& entry, const std::string& path, std::string& error);

    // Keeps the first message, and returns false so that a parser step can return the call
    // directly.
    bool fail(std::string message)
    {
        if (m_format_error.empty())
            m_format_error = std::move(message);
        return false;
    }

    lua_State* m_L;
    std::string m_format;
    std::string m_format_error;
};

size_t TableFormatChecker::matching_bracket(size_t open)
{
    const char opening = m_format[open];
    const char closing = opening == '{' ? '}' : opening == '[' ? ']' : ')';
    // Just the bracket kind found at `open` is counted; other kinds pass as plain text. In
    // "{a={b=num}}" the depth from position 0 rises to 2 at position 3, falls to 1 at 9 and
    // reaches 0 at 10, which is returned.
    const bool nests = opening == '{';
    int32_t depth = 0;
    for (size_t i = open; i < m_format.size(); ++i) {
        if (m_format[i] == opening) {
            if (depth > 0 && !nests) {
                fail("Nesting at position " + std::to_string(i) + " not allowed for '" + opening + "' at position " +
                     std::to_string(open));
                return std::string::npos;
            }
            ++depth;
        } else if (m_format[i] == closing && --depth == 0) {
            return i;
        }
    }
    fail("Missing closing bracket for '" + std::string(1, opening) + "' at position " + std::to_string(open));
    return std::string::npos;
}

// "num|str" gives 8 | 16 = 24 with is_types set; "12" gives 12 with is_types clear, which
// check_value takes as an exact number.
bool TableFormatChecker::parse_words(size_t pos, size_t end, FormatValue& value)
{
    value.is_types = false;
    value.value = 0;
    bool have_type = false;
    bool have_number = false;
    while (true) {
        size_t word_end = pos;
        while (word_end < end && is_word_char(m_format[word_end]))
            ++word_end;
        const std::string_view word(m_format.data() + pos, word_end - pos);
        if (word.empty())
            return fail("Empty value at position " + std::to_string(pos));
        // A '|' promises another word. For "num|" the next round starts at `end`, finds an empty
        // word and fails there.
        const bool followed = word_end < end && m_format[word_end] == '|';
        if (is_digits(word)) {
            if (have_type || followed)
                return fail("Can't combine number and flag, at " + std::to_string(pos));
            value.value = to_int(std::strtod(std::string(word).c_str(), nullptr));
            have_number = true;
        } else {
            const std::optional<int32_t> bit = type_bit(word);
            if (!bit)
                return fail("unrecognized flag '" + std::string(word) + "'");
            if (have_number)
                return fail("Can't combine number and flag, at " + std::to_string(pos));
            value.value |= *bit;
            value.is_types = true;
            have_type = true;
        }
        // The word scan stops at the first character that is no letter, digit or underscore, so
        // stopping before `end` means a stray character.
        if (!followed)
            return word_end == end || fail("Empty value at position " + std::to_string(word_end));
        pos = word_end + 1;
    }
}

bool TableFormatChecker::parse_entry(size_t pos, size_t last, FormatEntry& entry, size_t& next)
{
    entry = FormatEntry();
    size_t value_pos = 0;
    if (m_format[pos] == '[') {
        const size_t close = matching_bracket(pos);
        if (close == std::string::npos)
            return false;
        entry.key = m_format.substr(pos + 1, close - pos - 1);
        entry.optional = true;
        if (close + 1 >= last || m_format[close + 1] != '=')
            return fail("Could not find end of key name at " + std::to_string(pos));
        value_pos = close + 2;
    } else {
        const size_t equals = m_format.find('=', pos);
        if (equals == std::string::npos || equals >= last)
            return fail("Could not find end of key name at " + std::to_string(pos));
        entry.key = m_format.substr(pos, equals - pos);
        value_pos = equals + 1;
    }
    if (value_pos < last && m_format[value_pos] == '{') {
        const size_t close = matching_bracket(value_pos);
        if (close == std::string::npos)
            return false;
        entry.value.is_table = true;
        entry.value.value = kTableTypeBit;
        entry.value.start = value_pos + 1;
        entry.value.end = close;
        // Steps over the closing bracket and the separator behind it. For a last entry this lands
        // beyond `last`, which ends the caller's loop: in "{a={b=num}}" `last` is 10 and `next`
        // becomes 11.
        next = close + 2;
        return true;
    }
    size_t value_end = m_format.find(',', value_pos);
    // The search runs over the whole format, so the comma found may belong to an enclosing table.
    // In "{a={b=num},c=str}" the inner body ends at 9 and the comma is at 10, so the value is cut
    // at 9.
    if (value_end == std::string::npos || value_end > last)
        value_end = last;
    next = value_end + 1;
    return parse_words(value_pos, value_end, entry.value);
}

// Options share the key=value syntax of entries, so parse_entry reads them and the forms an option
// can't take are refused afterwards. "(key=num,max=4)" sets key_types to 8 and max to 4 and leaves
// the others at kNotGiven.
bool TableFormatChecker::parse_options(size_t open, size_t close, FormatOptions& options)
{
    size_t pos = open + 1;
    while (pos < close) {
        FormatEntry option;
        size_t next = 0;
        if (!parse_entry(pos, close, option, next))
            return false;
        const std::string at = std::to_string(pos);
        if (option.optional)
            return fail("Option key can't be optional, at position " + at);
        if (option.value.is_table)
            return fail("Option val can't be a table, at position " + at);
        if (option.key == "key" || option.key == "val") {
            if (!option.value.is_types)
                return fail("Option [" + option.key + "] must be flag, at " + at);
            (option.key == "key" ? options.key_types : options.val_types) = option.value.value;
        } else if (option.key == "min" || option.key == "max") {
            if (option.value.is_types)
                return fail("Option [" + option.key + "] must be num, at " + at);
            (option.key == "min" ? options.min : options.max) = option.value.value;
        } else {
            return fail("Unrecognized option key at position " + at);
        }
        pos = next;
    }
    return true;
}

bool TableFormatChecker::parse_body(size_t first, size_t last, std::vector<FormatEntry>& entries,
                                    std::optional<FormatOptions>& options)
{
    size_t pos = first;
    while (pos < last) {
        if (m_format[pos] == '(') {
            const size_t close = matching_bracket(pos);
            if (close == std::string::npos)
                return false;
            // Having options at all switches check_table_spec to the pair-by-pair check, even for
            // an empty "()". A further group starts again from unset values.
            options.emplace();
            if (!parse_options(pos, close, *options))
                return false;
            pos = close + 2;
            continue;
        }
        FormatEntry entry;
        size_t next = 0;
        if (!parse_entry(pos, last, entry, next))
            return false;
        entries.push_back(std::move(entry));
        pos = next;
    }
    return true;
}

// Expects the value on top of the stack and leaves it there for the caller to pop.
bool TableFormatChecker::check_value(const FormatEntry& entry, const std::string& path, std::string& error)
{
    lua_State* L = m_L;
    const std::string name = path + "." + entry.key;
    if (entry.value.is_types) {
        if ((entry.value.value & type_bit_of(L, -1)) != 0)
            return true;
        error = "val of " + name + " has invalid type. Allowed  '" + type_set_text(entry.value.value) + "', got '" +
                type_set_text(type_bit_of(L, -1)) + "'";
        return false;
    }
    if (entry.value.is_table) {
        if (!lua_istable(L, -1)) {
            error = "val of " + name + " must be a table";
            return false;
        }
        // The top is passed as an absolute index because the nested check pushes above it. The
        // path grows with the depth: a fault in x of the nested table pos is reported as
        // "table->pos.x".
        return check_table_spec(lua_gettop(L), entry.value.start, entry.value.end, path + "->" + entry.key, error);
    }
    if (lua_type(L, -1) != LUA_TNUMBER) {
        error = "val of " + name + " must be a num";
        return false;
    }
    // The script's number is cut to an integer first, so 5.7 matches a format value of 5. The
    // string "5" has already failed the type test above.
    if (to_int(lua_tonumber(L, -1)) != entry.value.value) {
        error = "val of " + name + " must be " + std::to_string(entry.value.value);
        return false;
    }
    return true;
}

bool TableFormatChecker::check_table_spec(int index, size_t first, size_t last, const std::string& path,
                                          std::string& error)
{
    lua_State* L = m_L;
    std::vector<FormatEntry> entries;
    std::optional<FormatOptions> options;
    // Parsing comes before the first push, so a format error returns with the stack untouched.
    if (!parse_body(first, last, entries, options))
        return false;
    // Each nesting level keeps its own values on the stack while the deeper one runs, so each
    // reserves its own room.
    luaL_checkstack(L, 4, "table check");

    if (!options) {
        for (const FormatEntry& entry : entries) {
            // A key of digits is an integer index: "1" reads t[1], not t["1"], and reads it raw.
            // Other names go through lua_getfield, which honours an __index metamethod.
            if (is_digits(entry.key))
                lua_rawgeti(L, index, to_int(std::strtod(entry.key.c_str(), nullptr)));
            else
                lua_getfield(L, index, entry.key.c_str());
            // A missing key reads as nil. An optional entry accepts that; otherwise the type set
            // must hold the nil bit, as "nil|num" (1 | 8 = 9) does.
            const bool ok = (lua_isnil(L, -1) && entry.optional) || check_value(entry, path, error);
            lua_pop(L, 1);
            if (!ok)
                return false;
        }
        return true;
    }

    int32_t count = 0;
    lua_pushnil(L);
    // Visits just the pairs present, so a named entry the table lacks is not reported by name
    // here; it shows at most through min.
    while (lua_next(L, index) != 0) {
        ++count;
        const int key_type = lua_type(L, -2);
        const std::string key = key_text(L, -2);
        const FormatEntry* named = nullptr;
        if (key_type == LUA_TNUMBER || key_type == LUA_TSTRING) {
            for (const FormatEntry& entry : entries) {
                // Keys are compared as text, so both t[1] and t["1"] match an entry "1". The loop
                // runs on after a match, so the last of several entries with one key decides.
                if (entry.key == key)
                    named = &entry;
            }
        }
        bool ok = true;
        if (named != nullptr) {
            // A named pair answers to its own format alone; the group's key and value types are
            // not applied to it.
            ok = check_value(*named, path, error);
        } else if (options->key_types != kNotGiven && (options->key_types & type_bit_of(L, -2)) == 0) {
            error = "key of " + path + "." + key + " has invalid type";
            ok = false;
        } else if (options->val_types != kNotGiven && (options->val_types & type_bit_of(L, -1)) == 0) {
            error = "val of " + path + "." + key + " has invalid type";
            ok = false;
        }
        // The value goes but the key stays, because lua_next needs it to find the next pair. On
        // failure the key is popped too.
        lua_pop(L, 1);
        if (!ok) {
            lua_pop(L, 1);
            return false;
        }
    }
    // The count includes named pairs, and both limits are inclusive: max=4 accepts 4 pairs and
    // refuses 5. A format can't spell -1, so kNotGiven never clashes with a written limit.
    if (options->min != kNotGiven && count < options->min) {
        error = path + " must have min " + std::to_string(options->min) + " entries";
        return false;
    }
    if (options->max != kNotGiven && count > options->max) {
        error = path + " must have max " + std::to_string(options->max) + " entries";
        return false;
    }
    return true;
}

// Blanks vanish inside names too, so "my key" becomes "mykey", and positions in format errors
// count in the stripped text.
std::string without_blanks(std::string_view format)
{
    std::string text;
    for (const char c : format) {
        if (c != ' ' && c != '\t')
            text += c;
    }
    return text;
}

}  // namespace

std::string type_set_text(int32_t types)
{
    if (types == 0)
        return "none";
    std::string text;
    // Bits without a name are skipped: 24 gives "num|str", while 65535 lists the names in the
    // array and drops the higher bits.
    for (int32_t i = 0; i < kTypeNameCount; ++i) {
        if ((types & (1 << i)) == 0)
            continue;
        if (!text.empty())
            text += '|';
        text += kTypeNames[i];
    }
    return text;
}

std::string key_text(lua_State* L, int index)
{
    // The type is tested first because lua_tolstring would turn a number key into a string in
    // place and confuse a running lua_next. Numbers lose their fraction, so 2.7 gives "2"; a
    // boolean key gives "boolean,".
    switch (lua_type(L, index)) {
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    case LUA_TNUMBER:
        return std::to_string(static_cast<long long>(lua_tonumber(L, index)));
    default:
        // Only strings and numbers have a text form, and neither reaches here.
        return std::string(luaL_typename(L, index)) + ",";
    }
}

void validate_lua_table(lua_State* L, std::string_view format)
{
    // The errors are raised as plain texts, without the caller's position,
    // so that they begin with their own words.
    if (!lua_istable(L, 1)) {
        lua_pushliteral(L, "argument must be a table");
        lua_error(L);
        return;
    }
    std::string error;
    {
        TableFormatChecker checker(L, without_blanks(format));
        const std::string& text = checker.format();
        // Stays npos both when the text doesn't open with '{' and when the bracket is never
        // closed; an empty format_error() tells the first case apart below.
        size_t close = std::string::npos;
        if (!text.empty() && text[0] == '{')
            close = checker.matching_bracket(0);
        // Text behind the outer bracket, as in "{a=num}x", is refused before the table is looked
        // at.
        if (close != std::string::npos && close + 1 != text.size())
            error = "table format error: Structure does not stop behind closing bracket";
        else if (close == std::string::npos)
            error = "table format error: " +
                    (checker.format_error().empty() ? std::string("Missing opening bracket") : checker.format_error());
        else if (!checker.check_table_spec(1, 1, close, "table", error))
            error = checker.format_error().empty() ? "bad table, " + error
                                                   : "table format error: " + checker.format_error();
    }
    // Raised after every C++ object of the check is gone.
    if (!error.empty()) {
        // The length is passed along because a key quoted in the message may contain zero bytes.
        lua_pushlstring(L, error.data(), error.size());
        lua_error(L);
    }
}

}  // namespace zyn::extension
