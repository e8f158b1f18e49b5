#pragma once
// The path rule of module Lua: every path a script hands to a file function
// maps into the module's Lua folder, or, after "%storage%", into the module's
// storage folder (and the shared storage folder one level above it). Climbing
// above those, drive letters, ':' (alternate streams) and '!' are refused.

#include <optional>
#include <string>
#include <string_view>

namespace zyn::extension {

// The mapped path, with '\' separators, or nothing when refused. `lua_folder`
// and `storage_folder` end in '\'.
std::optional<std::string> map_sandbox_path(std::string_view path, std::string_view lua_folder,
                                            std::string_view storage_folder);

// The same against the running module's folders; the result is a block from
// malloc that the caller frees, null when refused or when the path is null.
// It applies the text rule only: whatever opens a file goes through
// sandbox_host_path, which also follows links.
char* sandbox_lua_path(const char* path);

// The mapped path as it really leads, every link followed, in the form the
// file system opens (platform::confined_path), or nothing when refused by the
// rule or when it leads out of the Lua folder (the shared storage folder for
// "%storage%" paths) through a link. A file about to be written is checked
// through its folder.
std::optional<std::string> sandbox_host_path(std::string_view path);

}  // namespace zyn::extension
