#include "script/module_script_files.h"

#include "core/engine_string.h"
#include "core/text_file_reader.h"
#include "script/module_strings.h"
#include "script/script.h"
#include "script/simple_trigger.h"
#include "script/trigger.h"

namespace {

void open_module_file(TextFileReader& reader, const EngineString& module_path, const char* file_name)
{
    reader.open_or_fail(module_path.concat_cstr(file_name));
}

// The file's kind and version; nothing here depends on them.
void skip_header(TextFileReader& reader)
{
    EngineString word;
    int32_t version = 0;
    reader.read_string(word);
    reader.read_string(word);
    reader.read_int(version);
}

}  // namespace

void load_scripts_file(const EngineString& module_path)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "scripts.txt");
    read_scripts(reader);
}

void load_strings_file(const EngineString& module_path)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "strings.txt");
    skip_header(reader);
    read_module_strings(reader);
}

void load_quick_strings_file(const EngineString& module_path)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "quick_strings.txt");
    read_quick_strings(reader);
}

void load_triggers_file(const EngineString& module_path, TriggerList& triggers)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "triggers.txt");
    skip_header(reader);
    triggers.read(reader, "Game");
}

void load_simple_triggers_file(const EngineString& module_path, SimpleTriggerList& simple_triggers)
{
    TextFileReader reader;
    open_module_file(reader, module_path, "simple_triggers.txt");
    skip_header(reader);
    simple_triggers.read(reader, "Simple");
}
