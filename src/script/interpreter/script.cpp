/*
 * Keeps the script table and refills it from a module's text. Reading and clearing both empty the
 * vector, move the generation on and bind the engine hooks last, once the table has its final
 * content. A block found earlier may be used only while the generation noted with it is still
 * current.
 */
#include "script/interpreter/script.h"

#include <algorithm>
#include <vector>

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "script/hooks/engine_hooks.h"

namespace zyn::script {

namespace {

// Scripts are appended as they are read, never pre-sized from the file's
// count, so a corrupt count ends in the reader's end-of-file error.
constexpr int32_t kReserveLimit = 4096;

std::vector<Script> g_scripts;

}  // namespace

uint32_t g_script_table_generation = 1;

int32_t script_count() { return static_cast<int32_t>(g_scripts.size()); }

Script& get_script(int32_t id) { return g_scripts[static_cast<size_t>(id)]; }

void read_scripts(core::TextFileReader& reader)
{
    core::EngineString kind;
    core::EngineString version_word;
    int32_t version = 0;
    reader.read_string(kind);
    reader.read_string(version_word);
    reader.read_int(version);

    int32_t count = 0;
    reader.read_int(count);
    g_scripts.clear();
    // After 4,294,967,295 the count wraps to 0, the value of a call that found no block, so it
    // moves on to 1.
    if (++g_script_table_generation == 0)
        g_script_table_generation = 1;
    g_scripts.reserve(static_cast<size_t>(std::clamp(count, 0, kReserveLimit)));
    for (int32_t i = 0; i < count; ++i) {
        Script& script = g_scripts.emplace_back();
        reader.read_string(script.name);
        reader.read_float(script.flags);
        read_statement_block(script.block, reader);
        script.block.name = core::EngineString::format("Script [%d] %s", i, script.name.c_str());
    }
    bind_engine_hooks();
}

void clear_scripts()
{
    g_scripts.clear();
    ++g_script_table_generation;
    bind_engine_hooks();
}

}  // namespace zyn::script
