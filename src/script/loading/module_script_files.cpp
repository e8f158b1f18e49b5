/*
 * Loads the script machine's own module files: a function opens one file with a reader on its
 * stack, hands that reader to the parser that keeps the records, and returns the parser's count.
 * Script and string records go to tables behind their own modules, while triggers go into the list
 * the caller passes in. The reader is gone when the function returns.
 */
#include "script/loading/module_script_files.h"

#include "core/files/text_file_reader.h"
#include "core/text/engine_string.h"
#include "script/interpreter/script.h"
#include "script/loading/module_file_frame.h"
#include "script/loading/module_strings.h"
#include "script/triggers/simple_trigger.h"
#include "script/triggers/trigger.h"

namespace zyn::script {

int32_t load_scripts_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    open_module_file(reader, module_path, "scripts.txt");
    // read_scripts takes the reader at the file's first token; the header that opens scripts.txt
    // is not consumed here, unlike in the loaders below.
    read_scripts(reader);
    return script_count();
}

int32_t load_strings_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    open_module_file(reader, module_path, "strings.txt");
    read_file_header(reader);
    read_module_strings(reader);
    return module_string_count();
}

int32_t load_quick_strings_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    open_module_file(reader, module_path, "quick_strings.txt");
    // The first token of this file is already the record count, so a read_file_header here would
    // swallow it together with the first record's id.
    read_quick_strings(reader);
    return quick_string_count();
}

int32_t load_triggers_file(const core::EngineString& module_path, TriggerList& triggers)
{
    core::TextFileReader reader;
    open_module_file(reader, module_path, "triggers.txt");
    read_file_header(reader);
    triggers.read(reader, "Game");
    return triggers.count();
}

int32_t load_simple_triggers_file(const core::EngineString& module_path, SimpleTriggerList& simple_triggers)
{
    core::TextFileReader reader;
    open_module_file(reader, module_path, "simple_triggers.txt");
    read_file_header(reader);
    simple_triggers.read(reader, "Simple");
    return simple_triggers.count();
}

}  // namespace zyn::script
