#pragma once
// The key=value text form of a string dictionary, as the binding files use
// it: keys in byte order, one "key=value" line each. Reading skips a UTF-8
// byte-order mark on the first line, ignores lines without '=', trims key and
// value, and lets a later line replace an earlier one of the same key.

#include <map>
#include <string>

#include "core/engine_string.h"

using KeyValueText = std::map<std::string, std::string>;  // byte order of the keys

// False when the file cannot be opened; the entries read are added to out.
bool load_key_value_text(const EngineString& path, KeyValueText& out);
// Replaces the file; false when it cannot be written.
bool save_key_value_text(const EngineString& path, const KeyValueText& entries);
