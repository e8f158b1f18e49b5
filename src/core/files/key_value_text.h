#pragma once
// The key=value text format of small dictionary files (game variables, key
// bindings, script dictionaries): an ordered map from key to value, keys
// ordered by their bytes as unsigned values (a prefix first).
//
// Reading, line by line in text mode (CR before LF dropped): trim the line;
// on the first line only drop a UTF-8 byte-order mark (after the trim);
// when "//", ";" and "#" all occur, cut the line before the earliest of them
// (one or two of them alone stay part of the line); ignore a line without
// '='; the key is the trimmed text before the first '=', the value the
// trimmed rest; a later line replaces an earlier value. Writing: one
// "key=value" line per entry in key order, ended by CR LF. An entry that
// would not read back as it is (see key_value_text_problem) is not written
// at all: the whole save is refused rather than the entry changed.

#include <map>
#include <string>
#include <string_view>

#include "core/text/engine_string.h"

namespace zyn::core {

struct KeyByteOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    bool operator()(const EngineString& a, const EngineString& b) const { return view(a) < view(b); }
    bool operator()(const EngineString& a, std::string_view b) const { return view(a) < b; }
    bool operator()(std::string_view a, const EngineString& b) const { return a < view(b); }
    static std::string_view view(const EngineString& s) { return {s.c_str(), static_cast<size_t>(s.get_length())}; }
};

using KeyValueMap = std::map<EngineString, EngineString, KeyByteOrder>;

// Adds the file's entries to the map; false, and the map unchanged, when
// the file cannot be opened.
[[nodiscard]] bool load_key_value_text(const EngineString& path, KeyValueMap& entries);
// Replaces the file whole or not at all (save_user_file): false, logged and
// the old file kept when it could not be written or an entry cannot be held.
bool save_key_value_text(const EngineString& path, const KeyValueMap& entries);

// Why some entry cannot be written as a line and read back the same: a zero
// byte or a line break in its key or value, '=' in its key, white space at
// either end of either, all three comment markers in its line, or a
// byte-order mark at the start of the first line. Names the entry; empty
// when every entry can be written.
[[nodiscard]] std::string key_value_text_problem(const KeyValueMap& entries);

// A key or value as messages show it: in single quotes, bytes outside
// printable ASCII as \xNN, cut after 40 bytes with "...".
[[nodiscard]] std::string quote_for_message(std::string_view text);

}  // namespace zyn::core
