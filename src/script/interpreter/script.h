#pragma once
// Scripts: the named blocks of scripts.txt that module code calls by index
// with call_script. Reading them binds the engine hooks
// (script/hooks/engine_hooks.h) to the scripts of their names.
//
// scripts.txt: <kind> <version> <count>
//   then per script: <name> <flags> <block> (block form in statement_block.h)

#include <cstdint>

#include "core/text/engine_string.h"
#include "script/interpreter/statement_block.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::script {

struct Script {
    core::EngineString name;  // no prefix
    float flags = 0.0f;       // read and kept; the interpreter does not use it
    StatementBlock block;     // named "Script [<index>] <name>"
};

[[nodiscard]] int32_t script_count();
[[nodiscard]] Script& get_script(int32_t id);  // 0 <= id < script_count()

// Counts the times the scripts were read: a script's block stays where it is
// until they are read again, so a call may keep the block it found with the
// count it found it at. Never 0, the count of a call that found none.
extern uint32_t g_script_table_generation;
[[nodiscard]] inline uint32_t script_table_generation() { return g_script_table_generation; }

// Reads scripts.txt at the reader's start (header, count, scripts), replacing
// every script, then binds the engine hooks.
void read_scripts(core::TextFileReader& reader);
// Every script goes and the engine hooks bind to none, as when a module leaves.
void clear_scripts();

}  // namespace zyn::script
