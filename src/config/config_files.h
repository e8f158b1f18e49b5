#pragma once
// The configuration files and the order in which they are read and written:
// the user's qel_config.ini (file index 0), the module's module_config.ini
// (index 1) and an optional extra file named on the command line (index 2,
// unless it names one of the others by the same text). Each later file
// overrides the earlier ones; each save gives every file exactly the
// settings it set last, and the user's file also every setting no file sets.

#include "core/text/engine_string.h"

namespace zyn::config {

// Start-up, once, before the log is opened. `config_path` is the value of
// --config-path (empty when absent); `module_name` and `module_path` are the
// module being run ("Modules\<name>\" for a local module). The three are
// kept for the saves.
void load_config_files(const core::EngineString& config_path, const core::EngineString& module_name,
                       const core::EngineString& module_path);

// Rewrites the user file, the module file and the extra file (when one was
// given) from the current settings. May run on the render thread; it holds
// config_store_mutex throughout.
void save_config_files();

// The user file: qel_config.ini in the game's folder below the user's
// documents folder ("Torvane Kaldrin ZYN2"); creates that folder.
core::EngineString get_user_config_path();
// The module file: module_config.ini in the module's folder below the game's
// folder; creates both folders.
core::EngineString get_module_config_path(const core::EngineString& module_name);

}  // namespace zyn::config
