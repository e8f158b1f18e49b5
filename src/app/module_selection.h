#pragma once
// Choosing the module to run: the current module's values and name tests
// (core/files/current_module.h), and the choice by name that the registry value
// and the command line make.

#include <vector>

#include "core/files/current_module.h"

namespace zyn::app {

class Application;
struct WorkshopItem;

// The install folder of the first listed Workshop item whose title equals
// current_module_name byte for byte (two empty texts are equal); empty when
// none does.
core::EngineString get_workshop_module_folder(const std::vector<WorkshopItem>& items);

// Makes the named module the current one when the name is usable: a name
// holding "(Steam Workshop)" must name the title of a listed Workshop item
// (the text before its " (Steam Workshop)"); any other name must be a local
// module that exists. Returns false and changes nothing otherwise, as for
// any unknown name.
bool select_module_by_name(const core::EngineString& name, const std::vector<WorkshopItem>& workshop_items);
// module_path from the current choice: the Workshop item's folder and "\", or
// "Modules\<name>\".
void update_module_path(const Application& app);

}  // namespace zyn::app
