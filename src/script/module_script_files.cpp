/*
 * Reads scripts, the two string tables and the two kinds of trigger from the module folder. The
 * functions share one pattern: open, skip the header if this code handles it, parse, then ask the
 * owner of the records for its count.
 */
#include "script/module_script_files.h"

#include "core/engine_string.h"
#include "core/text_file_reader.h"
#include "script/module_file_frame.h"
#include "script/module_strings.h"
#include "script/script.h"
#include "script/simple_trigger.h"
#include "script/trigger.h"

int32_t load_scripts_file(const EngineString& module_path)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "scripts.txt");
    // The reader is passed on untouched, so whatever stands at the start of scripts.txt is left to
    // read_scripts.
    read_scripts(reader);
    return script_count();
}

int32_t load_strings_file(const EngineString& module_path)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "strings.txt");
    read_file_header(reader);
    // The header is skipped first because read_module_strings expects the record count as its next
    // token.
    read_module_strings(reader);
    return module_string_count();
}

int32_t load_quick_strings_file(const EngineString& module_path)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "quick_strings.txt");
    // Called without a header read, since the count comes first in this file.
    read_quick_strings(reader);
    return quick_string_count();
}

int32_t load_triggers_file(const EngineString& module_path, TriggerList& triggers)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "triggers.txt");
    read_file_header(reader);
    triggers.read(reader, "Game");
    // The count comes from the caller's list after the read, so it describes that list and no
    // global table.
    return triggers.count();
}

int32_t load_simple_triggers_file(const EngineString& module_path, SimpleTriggerList& simple_triggers)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "simple_triggers.txt");
    read_file_header(reader);
    simple_triggers.read(reader, "Simple");
    return simple_triggers.count();
}
