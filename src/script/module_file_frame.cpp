/*
 * Opens module and engine data files for the loaders and reads the header that many of them share.
 */
#include "script/module_file_frame.h"

#include "core/engine_string.h"
#include "core/text_file_reader.h"

void open_module_file(TextFileReader& reader, const EngineString& module_path, const char* file_name)
{
    reader.open_or_fail(module_path.concat_cstr(file_name));
}

void open_data_file(TextFileReader& reader, const EngineString& module_path, const char* file_name)
{
    // A failed first open is no error: the module's own copy is optional. The second try uses the
    // bare name, without the module folder, and there a missing file is fatal.
    if (!reader.open(module_path.concat_cstr(file_name)))
        reader.open_or_fail(EngineString(file_name));
}

int32_t read_file_header(TextFileReader& reader)
{
    EngineString word;
    int32_t version = 0;
    // Both words go into the same string and are dropped unchecked; only the version is returned.
    reader.read_string(word);
    reader.read_string(word);
    reader.read_int(version);
    return version;
}
