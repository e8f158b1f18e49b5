#pragma once
// Statement blocks in a module source: one statement a line, the operation
// by its name (script/interpreter/opcode_names.h), then its operands:
//   store_sum reg1 :count 7
//   this_or_next|equal reg1 5000      # condition flags before the name, joined
//   neg|greater :left :right          # with '|': "neg", "this_or_next"
// Operands:
//   17, -1, 0xFF00FF00   a number
//   reg0 .. reg127       a register
//   s0, pos1, fp2        a string, position or float register (its index)
//   :name                a local variable of the block, numbered in order of
//                        first use
//   $name                a global variable the scripts' source declares
//   str_x, qstr_x        a module string or quick string
//   script_x, trp_x, itm_x, snd_x, psys_x, ...  a record's index (module_names.h)
// A block ends at a line that starts with one of the words its caller names
// ("end", or a trigger's "conditions" and "consequences").

#include <initializer_list>
#include <string>
#include <string_view>

#include "module_names.h"
#include "source_text.h"

namespace zyn::module_writer {

// Compiles the lines up to the first that starts with one of `stops` (left
// for the caller) into the block's text: its statement count on a line, then
// a line per statement ("opcode count operands"). Running out of lines first
// is an error that names `what`.
[[nodiscard]] bool compile_block(SourceCursor& cursor, const ModuleNames& names,
                                 std::initializer_list<std::string_view> stops, const std::string& what,
                                 std::string& text);

// Whether a line starts with one of the words.
[[nodiscard]] bool starts_with_word(const SourceLine& line, std::initializer_list<std::string_view> words);

}  // namespace zyn::module_writer
