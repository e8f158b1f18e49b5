#pragma once
// Writing a file of the user's (configuration, key bindings, the registry
// store, module configuration, the language choice; later savegames and
// profiles) whole or not at all: the bytes go to a temporary file beside it,
// which is checked, flushed to the disk and renamed over the old file only
// when everything succeeded. A full disk or a file-size limit leaves the old
// file as it was and is logged. A file the user made read-only is left alone.

#include <string>

#include "core/engine_string.h"

// True when the file now holds exactly the bytes; otherwise one warning names
// the file and the reason, and the old file is unchanged.
[[nodiscard]] bool save_user_file(const EngineString& path, const std::string& bytes);
