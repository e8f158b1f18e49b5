#pragma once
// The global variables in a savegame, at the place the savegame writer
// gives them: int32 count, then each variable as an int64, little-endian
// through the writer's binary encoding. The reader makes the variables as
// many as the count says.

namespace zyn::core {
class FileStreamBase;
}

namespace zyn::script {

void write_global_variables(core::FileStreamBase& writer);
// False, with a log line and the variables unchanged, for a count below 0
// or above the script machine's bound. A short stream shows in the
// reader's own state.
[[nodiscard]] bool read_global_variables(core::FileStreamBase& reader);

}  // namespace zyn::script
