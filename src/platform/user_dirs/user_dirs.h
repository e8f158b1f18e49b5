#pragma once
// Per-user folders. The game's application-data folder maps to
// $XDG_CONFIG_HOME (default ~/.config) and its documents folder to
// $XDG_DATA_HOME (default ~/.local/share).

#include <string>

namespace zyn::platform {

// The variables count only when they hold an absolute path. HOME comes from
// the environment, else from the password database; both empty when there is
// no home.
std::string get_app_data_folder();   // no trailing separator
std::string get_documents_folder();  // no trailing separator
std::string get_temp_folder();       // $TMPDIR when absolute, else /tmp; no trailing separator

}  // namespace zyn::platform
