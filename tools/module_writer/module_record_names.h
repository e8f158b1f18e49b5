#pragma once
// The names of records the writer does not compile but a source may name:
// item kinds (item_kinds1.txt), sounds (sounds.txt) and particle systems
// (particle_systems.txt) of the module folder, read with the engine's own
// readers. A file the module lacks, or one the writer compiles from its
// source (named in `compiled`), gives no names here.

#include <string>
#include <vector>

#include "module_names.h"

namespace zyn::module_writer {

[[nodiscard]] bool collect_module_record_names(const std::string& module_folder,
                                               const std::vector<std::string>& compiled, ModuleNames& names,
                                               std::string& error);

}  // namespace zyn::module_writer
