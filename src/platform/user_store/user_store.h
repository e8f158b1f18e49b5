#pragma once
// The per-user key store in place of the registry's current-user keys:
// one small file "<application-data folder>/<key>.ini" per key, one
// "name=value" line per value (the name is everything before the first '=',
// the value the rest of the line; a trailing '\r' is dropped). Names are
// compared exactly; lines that are not "name=value" are kept as they are.
//
// A key is one file-name piece: empty keys, ".", "..", and keys with '/', '\'
// or a zero byte are refused, so a key from outside cannot leave the folder.
// A name must not hold '=', and neither a name nor a value may hold a line
// break or a zero byte.

#include <optional>
#include <string>

namespace zyn::platform {

// The value; nothing when the key, its file or the value is missing, or the key is refused.
std::optional<std::string> read_user_value(const std::string& key, const std::string& name);
// Opens the key as the registry opens a key on every use: creates its file,
// empty, when it is missing. False when refused or the file cannot be made;
// created tells whether this call made it.
bool open_user_key(const std::string& key, bool* created);
// Sets the value, making the folder when needed and replacing the file
// atomically; false when refused or the file cannot be written.
bool write_user_value(const std::string& key, const std::string& name, const std::string& value);

}  // namespace zyn::platform
