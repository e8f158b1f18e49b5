/*
 * Opens module text files by joining path and name, with a second location for data files, and
 * reads the version from the header.
 */
#include "script/loading/module_file_frame.h"

#include "core/files/text_file_reader.h"
#include "core/text/engine_string.h"

namespace zyn::script {

void open_module_file(core::TextFileReader& reader, const core::EngineString& module_path, const char* file_name)
{
    reader.open_or_fail(module_path.concat_cstr(file_name));
}

void open_data_file(core::TextFileReader& reader, const core::EngineString& module_path, const char* file_name)
{
    // The first attempt uses open, which reports failure, because open_or_fail would end the
    // program before the second location was tried.
    if (!reader.open(module_path.concat_cstr(file_name)))
        reader.open_or_fail(core::EngineString(file_name));
}

int32_t read_file_header(core::TextFileReader& reader)
{
    core::EngineString word;
    int32_t version = 0;
    reader.read_string(word);
    reader.read_string(word);
    reader.read_int(version);
    return version;
}

}  // namespace zyn::script
