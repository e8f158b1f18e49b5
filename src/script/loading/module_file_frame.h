#pragma once
// How the loaders open a module file and read its frame. A missing file
// ends the program with "Unable to open file <path>".

#include <cstdint>

namespace zyn::core {
class EngineString;
class TextFileReader;
}  // namespace zyn::core

namespace zyn::script {

// <module_path><file_name>; the module path ends in a separator.
void open_module_file(core::TextFileReader& reader, const core::EngineString& module_path, const char* file_name);
// An engine Data file: the module's own copy first, else the one at the
// same path below the working folder (the game's folder).
void open_data_file(core::TextFileReader& reader, const core::EngineString& module_path, const char* file_name);
// The header: the file's kind (two words) and its version, which it returns.
int32_t read_file_header(core::TextFileReader& reader);

}  // namespace zyn::script
