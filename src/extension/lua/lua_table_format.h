#pragma once
// The shape of a Lua table that a game-table function takes as one whole
// record, checked against a format text fixed in the program before the
// function reads it, so a script gets one clear error instead of half a
// record.
//
// Format language (spaces and tabs are ignored):
//   table   := '{' entry (',' entry)* '}'
//   entry   := key '=' value | '(' option (',' option)* ')'   -- a group stands last
//   key     := name | '[' name ']'                            -- [name]: optional
//   value   := table | word ('|' word)*                        -- a number stands alone
//   option  := ("key" | "val") '=' type words | ("min" | "max") '=' number
// Type words: nil bool lusrdata num str table func usrdata thread proto
// cdata, each the bit of its Lua type number; "any" is every bit.
// A table with an option group is checked pair by pair: named entries by
// their format, the other pairs by the group's key and value types, then the
// count against min and max. Without a group only the named entries count.

#include <cstdint>
#include <string>
#include <string_view>

struct lua_State;

namespace zyn::extension {

constexpr int32_t kAnyLuaType = 65535;
constexpr int32_t kNotGiven = -1;

struct FormatValue {
    int32_t value = 0;  // the type bit set, or the number
    size_t start = 0;   // a nested table format's body: first position
    size_t end = 0;     // and one past its last
    bool is_types = false;
    bool is_table = false;
};

struct FormatEntry {
    std::string key;
    bool optional = false;
    FormatValue value;
};

struct FormatOptions {
    int32_t val_types = kNotGiven;
    int32_t key_types = kNotGiven;
    int32_t min = kNotGiven;
    int32_t max = kNotGiven;
};

// Checks argument 1 of the calling Lua function against the format; raises
// "argument must be a table" or "bad table, <what is wrong>" as a Lua error.
// A fault in the program's own format text is raised as "table format
// error: <parser message>". Leaves the stack as it found it on success.
void validate_lua_table(lua_State* L, std::string_view format);

// "none", or the names of the set bits in bit order joined by '|'.
std::string type_set_text(int32_t types);
// A table key as text: a string, an integer's decimal text, or the type
// name, ',' and the value's text for any other key.
std::string key_text(lua_State* L, int index);

}  // namespace zyn::extension
