#pragma once
// The list of modules that can be run: local folders below "Modules" that
// hold a module.ini, and installed Steam Workshop items that hold one (none
// on this platform, where the Steam client does not run).

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::app {

class Application;

// One installed Workshop item that holds a module.ini.
struct WorkshopItem {
    core::EngineString title;           // from the item's details; empty until they arrive
    core::EngineString install_folder;  // as Steam reports it, without a trailing separator
    bool done = false;                  // the details request has answered
};

// The names in list order: at most `max_count`, local folders in the order
// given and then Workshop titles with " (Steam Workshop)", the whole list
// reversed, so Workshop items come first (last one first) and local modules
// follow in the opposite of their order.
std::vector<core::EngineString> build_module_names(const std::vector<core::EngineString>& local_folders,
                                                   const std::vector<WorkshopItem>& workshop_items, int32_t max_count);
// The folders below "Modules" that hold a module.ini, in folder order, at
// most max_count of them (later folders are not looked at).
std::vector<core::EngineString> list_local_module_folders(int32_t max_count);

// Chooses the module that runs unless the command line names another: the
// first listed one, replaced by the registry value "last_module_kaldrin" when
// that names a usable module; then sets module_path.
void choose_startup_module(Application& app);

}  // namespace zyn::app
