#pragma once
// Writing a file of the user's (configuration, key bindings, the registry
// store, module configuration, the language choice, screenshots, scene-object
// files, script dictionaries; later savegames and player profiles) whole or
// not at all: the bytes go to a temporary file beside it, which is checked,
// flushed to the disk and renamed over the old file only when everything
// succeeded (the profiler's files, too large to hold first, go the same way
// through platform::ReplacingFile). A full disk or a file-size limit leaves the old
// file as it was and is logged. A file the user made read-only is left alone.

#include <string>

#include "core/text/engine_string.h"

namespace zyn::core {

// True when the file now holds exactly the bytes; otherwise one warning names
// the file and the reason, and the old file (if any) is unchanged.
[[nodiscard]] bool save_user_file(const EngineString& path, const std::string& bytes);
// The warning of a file that was not saved, for a writer that refuses the
// bytes before writing: "Could not save <path>: <reason>; the old file was
// kept" (or "no file was made" when there was none).
void report_unsaved_file(const EngineString& path, const char* reason);

}  // namespace zyn::core
