#pragma once
// The module writer: compiles a module's readable source (a folder of
// ".zmod" files, one for each file of the module it writes) into the text
// files the engine's readers take. Every source file is compiled in memory
// first; nothing is written unless all of them compiled, so an error in the
// source never leaves a half-written module.

#include <string>
#include <vector>

namespace zyn::module_writer {

struct ModuleFile {
    std::string name;  // "scripts.txt"
    std::string text;
};

// Compiles the source files of `source_folder` that the writer knows, in a
// fixed order; the names of item kinds, sounds, particle systems and scenes come
// from the files of `module_folder` (module_record_names.h). On an error, `error`
// holds "<file>:<line>: <what>".
[[nodiscard]] bool compile_module(const std::string& source_folder, const std::string& module_folder,
                                  std::vector<ModuleFile>& files, std::string& error);

// Writes each file into `folder` through a temporary file that replaces the
// old one whole.
[[nodiscard]] bool write_module_files(const std::string& folder, const std::vector<ModuleFile>& files,
                                      std::string& error);

// Whether each file in `folder` holds exactly the compiled text; `error`
// names the first that does not.
[[nodiscard]] bool check_module_files(const std::string& folder, const std::vector<ModuleFile>& files,
                                      std::string& error);

}  // namespace zyn::module_writer
