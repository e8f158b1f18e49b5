#pragma once
// The per-user key store in place of the registry's current-user keys:
// one small "name=value" file per key in the application-data folder.

#include <optional>
#include <string>

namespace platform {

std::optional<std::string> read_user_value(const std::string& key, const std::string& name);
bool write_user_value(const std::string& key, const std::string& name, const std::string& value);

}  // namespace platform
