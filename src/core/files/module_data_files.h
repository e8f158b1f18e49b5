#pragma once
// The names of three of the module's data files. An extension operation may
// replace them before loading; module loading, the new campaign and the
// shutdown's freeing of the records read them.

#include "core/text/engine_string.h"

namespace zyn::core {

struct ModuleDataFiles {
    EngineString item_kinds_file = "item_kinds1.txt";
    EngineString troops_file = "troops.txt";
    EngineString parties_file = "parties.txt";
};

ModuleDataFiles& module_data_files();

}  // namespace zyn::core
