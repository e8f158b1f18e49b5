#pragma once
// String values kept for the current user under the program's key
// "TorvaneKaldrinKeys" (a small file in the user's folder on this platform).
// The key is opened, and made when missing, for each operation. Values read:
// "last_module_kaldrin" (the module to run at start) and "Language" (the
// language when language.txt gives none). Main thread only.

#include "core/text/engine_string.h"

namespace zyn::core {

// A new string holding the value; empty when it is missing or unreadable.
EngineString read_registry_string(const char* value_name);
// Opens the key and reads the value into out; when the key cannot be opened
// out is left as it was.
void read_registry_string_into(const char* value_name, EngineString& out);
// Writes the value as it is; nothing happens when the key cannot be opened.
void write_registry_string(const char* value_name, const EngineString& value);

}  // namespace zyn::core
