#include "core/user/registry_store.h"

#include <optional>
#include <string>

#include "core/log/log.h"
#include "platform/user_store/user_store.h"

namespace zyn::core {

namespace {

constexpr const char* kKeyName = "TorvaneKaldrinKeys";
// The read buffer: a value must fit with its terminating zero.
constexpr size_t kValueBufferBytes = 256;

bool open_key()
{
    bool created = false;
    if (!platform::open_user_key(kKeyName, &created))
        return false;
    if (created)
        log_message("Creating new registry key...");
    return true;
}

// Reads from the open key: empty when the value is missing or too long for the buffer.
void query_registry_string(const char* value_name, EngineString& out)
{
    out.clear();
    const std::optional<std::string> value = platform::read_user_value(kKeyName, value_name);
    if (!value || value->size() + 1 > kValueBufferBytes)
        return;
    out.assign_standard_string(value->substr(0, value->find('\0')));
}

}  // namespace

EngineString read_registry_string(const char* value_name)
{
    EngineString value;
    read_registry_string_into(value_name, value);
    return value;
}

void read_registry_string_into(const char* value_name, EngineString& out)
{
    if (!open_key())
        return;
    query_registry_string(value_name, out);
}

void write_registry_string(const char* value_name, const EngineString& value)
{
    if (!open_key())
        return;
    // The store is replaced whole or not at all; a failure keeps the old values.
    if (!platform::write_user_value(kKeyName, value_name, value.c_str()))
        log_warning("Could not save the registry value %s", value_name);
}

}  // namespace zyn::core
