#pragma once
// The script machine's part of a savegame, after the Game's own fields:
//   the global variables (global_variable_save.h)
//   the campaign's trigger state (trigger.h)
//   the campaign's simple-trigger state (simple_trigger.h)
// one writer and one reader over that one order.

namespace zyn::core {
class FileStreamBase;
}

namespace zyn::script {

void write_script_savegame(core::FileStreamBase& writer);
// False when a part is refused (its line in the log, more triggers stored
// than the module has among them) or the stream ran short.
[[nodiscard]] bool read_script_savegame(core::FileStreamBase& reader);

}  // namespace zyn::script
